#include "dialogs/SrcImgPointsLayout.h"

#include <cmath>
#include <vector>

#include "VantorLib/VantorPlaneLayoutJudge.h"
#include "VantorLib/VantorText.h"
#include "dialogs/ProjectFormMessages.h"

namespace Vantor {

namespace {

constexpr uint32_t kMsgRctfPointsRefused = 6133; // "%s": the image's file name
constexpr uint32_t kMsgPointsOnALine = 22110, kMsgPointsCrowded = 22111;
constexpr uint32_t kMsgClickMovesView = 22112, kMsgNoViewFixed = 22113;
constexpr uint32_t kMsgAddOffTheLine = 22114, kMsgAddSpread = 22115;

// The codes of `points` at `indices` (all of them when empty), as the box lists them.
std::string CodeList(std::span<const VantorLib::VantorSrcGCPoint> points, const std::vector<uint32_t>& indices) {
  std::string list;
  const auto add = [&](const VantorLib::VantorSrcGCPoint& p) {
    list += (list.empty() ? "" : ", ") + std::string(VantorLib::FieldText(p.code));
  };
  if (indices.empty())
    for (const VantorLib::VantorSrcGCPoint& p : points) add(p);
  for (const uint32_t k : indices) add(points[k]);
  return list;
}

} // namespace

std::string GCPointLayoutRefusal(std::span<const VantorLib::VantorSrcGCPoint> points, uint32_t width, uint32_t height,
                                 const std::string& fileName) {
  std::vector<Fundal::T_POINT2D> objects, pixels;
  for (const VantorLib::VantorSrcGCPoint& p : points) {
    objects.push_back({p.objPt.x, p.objPt.y});
    pixels.push_back(p.photoPt);
  }
  const VantorLib::TPhotoBox photo{{0, 0}, {std::max(width, 1u) - 1.0, std::max(height, 1u) - 1.0}};
  const double ratio = VantorLib::PlaneMapClickRatio(objects, pixels, photo);
  if (ratio <= VantorLib::kMaxPlaneMapClickRatio) return {};
  const std::vector<uint32_t> onLine = VantorLib::PointsNearALine(objects);
  const bool line = !onLine.empty() && onLine.size() < points.size();
  std::string text = ProjectFormText::Msg(kMsgRctfPointsRefused, {fileName}) + "\n\n";
  text += ProjectFormText::Msg(line ? kMsgPointsOnALine : kMsgPointsCrowded, {CodeList(points, line ? onLine : std::vector<uint32_t>())}) + "\n";
  // Past a million pixels a pixel the number says nothing a user can weigh.
  constexpr double kNoView = 1e6;
  text += ratio < kNoView ? ProjectFormText::Msg(kMsgClickMovesView, {ratio, VantorLib::kMaxPlaneMapClickRatio})
                          : ProjectFormText::Msg(kMsgNoViewFixed);
  return text + "\n" + ProjectFormText::Msg(line ? kMsgAddOffTheLine : kMsgAddSpread);
}

} // namespace Vantor
