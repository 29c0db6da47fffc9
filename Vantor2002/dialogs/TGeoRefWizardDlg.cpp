#include "dialogs/TGeoRefWizardDlg.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pixora/IRasterImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/VantorDisagreement.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorText.h"
#include "Vcl/FloatToStrF.h"
#include "dialogs/DlgShared.h"
#include "dialogs/KnownMeasuresCheck.h"
#include "dialogs/ProjectFormMessages.h"
#include "shell/AppMessages.h"
#include "shell/ExceptionBox.h"
#include "shell/MainFormControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Vantor {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kMsgApply = 504;
constexpr uint32_t kMsgRemove = 505;
constexpr uint32_t kMsgLayoutFixesNothing = 21301, kMsgResidualOfPoint = 22001, kMsgLargestResiduals = 22002,
                   kMsgFewChecks = 22003, kMsgClickCarried = 22004, kMsgLoneOffTheLine = 22005, kMsgMirrored = 22006,
                   kMsgClickCarries = 22007, kMsgScalePerAxis = 22008, kMsgLooseFraming = 22755, kMsgFramingReach = 22756,
                   kMsgCarriedFraming = 23250, kMsgRectificationFigure = 23251, kMsgCarriedUnchecked = 23252,
                   kMsgLooseRemedies = 23253, kMsgPointsLeftOut = 23254, kMsgPointSlipped = 23255, kMsgSlipFigures = 23256,
                   kMsgCodesMore = 23260;
// The scaling from known measures, as its choice on the first page reads.
constexpr uint32_t kMsgScalingChoice = 1711;

constexpr const char* kMainPage = "PG_MAIN";
constexpr const char* kPointsIntro = "PG_GEOREFBYPT_INTRO";
constexpr const char* kPointsOk = "PG_GEOREFBTPT_RESOK";
constexpr const char* kPointsBad = "PG_GEOREFBTPT_RESBAD";
constexpr const char* kMeasuresIntro = "PG_SCALEBYMS_INTRO";
constexpr const char* kMeasuresOk = "PG_SCALEBYMS_RESOK";
constexpr const char* kMeasuresBad = "PG_SCALEBYMS_RESBAD";
constexpr const char* kRemovePage = "PG_REMOVE";
constexpr const char* kPages[] = {kMainPage,      kPointsIntro, kPointsOk,   kPointsBad,
                                  kMeasuresIntro, kMeasuresOk,  kMeasuresBad, kRemovePage};

// A text of a page: `prefix`, the messages joined by one blank, `suffix`; with `result` a caption
// whose value label of that name stands beside it.
struct TPageText {
  const char* page;
  const char* name;
  uint32_t ids[3];
  const char* prefix = "";
  const char* suffix = "";
  const char* result = nullptr;
};

const TPageText kTexts[] = {
    {kMainPage, "PG_MAIN_TitleLabel", {1701}},
    {kMainPage, "PG_MAIN_Label1", {1702}},
    {kMainPage, "PG_MAIN_Label2", {1703}},
    {kMainPage, "PG_MAIN_Label3", {1704}, "1. ", ";"},
    {kMainPage, "PG_MAIN_Label4", {1705}, "2. ", ";"},
    {kMainPage, "PG_MAIN_Label6", {1707}, "3. ", "."},
    {kMainPage, "PG_MAIN_Label7", {1708}},
    {kMainPage, "PG_MAIN_Label8", {1714}},
    {kPointsIntro, "PG_GEOREFBYPT_INTRO_TitleLabel", {1800}},
    {kPointsIntro, "PG_GEOREFBYPT_INTRO_Label1", {1801, 1802}},
    {kPointsIntro, "PG_GEOREFBYPT_INTRO_Label2", {1803, 1804}},
    {kPointsIntro, "PG_GEOREFBYPT_INTRO_Label3", {1805, 1806}},
    {kPointsIntro, "PG_GEOREFBYPT_INTRO_Label4", {1807}},
    {kPointsIntro, "PG_GEOREFBYPT_INTRO_Label5", {1808}},
    {kPointsIntro, "PG_GEOREFBYPT_INTRO_Label6", {1809}},
    {kPointsIntro, "PG_GEOREFBYPT_INTRO_Label7", {1810}},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_TitleLabel", {1900}},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_Label1", {1901}},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_Label2", {1902}},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_PtCountLabel", {1903}, "", "", "GeoRefByPt_NPtsUsed"},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_DSQMLabel", {1904}, "", "", "GeoRefByPt_DirSQM"},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_ISQMLabel", {1905}, "", "", "GeoRefByPt_InvSQM"},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_AzmLabel", {1906}, "", "", "GeoRefByPt_RotAngle"},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_PixWLabel", {1907}, "", "", "GeoRefByPt_DimPixH"},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_PixHLabel", {1908}, "", "", "GeoRefByPt_DimPixV"},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_NonOrthoLabel", {1909}, "", "", "GeoRefByPt_AxisOrthog"},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_Label3", {1910}},
    {kPointsOk, "PG_GEOREFBTPT_RESOK_Label4", {1911}},
    {kPointsBad, "PG_GEOREFBYPT_RESBAD_TitleLabel", {2000}},
    {kPointsBad, "PG_GEOREFBYPT_RESBAD_Label1", {2001}},
    {kPointsBad, "PG_GEOREFBYPT_RESBAD_Label2", {2002}},
    {kPointsBad, "PG_GEOREFBYPT_RESBAD_Label3", {2003}},
    {kPointsBad, "PG_GEOREFBYPT_RESBAD_Label4", {2004}},
    {kPointsBad, "PG_GEOREFBYPT_RESBAD_Label5", {2005}},
    {kPointsBad, "PG_GEOREFBYPT_RESBAD_Label6", {2006}},
    {kMeasuresIntro, "PG_SCALEBYMS_INTRO_TitleLabel", {2100}},
    {kMeasuresIntro, "PG_SCALEBYMS_INTRO_Label1", {2101, 2102, 2103}},
    {kMeasuresIntro, "PG_SCALEBYMS_INTRO_Label2", {2104, 2105}},
    {kMeasuresIntro, "PG_SCALEBYMS_INTRO_Label3", {2106, 2107}},
    {kMeasuresIntro, "PG_SCALEBYMS_INTRO_Label4", {2108, 2109, 2110}},
    {kMeasuresIntro, "PG_SCALEBYMS_INTRO_Label5", {2111}},
    {kMeasuresIntro, "PG_SCALEBYMS_INTRO_Label6", {2112}},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_TitleLabel", {2200}},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_Label1", {2201}},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_Label2", {2202}},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_NoMisLabel", {2203}, "", "", "ScaleByMs_NMsUsed"},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_DSQMLabel", {2204}, "", "", "ScaleByMs_DirSQM"},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_ISQMLabel", {2205}, "", "", "ScaleByMs_InvSQM"},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_PixWLabel", {1907}, "", "", "ScaleByMs_DimPixH"},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_PixHLabel", {1908}, "", "", "ScaleByMs_DimPixV"},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_Label3", {2206}},
    {kMeasuresOk, "PG_SCALEBYMS_RESOK_Label4", {2207}},
    {kMeasuresBad, "PG_SCALEBYMS_RESBAD_TitleLabel", {2300}},
    {kMeasuresBad, "PG_SCALEBYMS_RESBAD_Label1", {2301}},
    {kMeasuresBad, "PG_SCALEBYMS_RESBAD_Label2", {2302}},
    {kMeasuresBad, "PG_SCALEBYMS_RESBAD_Label3", {2303, 2304, 2305}},
    {kMeasuresBad, "PG_SCALEBYMS_RESBAD_Label4", {2306, 2307}},
    {kMeasuresBad, "PG_SCALEBYMS_RESBAD_Label5", {2308}},
    {kMeasuresBad, "PG_SCALEBYMS_RESBAD_Label6", {2309}},
    {kRemovePage, "PG_REMOVE_TitleLabel", {2700}},
    {kRemovePage, "PG_REMOVE_Label1", {2701, 2702}},
    {kRemovePage, "PG_REMOVE_Label2", {2703, 2704}},
    {kRemovePage, "PG_REMOVE_Label3", {2705}},
    {kRemovePage, "PG_REMOVE_Label4", {2706}},
};

