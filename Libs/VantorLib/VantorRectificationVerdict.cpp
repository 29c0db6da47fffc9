/*
 * Takes a snapshot of what a camera verdict rests on and later tells whether the source image
 * still matches it. RectificationVerdictOf copies the judge's figures, the points used and the
 * photo's camera data; GroundOf reads the same data from the source again and compares. Both get
 * the camera data through CameraDataOf, so a value that is not set looks the same on either side.
 * UsableVerdict stands apart and tests the numbers alone, without a source.
 */
#include "VantorLib/VantorRectificationVerdict.h"

#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorCameraJudge.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VantorUsableNumbers.h"

#include <cmath>
#include <cstring>

namespace VantorLib {

namespace {

// The photo's camera data a verdict stands on, as the source holds them now.
struct TCameraData {
  Fundal::T_POINT2D opticalAxis{};
  double infoFocalDist = -1;
};

// When the image information can't be read, the focal distance stays at -1, the value for one not
// set, so the two cases compare equal.
TCameraData CameraDataOf(IVantorSrcImage& source) {
  TCameraData data;
  source.GetOpticalAxis(&data.opticalAxis);
  VantorImageInfo info{};
  info.size = sizeof info;
  if (source.GetImageInfo(&info) == Fundal::kOk) data.infoFocalDist = info.focalDist;
  return data;
}

// Exact comparison, with no tolerance: the kept values are plain copies, so an untouched point
// matches to the last bit and the smallest edit counts as a change.
bool SamePoint(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b) { return a.x == b.x && a.y == b.y; }
bool SamePoint(const Fundal::T_POINT3D& a, const Fundal::T_POINT3D& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A figure is a share of the object (0 or more, infinite where nothing is judged).
bool UsableFigure(double value) { return value >= 0 && std::isfinite(value); }

}  // namespace

TRectificationVerdict RectificationVerdictOf(const TCameraVerdict& judged, bool focalGiven,
                                             std::span<const VantorSrcGCPoint> used, IVantorSrcImage& source) {
  TRectificationVerdict verdict;
  verdict.flags = focalGiven ? kVerdictFocalGiven : 0;
  verdict.regionOffPerPx = judged.regionOffPerPx;
  verdict.noisePx = judged.noisePx;
  verdict.regionOff = judged.regionOff;
  verdict.focalApart = judged.focalApart;
  verdict.omega = judged.camera.omega;
  verdict.fi = judged.camera.fi;
  verdict.kappa = judged.camera.kappa;
  verdict.focalDist = judged.camera.focalDist;
  const TCameraData data = CameraDataOf(source);
  verdict.opticalAxis = data.opticalAxis;
  verdict.infoFocalDist = data.infoFocalDist;
  verdict.points.reserve(used.size());
  for (const VantorSrcGCPoint& point : used) {
    TRectificationVerdictPoint& kept = verdict.points.emplace_back();
    kept.id = point.id;
    FillField(kept.code, FieldText(point.code));
    kept.photoPt = point.photoPt;
    kept.objPt = point.objPt;
  }
  return verdict;
}

bool UsableVerdict(const TRectificationVerdict& verdict) {
  // An unknown flag bit refuses the whole verdict: flags 4 leaves 4 after masking with ~3.
  if ((verdict.flags & ~kVerdictFlags) != 0) return false;
  for (const double figure : {verdict.regionOffPerPx, verdict.noisePx, verdict.regionOff, verdict.focalApart})
    if (!UsableFigure(figure)) return false;
  // These need only be finite, since angles may be negative and infoFocalDist is -1 when not set.
  for (const double number : {verdict.omega, verdict.fi, verdict.kappa, verdict.focalDist, verdict.infoFocalDist})
    if (!std::isfinite(number)) return false;
  if (!UsablePoint(verdict.opticalAxis)) return false;
  for (const TRectificationVerdictPoint& point : verdict.points)
    if (!UsablePoint(point.photoPt) || !UsableNumber(point.objPt.x) || !UsableNumber(point.objPt.y) ||
        !UsableNumber(point.objPt.z))
      return false;
  return true;
}

TVerdictGround GroundOf(const TRectificationVerdict& verdict, IVantorSrcImage& source) {
  for (const TRectificationVerdictPoint& kept : verdict.points) {
    // Taken from the verdict's own copy, not from `now`, which ends with the loop pass while the
    // returned view lives on.
    const std::string_view code = FieldText(kept.code);
    uint32_t index = 0;
    VantorSrcGCPoint now{};
    now.size = sizeof now;
    // The point is found by identifier because its index may differ from the one it had at the
    // run. A point switched off counts as removed.
    if (source.IndexOfGCPointById(kept.id, &index) != Fundal::kOk || source.GetGCPoint(index, &now) != Fundal::kOk ||
        (now.flags & kGCPointNotUsed) != 0)
      return {TVerdictChange::kPointRemoved, code};
    // A point both moved and retyped is reported as moved. A changed code alone is no change.
    if (!SamePoint(now.photoPt, kept.photoPt)) return {TVerdictChange::kPointMoved, code};
    if (!SamePoint(now.objPt, kept.objPt)) return {TVerdictChange::kPointRetyped, code};
  }
  // Reached only when every kept point still holds, so a point's change is reported ahead of the
  // camera's.
  const TCameraData data = CameraDataOf(source);
  if (!SamePoint(data.opticalAxis, verdict.opticalAxis) || data.infoFocalDist != verdict.infoFocalDist)
    return {TVerdictChange::kCameraData, {}};
  return {};
}

}  // namespace VantorLib
