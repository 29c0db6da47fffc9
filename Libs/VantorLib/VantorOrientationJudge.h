// What the lines fix of the plane: whether the cameras that explain them as well as the best one (a sum
// of squares within one unit of their noise of the best one's) rectify the plane to the same shape,
// and whether a fixed focal distance lies further from the lines' own than their noise allows. Both
// judge by the lines' own noise (TLinesModel::Noise).
#pragma once

#include <vector>

#include "VantorLib/VantorOrientationModel.h"

namespace VantorLib {

// How far out of shape (aspect less 1, or the cosine of a right angle, in absolute value, of a small
// square at the lines' centre) a camera explaining the lines as well as the best one may put the plane
// for the best one to be answered. One standard deviation of the proportions under the lines' noise,
// where the noise moves them in proportion.
inline constexpr double kOpenProportions = 0.017;

// How far out of shape `moved` rectifies a small square of `camera`'s plane seen at photo point `at`
// (side `side` on the photograph): the larger of its aspect less 1 and the cosine of its corner angle,
// in absolute value; infinity where the square cannot be carried.
double Distortion(const TVantorMathCameraCalibration& camera, const TVantorMathCameraCalibration& moved,
                  const Fundal::T_POINT2D& at, double side);

// Whether cameras that explain the lines as well as `best` (its sum of squares plus the noise squared)
// put the plane more than kOpenProportions out of `best`'s shape: the cameras in `found` (other
// valleys' minima), and those reached from `best` along the focal distances of `window` (the best
// angles at each, then every way the angles can turn within the sums' allowance there). `polish`
// works on the model of `best`. std::bad_alloc from the polish.
bool LeavesProportionsOpen(const TLinesModel& model, TPolish& polish, const TFocalWindow& window,
                           const TCandidate& best, const std::vector<TCandidate>& found);

// With the focal distance fixed at `fixed`'s: whether the lines' own camera (`free`, the focal distance
// left free) fits them so much better that the fixed one lies further from it than three standard
// deviations of the noise allow, and more than 5 % besides (the focal distance of the same lens on
// another frame or at another zoom, not a rounding).
bool Contradicts(const TLinesModel& model, const TCandidate& fixed, const TCandidate& free);

} // namespace VantorLib