QString JoinedText(const TPageText& text) {
  QString joined = QString::fromLatin1(text.prefix);
  for (size_t i = 0; i < std::size(text.ids) && text.ids[i] != 0; ++i)
    joined += (i > 0 ? QStringLiteral(" ") : QString()) + Msg(text.ids[i]);
  return joined + QString::fromLatin1(text.suffix);
}

// A number of a result label: fixed, five significant digits and four decimals.
QString Number(double value) { return FixedText(value, 5, 4); }
// A pixel's length in the world: five significant digits, so that a pixel of a millimetre or less reads
// to a hundredth of a per cent (four decimals would show 0.00088 m as 0.0009).
QString PixelLength(double metres) {
  return QString::fromStdString(Vcl::FloatToStrF(metres, Vcl::TFloatFormat::kFloatGeneral, 5, 0));
}

// The images in the world of a pixel's two sides: the map's steps along the image's x (ux, uy) and y
// (vx, vy), each taken over a thousand pixels from the image's origin.
struct TPixelSides {
  double ux, uy, vx, vy;
};
TPixelSides PixelSides(Pictal::IGfxRotoTrans& rotoTrans) {
  constexpr double kSteps = 1000;
  const Fundal::T_POINT2D at[3] = {{0, 0}, {kSteps, 0}, {0, kSteps}};
  Fundal::T_POINT2D mapped[3] = {};
  for (int i = 0; i < 3; ++i) rotoTrans.ApplyRotoTrans(&at[i], &mapped[i]);
  return {(mapped[1].x - mapped[0].x) / kSteps, (mapped[1].y - mapped[0].y) / kSteps,
          (mapped[2].x - mapped[0].x) / kSteps, (mapped[2].y - mapped[0].y) / kSteps};
}

// Results as wide as their labels may show them: the most digits in fixed form, and a value past five
// integer digits, which comes out in scientific notation.
constexpr double kWidestResults[] = {-88888.8888, -8.8888e+300};

bool IsPage(const QString& name, const char* page) { return name == QLatin1String(page); }

// The framing's failure page lines that name a cause: too few points, or all on one line.
constexpr const char* kPointsBadCauseLabels[] = {"PG_GEOREFBYPT_RESBAD_Label2", "PG_GEOREFBYPT_RESBAD_Label3",
                                                 "PG_GEOREFBYPT_RESBAD_Label4", "PG_GEOREFBYPT_RESBAD_Label5"};

// The label of a failure page that names why the library refused the result.
QString ReasonLabelName(const char* page) { return QString::fromLatin1(page) + QStringLiteral("_Reason"); }

// The label of the scaling's result page that names the known measures that disagree with the others.
constexpr char kContradictionLabel[] = "PG_SCALEBYMS_RESOK_Contradiction";
// The label under the scaling's results that says when the measures gave each axis its own scale.
constexpr char kAxesScalesLabel[] = "PG_SCALEBYMS_RESOK_Scales";
// The label of the framing's result page that names the points that disagree most and the checks left.
constexpr char kFramingNoteLabel[] = "PG_GEOREFBTPT_RESOK_Checks";
constexpr uint32_t kMsgMeasuresDisagree = 21400, kMsgDisagreeingMeasure = 21401, kMsgMoreDisagreeing = 21402,
                   kMsgScaleFromEveryMeasure = 21403, kMsgMeasureDisagrees = 21404, kMsgCorrectTheMeasure = 21405,
                   kMsgCorrectAMeasure = 8341, kMsgMeasureNotUsed = 5613;
// The most measures the note lists one by one; it counts the rest, so that it keeps to the wizard's size.
constexpr std::size_t kMeasuresListed = 4;

// The known measures the scaling uses, in index order.
std::vector<VantorLib::VantorRctfdMeasure> UsedKnownMeasures(VantorLib::IVantorRectifiedImage& image) {
  std::vector<VantorLib::VantorRctfdMeasure> used;
  uint32_t count = 0;
  image.GetKnownMeasureCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    if (image.GetKnownMeasure(k, &measure) == Fundal::kOk && (measure.flags & VantorLib::kMeasureNotUsed) == 0)
      used.push_back(measure);
  }
  return used;
}

// A measure the note names: its code, the length given and the length the others make of it.
struct TNamedMeasure {
  std::string code;
  double givenMetres = 0, othersMetres = 0;
};

// `code` with a place to break the line after every kCodePiece characters: a code takes up to 63
// characters without a blank, wider than the wizard's one size.
constexpr std::size_t kCodePiece = 16;
std::string BreakableCode(const std::string& code) {
  constexpr char kZeroWidthSpace[] = "\u200B";
  std::string breakable;
  for (std::size_t k = 0; k < code.size(); k += kCodePiece)
    breakable.append(k > 0 ? kZeroWidthSpace : "").append(code, k, kCodePiece);
  return breakable;
}

