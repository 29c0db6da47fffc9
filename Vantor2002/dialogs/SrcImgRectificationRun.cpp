#include "dialogs/SrcImgRectificationRun.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <numbers>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Metavue/IExifInfoSet.h"
#include "Pixora/IImgIOExpert.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Toolra/Angles.h"
#include "Toolra/CheckedFormat.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Toolra/Units.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorImageRectifierCCImp.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectificationGrid.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorCadentiGroups.h"
#include "VantorLib/VantorImageRecords.h"
#include "VantorLib/VantorProjectRecords.h"
#include "VantorLib/VantorScaleFitPairs.h"
#include "VantorLib/VantorText.h"
#include "dialogs/DialogSettings.h"
#include "dialogs/ExifFocalDistance.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectImageWindows.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/SharePerCent.h"
#include "dialogs/SrcImgPointsLayout.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "dialogs/WriteFailure.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/MainFormControls.h"
#include "shell/TMainForm.h"
#include "shell/UiGuards.h"

namespace Vantor {

namespace {

using ProjectFormText::Box;
using VantorLib::TVantorMathCameraCalibration;
using VantorLib::TVantorMathRectifCalcParms;

constexpr char kClassName[] = "TSourceImageForm";

std::string Text(uint32_t id) { return ProjectFormText::Msg(id); }
std::string Text(uint32_t id, std::initializer_list<Toolra::TFormatArg> args) { return ProjectFormText::Msg(id, args); }
constexpr double kAngleTolerance = 0.0001;
// The search window's lowest end, metres: a focal distance fixed under it would turn the window upside down.
constexpr double kLowestFocalDistance = 0.0001;
constexpr uint32_t kMsgSetupFocalGroup = 5812;
constexpr uint32_t kMsgSetupComputeFocal = 5813;
constexpr uint32_t kMsgSetupParameters = 5807;
constexpr uint32_t kMsgSetupMethodGroup = 5802, kMsgSetupByControlPoints = 5804;
constexpr uint32_t kMsgParmsDefaults = 5701;
// The rectification's kept figure no longer holds: a point it used moved, typed anew or gone; the
// photo's camera data changed.
constexpr uint32_t kMsgVerdictPointMoved = 23270, kMsgVerdictPointRetyped = 23271, kMsgVerdictPointRemoved = 23272,
                   kMsgVerdictCameraData = 23273;
constexpr uint32_t kMsgParmsSmallestFocal = 5704;
constexpr uint32_t kMsgParmsLargestFocal = 5705;
constexpr uint32_t kMsgCadenteRealLength = 1316, kMsgCadenteNoLength = 1317;
constexpr uint32_t kMsgGCPointNotUsed = 1613;
using Toolra::kMetresPerInch;
constexpr uint32_t kErrorBox = Win32::MB_OK | Win32::MB_ICONERROR;

// A line's direction has no sense: -90 degrees is horizontal as +90 is, 180 vertical as 0 is.
bool IsVertical(double angle) { return std::abs(std::remainder(angle, std::numbers::pi)) < kAngleTolerance; }
bool IsHorizontal(double angle) {
  return std::abs(std::remainder(angle - std::numbers::pi / 2, std::numbers::pi)) < kAngleTolerance;
}

// The message `first` formatted with the file name, two line breaks, then the messages from `second`
// to `last`, one a line.
std::string ReasonText(uint32_t first, const std::string& fileName, uint32_t second, uint32_t last) {
  std::string text = Text(first, {fileName}) + "\n\n" + Text(second);
  for (uint32_t id = second + 1; id <= last; ++id) text.append("\n").append(Text(id));
  return text;
}

std::string ImageFileName(VantorLib::IVantorSrcImage& source) { return FileNameOf(FileNameOfImage(&source)); }

TVantorMathCameraCalibration EmptyCalibration() {
  TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof cc;
  return cc;
}

VantorLib::VantorSrcCadente CadenteRecord() {
  VantorLib::VantorSrcCadente line{};
  line.size = sizeof line;
  return line;
}

bool HasDirection(const VantorLib::VantorSrcCadente& line) { return (line.flags & VantorLib::kCadenteNoDirection) == 0; }

// Calls visit(line, record) for every vanishing line of `source` with a known direction, in index
// order, with its record's index among the computation's line records (CadentiLines); a line that
// cannot be read is passed over.
template <class Visit>
void ForEachDirectedLine(VantorLib::IVantorSrcImage& source, Visit&& visit) {
  uint32_t count = 0, record = 0;
  source.GetCadentiCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::VantorSrcCadente line = CadenteRecord();
    if (source.GetCadente(k, &line) == Fundal::kOk && HasDirection(line)) visit(line, record++);
  }
}

bool HasLength(const VantorLib::VantorSrcCadente& line) {
  return (line.flags & VantorLib::kCadenteNoLength) == 0 && line.length > 0;
}

VantorLib::VantorSrcGCPoint GCPointRecord() {
  VantorLib::VantorSrcGCPoint point{};
  point.size = sizeof point;
  return point;
}

bool UsedInComputation(const VantorLib::VantorSrcGCPoint& point) { return (point.flags & VantorLib::kGCPointNotUsed) == 0; }

// The control points used in computations, in index order; a record that cannot be read is left out.
// A pair loop takes them from here: reading through the image would copy every record n times.
std::vector<VantorLib::VantorSrcGCPoint> UsedGCPoints(VantorLib::IVantorSrcImage& source) {
  uint32_t count = 0;
  source.GetGCPointCount(&count);
  std::vector<VantorLib::VantorSrcGCPoint> used;
  used.reserve(count);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::VantorSrcGCPoint point = GCPointRecord();
    if (source.GetGCPoint(k, &point) == Fundal::kOk && UsedInComputation(point)) used.push_back(point);
  }
  return used;
}

// The Exif IFD of `source`'s file handed to `read`: its answer, or an empty answer where the file has no
// EXIF data.
template <class Read>
std::invoke_result_t<Read, Contara::ITaggedValSet&> ReadExifIfdOfFile(VantorLib::IVantorSrcImage& source, Read&& read) {
  Metavue::IExifInfoSet* exif = nullptr;
  const std::string file = FileNameOfImage(&source);
  if (AppImgIOExpert == nullptr || AppImgIOExpert->GetExifInfoSetFromFile(file.c_str(), &exif) != Fundal::kOk ||
      exif == nullptr)
    return {};
  const auto heldExif = Fundal::TRefPtr<Contara::ITaggedValSet>::Adopt(exif);
  Contara::ITaggedValSet* sub = nullptr;
  if (exif->GetSubSetByID(Metavue::kExifIfdSetID, &sub, nullptr) != Fundal::kOk || sub == nullptr) return {};
  const auto heldSub = Fundal::TRefPtr<Contara::ITaggedValSet>::Adopt(sub);
  return read(*sub);
}

} // namespace

std::optional<TCameraFrame> CameraFrameOfFile(VantorLib::IVantorSrcImage& source, uint32_t width, uint32_t height) {
  return ReadExifIfdOfFile(source, [&](Contara::ITaggedValSet& ifd) { return ExifCameraFrame(ifd, width, height); });
}

