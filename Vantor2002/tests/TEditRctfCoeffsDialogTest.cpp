/*
 * Drives the rectification coefficients dialog through scripted input and checks both the record
 * it edits and the message it shows. A table supplies one typed text per row; the parameterized
 * test runs each row against a fresh shell, record and dialog, then follows the accepted or the
 * refused branch according to the row's expected message. A separate test checks the captions and
 * initial texts, and that cancelling leaves the settings file without its section. Angles are
 * typed in degrees and stored in radians, while the focal distance is typed in millimetres and
 * stored in metres.
 */
#include "DialogTestShell.h"
#include "Ini/tests/ConfigParser.h"
#include "Win32/MessageBox.h"
#include "dialogs/TEditRctfCoeffsDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <numbers>

namespace Vantor {
namespace {

using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;

// The record at program start: no rotation, a 36 mm lens.
constexpr TRctfCoeffs3D kStart = {0.0, 0.0, 0.0, 0.036};

struct TCoeffsTypedCase {
  const char* name;
  // Handed to the shell as the row's settings text, before the dialog is built; an empty string
  // leaves the defaults to be tested.
  const char* settings; // "Fixes" section, if any
  const char* edit;
  const char* text;
  bool decimalComma;
  // Also selects the branch of the test: a non-empty text means the record must stay as it
  // started.
  const char* box; // "" when accepted
  // Null in the refused rows, so it may be dereferenced only after the refused branch has
  // returned.
  double TRctfCoeffs3D::*field;
  // Compared with exact equality, so a new row must reach the same double as the dialog's
  // conversion, as MetresFromMillimetres(4500) does for "4500".
  double value; // the accepted field
};

const double kOneDegree = std::numbers::pi / 180;
// The focal rows pin both sides of the upper limit: 204000.001 is accepted though the message
// names 204000 as the largest, and 204001 is refused. With MaxDFoc=300000 the limit rises and
// 300000 passes, whereas MaxDFoc=512 does not lower it, since 4500 still passes.
const TCoeffsTypedCase kCoeffsTypedCases[] = {
    {"SixtyDegreesAccepted", "", "OmegaEdit", "60", false, "", &TRctfCoeffs3D::omega, std::numbers::pi / 3},
    {"MinusSixtyAccepted", "", "KappaEdit", "-60", false, "", &TRctfCoeffs3D::kappa, -std::numbers::pi / 3},
    {"AboveSixtyRefused", "", "OmegaEdit", "60.1", false, "#1506\n\n#1507\n#8202 60.1\n#513 -60 60", nullptr, 0},
    {"JustAboveSixtyRefused", "", "OmegaEdit", "60.000001", false, "#1506\n\n#1507\n#8202 60.000001\n#513 -60 60", nullptr, 0},
    {"DecimalCommaRefusedNamingThePoint", "", "PhiEdit", "1,5", false, "#1508\n\n#1509\n#8203 1.5\n#513 -60 60", nullptr, 0},
    {"DecimalCommaUnderAGermanLocale", "", "PhiEdit", "1,5", true, "#1508\n\n#1509\n#8203 1.5\n#513 -60 60", nullptr, 0},
    {"UnitAfterTheNumberRefused", "", "PhiEdit", "2.5 deg", false, "#1508\n\n#1509\n#8205 deg\n#513 -60 60", nullptr, 0},
    {"BlanksAroundTheNumberTaken", "", "PhiEdit", " 2.5 ", false, "", &TRctfCoeffs3D::phi, RadiansFromDegrees(2.5)},
    {"EmptyAngleRefused", "", "PhiEdit", "", false, "#1508\n\n#1509\n#8201\n#513 -60 60", nullptr, 0},
    {"AtSignIsNoNumber", "", "KappaEdit", "@2.5", false, "#1510\n\n#1511\n#8200 @2.5\n#513 -60 60", nullptr, 0},
    {"NaNRefused", "", "KappaEdit", "nan", false, "#1510\n\n#1511\n#8200 nan\n#513 -60 60", nullptr, 0},
    {"InfinityRefused", "", "OmegaEdit", "-inf", false, "#1506\n\n#1507\n#8200 -inf\n#513 -60 60", nullptr, 0},
    {"HalfAMillimetreRefusedNamingTheLargest", "", "DFocEdit", "0.5", false, "#1512\n\n#1513 204000\n#8202 0.5\n#513 1 204000", nullptr,
     0},
    // A normal lens on a photograph of 24 million pixels at 72 dpi is 4.5 m of its pixels: refused
    // beyond 500 mm (512 as shipped) before.
    {"FocalOfTodaysPhotographsByDefault", "", "DFocEdit", "4500", false, "", &TRctfCoeffs3D::focalDist, MetresFromMillimetres(4500)},
    {"FocalOfTodaysPhotographsOverTheShippedSetting", "[Fixes]\nMaxDFoc=512\n", "DFocEdit", "4500", false, "",
     &TRctfCoeffs3D::focalDist, MetresFromMillimetres(4500)},
    {"FocalUpToTheReachAndAThousandth", "", "DFocEdit", "204000.001", false, "", &TRctfCoeffs3D::focalDist,
     MetresFromMillimetres(204000.001)},
    {"FocalPastTheReachRefused", "", "DFocEdit", "204001", false, "#1512\n\n#1513 204000\n#8202 204001\n#513 1 204000", nullptr, 0},
    {"FocalUpToASettingAboveTheReach", "[Fixes]\nMaxDFoc=300000\n", "DFocEdit", "300000", false, "",
     &TRctfCoeffs3D::focalDist, MetresFromMillimetres(300000)},
    {"SmallFocalInMetres", "", "DFocEdit", "1.001", false, "", &TRctfCoeffs3D::focalDist,
     MetresFromMillimetres(1.001)},
};

class TEditRctfCoeffsDialogTyped : public testing::TestWithParam<TCoeffsTypedCase> {};

TEST_P(TEditRctfCoeffsDialogTyped, StoresAllFourOrRefusesWithTheFocusOnTheField) {
  const TCoeffsTypedCase& c = GetParam();
  const TDialogShell shell(c.settings);
  TScriptedDialogService service;
  // Lives until the end of the test, so the row's number format covers building the dialog as well
  // as parsing the text.
  const VantorTesting::TDecimalCommaNumbers comma(c.decimalComma);
  if (comma.Missing()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  TRctfCoeffs3D coeffs = kStart;
  TEditRctfCoeffsDialog dialog(nullptr, coeffs);
  const VantorTesting::TOkAttempt attempt = VantorTesting::RunTypedRow<TEditRctfCoeffsDialog>(
      service, dialog, c.edit, c.text, c.box, "OkButton", "CancelButton");
  // Taken from the expected message, not from the dialog's outcome, so a wrong acceptance fails
  // the checks below.
  const bool refused = *c.box != '\0';
  if (refused) {
    EXPECT_EQ(attempt.focus, c.edit);
    EXPECT_EQ(coeffs.omega, kStart.omega);
    EXPECT_EQ(coeffs.phi, kStart.phi);
    EXPECT_EQ(coeffs.kappa, kStart.kappa);
    EXPECT_EQ(coeffs.focalDist, kStart.focalDist);
    return;
  }
  EXPECT_EQ(coeffs.*c.field, c.value);
  // The edits not typed in keep the start values, read back from their texts.
  if (c.field != &TRctfCoeffs3D::focalDist) {
    // The untouched edit shows 36.000000 mm, which must convert back to exactly 0.036 m. Focal
    // rows skip this because their typed value replaces it.
    EXPECT_EQ(coeffs.focalDist, 0.036);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TEditRctfCoeffsDialogTyped, testing::ValuesIn(kCoeffsTypedCases),
                         [](const testing::TestParamInfo<TCoeffsTypedCase>& info) {
                           // GoogleTest needs these names unique and made of letters, digits or
                           // underscores, which binds the name of every new row.
                           return std::string(info.param.name);
                         });

TEST(TEditRctfCoeffsDialogShow, TextsAndTheStartRecordAndTheSettingNeverWritten) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TRctfCoeffs3D coeffs = kStart;
  TEditRctfCoeffsDialog dialog(nullptr, coeffs);
  // Registered before RunModal, which runs these checks while the dialog is open; the Cancel click
  // at the end gives the result expected below.
  service.ExpectDialog<TEditRctfCoeffsDialog>([](TEditRctfCoeffsDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "#1500");
    EXPECT_EQ(VantorTesting::Control<QGroupBox>(shown, "ParmsGroupBox")->title(), " #1501 ");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "KappaLabel")->text(), "#1504");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "PhiUMisLabel")->text(), "[#601]");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "DFocUMisLabel")->text(), "[#605]");
    for (const char* name : {"OmegaEdit", "PhiEdit", "KappaEdit"})
      EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, name)->text(), "0.000000") << name;
    // The start record's 0.036 m times 1000, with six decimals.
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "DFocEdit")->text(), "36.000000");
    VantorTesting::Click(shown, "CancelButton");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
  // The shell was given no settings here, so a section found now would have been written during
  // the run.
  EXPECT_FALSE(OrtivexTest::ReadSectionWithConfigParser(shell.Tree().File("Ortivex.ini"), "Fixes"));
}

} // namespace
} // namespace Vantor
