// Every numeric field of every dialog against the same typed values, through the dialog as a user
// types them: each is taken with the value typed (in the field's unit) or refused, with its range named
// and the record as it was; and the extremes a field takes give finite results in what they feed.
#include "DialogTestShell.h"
#include "DlgTestControls.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "HatchRegistryFixture.h"
#include "Pictal/IGfxRotoTrans.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorProjectFixtures.h"
#include "Vcl/SysUtils.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/DlgShared.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TEditRctfCoeffsDialog.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/THatchSetupDlg.h"
#include "dialogs/TImgInfoDialog.h"
#include "dialogs/TRctfParmsDialog.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "dialogs/TZEPNDialog.h"
#include "shell/AppHatchRegistry.h"
#include "TestBasics.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;

// -- The typed values ---------------------------------------------------------------------------------------

// A field is the whole of its text: a number taken in its range (else refused as out of range), one
// nearer to 0 than the smallest normal double (refused as too near 0 where the range holds 0, else as
// out of range), or a text refused for what it is, its reason naming what was not read. The reasons
// read "#<id> <argument>" in the tests' messages.
enum class TTyped { kNumber, kTooNearZero, kRefused };
struct TTypedValue {
  const char* text;
  TTyped kind;
  double value;       // kNumber
  const char* reason; // kRefused
};
const TTypedValue kTypedValues[] = {
    {"0", TTyped::kNumber, 0, ""},
    {"-0", TTyped::kNumber, 0, ""},
    {" 3 ", TTyped::kNumber, 3, ""},
    {"2500", TTyped::kNumber, 2500, ""},
    {"0.025", TTyped::kNumber, 0.025, ""},
    {"1e-320", TTyped::kTooNearZero, kNaN, ""},
    {"1e-12", TTyped::kNumber, 1e-12, ""},
    {"1e12", TTyped::kNumber, 1e12, ""},
    {"1e15", TTyped::kNumber, 1e15, ""},
    {"1e16", TTyped::kNumber, 1e16, ""},
    {"1e308", TTyped::kNumber, 1e308, ""},
    {"-1e308", TTyped::kNumber, -1e308, ""},
    {"nan", TTyped::kRefused, kNaN, "#8200 nan"},
    {"inf", TTyped::kRefused, kNaN, "#8200 inf"},
    {"text", TTyped::kRefused, kNaN, "#8200 text"},
    {"", TTyped::kRefused, kNaN, "#8201"},
    // A decimal comma was read as the digits before it: 1,5 stored 1, an Italian user's 0,1 stored 0.
    {"1,5", TTyped::kRefused, kNaN, "#8203 1.5"},
    {"0,1", TTyped::kRefused, kNaN, "#8203 0.1"},
    {"12,5 m", TTyped::kRefused, kNaN, "#8204 ,5 m"},
    // Thousands separators, a unit, hexadecimal, a second point: the number at the front was taken.
    {"1 000", TTyped::kRefused, kNaN, "#8205 000"},
    {"1 500", TTyped::kRefused, kNaN, "#8205 500"},
    {"45 junk", TTyped::kRefused, kNaN, "#8205 junk"},
    {"0x10", TTyped::kRefused, kNaN, "#8205 x10"},
    {"1.5.2", TTyped::kRefused, kNaN, "#8205 .2"},
};

// The reason a refusal of `typed` names in a field of `range`.
std::string ReasonOf(const TTypedValue& typed, const TNumberRange& range) {
  if (typed.kind == TTyped::kRefused) return typed.reason;
  if (typed.kind == TTyped::kTooNearZero && range.least <= 0 && range.most >= 0) return "#514 2.2250738585072014e-308";
  return "#8202 " + Vcl::Trim(typed.text);
}

bool TakenIn(const TTypedValue& typed, const TNumberRange& range) {
  return typed.kind == TTyped::kNumber && typed.value >= range.least && typed.value <= range.most;
}

