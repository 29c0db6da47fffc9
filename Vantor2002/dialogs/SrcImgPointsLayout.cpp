/*
 * Judges whether the control points of a photo fix a camera, and puts a refusal or the accepted
 * result into words. JudgePointsCamera converts the points to the judge's coordinates and returns
 * a verdict; PointsCameraRefusal turns its reason into a box text, and PointsCameraStatement words
 * the figures of a rectification. MirroredPointsRefusal looks for a slip without a camera and
 * borrows the same refusal. A verdict names points by their index, so the texts must be given the
 * same points, in the same order, that were judged.
 */
#include "dialogs/SrcImgPointsLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "VantorLib/IVantorImageRectifierCCImp.h"
#include "VantorLib/VantorScaleFitPairs.h"
#include "VantorLib/VantorText.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/SharePerCent.h"
#include "dialogs/TVantorDialog.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppMessages.h"
#include "shell/MainFormControls.h"
#include "Toolra/CheckedFormat.h"

namespace Vantor {

namespace {

using Fundal::T_POINT2D;
using VantorLib::TCameraVerdict;
using VantorLib::VantorSrcGCPoint;

constexpr uint32_t kMsgPointAlone = 22110, kMsgPointsOnALine = 22111, kMsgAddOffTheLine = 22114, kMsgAddSpread = 22115,
                   kMsgPointsCrowded = 22116, kMsgAddOffTheLineOfAll = 22117, kMsgNoCameraExplains = 22118,
                   kMsgDisagreeMost = 22119, kMsgSetTheAxisOfACrop = 22128, kMsgResidualOfPoint = 22001;
constexpr uint32_t kMsgPointDisagrees = 22700, kMsgPairDisagrees = 22701, kMsgFromTheOthers = 22702,
                   kMsgTwoCameras = 22703, kMsgOneMorePoint = 22704, kMsgPartsOfThePhoto = 22705, // to 22713
                   kMsgNotJudged = 22714, kMsgImageLoose = 22715, kMsgLooseRemedy = 22716, kMsgPhotoLoose = 22717,
                   kMsgStatement = 22718, kMsgPointsTooClose = 22723;
constexpr uint32_t kMsgWithoutTheSuspect = 23201, kMsgGivenFocalMoves = 23202, kMsgStatementGivenFocal = 23203;
// The remedy where the focal distance given was weighed: not to give one, but to check it or leave it out.
constexpr uint32_t kMsgLooseRemedyGivenFocal = 23056;
// The command that sets a photo's optical axis (its definition in the command tables).
constexpr uint32_t kOpticalAxisCommand = 5401;
// The most codes a box names one by one, and the most points it lists with their residuals.
constexpr size_t kCodesNamed = 12, kResidualsListed = 4;

std::string Text(uint32_t id) { return ProjectFormText::Msg(id); }
std::string Text(uint32_t id, std::initializer_list<Toolra::TFormatArg> args) { return ProjectFormText::Msg(id, args); }

std::string CodeOf(const VantorSrcGCPoint& point) { return std::string(VantorLib::FieldText(point.code)); }

// The codes of `points` but `except` (kNoPoint: all of them), the first kCodesNamed.
std::string CodeList(std::span<const VantorSrcGCPoint> points, uint32_t except) {
  std::string list;
  size_t named = 0;
  for (size_t k = 0; k < points.size(); ++k) {
    if (k == except) continue;
    // Counts only the codes not skipped. Twelve are listed whole; a thirteenth ends the list with
    // ", ...".
    if (named++ == kCodesNamed) return list + ", ...";
    list += (list.empty() ? "" : ", ") + CodeOf(points[k]);
  }
  return list;
}

// The command's name a user types in the language in use (its second short name, or its second name).
std::string TypedCommandName(uint32_t definition) {
  const std::string text = GetCmdTableMessage(definition);
  // Only fields closed by a ';' are collected, so text after the last one is ignored. "a;b;c;d;e"
  // gives a, b, c and d, and the name is d; were d empty, it would be c.
  std::vector<std::string> fields;
  for (size_t start = 0, end = 0; (end = text.find(';', start)) != std::string::npos; start = end + 1)
    fields.push_back(text.substr(start, end - start));
  if (fields.size() > 3 && !fields[3].empty()) return fields[3];
  return fields.size() > 2 ? fields[2] : std::string();
}

std::string Pixels(double value) { return FixedText(value, 1).toStdString(); }
std::string Metres(double value) { return FixedText(value, 5, 4).toStdString(); }

// The points as the judge takes them, held for its spans.
struct TJudgedPoints {
  std::vector<T_POINT2D> photo, object;
  std::vector<VantorLib::TIndexPair> pairs;
  // Looks into the vectors above, so it must not be used after this object is gone, nor through a
  // copy that outlives it.
  VantorLib::TCameraPoints points;

