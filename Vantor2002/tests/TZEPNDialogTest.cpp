/*
 * Checks the dialog that edits a TZEPNSettings record: default Z, elevation and solid type, and
 * the same three as optional values for a selection. The dialog works on the caller's record, so a
 * test fills one, runs the dialog through the scripted service and reads the record afterwards.
 * Bits in flags tell which selection values were given and whether the Z is relative, which a
 * leading @ in the edit asks for. A table covers single typed fields; the later tests script
 * longer exchanges, including a second OK after a refused one.
 */
#include "DialogTestShell.h"
#include "Win32/MessageBox.h"
#include "dialogs/TZEPNDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;

// The record as the rectified-image window fills it: defaults 1 and 2, positive; a selection exists.
TZEPNSettings Filled(uint8_t flags = 0) {
  // The braces set the remaining fields to zero. Refused selection rows rely on that when they
  // expect 0.0 in selZ or selElevation.
  TZEPNSettings settings{};
  settings.flags = flags;
  settings.defZ = 1;
  settings.defElevation = 2;
  settings.defSolidType = 1;
  return settings;
}

struct TZEPNTypedCase {
  const char* name;
  const char* edit;
  const char* text;
  bool decimalComma;
  const char* box;   // the error box's text, "" when none
  const char* focus; // where the focus is after a refused OK
  // Compared in accepted rows only; the 0 in a refused row is never looked at.
  uint8_t flags;     // the record's flags after OK
  // A pointer to member lets one test body check whichever field the row is about, as in
  // settings.*c.field.
  double TZEPNSettings::*field;
  double value;
};

// A refusal names the field in its first line, the reason and offending text in its second and the
// allowed range in its third. The @ is taken off before the number is read: "@2.5 m" complains
// about "m" and "@nan" about "nan". "1,5" must give the same refusal with and without the German
// locale, so the reading may not depend on the locale's decimal sign.
const TZEPNTypedCase kZEPNTypedCases[] = {
    {"DecimalCommaRefusedNamingThePoint", "ZDefEdit", "1,5", false, "#17373#17374\n#8203 1.5\n#513 -1E15 1E15",
     "ZDefEdit", 0, &TZEPNSettings::defZ, 1.0},
    {"DecimalCommaUnderAGermanLocale", "ZDefEdit", "1,5", true, "#17373#17374\n#8203 1.5\n#513 -1E15 1E15",
     "ZDefEdit", 0, &TZEPNSettings::defZ, 1.0},
    {"UnitAfterTheNumberRefused", "EDefEdit", "2.5 m", false, "#17375#17376\n#8205 m\n#513 -1E15 1E15", "EDefEdit",
     0, &TZEPNSettings::defElevation, 2.0},
    {"RelativeWithTextAfterRefused", "ZSelEdit", "@2.5 m", false, "#17377#17378\n#8205 m\n#513 -1E15 1E15",
     "ZSelEdit", 0, &TZEPNSettings::selZ, 0.0},
    {"SmallDefaultIsExact", "ZDefEdit", "0.001", false, "", "", 0, &TZEPNSettings::defZ, 0.001},
    {"DefaultZNaNRefused", "ZDefEdit", "nan", false, "#17373#17374\n#8200 nan\n#513 -1E15 1E15", "ZDefEdit", 0,
     &TZEPNSettings::defZ, 1.0},
    {"DefaultZInfRefused", "ZDefEdit", "inf", false, "#17373#17374\n#8200 inf\n#513 -1E15 1E15", "ZDefEdit", 0,
     &TZEPNSettings::defZ, 1.0},
    {"DefaultElevationEmptyRefused", "EDefEdit", "", false, "#17375#17376\n#8201\n#513 -1E15 1E15", "EDefEdit", 0,
     &TZEPNSettings::defElevation, 2.0},
    {"AtSignMakesTheSelectionZRelative", "ZSelEdit", "@2.5", false, "", "",
     kZEPNSelZGiven | kZEPNSelZRelative, &TZEPNSettings::selZ, 2.5},
    {"PlainSelectionZIsAbsolute", "ZSelEdit", " 2.5 ", false, "", "", kZEPNSelZGiven,
     &TZEPNSettings::selZ, 2.5},
    {"EmptySelectionZGivesNone", "ZSelEdit", "", false, "", "", 0, &TZEPNSettings::selZ, 0.0},
    {"RelativeNaNRefused", "ZSelEdit", "@nan", false, "#17377#17378\n#8200 nan\n#513 -1E15 1E15", "ZSelEdit", 0,
     &TZEPNSettings::selZ, 0.0},
    {"SelectionElevationWithoutNumberRefused", "ESelEdit", "m2", false, "#17379#17380\n#8200 m2\n#513 -1E15 1E15",
     "ESelEdit", 0, &TZEPNSettings::selElevation, 0.0},
    {"SelectionElevationGiven", "ESelEdit", "60.1", false, "", "", kZEPNSelElevationGiven,
     &TZEPNSettings::selElevation, 60.1},
};

