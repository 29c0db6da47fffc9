#include "VantorLib/VantorGeoref.h"

#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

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

// True when every point lies within 1e-9 of the points' spread from their principal axis. In
// ordinary coordinates such points rarely give an exact zero pivot, and the fit through them would
// come out wild but valid.
bool OnOneLine(const TDirection& d) {
  double mx = 0, my = 0;
  for (uint32_t i = 0; i < d.count; ++i) mx += d.x[i], my += d.y[i];
  mx /= d.count, my /= d.count;
  double sxx = 0, sxy = 0, syy = 0;
  for (uint32_t i = 0; i < d.count; ++i) {
    const double dx = d.x[i] - mx, dy = d.y[i] - my;
    sxx += dx * dx, sxy += dx * dy, syy += dy * dy;
  }
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  const double c = std::cos(angle), s = std::sin(angle);
  double along = 0, across = 0;
  for (uint32_t i = 0; i < d.count; ++i) {
    const double dx = d.x[i] - mx, dy = d.y[i] - my;
    along = std::max(along, std::fabs(dx * c + dy * s));
    across = std::max(across, std::fabs(dy * c - dx * s));
  }
  return across <= 1e-9 * along;
}

// The n x n system of a direction (row-major) and its two right-hand sides (u and v interleaved).
void BuildSystem(const TDirection& d, uint32_t n, double* a, double* b) {
  double t[10];
  if (d.count == n) {
    for (uint32_t i = 0; i < n; ++i) {
      Terms(d.x[i], d.y[i], t);
      std::copy_n(t, n, a + i * n);
      b[2 * i] = d.u[i], b[2 * i + 1] = d.v[i];
    }
    return;
  }
  std::fill_n(a, n * n, 0.0);
  std::fill_n(b, 2 * n, 0.0);
  for (uint32_t i = 0; i < d.count; ++i) {
    Terms(d.x[i], d.y[i], t);
    for (uint32_t j = 0; j < n; ++j) {
      for (uint32_t k = j; k < n; ++k) a[j * n + k] += t[j] * t[k];
      b[2 * j] += t[j] * d.u[i], b[2 * j + 1] += t[j] * d.v[i];
    }
  }
  for (uint32_t j = 0; j < n; ++j) {
    for (uint32_t k = 0; k < j; ++k) a[j * n + k] = a[k * n + j];
  }
}

// Reduced Gauss-Jordan elimination on both right-hand sides; a later row takes the pivot only when
// strictly larger. False for an exact zero pivot.
bool Eliminate(uint32_t n, double* a, double* b) {
  for (uint32_t col = 0; col < n; ++col) {
    uint32_t pivot = col;
    for (uint32_t r = col + 1; r < n; ++r) {
      if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
    }
    if (a[pivot * n + col] == 0.0) return false;
    if (pivot != col) {
      std::swap_ranges(a + pivot * n, a + pivot * n + n, a + col * n);
      std::swap(b[2 * pivot], b[2 * col]);
      std::swap(b[2 * pivot + 1], b[2 * col + 1]);
    }
    const double* p = a + col * n;
    for (uint32_t r = 0; r < n; ++r) {
      if (r == col) continue;
      double* row = a + r * n;
      const double factor = row[col] / p[col];
      for (uint32_t k = col; k < n; ++k) row[k] -= factor * p[k];
      b[2 * r] -= factor * b[2 * col];
      b[2 * r + 1] -= factor * b[2 * col + 1];
    }
  }
  return true;
}

double Evaluate(const double* c, uint32_t order, double x, double y);

// Centre and scale of a coordinate set: (v - centre) / scale lies within [-1, 1].
struct TScaling {
  double cx, cy, scale;
};

TScaling ScalingOf(const double* x, const double* y, uint32_t count) {
  double cx = 0, cy = 0;
  for (uint32_t i = 0; i < count; ++i) cx += x[i] / count, cy += y[i] / count;
  double scale = 0;
  for (uint32_t i = 0; i < count; ++i) scale = std::max({scale, std::fabs(x[i] - cx), std::fabs(y[i] - cy)});
  return {cx, cy, scale > 0 ? scale : 1.0};
}

// The coefficients of the raw monomials of sum c[k] T_k((x - cx) / s, (y - cy) / s), times `factor`,
// added to raw: each (x')^i (y')^j expands binomially.
void ExpandInto(const double* c, uint32_t order, const TScaling& from, double factor, double* raw) {
  constexpr double kBinomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (uint32_t degree = 0; degree <= order; ++degree) {
    for (uint32_t j = 0; j <= degree; ++j) {
      const uint32_t i = degree - j;
      const double coefficient = c[degree * (degree + 1) / 2 + j] * factor / std::pow(from.scale, degree);
      for (uint32_t p = 0; p <= i; ++p) {
        for (uint32_t q = 0; q <= j; ++q) {
          const double shift = std::pow(-from.cx, i - p) * std::pow(-from.cy, j - q);
          raw[(p + q) * (p + q + 1) / 2 + q] += coefficient * kBinomial[i][p] * kBinomial[j][q] * shift;
        }
      }
    }
  }
}