TEST(ReadTypedNumber, ReadsTheWholeFieldAndNamesWhyItRefusesIt) {
  const TDialogShell shell;
  const std::string beforeTheSmallest = "0." + std::string(307, '0'); // 1e-308 is this and a 1
  struct TCase {
    std::string text;
    TNumberRange range;
    TNumberKind kind;
    TNumberFault fault;
    double value;
    std::string reason;
  };
  const std::string nearZero = "#514 2.2250738585072014e-308";
  const TNumberKind real = TNumberKind::kReal;
  const TNumberKind whole = TNumberKind::kWhole;
  const TCase cases[] = {
      {"0", kCoordinateRange, real, TNumberFault::kNone, 0, ""},
      {" -0\t", kCoordinateRange, real, TNumberFault::kNone, 0, ""},
      {" 3 ", kCoordinateRange, real, TNumberFault::kNone, 3, ""},
      {"+.5", kCoordinateRange, real, TNumberFault::kNone, 0.5, ""},
      {"5.", kCoordinateRange, real, TNumberFault::kNone, 5, ""},
      {"2.5E-3", kCoordinateRange, real, TNumberFault::kNone, 0.0025, ""},
      {"1e15", kCoordinateRange, real, TNumberFault::kNone, 1e15, ""},
      {"-1e15", kCoordinateRange, real, TNumberFault::kNone, -1e15, ""},
      {"1.0000000000000002e15", kCoordinateRange, real, TNumberFault::kOutOfRange, 0, "#8202 1.0000000000000002e15"},
      {"1e400", kCoordinateRange, real, TNumberFault::kOutOfRange, 0, "#8202 1e400"},
      // The smallest normal double and its neighbours, with an exponent and written out: the one below
      // is a subnormal.
      {"2.2250738585072014e-308", kCoordinateRange, real, TNumberFault::kNone, 2.2250738585072014e-308, ""},
      {beforeTheSmallest + "2225073858507202", kCoordinateRange, real, TNumberFault::kNone, 2.225073858507202e-308, ""},
      {"2.225073858507201e-308", kCoordinateRange, real, TNumberFault::kTooNearZero, 0, nearZero},
      {beforeTheSmallest + "2225073858507201", kCoordinateRange, real, TNumberFault::kTooNearZero, 0, nearZero},
      {"0." + std::string(309, '0') + "1", kCoordinateRange, real, TNumberFault::kTooNearZero, 0, nearZero},
      {"-1e-320", kCoordinateRange, real, TNumberFault::kTooNearZero, 0, nearZero},
      // Written out below the doubles strtod reads 0: not what was typed.
      {"0." + std::string(399, '0') + "1", kCoordinateRange, real, TNumberFault::kTooNearZero, 0, nearZero},
      {"0.000e-999", kCoordinateRange, real, TNumberFault::kNone, 0, ""},
      {"1e-320", {1, 2}, real, TNumberFault::kOutOfRange, 0, "#8202 1e-320"},
      {"-0", {1, 2}, real, TNumberFault::kOutOfRange, 0, "#8202 -0"},
      {"nan", kCoordinateRange, real, TNumberFault::kNotANumber, 0, "#8200 nan"},
      {"-inf", kCoordinateRange, real, TNumberFault::kNotANumber, 0, "#8200 -inf"},
      {" \t", kCoordinateRange, real, TNumberFault::kNotANumber, 0, "#8201"},
      {"1,5", kCoordinateRange, real, TNumberFault::kDecimalComma, 0, "#8203 1.5"},
      {"-0,075", kCoordinateRange, real, TNumberFault::kDecimalComma, 0, "#8203 -0.075"},
      {",5", kCoordinateRange, real, TNumberFault::kDecimalComma, 0, "#8203 .5"},
      {"12,5 m", kCoordinateRange, real, TNumberFault::kDecimalComma, 0, "#8204 ,5 m"},
      {"1,000,000", kCoordinateRange, real, TNumberFault::kDecimalComma, 0, "#8204 ,000,000"},
      {"1 000", kCoordinateRange, real, TNumberFault::kTextAfter, 0, "#8205 000"},
      // A no-break space (U+00A0), as a spreadsheet's copied cell ends, is a blank around the number.
      {"12.5\u00A0", kCoordinateRange, real, TNumberFault::kNone, 12.5, ""},
      {"\u00A0\t-12.5\u00A0\u00A0", kCoordinateRange, real, TNumberFault::kNone, -12.5, ""},
      {"7\u00A0", {1, 31}, whole, TNumberFault::kNone, 7, ""},
      {"12,5\u00A0", kCoordinateRange, real, TNumberFault::kDecimalComma, 0, "#8203 12.5"},
      {"1\u00A0000", kCoordinateRange, real, TNumberFault::kTextAfter, 0, "#8205 000"},
      {"\u00A0", kCoordinateRange, real, TNumberFault::kNotANumber, 0, "#8201"},
      {"45 junk", kCoordinateRange, real, TNumberFault::kTextAfter, 0, "#8205 junk"},
      {"0x10", kCoordinateRange, real, TNumberFault::kTextAfter, 0, "#8205 x10"},
      {"1.5.2", kCoordinateRange, real, TNumberFault::kTextAfter, 0, "#8205 .2"},
      {"1e", kCoordinateRange, real, TNumberFault::kTextAfter, 0, "#8205 e"},
      {"45" + std::string(40, 'x'), kCoordinateRange, real, TNumberFault::kTextAfter, 0,
       "#8205 " + std::string(32, 'x') + "..."},
      // Whole numbers: decimal digits alone; a comma is only text after them.
      {" 7 ", {1, 31}, whole, TNumberFault::kNone, 7, ""},
      {"-0", {0, 59}, whole, TNumberFault::kNone, 0, ""},
      {"32", {1, 31}, whole, TNumberFault::kOutOfRange, 0, "#8202 32"},
      {"7.0", {1, 31}, whole, TNumberFault::kTextAfter, 0, "#8205 .0"},
      {"1,5", {1, 31}, whole, TNumberFault::kTextAfter, 0, "#8205 ,5"},
      {"1e3", {1900, 65534}, whole, TNumberFault::kTextAfter, 0, "#8205 e3"},
      {"$1", {1, 31}, whole, TNumberFault::kNotANumber, 0, "#8200 $1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const TTypedNumber read = ReadTypedNumber(c.text, c.range, c.kind);
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_EQ(FaultText(read), c.reason);
    if (c.fault == TNumberFault::kNone) {
      EXPECT_EQ(read.value, c.value);
      EXPECT_EQ(std::signbit(read.value), std::signbit(c.value)); // -0 typed reads 0
    }
  }
}

// A range is read by a user, who types its ends back: each end is shown to six significant digits (more
// only where six would leave the range), in decimals where a user reads them so, and every end shown,
// typed back, is taken.
TEST(RangeText, EndsRoundedToWhatAUserReadsAndTakenTypedBack) {
  const TDialogShell shell;
  const struct {
    TNumberRange range;
    const char* shown;
  } kCases[] = {
      {{-1e15, 1e15}, "#513 -1E15 1E15"},
      {{0.00099, 204000}, "#513 0.00099 204000"},
      {{1e-5, 3051804379339.2847}, "#513 0.00001 3.0518E12"}, // a known length's range, once shown whole
      {{1, 204000.001}, "#513 1 204000"},
      {{0, 1e5}, "#513 0 100000"},
      {{-60, 60}, "#513 -60 60"},
      {{1e-6, 9999999}, "#513 0.000001 9999999"},
      {{9.99e-7, 1e7}, "#513 9.99E-7 1E7"},
      {{0.12345649, 0.1234565}, "#513 0.1234565 0.1234565"}, // six digits leave this range: seven
      {{1.0000001, 1.0000003}, "#513 1.0000001 1.0000003"},
      {{kPositiveRange}, "#513 2.225074E-308 1.79769E308"},
      {{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}, "#513 -1.79769E308 1.79769E308"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.shown));
    EXPECT_EQ(RangeText(c.range), c.shown);
  }
  // A sweep over the magnitudes ranges take (lengths of micrometres to survey coordinates, scales, the
  // doubles' ends), both signs: each end shown lies in the range, within a part in 10^5 of the end.
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> power(-300, 300);
  std::uniform_real_distribution<double> width(-6, 3); // the range's width against its least end
  int checked = 0, beyondSix = 0;
  for (int k = 0; k < 4000; ++k) {
    const double least = (k % 2 == 0 ? 1 : -1) * std::pow(10.0, power(random));
    const double most = least + std::fabs(least) * std::pow(10.0, width(random));
    if (!(most > least) || !std::isfinite(most)) continue;
    const std::string text = RangeText({least, most});
    const size_t from = text.find(' '), to = text.find(' ', from + 1);
    const std::string ends[2] = {text.substr(from + 1, to - from - 1), text.substr(to + 1)};
    const double values[2] = {least, most};
    for (int e = 0; e < 2; ++e) {
      SCOPED_TRACE(text);
      const TTypedNumber read = ReadTypedNumber(ends[e], {least, most});
      EXPECT_EQ(read.fault, TNumberFault::kNone);
      EXPECT_LE(std::fabs(read.value - values[e]), 1e-5 * std::fabs(values[e]));
      std::string mantissa = ends[e].substr(0, ends[e].find('E'));
      std::erase(mantissa, '.');
      mantissa.erase(0, std::min(mantissa.find_first_of("123456789"), mantissa.size()));
      beyondSix += std::count_if(mantissa.begin(), mantissa.end(), [](char c) { return c >= '0' && c <= '9'; }) > 6;
      ++checked;
    }
  }
  std::printf("[ RangeText ] %d ends shown, %d with more than six digits to stay in their range\n", checked, beyondSix);
}