class TZEPNDialogTyped : public testing::TestWithParam<TZEPNTypedCase> {};

TEST_P(TZEPNDialogTyped, StoresTheWholeNumberOrRefusesTheField) {
  const TZEPNTypedCase& c = GetParam();
  const TDialogShell shell;
  TScriptedDialogService service;
  // Declared before the dialog and kept as a named local, so it is in place while the dialog is
  // built, reads the text and is destroyed. An unnamed temporary would be gone at the end of this
  // statement.
  const VantorTesting::TDecimalCommaNumbers comma(c.decimalComma);
  // A machine without the German locale skips the row, since the case can't be set up there,
  // instead of reporting a failure.
  if (comma.Missing()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  TZEPNSettings settings = Filled();
  TZEPNDialog dialog(nullptr, settings);
  const VantorTesting::TOkAttempt attempt = VantorTesting::RunTypedRow<TZEPNDialog>(
      service, dialog, c.edit, c.text, c.box, "OkButton", "CancelButton");
  if (*c.box != '\0') {
    EXPECT_EQ(attempt.focus.toStdString(), c.focus);
  }
  // Covers both outcomes: after a refusal the expected value is the one Filled put there, such as
  // 1.0 for defZ, so a partly read number must not get into the record.
  EXPECT_EQ(settings.*c.field, c.value);
  if (*c.box == '\0') {
    // The whole byte is compared, so a stray bit fails too: "@2.5" has to give exactly the given
    // and relative bits for Z, " 2.5 " the given bit alone.
    EXPECT_EQ(settings.flags, c.flags);
    EXPECT_EQ(settings.defSolidType, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TZEPNDialogTyped, testing::ValuesIn(kZEPNTypedCases),
                         [](const testing::TestParamInfo<TZEPNTypedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TZEPNDialogShow, TextsAndDefaultsAndNothingSelectedLeavesOnlyTheDefaults) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TZEPNSettings settings = Filled(kZEPNNothingSelected);
  // Has more decimals than the edit shows: four decimals make it -1.2346, so the check after OK
  // can tell the kept value from one read back from the text.
  settings.defZ = -1.23456;
  settings.defSolidType = 0; // not above 0: negative
  TZEPNDialog dialog(nullptr, settings);
  service.ExpectDialog<TZEPNDialog>([](TZEPNDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "#17350");
    EXPECT_EQ(VantorTesting::Control<QGroupBox>(shown, "ZGB")->title(), " #17351 ");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "CSGRemarkLabel")->text(), "#17354#17355#17356");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "PNSelLabel")->text(), "#17362");
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "ZDefEdit")->text(), "-1.2346");
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "EDefEdit")->text(), "2.0000");
    EXPECT_EQ(VantorTesting::Control<QComboBox>(shown, "PNDefCB")->currentText(), "#17368");
    auto* selection = VantorTesting::Control<QComboBox>(shown, "PNSelCB");
    EXPECT_EQ(selection->currentText(), "#17369");
    // The arrow buttons and labels are disabled along with the selection's fields, while the
    // defaults stay open to editing.
    for (const char* name : {"ZSelEdit", "ESelEdit", "PNSelCB", "PutDefZBtn", "PutDefEBtn", "PutDefPNBtn",
                             "ZSelLabel", "ESelLabel", "PNSelLabel"})
      EXPECT_FALSE(VantorTesting::Control<QWidget>(shown, name)->isEnabled()) << name;
    // Item 0 stands for positive and is stored as 1. Item 1 is stored as -1, as the copy test
    // below shows.
    VantorTesting::SelectItem(shown, "PNDefCB", 0);
    VantorTesting::Click(shown, "OkButton");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  // Equality means that OK added no bit for a selection value and kept the bit that came in.
  EXPECT_EQ(settings.flags, kZEPNNothingSelected);
  EXPECT_EQ(settings.defSolidType, 1);
  EXPECT_EQ(settings.defZ, -1.23456); // a default left as shown keeps the value its text rounds
}

