// The measure dialogs driven as a user drives them, over a rectified image of the core library.
#include "dialogs/TRctfdMeasureEditDlg.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "DlgTestControls.h"
#include "IdTextLoader.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "VantorProjectFixtures.h"
#include "Vcl/SysUtils.h"
#include "Win32/MessageBox.h"
#include "shell/AppMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorLib::VantorRctfdMeasure;
using VantorTesting::Control;
using VantorTesting::DlgClick;
using VantorTesting::DlgSetText;
using VantorTesting::DlgShowActive;
using VantorTesting::ExpectWhollyWithin;
using VantorTesting::ShowOnTheSmallestScreen;
using VantorTesting::TIdTextLoader;
using VantorTesting::TScriptedDialogService;

VantorRctfdMeasure Measure(const char* code, double x1, double y1, double x2, double y2, double length, uint32_t flags = 0) {
  VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  measure.id = 0xFFFFFFFF; // the image numbers it
  std::strcpy(measure.code, code);
  measure.p1 = {x1, y1};
  measure.p2 = {x2, y2};
  measure.length = length;
  measure.flags = flags;
  return measure;
}

// A rectified image with known measures "K1", "K2" and computed measures "C1", "C2"; `record` is a
// copy of the one the caller opens the dialog on.
struct TMeasures {
  VantorLib::Testing::TRectifiedRig rig;
  VantorRctfdMeasure known[2] = {Measure("K1", 0, 0, 100, 0, 2.0), Measure("K2", 0, 0, 0, 100, 2.0)};
  VantorRctfdMeasure computed[2] = {Measure("C1", 0, 0, 30, 40, 50.0), Measure("C2", 5, 5, 6, 6, 1.0)};

  TMeasures() {
    for (VantorRctfdMeasure& m : known) EXPECT_EQ(rig.rectified->AddKnownMeasure(&m, nullptr), Fundal::kOk);
    for (VantorRctfdMeasure& m : computed) EXPECT_EQ(rig.rectified->AddComputedMeasure(&m, nullptr), Fundal::kOk);
    for (uint32_t i = 0; i < 2; ++i) {
      rig.rectified->GetKnownMeasure(i, &known[i]);
      rig.rectified->GetComputedMeasure(i, &computed[i]);
    }
  }
};

TEST(TRctfdKMeasureEditDlgShow, ShowsTheRecordWithTheFocusOnTheLength) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TMeasures image;
  VantorRctfdMeasure record = Measure("K3", 1.5, 2.25, 3, 4, 0.0, VantorLib::kMeasureNotUsed);
  TRctfdKMeasureEditDlg dialog(nullptr, image.rig.rectified, record);
  DlgShowActive(dialog);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("#5600"));
  EXPECT_EQ(Control<QLineEdit>(dialog, "P1_U_Edit")->text(), QStringLiteral("1.500000"));
  EXPECT_EQ(Control<QLineEdit>(dialog, "P1_V_Edit")->text(), QStringLiteral("2.250000"));
  EXPECT_EQ(Control<QLineEdit>(dialog, "LengthEdit")->text(), QStringLiteral("0.0000"));
  EXPECT_EQ(Control<QLabel>(dialog, "P2Label3")->text(), QStringLiteral("[#600]"));
  EXPECT_EQ(Control<QLabel>(dialog, "LenLabel2")->text(), QStringLiteral("[#603]"));
  EXPECT_TRUE(Control<QCheckBox>(dialog, "DontUseInCalcCB")->isChecked());
  EXPECT_EQ(dialog.focusWidget(), Control<QWidget>(dialog, "LengthEdit"));
  // A new measure without real coordinates: OK is refused until a length is typed.
  TScriptedDialogService strict;
  strict.ExpectMessageBox(Win32::IDOK);
  DlgClick(dialog, "OkBtn");
  EXPECT_EQ(strict.Calls().at(0).text, "#5622\n#5623\n#8202 0.0000\n#513 0.00001 3.51703E10");
  DlgSetText(dialog, "LengthEdit", "12.5");
  Control<QCheckBox>(dialog, "DontUseInCalcCB")->setChecked(false);
  DlgClick(dialog, "OkBtn");
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(record.length, 12.5);
  EXPECT_EQ(record.flags, 0u);
}

