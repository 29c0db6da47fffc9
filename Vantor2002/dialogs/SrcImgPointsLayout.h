// The camera a rectification by control points finds, judged before it is used: whether the points
// fix it (VantorLib's JudgeCameraLayout, by what a pixel of clicking does through the camera's own
// unknowns to the rectified plane's shape: one point alone off the line of the others, all near one
// line, crowded into part of the photo) and whether they agree with it (each point's residual against
// the camera, by the rule of VantorDisagreement.h). The refusals name the points and what to do.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "VantorLib/VantorCameraLayoutJudge.h"
#include "VantorLib/VantorDisagreement.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorMath.h"
#include "VantorLib/VantorModelRecords.h"
#include "dialogs/SrcImgRectificationRun.h"

namespace Vantor {

struct TPointsCameraVerdict {
  VantorLib::TCameraFit fit;
  VantorLib::TCameraLayoutVerdict layout;
  VantorLib::TAgreement agreement;
  // Every point's residual (pixels of the photo, metres of the object), the largest in pixels first.
  std::vector<VantorLib::TPointResidual> residuals;
};

// The verdict on the camera `found` (its angles and focal distance) for the control points `used` of
// the photo `frame`, the focal distance searched or given: the camera the points fit best near it
// (VantorLib's FitCameraToPoints), its layout's judgement there and the points' residuals against it
// (each clicked photo point against the camera's view of its object point, and its object point
// against where its click lies on the object). Throws std::bad_alloc.
TPointsCameraVerdict JudgePointsCamera(std::span<const VantorLib::VantorSrcGCPoint> used, const TPhotoFrame& frame,
                                       const VantorLib::TVantorMathCameraCalibration& found, bool focalSearched);

// Whether the verdict refuses the points' layout.
bool LayoutRefused(const TPointsCameraVerdict& verdict);

// The refusal box's text of a layout the verdict refuses, for the image file `fileName` (no folder): the
// point alone off the line of the others and those on it, or all the points on or near one line, or
// crowded, with how far a pixel of clicking moves the plane's shape; then what to add. Empty where
// the layout is not refused. Throws std::bad_alloc.
std::string PointsLayoutRefusal(const TPointsCameraVerdict& verdict, std::span<const VantorLib::VantorSrcGCPoint> used,
                                const std::string& fileName);

// The refusal box's text of points no camera explains: the noise they were allowed, the points that
// disagree most (pixels and metres), what to check and, where the photo may be cut from a larger one
// (`mayBeACrop`), to set its optical axis. Throws std::bad_alloc.
std::string PointsDisagreeText(const TPointsCameraVerdict& verdict, bool mayBeACrop, const std::string& fileName);

} // namespace Vantor
