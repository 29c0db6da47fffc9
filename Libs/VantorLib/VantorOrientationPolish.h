// The least-squares end of the grid search. The grid narrows its windows faster than the long bent
// f-phi valley of the lines' sums bends and can settle in a wrong local minimum far from the camera,
// so the polish starts from several places: the grid's answer, closed-form estimates from the
// vanishing points, and focal distances spread over the window with the angles of those or with kappa
// from the segments' directions. The best camera is then judged against the lines' own noise: one that
// cannot explain the segments, that the focal window holds at one of its ends, or that the lines allow
// only with an imaginary focal distance is answered as not found rather than as a wrong camera; lines
// that leave the plane's proportions open, or that contradict a fixed focal distance, say so.
#pragma once

#include <cstdint>

#include "VantorLib/VantorMath.h"
#include "VantorLib/VantorSearchProgress.h"

namespace VantorLib {

// Moves parms.result (the grid's answer, angles and focal distance) to the lowest sum of squares
// (VantorOrientationModel.h) reached from all starts, keeping the focal distance inside [focalMin,
// focalMax] and fixed when the window has no width or no step, and answers as
// VantorCalcOmFiKaFromCadentiOld does after its grid: kOk, kOrientationFocalOpen,
// kOrientationFocalContradicted, kOrientationNoRealCamera or kFailed, with the deviation bound
// kMaxLineDeviationPixels pixels of `pixelSize` (metres), or kMaxLineDeviation of the end points'
// extent when `pixelSize` is 0. result keeps the best values, its focal distance exactly on the
// window's end when the window held it there. No answer touches `valid` or the matrix. kOutOfMemory
// when the work arrays cannot be had. `progress` moves from its share `from` to nearly all of the
// search over the polish's runs (TSearchStopped from it goes through). `kind` as the search's.
int32_t PolishOrientation(TVantorMathRectifCalcParms& parms, double pixelSize, TSearchProgress& progress, double from,
                          TSegmentsKind kind = TSegmentsKind::kVanishingLines);

// The focal distance of the closed-form estimate: from the vanishing points of two perpendicular
// target directions of two segments or more each, or, where the segments have no such pair (pairs of
// control points), from the plane's homography through five segments or more. False when there is
// none or it is imaginary. std::bad_alloc when the groups cannot be had.
bool ClosedFormFocal(const TVantorMathRectifCalcParms& parms, double& focal);

// Whether parms.result's focal distance lies exactly on an end of a free focal window.
bool FocalOnWindowEnd(const TVantorMathRectifCalcParms& parms);

} // namespace VantorLib