namespace {

// The EXIF focal length of the image's file in the units of `frame`; none when the file has no EXIF data.
TExifFocal ExifFocalOfFile(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame) {
  return ReadExifIfdOfFile(source, [&](Contara::ITaggedValSet& ifd) {
    return ExifFocalDistance(ifd, frame.dpiX, frame.dpiY, frame.width, frame.height);
  });
}

// A box of the run: the progress window (which stays on top) goes first, so the box is not left behind
// a window that still shows the run at its start; it comes back where the run goes on after the box.
void RunBox(const std::string& text, uint32_t type, bool runGoesOn) {
  const bool progressShown = RectifyWaitDialog != nullptr && RectifyWaitDialog->isVisible();
  if (progressShown) RectifyWaitDialog->hide();
  Box(text, type);
  if (progressShown && runGoesOn) RectifyWaitDialog->show();
}

// The run's box about the orientation, which ends the run.
void OrientationBox(const std::string& text) { RunBox(text, kErrorBox, /*runGoesOn=*/false); }

// Why the EXIF data give no focal distance of the photograph.
std::string ExifReason(const TExifFocal& exif) {
  switch (exif.kind) {
  case TExifFocalKind::kResized: return Text(kMsgRctfExifResized);
  case TExifFocalKind::kNoLens: return Text(kMsgRctfExifNoLens, {exif.tags, exif.equivalentMm});
  case TExifFocalKind::kZoomed: return Text(kMsgRctfExifZoomed, {exif.zoom});
  default: return Text(kMsgRctfExifNoSensor);
  }
}

// Says why the EXIF focal length is not used (`reason`); the run goes on.
void ExifNotUsedBox(VantorLib::IVantorSrcImage& source, const std::string& reason) {
  const std::string text = Text(kMsgRctfExifNotUsed, {ImageFileName(source)}) + "\n\n" + reason + "\n" + Text(kMsgRctfExifTypeIt);
  RunBox(text, Win32::MB_OK | Win32::MB_ICONINFORMATION, /*runGoesOn=*/true);
}

std::string DpiText(const TPhotoFrame& frame) { return PhotoDpiText(frame.dpiX, frame.dpiY); }

double FocalLength35mmOf(double metres, const TPhotoFrame& frame) {
  return FocalLength35mm(metres, frame.dpiX, frame.dpiY, frame.width, frame.height);
}

// The remedy for a focal distance of the image information: correct it there, or compute it.
std::string CorrectInfoFocalText() {
  return Text(kMsgRctfCorrectInfoFocal, {MenuPathText("ImageShowImgInfoCmd", GetAppMessage),
                                         Text(kMsgSetupComputeFocal), Text(kMsgSetupFocalGroup)});
}

// Why a focal distance taken from the image cannot be searched, empty when it can: under the search
// window's lowest end (where the window would turn upside down), or no camera lens's in 35-mm terms
// (`noLens`; a photograph without pixels cannot tell).
std::string UnsearchableFocal(double metres, const TPhotoFrame& frame, const std::function<std::string()>& noLens) {
  if (metres < kLowestFocalDistance) return Text(kMsgRctfFocalUnderSearch, {metres * 1000, kLowestFocalDistance * 1000});
  const double equivalentMm = FocalLength35mmOf(metres, frame);
  return equivalentMm == 0 || IsLensFocalLength35mm(equivalentMm) ? std::string() : noLens();
}

// The focal distance of the image information when it can be searched; otherwise a box says why and
// the answer is 0.
double InfoFocalDistance(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, double metres) {
  const std::string reason = UnsearchableFocal(metres, frame, [&] {
    return Text(kMsgRctfInfoFocalNoLens, {metres * 1000, DpiText(frame), FocalLength35mmOf(metres, frame)});
  });
  if (reason.empty()) return metres;
  RunBox(Text(kMsgRctfInfoFocalNotUsed, {ImageFileName(source)}) + "\n\n" + reason + "\n" + CorrectInfoFocalText(),
         Win32::MB_OK | Win32::MB_ICONINFORMATION, /*runGoesOn=*/true);
  return 0;
}

// Why the EXIF focal length `exif` gives no focal distance of the photograph in `frame`; empty where
// it gives one or the photo has none.
std::string ExifNotUsedReason(const TExifFocal& exif, const TPhotoFrame& frame) {
  if (exif.kind == TExifFocalKind::kFixed)
    return UnsearchableFocal(exif.metres, frame, [&] {
      return Text(kMsgRctfExifNoLens, {exif.tags, FocalLength35mmOf(exif.metres, frame)});
    });
  return exif.kind != TExifFocalKind::kNone ? ExifReason(exif) : std::string();
}

// The focal distance the set-up's focal option takes from the image, none where it takes none.
TFocalGiven FixedFocalDistance(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, int32_t focalOption) {
  if (focalOption != 1 && focalOption != 2) return {};
  if (focalOption == 2) {
    VantorLib::VantorImageInfo info{};
    info.size = sizeof info;
    if (source.GetImageInfo(&info) == Fundal::kOk && info.focalDist > 0) {
      const double metres = InfoFocalDistance(source, frame, info.focalDist);
      return metres > 0 ? TFocalGiven{metres, TFocalSource::kInfo, {}} : TFocalGiven{};
    }
  }
  // An image added since the information takes the EXIF focal length by the same rule has none there
  // for the same reason: both options say it.
  const TExifFocal exif = ExifFocalOfFile(source, frame);
  const std::string reason = ExifNotUsedReason(exif, frame);
  if (reason.empty())
    return focalOption == 1 && exif.kind == TExifFocalKind::kFixed ? TFocalGiven{exif.metres, TFocalSource::kExif, exif.tags}
                                                                   : TFocalGiven{};
  ExifNotUsedBox(source, reason);
  return {};
}

// Which axes carry a known length on a vanishing line of theirs: the rectifier's two axis scales,
// fitted to them, fix the proportions the lines leave open where both do.
struct TAxesWithLength {
  bool vertical = false, horizontal = false;
};
TAxesWithLength AxesWithLength(VantorLib::IVantorSrcImage& source) {
  TAxesWithLength axes;
  ForEachDirectedLine(source, [&](const VantorLib::VantorSrcCadente& line, uint32_t) {
    if (!HasLength(line)) return;
    axes.vertical = axes.vertical || IsVertical(line.angle);
    axes.horizontal = axes.horizontal || IsHorizontal(line.angle);
  });
  return axes;
}

bool LengthOnEachAxis(VantorLib::IVantorSrcImage& source) {
  const TAxesWithLength axes = AxesWithLength(source);
  return axes.vertical && axes.horizontal;
}


// The box of known lengths that disagree on one direction, naming both and how far apart lengths on
// lines of theirs can be told apart; empty when they agree.
std::string LengthsRefusal(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, const TVantorMathRectifCalcParms& calc,
                           const std::string& fileName) {
  TLengthsCheck check;
  if (CheckLengths(calc, LengthsOnLines(source), PixelSize(frame), check) != Fundal::kOk)
    return ReasonText(kMsgRctfLinesFailed, fileName, kMsgRctfNoMemory, kMsgRctfNoMemory);
  if (!check.disagreement) return {};
  const TLengthDisagreement& found = *check.disagreement;
  const TLineLength &first = check.lengths[found.first], &second = check.lengths[found.second];
  return Text(kMsgRctfLengthsDisagree, {fileName}) + "\n\n" +
         Text(kMsgRctfLengthsPair, {first.code, first.metres, second.code, second.metres, found.implied}) + "\n" +
         Text(kMsgRctfLengthsResolution,
              {PerCent(found.offBy), first.pixels, second.pixels, check.noisePixels, PerCent(found.allowed)}) +
         "\n" + RealLengthHowText();
}

// The focal distance the lines or points call for by themselves, 0 when they call for none.
double LinesFocal(const TVantorMathRectifCalcParms& calc) {
  double estimate = 0;
  return VantorLib::VantorCadentiFocalEstimate(&calc, &estimate) == Fundal::kOk ? estimate : 0.0;
}

// The lines of the axis of target `angle` among the computation's, a line drawn twice counted once.
uint32_t LinesOfAxis(const TVantorMathRectifCalcParms& calc, double angle, double pixelSize) {
  for (const VantorLib::TCadentiGroup& group : VantorLib::GroupsOf(calc))
    if (VantorLib::SameDirection(group.key, angle))
      return static_cast<uint32_t>(std::lround(VantorLib::FitVanishingPoint(group, VantorLib::kSameLinePixels * pixelSize).lines));
  return 0;
}

// What the box of the search's answer `code` over `calc` names.
TSearchAnswer AnswerOf(int32_t code, const TVantorMathRectifCalcParms& calc, const TFocalGiven& focal,
                       VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame) {
  TSearchAnswer answer;
  answer.code = code;
  answer.onWindowEnd = code == Fundal::kFailed && VantorLib::VantorFocalOnWindowEnd(&calc);
  answer.focal = focal;
  answer.focalMin = calc.focalMin;
  answer.focalMax = calc.focalMax;
  answer.found = calc.result.focalDist;
  answer.estimate = LinesFocal(calc);
  answer.frame = frame;
  answer.verticalLines = LinesOfAxis(calc, 0, PixelSize(frame));
  answer.horizontalLines = LinesOfAxis(calc, std::numbers::pi / 2, PixelSize(frame));
  const TAxesWithLength axes = AxesWithLength(source);
  answer.verticalLength = axes.vertical;
  answer.horizontalLength = axes.horizontal;
  const TExifFocal exif = ExifFocalOfFile(source, frame);
  answer.frameChanged = exif.kind == TExifFocalKind::kResized;
  answer.exifNotUsable = !ExifNotUsedReason(exif, frame).empty();
  return answer;
}

// Where a focal distance given came from, as the box of lines leaving the proportions open names it.
std::string FocalSourceText(const TFocalGiven& focal) {
  if (focal.source == TFocalSource::kInfo) return Text(kMsgRctfFocalFromImageInfo);
  // The 35-mm equivalent alone stands for the whole frame, which no tag can confirm: the box says so.
  if (focal.exifTags == "FocalLengthIn35mmFormat") return Text(kMsgRctfFocalFromEquivalent);
  return Text(kMsgRctfFocalFromExifTags, {focal.exifTags});
}

// The lines of a box, one a line.
std::string BoxLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(text.empty() ? "" : "\n").append(line);
  return text;
}