// An Italian user types 0,1 and is told, in Italian, to type 0.1; the English text says the same.
TEST(ReadTypedNumber, TheDecimalCommaIsToldInBothLanguages) {
  const struct {
    const char* code;
    const char* pointed; // for "0,1"
    const char* notRead; // for "12,5 m"
  } languages[] = {{"ENG", "The decimal mark is the point: type 0.1.",
                    "The decimal mark is the point, not the comma: \",5 m\" after the number is not read."},
                   {"ITA", "Il separatore decimale è il punto: digitare 0.1.",
                    "Il separatore decimale è il punto, non la virgola: \",5 m\" dopo il numero non è letto."}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.code);
    const VantorTesting::TInstallTree tree;
    const std::string messages = std::string("Vantor2002.") + language.code;
    tree.Write(messages, OrtivexTest::ReadBytes(VantorTesting::SourceFile("Vantor2002/data/" + messages)));
    tree.Write("Ortivex.ini", std::string("[StartUp]\nLanguage=1\nLanguageCount=1\nLanguage1=Language|") +
                                  language.code + "\n");
    const VantorTesting::TLoadedGlobals loaded(tree);
    EXPECT_EQ(FaultText(ReadTypedNumber("0,1", kCoordinateRange)), language.pointed);
    EXPECT_EQ(FaultText(ReadTypedNumber("12,5 m", kCoordinateRange)), language.notRead);
  }
}

// -- The dialogs --------------------------------------------------------------------------------------------

// What one typed value did: the run's result, the boxes shown, whether the record kept every byte, and
// the field's value after the run (in the record's unit).
struct TFieldOutcome {
  int result = 0;
  std::vector<std::string> boxes;
  bool unchanged = false;
  double stored = kNaN;
};

// Runs `dialog` on `record` through the dialog service: `text` typed into `edit` (after `prepare`), OK
// pressed, a refusal box answered when `refused` and the dialog then cancelled.
template <class Dialog, class Record>
TFieldOutcome RunField(Dialog& dialog, const Record& record, const char* edit, const char* text, bool refused,
                       const char* ok, const char* cancel, const std::function<void(Dialog&)>& prepare = {}) {
  TScriptedDialogService service;
  const Record before = record;
  service.ExpectDialog<Dialog>([&](Dialog& shown) {
    if (prepare) prepare(shown);
    VantorTesting::TypeAndConfirm(shown, edit, QString::fromUtf8(text), ok, cancel);
  });
  if (refused) service.ExpectMessageBox(Win32::IDOK);
  TFieldOutcome outcome;
  outcome.result = Dialogs().RunModal(dialog);
  outcome.boxes = VantorTesting::BoxTexts(service);
  outcome.unchanged = std::memcmp(&before, &record, sizeof record) == 0;
  return outcome;
}

double PointField(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2, const std::string& edit) {
  const Fundal::T_POINT2D& point = edit.starts_with("P1") ? p1 : p2;
  return edit.find("_U_") != std::string::npos ? point.x : point.y;
}

template <class Point>
double GCPointField(const Point& point, const std::string& edit) {
  if (edit == "P_U_Edit") return point.photoPt.x;
  if (edit == "P_V_Edit") return point.photoPt.y;
  if (edit == "O_X_Edit") return point.objPt.x;
  if (edit == "O_Y_Edit") return point.objPt.y;
  return point.objPt.z;
}

using TFieldRun = std::function<TFieldOutcome(const char* edit, const char* text, bool refused)>;

VantorLib::VantorRctfdMeasure MeasureOf100Pixels() {
  VantorLib::VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  measure.id = 7;
  std::strcpy(measure.code, "K9");
  measure.p1 = {3, 4};
  measure.p2 = {3, 104};
  measure.length = 2;
  return measure;
}

TFieldOutcome RunMeasure(bool known, const char* edit, const char* text, bool refused) {
  VantorLib::Testing::TRectifiedRig rig;
  VantorLib::VantorRctfdMeasure record = MeasureOf100Pixels();
  const auto run = [&](auto& dialog) {
    TFieldOutcome outcome = RunField(dialog, record, edit, text, refused, "OkBtn", "CancelButton");
    outcome.stored = std::strcmp(edit, "LengthEdit") == 0 ? record.length : PointField(record.p1, record.p2, edit);
    return outcome;
  };
  if (known) {
    TRctfdKMeasureEditDlg dialog(nullptr, rig.rectified, record);
    return run(dialog);
  }
  TRctfdCMeasureEditDlg dialog(nullptr, rig.rectified, record);
  return run(dialog);
}

template <class Dialog, class Point>
TFieldOutcome RunGCPoint(const char* edit, const char* text, bool refused) {
  VantorLib::Testing::TRectifiedRig rig;
  Point point{};
  point.size = sizeof point;
  std::strcpy(point.code, "G1");
  point.photoPt = {10, 20};
  point.objPt = {1, 2, 3};
  auto& image = [&]() -> auto& {
    if constexpr (std::is_same_v<Point, VantorLib::VantorSrcGCPoint>) return *rig.source;
    else return *rig.rectified;
  }();
  uint32_t index = 0;
  EXPECT_EQ(image.AddGCPoint(&point, &index), Fundal::kOk);
  EXPECT_EQ(image.GetGCPoint(index, &point), Fundal::kOk);
  Dialog dialog(nullptr, image, point);
  TFieldOutcome outcome = RunField(dialog, point, edit, text, refused, "OkBtn", "CancelButton");
  outcome.stored = GCPointField(point, edit);
  return outcome;
}

