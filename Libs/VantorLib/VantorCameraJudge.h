// Whether a rectification by control points makes its image: right or refused, never a wrong image
// made as success. The camera a search found is judged by what the points fix, in this order:
// 1. points within a line band fix no camera across it, whatever camera is found (or none);
// 2. the camera the points fit best, reached from the search's camera, from the camera of their own
//    plane map and from the other pose of each (VantorCameraSlips.h); none, or one that cannot be
//    judged, is refused, never made;
// 3. whether the points agree with it (VantorDisagreement.h, by the size of what they span): where they
//    do not, the fewest points whose removal leaves the others agreeing (a slip, a swapped pair) - a
//    disagreement, never a layout's fault - or a focal distance given that a camera with the focal
//    distance searched explains them all with, whichever leaves the less noise; where neither does,
//    points that fix no camera (step 5) are refused for their layout;
// 4. a slip the points' agreement hides (the fit bent towards it): one point farther from the camera of
//    the others than the noise they may show, or than their own noise tells (Student's test), allows;
//    then a focal distance given that the points contradict: the image at it lies out of proportion
//    against the image of the camera with it searched by more than the room a click of the searched
//    camera's noise (its TailNoisePx: a wrong given value inflates its own) leaves around that one at
//    the tail, measured as step 6 measures (a slip would have bent it too), and by more than the
//    kMaxImageOutOfProportion an image made may be (where the room itself passes the whole object,
//    the points tell nothing of it); short of that the given value is used, and the figures of step 6
//    count what it moves the image by (the points cannot tell it from the truth, nor the truth from
//    it), with the room a click leaves around it no less than half
//    the room around the searched camera's image (a wrong value within the spread the points leave the
//    focal distance makes an image they cannot tell from the right one; the true value given keeps the
//    rest of that room): where that takes the image past kMaxImageOutOfProportion, it is loose, its box
//    saying how far the given value moves it;
// 5. points crowded into part of the photo; fewer than four points apart (two close together count as
//    one); one point alone fixing the camera across the line of the others (its error in no residual);
// 6. what a click of the residuals' own noise (TailNoisePx: at least kLeastNoisePx, and towards
//    kMostClickNoisePx where few checks cannot rule clicking that bad out) does to the image's proportions
//    over the points' region, at the tail of the errors (not one standard deviation: with one or two
//    checks the noise itself is little known), as a share of the object: the photo's size counts;
//    beyond kMaxImageOutOfProportion the image is loose (a point whose slip makes that noise named);
//    within it, a point the others' own noise takes for a slip is named where the camera without it
//    makes an image farther off than the clicks leave room for (a slip spread over the camera hides in
//    clicking a few pixels off), and the image is loose where the camera without a point they suspect,
//    short of a slip, does (its figure then counts that move, and so passes the limit);
// 7. a second camera that explains the points within the noise they may have and makes an image other
//    over their region by more than what the clicks leave of kMaxImageOutOfProportion (the plane's two
//    poses, other minima): the points fit two cameras, and the box says where one more point would
//    decide.
// Otherwise the image is made, and the verdict says how far a click may move its proportions.
#pragma once

#include "VantorLib/VantorCameraLayoutJudge.h"
#include "VantorLib/VantorCameraSlips.h"
#include "VantorLib/VantorDisagreement.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace VantorLib {

// The most an image made may be out of proportion over the points' region, at the tail of what the
// clicks' noise does to it (and the most two cameras' images may differ there to be one camera).
inline constexpr double kMaxImageOutOfProportion = 0.05;
// The most two cameras' images may differ over the points' region to be the same image, and to be one
// camera whatever the clicks leave.
inline constexpr double kSameImage = 0.001;
inline constexpr double kSameCamera = 0.01;
// The share of the errors' distribution the judgement's tail leaves out.
inline constexpr double kTailShare = 0.01;

// The judge's reasons beyond the layout's (VantorCameraLayoutJudge.h).
inline constexpr int32_t kCameraMade = kCameraLayoutSound;
inline constexpr int32_t kCameraPointsDisagree = 5;
inline constexpr int32_t kCameraFocalContradicted = 6;
inline constexpr int32_t kCameraTwoCameras = 7;
inline constexpr int32_t kCameraImageLoose = 8;

struct TCameraVerdict {
  int32_t reason = kCameraNotJudged;
  // The camera the points fit best, and the camera the image is made with: the search's where the
  // points' best camera makes the same image (within kSameImage), else the best's.
  TCameraFit fit;
  TVantorMathCameraCalibration camera{};
  TAgreement agreement;
  // kCameraPointAlone: the point alone off the line of the others; kCameraPointsTooClose: two points
  // that count as one.
  uint32_t alone = kNoPoint;
  uint32_t close[2] = {kNoPoint, kNoPoint};
  // kCameraPointsDisagree: the fewest points whose removal leaves the others agreeing (none where no
  // removal does), and every point's residual against the camera of the others (of all where none), the
  // points named first, then the largest in pixels.
  std::vector<uint32_t> wrong;
  std::vector<TCameraResidual> residuals;
  // kCameraFocalContradicted: the focal distance the points call for (metres) and the noise of the two
  // fits (pixels a coordinate, with the one given and with that one); how far out of proportion over the
  // region the image at the one given lies against the image at the one called for, and the room the
  // clicks of the noise taken (noisePx) leave around that one. With a focal distance given and used, the
  // first of these too: the figures below count it.
  double focalCalledFor = 0;
  double givenNoisePx = 0, calledForNoisePx = 0;
  double focalApart = 0, focalRoom = 0;
  // kCameraTwoCameras: the second camera, how far out of proportion the two images are against each
  // other over the region, and where one more point decides: the photo point (metres) and how many
  // pixels apart the two cameras put there the object point one sees there.
  TVantorMathCameraCalibration second{};
  double camerasApart = 0;
  Fundal::T_POINT2D deciding{};
  double decidingPx = 0;
  // The noise the judgement took (pixels a coordinate), and how far out of proportion the image may be
  // over the points' region at the tail of the errors for a click of that noise and of one pixel
  // (infinity where not judged).
  double noisePx = 0;
  double regionOff = std::numeric_limits<double>::infinity();
  double regionOffPerPx = std::numeric_limits<double>::infinity();
  // The points' region's diagonal over the photo's (JudgeCameraLayout).
  double regionShare = 0;
  // kCameraImageLoose for a point the others' noise suspects: the point, and how far out of proportion
  // the camera without it puts the image over the region (regionOff counts it; kNoPoint and 0 else).
  uint32_t suspect = kNoPoint;
  double suspectMoves = 0;
};

// The verdict on the camera `found` that a search gave for the points (valid 0 where it gave none),
// the focal distance searched, or given (`focalGiven` metres, the camera's own). The points' scalePairs
// are those the rectifier's scale fit takes. Throws std::bad_alloc.
TCameraVerdict JudgeCamera(const TVantorMathCameraCalibration& found, bool focalSearched, double focalGiven,
                           const TCameraPoints& points);

}  // namespace VantorLib