// Lines that leave the proportions open: the focal distance used, if one was given, and what fixes
// the proportions that the user has not given yet.
std::string OpenText(const TSearchAnswer& a) {
  std::vector<std::string> lines{Text(kMsgRctfLevel)};
  const bool focalGiven = a.focal.metres > 0;
  if (focalGiven)
    lines.push_back(Text(kMsgRctfFocalUsed, {a.focal.metres * 1000, FocalLength35mmOf(a.focal.metres, a.frame),
                                             FocalSourceText(a.focal)}));
  lines.push_back(Text(kMsgRctfWhatFixes));
  if (!a.verticalLength && !a.horizontalLength) lines.push_back(Text(kMsgRctfLengthBothAxes));
  else lines.push_back(Text(a.verticalLength ? kMsgRctfLengthHorizontalToo : kMsgRctfLengthVerticalToo));
  const bool fewLines = a.verticalLines < 4 || a.horizontalLines < 4;
  const int vertical = static_cast<int>(a.verticalLines), horizontal = static_cast<int>(a.horizontalLines);
  if (focalGiven && fewLines) lines.push_back(Text(kMsgRctfMoreLines, {vertical, horizontal}));
  if (!focalGiven && fewLines)
    lines.push_back(Text(a.exifNotUsable ? kMsgRctfInfoFocalAndMoreLines : kMsgRctfFocalAndMoreLines, {vertical, horizontal}));
  if (!focalGiven && !fewLines) lines.push_back(Text(a.exifNotUsable ? kMsgRctfGiveInfoFocal : kMsgRctfGiveFocal));
  lines.push_back(RealLengthHowText());
  return BoxLines(lines);
}

// A fixed focal distance the lines or the control points (`fromLines` false) contradict: both values
// (for points with how well each explains them), a resize or crop where the pixels show one, and what
// to check where the value came from.
std::string ContradictedText(const TSearchAnswer& a, bool fromLines) {
  const bool fromExif = a.focal.source == TFocalSource::kExif;
  const std::string source = Text(fromExif ? kMsgRctfFocalFromExif : kMsgRctfFocalFromInfo);
  std::vector<std::string> lines{
      fromLines ? Text(kMsgRctfFocalContradicted, {source, a.focal.metres * 1000, a.estimate * 1000})
      : a.imageRoom > 0
          ? Text(kMsgRctfPointsFocalOutOfRoom, {source, a.focal.metres * 1000, a.estimate * 1000, PerCent(a.imageApart),
                                                PerCent(a.imageRoom), FixedText(a.roomNoisePx, 1).toStdString()})
          : Text(kMsgRctfPointsFocalContradicted, {source, a.focal.metres * 1000, a.estimate * 1000,
                                                   FixedText(a.calledForNoisePx, 1).toStdString(),
                                                   FixedText(a.givenNoisePx, 1).toStdString()})};
  if (a.frameChanged) lines.push_back(Text(kMsgRctfPixelsNotTheFrame));
  if (fromExif) {
    // The millimetres above are the photograph's at its density, which differ from the lens's the EXIF
    // data name wherever the photo's density is not the sensor's (550 mm for a 50 mm lens at 72 dpi):
    // both are given in 35-mm terms too.
    lines.push_back(Text(kMsgRctfExifFocalInPhotoMillimetres,
                         {DpiText(a.frame), a.focal.metres * 1000, FocalLength35mmOf(a.focal.metres, a.frame),
                          FocalLength35mmOf(a.estimate, a.frame)}));
    lines.push_back(Text(fromLines ? kMsgRctfExifContradicted : kMsgRctfExifContradictedByPoints,
                         {a.focal.exifTags, Text(kMsgSetupComputeFocal), Text(kMsgSetupFocalGroup)}));
  } else {
    lines.push_back(Text(fromLines ? kMsgRctfInfoFocalContradicted : kMsgRctfInfoFocalContradictedByPoints,
                         {DpiText(a.frame), a.focal.metres * 1000, FocalLength35mmOf(a.focal.metres, a.frame),
                          FocalLength35mmOf(a.estimate, a.frame)}));
    lines.push_back(CorrectInfoFocalText());
  }
  return BoxLines(lines);
}

// The search's window held the camera at one of its ends where cameras beyond it explain the lines as
// well with another shape: the window, that end, the lines' own focal distance where it lies beyond,
// and how to widen the window there (the search parameters take 1 mm to the setting's largest).
std::string WindowEndText(const TSearchAnswer& a) {
  const bool shortest = a.found <= a.focalMin;
  std::vector<std::string> lines{
      Text(shortest ? kMsgRctfShortestEnd : kMsgRctfLongestEnd, {a.focalMin * 1000, a.focalMax * 1000})};
  if (a.estimate > 0 && (shortest ? a.estimate < a.focalMin : a.estimate > a.focalMax))
    lines.push_back(Text(kMsgRctfLinesCallFor, {a.estimate * 1000}));
  const std::string path = MenuPathText("ComputeRectifyImgCmd", GetAppMessage);
  if (shortest && !(a.focalMin * 1000 > kSmallestFocalDistMm)) {
    lines.push_back(Text(a.exifNotUsable ? kMsgRctfWindowCannotWidenInfo : kMsgRctfWindowCannotWiden));
    return BoxLines(lines);
  }
  lines.push_back(shortest ? Text(kMsgRctfLowerTheEnd, {path, Text(kMsgSetupParameters), Text(kMsgParmsSmallestFocal)})
                           : Text(kMsgRctfRaiseTheEnd, {path, Text(kMsgSetupParameters), Text(kMsgParmsLargestFocal),
                                                        LargestFocalDistMm()}));
  lines.push_back(Text(a.exifNotUsable ? kMsgRctfOrGiveInfoFocal : kMsgRctfOrGiveFocal));
  return BoxLines(lines);
}

// Where an orientation computation takes its line records from, the message naming its refusals
// (formatted with the file name), whether the lines are vanishing lines (else pairs of control
// points), whether what the user gave fixes the proportions where the lines leave them open, what
// refuses a camera found (the known lengths' box; empty when none), and what refuses the camera the
// search ended on whatever its answer (the control points' judgement, which may take its own camera
// into the answer and say what it fixes; empty: nothing).
struct TOrientationInput {
  std::string (*refusal)(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, const std::string& fileName);
  int32_t (*lines)(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, TRctfCalcLines& lines);
  uint32_t refused;
  bool fromLines;
  bool (*lengthsFix)(VantorLib::IVantorSrcImage& source);
  std::string (*cameraRefusal)(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame,
                               const TVantorMathRectifCalcParms& calc, const std::string& fileName);
  std::string (*searchedRefusal)(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame,
                                 TVantorMathRectifCalcParms& calc, int32_t code, const TFocalGiven& focal,
                                 const std::string& fileName, std::optional<VantorLib::TRectificationVerdict>& made);
};

constexpr TOrientationInput kFromCadenti{
    [](VantorLib::IVantorSrcImage& source, const TPhotoFrame&, const std::string& fileName) {
      return CadentiRefusal(CountCadenti(source), fileName, CountGCPoints(source).usable);
    },
    CadentiLines, kMsgRctfLinesRefused, /*fromLines=*/true, LengthOnEachAxis, LengthsRefusal,
    [](VantorLib::IVantorSrcImage&, const TPhotoFrame&, TVantorMathRectifCalcParms&, int32_t, const TFocalGiven&,
       const std::string&, std::optional<VantorLib::TRectificationVerdict>&) { return std::string(); }};

