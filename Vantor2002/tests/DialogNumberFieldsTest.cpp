// Every numeric field of every dialog against the same typed values, through the dialog as a user
// types them: each is taken with the value typed (in the field's unit) or refused, with its range named
// and the record as it was; and the extremes a field takes give finite results in what they feed.
#include "DialogTestShell.h"
#include "DlgTestControls.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "HatchRegistryFixture.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorProjectFixtures.h"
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

#include <QLineEdit>

#include <cmath>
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

enum class TTyped { kNumber, kTooNearZero, kNoNumber };
struct TTypedValue {
  const char* text;
  TTyped kind;
  double value;
};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const TTypedValue kTypedValues[] = {
    {"0", TTyped::kNumber, 0},         {"-0", TTyped::kNumber, 0},          {"1e-320", TTyped::kTooNearZero, 0},
    {"1e-12", TTyped::kNumber, 1e-12}, {"1e12", TTyped::kNumber, 1e12},     {"1e15", TTyped::kNumber, 1e15},
    {"1e16", TTyped::kNumber, 1e16},   {"1e308", TTyped::kNumber, 1e308},   {"-1e308", TTyped::kNumber, -1e308},
    {"nan", TTyped::kNoNumber, kNaN},  {"inf", TTyped::kNoNumber, kNaN},    {"text", TTyped::kNoNumber, kNaN},
    {"", TTyped::kNoNumber, kNaN}};

TEST(ReadTypedNumber, JudgesEachValueAgainstTheRange) {
  const TDialogShell shell;
  const std::string writtenOutBelowTheDoubles = "0." + std::string(399, '0') + "1";
  struct TCase {
    const char* text;
    TNumberRange range;
    TNumberFault fault;
    double value;
  } const cases[] = {
      {"0", kCoordinateRange, TNumberFault::kNone, 0},
      {" -0 m", kCoordinateRange, TNumberFault::kNone, 0},
      {"1e15", kCoordinateRange, TNumberFault::kNone, 1e15},
      {"-1e15", kCoordinateRange, TNumberFault::kNone, -1e15},
      {"1.0000000000000002e15", kCoordinateRange, TNumberFault::kOutOfRange, 1.0000000000000002e15},
      {"2.2250738585072014e-308", kCoordinateRange, TNumberFault::kNone, 2.2250738585072014e-308},
      {"1e-320", kCoordinateRange, TNumberFault::kTooNearZero, 0},
      {"-1e-320", kCoordinateRange, TNumberFault::kTooNearZero, 0},
      // Written out below the doubles strtod reads 0: not what was typed.
      {writtenOutBelowTheDoubles.c_str(), kCoordinateRange, TNumberFault::kTooNearZero, 0},
      {"1e-400", kCoordinateRange, TNumberFault::kTooNearZero, 0},
      {"0x1p-1070", kCoordinateRange, TNumberFault::kTooNearZero, 0},
      {"0.000e-999", kCoordinateRange, TNumberFault::kNone, 0},
      {"0x0p0", kCoordinateRange, TNumberFault::kNone, 0},
      {"1e-320", {1, 2}, TNumberFault::kOutOfRange, 0},
      {"-0", {1, 2}, TNumberFault::kOutOfRange, 0},
      {"1e400", kCoordinateRange, TNumberFault::kNotANumber, 0},
      {"nan", kCoordinateRange, TNumberFault::kNotANumber, 0},
      {"", kCoordinateRange, TNumberFault::kNotANumber, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.text).substr(0, 40));
    const TTypedNumber read = ReadTypedNumber(c.text, c.range);
    EXPECT_EQ(read.fault, c.fault);
    if (c.fault == TNumberFault::kNone) {
      EXPECT_EQ(read.value, c.value);
      if (c.value == 0) {
        EXPECT_FALSE(std::signbit(read.value));
      }
    }
  }
  EXPECT_EQ(RangeText({-1e15, 1e15}), "#513 -1e+15 1e+15");
  EXPECT_EQ(RangeText({0.00099, 204000}), "#513 0.00099 204000");
  EXPECT_EQ(RangeText({-60, 60}, TNumberFault::kTooNearZero), "#513 -60 60\n#514 2.2250738585072014e-308");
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

TEST_P(DialogNumberField, TakesTheValueTypedOrRefusesItNamingTheRangeAndKeepsTheRecord) {
  const TFieldRow& row = GetParam();
  const TDialogShell shell;
  for (const TTypedValue& typed : kTypedValues) {
    SCOPED_TRACE(std::string("typed \"") + typed.text + "\"");
    const bool none = row.emptyIsNone && *typed.text == '\0';
    const bool taken = none || (typed.kind == TTyped::kNumber && typed.value >= row.range.least &&
                                typed.value <= row.range.most);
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
    const bool nearZero = typed.kind == TTyped::kTooNearZero && row.range.least <= 0 && row.range.most >= 0;
    const std::string range =
        "\n" + RangeText(row.range, nearZero ? TNumberFault::kTooNearZero : TNumberFault::kOutOfRange);
    EXPECT_TRUE(outcome.boxes[0].ends_with(range)) << outcome.boxes[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, DialogNumberField, testing::ValuesIn(kFieldRows),
                         [](const testing::TestParamInfo<TFieldRow>& info) {
                           std::string name = std::string(info.param.dialog) + "_" + info.param.edit;
                           std::erase(name, '_');
                           return name;
                         });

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

// The search parameters keep their own refusals (each names its range): every typed value is taken
// within them or refused with the project's parameters as they were.
TEST(RctfParmsDialogNumbers, EachFieldTakesOnlyItsRange) {
  const TDialogShell shell;
  const char* const edits[] = {"AWndEdit", "AStepEdit", "FDMinEdit", "FDMaxEdit",
                               "FDStepEdit", "StepsXWndEdit", "StepDivEdit", "MaxErrorEdit"};
  for (const char* edit : edits) {
    for (const TTypedValue& typed : kTypedValues) {
      SCOPED_TRACE(std::string(edit) + " \"" + typed.text + "\"");
      const VantorLib::Testing::ProjectPtr project = VantorLib::Testing::MakeProject();
      VantorLib::VantorRctfISearchParms before{};
      before.size = sizeof before;
      project->GetRctfISearchParms(&before);
      TRctfParmsDialog dialog(nullptr, *project);
      TScriptedDialogService service;
      service.ExpectDialog<TRctfParmsDialog>([&](TRctfParmsDialog& shown) {
        VantorTesting::TypeAndConfirm(shown, edit, QString::fromUtf8(typed.text), "OkButton", "CancelButton");
      });
      // No value of the table lies in any of these ranges (the smallest, the largest error's, starts
      // at 1e-8).
      service.ExpectMessageBox(Win32::IDOK);
      EXPECT_EQ(Dialogs().RunModal(dialog), kModalCancel);
      VantorLib::VantorRctfISearchParms after{};
      after.size = sizeof after;
      project->GetRctfISearchParms(&after);
      EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
  }
}

} // namespace
} // namespace Vantor
