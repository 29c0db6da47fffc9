// The georeferencing wizard driven through its buttons over a rectified image of the core library:
// where each way through it leaves the image's roto-translation, and that the one taken aside keeps
// its reference count.
#include "dialogs/TGeoRefWizardDlg.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "DlgTestControls.h"
#include "IdTextLoader.h"
#include "Pictal/IGfxRotoTrans.h"
#include "TScriptedDialogService.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "VantorProjectFixtures.h"
#include "shell/AppMessages.h"
#include "shell/TQtDialogService.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using RotoTransRef = Fundal::TRefPtr<Pictal::IGfxRotoTrans>;
using VantorTesting::Control;
using VantorTesting::DlgClick;
using VantorTesting::DlgSetText;
using VantorTesting::DlgShowActive;
using VantorTesting::TIdTextLoader;
using VantorTesting::TScriptedDialogService;

// A rectified image with control points (three not aligned, or two; 0.01 m a pixel, axes exactly
// orthogonal) and one known measure (none without `measure`); with
// `scaled` it has the scaling of the measure as its roto-translation before the wizard starts.
struct TImage {
  VantorLib::Testing::TRectifiedRig rig;

  TImage(bool scaled, int controlPoints = 3, bool withMeasure = true) {
    const double points[3][4] = {{0, 0, 100, 200}, {1000, 0, 110, 200}, {0, 1000, 100, 210}};
    for (int i = 0; i < controlPoints; ++i) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      std::snprintf(point.code, sizeof point.code, "P%d", i + 1);
      point.photoPt = {points[i][0], points[i][1]};
      point.objPt = {points[i][2], points[i][3], 0};
      EXPECT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
    }
    VantorLib::VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    measure.id = 0xFFFFFFFF;
    std::strcpy(measure.code, "K1");
    measure.p2 = {100, 0};
    measure.length = 2.0;
    if (withMeasure) {
      EXPECT_EQ(rig.rectified->AddKnownMeasure(&measure, nullptr), Fundal::kOk);
    }
    if (scaled) {
      EXPECT_EQ(rig.rectified->CalcRotoTrans(VantorLib::kRotoTransScaleByMeasures, nullptr), Fundal::kOk);
    }
  }
  RotoTransRef Current() {
    Pictal::IGfxRotoTrans* current = nullptr;
    EXPECT_EQ(rig.rectified->GetRotoTrans(&current), Fundal::kOk);
    return RotoTransRef::Adopt(current);
  }
};

// One user step: a button or radio button by a short name, or "Escape".
void Step(TGeoRefWizardDlg& wizard, const std::string& step) {
  static const std::map<std::string, const char*> kControls = {
      {"Next", "NextBtn"},          {"Prev", "PrevBtn"},         {"Cancel", "CancelButton"},
      {"Points", "Main_Kind_PtAbs"}, {"Scale", "Main_Kind_ScaleMs"}, {"Remove", "Main_Kind_RemoveRotoTrans"}};
  if (step == "Escape") {
    QTest::keyClick(&wizard, Qt::Key_Escape);
    return;
  }
  ASSERT_TRUE(Control<QWidget>(wizard, kControls.at(step))->isEnabled()) << step;
  DlgClick(wizard, kControls.at(step));
}

enum class TEnd { kSaved, kNone, kFramed, kScaled };

