// The least-squares end of the grid search. The grid narrows its windows faster than the long bent
// f-phi valley of the error bends and can settle in a wrong local minimum far from the camera, so the
// polish starts from several places: the grid's answer, a closed-form estimate from the vanishing
// points, and focal distances spread over the window with the angles of those two or with kappa from
// the segments' directions. The best camera is then judged against measurement noise: one that cannot
// explain the segments is answered as not found rather than as a wrong camera.
#pragma once

#include <cstdint>

#include "VantorLib/VantorMath.h"

namespace VantorLib {

// Moves parms.result (the grid's answer, angles and focal distance) to the lowest error sum reached
// from all starts, keeping the focal distance inside [focalMin, focalMax] and fixed when the window
// has no width or no step. kOk when that camera sees every end point in front of it and its line
// deviation stays within kMaxLineDeviation; kFailed otherwise (result keeps the best values). Neither
// answer touches `valid` or the matrix. kOutOfMemory when the work arrays cannot be had.
int32_t PolishOrientation(TVantorMathRectifCalcParms& parms);

// The RMS distance of the segments' end points from the lines the camera gives them (through each
// segment's middle towards the vanishing point of its target direction), weighted as the error sum,
// over the diagonal of the end points' bounding box. Infinity when an end point lies behind the camera
// or on its horizon.
double LineDeviation(const TVantorMathRectifCalcParms& parms, const TVantorMathCameraCalibration& cc);

} // namespace VantorLib