// The control points' refusal of the camera the search found, judged by what the points fix
// (JudgePointsCamera: their agreement first, then their layout and what a click does to the image); a
// camera made is written into `calc` (the search's own, or the points' best where the search's makes
// another image) and the verdict, which says what it fixes, into `made`. A camera the search's window
// holds on its end that the points disagree with, no slip named, is the window's box; a focal distance
// held that the points disagree with is named with how to have it searched.
std::string GCPointsCameraRefusal(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame,
                                  TVantorMathRectifCalcParms& calc, int32_t code, const TFocalGiven& focal,
                                  const std::string& fileName, std::optional<VantorLib::TRectificationVerdict>& made) {
  if (code != Fundal::kOk) return {};
  const std::vector<VantorLib::VantorSrcGCPoint> used = UsedGCPoints(source);
  const VantorLib::TCameraVerdict verdict = JudgePointsCamera(used, frame, calc.result, focal.metres);
  if (CameraMade(verdict)) {
    VantorLib::VantorCopyCC(&verdict.camera, &calc.result);
    made = VantorLib::RectificationVerdictOf(verdict, focal.metres > 0, used, source);
    return {};
  }
  if (verdict.reason == VantorLib::kCameraFocalContradicted) {
    TSearchAnswer answer = AnswerOf(VantorLib::kOrientationFocalContradicted, calc, focal, source, frame);
    answer.estimate = verdict.focalCalledFor;
    answer.givenNoisePx = verdict.givenNoisePx;
    answer.calledForNoisePx = verdict.calledForNoisePx;
    answer.imageApart = verdict.focalApart;
    answer.imageRoom = verdict.focalRoom;
    answer.roomNoisePx = verdict.noisePx;
    return SearchFailureText(answer, /*fromLines=*/false, fileName);
  }
  const bool disagree = verdict.reason == VantorLib::kCameraPointsDisagree;
  if (disagree && verdict.wrong.empty() && VantorLib::VantorFocalOnWindowEnd(&calc))
    return SearchFailureText(AnswerOf(Fundal::kFailed, calc, focal, source, frame), /*fromLines=*/false, fileName);
  std::string text = PointsCameraRefusal(verdict, used, frame, ExifFocalOfFile(source, frame).kind != TExifFocalKind::kFixed,
                                         fileName);
  if (disagree && verdict.wrong.empty() && focal.metres > 0)
    text.append("\n").append(Text(kMsgRctfFocalHeldForPoints, {focal.metres * 1000, FocalLength35mmOf(focal.metres, frame),
                                                              Text(kMsgSetupComputeFocal), Text(kMsgSetupFocalGroup)}));
  return text;
}

// Every pair carries its length, and the lengths are the points' own distances.
constexpr TOrientationInput kFromGCPoints{
    [](VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, const std::string& fileName) {
      const TGCPointCount count = CountGCPoints(source);
      // Two codes swapped or a coordinate slipped may turn the points' frame over: named as such.
      if (count.mirrored && GCPointRefusal({count.usable, count.readError, false}, fileName).empty())
        if (std::string slip = MirroredPointsRefusal(UsedGCPoints(source), frame, 0, fileName); !slip.empty()) return slip;
      return GCPointRefusal(count, fileName);
    },
    PairLines, kMsgRctfPointsRefused, /*fromLines=*/false, [](VantorLib::IVantorSrcImage&) { return true; },
    [](VantorLib::IVantorSrcImage&, const TPhotoFrame&, const TVantorMathRectifCalcParms&, const std::string&) {
      return std::string();
    },
    GCPointsCameraRefusal};

// The search over the input's line records; its answer is copied into `cc`. Refusals, a lack of memory
// and a failed search are shown in a box. A camera of lines that leave the focal distance open is
// taken when known lengths fix the proportions instead.
void ComputeOrientation(const TSrcImgRectifySubject& subject, const TOrientationInput& input,
                        TVantorMathCameraCalibration& cc, std::optional<VantorLib::TRectificationVerdict>& made) {
  const std::string fileName = ImageFileName(*subject.source);
  const TPhotoFrame frame = PhotoFrameOf(*subject.source, *subject.raster);
  try {
    if (const std::string refusal = input.refusal(*subject.source, frame, fileName); !refusal.empty())
      return OrientationBox(refusal);
  } catch (const std::bad_alloc&) {
    return OrientationBox(ReasonText(input.refused, fileName, kMsgRctfNoMemory, kMsgRctfNoMemory));
  }
  TRctfCalcLines lines;
  if (input.lines(*subject.source, frame, lines) != Fundal::kOk)
    return OrientationBox(ReasonText(input.refused, fileName, kMsgRctfNoMemory, kMsgRctfNoMemory));
  TVantorMathRectifCalcParms calc{};
  const TFocalGiven focal =
      InitRctfCalcParms(*subject.project, *subject.source, frame, RectificationSetupDlgLP.focalDistOption, calc);
  calc.cadentiCount = lines.Count();
  calc.cadenti = lines.Pointers();
  const int32_t code = VantorLib::VantorCalcOmFiKaFromCadentiOld(
      &calc, PixelSize(frame), VantorImgRctfrCB, nullptr,
      input.fromLines ? VantorLib::TSegmentsKind::kVanishingLines : VantorLib::TSegmentsKind::kPointPairs);
  // A search the user stopped leaves nothing to say and nothing made.
  if (code == Fundal::kNo) return;
  // What the answer is judged and named by takes memory of its own.
  try {
    if (const std::string refusal = input.searchedRefusal(*subject.source, frame, calc, code, focal, fileName, made);
        !refusal.empty())
      return OrientationBox(refusal);
    const bool lengthsFix = code == VantorLib::kOrientationFocalOpen && input.lengthsFix(*subject.source);
    if (code != Fundal::kOk && !lengthsFix)
      return OrientationBox(
          SearchFailureText(AnswerOf(code, calc, focal, *subject.source, frame), input.fromLines, fileName));
    if (const std::string refusal = input.cameraRefusal(*subject.source, frame, calc, fileName); !refusal.empty())
      return OrientationBox(refusal);
  } catch (const std::bad_alloc&) {
    return OrientationBox(ReasonText(input.refused, fileName, kMsgRctfNoMemory, kMsgRctfNoMemory));
  }
  VantorLib::VantorCopyCC(&calc.result, &cc);
}

// -- The rectification ---------------------------------------------------------------------------------

using TRasterPtr = Fundal::TRefPtr<Pixora::IRasterImage>;
using TGridPtr = Fundal::TOwnedPtr<VantorLib::IVantorRectificationGrid>;

// The rectification's product: the destination raster, the source corners on it and the mapping grid
// (none for a promoted image, whose raster is the photograph's own).
struct TRectified {
  int32_t result = Fundal::kFailed;
  TRasterPtr raster;
  Fundal::T_POINT2D trapezium[4] = {};
  TGridPtr grid;
  bool promoted = false;
  VantorLib::TScaleFitFault fault; // why the scale fit of the known lengths failed
  std::size_t fitCapacity = 0;     // the known measures one scale fit takes
  std::size_t measures = 0;        // the known measures offered to the rectifier
};

// The direction of the segment from object point j to object point i, measured from the x axis.
double PairDirection(const Fundal::T_POINT3D& i, const Fundal::T_POINT3D& j) {
  const double dx = i.x - j.x, dy = i.y - j.y;
  if (dx == 0) return dy >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan2(dy, dx);
}

// Calls visit(measure, code, pairedCode) for every known measure a rectification of `mode` gives its
// rectifier, in order: each vanishing line with a length (`pairedCode` empty), or the pairs of the
// control points used that a scale fit of `fitCapacity` measures takes (ScaleFitPairs; the distance and
// direction of their object points).
template <class Visit>
void ForEachRunMeasure(VantorLib::IVantorSrcImage& source, int32_t mode, std::size_t fitCapacity, Visit&& visit) {
  VantorLib::VantorImgRectifiedKMs measure{};
  measure.cbSize = sizeof measure;
  if (mode == RSDLG_RMODE_PUNTI_ITER) {
    const std::vector<VantorLib::VantorSrcGCPoint> used = UsedGCPoints(source);
    for (const auto& [i, j] : ScaleFitPairs(used, fitCapacity)) {
      const VantorLib::VantorSrcGCPoint &a = used[i], &b = used[j];
      measure.p1 = a.photoPt;
      measure.p2 = b.photoPt;
      measure.length = std::hypot(a.objPt.x - b.objPt.x, a.objPt.y - b.objPt.y);
      measure.direction = PairDirection(a.objPt, b.objPt);
      measure.flags = VantorLib::kKnownMeasureHasDirection;
      visit(measure, VantorLib::FieldText(a.code), VantorLib::FieldText(b.code));
    }
    return;
  }
  if (mode != RSDLG_RMODE_CADENTI) return;
  uint32_t count = 0;
  source.GetCadentiCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::VantorSrcCadente line = CadenteRecord();
    if (source.GetCadente(k, &line) != Fundal::kOk || (line.flags & VantorLib::kCadenteNoLength) != 0) continue;
    measure.p1 = line.p1;
    measure.p2 = line.p2;
    measure.length = line.length;
    measure.direction = HasDirection(line) ? line.angle + std::numbers::pi / 2 : 0.0;
    measure.flags = HasDirection(line) ? VantorLib::kKnownMeasureHasDirection : 0;
    visit(measure, VantorLib::FieldText(line.code), std::string_view());
  }
}