TFieldOutcome RunCadente(const char* edit, const char* text, bool refused) {
  VantorLib::Testing::TRectifiedRig rig;
  VantorLib::VantorSrcCadente line{};
  line.size = sizeof line;
  std::strcpy(line.code, "V1");
  line.p1 = {10, 20};
  line.p2 = {30, 400};
  line.length = 2;
  line.weight = 0.5;
  uint32_t index = 0;
  EXPECT_EQ(rig.source->AddCadente(&line, &index), Fundal::kOk);
  EXPECT_EQ(rig.source->GetCadente(index, &line), Fundal::kOk);
  TCadenteEditDlg dialog(nullptr, *rig.source, line);
  const std::string field = edit;
  TFieldOutcome outcome =
      RunField<TCadenteEditDlg>(dialog, line, edit, text, refused, "OkBtn", "CancelButton", [](TCadenteEditDlg& shown) {
        VantorTesting::SetChecked(shown, "KindGenRB", true);
        VantorTesting::SetChecked(shown, "LengthUseRB", true);
        shown.template findChild<QLineEdit*>("AngleEdit")->setText(QStringLiteral("10"));
      });
  outcome.stored = field == "AngleEdit"    ? DegreesFromRadians(line.angle)
                   : field == "LengthEdit" ? line.length
                                           : PointField(line.p1, line.p2, field);
  return outcome;
}

TFieldOutcome RunRctfCoeffs(const char* edit, const char* text, bool refused) {
  TRctfCoeffs3D coeffs = {0.0, 0.0, 0.0, 0.036};
  TEditRctfCoeffsDialog dialog(nullptr, coeffs);
  TFieldOutcome outcome = RunField(dialog, coeffs, edit, text, refused, "OkButton", "CancelButton");
  const std::string field = edit;
  outcome.stored = field == "OmegaEdit" ? DegreesFromRadians(coeffs.omega)
                   : field == "PhiEdit" ? DegreesFromRadians(coeffs.phi)
                   : field == "KappaEdit" ? DegreesFromRadians(coeffs.kappa)
                                          : MillimetresFromMetres(coeffs.focalDist);
  return outcome;
}

TFieldOutcome RunImgInfo(const char* edit, const char* text, bool refused) {
  const VantorLib::Testing::ProjectPtr project = VantorLib::Testing::MakeProject();
  VantorLib::Testing::AddSource(*project, "photo.jpg");
  const VantorLib::Testing::SrcImageRef source = VantorLib::Testing::SourceAt(*project, 0);
  VantorLib::VantorImageInfo info{};
  info.size = sizeof info;
  EXPECT_EQ(source->GetImageInfo(&info), Fundal::kOk);
  info.focalDist = 0.05;
  info.objDist = 10;
  EXPECT_EQ(source->SetImageInfo(&info), Fundal::kOk);
  TImgInfoDialog dialog(nullptr, project.get(), source.get(), nullptr, 1);
  TFieldOutcome outcome = RunField(dialog, info, edit, text, refused, "OkBtn", "CancelBtn");
  VantorLib::VantorImageInfo after{};
  after.size = sizeof after;
  EXPECT_EQ(source->GetImageInfo(&after), Fundal::kOk);
  outcome.unchanged = after.focalDist == info.focalDist && after.objDist == info.objDist;
  outcome.stored = std::strcmp(edit, "Gen_FDistEdit") == 0 ? MillimetresFromMetres(after.focalDist) : after.objDist;
  return outcome;
}

TFieldOutcome RunZEPN(const char* edit, const char* text, bool refused) {
  TZEPNSettings settings{};
  settings.defZ = 1;
  settings.defElevation = 2;
  settings.defSolidType = 1;
  TZEPNDialog dialog(nullptr, settings);
  TFieldOutcome outcome = RunField(dialog, settings, edit, text, refused, "OkButton", "CancelButton");
  const std::string field = edit;
  outcome.stored = field == "ZDefEdit"   ? settings.defZ
                   : field == "EDefEdit" ? settings.defElevation
                   : field == "ZSelEdit" ? settings.selZ
                                         : settings.selElevation;
  return outcome;
}

TFieldOutcome RunHatch(const char* edit, const char* text, bool refused) {
  const VantorTesting::THatchRegistryOf registry(VantorTesting::TPatternFiles{{"Zeta", "*LINES, lines\n0, 0,0, 0,.125\n"}});
  THatchSetupDlg dialog(nullptr);
  const THatchSetupChoices before = HatchSetupChoices;
  TFieldOutcome outcome = RunField(dialog, before, edit, text, refused, "OkButton", "CancelButton");
  outcome.unchanged = std::memcmp(&before, &HatchSetupChoices, sizeof before) == 0;
  outcome.stored = std::strcmp(edit, "AngleEdit") == 0 ? HatchSetupChoices.Angle : HatchSetupChoices.HatchScale;
  return outcome;
}

// The dialog's fields, their range and how a typed value is stored.
struct TFieldRow {
  const char* dialog;
  TFieldRun run;
  const char* edit;
  TNumberRange range;
  double (*stored)(double typed); // the value read back (in the field's unit) for an accepted `typed`
  bool emptyIsNone;               // an empty field stores "not given"
};

double Same(double typed) { return typed; }
// The hatch angle is stored in radians, a whole turn taken off.
double HatchRadians(double typed) { return std::fmod(typed, 360.0) * 3.141592653589793 * 0.005555555555555556; }
// Degrees stored as radians and read back.
double RoundTripDegrees(double typed) { return DegreesFromRadians(RadiansFromDegrees(typed)); }
double RoundTripMillimetres(double typed) { return MillimetresFromMetres(MetresFromMillimetres(typed)); }
double ImgInfoMillimetres(double typed) { return MillimetresFromMetres(typed * 0.001); }