// The note on the known measures that disagree with the others: each named on its own line (the first
// kMeasuresListed; the rest counted), the scale's source, and what to do.
std::string DisagreementNote(const std::vector<TNamedMeasure>& named) {
  const auto metres = [](double value) { return Number(value).toStdString(); };
  const bool one = named.size() == 1;
  std::string note = ProjectFormText::Msg(one ? kMsgMeasureDisagrees : kMsgMeasuresDisagree);
  for (std::size_t k = 0; k < std::min(named.size(), kMeasuresListed); ++k)
    note.append("\n").append(ProjectFormText::Msg(
        kMsgDisagreeingMeasure,
        {BreakableCode(named[k].code), metres(named[k].givenMetres), metres(named[k].othersMetres)}));
  if (named.size() > kMeasuresListed)
    note.append("\n").append(
        ProjectFormText::Msg(kMsgMoreDisagreeing, {static_cast<int>(named.size() - kMeasuresListed)}));
  note.append("\n").append(ProjectFormText::Msg(kMsgScaleFromEveryMeasure)).append("\n");
  return note.append(ProjectFormText::Msg(one ? kMsgCorrectTheMeasure : kMsgCorrectAMeasure,
                                          {ProjectFormText::Msg(kMsgMeasureNotUsed)}));
}

// The first of `count` codes named one after another: the first always, then while they keep within
// `chars` (each counted with its separator) and number at most `most`, so that the page keeps to the
// wizard's size. A list that stops short ends with how many more it leaves out.
std::string CodeList(const std::vector<std::string>& codes, size_t count, size_t most, size_t chars) {
  std::string named;
  size_t used = 0, k = 0;
  for (; k < codes.size() && k < most; ++k) {
    used += codes[k].size() + 2;
    if (k > 0 && used > chars) break;
    named.append(k > 0 ? ", " : "").append(BreakableCode(codes[k]));
  }
  if (k < count) named.append(" ").append(ProjectFormText::Msg(kMsgCodesMore, {static_cast<int>(count - k)}));
  return named;
}

// The layout note of a failure page: the points used, and how far a pixel of clicking would carry over
// the image. It names four of the longest codes, a dozen short ones at most. Past kFixesNothing (or not
// finite) the points fix no framing a photo could show, and a number of that many digits would say
// nothing more.
constexpr size_t kLayoutCodesNamed = 12;
constexpr size_t kLayoutNamesChars = 4 * (sizeof VantorLib::VantorRctfdGCPoint::code + 1);
constexpr double kFixesNothing = 1e7;
std::string NamedCodes(const std::vector<std::string>& codes) {
  return CodeList(codes, codes.size(), kLayoutCodesNamed, kLayoutNamesChars);
}

// Pixels as the notes say them: one decimal, or past five integer digits (a point typed far off) the
// result labels' scientific notation.
std::string RatioText(double pixels) {
  return (std::fabs(pixels) < 1e5 ? FixedText(pixels, 1) : Number(pixels)).toStdString();
}

std::string LayoutNote(const std::vector<std::string>& codes, double clickCarry) {
  const std::string named = NamedCodes(codes);
  if (!(clickCarry < kFixesNothing)) return ProjectFormText::Msg(kMsgLayoutFixesNothing, {named});
  return ProjectFormText::Msg(kMsgClickCarried, {named, RatioText(clickCarry), RatioText(VantorLib::kMaxClickCarry)});
}

// A share as the notes say it: per cent, one decimal.
std::string PercentText(double share) { return RatioText(100 * share); }

// How far a framing of points that fix it near them only may lie off over their own region, and what the
// user can do on this image: crop it to the object, scale it from known lengths, or add points where the
// object reaches.
std::string RemediesNote(double regionPx, double regionShare) {
  return ProjectFormText::Msg(kMsgLooseRemedies, {RatioText(regionPx), PercentText(regionShare),
                                                  MenuPathText("ImageCropCmd", GetAppMessage),
                                                  ProjectFormText::Msg(kMsgScalingChoice)});
}

// The note of points that fix the framing near them only: how far it could lie off somewhere on the image,
// then the remedies.
std::string LooseNote(const std::vector<std::string>& codes, double reachPx, double reachShare, double regionPx,
                      double regionShare) {
  return ProjectFormText::Msg(kMsgLooseFraming, {NamedCodes(codes), RatioText(reachPx), PercentText(reachShare),
                                                 PercentText(VantorLib::kMaxFramingReach)}) +
         "\n" + RemediesNote(regionPx, regionShare);
}

// The note of a lone point off the line of the others.
std::string LoneNote(const std::string& lone, const std::vector<std::string>& others) {
  return ProjectFormText::Msg(kMsgLoneOffTheLine, {BreakableCode(lone), NamedCodes(others)});
}

// The codes of the control points a framing used, in the order it used them, and where given their
// pixels.
std::vector<std::string> UsedCodes(VantorLib::IVantorRectifiedImage& image, std::vector<Fundal::T_POINT2D>* pixels = nullptr) {
  std::vector<std::string> codes;
  uint32_t count = 0;
  image.GetGCPointCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    if (image.GetGCPoint(k, &point) != Fundal::kOk || (point.flags & VantorLib::kGCPointNotUsed) != 0) continue;
    codes.emplace_back(VantorLib::FieldText(point.code));
    if (pixels != nullptr) pixels->push_back(point.photoPt);
  }
  return codes;
}

// Whether the points a framing refused for their layout lie off any line, crowded into one part of the
// image (a board's four corners): they fix the framing over their own region, and the remedies on this
// image hold, not the page's own lines (three points, not all on one line).
bool CrowdedOffAnyLine(VantorLib::IVantorRectifiedImageImp& image) {
  std::vector<Fundal::T_POINT2D> pixels;
  const std::size_t count = UsedCodes(image, &pixels).size();
  const VantorLib::TFitVerdict& verdict = image.FramingVerdict();
  return image.RotoTransFault() == VantorLib::kRotoTransOnOneLine && verdict.unchecked >= count &&
         VantorLib::LayoutCarry(verdict.clickCarry, count) < kFixesNothing && std::isfinite(verdict.regionReachPx) &&
         VantorLib::BandShareOf(pixels) >= VantorLib::kSpreadBand;
}

// The points a framing refused for their layout used, and how far a click would carry (or, where it fixes
// the framing near them only, how far it could lie off), or the lone point off the line of the others.
std::string LayoutDetail(VantorLib::IVantorRectifiedImageImp& image) {
  std::vector<std::string> codes = UsedCodes(image);
  const VantorLib::TFitVerdict& verdict = image.FramingVerdict();
  if (image.RotoTransFault() == VantorLib::kRotoTransMapLoose)
    return LooseNote(codes, verdict.reachPx, verdict.reachShare, verdict.regionReachPx, verdict.regionReachShare);
  if (verdict.unchecked >= codes.size()) {
    std::string note = LayoutNote(codes, VantorLib::LayoutCarry(verdict.clickCarry, codes.size()));
    if (CrowdedOffAnyLine(image)) note.append("\n").append(RemediesNote(verdict.regionReachPx, verdict.regionReachShare));
    return note;
  }
  const std::string lone = codes[verdict.unchecked];
  codes.erase(codes.begin() + verdict.unchecked);
  return LoneNote(lone, codes);
}

