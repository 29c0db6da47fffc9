// The camera a rectification by control points fits to them, by its own unknowns: its three angles,
// the object's scale and shift on its rectified plane (the plane's distance and place in the view) and
// the focal distance where it is searched (6 unknowns, or 7). What that camera gives a user is an image:
// the rectified plane scaled along its axes by the scale fit of the points' lengths, as the rectifier
// scales it. Its proportions over the points' region (the six distances between the corners of their
// box) are what a click moves, as a share of the object: a click is a larger share of a small photo, so
// the same layout fixes the image on a 6,000 px photo and leaves it loose on a 640 px one. The camera's
// layout is judged too: points within a thin band fix no camera across it, and a point whose error no
// residual shows (three of four on one row, the focal distance searched) fixes it alone, unchecked.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorMath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace VantorLib {

// Points within a band this thin on the photo (its width over its length, from their second moments)
// fix no camera across it whatever the camera found makes of them: a few pixels of the band's width are
// all that fixes it.
inline constexpr double kLineBand = 0.08;
// Points whose region (the box they span) has a diagonal under this share of the photo's lie crowded
// into part of it: the camera over the rest of the photo rests on them alone. Boards a fifth of the
// photo across span 0.19 at the least, clusters a twentieth across 0.06 at the most.
inline constexpr double kCrowdedShare = 0.1;
// Points all closer to each other than this share of the photo's width (a cluster, never a chain of
// neighbours) count as one: they fix the camera as one point and the direction between them do, and
// four points of which two lie so close fix a camera only up to the several a pyramid of three points
// leaves (a 95 px pair on a 6,000 px photo was made 31 % out).
inline constexpr double kClosePointsShare = 0.03;
// A point whose error shows less than this share of its variance in its residual, both ways, under the
// camera's unknowns: it alone fixes the camera (the others on one line), unchecked. Three of four on a
// row show at most 3e-7 with the focal distance searched (the noise of a click), four points spread at
// random 1e-4 at the least.
inline constexpr double kLeastPointRedundancy = 1e-5;

// The judge's reasons for the layout.
inline constexpr int32_t kCameraLayoutSound = 0;
inline constexpr int32_t kCameraPointAlone = 1;     // one point alone off the line of the others
inline constexpr int32_t kCameraPointsOnALine = 2;  // all points on or near one line
inline constexpr int32_t kCameraPointsCrowded = 3;  // crowded into part of the photo
inline constexpr int32_t kCameraNotJudged = 4;      // no camera to judge at (not finite, points behind it)
inline constexpr int32_t kCameraPointsTooClose = 9; // points so close together that fewer than four count

// The least noise of a click taken, pixels a coordinate.
inline constexpr double kLeastNoisePx = 1.0;
// The share of fits of sound points whose noise estimate the noise's bound passes.
inline constexpr double kNoiseBoundShare = 0.3;
// The most noise of a click users meet, pixels a coordinate: what residuals with few checks cannot tell
// from the least.
inline constexpr double kMostClickNoisePx = 3.0;

// Two indices into the points, the lower first.
using TIndexPair = std::pair<std::size_t, std::size_t>;

// The control points as the camera sees them: their photo points on the image plane (metres from the
// optical axis, x right, y up) and their object points (X, Y) in one order, the side of a pixel
// (metres), the photo's extent on the image plane, and the pairs whose object lengths the rectifier's
// scale fit takes (none: the plane unscaled).
struct TCameraPoints {
  std::span<const Fundal::T_POINT2D> photo;
  std::span<const Fundal::T_POINT2D> object;
  double pixel;
  TPhotoBox frame;
  std::span<const TIndexPair> scalePairs = {};
};

// Where a fit puts the object on the camera's rectified plane: each object point O at
// shift + scale turn(O - centre), turn an angle in radians.
struct TObjectPlacement {
  Fundal::T_POINT2D centre{}, shift{};
  double scale = 0, turn = 0;
};

// The camera the points fit best near a camera a search found on them: least squares of their photo
// points over the camera's own unknowns (Gauss-Newton from that camera), and what is left of each point.
struct TCameraFit {
  TVantorMathCameraCalibration camera{};  // valid 0 where no fit was had
  TObjectPlacement placement;
  std::vector<double> pixels;              // each point's residual, pixels of the photo
  std::vector<double> object;              // each point's residual on the object, its units
  // The share of each point's error its residual shows, in the direction it shows most.
  std::vector<double> redundancy;
  // Each point's residual as it would be left out of the fit, squared against its variance there in a
  // click's (pixels squared; 0 for a point the others leave unchecked): a slip the fit bends towards
  // shows in full.
  std::vector<double> deleted;
  int32_t freedom = 0;                     // observations less unknowns
  double squares = std::numeric_limits<double>::infinity();  // the pixels' sum of squares

  // The residuals' own noise per coordinate, pixels (infinity without freedom).
  double NoisePx() const;
  // The noise the points may have: the bound on it that the residuals' noise passes in all but
  // kNoiseBoundShare of fits, at least kLeastNoisePx (one or two checks tell the noise little).
  double NoiseBoundPx() const;
  // The noise an error's tail is taken at: the noise a click of the residuals' noise passes in no more
  // than `tailShare` of fits, the clicks' noise anywhere from kLeastNoisePx to kMostClickNoisePx (evenly
  // on a logarithmic scale) as far as the residuals allow it. Where they cannot tell one noise of that
  // range from another (one or two checks) the tail is that of the most clicking; many checks fix it to
  // their own. At least NoiseBoundPx, which the residuals show past kMostClickNoisePx.
  double TailNoisePx(double tailShare) const;
};