const TFieldRun kKnownMeasure = [](const char* e, const char* t, bool r) { return RunMeasure(true, e, t, r); };
const TFieldRun kComputedMeasure = [](const char* e, const char* t, bool r) { return RunMeasure(false, e, t, r); };
const TFieldRun kSrcGCPoint = RunGCPoint<TGCPointEditDlg, VantorLib::VantorSrcGCPoint>;
const TFieldRun kRctfdGCPoint = RunGCPoint<TRctfdGCPointEditDlg, VantorLib::VantorRctfdGCPoint>;
// 100 pixels of an image of up to 65535 a side: 1e15 m at its far corner.
constexpr TNumberRange kLengthOf100Pixels{0.00001, 1525902189669.6423};

const TFieldRow kFieldRows[] = {
    {"KnownMeasure", kKnownMeasure, "P1_U_Edit", kCoordinateRange, Same, false},
    {"KnownMeasure", kKnownMeasure, "P1_V_Edit", kCoordinateRange, Same, false},
    {"KnownMeasure", kKnownMeasure, "P2_U_Edit", kCoordinateRange, Same, false},
    {"KnownMeasure", kKnownMeasure, "P2_V_Edit", kCoordinateRange, Same, false},
    {"KnownMeasure", kKnownMeasure, "LengthEdit", kLengthOf100Pixels, Same, false},
    {"ComputedMeasure", kComputedMeasure, "P1_U_Edit", kCoordinateRange, Same, false},
    {"ComputedMeasure", kComputedMeasure, "P1_V_Edit", kCoordinateRange, Same, false},
    {"ComputedMeasure", kComputedMeasure, "P2_U_Edit", kCoordinateRange, Same, false},
    {"ComputedMeasure", kComputedMeasure, "P2_V_Edit", kCoordinateRange, Same, false},
    {"SrcGCPoint", kSrcGCPoint, "P_U_Edit", kCoordinateRange, Same, false},
    {"SrcGCPoint", kSrcGCPoint, "P_V_Edit", kCoordinateRange, Same, false},
    {"SrcGCPoint", kSrcGCPoint, "O_X_Edit", kCoordinateRange, Same, false},
    {"SrcGCPoint", kSrcGCPoint, "O_Y_Edit", kCoordinateRange, Same, false},
    {"SrcGCPoint", kSrcGCPoint, "O_Z_Edit", kCoordinateRange, Same, false},
    {"RctfdGCPoint", kRctfdGCPoint, "P_U_Edit", kCoordinateRange, Same, false},
    {"RctfdGCPoint", kRctfdGCPoint, "P_V_Edit", kCoordinateRange, Same, false},
    {"RctfdGCPoint", kRctfdGCPoint, "O_X_Edit", kCoordinateRange, Same, false},
    {"RctfdGCPoint", kRctfdGCPoint, "O_Y_Edit", kCoordinateRange, Same, false},
    {"RctfdGCPoint", kRctfdGCPoint, "O_Z_Edit", kCoordinateRange, Same, false},
    {"Cadente", RunCadente, "P1_U_Edit", kCoordinateRange, Same, false},
    {"Cadente", RunCadente, "P1_V_Edit", kCoordinateRange, Same, false},
    {"Cadente", RunCadente, "P2_U_Edit", kCoordinateRange, Same, false},
    {"Cadente", RunCadente, "P2_V_Edit", kCoordinateRange, Same, false},
    {"Cadente", RunCadente, "AngleEdit", {-90, 90}, RoundTripDegrees, false},
    {"Cadente", RunCadente, "LengthEdit", {0.001, 1e15}, Same, false},
    {"RctfCoeffs", RunRctfCoeffs, "OmegaEdit", {-60, 60}, RoundTripDegrees, false},
    {"RctfCoeffs", RunRctfCoeffs, "PhiEdit", {-60, 60}, RoundTripDegrees, false},
    {"RctfCoeffs", RunRctfCoeffs, "KappaEdit", {-60, 60}, RoundTripDegrees, false},
    {"RctfCoeffs", RunRctfCoeffs, "DFocEdit", {1, 204000.001}, RoundTripMillimetres, false},
    {"ImgInfo", RunImgInfo, "Gen_FDistEdit", {0.00099, 204000}, ImgInfoMillimetres, true},
    {"ImgInfo", RunImgInfo, "Gen_ObjDistEdit", {0, 100000}, Same, true},
    {"ZEPN", RunZEPN, "ZDefEdit", kCoordinateRange, Same, false},
    {"ZEPN", RunZEPN, "EDefEdit", kCoordinateRange, Same, false},
    {"ZEPN", RunZEPN, "ZSelEdit", kCoordinateRange, Same, true},
    {"ZEPN", RunZEPN, "ESelEdit", kCoordinateRange, Same, true},
    {"Hatch", RunHatch, "AngleEdit", kCoordinateRange, HatchRadians, false},
};

class DialogNumberField : public testing::TestWithParam<TFieldRow> {};