// The box's text of a rectification that failed (not cancelled), or whose result could not be stored
// (`stored`): why, and for a scale fit that named a known length, that length and what to do about it.
std::string RectifyFailureText(VantorLib::IVantorSrcImage& source, int32_t mode, const TRectified& made, int32_t stored,
                               const std::string& projectFolder) {
  const std::string fileName = ImageFileName(source);
  if (made.result == Fundal::kOk) {
    // Where the write failed, the box names its cause (a protected, missing or full folder) as a save's does.
    return Text(kMsgRctfNotStored, {fileName, projectFolder}) + "\n" +
           (stored == Fundal::kOutOfMemory ? Text(kMsgRctfNotEnoughMemory) : PictureWriteFailureText(projectFolder));
  }
  std::string text = Text(kMsgRctfNotMade, {fileName}) + "\n\n";
  const VantorLib::TScaleFitFault& fault = made.fault;
  if (made.result == Fundal::kOutOfMemory) return text + Text(kMsgRctfNotEnoughMemory);
  if (fault.reason == VantorLib::kScaleFitUnsound) return text + Text(kMsgRctfLengthsUnsound);
  if (fault.reason == VantorLib::kScaleFitSound) return text + Text(kMsgRctfNothingMade);
  if (fault.reason == VantorLib::kScaleFitTooMany)
    return text +
           Text(kMsgRctfTooManyLengths, {static_cast<int>(made.measures), static_cast<int>(made.fitCapacity)}) + "\n" +
           Text(kMsgRctfLeaveOutLengths, {MenuPathText("ModifyPropertiesCmd", GetAppMessage), Text(kMsgCadenteRealLength),
                                          Text(kMsgCadenteNoLength)});
  int64_t index = 0;
  ForEachRunMeasure(source, mode, made.fitCapacity, [&](const VantorLib::VantorImgRectifiedKMs& measure, std::string_view code,
                                      std::string_view paired) {
    if (index++ != fault.measure) return;
    const std::string name = paired.empty() ? Text(kMsgRctfTheLine, {std::string(code)})
                                            : Text(kMsgRctfThePoints, {std::string(code), std::string(paired)});
    text += Text(fault.reason == VantorLib::kScaleFitEndOffPlane ? kMsgRctfLengthOffPlane : kMsgRctfLengthNoScale,
                 {name, measure.length}) +
            "\n";
    text += paired.empty() ? Text(kMsgRctfCorrectTheLength, {MenuPathText("ModifyPropertiesCmd", GetAppMessage),
                                                             Text(kMsgCadenteRealLength), Text(kMsgCadenteNoLength)})
                           : Text(kMsgRctfCheckThePoints, {Text(kMsgGCPointNotUsed)});
  });
  return text;
}

TRectified Promote(Pixora::IRasterImage& raster) {
  TRectified out;
  out.promoted = true;
  uint32_t w = 0, h = 0;
  raster.GetDimensions(&w, &h);
  Pixora::IBaseImage* clone = nullptr;
  out.result = raster.Clone(&clone);
  if (out.result != Fundal::kOk || clone == nullptr) {
    if (out.result == Fundal::kOk) out.result = Fundal::kFailed;
    return out;
  }
  out.raster = TRasterPtr::Adopt(Fundal::CastTo<Pixora::IRasterImage, Pixora::ILTRasterImageImp>(clone));
  if (!out.raster) {
    Fundal::StdClassFree(clone);
    out.result = Fundal::kFailed;
    return out;
  }
  const double right = w - 1.0, top = h - 1.0;
  out.trapezium[0] = {0, 0};
  out.trapezium[1] = {right, 0};
  out.trapezium[2] = {right, top};
  out.trapezium[3] = {0, top};
  return out;
}

TRectified Rectify(const TSrcImgRectifySubject& subject, int32_t mode, const TVantorMathCameraCalibration& cc,
                   const Fundal::T_POINT2D& axis) {
  TRectified out;
  const Toolra::TMakeAllocSafe allocSafe;
  out.raster = TRasterPtr::Adopt(Toolra::NewNoThrow<Pixora::ILTRasterImageImp>(AppImgIOExpert));
  const Fundal::TOwnedPtr<VantorLib::IVantorImageRectifierCCImp> rectifier(
      Toolra::NewNoThrow<VantorLib::IVantorImageRectifierCCImp>());
  out.fitCapacity = VantorLib::IVantorImageRectifierCCImp::ScaleFitCapacity();
  if (!out.raster || !rectifier || out.fitCapacity == 0) {
    out.result = Fundal::kOutOfMemory;
    return out;
  }
  rectifier->SetSourceImage(subject.raster);
  rectifier->SetCameraCalibration(&cc);
  rectifier->SetImageCenter(&axis);
  if (const int32_t resampling = RectificationSetupDlgLP.resampling; resampling >= 0 && resampling <= 2)
    rectifier->SetOption(VantorLib::kRectifierOptionMethod, resampling);
  rectifier->SetDestinationImage(out.raster.get());
  // Past its table the rectifier refuses a measure; its fit then names the limit the run counts here.
  ForEachRunMeasure(*subject.source, mode, out.fitCapacity,
                    [&](const VantorLib::VantorImgRectifiedKMs& measure, std::string_view, std::string_view) {
                      ++out.measures;
                      rectifier->AddKnownMeasure(&measure, nullptr);
                    });
  out.result = rectifier->Compute(VantorImgRctfrCB, nullptr, out.trapezium);
  out.fault = rectifier->ScaleFitFault();
  if (out.result == Fundal::kOk) {
    VantorLib::IVantorRectificationGrid* grid = nullptr;
    if (rectifier->SetupGridder(&grid) == Fundal::kOk) out.grid = TGridPtr(grid);
  }
  // The rectifier holds references to both rasters; it lets them go with it.
  return out;
}

// Orientation, trapezium, image information and transferred control points of the new image. The
// points a rectification by control points was computed with are marked carried: they lie where its
// camera put them, not where a user clicked.
void DescribeRectified(VantorLib::IVantorSrcImage& source, VantorLib::IVantorRectifiedImage& rectified,
                       const TVantorMathCameraCalibration& cc, const Fundal::T_POINT2D& axis, const TRectified& made,
                       bool byControlPoints) {
  rectified.SetOmega(cc.omega);
  rectified.SetFi(cc.fi);
  rectified.SetKappa(cc.kappa);
  rectified.SetFocalDist(cc.focalDist);
  rectified.SetOpticalAxis(&axis);
  rectified.SetTrapezium(made.trapezium);
  VantorLib::VantorImageInfo info{};
  info.size = sizeof info;
  if (source.GetImageInfo(&info) == Fundal::kOk) {
    info.focalDist = cc.focalDist;
    rectified.SetImageInfo(&info);
  }
  // A promoted image keeps the photograph's pixels, and so its points where they are.
  if (!made.grid && !made.promoted) return;
  uint32_t count = 0;
  source.GetGCPointCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::VantorSrcGCPoint point = GCPointRecord();
    if (source.GetGCPoint(k, &point) != Fundal::kOk || (point.flags & VantorLib::kGCPointNotTransferred) != 0) continue;
    VantorLib::VantorRctfdGCPoint moved{};
    moved.size = sizeof moved;
    moved.id = point.id;
    std::copy(std::begin(point.code), std::end(point.code), moved.code);
    if (made.grid)
      made.grid->CalcSrc2Dst(&point.photoPt, &moved.photoPt);
    else
      moved.photoPt = point.photoPt;
    moved.objPt = point.objPt;
    if (made.grid && byControlPoints && UsedInComputation(point)) moved.flags |= VantorLib::kGCPointCarried;
    rectified.AddGCPoint(&moved, nullptr);
  }
}

