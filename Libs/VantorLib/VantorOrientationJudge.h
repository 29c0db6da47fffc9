// What the lines fix of the plane: whether the cameras they allow (a confidence region of their sums of
// squares, TLinesModel::Allowance) rectify the area they cover to the same shape, and whether a fixed
// focal distance lies outside that region.
#pragma once

#include <array>
#include <vector>

#include "VantorLib/VantorOrientationModel.h"

namespace VantorLib {

// How far out of the best camera's shape (Distortion) a camera the lines allow may put the area they
// cover for the best one to be answered: what a surveyor's drawing may be out of shape.
inline constexpr double kSameShape = 0.05;
// The same for the cameras past the end of a focal window that holds the answer on that end: a camera
// held there is no fit of the lines but the window's, and exact lines are answered within 1 %.
inline constexpr double kEndShape = 0.01;

// How far out of `camera`'s shape `moved` rectifies the area of the photo points `corners`: the spread
// of the scales of the six distances between them (the area's sides and diagonals), the largest over
// the smallest less 1; infinity where they cannot be carried.
double Distortion(const TVantorMathCameraCalibration& camera, const TVantorMathCameraCalibration& moved,
                  const std::array<Fundal::T_POINT2D, 4>& corners);

// Whether cameras whose sums of squares lie within `budget` put the area the lines cover more than
// kSameShape out of `best`'s shape: the cameras in `found` (other valleys' minima), and those reached
// from `best` along the focal distances of `window` (the best angles at each, then every way the
// angles can turn within the budget there). `polish` works on the model of `best`. std::bad_alloc from
// the polish.
bool LeavesProportionsOpen(const TLinesModel& model, TPolish& polish, const TFocalWindow& window,
                           const TCandidate& best, const std::vector<TCandidate>& found, double budget);

// With `best` on the end of a free window that `wider` reaches past: whether the cameras past that end
// whose sums lie within `budget` (`beyond`, the lines' own best there, and those reached along the
// focal distances of `wider` from `best` through the end) put the area more than kEndShape out of
// `best`'s shape.
bool ShapeChangesPastEnd(const TLinesModel& model, TPolish& polish, const TFocalWindow& window,
                         const TFocalWindow& wider, const TCandidate& best, const TCandidate& beyond, double budget);

// With the focal distance fixed at `fixed`'s: whether it lies outside the region of the cameras the
// lines allow with their focal distance free (their own, `free`, and those whose sums lie within the
// allowance of kShapeParametersWithFocal of its sum), and more than 5 % beyond it besides (the focal
// distance of the same lens on another frame or at another zoom, not a rounding).
bool Contradicts(const TLinesModel& model, const TCandidate& fixed, const TCandidate& free);

} // namespace VantorLib