  // The vectors are filled completely before `points` is set: a later push_back could move their
  // storage and leave the spans pointing at freed memory.
  TJudgedPoints(std::span<const VantorSrcGCPoint> used, const TPhotoFrame& frame) {
    for (const VantorSrcGCPoint& p : used) {
      photo.push_back(PhotoPoint(frame, p.photoPt));
      object.push_back({p.objPt.x, p.objPt.y});
    }
    pairs = VantorLib::ScaleFitPairs(object, VantorLib::IVantorImageRectifierCCImp::ScaleFitCapacity());
    // The box runs from the first pixel to the last, so a width of 4000 ends at 3999. A width or
    // height of 0 counts as 1, which puts that end at 0 and not at -1.
    const VantorLib::TPhotoBox box{PhotoPoint(frame, {0, 0}), PhotoPoint(frame, {std::max(frame.width, 1u) - 1.0,
                                                                                 std::max(frame.height, 1u) - 1.0})};
    points = {photo, object, PixelSize(frame), box, pairs};
  }
};

// The residual lines of the first kResidualsListed points.
std::string ResidualLines(const std::vector<VantorLib::TCameraResidual>& residuals, std::span<const VantorSrcGCPoint> used) {
  std::string text;
  for (size_t k = 0; k < residuals.size() && k < kResidualsListed; ++k) {
    const VantorLib::TCameraResidual& r = residuals[k];
    // r.index leads back to the point's place in `used`; the residuals are listed in the order the
    // judge gave them.
    text.append("\n").append(Text(kMsgResidualOfPoint, {CodeOf(used[r.index]), Pixels(r.pixels), Metres(r.object)}));
  }
  return text;
}

// The box of points that disagree: the slip or the swapped pair whose removal leaves the others
// agreeing, with every point's distance from the camera of the others; where none is found, those
// that disagree most with the camera of all, and a crop's optical axis where the photo may be one.
std::string DisagreeText(const TCameraVerdict& verdict, std::span<const VantorSrcGCPoint> used, bool mayBeACrop) {
  const std::string noise = Pixels(verdict.agreement.agreedNoisePx);
  // One wrong point is a slip and two are a swapped pair; any other count, none included, falls
  // through to the text that blames no particular point.
  if (verdict.wrong.size() == 1)
    return Text(kMsgPointDisagrees, {CodeOf(used[verdict.wrong[0]]), noise}) + "\n" + Text(kMsgFromTheOthers) +
           ResidualLines(verdict.residuals, used);
  if (verdict.wrong.size() == 2)
    return Text(kMsgPairDisagrees, {CodeOf(used[verdict.wrong[0]]), CodeOf(used[verdict.wrong[1]]), noise}) + "\n" +
           Text(kMsgFromTheOthers) + ResidualLines(verdict.residuals, used);
  std::string text = Text(kMsgNoCameraExplains, {noise});
  // The heading goes in only with lines to follow it.
  if (!verdict.residuals.empty()) text.append("\n").append(Text(kMsgDisagreeMost)).append(ResidualLines(verdict.residuals, used));
  if (mayBeACrop)
    text.append("\n").append(Text(kMsgSetTheAxisOfACrop, {TypedCommandName(kOpticalAxisCommand),
                                                        MenuPathText("ToolsOpticalAxisCmd", GetAppMessage)}));
  return text;
}

// The part of the photo a photo point lies in, in words (thirds of each side).
std::string PartOfThePhoto(const T_POINT2D& at, const VantorLib::TPhotoBox& frame) {
  const auto third = [](double v, double low, double high) {
    // On a side from 0 to 2999, 1500 gives 1.5 and so the middle third. The far edge gives exactly
    // 3, which the clamp brings back to 2; a point outside the photo counts to the nearest third.
    return std::clamp(static_cast<int>(std::floor(3 * (v - low) / (high - low))), 0, 2);
  };
  // Thirds of y are counted from the frame's min.y, which is the photo's bottom here, so they are
  // turned round to count rows from the top.
  const int column = third(at.x, frame.min.x, frame.max.x), fromTop = 2 - third(at.y, frame.min.y, frame.max.y);
  // The nine texts lie row by row from the top left. The middle row's right column is 22705 + 3 *
  // 1 + 2 = 22710, and the bottom right is 22713.
  return Text(kMsgPartsOfThePhoto + 3 * fromTop + column);
}

} // namespace

TCameraVerdict JudgePointsCamera(std::span<const VantorSrcGCPoint> used, const TPhotoFrame& frame,
                                 const VantorLib::TVantorMathCameraCalibration& found, double focalGiven) {
  const TJudgedPoints judged(used, frame);
  // A focal distance counts as given only when it is above 0. Written as a negated test, so that a
  // NaN also counts as not given.
  return VantorLib::JudgeCamera(found, !(focalGiven > 0), focalGiven, judged.points);
}

bool CameraMade(const TCameraVerdict& verdict) { return verdict.reason == VantorLib::kCameraMade; }

// Gives an empty string for a camera that was made and for a reason without a case here, so a
// caller can't take empty text alone as proof of success. `used` and `frame` must be those the
// verdict was made from.
std::string PointsCameraRefusal(const TCameraVerdict& verdict, std::span<const VantorSrcGCPoint> used, const TPhotoFrame& frame,
                                bool mayBeACrop, const std::string& fileName) {
  const std::string head = Text(kMsgRctfPointsRefused, {fileName}) + "\n\n";
  switch (verdict.reason) {
  case VantorLib::kCameraPointsDisagree:
    return Text(kMsgRctfPointsFailed, {fileName}) + "\n\n" + DisagreeText(verdict, used, mayBeACrop);
  case VantorLib::kCameraPointAlone:
    // The first list leaves out the point that stands alone, which is then named by itself.
    return head + Text(kMsgPointAlone, {CodeList(used, verdict.alone), CodeOf(used[verdict.alone])}) + "\n" +
           Text(kMsgAddOffTheLine);
  case VantorLib::kCameraPointsOnALine:
    return head + Text(kMsgPointsOnALine, {CodeList(used, VantorLib::kNoPoint)}) + "\n" + Text(kMsgAddOffTheLineOfAll);
  case VantorLib::kCameraPointsCrowded:
    return head + Text(kMsgPointsCrowded, {CodeList(used, VantorLib::kNoPoint)}) + "\n" +
           Text(kMsgPhotoLoose, {PerCent(verdict.regionShare)}) + "\n" + Text(kMsgAddSpread);
  case VantorLib::kCameraTwoCameras: {
    // Built again only for its frame: the deciding point is in the judge's coordinates, and its
    // part of the photo must be found in a box in the same ones.
    const TJudgedPoints judged(used, frame);
    return head + Text(kMsgTwoCameras, {PerCent(verdict.camerasApart)}) + "\n" +
           Text(kMsgOneMorePoint, {PartOfThePhoto(verdict.deciding, judged.points.frame), Pixels(verdict.decidingPx)});
  }
  case VantorLib::kCameraImageLoose: {
    std::string text = head + Text(kMsgImageLoose, {PerCent(verdict.regionOffPerPx), Pixels(verdict.noisePx),
                                                    PerCent(verdict.regionOff), PerCent(VantorLib::kMaxImageOutOfProportion)});
    // A share above 0 means that a given focal distance was weighed. The same test picks the
    // remedy below, so the added line and the advice always agree.
    if (verdict.focalApart > 0) text.append("\n").append(Text(kMsgGivenFocalMoves, {PerCent(verdict.focalApart)}));
    // kNoPoint must be ruled out before the suspect is used as an index.
    if (verdict.suspect != VantorLib::kNoPoint)
      text.append("\n").append(Text(kMsgWithoutTheSuspect, {CodeOf(used[verdict.suspect]), PerCent(verdict.suspectMoves)}));
    return text + "\n" + Text(verdict.focalApart > 0 ? kMsgLooseRemedyGivenFocal : kMsgLooseRemedy);
  }
  case VantorLib::kCameraPointsTooClose: {
    const VantorSrcGCPoint &a = used[verdict.close[0]], &b = used[verdict.close[1]];
    // Measured between the points as they were marked, not as converted for the judge: 3 across
    // and 4 down reads "5.0".
    const double apart = std::hypot(a.photoPt.x - b.photoPt.x, a.photoPt.y - b.photoPt.y);
    return head + Text(kMsgPointsTooClose, {CodeOf(a), CodeOf(b), Pixels(apart)}) + "\n" + Text(kMsgAddSpread);
  }
  case VantorLib::kCameraNotJudged: return head + Text(kMsgNotJudged) + "\n" + Text(kMsgAddSpread);
  default: return {};
  }
}

std::string PointsCameraStatement(const VantorLib::TRectificationVerdict& verdict) {
  // The same figures in the same order as the plain statement, with the focal distance's share put
  // first; each message's format depends on that order.
  if (verdict.focalApart > 0)
    return Text(kMsgStatementGivenFocal, {PerCent(verdict.focalApart), PerCent(verdict.regionOffPerPx),
                                          Pixels(verdict.noisePx), PerCent(verdict.regionOff)});
  return Text(kMsgStatement, {PerCent(verdict.regionOffPerPx), Pixels(verdict.noisePx), PerCent(verdict.regionOff)});
}

std::string MirroredPointsRefusal(std::span<const VantorSrcGCPoint> used, const TPhotoFrame& frame, double focalGiven,
                                  const std::string& fileName) {
  const TJudgedPoints judged(used, frame);
  // No camera is at hand here, so the search is given an empty one with only its size filled in.
  VantorLib::TVantorMathCameraCalibration none{};
  none.cbSize = sizeof none;
  const std::optional<VantorLib::TCameraSlip> slip =
      VantorLib::FindCameraSlip(judged.points, !(focalGiven > 0), none, focalGiven);
  // Empty text tells the caller that no slip explains the points.
  if (!slip) return {};
  // Only the fields DisagreeText reads are filled in, which is enough for this reason; a verdict
  // made this way must not be put to other uses.
  TCameraVerdict verdict;
  verdict.reason = VantorLib::kCameraPointsDisagree;
  verdict.agreement = slip->agreement;
  verdict.wrong = slip->wrong;
  verdict.residuals = slip->residuals;
  // Passing false leaves out the advice about a crop's optical axis.
  return PointsCameraRefusal(verdict, used, frame, false, fileName);
}

} // namespace Vantor