// The widest layout notes: as many codes as they name, each as long as a code takes, as many more as an
// image holds points, and the most digits.
std::vector<std::string> WidestLayoutNotes() {
  const std::string code(sizeof VantorLib::VantorRctfdGCPoint::code - 1, 'W');
  const std::vector<std::string> codes(VantorLib::kRctfdGCPointRules.limit, code);
  constexpr double kWidest = kFixesNothing - 1;
  return {LayoutNote(codes, kWidest) + "\n" + RemediesNote(kWidest, kWidest), LoneNote(code, codes),
          LooseNote(codes, kWidest, kWidest, kWidest, kWidest)};
}

// The points that disagree most with the framing, each on its own line with its residuals in pixels
// and in metres: the first kResidualsListed, largest first.
constexpr size_t kResidualsListed = 4;
std::string ResidualLines(const std::vector<VantorLib::TPointResidual>& residuals) {
  std::string lines;
  for (size_t k = 0; k < residuals.size() && k < kResidualsListed; ++k)
    lines.append(k > 0 ? "\n" : "")
        .append(ProjectFormText::Msg(kMsgResidualOfPoint, {BreakableCode(residuals[k].name), RatioText(residuals[k].pixels),
                                                            Number(residuals[k].world).toStdString()}));
  return lines;
}

// The note of the points a framing left out past its table: how many of how many, the table's size, and
// which. Every one is named while their codes keep within kLeftOutNamesChars (four of the longest codes,
// dozens of a survey's short ones), so that the page keeps to the wizard's size; past that, the list
// ends with how many more were left out. `codes` begins the list of the `left` left out; empty where
// none was.
constexpr size_t kLeftOutNamesChars = 5 * sizeof VantorLib::VantorRctfdGCPoint::code;
std::string LeftOutNote(const std::vector<std::string>& codes, size_t left, uint32_t takes) {
  if (left == 0) return {};
  const std::string named = CodeList(codes, left, codes.size(), kLeftOutNamesChars);
  const auto count = static_cast<int>(left);
  return ProjectFormText::Msg(kMsgPointsLeftOut, {count, count + static_cast<int>(takes), static_cast<int>(takes), named});
}

// The table's size: how many points a framing takes.
uint32_t FramingTakes() {
  Pictal::IGfxRotoTransImp table;
  uint32_t takes = 0;
  table.GetMaxRefPoints(&takes);
  return takes;
}

std::string LeftOutNote(VantorLib::IVantorRectifiedImageImp& image) {
  std::vector<std::string> codes;
  for (const uint32_t index : image.FramingLeftOut()) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    if (image.GetGCPoint(index, &point) == Fundal::kOk) codes.emplace_back(VantorLib::FieldText(point.code));
  }
  return LeftOutNote(codes, codes.size(), FramingTakes());
}

// The figures of a point the slip test named: how far it lies off the framing of the others and their
// own noise, then every point's residuals against the framing of all, it first.
std::string SlipDetail(const VantorLib::TFitVerdict& verdict) {
  const std::string name = verdict.residuals.empty() ? std::string() : BreakableCode(verdict.residuals.front().name);
  return ProjectFormText::Msg(kMsgSlipFigures, {name, RatioText(verdict.slip.offPx), RatioText(verdict.slip.othersNoisePx)}) +
         "\n" + ResidualLines(verdict.residuals);
}

// The note of a framing by points the rectification carried: their noise (their residuals') and how far
// the framing may lie off over their region, or that they leave it no check; then what the rectification
// stated, where the image keeps it, or why that no longer holds.
std::string CarriedNote(const VantorLib::TFitVerdict& verdict, const TRectificationFigure& rectification) {
  std::string note = std::isfinite(verdict.regionReachPx)
                         ? ProjectFormText::Msg(kMsgCarriedFraming, {RatioText(verdict.agreement.noisePx),
                                                                     RatioText(verdict.regionReachPx),
                                                                     PercentText(verdict.regionReachShare)})
                         : ProjectFormText::Msg(kMsgCarriedUnchecked, {std::max(verdict.agreement.freedom, 0)});
  if (!rectification.figure.empty())
    note.append("\n").append(ProjectFormText::Msg(kMsgRectificationFigure, {rectification.figure}));
  else if (!rectification.noLongerHolds.empty())
    note.append("\n").append(rectification.noLongerHolds);
  return note;
}

// The note of a framing's result page: the points that disagree most, and how far a pixel of clicking
// carries over the image where the points leave the framing almost unchecked or it carries further than
// kStatedClickCarry; for points in part of the image that fix it by their reach, how far it may lie off.
std::string FramingNote(const VantorLib::TFitVerdict& verdict, const TRectificationFigure& rectification) {
  std::string note;
  // Residuals that round to 0.0 px name no point.
  if (!verdict.residuals.empty() && verdict.residuals.front().pixels >= 0.05)
    note.append(ProjectFormText::Msg(kMsgLargestResiduals)).append("\n").append(ResidualLines(verdict.residuals));
  if (verdict.carried) return note.append(note.empty() ? "" : "\n").append(CarriedNote(verdict, rectification));
  if (verdict.byReach)
    return note.append(note.empty() ? "" : "\n")
        .append(ProjectFormText::Msg(kMsgFramingReach, {RatioText(verdict.reachPx), PercentText(verdict.reachShare)}));
  if (!std::isfinite(verdict.clickCarry)) return note;
  const std::string carry = RatioText(verdict.clickCarry);
  if (verdict.FewChecks())
    note.append(note.empty() ? "" : "\n").append(ProjectFormText::Msg(kMsgFewChecks, {std::max(verdict.freedom, 0), carry}));
  else if (verdict.clickCarry > VantorLib::kStatedClickCarry)
    note.append(note.empty() ? "" : "\n").append(ProjectFormText::Msg(kMsgClickCarries, {carry}));
  return note;
}

// The widest residuals a page may list: the longest codes and the most digits.
std::vector<VantorLib::TPointResidual> WidestResiduals() {
  const std::string code(sizeof VantorLib::VantorRctfdGCPoint::code - 1, 'W');
  return std::vector<VantorLib::TPointResidual>(kResidualsListed + 1, {0, code, kWidestResults[1], kWidestResults[1]});
}