TEST(TGeoRefWizardDlg, EachWayLeavesTheImagesRotoTranslation) {
  struct TCase {
    const char* name;
    bool scaled;
    std::vector<std::string> steps;
    int result;
    TEnd end;
  } const cases[] = {
      {"cancel without one", false, {"Cancel"}, 2, TEnd::kNone},
      {"cancel with one", true, {"Cancel"}, 2, TEnd::kSaved},
      {"escape after a computation", true, {"Next", "Next", "Escape"}, 2, TEnd::kSaved},
      {"cancel after a framing", true, {"Points", "Next", "Next", "Cancel"}, 2, TEnd::kSaved},
      {"apply a framing", true, {"Points", "Next", "Next", "Next"}, 1, TEnd::kFramed},
      {"framing, back, scaling applied", false,
       {"Points", "Next", "Next", "Prev", "Prev", "Scale", "Next", "Next", "Next"}, 1, TEnd::kScaled},
      {"framing, back, removed", true, {"Points", "Next", "Next", "Prev", "Prev", "Remove", "Next", "Next"}, 1,
       TEnd::kNone},
      {"remove page left by back, then cancel", true, {"Remove", "Next", "Prev", "Cancel"}, 2, TEnd::kSaved},
  };
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogService dialogs;
    TImage image(c.scaled);
    const RotoTransRef before = image.Current();
    const uint32_t countBefore = before ? before->GetRefCount() : 0;
    int result = 0;
    {
      TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
      wizard.show();
      QApplication::setActiveWindow(&wizard);
      EXPECT_EQ(image.Current().get(), nullptr); // taken aside while the wizard runs
      EXPECT_EQ(Control<QWidget>(wizard, "Main_Kind_RemoveRotoTrans")->isEnabled(), c.scaled);
      for (const std::string& step : c.steps) Step(wizard, step);
      result = wizard.result();
    }
    EXPECT_EQ(result, c.result);
    const RotoTransRef after = image.Current();
    switch (c.end) {
    case TEnd::kSaved: EXPECT_EQ(after.get(), before.get()); break;
    case TEnd::kNone: EXPECT_EQ(after.get(), nullptr); break;
    case TEnd::kFramed:
    case TEnd::kScaled: {
      ASSERT_NE(after.get(), nullptr);
      EXPECT_NE(after.get(), before.get());
      uint32_t points = 0;
      after->GetNumRefPoints(&points);
      EXPECT_EQ(points, c.end == TEnd::kFramed ? 3u : 1u);
    }
    }
    // Back in the image it has the image's reference and `after`'s again; otherwise only the test's.
    if (before) {
      EXPECT_EQ(before->GetRefCount(), c.end == TEnd::kSaved ? countBefore + 1 : countBefore - 1);
    }
  }
}

// The operation chosen when the wizard opens: framing for an image that has control points and no
// known measure (as a rectification from control points leaves it), scaling otherwise. Scaling was
// once chosen for every image, and Next on such an image went to a scaling that could only fail.
TEST(TGeoRefWizardDlg, OpensOnFramingForAnImageWithControlPointsAndNoMeasure) {
  const struct {
    const char* name;
    int controlPoints;
    bool measure;
    bool framing;
  } cases[] = {
      {"points, no measure", 3, false, true},
      {"points and a measure", 3, true, false},
      {"a measure, no points", 0, true, false},
      {"neither", 0, false, false},
  };
  const TIdTextLoader texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogService dialogs;
    TImage image(/*scaled=*/false, c.controlPoints, c.measure);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
    DlgShowActive(wizard);
    EXPECT_EQ(Control<QRadioButton>(wizard, "Main_Kind_PtAbs")->isChecked(), c.framing);
    EXPECT_EQ(Control<QRadioButton>(wizard, "Main_Kind_ScaleMs")->isChecked(), !c.framing);
    EXPECT_EQ(wizard.focusWidget(), Control<QWidget>(wizard, c.framing ? "Main_Kind_PtAbs" : "Main_Kind_ScaleMs"));
    Step(wizard, "Next");
    EXPECT_EQ(wizard.CurrentPageName(), QString::fromLatin1(c.framing ? "PG_GEOREFBYPT_INTRO" : "PG_SCALEBYMS_INTRO"));
    Step(wizard, "Cancel");
  }
}

// The title, "Georeferencing", was cut by the title bar. On every page the wizard is as wide as its
// whole title needs, in both languages.
TEST(TGeoRefWizardDlg, IsAsWideAsItsWholeTitleOnEveryPage) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SwitchMessageLoaders(language));
    TScriptedDialogService dialogs;
    TImage image(/*scaled=*/false);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
    DlgShowActive(wizard);
    const QString title = wizard.windowTitle();
    EXPECT_EQ(title.toStdString(), GetAppMessage(1700));
    for (const char* step : {"Points", "Next", "Prev", "Scale", "Next"}) {
      SCOPED_TRACE(step);
      Step(wizard, step);
      EXPECT_GE(wizard.width(), TitleBarWidth(wizard, title));
    }
    Step(wizard, "Cancel");
  }
}

