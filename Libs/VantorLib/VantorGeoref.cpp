#include "VantorLib/VantorGeoref.h"

#include "Matrix/TGivensLeastSquares.h"
#include "Matrix/TPlaneScaling.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace VantorLib {

namespace {

constexpr uint32_t TermCount(uint32_t order) { return (order + 1) * (order + 2) / 2; }

void Terms(double x, double y, double (&t)[10]) {
  const double xx = x * x, yy = y * y;
  const double terms[10] = {1.0, x, y, xx, x * y, yy, xx * x, xx * y, x * yy, yy * y};
  std::copy(std::begin(terms), std::end(terms), t);
}

// One direction of a fit: from the points (x, y) to the values (u, v).
struct TDirection {
  uint32_t count;
  const double* x;
  const double* y;
  const double* u;
  const double* v;
};

bool AllFinite(const double* values, uint32_t count) {
  return std::all_of(values, values + count, [](double d) { return std::isfinite(d); });
}

double Evaluate(const double* c, uint32_t order, double x, double y);

using MtxLib::TGivensLeastSquares;
using TScaling = MtxLib::TPlaneScaling;

TScaling ScalingOf(const double* x, const double* y, uint32_t count) {
  return MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return Fundal::T_POINT2D{x[i], y[i]}; });
}

// True when the points lie within 1 % of their spread of the two lines nearest to the conic
// c0 + c1 x + c2 y + c3 x^2 + c4 xy + c5 y^2 = 0 (scaled coordinates): its matrix without its smallest
// eigenvalue, a a^T - b b^T when the other two differ in sign, is the line pair (a + b)(a - b).
bool NearTwoLines(const double (&c)[6], const TDirection& d, const TScaling& from) {
  const double m[9] = {c[3], c[4] / 2, c[1] / 2, c[4] / 2, c[5], c[2] / 2, c[1] / 2, c[2] / 2, c[0]};
  double sigma[3], v[9];
  MtxLib::SmallSingularValues(m, 3, sigma, v);
  auto eigenvalue = [&](int k) {
    const double* e = v + 3 * k;
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += e[i] * (m[3 * i] * e[0] + m[3 * i + 1] * e[1] + m[3 * i + 2] * e[2]);
    return sum;
  };
  const double l0 = eigenvalue(0), l1 = eigenvalue(1);
  if (!(l0 * l1 < 0)) return false;  // a point, or nothing real
  double lines[2][3];
  for (int i = 0; i < 3; ++i) {
    const double a = std::sqrt(std::fabs(l0)) * v[i], b = std::sqrt(std::fabs(l1)) * v[3 + i];
    lines[0][i] = a + b, lines[1][i] = a - b;
  }
  double sum = 0;
  for (uint32_t i = 0; i < d.count; ++i) {
    const double x = from.X(d.x[i]), y = from.Y(d.y[i]);
    double nearest = HUGE_VAL;
    for (const auto& l : lines) {
      const double normal = std::hypot(l[0], l[1]);  // 0: the line at infinity, near no point
      if (normal > 0) nearest = std::min(nearest, std::fabs(l[0] * x + l[1] * y + l[2]) / normal);
    }
    sum += nearest * nearest;
  }
  return std::sqrt(sum / d.count) <= 0.01;
}

// The layout that leaves the points' fit of `order` free (its condition `condition` above the limit),
// named by the lowest order whose own design matrix is as badly conditioned: above that order's limit,
// or as far above a good spread as this one is (a band thin enough to spoil order 3 spoils order 1 in
// proportion, its condition growing as the band's width to the power of the order).
int32_t LayoutCode(const TGivensLeastSquares& system, uint32_t order, double condition, const TDirection& d,
                   const TScaling& from) {
  uint32_t degree = 1;
  for (; degree < order; ++degree) {
    const double lower = system.Condition(TermCount(degree));
    if (lower > kGeorefMaxCondition[degree] || lower >= 0.6 * std::pow(condition, double(degree) / order))
      break;
  }
  if (degree == 1) return kGeorefSingular;
  if (degree == 3) return kGeorefNearCubic;
  double sigma[6], conic[6];
  system.SingularValues(6, sigma, conic);
  return NearTwoLines(conic, d, from) ? kGeorefNearTwoLines : kGeorefNearConic;
}