TEST(TZEPNDialogCopy, ArrowsCopyTheDefaultsAndTheSolidTypeIsChosenOrKept) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TZEPNSettings settings = Filled();
  settings.selSolidType = 7; // untouched while "keep" is shown
  TZEPNDialog dialog(nullptr, settings);
  service.ExpectDialog<TZEPNDialog>([](TZEPNDialog& shown) {
    // The blanks and the @ show what the arrow does with text: it trims the ends and copies the
    // rest as typed, giving "@3".
    VantorTesting::TypeText(shown, "ZDefEdit", "  @3 ");
    VantorTesting::Click(shown, "PutDefZBtn");
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "ZSelEdit")->text(), "@3");
    VantorTesting::Click(shown, "PutDefEBtn");
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "ESelEdit")->text(), "2.0000");
    // Puts a plain number back into the default before OK. ZSelEdit keeps its "@3", because the
    // arrow copies once and doesn't tie the two edits together.
    VantorTesting::TypeText(shown, "ZDefEdit", "3");
    VantorTesting::SelectItem(shown, "PNDefCB", 1);
    VantorTesting::Click(shown, "PutDefPNBtn");
    EXPECT_EQ(VantorTesting::Control<QComboBox>(shown, "PNSelCB")->currentIndex(), 1);
    VantorTesting::Click(shown, "OkButton");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  // The @ that came over with the copied text counts as if typed into ZSelEdit, so the relative
  // bit joins the three given bits.
  EXPECT_EQ(settings.flags,
            kZEPNSelZGiven | kZEPNSelZRelative | kZEPNSelElevationGiven | kZEPNSelSolidTypeGiven);
  EXPECT_EQ(settings.selZ, 3.0);
  EXPECT_EQ(settings.selElevation, 2.0);
  EXPECT_EQ(settings.defSolidType, -1);
  // The 7 from the start is replaced, because the arrow moved PNSelCB from "keep" to item 1.
  EXPECT_EQ(settings.selSolidType, -1);
}

TEST(TZEPNDialogRetry, AbsoluteZAfterAFailedRelativeAttemptClearsTheRelativeBit) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TZEPNSettings settings = Filled();
  settings.selSolidType = 7;
  TZEPNDialog dialog(nullptr, settings);
  service.ExpectDialog<TZEPNDialog>([](TZEPNDialog& shown) {
    // A valid relative Z next to a bad elevation: the first OK is refused over ESelEdit, as the
    // focus shows, after a Z that by itself asks for the relative bit.
    VantorTesting::TypeText(shown, "ZSelEdit", "@2.5");
    VantorTesting::TypeText(shown, "ESelEdit", "high");
    VantorTesting::Click(shown, "OkButton");
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(VantorTesting::FocusName(shown), "ESelEdit");
    VantorTesting::TypeText(shown, "ZSelEdit", "2.5");
    // An empty selection edit means no value and is no error, so the second OK goes through and
    // leaves the elevation bit unset.
    VantorTesting::TypeText(shown, "ESelEdit", "");
    VantorTesting::Click(shown, "OkButton");
  });
  // Queued after the dialog because the box opens within its script. One box is expected for two
  // clicks on OK: the first is refused, the second closes the dialog.
  service.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  // A relative bit left over from the first attempt would make this differ, and 2.5 would then
  // count as an offset and not as an absolute Z.
  EXPECT_EQ(settings.flags, kZEPNSelZGiven);
  EXPECT_EQ(settings.selZ, 2.5);
  EXPECT_EQ(settings.selSolidType, 7);
}

} // namespace
} // namespace Vantor