// The fit from `start` (its angles and focal distance; its matrix is made from the angles), the focal
// distance searched or held. No fit (valid 0) for fewer than four points, spans of two sizes, numbers
// that are not finite, a start without a finite camera or points behind it.
TCameraFit FitCameraToPoints(const TVantorMathCameraCalibration& start, bool focalSearched, const TCameraPoints& points);

// Where the fit puts an object point in the photo, and where on the object a photo point lies (photo
// metres, object units; not finite off the plane's view).
Fundal::T_POINT2D PhotoOfObject(const TCameraFit& fit, const Fundal::T_POINT2D& object);
Fundal::T_POINT2D ObjectOfPhoto(const TCameraFit& fit, const Fundal::T_POINT2D& photo);

// How far the photo point `photo` of the object point `object` lies from where the fit puts it, as
// the squared length of its residual (pixels) against a click of unit noise plus the fit's own
// uncertainty there (the clicks of the fit's points carried through its unknowns): chi-square of two
// degrees times the noise's variance for a point of the fit's kind left out of it. Infinity without a
// fit.
double PredictionSquares(const TCameraFit& fit, bool focalSearched, const TCameraPoints& points,
                         const Fundal::T_POINT2D& photo, const Fundal::T_POINT2D& object);

struct TCameraLayoutVerdict {
  int32_t reason = kCameraNotJudged;
  // kCameraPointAlone: the point alone off the line of the others (kNoPoint otherwise).
  uint32_t alone = kNoPoint;
  // The least share of its error a point's residual shows, both ways together (kLeastPointRedundancy).
  double leastShare = std::numeric_limits<double>::infinity();
  // The points' region's diagonal over the photo's.
  double regionShare = 0;
  // kCameraPointsTooClose: the two closest points of a cluster that counts as one; how many count (four
  // at most: four or more).
  uint32_t close[2] = {kNoPoint, kNoPoint};
  uint32_t counted = 0;
};

// Whether the photo points lie within a band kLineBand thin: no camera is fixed across it.
bool PointsInALineBand(std::span<const Fundal::T_POINT2D> photo);

// The verdict on the points' layout at the fitted camera `fit`: kCameraPointsOnALine where they lie in
// a line band (with a fit or without); kCameraNotJudged without a fit; kCameraPointsCrowded where their
// region spans less than kCrowdedShare of the photo; else kCameraPointsTooClose where, points all closer
// to each other than kClosePointsShare of the photo's width counted as one, fewer than four count; else
// kCameraPointAlone where one point alone fixes the camera under the fit's unknowns (its error would
// show in no residual: three of four on one line, the focal distance searched); else kCameraLayoutSound.
// Linear in the points where four count, at most quadratic where fewer do.
TCameraLayoutVerdict JudgeCameraLayout(const TCameraFit& fit, bool focalSearched, const TCameraPoints& points);

// -- The image ---------------------------------------------------------------------------------------------
// Four photo points (metres) whose six distances stand for an area's proportions.
using TCorners = std::array<Fundal::T_POINT2D, 4>;
// The six distances between the corners, as logarithms (the first to the second, third and fourth,
// then the second to the third and fourth, the third to the fourth).
using TLogDistances = std::array<double, 6>;

// The photo point `q` moved towards the fit's photo points' mean until it lies no nearer the plane's
// horizon than the point nearest it: the plane the photo shows, as far as the points reach towards its
// horizon. `q` itself without a fit.
Fundal::T_POINT2D PointInFront(const TCameraFit& fit, const TCameraPoints& points, const Fundal::T_POINT2D& q);
// The corners of `box` on the photo, each PointInFront.
TCorners CornersInFront(const TCameraFit& fit, const TCameraPoints& points, const TPhotoBox& box);

// The distances between the corners on the image `camera` makes of the photo: its rectified plane
// scaled along x and y by the scale fit of the points' scalePairs (their object lengths and directions).
// Not finite where a corner lies off the view.
TLogDistances ImageLogDistances(const TVantorMathCameraCalibration& camera, const TCameraPoints& points,
                                const TCorners& corners);

// How far out of proportion one set of distances is against another: the largest ratio of their
// scales over the smallest, less 1 (0 alike; infinity where one is not finite).
double OutOfProportion(const TLogDistances& a, const TLogDistances& b);

// What a click does to the image the fit's camera makes over `corners`, per pixel of clicking on each
// point (the fit's unknowns carrying the clicks, the scale fit following the plane and the clicks' own
// moves of the pairs' lengths on it): the logarithm t of
// one corner distance's scale over another's that the errors pass in no more than `tailShare` of fits,
// the fifteen pairs of distances taken together (the worst of them passes t in `tailShare` of fits).
// Infinity where the points fix no camera.
double ProportionsTailPerClick(const TCameraFit& fit, bool focalSearched, const TCameraPoints& points,
                               const TCorners& corners, double tailShare);

}  // namespace VantorLib