TEST_P(DialogNumberField, TakesTheWholeFieldTypedOrRefusesItNamingWhyAndTheRangeAndKeepsTheRecord) {
  const TFieldRow& row = GetParam();
  const TDialogShell shell;
  for (const TTypedValue& typed : kTypedValues) {
    SCOPED_TRACE(std::string("typed \"") + typed.text + "\"");
    const bool none = row.emptyIsNone && *typed.text == '\0';
    const bool taken = none || TakenIn(typed, row.range);
    const TFieldOutcome outcome = row.run(row.edit, typed.text, !taken);
    if (taken) {
      EXPECT_EQ(outcome.result, kModalOk);
      EXPECT_TRUE(outcome.boxes.empty());
      if (!none) {
        EXPECT_EQ(outcome.stored, row.stored(typed.value));
      }
      continue;
    }
    EXPECT_EQ(outcome.result, kModalCancel);
    EXPECT_TRUE(outcome.unchanged);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    const std::string why = "\n" + ReasonOf(typed, row.range) + "\n" + RangeText(row.range);
    EXPECT_TRUE(outcome.boxes[0].ends_with(why)) << outcome.boxes[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, DialogNumberField, testing::ValuesIn(kFieldRows),
                         [](const testing::TestParamInfo<TFieldRow>& info) {
                           std::string name = std::string(info.param.dialog) + "_" + info.param.edit;
                           std::erase(name, '_');
                           return name;
                         });

// -- Fields left as shown -----------------------------------------------------------------------------------

// OK pressed with every field as shown leaves every byte of the record: a field's text may round its value
// (four decimals of a length, two of a distance), and an OK that changed nothing, or another field, must
// not change it. Each record holds values its fields' decimals cannot show whole.
template <class Dialog, class Record>
void ExpectKeptOnOk(Dialog& dialog, const Record& record, const char* ok) {
  TScriptedDialogService service;
  const Record before = record;
  service.ExpectDialog<Dialog>([&](Dialog& shown) { VantorTesting::MouseClick(shown, ok); });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_TRUE(VantorTesting::BoxTexts(service).empty());
  EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
}

TEST(DialogNumberFields, OkWithEveryFieldAsShownKeepsEveryValue) {
  const TDialogShell shell;
  VantorLib::Testing::TRectifiedRig rig;
  {
    SCOPED_TRACE("known measure");
    for (const double length : {0.0000123, 2.99713, 1234.56789}) {
      VantorLib::VantorRctfdMeasure record = MeasureOf100Pixels();
      record.p1 = {3.12345678912, 4.00000004};
      record.p2 = {3.1, 104.98765432101};
      record.length = length;
      TRctfdKMeasureEditDlg dialog(nullptr, rig.rectified, record);
      ExpectKeptOnOk(dialog, record, "OkBtn");
    }
  }
  {
    SCOPED_TRACE("control points");
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    std::strcpy(point.code, "G1");
    point.photoPt = {10.1234567891, 20.00000001};
    point.objPt = {500000.123456789, 5000000.98765432, 3.3333333333};
    uint32_t index = 0;
    ASSERT_EQ(rig.source->AddGCPoint(&point, &index), Fundal::kOk);
    ASSERT_EQ(rig.source->GetGCPoint(index, &point), Fundal::kOk);
    TGCPointEditDlg dialog(nullptr, *rig.source, point);
    ExpectKeptOnOk(dialog, point, "OkBtn");
  }
  {
    SCOPED_TRACE("orientation");
    TRctfCoeffs3D coeffs = {0.0123456789, -0.00000123, 0.3, 0.0361234567};
    TEditRctfCoeffsDialog dialog(nullptr, coeffs);
    ExpectKeptOnOk(dialog, coeffs, "OkButton");
  }
  {
    SCOPED_TRACE("Z and elevation");
    TZEPNSettings settings{};
    settings.defZ = 1.23456789;
    settings.defElevation = 0.0000001;
    settings.defSolidType = 1;
    TZEPNDialog dialog(nullptr, settings);
    ExpectKeptOnOk(dialog, settings, "OkButton");
  }
  {
    SCOPED_TRACE("hatch");
    const VantorTesting::THatchRegistryOf registry(VantorTesting::TPatternFiles{{"Zeta", "*LINES, lines\n0, 0,0, 0,.125\n"}});
    const THatchSetupChoices saved = HatchSetupChoices;
    HatchSetupChoices.Angle = 0.2154675;      // 12.3454 degrees, shown as 12.35
    HatchSetupChoices.HatchScale = 1.23456;   // shown as 1.235
    THatchSetupDlg dialog(nullptr);
    TScriptedDialogService service;
    service.ExpectDialog<THatchSetupDlg>([](THatchSetupDlg& shown) { VantorTesting::MouseClick(shown, "OkButton"); });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
    EXPECT_EQ(HatchSetupChoices.Angle, 0.2154675);
    EXPECT_EQ(HatchSetupChoices.HatchScale, 1.23456);
    HatchSetupChoices = saved;
  }
  {
    SCOPED_TRACE("image information");
    VantorLib::VantorImageInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(rig.source->GetImageInfo(&info), Fundal::kOk);
    info.focalDist = 0.0123456789;
    info.objDist = 9999.123456;
    ASSERT_EQ(rig.source->SetImageInfo(&info), Fundal::kOk);
    TImgInfoDialog dialog(nullptr, rig.project.get(), rig.source.get(), nullptr, 1);
    TScriptedDialogService service;
    service.ExpectDialog<TImgInfoDialog>([](TImgInfoDialog& shown) { VantorTesting::MouseClick(shown, "OkBtn"); });
    EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
    VantorLib::VantorImageInfo after{};
    after.size = sizeof after;
    ASSERT_EQ(rig.source->GetImageInfo(&after), Fundal::kOk);
    EXPECT_EQ(after.focalDist, info.focalDist);
    EXPECT_EQ(after.objDist, info.objDist);
  }
}

// -- Controls left as shown -------------------------------------------------------------------------------

// A stored value through one dialog: the dialog made on a record holding `stored`, `act` done on the
// shown dialog (nothing where null), OK pressed; the value the record holds afterwards.
using TControlRun = std::function<double(double stored, const std::function<void(QDialog&)>& act)>;

template <class Dialog>
void PressOk(Dialog& dialog, const char* ok, const std::function<void(QDialog&)>& act) {
  TScriptedDialogService service;
  service.ExpectDialog<Dialog>([&](Dialog& shown) {
    if (act) act(shown);
    VantorTesting::MouseClick(shown, ok);
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_TRUE(VantorTesting::BoxTexts(service).empty());
}

// A record of the photo (a control point, a vanishing line) of weight `stored`, added and read back,
// through its dialog: the weight after OK.
template <class Dialog, class Record>
double PhotoRecordWeight(Record record, double stored,
                         int32_t (VantorLib::IVantorSrcImage::*add)(Record*, uint32_t*),
                         int32_t (VantorLib::IVantorSrcImage::*get)(uint32_t, Record*),
                         const std::function<void(QDialog&)>& act) {
  VantorLib::Testing::TRectifiedRig rig;
  VantorLib::IVantorSrcImage& photo = *rig.source;
  record.size = sizeof record;
  record.weight = stored;
  uint32_t index = 0;
  EXPECT_EQ((photo.*add)(&record, &index), Fundal::kOk);
  EXPECT_EQ((photo.*get)(index, &record), Fundal::kOk);
  Dialog dialog(nullptr, photo, record);
  PressOk(dialog, "OkBtn", act);
  return record.weight;
}

double ControlPointWeight(double stored, const std::function<void(QDialog&)>& act) {
  VantorLib::VantorSrcGCPoint point{};
  std::strcpy(point.code, "G1");
  point.photoPt = {10, 20};
  point.objPt = {1, 2, 3};
  return PhotoRecordWeight<TGCPointEditDlg>(point, stored, &VantorLib::IVantorSrcImage::AddGCPoint,
                                            &VantorLib::IVantorSrcImage::GetGCPoint, act);
}

double VanishingLineWeight(double stored, const std::function<void(QDialog&)>& act) {
  VantorLib::VantorSrcCadente line{};
  std::strcpy(line.code, "V1");
  line.p1 = {10, 20};
  line.p2 = {30, 400};
  line.length = 2;
  return PhotoRecordWeight<TCadenteEditDlg>(line, stored, &VantorLib::IVantorSrcImage::AddCadente,
                                            &VantorLib::IVantorSrcImage::GetCadente, act);
}

double SearchCycles(double stored, const std::function<void(QDialog&)>& act) {
  const VantorLib::Testing::ProjectPtr project = VantorLib::Testing::MakeProject();
  VantorLib::VantorRctfISearchParms parms{};
  parms.size = sizeof parms;
  project->GetRctfISearchParms(&parms);
  parms.cycles = static_cast<uint32_t>(stored);
  EXPECT_EQ(project->SetRctfISearchParms(&parms), Fundal::kOk);
  TRctfParmsDialog dialog(nullptr, *project);
  PressOk(dialog, "OkButton", act);
  project->GetRctfISearchParms(&parms);
  return parms.cycles;
}

double DefaultSolidType(double stored, const std::function<void(QDialog&)>& act) {
  TZEPNSettings settings{};
  settings.defSolidType = static_cast<int32_t>(stored);
  TZEPNDialog dialog(nullptr, settings);
  PressOk(dialog, "OkButton", act);
  return settings.defSolidType;
}

// `control` of the shown dialog moved to `position` (a slider's, a list's item).
std::function<void(QDialog&)> MoveTo(const char* control, int position) {
  return [control, position](QDialog& shown) {
    if (auto* slider = shown.findChild<QAbstractSlider*>(control)) slider->setValue(position);
    else if (auto* list = shown.findChild<QComboBox*>(control)) list->setCurrentIndex(position);
    else ADD_FAILURE() << control << " not found";
  };
}

// Every control of a dialog that shows a stored value as far as it can (a slider of hundredths, a list
// of its items) keeps the value on an OK that changed nothing: a control point's or a vanishing line's
// weight of 0.375 showed as 37 and was saved as 0.37, 50 search cycles (shown on "Auto") became no limit,
// a default solid type of 0 became -1. A control moved is read.
TEST(DialogControls, OkWithEveryControlAsShownKeepsEveryValue) {
  const TDialogShell shell;
  // Weights the slider's hundredths show rounded, and some they show whole.
  const std::vector<double> kWeights = {0.375, 0.999, 0.0049, 0.5, 1, 0};
  const struct {
    const char* name;
    TControlRun run;
    std::vector<double> stored;
    const char* control;
    int movedTo;
    double movedValue;
  } rows[] = {
      {"ControlPointWeight", ControlPointWeight, kWeights, "WeightTrackBar", 40, 0.4},
      {"VanishingLineWeight", VanishingLineWeight, kWeights, "WeightTrackBar", 40, 0.4},
      {"SearchCycles", SearchCycles, {250, 50, 1999, 300, 0}, "MaxCyclesCombo", 3, 300},
      {"DefaultSolidType", DefaultSolidType, {0, 5, -7, 1, -1}, "PNDefCB", 0, 1},
  };
  for (const auto& row : rows) {
    for (const double stored : row.stored) {
      SCOPED_TRACE(testing::Message() << row.name << " " << stored);
      EXPECT_EQ(row.run(stored, nullptr), stored) << "left as shown";
    }
    SCOPED_TRACE(testing::Message() << row.name << " moved from " << row.stored.front());
    EXPECT_DOUBLE_EQ(row.run(row.stored.front(), MoveTo(row.control, row.movedTo)), row.movedValue);
  }
}

// -- What the accepted extremes feed ------------------------------------------------------------------------

// A known measure of 100 pixels at each end of its range scales the image: finite factors, and the far
// corner of the largest image lands within the command line's range.
TEST(KnownLengthRange, ItsEndsScaleTheImageToFiniteCoordinates) {
  const Fundal::T_POINT2D p1{3, 4};
  const Fundal::T_POINT2D p2{3, 104};
  const TNumberRange range = KnownLengthRange(p1, p2);
  EXPECT_EQ(range.least, 0.00001);
  EXPECT_EQ(range.most, kLengthOf100Pixels.most);
  for (const double length : {range.least, 1.0, 1e12, range.most}) {
    SCOPED_TRACE(length);
    VantorLib::Testing::TRectifiedRig rig;
    VantorLib::VantorRctfdMeasure measure = MeasureOf100Pixels();
    measure.length = length;
    ASSERT_EQ(rig.rectified->AddKnownMeasure(&measure, nullptr), Fundal::kOk);
    Pictal::IGfxRotoTrans* computed = nullptr;
    ASSERT_EQ(rig.rectified->CalcRotoTrans(VantorLib::kRotoTransScaleByMeasures, &computed), Fundal::kOk);
    const auto held = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(computed);
    Fundal::T_POINT2D corner{65535, 65535};
    computed->ApplyRotoTrans(&corner, &corner);
    EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));
    EXPECT_LE(std::fabs(corner.y), 1e15 * (1 + 1e-12));
    Fundal::T_POINT2D origin{3, 4};
    Fundal::T_POINT2D end{3, 104};
    computed->ApplyRotoTrans(&origin, &origin);
    computed->ApplyRotoTrans(&end, &end);
    EXPECT_NEAR(std::hypot(end.x - origin.x, end.y - origin.y), length, length * 1e-9);
  }
}

TEST(KnownLengthRange, PointsFartherThanTheLargestImageNarrowIt) {
  const TNumberRange range = KnownLengthRange({0, 0}, {1e15, 0});
  EXPECT_EQ(range.most, 1e15);
  EXPECT_EQ(range.least, 0.00001);
}

// The image information's extreme distances give a georeference by focal and shooting distance whose
// far corner of the largest image, at 1 dot per inch, is finite and within the command line's range.
TEST(ImgInfoDistances, TheirExtremesGeoreferenceToFiniteCoordinates) {
  for (const auto& [focalM, objDistM] : {std::pair{0.00099 * 0.001, 100000.0}, std::pair{204.0, 100000.0},
                                        std::pair{0.00099 * 0.001, 1e-12}}) {
    SCOPED_TRACE(testing::Message() << focalM << " " << objDistM);
    VantorLib::Testing::TRectifiedRig rig;
    Pictal::IGfxRotoTrans* computed = nullptr;
    ASSERT_EQ(rig.rectified->CalcRotoTransByDFocDObj(focalM, objDistM, 1, 1, &computed), Fundal::kOk);
    const auto held = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(computed);
    Fundal::T_POINT2D corner{65535, 65535};
    computed->ApplyRotoTrans(&corner, &corner);
    EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));
    EXPECT_LE(std::fabs(corner.x), 1e15);
    EXPECT_LE(std::fabs(corner.y), 1e15);
  }
}

