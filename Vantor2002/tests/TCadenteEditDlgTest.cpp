/*
 * Runs the line edit dialog against a rectified test image and checks what pressing OK does to the
 * record handed to it. Each test adds two lines to the image, opens the dialog on a copy of the
 * first, and lets a script act on the shown controls before the modal result and the record are
 * compared. One table-driven test covers single typed entries, accepted or refused. The others
 * cover how a record is displayed, how ignored or overlong input is handled, and that untouched
 * fields keep their exact values.
 */
#include "DialogTestShell.h"
#include "VantorProjectFixtures.h"
#include "Win32/MessageBox.h"
#include "dialogs/TCadenteEditDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

namespace Vantor {
namespace {

using VantorLib::VantorSrcCadente;
using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;

// A vanishing line added to `image`, as the image stores it (its identifier given by the image).
VantorSrcCadente AddLine(VantorLib::IVantorSrcImage& image, const char* code, double angle,
                         uint32_t flags = 0) {
  VantorSrcCadente line{};
  // The record carries its own size, set here before the image sees it.
  line.size = sizeof line;
  // Copying one byte less than the array holds leaves the last zero from the initialisation in
  // place, so an overlong code still ends properly.
  std::strncpy(line.code, code, sizeof line.code - 1);
  line.p1 = {10, 20};
  line.p2 = {30, 400};
  line.angle = angle;
  line.length = 2;
  line.weight = 0.5;
  line.flags = flags;
  uint32_t index = 0;
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns one. The index received here is what the next call reads the stored
  // record back with.
  EXPECT_EQ(image.AddCadente(&line, &index), Fundal::kOk);
  EXPECT_EQ(image.GetCadente(index, &line), Fundal::kOk);
  return line;
}

// Two lines on one image: "V1" (edited) and "H1".
struct TTwoLines {
  VantorLib::Testing::TRectifiedRig rig;
  // Members are initialised in declaration order, so the rig must stay above both lines, which are
  // added to its image. V1 starts at angle 0 and H1 at a right angle, each with length 2 and
  // weight 0.5.
  VantorSrcCadente edited = AddLine(*rig.source, "V1", 0);
  VantorSrcCadente other = AddLine(*rig.source, "H1", std::numbers::pi / 2);
};

// One row of the typed-entry test. A refused row needs a non-null edit and focus, as both are used
// as strings. An accepted row may leave the edit null only when it names a field, because
// otherwise the edit's name decides which coordinate is compared.
struct TCadenteTypedCase {
  const char* name;
  const char* kind; // the kind button chosen first (null: the line's own)
  const char* edit;
  const char* text;
  bool decimalComma;
  const char* box;   // "" when accepted
  const char* focus; // after a refused OK
  double VantorSrcCadente::*field;
  double value; // the accepted field
};

// Limits are tested from both sides: -90 degrees is taken and gives minus half pi, while -90.01 is
// refused; a length of 0.001 is taken and 0.0009 refused. The angle rows choose KindGenRB first
// because V1, at angle 0, opens as vertical, where the angle edit is disabled.
const TCadenteTypedCase kCadenteTypedCases[] = {
    {"DecimalCommaRefusedNamingThePoint", nullptr, "P1_U_Edit", "1,5", false,
     "#1333\n#1337\n#8203 1.5\n#513 -1E15 1E15", "P1_U_Edit", nullptr, 0},
    {"DecimalCommaUnderAGermanLocale", nullptr, "P1_U_Edit", "1,5", true, "#1333\n#1337\n#8203 1.5\n#513 -1E15 1E15",
     "P1_U_Edit", nullptr, 0},
    {"UnitAfterTheNumberRefused", nullptr, "P2_V_Edit", "2.5 px", false, "#1336\n#1337\n#8205 px\n#513 -1E15 1E15",
     "P2_V_Edit", nullptr, 0},
    {"BlanksAroundTheNumberTaken", nullptr, "P2_V_Edit", " 2.5\t", false, "", "", nullptr, 2.5},
    {"NaNCoordinateRefused", nullptr, "P1_V_Edit", "nan", false, "#1334\n#1337\n#8200 nan\n#513 -1E15 1E15", "P1_V_Edit", nullptr, 0},
    {"InfiniteCoordinateRefused", nullptr, "P2_U_Edit", "inf", false, "#1335\n#1337\n#8200 inf\n#513 -1E15 1E15", "P2_U_Edit", nullptr,
     0},
    {"AtSignIsNoNumber", nullptr, "P2_V_Edit", "@2.5", false, "#1336\n#1337\n#8200 @2.5\n#513 -1E15 1E15", "P2_V_Edit", nullptr, 0},
    {"EmptyCoordinateRefused", nullptr, "P1_U_Edit", "", false, "#1333\n#1337\n#8201\n#513 -1E15 1E15", "P1_U_Edit", nullptr, 0},
    {"GeneralAngleOf60", "KindGenRB", "AngleEdit", "60", false, "", "", &VantorSrcCadente::angle,
     RadiansFromDegrees(60)},
    {"GeneralAngleOf60Point1", "KindGenRB", "AngleEdit", "60.1", false, "", "", &VantorSrcCadente::angle,
     RadiansFromDegrees(60.1)},
    {"GeneralAngleOfMinus90", "KindGenRB", "AngleEdit", "-90", false, "", "", &VantorSrcCadente::angle,
     -std::numbers::pi / 2},
    {"GeneralAngleBeyond90Refused", "KindGenRB", "AngleEdit", "-90.01", false, "#1338\n#1339\n#8202 -90.01\n#513 -90 90", "AngleEdit",
     nullptr, 0},
    {"EmptyGeneralAngleRefused", "KindGenRB", "AngleEdit", "", false, "#1338\n#1339\n#8201\n#513 -90 90", "AngleEdit", nullptr,
     0},
    {"HorizontalIsExactlyHalfPi", "KindHorzRB", nullptr, "", false, "", "", &VantorSrcCadente::angle,
     std::numbers::pi / 2},
    {"LengthOfAThousandth", nullptr, "LengthEdit", "0.001", false, "", "", &VantorSrcCadente::length, 0.001},
    {"LengthBelowAThousandthRefused", nullptr, "LengthEdit", "0.0009", false, "#1340\n#1341\n#8202 0.0009\n#513 0.001 1E15", "LengthEdit",
     nullptr, 0},
    {"EmptyCodeRefusedAndRestored", nullptr, "CodeEdit", " \t", false, "#1330\n#1332", "CodeEdit", nullptr,
     0},
    {"CodeOfAnotherLineInOtherCaseRefused", nullptr, "CodeEdit", "h1", false, "#1331\n#1332", "CodeEdit",
     nullptr, 0},
};

class TCadenteEditDlgTyped : public testing::TestWithParam<TCadenteTypedCase> {};

TEST_P(TCadenteEditDlgTyped, StoresTheWholeNumberOrRefusesWithTheFocusOnTheField) {
  const TCadenteTypedCase& c = GetParam();
  const TDialogShell shell;
  TScriptedDialogService service;
  // Declared before the dialog, so it outlives it and covers both its construction and the typing.
  // A comma is refused with the same message whether or not this is in force.
  const VantorTesting::TDecimalCommaNumbers comma(c.decimalComma);
  if (comma.Missing()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  TTwoLines lines;
  // The dialog works on this copy, so the stored record in lines.edited remains available as the
  // reference for the id.
  VantorSrcCadente line = lines.edited;
  TCadenteEditDlg dialog(nullptr, *lines.rig.source, line);
  const VantorTesting::TOkAttempt attempt = VantorTesting::RunTypedRow<TCadenteEditDlg>(
      service, dialog, c.edit, c.text, c.box, "OkBtn", "CancelButton", [&c](TCadenteEditDlg& shown) {
        if (c.kind != nullptr) VantorTesting::SetChecked(shown, c.kind, true);
      });
  const QString codeAfter = dialog.findChild<QLineEdit*>("CodeEdit")->text();
  const bool refused = *c.box != '\0';
  if (refused) {
    EXPECT_EQ(attempt.focus.toStdString(), c.focus);
    // Two rows are refused on the code. Only the blank one, whose text starts with a space, must
    // put V1 back in the edit; for h1, which matches H1 in another case, just the message and the
    // focus are checked.
    if (std::strcmp(c.edit, "CodeEdit") == 0 && c.text[0] == ' ') {
      EXPECT_EQ(codeAfter, "V1");
    }
    return;
  }
  EXPECT_STREQ(line.code, "V1");
  EXPECT_EQ(line.id, lines.edited.id);
  const double VantorSrcCadente::*field = c.field;
  double expected = c.value;
  // The edit's name picks the coordinate: P1 or P2 selects the point, and _U_ selects x, otherwise
  // y. P2_V_Edit with " 2.5" and a tab, for example, must give p2.y equal to 2.5.
  if (field == nullptr) { // a coordinate: the edit's own field
    const std::string edit = c.edit;
    const Fundal::T_POINT2D& point = edit.starts_with("P1") ? line.p1 : line.p2;
    EXPECT_EQ(edit.find("_U_") != std::string::npos ? point.x : point.y, expected);
  } else {
    // The comparison is exact, so a typed 60 must become the very double that
    // RadiansFromDegrees(60) gives, and the horizontal kind must store half pi itself.
    EXPECT_EQ(line.*field, expected);
  }
  // No row touches the flags or the slider, so both must come back as AddLine set them, even when
  // another kind was chosen.
  EXPECT_EQ(line.flags, 0u);
  EXPECT_EQ(line.weight, 0.5);
}

// The row's name becomes part of the test's name, so names must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, TCadenteEditDlgTyped, testing::ValuesIn(kCadenteTypedCases),
                         [](const testing::TestParamInfo<TCadenteTypedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TCadenteEditDlgShow, KindAngleLengthAndWeightOfTheRecord) {
  struct Case {
    double angle;
    uint32_t flags;
    double weight;
    const char* kind;
    const char* angleText;
    bool angleOn;
    int position;
  };
  // Angles a little off half pi or 0 still show as horizontal or vertical, with an empty angle
  // edit. Minus half pi is not folded into horizontal but shows as a general -90.00. Slider
  // positions are cut down, not rounded: 0.257 gives 25 and 0.999 gives 99, while 1.5 and -1 are
  // held at 100 and 0.
  const Case kCases[] = {
      {std::numbers::pi / 2 + 0.00005, 0, 0.257, "KindHorzRB", "", false, 25},
      {0.00009, 0, 1.5, "KindVertRB", "", false, 100},
      {-std::numbers::pi / 2, 0, -1, "KindGenRB", "-90.00", true, 0},
      {0.5, VantorLib::kCadenteNoDirection | VantorLib::kCadenteNoLength | VantorLib::kCadenteFlag2, 0.999,
       "KindIgnoreAngleRB", "28.65", false, 99}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    const TDialogShell shell;
    TScriptedDialogService service;
    TTwoLines lines;
    VantorSrcCadente line = lines.edited;
    line.angle = c.angle;
    line.flags = c.flags;
    line.weight = c.weight;
    TCadenteEditDlg dialog(nullptr, *lines.rig.source, line);
    // The script is registered before RunModal, since it has to be waiting when the dialog is
    // shown; its click on OK is what ends the modal run.
    service.ExpectDialog<TCadenteEditDlg>([&c](TCadenteEditDlg& shown) {
      EXPECT_EQ(shown.windowTitle(), "#1300");
      EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "P2_V_Label")->text(), "#1307");
      EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "P2_V_UnitLabel")->text(), "[#600]");
      EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "P2_V_Edit")->text(), "400.000000");
      EXPECT_TRUE(VantorTesting::Control<QRadioButton>(shown, c.kind)->isChecked());
      auto* angle = VantorTesting::Control<QLineEdit>(shown, "AngleEdit");
      EXPECT_EQ(angle->text(), c.angleText);
      EXPECT_EQ(angle->isEnabled(), c.angleOn);
      // A length that is switched off disables its edit but does not blank it: the text remains
      // 2.000000 in every case.
      const bool lengthOn = (c.flags & VantorLib::kCadenteNoLength) == 0;
      EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "LengthEdit")->isEnabled(), lengthOn);
      EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "LengthEdit")->text(), "2.000000");
      EXPECT_EQ(VantorTesting::Control<QSlider>(shown, "WeightTrackBar")->value(), c.position);
      EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "WeightLabel")->text(),
                "#1315" + QString::number(c.position));
      VantorTesting::Click(shown, "OkBtn");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
    // The slider left as shown keeps a weight it shows rounded; one it cannot show is its position's.
    EXPECT_EQ(line.weight, c.weight >= 0 && c.weight <= 1 ? c.weight : c.position * 0.01);
    EXPECT_EQ(line.flags, c.flags);
    // The record came in 0.00005 above half pi, and OK on the horizontal kind snaps it to the
    // exact value.
    if (std::string(c.kind) == "KindHorzRB") {
      EXPECT_EQ(line.angle, std::numbers::pi / 2);
    }
    // The ignored angle was shown as 28.65 degrees, yet the stored 0.5 radians must survive
    // without passing through that rounded text.
    if (std::string(c.kind) == "KindIgnoreAngleRB") {
      EXPECT_EQ(line.angle, 0.5);
    }
  }
}

