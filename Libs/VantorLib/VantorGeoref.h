// Polynomial georeferencing: a bivariate polynomial of order 1, 2 or 3 between two planes, fitted to
// control points in both directions, and its evaluation. Unlike the library's interfaces these plain
// functions answer codes of their own (below).
//
// Terms of a point (x, y), in this order: 1, x, y, x^2, xy, y^2, x^3, x^2 y, x y^2, y^3. Order n uses
// the first (n + 1)(n + 2) / 2 of them; the other coefficients of a set are 0.
#pragma once

#include <cstdint>

namespace VantorLib {

inline constexpr int32_t kGeorefOk = 0;
inline constexpr int32_t kGeorefTooFewPoints = 1;  // fewer points than terms
inline constexpr int32_t kGeorefSingular = 2;      // the points lie on or near one line
inline constexpr int32_t kGeorefNoMemory = 3;
inline constexpr int32_t kGeorefInvalidArg = 4;
// The stored raw-monomial record cannot hold the fit: evaluated on the control points it misses the
// fit by more than kGeorefTolerancePixels, its terms cancelling more digits than a double holds. Fit a
// lower order, or move the coordinates nearer the origin.
inline constexpr int32_t kGeorefRecordTooCoarse = 5;
inline constexpr double kGeorefTolerancePixels = 0.01;
// The points lie near a curve on which a polynomial of the order can vanish, so they leave it free in
// some direction: near two lines (also one row of points with one or two beside it), near one circle
// or other conic, or near one curve of the third degree (order 3 only).
inline constexpr int32_t kGeorefNearTwoLines = 6;
inline constexpr int32_t kGeorefNearConic = 7;
inline constexpr int32_t kGeorefNearCubic = 8;
// The layout judge: the condition number of the design matrix of each order (the terms of the points
// centred on their mean and scaled into [-1, 1] by their largest deviation), above which the points
// cannot fix a polynomial of that order. Twice as many points as terms spread at random over a 3:2
// photo stay well below these (at most 17, 44 and 224 over 200 seeds); points of a 3000 x 2000 photo
// within 1 px of one line, two lines or a circle lie above them (at least 230, 675 and 1380). Between
// the two lie points in a strip (30 points in a 10:1 strip: about 18, 400 and 9000) and as many points
// as terms that happen to lie near a curve of the order; past the limits control-point noise is
// magnified a hundredfold and more across the photo.
inline constexpr double kGeorefMaxCondition[4] = {0, 50, 200, 500};
// The coordinates are so large that the stored record's terms overflow: a coefficient, or the record
// evaluated at a control point, would not be a finite number (order 1 near 1e308, order 3 past about
// 1e102).
inline constexpr int32_t kGeorefNotFinite = 9;
// The coordinates of a plane all lie so near the origin (within one unit) that the record's terms
// leave the double range: dividing by powers of their spread overflows the coefficients, or powers of
// the coordinates underflow at the control points (order 3 below spreads of about 1e-100).
inline constexpr int32_t kGeorefTooSmall = 10;

// The cause of a failing code and its remedy, for the user; an empty text for kGeorefOk or an unknown
// code.
const char* RM_GeorefMessage(int32_t code);

// The caller's control points: point i is (srcX[i], srcY[i]) on the first plane and (dstX[i],
// dstY[i]) on the second.
struct RM_ControlPointsSet {
  uint32_t count;
  const double* srcX;
  const double* srcY;
  const double* dstX;
  const double* dstY;
};

// A fitted mapping: fwd gives the second plane from the first, inv the first from the second.
struct RM_RectifyEqCoeffs {
  uint32_t valid;  // 1 after a complete fit of both directions
  uint32_t order;  // 1, 2 or 3
  double fwdX[10];
  double fwdY[10];
  double invX[10];
  double invY[10];
};
static_assert(sizeof(RM_RectifyEqCoeffs) == 328);

// Fits the forward and then the inverse mapping by least squares (an exact interpolation when there
// are as many points as terms) on coordinates centred and scaled per plane, so that offsets such as
// (5e5, 5e6) lose no digits, through Givens rotations of the scaled terms (the normal equations would
// square their condition); the result is expanded into the raw monomials the record holds.
// kGeorefInvalidArg, `out` untouched: null `points` or `out`, an order other than 1 to 3, a null
// coordinate array (count above 0) or a coordinate that is not finite.
// Otherwise `out` is cleared and gets the order; each direction then answers kGeorefTooFewPoints;
// when its source points' design matrix exceeds kGeorefMaxCondition of the order, the layout that
// leaves it free: kGeorefSingular (one line), kGeorefNearTwoLines, kGeorefNearConic or
// kGeorefNearCubic, named by the lowest order the points cannot fix (a band thin enough to spoil the
// order names one line); kGeorefNoMemory; or
// kGeorefNotFinite (a coefficient, or the record at a control point, not finite; `out` then holds no
// coefficient that is not finite);
// kGeorefRecordTooCoarse (the first plane in pixels: 0.01 of one, in the second plane the same
// through the ratio of the planes' spreads); either of these two is kGeorefTooSmall instead when a
// plane's coordinates all lie within one unit of the origin. The first failure is answered; a failed inverse keeps the
// forward sets, `valid` 0. kGeorefOk sets `valid` to 1. The caller's points are only read.
int32_t RM_ComputeGeorefEquations(const RM_ControlPointsSet* points, uint32_t order, RM_RectifyEqCoeffs* out);

// Whether every coefficient of the record is a finite number (a record holding another cannot map).
bool RM_CoefficientsFinite(const RM_RectifyEqCoeffs& coeffs);

// Evaluates one point with the forward sets (`forward` non-zero) or the inverse ones (0).
// kGeorefInvalidArg, outputs untouched: a null pointer, `valid` 0 or an order other than 1 to 3.
int32_t RM_Georef(double x, double y, double* outX, double* outY, const RM_RectifyEqCoeffs* coeffs,
                  uint32_t forward);

}  // namespace VantorLib
