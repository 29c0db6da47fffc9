#include "dialogs/SrcImgPointsLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "VantorLib/VantorText.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/TVantorDialog.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppMessages.h"
#include "shell/MainFormControls.h"

namespace Vantor {

namespace {

using Fundal::T_POINT2D;
using VantorLib::VantorSrcGCPoint;

constexpr uint32_t kMsgPointAlone = 22110, kMsgPointsOnALine = 22111, kMsgClickMovesShape = 22112,
                   kMsgNoCameraFixed = 22113, kMsgAddOffTheLine = 22114, kMsgAddSpread = 22115,
                   kMsgPointsCrowded = 22116, kMsgAddOffTheLineOfAll = 22117, kMsgNoCameraExplains = 22118,
                   kMsgDisagreeMost = 22119, kMsgSetTheAxisOfACrop = 22128, kMsgResidualOfPoint = 22001;
// The command that sets a photo's optical axis (its definition in the command tables).
constexpr uint32_t kOpticalAxisCommand = 5401;
// The most codes a box names one by one, and the most points it lists with their residuals.
constexpr size_t kCodesNamed = 12, kResidualsListed = 4;
// Past this many pixels of shape a pixel of clicking the points fix no camera a user can weigh.
constexpr double kFixesNothing = 1e6;

std::string CodeOf(const VantorSrcGCPoint& point) { return std::string(VantorLib::FieldText(point.code)); }

// The codes of `points` but `except` (kNoPoint: all of them), the first kCodesNamed.
std::string CodeList(std::span<const VantorSrcGCPoint> points, uint32_t except) {
  std::string list;
  size_t named = 0;
  for (size_t k = 0; k < points.size(); ++k) {
    if (k == except) continue;
    if (named++ == kCodesNamed) return list + ", ...";
    list += (list.empty() ? "" : ", ") + CodeOf(points[k]);
  }
  return list;
}

// The command's name a user types in the language in use (its second short name, or its second name).
std::string TypedCommandName(uint32_t definition) {
  const std::string text = GetCmdTableMessage(definition);
  std::vector<std::string> fields;
  for (size_t start = 0, end = 0; (end = text.find(';', start)) != std::string::npos; start = end + 1)
    fields.push_back(text.substr(start, end - start));
  if (fields.size() > 3 && !fields[3].empty()) return fields[3];
  return fields.size() > 2 ? fields[2] : std::string();
}

std::string Pixels(double value) { return FixedText(value, 1).toStdString(); }
std::string Metres(double value) { return FixedText(value, 5, 4).toStdString(); }

} // namespace

TPointsCameraVerdict JudgePointsCamera(std::span<const VantorSrcGCPoint> used, const TPhotoFrame& frame,
                                       const VantorLib::TVantorMathCameraCalibration& found, bool focalSearched) {
  TPointsCameraVerdict verdict;
  std::vector<T_POINT2D> photo, object, pixels;
  for (const VantorSrcGCPoint& p : used) {
    photo.push_back(PhotoPoint(frame, p.photoPt));
    object.push_back({p.objPt.x, p.objPt.y});
    pixels.push_back(p.photoPt);
  }
  const VantorLib::TPhotoBox box{PhotoPoint(frame, {0, 0}),
                                 PhotoPoint(frame, {std::max(frame.width, 1u) - 1.0, std::max(frame.height, 1u) - 1.0})};
  const VantorLib::TCameraPoints points{photo, object, PixelSize(frame), box};
  verdict.fit = VantorLib::FitCameraToPoints(found, focalSearched, points);
  verdict.layout = VantorLib::JudgeCameraLayout(verdict.fit, focalSearched, points);
  if (verdict.layout.reason == VantorLib::kCameraNotJudged) return verdict;
  for (uint32_t i = 0; i < used.size(); ++i)
    verdict.residuals.push_back({i, CodeOf(used[i]), verdict.fit.pixels[i], verdict.fit.object[i]});
  std::stable_sort(verdict.residuals.begin(), verdict.residuals.end(),
                   [](const VantorLib::TPointResidual& a, const VantorLib::TPointResidual& b) { return a.pixels > b.pixels; });
  verdict.agreement = VantorLib::JudgeAgreement(pixels, verdict.fit.pixels, verdict.fit.freedom, verdict.fit.redundancy);
  return verdict;
}

bool LayoutRefused(const TPointsCameraVerdict& verdict) {
  const int32_t reason = verdict.layout.reason;
  return reason != VantorLib::kCameraLayoutSound && reason != VantorLib::kCameraNotJudged;
}

std::string PointsLayoutRefusal(const TPointsCameraVerdict& verdict, std::span<const VantorSrcGCPoint> used,
                                const std::string& fileName) {
  if (!LayoutRefused(verdict)) return {};
  const VantorLib::TCameraLayoutVerdict& layout = verdict.layout;
  std::string text = ProjectFormText::Msg(kMsgRctfPointsRefused, {fileName}) + "\n\n";
  if (layout.reason == VantorLib::kCameraPointAlone)
    return text + ProjectFormText::Msg(kMsgPointAlone, {CodeList(used, layout.alone), CodeOf(used[layout.alone])}) + "\n" +
           ProjectFormText::Msg(kMsgAddOffTheLine);
  const bool line = layout.reason == VantorLib::kCameraPointsOnALine;
  text += ProjectFormText::Msg(line ? kMsgPointsOnALine : kMsgPointsCrowded, {CodeList(used, VantorLib::kNoPoint)}) + "\n";
  const bool fixes = layout.regionCarry < kFixesNothing && layout.photoCarry < kFixesNothing;
  text += fixes ? ProjectFormText::Msg(kMsgClickMovesShape, {layout.regionCarry, layout.photoCarry,
                                                             layout.regionLimit, VantorLib::kMaxPhotoShapeCarry})
                : ProjectFormText::Msg(kMsgNoCameraFixed);
  return text + "\n" + ProjectFormText::Msg(line ? kMsgAddOffTheLineOfAll : kMsgAddSpread);
}

std::string PointsDisagreeText(const TPointsCameraVerdict& verdict, bool mayBeACrop, const std::string& fileName) {
  std::string text = ProjectFormText::Msg(kMsgRctfPointsFailed, {fileName});
  text.append("\n\n").append(ProjectFormText::Msg(kMsgNoCameraExplains, {Pixels(verdict.agreement.agreedNoisePx)}));
  if (!verdict.residuals.empty()) text.append("\n").append(ProjectFormText::Msg(kMsgDisagreeMost));
  for (size_t k = 0; k < verdict.residuals.size() && k < kResidualsListed; ++k) {
    const VantorLib::TPointResidual& r = verdict.residuals[k];
    text.append("\n").append(ProjectFormText::Msg(kMsgResidualOfPoint, {r.name, Pixels(r.pixels), Metres(r.world)}));
  }
  if (mayBeACrop)
    text.append("\n").append(ProjectFormText::Msg(
        kMsgSetTheAxisOfACrop, {TypedCommandName(kOpticalAxisCommand), MenuPathText("ToolsOpticalAxisCmd", GetAppMessage)}));
  return text;
}

} // namespace Vantor