// Control points at the ends of the coordinates' range georeference the image with finite
// coefficients, or the fit fails: it never answers success with a value that is not a number.
TEST(GCPointCoordinates, TheirExtremesGeoreferenceToFiniteCoordinatesOrFail) {
  const Fundal::T_POINT2D photo[] = {{0, 0}, {1e15, 0}, {0, 1e15}, {-1e15, -1e15}};
  const Fundal::T_POINT3D object[] = {{-1e15, -1e15, 0}, {1e15, -1e15, 0}, {-1e15, 1e15, 0}, {0, 0, 1e15}};
  for (const uint32_t method : {VantorLib::kRotoTransByPointsAffine, VantorLib::kRotoTransByPointsBilinear}) {
    SCOPED_TRACE(method);
    VantorLib::Testing::TRectifiedRig rig;
    for (size_t i = 0; i < std::size(photo); ++i) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.code[0] = static_cast<char>('A' + i);
      point.photoPt = photo[i];
      point.objPt = object[i];
      ASSERT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
    }
    Pictal::IGfxRotoTrans* computed = nullptr;
    if (rig.rectified->CalcRotoTrans(method, &computed) != Fundal::kOk) continue;
    const auto held = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(computed);
    for (const Fundal::T_POINT2D& at : photo) {
      Fundal::T_POINT2D mapped = at;
      computed->ApplyRotoTrans(&mapped, &mapped);
      EXPECT_TRUE(std::isfinite(mapped.x) && std::isfinite(mapped.y));
    }
  }
}