TEST(TCadenteEditDlgOk, IgnoredLengthIsNotReadAndCodesAreTrimmedAndCutOnACharacter) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TTwoLines lines;
  VantorSrcCadente line = lines.edited;
  TCadenteEditDlg dialog(nullptr, *lines.rig.source, line);
  // 40 two-byte letters: 80 bytes, of which 62 fit the 63 a code may hold.
  QString longCode;
  // The letter takes two bytes in UTF-8. A plain cut at 63 bytes would split the 32nd letter, so
  // the code must end after 31 letters, which is 62 bytes.
  for (int i = 0; i < 40; ++i) longCode += QChar(0x00E8);
  service.ExpectDialog<TCadenteEditDlg>([&longCode](TCadenteEditDlg& shown) {
    VantorTesting::SetChecked(shown, "LengthIgnoreRB", true);
    EXPECT_FALSE(VantorTesting::Control<QLineEdit>(shown, "LengthEdit")->isEnabled());
    // This text would be refused if the length were read, so the OK below proves it is skipped. It
    // is set directly because the edit is disabled by now.
    VantorTesting::Control<QLineEdit>(shown, "LengthEdit")->setText("not a length");
    VantorTesting::TypeText(shown, "CodeEdit", "  " + longCode + " ");
    VantorTesting::SetPosition(shown, "WeightTrackBar", 73);
    // The label is the text #1315 followed directly by the position 73.
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "WeightLabel")->text(), "#131573");
    VantorTesting::Click(shown, "OkBtn");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_EQ(std::strlen(line.code), 62u);
  EXPECT_EQ(QString::fromUtf8(line.code), longCode.left(31));
  // The length from before is kept in the record and only the flag says to ignore it.
  EXPECT_EQ(line.length, 2.0);
  EXPECT_EQ(line.flags, VantorLib::kCadenteNoLength);
  EXPECT_EQ(line.weight, 0.73);
}

