// Central-perspective camera over a plane: the camera record with its angles, focal distance and
// rotation matrix, point conversions between the photograph and the rectified plane, and the two
// searches for the orientation from vanishing-line segments (cadenti).
//
// Conventions: lengths in metres, angles in radians. Photo coordinates are measured on the image plane
// from the principal point, x right and y up; the camera looks along -z. M = Rz(kappa) Ry(phi)
// Rx(-omega) carries plane directions into the camera; the rectified plane is the object plane scaled
// to distance f. Every function refuses a record shorter than its type with kInvalidArg (null too),
// keeps no state and throws nothing.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorProgress.h"

namespace VantorLib {

struct TVantorMathCameraCalibration {
  uint32_t cbSize; // sizeof
  uint32_t valid;  // 1 when mtx was computed from the angles
  double focalDist;
  double omega;
  double fi;
  double kappa;
  double mtx[3][3]; // M[row][column]
};

// One vanishing-line segment handed to a search, in photo coordinates.
struct TVantorMathCadente {
  uint32_t cbSize; // sizeof
  Fundal::T_POINT2D p1;
  Fundal::T_POINT2D p2;
  Fundal::T_POINT2D r1; // written by the error sum: p1 and p2 carried onto the rectified plane
  Fundal::T_POINT2D r2;
  double targetAngle; // direction on the plane from its y axis towards x: 0 along y, pi/2 along x
  double weight;
};

// Input and output of the searches; the fields from `cycles` to `stepDivisor` are the project's
// search parameters, in their order.
struct TVantorMathRectifCalcParms {
  uint32_t cbSize;     // sizeof
  uint32_t cycles;     // narrowing cycles of the grid search; 0 = from the steps and tolerances
  double focalMin;     // 0.001
  double focalMax;     // 1.5
  double reserved;     // carried, read by neither search
  double focalStep;    // 0.1
  double focalTol;     // 1e-5
  double angleTol;     // 1e-5
  double angleStep;    // 10 degrees
  double omegaRange;   // half-widths of the first angle windows around 0: 60 degrees each
  double fiRange;
  double kappaRange;
  double windowFactor; // half-width of the next window in steps: 1.4
  double stepDivisor;  // 1.5
  uint32_t cadentiCount;
  TVantorMathCadente** cadenti; // owned by the caller
  TVantorMathCameraCalibration result;
};

// The largest RMS distance, in pixels of the photograph, of the segments' end points from the lines a
// found camera gives them (through the vanishing point of each segment's target direction, turned to
// fit the segment best) for the grid search to answer the camera as found. Clicks put end points about
// a pixel off whatever the photograph's size: with 1 pixel of noise, 15 lines stay below 1.0 pixel and
// the 15 pairs of 6 control points below 2.1 (99 % below 1.9). Away from the ends of the focal window,
// the wrong minima of the long focal-distance valley that lie closer than 2.5 pixels are all in weak
// perspective (105 mm on a 30 mm frame of 640 x 480 pixels tilted 10 degrees or less, aspect 1 to 3 %
// off), where the lines leave the focal distance nearly open.
inline constexpr double kMaxLineDeviationPixels = 2.0;
// The same bound for a search that is not told the pixel size, as a fraction of the extent of all end
// points: 0.8 pixels over 85 % of a 640 x 480 photograph, 3.7 over 3000 x 2000.
inline constexpr double kMaxLineDeviation = 1.2e-3;

// The search's own answers, beside the shared result codes (VantorCalcOmFiKaFromCadentiOld).
inline constexpr int32_t kOrientationFocalOpen = 3;         // the lines leave the proportions open
inline constexpr int32_t kOrientationFocalContradicted = 4; // the lines contradict the fixed focal distance
inline constexpr int32_t kOrientationNoRealCamera = 5;      // no real camera explains the lines

// -- Camera record ----------------------------------------------------------------------------
// Fills mtx from the angles and sets valid. A non-finite angle clears valid and answers kFailed with
// mtx untouched.
int32_t VantorCalcCameraMtx(TVantorMathCameraCalibration* cc);
// omega, fi, kappa from mtx. kFailed, angles untouched, when valid is 0, |M[2][0]| > 1 or an angle
// comes out non-finite.
int32_t VantorCalcOmFiKaFromCameraMtx(TVantorMathCameraCalibration* cc);
// Copies every field after cbSize; the destination keeps its cbSize. kInvalidArg (nothing written)
// when the source is short or the destination smaller than the source.
int32_t VantorCopyCC(const TVantorMathCameraCalibration* source, TVantorMathCameraCalibration* destination);

// -- Point conversions ------------------------------------------------------------------------
// valid is not looked at and no division is guarded: a point on the plane's vanishing line comes
// out infinite or NaN, still with kOk. `in` and `out` may be the same point.
int32_t VantorPhoto2Rectified(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out, const TVantorMathCameraCalibration* cc);
int32_t VantorRectified2Photo(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out, const TVantorMathCameraCalibration* cc);
// The same projective maps on direction tangents (coordinates already divided by the focal distance).
int32_t VantorPhoto2AbsTanDir(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out, const TVantorMathCameraCalibration* cc);
int32_t VantorAbs2PhotoTanDir(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out, const TVantorMathCameraCalibration* cc);

// -- Orientation searches ---------------------------------------------------------------------
// What a search's segments are: vanishing lines a user drew, or the pairs of a rectification's control
// points (each pair's target the azimuth between their object points).
enum class TSegmentsKind : uint8_t { kVanishingLines, kPointPairs };

// The weighted mean squared deviation of the segments' directions on the plane under `cc` from their
// targets (each deviation in [0, pi/2], a segment's sense does not matter); writes r1 and r2 of every
// segment. kInvalidArg, nothing written, for fewer than 4 segments, a null or short segment, a short
// record or a null out.
int32_t VantorCalcCadentiErrorSum(TVantorMathRectifCalcParms* parms, const TVantorMathCameraCalibration* cc,
                                  double* outError);
// Grid search over focal distance, phi, omega and kappa, narrowing the windows cycle by cycle (the
// focal distances of a pass a constant ratio apart, at most 16 in the first), then a least-squares
// polish from the grid's answer, closed-form vanishing-point estimates and focal distances spread over
// the window (kappa also from the segments' photo directions). The polish minimises what the bound
// judges: the sum over every end point of its squared distance from its segment's line under the
// camera (through the vanishing point of the segment's target, turned to fit it best), so a short
// segment counts by its own pixels; segments whose lines coincide within 3 pixels (a line drawn twice)
// count once. The lowest sum wins, the focal distance staying inside the window (fixed when it has no
// width or no step). The result goes to parms->result. `pixelSize` is the side of a photograph's pixel
// in metres (the larger one when they differ), 0 when not known. "The bound" below is
// kMaxLineDeviationPixels pixels (kMaxLineDeviation of the end points' extent without a pixel size);
// pixels below are half the bound where no pixel size is given.
//
// The cameras the lines allow are those whose sum lies within a confidence region of the lowest sum:
// the quantile at 95 % of chi-square with the degrees of freedom of the plane's shape the search leaves
// free (its tilt, and the focal distance in a free window: 3; fixed: 2), times the square of an upper
// bound of the noise: at 85 % from the lines' scatter and its degrees of freedom (each perpendicular
// group of three lines or more, its lines less 2), never under half a pixel, and 1.5 pixels where no
// group has three lines. "Their shape" is measured over the area the lines cover (the corners
// of the box of their end points): the spread of the scales of its sides and diagonals.
//
// Segments with two perpendicular groups of two or more (vanishing lines, also beside lines of other
// directions) are judged by that region: every camera in it, reached along the focal distances of the
// window (or at the fixed one; past the window's end where the best camera lies within 1 % of it) and
// every way the angles can turn there, and the other valleys' minima, must give the area within 5 % of
// the best camera's shape; lines parallel in both directions are judged so too. Otherwise, or where
// the best camera lies at an end of a free window held there by vanishing points that no real camera
// takes (f^2 <= 0), the lines leave the proportions open: kOrientationFocalOpen, the best camera found
// in `result` with valid 1 and its matrix; it rectifies every line to its direction, the proportions of
// the two axes being left to known lengths. That holds with a fixed focal distance too: one that turned
// cameras in the region share does not fix them. Where the proportions are fixed and both directions'
// lines are parallel within the bound, the camera without tilt (kappa from the segments) is answered if
// it lies in the region and keeps the shape within 0.5 %.
//
// The answers:
// kOk with valid 1 and the matrix when the grid converged (never before cycle 51) and the camera found
// sees every end point in front of it with the segments within the bound of its lines, and, for
// vanishing lines, the proportions are fixed. Segments of no perpendicular groups fix the plane through
// their layout and are not judged. Pairs of control points (`kind` kPointPairs) are answered with the
// best camera found whatever it shows (kOk, or kFailed where no camera was found): no judgement below
// applies to them, even where some pairs run parallel (the corners of a board); the caller judges the
// points' layout by what a click does through the camera (VantorCameraLayoutJudge.h) and whether they
// agree by each point's residual against it (VantorDisagreement.h).
// kOrientationFocalOpen as above (valid 1): also where a free window holds the camera at an end but
// the lines leave the proportions open past it.
// kOrientationFocalContradicted, valid 0, `result` at the fixed focal distance: a fixed focal distance
// (a window without width or step) outside the region of the lines' own cameras (the focal distance
// free), and more than 5 % beyond it; VantorCadentiFocalEstimate gives the lines' own.
// kOrientationNoRealCamera, valid 0, when no camera explains the lines within the bound and the
// vanishing points of two perpendicular directions admit no real camera (f^2 <= 0), neither
// direction's lines could be drawn parallel within the bound, and each direction's lines meet in their
// vanishing point within it (else the lines disagree: kFailed).
// kFailed with the best values but valid 0 when the cycles ran out, no grid point gave a finite error, the
// segments deviate from every camera beyond the bound (inconsistent lines, a mirrored object frame; never
// where the closed form or a camera found explains them within it), or a free focal window holds the camera
// on one of its ends where the lines' own camera lies past it and a camera past the end explains them
// within the bound: the camera on the end explains them outside the region (or not within the bound), the
// cameras past the end in the region give the area more than 1 % out of its shape (an answer held there is
// the window's, not the lines'), or, for control points, the lines' own lies past the end at all. Then, and
// only then, the result's focal distance is exactly that end (VantorFocalOnWindowEnd).
//
// `progress`, where given, hears the share of the search done (0 to 100, never falling) with `user`
// at every cycle of the grid and every run of the polish, at every focal distance of a grid's pass and
// (100) at the end: an answer of 0 stops the search, which then answers kNo with valid 0.
int32_t VantorCalcOmFiKaFromCadentiOld(TVantorMathRectifCalcParms* parms, double pixelSize = 0.0,
                                       TVantorProgressProc progress = nullptr, void* user = nullptr,
                                       TSegmentsKind kind = TSegmentsKind::kVanishingLines);
// The focal distance the segments imply in closed form: from the least-squares vanishing points of two
// perpendicular target directions with two segments or more each (the points nearest to the end
// points' lines through them, f^2 = -(v1 . v2), the principal point on the optical axis), or, where the
// segments have no such pair (pairs of control points), from the plane's homography through five
// segments or more. kOk with *outFocal; kFailed, *outFocal 0, when there is none or it is imaginary;
// kInvalidArg for a short record, fewer than 2 segments, a null or short segment or a null out;
// kOutOfMemory.
int32_t VantorCadentiFocalEstimate(const TVantorMathRectifCalcParms* parms, double* outFocal);
// The end points' noise the segments show, in pixels (`pixelSize` metres a pixel, > 0): from the
// scatter of each perpendicular group of three or more about its least-squares vanishing point (each
// end point's distance from the line through that point that fits its segment best, over the group's
// lines less 2), never under half a pixel; one pixel where no group has three lines. Segments
// whose lines coincide within 3 pixels (a line drawn twice, or one edge drawn in pieces) count as one
// line. kOk with *outNoisePixels; kInvalidArg for a short record, fewer than 2 segments, a null or
// short segment, a non-positive or non-finite pixel size or a null out; kOutOfMemory.
int32_t VantorCadentiNoisePixels(const TVantorMathRectifCalcParms* parms, double pixelSize, double* outNoisePixels);
// After a search answered kFailed: whether the window held the camera at one of its ends, that is the
// focal window is free (a width and a step) and the result's focal distance is exactly focalMin or
// focalMax. False for a null or short record.
bool VantorFocalOnWindowEnd(const TVantorMathRectifCalcParms* parms);
// Iterative linear least-squares fit of the matrix entries (focal distance fixed at 0.05). kFailed for
// a singular system or a matrix without finite angles; kInvalidArg as the grid search.
int32_t VantorCalcOmFiKaFromCadentiNew(TVantorMathRectifCalcParms* parms);

} // namespace VantorLib
