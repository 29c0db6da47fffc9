// The camera a rectification by control points finds, judged before an image is made (VantorLib's
// JudgeCamera: the points' agreement first, then what they fix), and the run's words for the verdict:
// each refusal names its true cause and what to do (the points that disagree, the focal distance they
// contradict, the two cameras they fit and where one more point would decide, the point alone off the
// line of the others, the points on a line or crowded, an image a click would move too far), and an
// image made says how far a click may move its proportions over the points.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "VantorLib/VantorCameraJudge.h"
#include "VantorLib/VantorMath.h"
#include "VantorLib/VantorModelRecords.h"
#include "dialogs/SrcImgRectificationRun.h"

namespace Vantor {

// The verdict on the camera `found` (its angles and focal distance; valid 0 where the search gave
// none) for the control points `used` of the photo `frame`, the focal distance searched (`focalGiven`
// 0) or given (metres), the scale fit's pairs those the run's rectifier takes. Throws std::bad_alloc.
VantorLib::TCameraVerdict JudgePointsCamera(std::span<const VantorLib::VantorSrcGCPoint> used, const TPhotoFrame& frame,
                                            const VantorLib::TVantorMathCameraCalibration& found, double focalGiven);

// Whether the verdict makes the image.
bool CameraMade(const VantorLib::TCameraVerdict& verdict);

// The refusal box's text of a verdict that is not made (empty where it is) for the image file
// `fileName` (no folder), save the focal distance it contradicts, whose words name where it came from
// (the run's): its cause, the points it names (their residuals in pixels and the object's units where
// they disagree) and what to do; where the points disagree with no slip found and the photo may be cut
// from a larger one (`mayBeACrop`), that a crop's optical axis lies off its centre. Throws
// std::bad_alloc.
std::string PointsCameraRefusal(const VantorLib::TCameraVerdict& verdict, std::span<const VantorLib::VantorSrcGCPoint> used,
                                const TPhotoFrame& frame, bool mayBeACrop, const std::string& fileName);

// What the image made fixes, in a line, from the verdict kept with it: how far a click one pixel off, and a
// click of the points' own noise, may move the image's proportions over the control points.
std::string PointsCameraStatement(const VantorLib::TRectificationVerdict& verdict);

// The mirrored frame's refusal, or where a slip or a swapped pair among the points makes it look
// mirrored, the slip's box (FindCameraSlip, no camera found yet). Throws std::bad_alloc.
std::string MirroredPointsRefusal(std::span<const VantorLib::VantorSrcGCPoint> used, const TPhotoFrame& frame,
                                  double focalGiven, const std::string& fileName);

} // namespace Vantor
