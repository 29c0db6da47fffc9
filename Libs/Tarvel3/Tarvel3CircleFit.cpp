/*
 * Fits a circle to points by accumulating a 3 × 4 system of sums and solving it for D, E and F,
 * from which centre and radius follow. For a chain the points are generated twice from the start
 * and the steps: once to feed the sums, then again to measure each point's radial error against
 * the circle found. The caller's records are filled only when both passes are through.
 */
#include "Tarvel3/Tarvel3CircleFit.h"

#include "Matrix/TColVec.h"
#include "Matrix/TGenMtx.h"
#include "Tarvel3/ITarvelChainImp.h"
#include "Tarvel3/TDigitalLine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace Tarvel3 {

namespace {

constexpr int32_t kDone = 1;
constexpr int32_t kNotDone = 0;
constexpr uint32_t kMinFitSteps = 5;

// The x offset of 0 is handled apart, so the centre itself gets π/2, where atan2(0, 0) would give
// 0.
double AngleAbout(const Tarvel3CircleParms& circle, double x, double y) {
  const double dx = x - circle.centreX;
  const double dy = y - circle.centreY;
  if (dx == 0.0) return dy >= 0.0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  return std::atan2(dy, dx);
}

} // namespace

// -- The accumulator ----------------------------------------------------------------------

void TTarvel3CircleFit::Clear() {
  count_ = 0;
  for (auto& row : sums_) std::fill(std::begin(row), std::end(row), 0.0);
}

// Each row is the circle equation multiplied by x, y or 1, with the constant part moved to the
// right-hand side. The point (1, 2) has r2 = 5 and adds {1, 2, 1, -5}, {2, 4, 2, -10} and {1, 2,
// 1, -5}.
void TTarvel3CircleFit::AddPoint(double x, double y) {
  const double r2 = x * x + y * y;
  const double terms[3][4] = {{x * x, x * y, x, -r2 * x}, {x * y, y * y, y, -r2 * y}, {x, y, 1.0, -r2}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) sums_[row][column] += terms[row][column];
  }
  ++count_;
}

int32_t TTarvel3CircleFit::Solve(Tarvel3CircleParms* out) const {
  if (out == nullptr || count_ < 3) return kNotDone;
  double d = 0;
  double e = 0;
  double f = 0;
  try {
    MtxLib::TGenMtx a(3, 3);
    MtxLib::TColVec b(3);
    for (uint32_t row = 0; row < 3; ++row) {
      for (uint32_t column = 0; column < 3; ++column) a.At(row, column) = sums_[row][column];
      // Column 3 already carries the minus sign, so it is the right-hand side as it stands.
      b.At(row) = sums_[row][3];
    }
    MtxLib::TGenMtx reduced;
    const std::unique_ptr<MtxLib::TGenMtx> solution = MtxLib::TGenMtx::Solve(a, b, reduced);
    if (solution == nullptr) return kNotDone;
    d = solution->Get(0, 0);
    e = solution->Get(1, 0);
    f = solution->Get(2, 0);
  } catch (const std::bad_alloc&) {
    return kNotDone;
  }
  // This is four times the squared radius. D = -6, E = 0, F = 5 gives 36 - 20 = 16, hence centre
  // (3, 0) and radius √(16 / 4) = 2.
  const double discriminant = e * e + d * d - 4.0 * f;
  // Written as a negated comparison so that a NaN from the solution is refused too.
  if (!(discriminant > 0.0)) return kNotDone;
  *out = {d, e, f, -0.5 * d, -0.5 * e, std::sqrt(discriminant * 0.25)};
  return kDone;
}

// -- Free functions -----------------------------------------------------------------------

double AccumulateRadiusError2(uint32_t i, double previousMean, double x, double y, const Tarvel3CircleParms& circle) {
  return AccumulateRadiusError2Ex(i, previousMean, x, y, circle, nullptr);
}

double AccumulateRadiusError2Ex(uint32_t i, double previousMean, double x, double y,
                                const Tarvel3CircleParms& circle, double* error) {
  const double dx = x - circle.centreX;
  const double dy = y - circle.centreY;
  const double e = std::sqrt(dx * dx + dy * dy) - circle.radius;
  if (error != nullptr) *error = e;
  // The running mean needs no stored sum: with i = 2, a previous mean of 3 and e² = 6 the result
  // is 6/3 + 2·3/3 = 4.
  const double n = static_cast<double>(i) + 1.0;
  return e * e / n + static_cast<double>(i) * previousMean / n;
}

double CalcArcAperture(const Tarvel3CircleParms& circle, double x1, double y1, double x2, double y2,
                       double* angle1, double* angle2) {
  double a1 = AngleAbout(circle, x1, y1);
  double a2 = AngleAbout(circle, x2, y2);
  if (angle1 != nullptr) *angle1 = a1;
  if (angle2 != nullptr) *angle2 = a2;
  if (a1 < 0.0 || a2 < 0.0) {
    a1 += 2 * std::numbers::pi;
    a2 += 2 * std::numbers::pi;
  }
  return std::fabs(a1 - a2);
}

int32_t Tarvel3FitChain2Circle(ITarvelChain* chain, Tarvel3CircleParms* circle, Tarvel3CircleFitInfo* info) {
  // Zeroed before the argument check, so a record that was given is cleared even when the other
  // one is null.
  if (circle != nullptr) *circle = {};
  if (info != nullptr) *info = {};
  if (chain == nullptr || circle == nullptr || info == nullptr) return kNotDone;
  std::vector<uint8_t> scratch;
  const std::vector<uint8_t>* steps = nullptr;
  try {
    steps = ITarvelChainImp::StepsOf(chain, scratch);
  } catch (const std::bad_alloc&) {
    return kNotDone;
  }
  if (steps == nullptr || steps->size() < kMinFitSteps) return kNotDone;
  Fundal::T_IPOINT2D start{};
  chain->GetStartPt(&start);
  auto forEachPoint = [&](auto&& visit) {
    Fundal::T_IPOINT2D p = start;
    visit(p);
    for (const uint8_t step : *steps) visit(p = Moved(p, step));
  };

  TTarvel3CircleFit fit;
  forEachPoint([&](const Fundal::T_IPOINT2D& p) { fit.AddPoint(p.x, p.y); });
  Tarvel3CircleParms found{};
  if (fit.Solve(&found) != kDone) return kNotDone;

  // The extremes start beyond any ordinary distance, so the first point replaces them; at least
  // six points follow.
  Tarvel3CircleFitInfo quality{0.0, 1e30, -1e30, 1e30, -1e30, 0.0};
  uint32_t i = 0;
  forEachPoint([&](const Fundal::T_IPOINT2D& p) {
    double e = 0;
    quality.meanRadiusError2 = AccumulateRadiusError2Ex(i++, quality.meanRadiusError2, p.x, p.y, found, &e);
    // The error is distance minus radius, so adding the radius gives back the distance without a
    // second square root.
    quality.minDistance = std::min(quality.minDistance, found.radius + e);
    quality.maxDistance = std::max(quality.maxDistance, found.radius + e);
    quality.minAbsRadiusError = std::min(quality.minAbsRadiusError, std::fabs(e));
    quality.maxAbsRadiusError = std::max(quality.maxAbsRadiusError, std::fabs(e));
  });
  // Every step counts as a diagonal of length √2, even a straight one: 40 steps at radius 10 give
  // 56.57 / 62.83, about 0.9.
  quality.coverage = static_cast<double>(steps->size()) * std::numbers::sqrt2 / (2 * std::numbers::pi * found.radius);
  *circle = found;
  *info = quality;
  return kDone;
}

} // namespace Tarvel3
