#include "DialogTestShell.h"
#include "Ini/tests/ConfigParser.h"
#include "VantorProjectFixtures.h"
#include "Win32/MessageBox.h"
#include "dialogs/TRctfParmsDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorLib::VantorRctfISearchParms;
using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;

VantorRctfISearchParms ParmsOf(VantorLib::IVantorProject& project) {
  VantorRctfISearchParms parms{};
  parms.size = sizeof parms;
  EXPECT_EQ(project.GetRctfISearchParms(&parms), Fundal::kOk);
  return parms;
}

bool operator==(const VantorRctfISearchParms& a, const VantorRctfISearchParms& b) {
  return a.size == b.size && a.cycles == b.cycles && a.focalMin == b.focalMin && a.focalMax == b.focalMax &&
         a.reserved == b.reserved && a.focalStep == b.focalStep && a.focalTol == b.focalTol &&
         a.angleTol == b.angleTol && a.angleStep == b.angleStep && a.omegaRange == b.omegaRange &&
         a.fiRange == b.fiRange && a.kappaRange == b.kappaRange && a.windowFactor == b.windowFactor &&
         a.stepDivisor == b.stepDivisor;
}

// The focal window of the rows: 1 to 1500 mm with a step of 100 mm, whatever a new project's is.
void SetFocalWindowOf1To1500Mm(VantorLib::IVantorProject& project) {
  VantorRctfISearchParms parms = ParmsOf(project);
  parms.focalMin = 0.001, parms.focalMax = 1.5, parms.reserved = 1.499, parms.focalStep = 0.1;
  ASSERT_EQ(project.SetRctfISearchParms(&parms), Fundal::kOk);
}

// Double of `value` read as a float: what the dialog stores of a typed value.
double Single(float value) { return value; }

struct TypedCase {
  const char* name;
  const char* edit;
  const char* text;
  bool decimalComma;
  const char* box; // "" when accepted
  // The accepted record's field and value.
  double VantorRctfISearchParms::*field;
  double value;
};

// The project starts with the library's defaults and a focal window of 1 to 1500 mm; the dialog's other
// edits keep them.
const TypedCase kTypedCases[] = {
    {"WindowOfSixtyAccepted", "AWndEdit", "60", false, "", &VantorRctfISearchParms::kappaRange,
     1.0471975511965976},
    {"WindowAboveSixtyRefused", "AWndEdit", "60.1", false, "#5714\n#8202 60.1\n\n#5715", nullptr, 0},
    // The window passes; the step of 10 then exceeds it, named as the window was read.
    {"WindowOfATenthPassesTheStepThenNot", "AWndEdit", "0.1", false, "#5716\n#8202 10.00\n\n#5717 0.10000000149011612",
     nullptr, 0},
    {"WindowBelowATenthRefused", "AWndEdit", "0.09", false, "#5714\n#8202 0.09\n\n#5715", nullptr, 0},
    {"EmptyWindowRefused", "AWndEdit", "", false, "#5714\n#8201\n\n#5715", nullptr, 0},
    {"StepEqualToTheWindowAccepted", "AStepEdit", "60", false, "", &VantorRctfISearchParms::angleStep,
     1.0471975511965976},
    {"StepAboveTheWindowNamesTheWindow", "AStepEdit", "60.5", false, "#5716\n#8202 60.5\n\n#5717 60", nullptr, 0},
    {"DecimalCommaRefusedNamingThePoint", "StepsXWndEdit", "1,5", false, "#5724\n#8203 1.5\n\n#5725", nullptr, 0},
    {"DecimalCommaUnderAGermanLocale", "StepsXWndEdit", "1,5", true, "#5724\n#8203 1.5\n\n#5725", nullptr, 0},
    {"UnitAfterTheNumberRefused", "StepDivEdit", "2.5 x", false, "#5726\n#8205 x\n\n#5727", nullptr, 0},
    {"BlanksAroundTheNumberTaken", "StepDivEdit", " 2.5 ", false, "", &VantorRctfISearchParms::stepDivisor, 2.5},
    {"AtSignIsNoNumber", "StepDivEdit", "@2.5", false, "#5726\n#8200 @2.5\n\n#5727", nullptr, 0},
    {"NaNRefused", "MaxErrorEdit", "nan", false, "#5728\n#8200 nan\n\n#5729", nullptr, 0},
    {"InfinityRefused", "MaxErrorEdit", "inf", false, "#5728\n#8200 inf\n\n#5729", nullptr, 0},
    {"EndConditionKeepsSinglePrecision", "MaxErrorEdit", "0.001", false, "",
     &VantorRctfISearchParms::angleTol, 0.0010000000474974513},
    {"SmallestFocalMillimetresToMetres", "FDMinEdit", "35", false, "", &VantorRctfISearchParms::focalMin,
     0.035},
    {"SmallestFocalAboveTheLimitNamesIt", "FDMinEdit", "204000.1", false, "#5718\n#8202 204000.1\n\n#5719 204000", nullptr, 0},
    {"LargestBelowSmallestNamesBoth", "FDMaxEdit", "0.5", false, "#5720\n#8202 0.5\n\n#5721 1 204000", nullptr, 0},
    // A normal lens on a photograph of 50 million pixels at 72 dpi: 300 mm in 35-mm terms is 25.46 m
    // of its pixels. It was refused beyond 2000 mm unless the settings file was edited.
    {"LargestOfTodaysPhotographsAccepted", "FDMaxEdit", "25460", false, "", &VantorRctfISearchParms::focalMax,
     MetresFromMillimetres(25460)},
    {"LargestSetsTheRange", "FDMaxEdit", "101", false, "", &VantorRctfISearchParms::reserved, 0.101 - 0.001},
    {"FocalStepAboveTheRangeNamesIt", "FDStepEdit", "1500", false, "#5722\n#8202 1500\n\n#5723 1499", nullptr, 0},
};

