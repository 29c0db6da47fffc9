#include "VantorLib/VantorOrientationJudge.h"

#include "VantorLib/VantorSymmetricEigen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

// The first step (relative) along the focal distances from the best camera; each next one is twice
// as long, so that a window of any width is crossed in a few dozen steps.
constexpr double kFirstFocalStep = 0.01;
// How often the border of the allowance is halved towards, along the focal distances and along a
// turn of the angles.
constexpr int kBisections = 6;
// The largest turn (radians) of any angle tried from a camera: beyond it the sums are no quadratic.
constexpr double kLargestTurn = 0.6;
// The step of the angles' numerical derivatives.
constexpr double kAngleDelta = 1e-6;

// Unit ways in the axes of an ellipsoid: each axis both ways, and the diagonals of each pair.
constexpr double kHalfRoot = 0.70710678118654752;
constexpr std::array<double, 3> kWays[] = {
    {1, 0, 0},   {-1, 0, 0},  {0, 1, 0},   {0, -1, 0},  {0, 0, 1},   {0, 0, -1},
    {kHalfRoot, kHalfRoot, 0},  {kHalfRoot, -kHalfRoot, 0},  {-kHalfRoot, kHalfRoot, 0},  {-kHalfRoot, -kHalfRoot, 0},
    {kHalfRoot, 0, kHalfRoot},  {kHalfRoot, 0, -kHalfRoot},  {-kHalfRoot, 0, kHalfRoot},  {-kHalfRoot, 0, -kHalfRoot},
    {0, kHalfRoot, kHalfRoot},  {0, kHalfRoot, -kHalfRoot},  {0, -kHalfRoot, kHalfRoot},  {0, -kHalfRoot, -kHalfRoot}};

class TProportions {
public:
  // Cameras count when their sums lie within `budget`, and, where `past` is free, their focal distances
  // outside it.
  TProportions(const TLinesModel& model, TPolish& polish, const TCandidate& best, double budget, double threshold,
               const TFocalWindow& past = {0.0, 0.0, false})
      : model_(model), polish_(polish), best_(CameraOf(best)), corners_(model.Corners(best_)), budget_(budget),
        threshold_(threshold), past_(past) {}

  // Whether `c` counts and puts the lines' area out of the best camera's shape.
  bool Beyond(const TCandidate& c) const {
    return Counts(c) && c.error <= budget_ && Distortion(best_, CameraOf(c), corners_) > threshold_;
  }

  // Whether the angles can turn from `c` (polished at its focal distance) to a camera that does, every
  // way the sums allow: each axis of the ellipsoid of the sums' quadratic model within the allowance
  // left, and each pair's diagonals, checked on the true sums (halved towards the border where the
  // model promised too much).
  bool Turns(const TCandidate& c) const {
    if (!Counts(c)) return false; // the turns keep its focal distance
    if (Beyond(c)) return true;
    const double allowance = budget_ - c.error;
    std::array<std::vector<double>, 3> columns;
    if (!(allowance > 0.0) || !Derivatives(c, columns)) return false;
    TSymmetric<3> normal{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (uint32_t i = 0; i < model_.Count(); ++i) normal[a][b] += columns[a][i] * columns[b][i];
    const TEigen<3> eigen = SymmetricEigen<3>(normal);
    std::array<double, 3> reach; // along each axis, to the border of the allowance
    for (int k = 0; k < 3; ++k) reach[k] = eigen.values[k] > 0.0 ? std::sqrt(allowance / eigen.values[k]) : 1e3;
    for (const std::array<double, 3>& way : kWays) {
      std::array<double, 3> turn{};
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) turn[k] += way[a] * reach[a] * eigen.vectors[k][a];
      if (TurnsBeyond(c, turn)) return true;
    }
    return false;
  }

  // Whether the focal distances from the best camera one way (`sense` +1 up, -1 down) within `window`
  // reach a camera that does: the best angles at each, doubling the step while the sums allow, then
  // halving towards their border.
  bool AlongFocal(const TCandidate& best, const TFocalWindow& window, double sense) {
    TCandidate inside = best;
    double step = kFirstFocalStep;
    for (bool last = false; !last; step *= 2) {
      double f = inside.focal * std::exp(sense * step);
      if (f <= window.lo || f >= window.hi) f = sense > 0 ? window.hi : window.lo, last = true;
      if (f == inside.focal) return false;
      const TCandidate reached = AtFocal(inside, f);
      if (reached.error <= budget_) {
        if (Turns(reached)) return true;
        inside = reached;
        continue;
      }
      const TCandidate border = Border(inside, std::log(inside.focal), std::log(f), [&](const TCandidate& from, double t) {
        return AtFocal(from, std::exp(t));
      });
      return border.focal != inside.focal && Turns(border);
    }
    return false;
  }

private:
  bool Counts(const TCandidate& c) const { return !past_.free || c.focal < past_.lo || c.focal > past_.hi; }