// Fits in centred and scaled coordinates of both planes, where the normal equations stay well
// conditioned at any offset, and expands the result back into the raw monomials the record holds.
// `tolerance` is what the expanded record may miss the fit by on the control points, in the target
// plane's units: at large offsets an order-3 record cancels more digits than a double has.
int32_t FitDirection(const TDirection& d, uint32_t order, double tolerance, double* cu, double* cv) {
  const uint32_t n = TermCount(order);
  if (d.count < n) return kGeorefTooFewPoints;
  if (OnOneLine(d)) return kGeorefSingular;
  Toolra::TMakeAllocSafe allocSafe;
  const std::unique_ptr<double[]> memory(Toolra::NewArrayNoThrow<double>(n * n + 2 * n + 4 * d.count));
  if (memory == nullptr) return kGeorefNoMemory;
  double* a = memory.get();
  double* b = a + n * n;
  double* scaled = b + 2 * n;
  const TScaling from = ScalingOf(d.x, d.y, d.count), to = ScalingOf(d.u, d.v, d.count);
  for (uint32_t i = 0; i < d.count; ++i) {
    scaled[i] = (d.x[i] - from.cx) / from.scale, scaled[d.count + i] = (d.y[i] - from.cy) / from.scale;
    scaled[2 * d.count + i] = (d.u[i] - to.cx) / to.scale, scaled[3 * d.count + i] = (d.v[i] - to.cy) / to.scale;
  }
  const TDirection normalised{d.count, scaled, scaled + d.count, scaled + 2 * d.count, scaled + 3 * d.count};
  BuildSystem(normalised, n, a, b);
  if (!Eliminate(n, a, b)) return kGeorefSingular;
  double su[10] = {}, sv[10] = {};
  for (uint32_t j = 0; j < n; ++j) {
    su[j] = b[2 * j] / a[j * n + j];
    sv[j] = b[2 * j + 1] / a[j * n + j];
  }
  std::fill_n(cu, 10, 0.0), std::fill_n(cv, 10, 0.0);
  cu[0] = to.cx, cv[0] = to.cy;
  ExpandInto(su, order, from, to.scale, cu);
  ExpandInto(sv, order, from, to.scale, cv);
  for (uint32_t i = 0; i < d.count; ++i) {
    const double fitU = to.cx + to.scale * Evaluate(su, order, normalised.x[i], normalised.y[i]);
    const double fitV = to.cy + to.scale * Evaluate(sv, order, normalised.x[i], normalised.y[i]);
    if (!(std::fabs(Evaluate(cu, order, d.x[i], d.y[i]) - fitU) <= tolerance) ||
        !(std::fabs(Evaluate(cv, order, d.x[i], d.y[i]) - fitV) <= tolerance))
      return kGeorefRecordTooCoarse;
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
  const TDirection forward{p.count, p.srcX, p.srcY, p.dstX, p.dstY};
  const double pixel = ScalingOf(p.dstX, p.dstY, p.count).scale / ScalingOf(p.srcX, p.srcY, p.count).scale;
  if (const int32_t code = FitDirection(forward, order, kGeorefTolerancePixels * pixel, out->fwdX, out->fwdY);
      code != kGeorefOk)
    return code;
  const TDirection inverse{p.count, p.dstX, p.dstY, p.srcX, p.srcY};
  if (const int32_t code = FitDirection(inverse, order, kGeorefTolerancePixels, out->invX, out->invY); code != kGeorefOk)
    return code;
  out->valid = 1;
  return kGeorefOk;
}

const char* RM_GeorefMessage(int32_t code) {
  switch (code) {
    case kGeorefTooFewPoints: return "Too few control points for the order of the polynomial: add points or lower the order.";
    case kGeorefSingular: return "The control points fix no polynomial (they lie on one line): spread them over the image.";
    case kGeorefNoMemory: return "Not enough memory for the polynomial fit.";
    case kGeorefInvalidArg: return "Invalid control points or order of the polynomial.";
    case kGeorefRecordTooCoarse:
      return "The polynomial's coefficients cannot hold this fit at these coordinates: choose a lower order, or "
             "coordinates nearer the origin.";
    default: return "";
  }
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