class TRctfParmsDialogTyped : public testing::TestWithParam<TypedCase> {};

TEST_P(TRctfParmsDialogTyped, StoresSinglePrecisionValuesOrRefusesKeepingFocusAndProject) {
  const TypedCase& c = GetParam();
  const TDialogShell shell;
  TScriptedDialogService service;
  const VantorTesting::TDecimalCommaNumbers comma(c.decimalComma);
  if (comma.Missing()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  auto project = VantorLib::Testing::MakeProject();
  SetFocalWindowOf1To1500Mm(*project);
  const VantorRctfISearchParms before = ParmsOf(*project);
  TRctfParmsDialog dialog(nullptr, *project);
  const VantorTesting::TOkAttempt attempt = VantorTesting::RunTypedRow<TRctfParmsDialog>(
      service, dialog, c.edit, c.text, c.box, "OkButton", "CancelButton");
  const bool refused = *c.box != '\0';
  const VantorRctfISearchParms stored = ParmsOf(*project);
  if (refused) {
    EXPECT_EQ(attempt.focus, "OkButton"); // the focus stays where the user left it
    EXPECT_TRUE(stored == before);
    return;
  }
  EXPECT_EQ(stored.*c.field, c.value);
  EXPECT_EQ(stored.omegaRange, stored.fiRange);
  EXPECT_EQ(stored.omegaRange, stored.kappaRange);
  EXPECT_EQ(stored.focalTol, stored.angleTol);
  EXPECT_EQ(stored.reserved, stored.focalMax - stored.focalMin);
}

INSTANTIATE_TEST_SUITE_P(Rows, TRctfParmsDialogTyped, testing::ValuesIn(kTypedCases),
                         [](const testing::TestParamInfo<TypedCase>& info) {
                           return std::string(info.param.name);
                         });

// -- The largest focal distance setting ------------------------------------------------------------------

struct MaxDFocCase {
  const char* name;
  const char* settings;    // the "Fixes" section, if any
  const char* written;     // the key's value afterwards, read by Python's configparser; "" for none
  const char* largestText; // the largest focal distance typed
  bool accepted;
};

// The dialogs' reach is 204 m: a 2400 mm lens in 35-mm terms on 50 million pixels at 72 dpi.
const MaxDFocCase kMaxDFocCases[] = {
    {"MissingIsWrittenAsTheReach", "", "204000", "204000", true},
    {"BelowIsRaisedToTheReach", "[Fixes]\nMaxDFoc=1500\n", "204000", "204000.1", false},
    {"TheShippedSettingIsRaised", "[Fixes]\nMaxDFoc=512\n", "204000", "25460", true},
    {"AboveIsKeptAndAllowed", "[Fixes]\nMaxDFoc=300000\n", "300000", "300000", true},
};

class TRctfParmsDialogMaxDFoc : public testing::TestWithParam<MaxDFocCase> {};

TEST_P(TRctfParmsDialogMaxDFoc, NeverBelowTheReachAndWrittenBackWhenRaised) {
  const MaxDFocCase& c = GetParam();
  const TDialogShell shell(c.settings);
  TScriptedDialogService service;
  auto project = VantorLib::Testing::MakeProject();
  TRctfParmsDialog dialog(nullptr, *project);
  // Written when the dialog is made, whatever its run.
  const auto fixes = OrtivexTest::ReadSectionWithConfigParser(shell.Tree().File("Ortivex.ini"), "Fixes");
  ASSERT_TRUE(fixes);
  EXPECT_EQ(fixes->at("MaxDFoc"), c.written);
  service.ExpectDialog<TRctfParmsDialog>([&](TRctfParmsDialog& shown) {
    VantorTesting::TypeAndConfirm(shown, "FDMaxEdit", c.largestText, "OkButton", "CancelButton");
  });
  if (!c.accepted) service.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(Dialogs().RunModal(dialog), c.accepted ? kModalOk : kModalCancel);
}

INSTANTIATE_TEST_SUITE_P(Rows, TRctfParmsDialogMaxDFoc, testing::ValuesIn(kMaxDFocCases),
                         [](const testing::TestParamInfo<MaxDFocCase>& info) {
                           return std::string(info.param.name);
                         });

// -- Show, cycles and defaults -----------------------------------------------------------------------------

TEST(TRctfParmsDialogShow, EditsShowTheRecordInTheDialogsUnits) {
  const TDialogShell shell;
  TScriptedDialogService service;
  auto project = VantorLib::Testing::MakeProject();
  SetFocalWindowOf1To1500Mm(*project);
  VantorRctfISearchParms parms = ParmsOf(*project);
  parms.cycles = 750;
  ASSERT_EQ(project->SetRctfISearchParms(&parms), Fundal::kOk);
  TRctfParmsDialog dialog(nullptr, *project);
  service.ExpectDialog<TRctfParmsDialog>([](TRctfParmsDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "#5700");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "FDMinLabel2")->text(), "[#605]");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "StepsXWndLabel2")->text(), "#5708");
    const std::pair<const char*, const char*> shownTexts[] = {
        {"AWndEdit", "60.00"},    {"AStepEdit", "10.00"},     {"FDMinEdit", "1.00"},
        {"FDMaxEdit", "1500.00"}, {"FDStepEdit", "100.0000"}, {"StepsXWndEdit", "1.400"},
        {"StepDivEdit", "1.500"}, {"MaxErrorEdit", "0.00001"}};
    for (const auto& [name, text] : shownTexts)
      EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, name)->text(), text) << name;
    auto* cycles = VantorTesting::Control<QComboBox>(shown, "MaxCyclesCombo");
    EXPECT_EQ(cycles->count(), 16);
    EXPECT_EQ(cycles->currentText(), "700");
    VantorTesting::Click(shown, "CancelButton");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
}