// A failure of the record's range: kGeorefTooSmall when either plane's coordinates all lie within one
// unit of the origin (their closeness, not their size, leaves the doubles' range), else `code`.
int32_t RangeCode(const TScaling& from, const TScaling& to, int32_t code) {
  const auto small = [](const TScaling& s) { return std::max({std::fabs(s.cx), std::fabs(s.cy), s.scale}) < 1; };
  return small(from) || small(to) ? kGeorefTooSmall : code;
}

// Fits in centred and scaled coordinates of both planes, where the system stays well conditioned at
// any offset, and expands the result back into the raw monomials the record holds. `tolerance` is
// what the expanded record may miss the fit by on the control points, in the target plane's units: at
// large offsets an order-3 record cancels more digits than a double has. `from` and `to` are the
// scalings of the direction's two planes.
int32_t FitDirection(const TDirection& d, const TScaling& from, const TScaling& to, uint32_t order, double tolerance,
                     double* cu, double* cv) {
  const uint32_t n = TermCount(order);
  if (d.count < n) return kGeorefTooFewPoints;
  Toolra::TMakeAllocSafe allocSafe;
  const std::unique_ptr<TGivensLeastSquares> system(Toolra::NewNoThrow<TGivensLeastSquares>(n));
  if (system == nullptr) return kGeorefNoMemory;
  if (!from.Finite() || !to.Finite()) return kGeorefNotFinite;
  double t[10];
  for (uint32_t i = 0; i < d.count; ++i) {
    Terms(from.X(d.x[i]), from.Y(d.y[i]), t);
    system->AddRow(t, {to.X(d.u[i]), to.Y(d.v[i])});
  }
  if (const double condition = system->Condition(n); !(condition <= kGeorefMaxCondition[order]))
    return LayoutCode(*system, order, condition, d, from);
  double su[10] = {}, sv[10] = {};
  if (!system->Solve(0, su) || !system->Solve(1, sv)) return kGeorefSingular;
  std::fill_n(cu, 10, 0.0), std::fill_n(cv, 10, 0.0);
  cu[0] = to.cx, cv[0] = to.cy;
  MtxLib::ExpandCentredPolynomial(su, order, from, to.scale, cu);
  MtxLib::ExpandCentredPolynomial(sv, order, from, to.scale, cv);
  if (!AllFinite(cu, 10) || !AllFinite(cv, 10)) {
    std::fill_n(cu, 10, 0.0), std::fill_n(cv, 10, 0.0);
    return RangeCode(from, to, kGeorefNotFinite);
  }
  for (uint32_t i = 0; i < d.count; ++i) {
    const double x = from.X(d.x[i]), y = from.Y(d.y[i]);
    const double fitU = to.cx + to.scale * Evaluate(su, order, x, y);
    const double fitV = to.cy + to.scale * Evaluate(sv, order, x, y);
    const double u = Evaluate(cu, order, d.x[i], d.y[i]), v = Evaluate(cv, order, d.x[i], d.y[i]);
    // Terms past the double range at the control points: the record could map none of them.
    if (!std::isfinite(u) || !std::isfinite(v)) return RangeCode(from, to, kGeorefNotFinite);
    if (!(std::fabs(u - fitU) <= tolerance) || !(std::fabs(v - fitV) <= tolerance))
      return RangeCode(from, to, kGeorefRecordTooCoarse);
  }
  return kGeorefOk;
}

bool ValidArguments(const RM_ControlPointsSet* points, uint32_t order, const RM_RectifyEqCoeffs* out) {
  if (points == nullptr || out == nullptr || order < 1 || order > 3) return false;
  if (points->count == 0) return true;
  for (const double* values : {points->srcX, points->srcY, points->dstX, points->dstY}) {
    if (values == nullptr || !AllFinite(values, points->count)) return false;
  }
  return true;
}

double Evaluate(const double* c, uint32_t order, double x, double y) {
  double value = c[0] + c[1] * x + c[2] * y;
  if (order < 2) return value;
  const double xx = x * x, yy = y * y;
  value += c[3] * xx + c[4] * (x * y) + c[5] * yy;
  if (order < 3) return value;
  return value + c[6] * (xx * x) + c[7] * (xx * y) + c[8] * (x * yy) + c[9] * (yy * y);
}

}  // namespace

