#include "DialogTestShell.h"
#include "VantorProjectFixtures.h"
#include "Vcl/SysUtils.h"
#include "dialogs/TRctfParmsDialog.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "shell/TQtDialogService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <string>

#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorModelRecords.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;


// Gives the run's choices back when the test ends: they live for the whole test program.
class TSavedChoices {
public:
  TSavedChoices() : saved_(RectificationSetupDlgLP) {}
  ~TSavedChoices() { RectificationSetupDlgLP = saved_; }

private:
  TRectificationSetupLP saved_;
};

// A project with one source image of `fileName`, held for the test.
struct TProjectWithImage {
  explicit TProjectWithImage(const char* fileName)
      : project(VantorLib::Testing::MakeProject()),
        image(
            (VantorLib::Testing::AddSource(*project, fileName), VantorLib::Testing::SourceAt(*project, 0))) {}
  VantorLib::Testing::ProjectPtr project;
  VantorLib::Testing::SrcImageRef image;
};

int SelectedItem(QDialog& dialog, const char* group) {
  const QList<QRadioButton*> items =
      VantorTesting::Control<QGroupBox>(dialog, group)->findChildren<QRadioButton*>();
  for (int index = 0; index < items.size(); ++index)
    if (items[index]->isChecked()) return index;
  return -1;
}