// Stores the destination raster as a new rectified image of the source and describes it; the answer
// is the storing's, with the new identifier in `cmpId` and the image's file in `file`.
int32_t Store(const TSrcImgRectifySubject& subject, int32_t mode, TProjectFormImp& projectForm,
              const TVantorMathCameraCalibration& cc, const Fundal::T_POINT2D& axis, const TRectified& made,
              const std::optional<VantorLib::TRectificationVerdict>& judged, uint32_t& cmpId, std::string& file) {
  if (const int32_t stored = projectForm.AddRectifiedImgToPrj(subject.source, made.raster.get(), &cmpId);
      stored != Fundal::kOk)
    return stored;
  VantorLib::IVantorCmpImage* held = nullptr;
  if (const int32_t fetched = subject.source->GetComputedImageByID(cmpId, &held); fetched != Fundal::kOk || held == nullptr)
    return fetched != Fundal::kOk ? fetched : Fundal::kFailed;
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  if (rectified == nullptr) return Fundal::kFailed;
  file = FileNameOfImage(computed.get());
  DescribeRectified(*subject.source, *rectified, cc, axis, made, mode == RSDLG_RMODE_PUNTI_ITER);
  // Kept with the image it judged; a run by control points that stated no figure keeps that there is
  // none. Where it cannot be kept (no memory), the image is judged again when next opened, as an image of
  // a file that kept none.
  if (auto* imp = dynamic_cast<VantorLib::IVantorRectifiedImageImp*>(rectified); imp != nullptr && mode == RSDLG_RMODE_PUNTI_ITER) {
    VantorLib::TRectificationVerdict none;
    none.flags = VantorLib::kVerdictNoFigure;
    imp->KeepRectificationVerdict(judged ? &*judged : &none);
  }
  return Fundal::kOk;
}

void SetPhase(TRectifyWaitDialog& window, uint32_t message) {
  window.SetPhase(QString::fromStdString(Text(message)));
  if (MainForm != nullptr) MainForm->repaint();
}

TSrcImgRectifyOutcome Run(const TSrcImgRectifySubject& subject) {
  TSrcImgRectifyOutcome outcome;
  auto* projectForm = dynamic_cast<TProjectFormImp*>(ProjectForm.data());
  if (subject.project == nullptr || subject.source == nullptr || subject.raster == nullptr || projectForm == nullptr)
    return outcome;
  {
    TRectificationSetupDlg setup(MainForm, *subject.project, *subject.source);
    if (Dialogs().RunModal(setup) != kModalOk) return outcome;
  }
  outcome.ran = true;
  // The window may go while events are processed; what the run works on stays until it ends.
  const Fundal::TRefPtr<VantorLib::IVantorSrcImage> keepSource(subject.source);
  const TRasterPtr keepRaster(subject.raster);

  const int32_t mode = RectificationSetupDlgLP.calcMode;
  const TProgressWindowRun<TRectifyWaitDialog> progress(RectifyWaitDialog, MainForm,
                                                        QString::fromStdString(Text(kMsgRctfPhaseOrientation)),
                                                        kRectifyWaitPlace);
  TVantorMathCameraCalibration cc = EmptyCalibration();
  std::optional<VantorLib::TRectificationVerdict> judged;
  ComputeRctfParms(subject, mode, cc, &judged);
  if (cc.valid == 0) {
    if (progress->Cancelled()) outcome.result = Fundal::kNo;
    return outcome;
  }

  SetPhase(*progress, kMsgRctfPhaseRectifying);
  Fundal::T_POINT2D axis{};
  subject.source->GetOpticalAxis(&axis);
  TRectified made = mode == RSDLG_RMODE_PROMOTETORECTIFIED ? Promote(*subject.raster) : Rectify(subject, mode, cc, axis);
  outcome.result = made.result;
  uint32_t cmpId = 0;
  std::string file;
  if (outcome.result == Fundal::kOk) {
    SetPhase(*progress, kMsgRctfPhaseStoring);
    outcome.result = Store(subject, mode, *projectForm, cc, axis, made, judged, cmpId, file);
  }
  made.grid.reset();
  progress->hide();
  // A cancel is the user's own; every other failure says why. The destination raster goes with `made`.
  if (outcome.result != Fundal::kOk && outcome.result != Fundal::kNo)
    Box(RectifyFailureText(*subject.source, mode, made, outcome.result, FolderOf(projectForm->GetPrjFileName())),
        kErrorBox);
  if (outcome.result != Fundal::kOk) return outcome;
  outcome.cmpId = cmpId;
  if (MainForm != nullptr) MainForm->InvalidateCmdStates(false);
  // The window takes over a reference of its own; `made` lets its own go.
  made.raster->AddRef();
  outcome.window = NewProjectImageWindow(projectForm, {subject.project, subject.srcId, cmpId, file}, made.raster.get());
  projectForm->AddImgForm(outcome.window, subject.srcId, cmpId);
  // The control points carry the object's coordinates, but the image takes them only through Georeference.
  if (auto* rectified = dynamic_cast<TRectifiedImageForm*>(outcome.window); rectified && mode == RSDLG_RMODE_PUNTI_ITER)
    rectified->SetNextStep(kMsgRctfInPixels, projectForm->RectificationFigure(subject.srcId, cmpId).figure);
  return outcome;
}

} // namespace

// -- Orientation --------------------------------------------------------------------------------------

TPhotoFrame PhotoFrameOf(VantorLib::IVantorSrcImage& source, Pixora::IRasterImage& raster) {
  TPhotoFrame frame;
  source.GetOpticalAxis(&frame.axis);
  uint32_t dpiX = 0, dpiY = 0;
  raster.GetHorzDPI(&dpiX);
  raster.GetVertDPI(&dpiY);
  frame.dpiX = PhotoDpi(dpiX);
  frame.dpiY = PhotoDpi(dpiY);
  raster.GetDimensions(&frame.width, &frame.height);
  return frame;
}

Fundal::T_POINT2D PhotoPoint(const TPhotoFrame& frame, const Fundal::T_POINT2D& pixel) {
  return {(pixel.x - frame.axis.x) * kMetresPerInch / frame.dpiX, (pixel.y - frame.axis.y) * kMetresPerInch / frame.dpiY};
}

double PixelSize(const TPhotoFrame& frame) { return kMetresPerInch / std::min(frame.dpiX, frame.dpiY); }

bool TRctfCalcLines::Reserve(std::size_t capacity) {
  const Toolra::TMakeAllocSafe allocSafe;
  records_.reset(Toolra::NewArrayNoThrow<VantorLib::TVantorMathCadente>(capacity));
  pointers_.reset(Toolra::NewArrayNoThrow<VantorLib::TVantorMathCadente*>(capacity));
  capacity_ = records_ && pointers_ ? capacity : 0;
  count_ = 0;
  if (capacity_ == 0 && capacity != 0) {
    records_.reset();
    pointers_.reset();
    return false;
  }
  return true;
}

void TRctfCalcLines::Add(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2, double angle, double weight) {
  if (count_ == capacity_) return;
  VantorLib::TVantorMathCadente& record = records_[count_];
  record = {};
  record.cbSize = sizeof record;
  record.p1 = p1;
  record.p2 = p2;
  record.targetAngle = angle;
  record.weight = weight;
  pointers_[count_++] = &record;
}

TCadentiCount CountCadenti(VantorLib::IVantorSrcImage& source) {
  TCadentiCount count;
  uint32_t lines = 0;
  source.GetCadentiCount(&lines);
  count.usable = lines;
  for (uint32_t k = 0; k < lines; ++k) {
    VantorLib::VantorSrcCadente line = CadenteRecord();
    if (source.GetCadente(k, &line) != Fundal::kOk) {
      count.readError = true;
      break;
    }
    constexpr uint32_t kNothingKnown = VantorLib::kCadenteNoDirection | VantorLib::kCadenteNoLength;
    if ((line.flags & kNothingKnown) == kNothingKnown)
      --count.usable;
    else if ((line.flags & VantorLib::kCadenteNoDirection) == 0)
      ++(IsVertical(line.angle) ? count.vertical : IsHorizontal(line.angle) ? count.horizontal : count.free);
  }
  return count;
}

bool CadentiSuffice(const TCadentiCount& count) { return !count.readError && count.vertical >= 2 && count.horizontal >= 2; }