// The fields show the record rounded to their decimals; an OK that changes nothing once moved the line by
// that rounding. A field typed again with the same digits it showed is the same field: still unedited.
TEST(TCadenteEditDlgOk, AnOkThatChangesNothingKeepsEveryNumberBitForBit) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TTwoLines lines;
  VantorSrcCadente line = lines.edited;
  // These values have more digits than the edits show. An angle of 0.3 radians, for instance,
  // appears as 17.19 degrees, which read back would give about 0.30002.
  line.p1 = {10.123456789012, 20.000000123};
  line.p2 = {1299.7777777777, 599.49999999};
  line.angle = 0.3;
  line.length = 2.123456789;
  // Both passes of the loop edit the same line, and each is compared with this first copy, so a
  // drift from either pass would be seen.
  const VantorSrcCadente before = line;
  for (const bool retypeSame : {false, true}) {
    SCOPED_TRACE(retypeSame ? "a field retyped with its own text" : "nothing typed");
    TCadenteEditDlg dialog(nullptr, *lines.rig.source, line);
    service.ExpectDialog<TCadenteEditDlg>([retypeSame](TCadenteEditDlg& shown) {
      EXPECT_TRUE(VantorTesting::Control<QRadioButton>(shown, "KindGenRB")->isChecked());
      if (retypeSame) {
        auto* p1u = VantorTesting::Control<QLineEdit>(shown, "P1_U_Edit");
        p1u->setText(p1u->text());
      }
      VantorTesting::Click(shown, "OkBtn");
    });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
    EXPECT_EQ(line.p1.x, before.p1.x);
    EXPECT_EQ(line.p1.y, before.p1.y);
    EXPECT_EQ(line.p2.x, before.p2.x);
    EXPECT_EQ(line.p2.y, before.p2.y);
    EXPECT_EQ(line.angle, before.angle);
    EXPECT_EQ(line.length, before.length);
  }
  // Typed digits are taken as typed.
  TCadenteEditDlg dialog(nullptr, *lines.rig.source, line);
  // Two fields are edited and p2.x is left alone, which shows that being unedited is judged field
  // by field: p2.x keeps its full digits while its neighbours take the typed values.
  service.ExpectDialog<TCadenteEditDlg>([](TCadenteEditDlg& shown) {
    VantorTesting::Control<QLineEdit>(shown, "P1_U_Edit")->setText("10.5");
    VantorTesting::Control<QLineEdit>(shown, "AngleEdit")->setText("45");
    VantorTesting::Click(shown, "OkBtn");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_EQ(line.p1.x, 10.5);
  // This allows a few units in the last place, unlike the exact checks around it, because 45
  // degrees goes through a conversion to radians.
  EXPECT_DOUBLE_EQ(line.angle, std::numbers::pi / 4);
  EXPECT_EQ(line.p2.x, before.p2.x);
}

} // namespace
} // namespace Vantor