TEST(TRectificationSetupDlgRun, FirstRunShowsTheStartChoicesAndOkKeepsTheNewOnesForTheNext) {
  const TDialogShell shell;
  const TSavedChoices saved;
  TScriptedDialogService service;
  const TProjectWithImage first("/photos/site/façade.jpg");
  {
    TRectificationSetupDlg dialog(nullptr, *first.project, *first.image);
    EXPECT_EQ(dialog.windowTitle(), "#5800 FAÇADE.JPG");
    service.ExpectDialog<TRectificationSetupDlg>([](TRectificationSetupDlg& shown) {
      EXPECT_EQ(VantorTesting::Control<QPushButton>(shown, "OkBtn")->text(), "#511");
      EXPECT_EQ(VantorTesting::Control<QGroupBox>(shown, "CalcMethodGroupBox")->title(), " #5802 ");
      auto* modes = VantorTesting::Control<QComboBox>(shown, "CalcModeCB");
      EXPECT_EQ(modes->count(), 4);
      EXPECT_EQ(modes->itemText(3), "#5806");
      EXPECT_EQ(modes->currentIndex(), RSDLG_RMODE_CADENTI);
      EXPECT_EQ(SelectedItem(shown, "DigitalAlgoRG"), 0);
      EXPECT_EQ(SelectedItem(shown, "FocDistOptsRG"), 0);
      VantorTesting::SelectItem(shown, "CalcModeCB", RSDLG_RMODE_PUNTI_ITER);
      VantorTesting::SelectItem(shown, "DigitalAlgoRG", 1);
      VantorTesting::SelectItem(shown, "FocDistOptsRG", 2);
      VantorTesting::Click(shown, "OkBtn");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  }
  // Another photo keeps its own method (its vanishing lines: it has no control points), not the first
  // one's, which once came over; the resampling and the focal option come over.
  const TProjectWithImage second("other.tif");
  {
    TRectificationSetupDlg dialog(nullptr, *second.project, *second.image);
    service.ExpectDialog<TRectificationSetupDlg>([](TRectificationSetupDlg& shown) {
      EXPECT_EQ(VantorTesting::Control<QComboBox>(shown, "CalcModeCB")->currentIndex(), RSDLG_RMODE_CADENTI);
      EXPECT_EQ(SelectedItem(shown, "DigitalAlgoRG"), 1);
      EXPECT_EQ(SelectedItem(shown, "FocDistOptsRG"), 2);
      VantorTesting::SelectItem(shown, "CalcModeCB", RSDLG_RMODE_PROMOTETORECTIFIED);
      VantorTesting::Click(shown, "CancelBtn");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
  }
  EXPECT_EQ(RectificationSetupDlgLP.calcMode, RSDLG_RMODE_PUNTI_ITER); // Cancel keeps the old mode
  EXPECT_EQ(RectificationSetupDlgLP.resampling, 1);
  EXPECT_EQ(RectificationSetupDlgLP.focalDistOption, 2);
  // The first photo opens again with the method OK took for it.
  TRectificationSetupDlg again(nullptr, *first.project, *first.image);
  service.ExpectDialog<TRectificationSetupDlg>([](TRectificationSetupDlg& shown) {
    EXPECT_EQ(VantorTesting::Control<QComboBox>(shown, "CalcModeCB")->currentIndex(), RSDLG_RMODE_PUNTI_ITER);
    VantorTesting::Click(shown, "CancelBtn");
  });
  EXPECT_EQ(Dialogs().RunModal(again), kModalCancel);
}

// A photo never set up opens with the method its data call for: its control points where they suffice
// and its vanishing lines do not (once it asked for vanishing lines it did not have), else its lines.
TEST(TRectificationSetupDlgRun, APhotoNeverSetUpOpensWithTheMethodItsDataCallFor) {
  const TDialogShell shell;
  const TSavedChoices saved;
  const struct {
    const char* name;
    uint32_t points, leftOut;
    bool lines;
    int32_t mode;
  } rows[] = {
      {"NothingYet", 0, 0, false, RSDLG_RMODE_CADENTI},
      {"FourControlPoints", 4, 0, false, RSDLG_RMODE_PUNTI_ITER},
      {"ThreeControlPoints", 3, 0, false, RSDLG_RMODE_CADENTI},
      {"FourOfWhichOneLeftOut", 3, 1, false, RSDLG_RMODE_CADENTI},
      {"LinesAndControlPoints", 6, 0, true, RSDLG_RMODE_CADENTI},
      {"LinesOnly", 0, 0, true, RSDLG_RMODE_CADENTI},
  };
  RectificationSetupDlgLP.calcMode = RSDLG_RMODE_PARMS3D; // the last photo's, which does not come over
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TScriptedDialogService service;
    const TProjectWithImage data((std::string(row.name) + ".jpg").c_str());
    for (uint32_t k = 0; k < row.points + row.leftOut; ++k) {
      VantorLib::VantorSrcGCPoint point{};
      point.size = sizeof point;
      point.photoPt = {10.0 + 50 * (k % 2), 10.0 + 40 * (k / 2)};
      point.objPt = {1.0 * (k % 2), 1.0 * (k / 2), 0};
      point.weight = 1;
      point.flags = k < row.points ? 0 : VantorLib::kGCPointNotUsed;
      ASSERT_EQ(data.image->AddGCPoint(&point, nullptr), Fundal::kOk);
    }
    for (const double angle : {0.0, 0.0, kHalfPi, kHalfPi}) {
      if (!row.lines) break;
      VantorLib::VantorSrcCadente line{};
      line.size = sizeof line;
      line.p2 = {100 * std::cos(angle) + 5, 100 * std::sin(angle) + 5};
      line.angle = angle;
      line.weight = 1;
      line.flags = VantorLib::kCadenteNoLength;
      ASSERT_EQ(data.image->AddCadente(&line, nullptr), Fundal::kOk);
    }
    TRectificationSetupDlg dialog(nullptr, *data.project, *data.image);
    service.ExpectDialog<TRectificationSetupDlg>([&](TRectificationSetupDlg& shown) {
      EXPECT_EQ(VantorTesting::Control<QComboBox>(shown, "CalcModeCB")->currentIndex(), row.mode);
      VantorTesting::Click(shown, "CancelBtn");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
  }
}

TEST(TRectificationSetupDlgRun, TypedOrientationModesDisableTheGroupsYetOkStoresThem) {
  const TDialogShell shell;
  const TSavedChoices saved;
  TScriptedDialogService service;
  const TProjectWithImage data("a.jpg");
  for (const int mode : {RSDLG_RMODE_PARMS3D, RSDLG_RMODE_PROMOTETORECTIFIED}) {
    SCOPED_TRACE(mode);
    RectificationSetupDlgLP.resampling = 1;
    RectificationSetupDlgLP.focalDistOption = 1;
    TRectificationSetupDlg dialog(nullptr, *data.project, *data.image);
    service.ExpectDialog<TRectificationSetupDlg>([mode](TRectificationSetupDlg& shown) {
      VantorTesting::SelectItem(shown, "CalcModeCB", mode);
      EXPECT_FALSE(VantorTesting::Control<QGroupBox>(shown, "DigitalAlgoRG")->isEnabled());
      EXPECT_FALSE(VantorTesting::Control<QGroupBox>(shown, "FocDistOptsRG")->isEnabled());
      VantorTesting::Click(shown, "OkBtn");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
    EXPECT_EQ(RectificationSetupDlgLP.calcMode, mode);
    EXPECT_EQ(RectificationSetupDlgLP.resampling, 1);
    EXPECT_EQ(RectificationSetupDlgLP.focalDistOption, 1);
  }
}

TEST(TRectificationSetupDlgParams, CoefficientsAndSearchParametersStayWhenTheSetUpIsCancelled) {
  const TDialogShell shell;
  const TSavedChoices saved;
  TScriptedDialogService service;
  const TProjectWithImage data("");
  TRectificationSetupDlg dialog(nullptr, *data.project, *data.image);
  EXPECT_EQ(dialog.windowTitle(), "#5800 #5801");
  service.ExpectDialog<TRectificationSetupDlg>([](TRectificationSetupDlg& shown) {
    VantorTesting::SelectItem(shown, "CalcModeCB", RSDLG_RMODE_PARMS3D);
    VantorTesting::Click(shown, "ParamsButton"); // coefficients: OK
    VantorTesting::Click(shown, "ParamsButton"); // coefficients: Cancel
    VantorTesting::SelectItem(shown, "CalcModeCB", RSDLG_RMODE_CADENTI);
    VantorTesting::Click(shown, "ParamsButton"); // search parameters: OK
    VantorTesting::Click(shown, "CancelBtn");
  });
  service.ExpectDialog<TEditRctfCoeffsDialog>([](TEditRctfCoeffsDialog& shown) {
    VantorTesting::TypeText(shown, "OmegaEdit", "30");
    VantorTesting::TypeText(shown, "DFocEdit", "50");
    VantorTesting::Click(shown, "OkButton");
  });
  service.ExpectDialog<TEditRctfCoeffsDialog>([](TEditRctfCoeffsDialog& shown) {
    VantorTesting::TypeText(shown, "DFocEdit", "70");
    VantorTesting::Click(shown, "CancelButton");
  });
  service.ExpectDialog<TRctfParmsDialog>([](TRctfParmsDialog& shown) {
    VantorTesting::TypeText(shown, "StepDivEdit", "3");
    VantorTesting::Click(shown, "OkButton");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
  EXPECT_EQ(RectificationSetupDlgLP.calcMode, RSDLG_RMODE_CADENTI);
  EXPECT_EQ(RectificationSetupDlgLP.coeffs.omega, RadiansFromDegrees(30));
  EXPECT_EQ(RectificationSetupDlgLP.coeffs.focalDist, 0.05);
  VantorLib::VantorRctfISearchParms parms{};
  parms.size = sizeof parms;
  ASSERT_EQ(data.project->GetRctfISearchParms(&parms), Fundal::kOk);
  EXPECT_EQ(parms.stepDivisor, 3.0);
}

// The title names the photo, and the window manager cut a long name in the middle ("Rectification of
// BUILDIN... Q.JPG"): the dialog was as narrow as its controls. It is as wide as the title needs where
// the screen has the room; a title wider than the screen is shown whole in the dialog, wrapped, and the
// dialog stays on the screen.
TEST(TRectificationSetupDlgShow, TheTitleFitsOrIsShownWrappedInTheDialog) {
  const TDialogShell shell;
  const TSavedChoices saved;
  const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
  const struct Row {
    const char* name;
    std::string file;
    bool fits;
  } rows[] = {{"AName", "/photos/BUILDING_NORTH_FACADE_SURVEY_2024_Q.JPG", true},
              {"ANameWiderThanTheScreen", "/photos/" + std::string(160, 'W') + ".JPG", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TScriptedDialogService service;
    const TProjectWithImage data(row.file.c_str());
    TRectificationSetupDlg dialog(nullptr, *data.project, *data.image);
    service.ExpectDialog<TRectificationSetupDlg>([&](TRectificationSetupDlg& shown) {
      const QString title = shown.windowTitle();
      ASSERT_EQ(title.toStdString(), "#5800 " + Vcl::AnsiUpperCase(Vcl::ExtractFileName(row.file)));
      ASSERT_EQ(TitleBarWidth(shown, title) <= screenWidth, row.fits);
      auto* label = shown.findChild<QLabel*>("TitleLabel");
      if (row.fits) {
        EXPECT_GE(shown.width(), TitleBarWidth(shown, title));
        EXPECT_TRUE(label == nullptr || !label->isVisible());
      } else {
        EXPECT_LE(shown.frameGeometry().width(), screenWidth);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text().remove(QChar(0x200B)), title) << "the whole title";
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line of it";
        EXPECT_LE(label->width(), shown.width());
      }
      VantorTesting::Click(shown, "CancelBtn");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
  }
}

// No focal distance is typed at the start: a run with the typed framing parameters asks for one.
TEST(RectificationSetupDlgLP, StartsWithModeZeroNearestNeighbourComputedFocalAndNoFocalDistance) {
  // The test program gives every test the record of the program's start, whatever a test before it left.
  EXPECT_EQ(RectificationSetupDlgLP.calcMode, RSDLG_RMODE_CADENTI);
  EXPECT_EQ(RectificationSetupDlgLP.resampling, 0);
  EXPECT_EQ(RectificationSetupDlgLP.focalDistOption, 0);
  EXPECT_EQ(RectificationSetupDlgLP.coeffs.omega, 0.0);
  EXPECT_EQ(RectificationSetupDlgLP.coeffs.phi, 0.0);
  EXPECT_EQ(RectificationSetupDlgLP.coeffs.kappa, 0.0);
  EXPECT_EQ(RectificationSetupDlgLP.coeffs.focalDist, 0.0);
}

} // namespace
} // namespace Vantor