// The widest note of points left out past the table: as many of the longest codes as it names, and the
// most a framing leaves out.
std::string WidestLeftOutNote() {
  const std::string code(sizeof VantorLib::VantorRctfdGCPoint::code - 1, 'W');
  const uint32_t takes = FramingTakes();
  const uint32_t most = VantorLib::kRctfdGCPointRules.limit;
  const std::vector<std::string> codes(kLeftOutNamesChars / code.size() + 1, code);
  return LeftOutNote(codes, most - std::min(takes, most), takes);
}

// The known measures that disagree with the others; empty when none do.
std::string ContradictionText(VantorLib::IVantorRectifiedImage& image) {
  const std::vector<VantorLib::VantorRctfdMeasure> used = UsedKnownMeasures(image);
  std::vector<TNamedMeasure> named;
  for (const TDisagreeingMeasure& found : DisagreeingMeasures(used)) {
    const VantorLib::VantorRctfdMeasure& m = used[found.index];
    named.push_back({std::string(VantorLib::FieldText(m.code)), m.length, found.othersMetres});
  }
  return named.empty() ? std::string() : DisagreementNote(named);
}

// The longest notes the scaling's page may show: measures of the longest codes a measure takes and the
// widest numbers, one alone and more than the note lists.
std::vector<std::string> WidestContradictionNotes() {
  const std::string code(sizeof VantorLib::VantorRctfdMeasure::code - 1, 'W');
  const TNamedMeasure widest{code, kWidestResults[1], kWidestResults[1]};
  return {DisagreementNote({widest}),
          DisagreementNote(std::vector<TNamedMeasure>(VantorLib::PrjFormat::kMaxKnownMeasures, widest))};
}

} // namespace

// The longest rectification's figure the carried framing's note is sized for: the status line's
// statement, about as long as its widest numbers make it.
constexpr size_t kWidestFigureChars = 160;

// -- Construction -----------------------------------------------------------------------------------------

TGeoRefWizardDlg::TGeoRefWizardDlg(QWidget* owner, VantorLib::IVantorRectifiedImage* image, Pixora::IRasterImage* raster)
    : TVantorDialog(owner), image_(image), raster_(raster), marks_(image) {
  if (image_ != nullptr) {
    Pictal::IGfxRotoTrans* current = nullptr;
    if (image_->GetRotoTrans(&current) == Fundal::kOk && current != nullptr)
      saved_ = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(current);
    image_->SetRotoTrans(nullptr);
  }
  BuildControls();
}

// A wizard that goes without a result (never shown, or its owner closing) leaves the image as it was.
TGeoRefWizardDlg::~TGeoRefWizardDlg() {
  if (!finished_) RestoreSaved();
}