TEST(TGeoRefWizardDlg, AFailedFramingDisablesNextAndFocusesBack) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TImage image(/*scaled=*/true, /*controlPoints=*/2);
  const RotoTransRef before = image.Current();
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
  wizard.show();
  QApplication::setActiveWindow(&wizard);
  for (const char* step : {"Points", "Next", "Next"}) Step(wizard, step);
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
  // Its reason: too few control points (it showed none).
  const auto* reason = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason");
  EXPECT_TRUE(reason->isVisible());
  EXPECT_EQ(reason->text(), QStringLiteral("#8400"));
  EXPECT_FALSE(Control<QWidget>(wizard, "NextBtn")->isEnabled());
  EXPECT_EQ(wizard.focusWidget(), Control<QWidget>(wizard, "PrevBtn"));
  EXPECT_EQ(image.Current().get(), nullptr);
  Step(wizard, "Prev");
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBYPT_INTRO"));
  EXPECT_EQ(Control<QPushButton>(wizard, "NextBtn")->text(), QStringLiteral("#503"));
  Step(wizard, "Cancel");
  EXPECT_EQ(image.Current().get(), before.get());
}

TEST(TGeoRefWizardDlg, ShowsTheFramingResults) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TImage image(/*scaled=*/false);
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
  wizard.show();
  QApplication::setActiveWindow(&wizard);
  EXPECT_EQ(Control<QLabel>(wizard, "PG_MAIN_Label3")->text(), QStringLiteral("1. #1704;"));
  EXPECT_EQ(Control<QLabel>(wizard, "PG_SCALEBYMS_INTRO_Label1")->text(), QStringLiteral("#2101 #2102 #2103"));
  for (const char* step : {"Points", "Next", "Next"}) Step(wizard, step);
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESOK"));
  EXPECT_EQ(Control<QPushButton>(wizard, "NextBtn")->text(), QStringLiteral("#504"));
  const std::pair<const char*, const char*> shown[] = {
      {"GeoRefByPt_NPtsUsed", " 3"},
      {"GeoRefByPt_DirSQM", " 0.0000 #1912, 0.0000 #1913"},
      {"GeoRefByPt_InvSQM", " 0.0000 #1914, 0.0000 #1915"},
      {"GeoRefByPt_DimPixH", " 0.0100 #603"},
      {"GeoRefByPt_DimPixV", " 0.0100 #603"},
      {"GeoRefByPt_AxisOrthog", " 0.0000 #1916 [ 0.0000 % ]"},
  };
  for (const auto& [name, text] : shown) EXPECT_EQ(Control<QLabel>(wizard, name)->text().toStdString(), text) << name;
  EXPECT_TRUE(Control<QLabel>(wizard, "GeoRefByPt_RotAngle")->text().startsWith(QLatin1Char(' ')));
}

TEST(TGeoRefWizardDlg, ShowsTheScalingResults) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TImage image(/*scaled=*/false);
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
  DlgShowActive(wizard);
  for (const char* step : {"Next", "Next"}) Step(wizard, step); // scaling is the first choice
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_SCALEBYMS_RESOK"));
  EXPECT_EQ(wizard.focusWidget(), Control<QWidget>(wizard, "NextBtn"));
  const std::pair<const char*, const char*> shown[] = {
      {"ScaleByMs_NMsUsed", "1"}, // the count alone has no leading blank
      {"ScaleByMs_DirSQM", " 0.0000 #604"},
      {"ScaleByMs_InvSQM", " 0.0000 #600"},
  };
  for (const auto& [name, text] : shown) EXPECT_EQ(Control<QLabel>(wizard, name)->text().toStdString(), text) << name;
}

} // namespace
} // namespace Vantor