int32_t RM_ComputeGeorefEquations(const RM_ControlPointsSet* points, uint32_t order,
                                  RM_RectifyEqCoeffs* out) {
  if (!ValidArguments(points, order, out)) return kGeorefInvalidArg;
  std::memset(out, 0, sizeof(*out));
  out->order = order;
  const RM_ControlPointsSet& p = *points;
  // The first plane holds pixels: the record must hold both fits to a hundredth of one, in the second
  // plane's units a hundredth of the ratio of the planes' spreads.
  const TScaling src = ScalingOf(p.srcX, p.srcY, p.count), dst = ScalingOf(p.dstX, p.dstY, p.count);
  const TDirection forward{p.count, p.srcX, p.srcY, p.dstX, p.dstY};
  const double pixel = dst.scale / src.scale;
  if (const int32_t code = FitDirection(forward, src, dst, order, kGeorefTolerancePixels * pixel, out->fwdX, out->fwdY);
      code != kGeorefOk)
    return code;
  const TDirection inverse{p.count, p.dstX, p.dstY, p.srcX, p.srcY};
  if (const int32_t code = FitDirection(inverse, dst, src, order, kGeorefTolerancePixels, out->invX, out->invY);
      code != kGeorefOk)
    return code;
  out->valid = 1;
  return kGeorefOk;
}

const char* RM_GeorefMessage(int32_t code) {
  switch (code) {
    case kGeorefTooFewPoints: return "Too few control points for the order of the polynomial: add points or lower the order.";
    case kGeorefSingular:
      return "The control points lie on or near one line, so they fix no polynomial across it: spread them over "
             "the image.";
    case kGeorefNoMemory: return "Not enough memory for the polynomial fit.";
    case kGeorefInvalidArg: return "Invalid control points or order of the polynomial.";
    case kGeorefRecordTooCoarse:
      return "The polynomial's coefficients cannot hold this fit at these coordinates: choose a lower order, or "
             "coordinates nearer the origin.";
    case kGeorefNearTwoLines:
      return "The control points lie near two lines (or in one row with a point or two beside it), so they cannot "
             "fix a polynomial of order 2 or 3: spread them over the image, or choose order 1.";
    case kGeorefNearConic:
      return "The control points lie near one circle or other conic, so they cannot fix a polynomial of order 2 or "
             "3: add points inside and outside it, or choose order 1.";
    case kGeorefNearCubic:
      return "The control points lie near one curve of the third degree, so they cannot fix a polynomial of order "
             "3: spread them over the image, or choose order 1 or 2.";
    case kGeorefNotFinite:
      return "The control points' coordinates are too large for the polynomial's numbers at this order: move them "
             "nearer the origin, or choose a lower order.";
    case kGeorefTooSmall:
      return "The control points' coordinates are too small for the polynomial's numbers at this order (they all lie "
             "within one unit of the origin): give them in a smaller unit, or choose a lower order.";
    default: return "";
  }
}

bool RM_CoefficientsFinite(const RM_RectifyEqCoeffs& coeffs) {
  for (const double* set : {coeffs.fwdX, coeffs.fwdY, coeffs.invX, coeffs.invY}) {
    if (!AllFinite(set, 10)) return false;
  }
  return true;
}

int32_t RM_Georef(double x, double y, double* outX, double* outY, const RM_RectifyEqCoeffs* coeffs,
                  uint32_t forward) {
  if (outX == nullptr || outY == nullptr || coeffs == nullptr || coeffs->valid == 0 || coeffs->order < 1 ||
      coeffs->order > 3) {
    return kGeorefInvalidArg;
  }
  const double* cx = forward != 0 ? coeffs->fwdX : coeffs->invX;
  const double* cy = forward != 0 ? coeffs->fwdY : coeffs->invY;
  *outX = Evaluate(cx, coeffs->order, x, y);
  *outY = Evaluate(cy, coeffs->order, x, y);
  return kGeorefOk;
}

}  // namespace VantorLib