// The dialog takes its texts after the base placed it, and grows to them: over an owner window filling
// the smallest screen, in both languages, the known and the computed measure's dialog lie wholly on it.
TEST(TRctfdMeasureEditDlgShow, LiesWhollyOnTheSmallestScreen) {
  QWidget owner;
  ShowOnTheSmallestScreen(owner);
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SwitchMessageLoaders(language));
    TScriptedDialogService dialogs;
    TMeasures image;
    const auto liesOnTheOwner = [&owner](TRctfdMeasureEditDlg& dialog) {
      DlgShowActive(dialog);
      ExpectWhollyWithin(owner, dialog);
      dialog.reject();
    };
    TRctfdKMeasureEditDlg known(&owner, image.rig.rectified, image.known[0]);
    liesOnTheOwner(known);
    TRctfdCMeasureEditDlg computed(&owner, image.rig.rectified, image.computed[0]);
    liesOnTheOwner(computed);
  }
}

TEST(TRctfdMeasureEditDlgOk, ChecksCodeEndPointsAndLengthInOrder) {
  struct TCase {
    const char* name;
    bool known;
    const char* edit;
    const char* typed;
    const char* box; // null: accepted
    const char* focus;
  } const cases[] = {
      {"empty code", true, "CodeEdit", " \t", "#5614\n#5615", "CodeEdit"},
      {"another's code", true, "CodeEdit", "k2", "#5616\n#5615", "CodeEdit"},
      {"its own code, trimmed", true, "CodeEdit", " K1 ", nullptr, nullptr},
      {"a computed measure's code", true, "CodeEdit", "C1", nullptr, nullptr},
      {"P1 u", true, "P1_U_Edit", "x", "#5617\n#5618\n#8200 x\n#513 -1E15 1E15", "P1_U_Edit"},
      {"P1 v", true, "P1_V_Edit", "", "#5619\n#5618\n#8201\n#513 -1E15 1E15", "P1_V_Edit"},
      {"P2 u", true, "P2_U_Edit", "inf", "#5620\n#5618\n#8200 inf\n#513 -1E15 1E15", "P2_U_Edit"},
      {"P2 v", true, "P2_V_Edit", "-", "#5621\n#5618\n#8200 -\n#513 -1E15 1E15", "P2_V_Edit"},
      {"number and text", true, "P2_V_Edit", "7.5px", "#5621\n#5618\n#8205 px\n#513 -1E15 1E15", "P2_V_Edit"},
      {"number with blanks around it", true, "P2_V_Edit", " 7.5 ", nullptr, nullptr},
      // A known length of 1,5 was stored as 1: a scale a third wrong, "Scaling computed".
      {"length with a decimal comma", true, "LengthEdit", "1,5", "#5622\n#5623\n#8203 1.5\n#513 0.00001 1.5259E12",
       "LengthEdit"},
      {"length with thousands separated", true, "LengthEdit", "1 500", "#5622\n#5623\n#8205 500\n#513 0.00001 1.5259E12",
       "LengthEdit"},
      {"smallest length", true, "LengthEdit", "0.00001", nullptr, nullptr},
      {"length too small", true, "LengthEdit", "0.000009", "#5622\n#5623\n#8202 0.000009\n#513 0.00001 1.5259E12", "LengthEdit"},
      {"length not a number", true, "LengthEdit", "nan", "#5622\n#5623\n#8200 nan\n#513 0.00001 1.5259E12", "LengthEdit"},
      {"computed: empty code", false, "CodeEdit", "", "#5113\n#5114", "CodeEdit"},
      {"computed: another's code", false, "CodeEdit", "C2", "#5115\n#5114", "CodeEdit"},
      {"computed: a known measure's code", false, "CodeEdit", "K2", nullptr, nullptr},
      {"computed: P1 u", false, "P1_U_Edit", "u", "#5116\n#5117\n#8200 u\n#513 -1E15 1E15", "P1_U_Edit"},
      {"computed: P2 v", false, "P2_V_Edit", "", "#5120\n#5117\n#8201\n#513 -1E15 1E15", "P2_V_Edit"},
  };
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogService dialogs;
    if (c.box != nullptr) dialogs.ExpectMessageBox(Win32::IDOK);
    TMeasures image;
    VantorRctfdMeasure record = c.known ? image.known[0] : image.computed[0];
    const VantorRctfdMeasure before = record;
    std::unique_ptr<QDialog> dialog;
    if (c.known) dialog = std::make_unique<TRctfdKMeasureEditDlg>(nullptr, image.rig.rectified, record);
    else dialog = std::make_unique<TRctfdCMeasureEditDlg>(nullptr, image.rig.rectified, record);
    DlgShowActive(*dialog);
    DlgSetText(*dialog, c.edit, c.typed);
    DlgClick(*dialog, "OkBtn");
    if (c.box != nullptr) {
      EXPECT_EQ(dialog->result(), 0);
      ASSERT_EQ(dialogs.Calls().size(), 1u);
      EXPECT_EQ(dialogs.Calls()[0].text, c.box);
      EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
      EXPECT_EQ(dialog->focusWidget(), Control<QWidget>(*dialog, c.focus));
      if (std::string(c.name).find("empty code") != std::string::npos) {
        EXPECT_EQ(Control<QLineEdit>(*dialog, "CodeEdit")->text(), QString::fromLatin1(before.code)); // restored
      }
      continue;
    }
    EXPECT_EQ(dialog->result(), 1);
    if (std::strcmp(c.edit, "CodeEdit") == 0) {
      EXPECT_EQ(std::string(record.code), Vcl::Trim(c.typed));
    }
    if (std::strcmp(c.edit, "P2_V_Edit") == 0) {
      EXPECT_EQ(record.p2.y, 7.5);
    }
    if (std::strcmp(c.edit, "LengthEdit") == 0) {
      EXPECT_EQ(record.length, 0.00001);
    }
  }
}