TEST(TRctfParmsDialogCycles, AutoStoresZeroAndAnItemItsCount) {
  for (const auto& [item, cycles] : {std::pair{0, 0u}, std::pair{7, 700u}, std::pair{15, 1500u}}) {
    SCOPED_TRACE(item);
    const TDialogShell shell;
    TScriptedDialogService service;
    auto project = VantorLib::Testing::MakeProject();
    TRctfParmsDialog dialog(nullptr, *project);
    service.ExpectDialog<TRctfParmsDialog>([item](TRctfParmsDialog& shown) {
      VantorTesting::SelectItem(shown, "MaxCyclesCombo", item);
      VantorTesting::Click(shown, "OkButton");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
    EXPECT_EQ(ParmsOf(*project).cycles, cycles);
  }
}

TEST(TRctfParmsDialogRestore, DefaultsShownWithTheFocusOnTheWindowAndStoredOnlyByOk) {
  const TDialogShell shell;
  TScriptedDialogService service;
  auto project = VantorLib::Testing::MakeProject();
  VantorRctfISearchParms changed = ParmsOf(*project);
  changed.windowFactor = 2;
  changed.cycles = 300;
  ASSERT_EQ(project->SetRctfISearchParms(&changed), Fundal::kOk);
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    TRctfParmsDialog dialog(nullptr, *project);
    service.ExpectDialog<TRctfParmsDialog>([confirm](TRctfParmsDialog& shown) {
      VantorTesting::ClickWithMouse(shown, "RestoreDefsButton");
      EXPECT_EQ(VantorTesting::FocusName(shown), "AWndEdit");
      EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "StepsXWndEdit")->text(), "1.400");
      VantorTesting::Click(shown, confirm ? "OkButton" : "CancelButton");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), confirm ? kModalOk : kModalCancel);
    const VantorRctfISearchParms stored = ParmsOf(*project);
    EXPECT_EQ(stored.windowFactor, confirm ? Single(1.4f) : 2.0);
    EXPECT_EQ(stored.cycles, confirm ? 0u : 300u);
  }
}

} // namespace
} // namespace Vantor