void TGeoRefWizardDlg::BuildControls() {
  setObjectName(QStringLiteral("TGeoRefWizardDlg"));
  auto* layout = new QVBoxLayout(this);
  notebook_ = new QStackedWidget;
  notebook_->setObjectName(QStringLiteral("MainNotebook"));
  layout->addWidget(notebook_, 1);
  for (const char* name : kPages) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(page);
    QGridLayout* results = nullptr;
    int resultsAt = 0;
    for (const TPageText& text : kTexts) {
      if (std::strcmp(text.page, name) != 0) continue;
      auto* label = new QLabel;
      label->setObjectName(QString::fromLatin1(text.name));
      label->setWordWrap(text.result == nullptr);
      if (text.result == nullptr) {
        column->addWidget(label);
        continue;
      }
      if (results == nullptr) {
        column->addLayout(results = new QGridLayout);
        resultsAt = column->count() - 1;
      }
      const int row = results->rowCount();
      results->addWidget(label, row, 0);
      auto* value = new QLabel;
      value->setObjectName(QString::fromLatin1(text.result));
      value->setAutoFillBackground(true);
      value->setBackgroundRole(QPalette::ToolTipBase);
      results->addWidget(value, row, 1);
    }
    if (std::strcmp(name, kMeasuresOk) == 0) {
      auto* scales = new QLabel;
      scales->setObjectName(QString::fromLatin1(kAxesScalesLabel));
      scales->setWordWrap(true);
      scales->hide();
      column->insertWidget(resultsAt + 1, scales);
    }
    const bool failurePage = std::strcmp(name, kPointsBad) == 0 || std::strcmp(name, kMeasuresBad) == 0;
    const bool resultPage = std::strcmp(name, kMeasuresOk) == 0 || std::strcmp(name, kPointsOk) == 0;
    if (failurePage || resultPage) {
      auto* reason = new QLabel;
      reason->setObjectName(failurePage                          ? ReasonLabelName(name)
                            : std::strcmp(name, kMeasuresOk) == 0 ? QString::fromLatin1(kContradictionLabel)
                                                                  : QString::fromLatin1(kFramingNoteLabel));
      reason->setWordWrap(true);
      reason->hide();
      column->insertWidget(failurePage ? 2 : 1, reason); // under the title (and a failure's first line)
    }
    if (std::strcmp(name, kMainPage) == 0) {
      auto* group = new QGroupBox;
      group->setObjectName(QStringLiteral("PG_MAIN_OpGroupBox"));
      auto* radios = new QVBoxLayout(group);
      const auto radio = [&](const char* radioName) {
        auto* button = new QRadioButton;
        button->setObjectName(QString::fromLatin1(radioName));
        radios->addWidget(button);
        return button;
      };
      byPoints_ = radio("Main_Kind_PtAbs");
      byMeasures_ = radio("Main_Kind_ScaleMs");
      remove_ = radio("Main_Kind_RemoveRotoTrans");
      // An image with control points and no known measure can only be framed by its points.
      (HasControlPointsOnly() ? byPoints_ : byMeasures_)->setChecked(true);
      column->insertWidget(column->count() - 1, group); // before the closing hint
    }
    column->addStretch(1);
    notebook_->addWidget(page);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  prevBtn_ = new QPushButton;
  prevBtn_->setObjectName(QStringLiteral("PrevBtn"));
  nextBtn_ = new QPushButton;
  nextBtn_->setObjectName(QStringLiteral("NextBtn"));
  nextBtn_->setDefault(true);
  auto* cancel = new QPushButton;
  cancel->setObjectName(QStringLiteral("CancelButton"));
  buttons->addWidget(prevBtn_);
  buttons->addWidget(nextBtn_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(prevBtn_, &QPushButton::clicked, this, [this] { RunGuarded("TGeoRefWizardDlg", "PrevBtnClick", [this] { PrevBtnClick(); }); });
  connect(nextBtn_, &QPushButton::clicked, this, [this] { RunGuarded("TGeoRefWizardDlg", "NextBtnClick", [this] { NextBtnClick(); }); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
}

bool TGeoRefWizardDlg::HasControlPointsOnly() const {
  uint32_t points = 0, measures = 0;
  if (image_ == nullptr || image_->GetGCPointCount(&points) != Fundal::kOk ||
      image_->GetKnownMeasureCount(&measures) != Fundal::kOk)
    return false;
  return points > 0 && measures == 0;
}

void TGeoRefWizardDlg::SetCaptions() {
  setWindowTitle(Msg(1700));
  for (const TPageText& text : kTexts) findChild<QLabel*>(QString::fromLatin1(text.name))->setText(JoinedText(text));
  findChild<QGroupBox*>(QStringLiteral("PG_MAIN_OpGroupBox"))->setTitle(GroupCaption(1709));
  byPoints_->setText(Msg(1710));
  byMeasures_->setText(Msg(1711));
  remove_->setText(Msg(1713));
  prevBtn_->setText(Msg(kMsgBack));
  nextBtn_->setText(Msg(kMsgNext));
  findChild<QPushButton*>(QStringLiteral("CancelButton"))->setText(Msg(kMsgCancel));
}

void TGeoRefWizardDlg::showEvent(QShowEvent* event) {
  TVantorDialog::showEvent(event);
  if (event->spontaneous()) return;
  SetCaptions();
  FitToEveryPage();
  ShowPage(kMainPage);
  PlaceAtItsSize();
}

// The widest texts the pages may show: results of the most digits, and each reason a failure page names.
void TGeoRefWizardDlg::FitToEveryPage() {
  WidenForCaptions({prevBtn_, nextBtn_, findChild<QPushButton*>(QStringLiteral("CancelButton"))},
                   {kMsgBack, kMsgNext, kMsgApply, kMsgRemove, kMsgCancel});
  std::vector<uint32_t> reasons = {0};
  for (int32_t fault = VantorLib::kRotoTransSound + 1; RotoTransFaultMessage(fault) != 0; ++fault)
    reasons.push_back(RotoTransFaultMessage(fault));
  auto* contradiction = findChild<QLabel*>(QString::fromLatin1(kContradictionLabel));
  auto* framingNote = findChild<QLabel*>(QString::fromLatin1(kFramingNoteLabel));
  // The framing's notes as wide as they come: the residuals with how far a click carries, or with how
  // far the framing may lie off.
  std::vector<std::string> widestFramingNotes;
  std::string widestFigure;
  while (widestFigure.size() < kWidestFigureChars) widestFigure += "WWWWWWW ";
  const std::string widestLeftOut = WidestLeftOutNote();
  for (const int kind : {0, 1, 2, 3}) {
    VantorLib::TFitVerdict widestVerdict;
    widestVerdict.clickCarry = kWidestResults[1];
    widestVerdict.residuals = WidestResiduals();
    widestVerdict.byReach = kind == 1;
    widestVerdict.carried = kind >= 2;
    widestVerdict.reachPx = widestVerdict.reachShare = kWidestResults[1];
    widestVerdict.agreement.noisePx = kWidestResults[1];
    widestVerdict.regionReachPx = kind == 2 ? kWidestResults[1] : std::numeric_limits<double>::infinity();
    widestVerdict.regionReachShare = kWidestResults[1];
    widestFramingNotes.push_back(FramingNote(widestVerdict, {widestFigure, {}}) + "\n" + widestLeftOut);
  }
  // The longest last: it stays with the widest results below.
  std::sort(widestFramingNotes.begin(), widestFramingNotes.end(),
            [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  // The failure page's details by reason: the layout's notes, the disagreeing points' lines.
  const auto details = [](uint32_t reason) {
    if (reason == RotoTransFaultMessage(VantorLib::kRotoTransOnOneLine) ||
        reason == RotoTransFaultMessage(VantorLib::kRotoTransMapLoose))
      return WidestLayoutNotes();
    if (reason == RotoTransFaultMessage(VantorLib::kRotoTransPointsDisagree)) return std::vector{ResidualLines(WidestResiduals())};
    if (reason == kMsgPointSlipped) {
      VantorLib::TFitVerdict widestSlip;
      widestSlip.residuals = WidestResiduals();
      widestSlip.slip = {0, kWidestResults[1], kWidestResults[1]};
      return std::vector{SlipDetail(widestSlip) + "\n" + WidestLeftOutNote()};
    }
    return std::vector<std::string>{std::string()};
  };
  reasons.push_back(kMsgPointSlipped);
  QSize needed;
  for (const std::string& note : WidestContradictionNotes()) {
    ShowNote(contradiction, note);
    for (const std::string& widestFramingNote : widestFramingNotes) {
      ShowNote(framingNote, widestFramingNote);
      needed = needed.expandedTo(EveryPageSize());
    }
    for (const double widest : kWidestResults) {
      ShowFramingResults({std::numeric_limits<uint32_t>::max(), {widest, widest}, {widest, widest}, widest, widest, widest, widest, true});
      ShowScalingResults({std::numeric_limits<uint32_t>::max(), widest, widest, widest, widest / 2});
      for (const uint32_t reason : reasons) {
        for (const std::string& detail : details(reason)) {
          for (const char* page : {kPointsBad, kMeasuresBad}) ShowReason(page, reason, detail);
          needed = needed.expandedTo(EveryPageSize());
        }
      }
    }
  }
  for (const char* page : {kPointsBad, kMeasuresBad}) ShowReason(page, 0);
  ShowNote(contradiction, {});
  ShowNote(framingNote, {});
  ShowNote(findChild<QLabel*>(QString::fromLatin1(kAxesScalesLabel)), {});
  for (const TPageText& text : kTexts)
    if (text.result != nullptr) findChild<QLabel*>(QString::fromLatin1(text.result))->clear();
  resize(needed);
}

QString TGeoRefWizardDlg::CurrentPageName() const { return NotebookPageName(*notebook_); }

// -- Pages --------------------------------------------------------------------------------------------------

void TGeoRefWizardDlg::ShowPage(const char* name) {
  SetNotebookPage(*notebook_, name);
  MainNotebookPageChanged();
}

void TGeoRefWizardDlg::UpdateButtons() {
  const QString page = CurrentPageName();
  prevBtn_->setEnabled(!IsPage(page, kMainPage));
  nextBtn_->setEnabled(!IsPage(page, kPointsBad) && !IsPage(page, kMeasuresBad));
}

void TGeoRefWizardDlg::MainNotebookPageChanged() {
  UpdateButtons();
  const QString page = CurrentPageName();
  if (IsPage(page, kMainPage)) {
    remove_->setEnabled(static_cast<bool>(saved_));
    QRadioButton* selected = byPoints_->isChecked() ? byPoints_ : byMeasures_->isChecked() ? byMeasures_ : remove_;
    selected->setFocus();
  } else if (IsPage(page, kPointsBad) || IsPage(page, kMeasuresBad)) {
    prevBtn_->setFocus();
  } else {
    nextBtn_->setFocus();
  }
}

void TGeoRefWizardDlg::NextBtnClick() {
  const QString page = CurrentPageName();
  if (IsPage(page, kMainPage)) {
    if (byPoints_->isChecked()) {
      ShowPage(kPointsIntro);
    } else if (byMeasures_->isChecked()) {
      ShowPage(kMeasuresIntro);
    } else {
      nextBtn_->setText(Msg(kMsgRemove));
      ShowPage(kRemovePage);
    }
  } else if (IsPage(page, kPointsIntro)) {
    Compute(VantorLib::kRotoTransByPointsAffine, kPointsOk, kPointsBad);
  } else if (IsPage(page, kMeasuresIntro)) {
    Compute(VantorLib::kRotoTransScaleByMeasures, kMeasuresOk, kMeasuresBad);
  } else if (IsPage(page, kPointsOk) || IsPage(page, kMeasuresOk)) {
    done(1);
    return;
  } else if (IsPage(page, kRemovePage)) {
    if (image_ != nullptr) image_->SetRotoTrans(nullptr);
    saved_ = {};
    done(1);
    return;
  }
  UpdateButtons();
}

void TGeoRefWizardDlg::PrevBtnClick() {
  const QString page = CurrentPageName();
  const auto backToMain = [this](QRadioButton* choice) {
    choice->setChecked(true);
    ShowPage(kMainPage);
  };
  if (IsPage(page, kPointsIntro)) {
    backToMain(byPoints_);
  } else if (IsPage(page, kMeasuresIntro)) {
    backToMain(byMeasures_);
  } else if (IsPage(page, kPointsOk) || IsPage(page, kPointsBad)) {
    nextBtn_->setText(Msg(kMsgNext));
    ShowPage(kPointsIntro);
  } else if (IsPage(page, kMeasuresOk) || IsPage(page, kMeasuresBad)) {
    nextBtn_->setText(Msg(kMsgNext));
    ShowPage(kMeasuresIntro);
  } else if (IsPage(page, kRemovePage)) {
    nextBtn_->setText(Msg(kMsgNext));
    backToMain(remove_);
  }
  UpdateButtons();
}

void TGeoRefWizardDlg::Compute(uint32_t method, const char* okPage, const char* badPage) {
  Pictal::IGfxRotoTrans* result = nullptr;
  auto* imp = dynamic_cast<VantorLib::IVantorRectifiedImageImp*>(image_);
  uint32_t width = 0, height = 0;
  // A framing holds over the raster the user works on: after a crop, the cropped one.
  if (imp != nullptr && raster_ != nullptr && raster_->GetDimensions(&width, &height) == Fundal::kOk)
    imp->CalcRotoTransOverImage(method, width, height, nullptr);
  else if (image_ != nullptr)
    image_->CalcRotoTrans(method, nullptr);
  if (image_ != nullptr && image_->GetRotoTrans(&result) != Fundal::kOk) result = nullptr;
  if (result == nullptr) {
    ShowFailureReason(badPage);
    ShowPage(badPage);
    return;
  }
  const auto held = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(result);
  nextBtn_->setText(Msg(kMsgApply));
  if (method == VantorLib::kRotoTransScaleByMeasures) {
    // Measures that disagree with the others give a scale none is right by: named before Apply is offered.
    const std::string contradiction = ContradictionText(*image_);
    auto* label = findChild<QLabel*>(QString::fromLatin1(kContradictionLabel));
    ShowNote(label, contradiction);
  } else {
    std::string note = imp != nullptr ? FramingNote(imp->FramingVerdict(), rectificationFigure_) : std::string();
    if (const std::string leftOut = imp != nullptr ? LeftOutNote(*imp) : std::string(); !leftOut.empty())
      note.append(note.empty() ? "" : "\n").append(leftOut);
    ShowNote(findChild<QLabel*>(QString::fromLatin1(kFramingNoteLabel)), note);
  }
  ShowPage(okPage);
  if (method == VantorLib::kRotoTransScaleByMeasures) ShowScalingResults(ScalingFiguresOf(*result));
  else ShowFramingResults(FramingFiguresOf(*result));
}

// The library keeps why it refused a fit or the result it computed (too few points among them); a
// failure for want of memory has no reason beyond the page's own texts.
void TGeoRefWizardDlg::ShowFailureReason(const char* badPage) {
  auto* imp = dynamic_cast<VantorLib::IVantorRectifiedImageImp*>(image_);
  const int32_t fault = imp != nullptr ? imp->RotoTransFault() : VantorLib::kRotoTransSound;
  std::string detail;
  uint32_t reason = RotoTransFaultMessage(fault);
  if (fault == VantorLib::kRotoTransOnOneLine || fault == VantorLib::kRotoTransMapLoose) detail = LayoutDetail(*imp);
  if (fault == VantorLib::kRotoTransPointsDisagree) {
    const VantorLib::TFitVerdict& verdict = imp->FramingVerdict();
    // A slip the others' own noise shows, within what a click or a survey may put a point off: the
    // reason's words are the slip test's, not that no framing takes the points within that error.
    const bool slip = verdict.slip.index != VantorLib::kNoPoint;
    if (slip) reason = kMsgPointSlipped;
    detail = slip ? SlipDetail(verdict) : ResidualLines(verdict.residuals);
  }
  if (imp != nullptr)
    if (const std::string leftOut = LeftOutNote(*imp); !leftOut.empty()) detail.append(detail.empty() ? "" : "\n").append(leftOut);
  ShowReason(badPage, reason, detail);
  if (imp != nullptr && std::strcmp(badPage, kPointsBad) == 0 && CrowdedOffAnyLine(*imp))
    for (const char* name : kPointsBadCauseLabels) findChild<QLabel*>(QString::fromLatin1(name))->setVisible(false);
}

void TGeoRefWizardDlg::ShowReason(const char* badPage, uint32_t message, const std::string& detail) {
  auto* label = findChild<QLabel*>(ReasonLabelName(badPage));
  QString text = message != 0 ? Msg(message) : QString();
  if (message != 0 && !detail.empty()) text += QStringLiteral("\n") + QString::fromStdString(detail);
  label->setText(text);
  label->setVisible(message != 0);
  // The framing page's own lines (three points, not on one line; check them and run again) are its
  // reason only where the points are too few or on one line, or no reason is known; under any other
  // they would send the user after a fault the points do not have.
  if (std::strcmp(badPage, kPointsBad) == 0) {
    const bool pageLinesTrue = message == 0 || message == RotoTransFaultMessage(VantorLib::kRotoTransTooFewPoints) ||
                               message == RotoTransFaultMessage(VantorLib::kRotoTransOnOneLine);
    for (const char* name : kPointsBadCauseLabels)
      findChild<QLabel*>(QString::fromLatin1(name))->setVisible(pageLinesTrue);
  }
}

void TGeoRefWizardDlg::ShowNote(QLabel* label, const std::string& note) {
  label->setText(QString::fromStdString(note));
  label->setVisible(!note.empty());
  // Its page may be hidden, and neither the notebook nor the wizard's rows learn of a hidden page's new
  // height for a width until they are told.
  for (QWidget* holder = label->parentWidget(); holder != this; holder = holder->parentWidget())
    holder->updateGeometry();
}

// The figures are read off the map itself, whatever its turn and handedness: the images in the world of
// a pixel's two sides, their lengths, the angle between them and the turn of the first.
TGeoRefWizardDlg::TFramingFigures TGeoRefWizardDlg::FramingFiguresOf(Pictal::IGfxRotoTrans& rotoTrans) {
  TFramingFigures figures{};
  rotoTrans.GetNumRefPoints(&figures.points);
  rotoTrans.GetRTErrors(&figures.direct, &figures.inverse);
  const auto [ux, uy, vx, vy] = PixelSides(rotoTrans);
  figures.pixelWidth = std::hypot(ux, uy);
  figures.pixelHeight = std::hypot(vx, vy);
  // The image's x axis turned in the world, clockwise as an azimuth turns, within (-180, 180] degrees.
  figures.rotationRad = -std::atan2(uy, ux);
  if (figures.rotationRad <= -kPi) figures.rotationRad += 2 * kPi;
  // The map turns the image's axes the other way round in the world where its Jacobian's determinant is
  // negative: the sides then still stand at their angle apart, and no turn says it.
  const double cross = ux * vy - uy * vx;
  figures.mirrored = cross < 0;
  figures.deviationRad = std::atan2(std::fabs(cross), ux * vx + uy * vy) - kPi / 2;
  return figures;
}

TGeoRefWizardDlg::TScalingFigures TGeoRefWizardDlg::ScalingFiguresOf(Pictal::IGfxRotoTrans& rotoTrans) {
  TScalingFigures figures{};
  rotoTrans.GetNumRefPoints(&figures.measures);
  Fundal::T_POINT2D direct{}, inverse{};
  rotoTrans.GetRTErrors(&direct, &inverse);
  figures.directX = direct.x;
  figures.inverseX = inverse.x;
  const auto [ux, uy, vx, vy] = PixelSides(rotoTrans);
  figures.pixelWidth = std::hypot(ux, uy);
  figures.pixelHeight = std::hypot(vx, vy);
  return figures;
}

void TGeoRefWizardDlg::ShowFramingResults(const TFramingFigures& figures) {
  const auto show = [this](const char* name, const QString& text) {
    findChild<QLabel*>(QString::fromLatin1(name))->setText(QLatin1Char(' ') + text);
  };
  const QString blank = QStringLiteral(" ");
  const Fundal::T_POINT2D& direct = figures.direct;
  const Fundal::T_POINT2D& inverse = figures.inverse;
  show("GeoRefByPt_NPtsUsed", QString::number(figures.points));
  show("GeoRefByPt_DirSQM", Number(direct.x) + blank + Msg(1912) + QStringLiteral(", ") + Number(direct.y) + blank + Msg(1913));
  show("GeoRefByPt_InvSQM", Number(inverse.x) + blank + Msg(1914) + QStringLiteral(", ") + Number(inverse.y) + blank + Msg(1915));
  const double rotation = figures.rotationRad;
  show("GeoRefByPt_RotAngle", Number(rotation * 180 * (1 / kPi)) + blank + Msg(kMsgUnitDegrees) + QStringLiteral(" [ ") +
                                  Number(rotation * 200 * (1 / kPi)) + blank + Msg(602) + QStringLiteral(" ]") +
                                  (figures.mirrored ? QStringLiteral(", ") + Msg(kMsgMirrored) : QString()));
  show("GeoRefByPt_DimPixH", PixelLength(figures.pixelWidth) + blank + Msg(603));
  show("GeoRefByPt_DimPixV", PixelLength(figures.pixelHeight) + blank + Msg(603));
  const double deviation = figures.deviationRad;
  show("GeoRefByPt_AxisOrthog", Number(deviation * 180 * (1 / kPi)) + blank + Msg(1916) + QStringLiteral(" [ ") +
                                    FixedText(deviation * 2 * (1 / kPi) * 100, 3, 4) + QStringLiteral(" % ]"));
}

void TGeoRefWizardDlg::ShowScalingResults(const TScalingFigures& figures) {
  const auto show = [this](const char* name, const QString& text) { findChild<QLabel*>(QString::fromLatin1(name))->setText(text); };
  show("ScaleByMs_NMsUsed", QString::number(figures.measures));
  show("ScaleByMs_DirSQM", QLatin1Char(' ') + Number(figures.directX) + QLatin1Char(' ') + Msg(604));
  show("ScaleByMs_InvSQM", QLatin1Char(' ') + Number(figures.inverseX) + QLatin1Char(' ') + Msg(600));
  const QString width = PixelLength(figures.pixelWidth), height = PixelLength(figures.pixelHeight);
  show("ScaleByMs_DimPixH", QLatin1Char(' ') + width + QLatin1Char(' ') + Msg(603));
  show("ScaleByMs_DimPixV", QLatin1Char(' ') + height + QLatin1Char(' ') + Msg(603));
  // Measures along both axes give each its own scale; one measure, or measures all along one direction,
  // give both one.
  std::string note;
  if (width != height) {
    const double apart = std::fabs(figures.pixelWidth - figures.pixelHeight) /
                         std::max(figures.pixelWidth, figures.pixelHeight) * 100;
    note = ProjectFormText::Msg(kMsgScalePerAxis, {width.toStdString(), height.toStdString(), FixedText(apart, 2).toStdString()});
  }
  ShowNote(findChild<QLabel*>(QString::fromLatin1(kAxesScalesLabel)), note);
}

// -- Ending -------------------------------------------------------------------------------------------------

void TGeoRefWizardDlg::RestoreSaved() {
  if (image_ == nullptr) return;
  image_->SetRotoTrans(saved_.get());
  // The georeference put back, the project is as it was: a wizard cancelled leaves nothing to save.
  marks_.Restore();
}

void TGeoRefWizardDlg::done(int result) {
  if (!finished_ && result == 2) RestoreSaved();
  finished_ = true;
  saved_ = {};
  TVantorDialog::done(result);
}

} // namespace Vantor