// A computed measure's length is always that of its ends: Recalculate measures the ends the edits hold
// and OK stores the ends with their length. It used to measure the ends the dialog opened with, and OK
// kept the old length: a measure whose end was typed anew showed and saved the length of the old one.
TEST(TRctfdCMeasureEditDlgReCalc, MeasuresTheEditedEndPointsInMetresOrPixels) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TMeasures image;
  VantorRctfdMeasure record = image.computed[0]; // (0, 0) to (30, 40)
  record.length = 7.0;
  record.flags = VantorLib::kMeasureInMetres;
  TRctfdCMeasureEditDlg dialog(nullptr, image.rig.rectified, record);
  DlgShowActive(dialog);
  EXPECT_EQ(Control<QLabel>(dialog, "LengthLabel")->text(), QStringLiteral("7.0000"));
  EXPECT_EQ(Control<QLabel>(dialog, "LengthLabel2")->text(), QStringLiteral("[#603]"));
  EXPECT_EQ(dialog.focusWidget(), Control<QWidget>(dialog, "OkBtn"));

  // Without a roto-translation: pixels.
  DlgSetText(dialog, "P2_U_Edit", "300.25");
  DlgClick(dialog, "ReCalcButton");
  EXPECT_EQ(record.p2.x, 300.25);
  EXPECT_EQ(record.length, std::hypot(300.25, 40.0));
  EXPECT_EQ(record.flags & VantorLib::kMeasureInMetres, 0u);
  EXPECT_EQ(Control<QLabel>(dialog, "LengthLabel")->text(), QStringLiteral("302.9027"));
  EXPECT_EQ(Control<QLabel>(dialog, "LengthLabel2")->text(), QStringLiteral("[#600]"));

  // With the scaling of the two known measures (2 m over 100 pixels on each axis): metres.
  ASSERT_EQ(image.rig.rectified->CalcRotoTrans(VantorLib::kRotoTransScaleByMeasures, nullptr), Fundal::kOk);
  DlgClick(dialog, "ReCalcButton");
  EXPECT_NEAR(record.length, 0.02 * std::hypot(300.25, 40.0), 1e-9);
  EXPECT_NE(record.flags & VantorLib::kMeasureInMetres, 0u);
  EXPECT_EQ(Control<QLabel>(dialog, "LengthLabel")->text(), QStringLiteral("6.0581"));
  EXPECT_EQ(Control<QLabel>(dialog, "LengthLabel2")->text(), QStringLiteral("[#603]"));

  // An end that is not a number is refused with its reason, as OK refuses it, and nothing changes.
  {
    TScriptedDialogService strict;
    strict.ExpectMessageBox(Win32::IDOK);
    const VantorRctfdMeasure before = record;
    DlgSetText(dialog, "P1_V_Edit", "12.5m");
    DlgClick(dialog, "ReCalcButton");
    ASSERT_EQ(strict.Calls().size(), 1u);
    EXPECT_EQ(strict.Calls()[0].text, "#5118\n#5117\n#8205 m\n#513 -1E15 1E15");
    EXPECT_EQ(dialog.focusWidget(), Control<QWidget>(dialog, "P1_V_Edit"));
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(Control<QLabel>(dialog, "LengthLabel")->text(), QStringLiteral("6.0581"));
  }

  // OK stores the edited ends with their length, recalculated or not.
  DlgSetText(dialog, "P1_V_Edit", "12.5");
  DlgSetText(dialog, "P2_V_Edit", "-60.5");
  DlgClick(dialog, "OkBtn");
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(record.p1.y, 12.5);
  EXPECT_EQ(record.p2.y, -60.5);
  EXPECT_NEAR(record.length, 0.02 * std::hypot(300.25, -73.0), 1e-9);
  EXPECT_NE(record.flags & VantorLib::kMeasureInMetres, 0u);
}