// The search parameters keep their own checks, each box naming its range, after the reason: every typed
// text is taken whole within them, rounded once to single precision as the search keeps it, or refused
// with its reason and the project's parameters as they were. A field's range here is what it takes with
// the others as shown (and, for the angular window and the largest focal distance, the step beside it
// made small).
TEST(RctfParmsDialogNumbers, EachFieldTakesTheWholeTextWithinItsRangeOrSaysWhyNot) {
  using Parms = VantorLib::VantorRctfISearchParms;
  const auto degrees = [](float typed) { return RadiansFromDegrees(typed); };
  const auto millimetres = [](float typed) { return MetresFromMillimetres(typed); };
  const auto same = [](float typed) { return static_cast<double>(typed); };
  const struct {
    const char* edit;
    TNumberRange range;
    double Parms::*field;
    std::function<double(float)> stored;
    const char* smallStep; // the edit given a small step first, or null
  } rows[] = {
      {"AWndEdit", {0.1, 60.00001}, &Parms::omegaRange, degrees, "AStepEdit"},
      {"AStepEdit", {0.009, 60}, &Parms::angleStep, degrees, nullptr},
      {"FDMinEdit", {1, 29900}, &Parms::focalMin, millimetres, nullptr},
      {"FDMaxEdit", {1, 204000.00001}, &Parms::focalMax, millimetres, "FDStepEdit"},
      {"FDStepEdit", {0.00099, 29999}, &Parms::focalStep, millimetres, nullptr},
      {"StepsXWndEdit", {0.1, 2}, &Parms::windowFactor, same, nullptr},
      {"StepDivEdit", {1, 8}, &Parms::stepDivisor, same, nullptr},
      {"MaxErrorEdit", {1e-8, 0.10001}, &Parms::focalTol, same, nullptr},
  };
  const TDialogShell shell;
  for (const auto& row : rows) {
    for (const TTypedValue& typed : kTypedValues) {
      SCOPED_TRACE(std::string(row.edit) + " \"" + typed.text + "\"");
      const VantorLib::Testing::ProjectPtr project = VantorLib::Testing::MakeProject();
      Parms before{};
      before.size = sizeof before;
      project->GetRctfISearchParms(&before);
      TRctfParmsDialog dialog(nullptr, *project);
      TScriptedDialogService service;
      service.ExpectDialog<TRctfParmsDialog>([&](TRctfParmsDialog& shown) {
        if (row.smallStep != nullptr) VantorTesting::TypeText(shown, row.smallStep, QStringLiteral("0.01"));
        VantorTesting::TypeAndConfirm(shown, row.edit, QString::fromUtf8(typed.text), "OkButton", "CancelButton");
      });
      const bool taken = TakenIn(typed, row.range);
      if (!taken) service.ExpectMessageBox(Win32::IDOK);
      EXPECT_EQ(Dialogs().RunModal(dialog), taken ? kModalOk : kModalCancel);
      Parms after{};
      after.size = sizeof after;
      project->GetRctfISearchParms(&after);
      if (taken) {
        EXPECT_EQ(after.*row.field, row.stored(static_cast<float>(typed.value)));
        continue;
      }
      EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
      const std::vector<std::string> boxes = VantorTesting::BoxTexts(service);
      ASSERT_EQ(boxes.size(), 1u);
      // Every field takes numbers above 0 only: one too near 0 is out of its range.
      const std::string reason = typed.kind == TTyped::kRefused ? typed.reason : "#8202 " + Vcl::Trim(typed.text);
      EXPECT_NE(boxes[0].find("\n" + reason + "\n\n"), std::string::npos) << boxes[0];
    }
  }
}

} // namespace
} // namespace Vantor
