// Whether control points fix the camera a rectification fits to them, judged by that camera's own
// unknowns: its three angles, the object's scale and shift on its rectified plane (the plane's distance
// and place in the view) and the focal distance where it is searched (6 unknowns, or 7). One pixel of
// clicking on each point is carried through the least-squares fit of those unknowns (VantorLayoutJudge's
// UncertaintyPerClick) to what a rectification gives: the rectified plane's shape, the part of its
// errors that no shift, turn or scale of the whole plane takes away. The error is counted in pixels of
// the rectified plane (its size there over its size in the photo in pixels), so the ratio, pixels of
// shape per pixel of click, is the same at every photo size; it is judged over the points' region and
// over the photo. The judge is the camera's, not a map's with more unknowns: two rows of windows fix the
// camera (a plane-to-photo map of eight unknowns is left free across each row by its own points), three
// of four points on one row leave the fourth alone to fix the camera across that row, unchecked.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorMath.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace VantorLib {

// The most pixels of shape a pixel of clicking may move the rectified plane (one standard deviation
// along the worst direction): over the points' region, kMaxRegionShapeCarry times the share of the
// photo the region spans (its diagonal over the photo's), since the image made is the whole photo's
// and a region's errors grow past it about as the photo's size over the region's; over the photo,
// kMaxPhotoShapeCarry. Chosen by CameraLayoutsCheck's sweep of the layouts users give (views of 18 to
// 105 mm, 0.5 to 3 px of clicking): where the camera found is right, the region's carry over its
// share reaches 20 for two rows of windows and boards, and up to 180 for four spread points with the
// focal distance searched, which a click moves most; a cluster a twentieth of the photo across starts
// near 190, four points near one line far above either limit.
inline constexpr double kMaxRegionShapeCarry = 180.0;
inline constexpr double kMaxPhotoShapeCarry = 120.0;
// Points within a band this thin on the photo (its width over its length, from their second moments)
// fix no camera across it whatever the camera found makes of them: a few pixels of the band's width are
// all that fixes it.
inline constexpr double kLineBand = 0.05;
// A point whose error shows less than this share of its variance in its residual, both ways, with the
// focal distance searched: it alone fixes the camera (the others on one line), unchecked. Three of four
// on a row show at most 3e-7 (the noise of a click), four points spread at random 1e-4 at the least.
inline constexpr double kLeastPointRedundancy = 1e-5;

// The judge's reasons.
inline constexpr int32_t kCameraLayoutSound = 0;
inline constexpr int32_t kCameraPointAlone = 1;     // one point alone off the line of the others
inline constexpr int32_t kCameraPointsOnALine = 2;  // all points on or near one line
inline constexpr int32_t kCameraPointsCrowded = 3;  // crowded into part of the photo
inline constexpr int32_t kCameraNotJudged = 4;      // no camera to judge at (not finite, points behind it)

// The control points as the camera sees them: their photo points on the image plane (metres from the
// optical axis, x right, y up) and their object points (X, Y) in one order, the side of a pixel
// (metres) and the photo's extent on the image plane.
struct TCameraPoints {
  std::span<const Fundal::T_POINT2D> photo;
  std::span<const Fundal::T_POINT2D> object;
  double pixel;
  TPhotoBox frame;
};

// The camera the points fit best near a camera a search found on them: least squares of their photo
// points over the camera's own unknowns (Gauss-Newton from that camera), and what is left of each point.
struct TCameraFit {
  TVantorMathCameraCalibration camera{};  // valid 0 where no fit was had
  std::vector<double> pixels;              // each point's residual, pixels of the photo
  std::vector<double> object;              // each point's residual on the object, its units
  // The share of each point's error its residual shows, in the direction it shows most.
  std::vector<double> redundancy;
  int32_t freedom = 0;                     // observations less unknowns
};

// The fit from `start` (its angles and focal distance; its matrix is made from the angles), the focal
// distance searched or held. No fit (valid 0) for fewer than four points, spans of two sizes, numbers
// that are not finite, a start without a finite camera or points behind it.
TCameraFit FitCameraToPoints(const TVantorMathCameraCalibration& start, bool focalSearched, const TCameraPoints& points);

struct TCameraLayoutVerdict {
  int32_t reason = kCameraNotJudged;
  // Pixels of shape per pixel of click, over the points' region and over the photo; infinity where the
  // points fix no camera.
  double regionCarry = std::numeric_limits<double>::infinity();
  double photoCarry = std::numeric_limits<double>::infinity();
  // The points' region's diagonal over the photo's (on the photo), and the most regionCarry taken.
  double regionShare = 0;
  double regionLimit = 0;
  // kCameraPointAlone: the point alone off the line of the others (kNoPoint otherwise).
  uint32_t alone = kNoPoint;
  // The least share of its error a point's residual shows, both ways together, with the focal distance
  // searched (kLeastPointRedundancy).
  double leastShare = std::numeric_limits<double>::infinity();
};

// The verdict on the points' layout at the fitted camera `fit`: kCameraPointAlone where one point alone
// fixes the camera (with the focal distance searched, its error would show in no residual: three of
// four on one line); kCameraPointsOnALine where the points lie within a band kLineBand thin, or a carry
// passes its limit with them within a thin band; kCameraPointsCrowded where a carry passes its limit
// otherwise; kCameraNotJudged without a fit; else kCameraLayoutSound.
TCameraLayoutVerdict JudgeCameraLayout(const TCameraFit& fit, bool focalSearched, const TCameraPoints& points);

}  // namespace VantorLib