std::string CadentiRefusal(const TCadentiCount& count, const std::string& fileName, uint32_t controlPoints) {
  if (CadentiSuffice(count)) return {};
  std::string text = Text(kMsgRctfLinesRefused, {fileName}) + "\n\n" + Text(kMsgRctfLinesReason) + "\n";
  if (count.usable < 4)
    text += Text(kMsgRctfFewLines1) + "\n\n" + Text(kMsgRctfFewLines1 + 1) + "\n" + Text(kMsgRctfFewLines1 + 2);
  else if (count.free == 0)
    text += Text(count.vertical < 2 ? kMsgRctfNoVertical : kMsgRctfNoHorizontal);
  if (controlPoints >= kLeastOrientationPoints)
    text += "\n\n" + Text(kMsgRctfUseControlPoints,
                           {static_cast<int>(controlPoints), Text(kMsgSetupByControlPoints), Text(kMsgSetupMethodGroup)});
  return text;
}

std::vector<TLengthOnLine> LengthsOnLines(VantorLib::IVantorSrcImage& source) {
  std::vector<TLengthOnLine> given;
  ForEachDirectedLine(source, [&](const VantorLib::VantorSrcCadente& line, uint32_t record) {
    if (HasLength(line))
      given.push_back({std::string(VantorLib::FieldText(line.code)), line.length, record,
                       std::hypot(line.p2.x - line.p1.x, line.p2.y - line.p1.y)});
  });
  return given;
}

TGCPointCount CountGCPoints(VantorLib::IVantorSrcImage& source) {
  TGCPointCount count;
  uint32_t points = 0;
  source.GetGCPointCount(&points);
  std::vector<VantorLib::VantorSrcGCPoint> used;
  for (uint32_t k = 0; k < points; ++k) {
    VantorLib::VantorSrcGCPoint point = GCPointRecord();
    if (source.GetGCPoint(k, &point) != Fundal::kOk) {
      count.readError = true;
      break;
    }
    if (UsedInComputation(point)) used.push_back(point);
  }
  count.usable = static_cast<uint32_t>(used.size());
  count.mirrored = MirroredObjectFrame(used);
  return count;
}

bool MirroredObjectFrame(std::span<const VantorLib::VantorSrcGCPoint> points) {
  if (points.size() < 3) return false;
  // Points within a thin band go round either way by their clicks' noise alone: the judge names their
  // line, which is what a user must mend.
  std::vector<Fundal::T_POINT2D> photo;
  for (const VantorLib::VantorSrcGCPoint& p : points) photo.push_back(p.photoPt);
  if (VantorLib::PointsInALineBand(photo)) return false;
  // A photograph of a plane keeps the sense in which points go round, seen from the camera: the
  // best affine map from object to photo coordinates turns the same way as the true projective one.
  // Its linear part is the cross-covariance of the centred points times a positive definite matrix,
  // so the sign of the cross-covariance's determinant is the sign of the map's.
  double photoX = 0, photoY = 0, objectX = 0, objectY = 0;
  for (const VantorLib::VantorSrcGCPoint& p : points)
    photoX += p.photoPt.x, photoY += p.photoPt.y, objectX += p.objPt.x, objectY += p.objPt.y;
  const double n = static_cast<double>(points.size());
  photoX /= n, photoY /= n, objectX /= n, objectY /= n;
  double xx = 0, xy = 0, yx = 0, yy = 0; // photo by object
  for (const VantorLib::VantorSrcGCPoint& p : points) {
    const double u = p.photoPt.x - photoX, v = p.photoPt.y - photoY;
    const double x = p.objPt.x - objectX, y = p.objPt.y - objectY;
    xx += u * x, xy += u * y, yx += v * x, yy += v * y;
  }
  // Points on one line give no sense of turning: a determinant within rounding of 0 is not a mirror.
  const double det = xx * yy - xy * yx;
  return det < -1e-9 * (std::abs(xx * yy) + std::abs(xy * yx));
}

std::string GCPointRefusal(const TGCPointCount& count, const std::string& fileName) {
  if (count.readError || count.usable < kLeastOrientationPoints)
    return ReasonText(kMsgRctfPointsRefused, fileName, kMsgRctfPointsRefused + 1, kMsgRctfPointsRefused + 3);
  if (count.usable > kMaxOrientationPoints)
    return Text(kMsgRctfPointsRefused, {fileName}) + "\n\n" +
           Text(kMsgRctfTooManyPoints, {static_cast<int>(kMaxOrientationPoints)});
  if (count.mirrored)
    return ReasonText(kMsgRctfPointsRefused, fileName, kMsgRctfPointsMirrored, kMsgRctfPointsMirrored + 2);
  return {};
}

int32_t CadentiLines(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, TRctfCalcLines& lines) {
  uint32_t count = 0;
  source.GetCadentiCount(&count);
  if (!lines.Reserve(count)) return Fundal::kOutOfMemory;
  ForEachDirectedLine(source, [&](const VantorLib::VantorSrcCadente& line, uint32_t) {
    lines.Add(PhotoPoint(frame, line.p1), PhotoPoint(frame, line.p2), line.angle, line.weight);
  });
  return Fundal::kOk;
}

std::vector<std::pair<std::size_t, std::size_t>> ScaleFitPairs(std::span<const VantorLib::VantorSrcGCPoint> points,
                                                               std::size_t capacity) {
  std::vector<Fundal::T_POINT2D> objects;
  objects.reserve(points.size());
  for (const VantorLib::VantorSrcGCPoint& p : points) objects.push_back({p.objPt.x, p.objPt.y});
  return VantorLib::ScaleFitPairs(objects, capacity);
}

int32_t PairLines(std::span<const VantorLib::VantorSrcGCPoint> used, const TPhotoFrame& frame, TRctfCalcLines& lines) {
  try {
    const std::vector<std::pair<std::size_t, std::size_t>> pairs = ScaleFitPairs(used, kOrientationPairs);
    if (!lines.Reserve(pairs.size())) return Fundal::kOutOfMemory;
    for (const auto& [i, j] : pairs) {
      const VantorLib::VantorSrcGCPoint &a = used[i], &b = used[j];
      const double azimuth = Toolra::aeCalcAzimut({a.objPt.x, a.objPt.y}, {b.objPt.x, b.objPt.y});
      lines.Add(PhotoPoint(frame, a.photoPt), PhotoPoint(frame, b.photoPt), azimuth, (a.weight + b.weight) / 2);
    }
  } catch (const std::bad_alloc&) { // the pairs
    return Fundal::kOutOfMemory;
  }
  return Fundal::kOk;
}

int32_t PairLines(VantorLib::IVantorSrcImage& source, const TPhotoFrame& frame, TRctfCalcLines& lines) {
  return PairLines(UsedGCPoints(source), frame, lines);
}

TFocalGiven InitRctfCalcParms(VantorLib::IVantorProject& project, VantorLib::IVantorSrcImage& source,
                              const TPhotoFrame& frame, int32_t focalOption, TVantorMathRectifCalcParms& calc) {
  VantorLib::VantorRctfISearchParms search{};
  search.size = sizeof search;
  project.GetRctfISearchParms(&search);
  calc = {};
  calc.cbSize = sizeof calc;
  calc.cycles = search.cycles;
  const TFocalGiven focal = FixedFocalDistance(source, frame, focalOption);
  if (focal.metres > 0) {
    calc.focalMin = std::max(kLowestFocalDistance, focal.metres);
    calc.focalMax = focal.metres;
    calc.focalStep = (calc.focalMax - calc.focalMin) * 0.05;
  } else {
    calc.focalMin = search.focalMin;
    calc.focalMax = search.focalMax;
    calc.reserved = search.reserved;
    calc.focalStep = search.focalStep;
  }
  calc.focalTol = search.focalTol;
  calc.angleTol = search.angleTol;
  calc.angleStep = search.angleStep;
  calc.omegaRange = search.omegaRange;
  calc.fiRange = search.fiRange;
  calc.kappaRange = search.kappaRange;
  calc.windowFactor = search.windowFactor;
  calc.stepDivisor = search.stepDivisor;
  calc.result.cbSize = sizeof calc.result;
  return focal;
}