  // The camera nearest the border of the budget found by halving t between lo (`inside`, within it) and
  // hi (beyond it) kBisections times; at(from, t) gives the camera at t from `from`, the last one within.
  template <class At>
  TCandidate Border(TCandidate inside, double lo, double hi, At&& at) const {
    for (int k = 0; k < kBisections; ++k) {
      const double middle = (lo + hi) / 2;
      const TCandidate c = at(inside, middle);
      if (c.error <= budget_) inside = c, lo = middle;
      else hi = middle;
    }
    return inside;
  }

  // The best angles at focal distance f, from those of `from`.
  TCandidate AtFocal(const TCandidate& from, double f) {
    return polish_.Run({from.omega, from.fi, from.kappa, f}, {f, f, false});
  }

  // The residuals' derivatives by the three angles at `c`, central differences.
  bool Derivatives(const TCandidate& c, std::array<std::vector<double>, 3>& columns) const {
    std::vector<double> plus(model_.Count()), minus(model_.Count());
    for (int k = 0; k < 3; ++k) {
      TCandidate up = c, down = c;
      (k == 0 ? up.omega : k == 1 ? up.fi : up.kappa) += kAngleDelta;
      (k == 0 ? down.omega : k == 1 ? down.fi : down.kappa) -= kAngleDelta;
      if (!model_.Residuals(CameraOf(up), plus.data()) || !model_.Residuals(CameraOf(down), minus.data())) return false;
      columns[k].resize(model_.Count());
      for (uint32_t i = 0; i < model_.Count(); ++i) columns[k][i] = (plus[i] - minus[i]) / (2 * kAngleDelta);
    }
    return true;
  }

  // The angles of `c` turned by `turn` (held within kLargestTurn), or by the largest part of it that
  // the sums allow.
  bool TurnsBeyond(const TCandidate& c, std::array<double, 3> turn) const {
    const double largest = std::max({std::abs(turn[0]), std::abs(turn[1]), std::abs(turn[2])});
    if (!(largest > 0.0)) return false;
    if (largest > kLargestTurn)
      for (double& t : turn) t *= kLargestTurn / largest;
    auto turned = [&](double part) {
      TCandidate t{c.omega + part * turn[0], c.fi + part * turn[1], c.kappa + part * turn[2], c.focal};
      t.error = model_.SumOfSquares(t);
      return t;
    };
    const TCandidate whole = turned(1.0);
    if (!(whole.error > budget_)) return Beyond(whole);
    return Beyond(Border(c, 0.0, 1.0, [&](const TCandidate&, double part) { return turned(part); }));
  }

  const TLinesModel& model_;
  TPolish& polish_;
  const TVantorMathCameraCalibration best_;
  const std::array<T_POINT2D, 4> corners_;
  const double budget_, threshold_;
  const TFocalWindow past_;
};

} // namespace

double Distortion(const TVantorMathCameraCalibration& camera, const TVantorMathCameraCalibration& moved,
                  const std::array<T_POINT2D, 4>& corners) {
  std::array<T_POINT2D, 4> a, b;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    VantorPhoto2Rectified(&corners[i], &a[i], &camera);
    VantorPhoto2Rectified(&corners[i], &b[i], &moved);
  }
  double lowest = kInfinity, highest = 0.0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    for (std::size_t j = i + 1; j < corners.size(); ++j) {
      const double scale = std::hypot(b[j].x - b[i].x, b[j].y - b[i].y) / std::hypot(a[j].x - a[i].x, a[j].y - a[i].y);
      if (!(scale > 0.0) || !std::isfinite(scale)) return kInfinity;
      lowest = std::min(lowest, scale), highest = std::max(highest, scale);
    }
  }
  return highest / lowest - 1;
}

bool LeavesProportionsOpen(const TLinesModel& model, TPolish& polish, const TFocalWindow& window,
                           const TCandidate& best, const std::vector<TCandidate>& found, double budget) {
  TProportions proportions(model, polish, best, budget, kSameShape);
  if (std::any_of(found.begin(), found.end(), [&](const TCandidate& c) { return proportions.Beyond(c); })) return true;
  if (proportions.Turns(best)) return true;
  return window.free && (proportions.AlongFocal(best, window, 1.0) || proportions.AlongFocal(best, window, -1.0));
}

bool ShapeChangesPastEnd(const TLinesModel& model, TPolish& polish, const TFocalWindow& window,
                         const TFocalWindow& wider, const TCandidate& best, const TCandidate& beyond, double budget) {
  TProportions proportions(model, polish, best, budget, kEndShape, window);
  const double sense = window.NearerEnd(best.focal) == window.hi ? 1.0 : -1.0;
  return proportions.Beyond(beyond) || proportions.AlongFocal(best, wider, sense);
}

bool Contradicts(const TLinesModel& model, const TCandidate& fixed, const TCandidate& free) {
  const double apart = std::abs(std::log(free.focal / fixed.focal));
  const double allowance = model.Allowance(kShapeParametersWithFocal);
  const double rise = fixed.error - free.error;
  if (!(rise > allowance) || !std::isfinite(apart)) return false;
  // Where the sums rise as the square of the focal distance's logarithm, the region's border lies
  // `apart` times the square root of allowance over rise from the lines' own.
  return apart * (1 - std::sqrt(allowance / rise)) > std::log(1.05);
}

} // namespace VantorLib