// A roto-translation that was never computed maps nothing: the length is in pixels and says so. It used
// to be the pixel distance called metres.
TEST(TRctfdCMeasureEditDlgReCalc, AnUncomputedRotoTranslationGivesPixels) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TMeasures image;
  const auto unfitted = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  ASSERT_EQ(image.rig.rectified->SetRotoTrans(unfitted.get()), Fundal::kOk);
  VantorRctfdMeasure record = image.computed[0];
  record.flags = VantorLib::kMeasureInMetres;
  TRctfdCMeasureEditDlg dialog(nullptr, image.rig.rectified, record);
  DlgShowActive(dialog);
  DlgClick(dialog, "ReCalcButton");
  EXPECT_EQ(record.length, 50.0);
  EXPECT_EQ(record.flags & VantorLib::kMeasureInMetres, 0u);
  EXPECT_EQ(Control<QLabel>(dialog, "LengthLabel2")->text(), QStringLiteral("[#600]"));
}

// Ends typed within the fields' range that a georeference of 4 metres a pixel takes past 1E15, the
// largest coordinate a project holds, in the world: Recalculate and OK refuse them naming the limit, and
// the record stays as it was, for a known measure as for a computed one.
TEST(TRctfdMeasureEditDlgOk, EndsWhoseWorldPointsLiePastTheLimitAreRefused) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TMeasures image;
  const auto large = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  coeffs.mode = 0;
  coeffs.coeffs[3] = 4;  // X = 4 x, Y = 4 y
  ASSERT_EQ(large->InitFromStreamableCoeffs(&coeffs), Fundal::kOk);
  ASSERT_EQ(image.rig.rectified->SetRotoTrans(large.get()), Fundal::kOk);
  for (const bool known : {false, true}) {
    SCOPED_TRACE(known ? "known" : "computed");
    VantorRctfdMeasure record = known ? image.known[0] : image.computed[0];
    const VantorRctfdMeasure before = record;
    std::unique_ptr<TRctfdMeasureEditDlg> dialog;
    if (known) dialog = std::make_unique<TRctfdKMeasureEditDlg>(nullptr, image.rig.rectified, record);
    else dialog = std::make_unique<TRctfdCMeasureEditDlg>(nullptr, image.rig.rectified, record);
    DlgShowActive(*dialog);
    DlgSetText(*dialog, "P2_U_Edit", "500000000000000");
    TScriptedDialogService strict;
    strict.ExpectMessageBox(Win32::IDOK);
    if (!known) {
      strict.ExpectMessageBox(Win32::IDOK);
      DlgClick(*dialog, "ReCalcButton");
    }
    DlgClick(*dialog, "OkBtn");
    ASSERT_EQ(strict.Calls().size(), known ? 1u : 2u);
    for (const auto& call : strict.Calls()) EXPECT_EQ(call.text.rfind("#22500\n", 0), 0u) << call.text;
    EXPECT_NE(dialog->result(), 1);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
  }
}

TEST(TRctfdMeasureEditDlgCancel, AnswersTwo) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TMeasures image;
  VantorRctfdMeasure record = image.known[1];
  TRctfdKMeasureEditDlg dialog(nullptr, image.rig.rectified, record);
  DlgShowActive(dialog);
  DlgSetText(dialog, "CodeEdit", "changed");
  DlgClick(dialog, "CancelButton");
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(std::string(record.code), "K2");
  TRctfdKMeasureEditDlg escaped(nullptr, image.rig.rectified, record);
  DlgShowActive(escaped);
  QTest::keyClick(&escaped, Qt::Key_Escape);
  EXPECT_EQ(escaped.result(), 2);
}

} // namespace
} // namespace Vantor