std::string SearchFailureText(const TSearchAnswer& answer, bool fromLines, const std::string& fileName) {
  const uint32_t failed = fromLines ? kMsgRctfLinesFailed : kMsgRctfPointsFailed;
  std::string text = Text(failed, {fileName}) + "\n\n";
  switch (answer.code) {
  case VantorLib::kOrientationFocalOpen: return text + OpenText(answer);
  case VantorLib::kOrientationFocalContradicted: return text + ContradictedText(answer, fromLines);
  case VantorLib::kOrientationNoRealCamera: return ReasonText(failed, fileName, kMsgRctfNoRealCamera, kMsgRctfNoRealCamera + 1);
  case Fundal::kInvalidArg:
    return text + Text(kMsgRctfSearchParmsRefused) + "\n" +
           Text(kMsgRctfRestoreSearchDefaults, {MenuPathText("ComputeRectifyImgCmd", GetAppMessage),
                                                Text(kMsgSetupParameters), Text(kMsgParmsDefaults)});
  case Fundal::kOutOfMemory: return ReasonText(failed, fileName, kMsgRctfNoMemory, kMsgRctfNoMemory);
  default: break;
  }
  if (answer.onWindowEnd) return text + WindowEndText(answer);
  text += Text(fromLines ? kMsgRctfLinesDisagree : kMsgRctfPointsDisagree);
  for (uint32_t id = failed + 2; id < failed + 5; ++id) text.append("\n").append(Text(id));
  return text;
}

void ComputeRctfParms(const TSrcImgRectifySubject& subject, int32_t mode, TVantorMathCameraCalibration& cc,
                      std::optional<VantorLib::TRectificationVerdict>* judged) {
  ORTIVEX_ASSERT(cc.cbSize == sizeof cc);
  cc.valid = 0;
  std::optional<VantorLib::TRectificationVerdict> fixes;
  switch (mode) {
  case RSDLG_RMODE_CADENTI: ComputeOrientation(subject, kFromCadenti, cc, fixes); break;
  case RSDLG_RMODE_PUNTI_ITER: ComputeOrientation(subject, kFromGCPoints, cc, fixes); break;
  case RSDLG_RMODE_PARMS3D:
    // Angles without a focal distance make no camera.
    if (!(RectificationSetupDlgLP.coeffs.focalDist > 0)) {
      OrientationBox(Text(kMsgRctfNoTypedFocal, {ImageFileName(*subject.source)}) + "\n\n" + Text(kMsgRctfNoTypedFocal + 1));
      break;
    }
    [[fallthrough]];
  case RSDLG_RMODE_PROMOTETORECTIFIED: {
    const TRctfCoeffs3D& typed = RectificationSetupDlgLP.coeffs;
    cc.focalDist = typed.focalDist;
    cc.omega = typed.omega;
    cc.fi = typed.phi;
    cc.kappa = typed.kappa;
    VantorLib::VantorCalcCameraMtx(&cc);
    break;
  }
  default: break;
  }
  if (judged != nullptr) *judged = cc.valid != 0 ? std::move(fixes) : std::nullopt;
}

namespace {

// The control points `rectified` carries (their identifiers, in order).
std::vector<uint32_t> CarriedPointIds(VantorLib::IVantorRectifiedImage& rectified) {
  uint32_t count = 0;
  rectified.GetGCPointCount(&count);
  std::vector<uint32_t> ids;
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    if (rectified.GetGCPoint(k, &point) == Fundal::kOk && (point.flags & VantorLib::kGCPointCarried) != 0)
      ids.push_back(point.id);
  }
  std::ranges::sort(ids);
  return ids;
}

// The camera `rectified` was made with, as stored.
TVantorMathCameraCalibration MadeCamera(VantorLib::IVantorRectifiedImage& rectified) {
  TVantorMathCameraCalibration made = EmptyCalibration();
  rectified.GetOmega(&made.omega);
  rectified.GetFi(&made.fi);
  rectified.GetKappa(&made.kappa);
  rectified.GetFocalDist(&made.focalDist);
  VantorLib::VantorCalcCameraMtx(&made);
  return made;
}

// The same camera within what storing a double may round: the judge hands the one it is given back
// where the points make its image, so an unchanged set of points gives the stored camera itself.
bool SameCamera(const TVantorMathCameraCalibration& a, const TVantorMathCameraCalibration& b) {
  constexpr double kRounding = 1e-9;
  return a.valid == 1 && b.valid == 1 && std::abs(a.omega - b.omega) <= kRounding && std::abs(a.fi - b.fi) <= kRounding &&
         std::abs(a.kappa - b.kappa) <= kRounding &&
         std::abs(a.focalDist - b.focalDist) <= kRounding * std::max(std::abs(b.focalDist), 1e-3);
}

} // namespace

bool CarriesRectifiedPoints(VantorLib::IVantorRectifiedImage& rectified) { return !CarriedPointIds(rectified).empty(); }

VantorLib::TRectificationVerdict RectificationVerdictAgain(VantorLib::IVantorSrcImage& source, Pixora::IRasterImage& photo,
                                                           VantorLib::IVantorRectifiedImage& rectified) {
  VantorLib::TRectificationVerdict none;
  none.flags = VantorLib::kVerdictNoFigure;
  const std::vector<uint32_t> carried = CarriedPointIds(rectified);
  if (carried.empty()) return none;
  const std::vector<VantorLib::VantorSrcGCPoint> used = UsedGCPoints(source);
  std::vector<uint32_t> usedIds;
  for (const VantorLib::VantorSrcGCPoint& point : used) usedIds.push_back(point.id);
  std::ranges::sort(usedIds);
  if (usedIds != carried) return none;
  const TPhotoFrame frame = PhotoFrameOf(source, photo);
  const TVantorMathCameraCalibration made = MadeCamera(rectified);
  if (made.valid != 1) return none;
  // Searched first: a focal distance given that the searched one's image passes for is no other image.
  for (const double focalGiven : {0.0, made.focalDist}) {
    const VantorLib::TCameraVerdict verdict = JudgePointsCamera(used, frame, made, focalGiven);
    if (CameraMade(verdict) && SameCamera(verdict.camera, made))
      return VantorLib::RectificationVerdictOf(verdict, focalGiven > 0, used, source);
  }
  return none;
}

TRectificationFigure RectificationFigureOf(const VantorLib::TRectificationVerdict* kept, VantorLib::IVantorSrcImage& source) {
  if (kept == nullptr || (kept->flags & VantorLib::kVerdictNoFigure) != 0) return {};
  const VantorLib::TVerdictGround ground = VantorLib::GroundOf(*kept, source);
  const std::string code(ground.code);
  switch (ground.change) {
  case VantorLib::TVerdictChange::kNone: return {PointsCameraStatement(*kept), {}};
  case VantorLib::TVerdictChange::kPointMoved: return {{}, Text(kMsgVerdictPointMoved, {code})};
  case VantorLib::TVerdictChange::kPointRetyped: return {{}, Text(kMsgVerdictPointRetyped, {code})};
  case VantorLib::TVerdictChange::kPointRemoved: return {{}, Text(kMsgVerdictPointRemoved, {code})};
  case VantorLib::TVerdictChange::kCameraData: return {{}, Text(kMsgVerdictCameraData)};
  }
  return {};
}

// -- The run -------------------------------------------------------------------------------------------

int32_t VantorImgRctfrCB(uint32_t /*zero*/, uint32_t percent, void* /*user*/) {
  int32_t answer = 0;
  RunGuarded(kClassName, "VantorImgRctfrCB", [&] {
    TRectifyWaitDialog* window = RectifyWaitDialog;
    answer = window == nullptr ? 1 : window->Step(static_cast<int>(std::min<uint32_t>(percent, 100)));
  });
  return answer;
}

TSrcImgRectifyOutcome RunSrcImgRectification(const TSrcImgRectifySubject& subject) {
  TSrcImgRectifyOutcome outcome;
  const TRectificationLock lock;
  if (!lock.Held()) {
    Dialogs().Beep();
    return outcome;
  }
  RunGuarded(kClassName, "DoCmd_RectifyImage", [&] {
    outcome = Run(subject);
    // The progress window is gone and the main window enabled again: the new window is the one that acts.
    if (outcome.window != nullptr) MakeActiveSubWindow(*outcome.window);
  });
  return outcome;
}

void DoCmd_RectifyImage(const TSrcImgRectifySubject& subject) { RunSrcImgRectification(subject); }

void InstallSrcImgRectification() {
  SetSrcImgRunHooks({[](TSourceImageForm& window) {
                       DoCmd_RectifyImage({window.Project(), window.SourceImage(), window.SourceImageId(), window.ImageRaster()});
                     },
                     [] { return RectificationRunning(); }});
}

} // namespace Vantor
