// The orientation and in-circle tests the system calls (PtOrientation, InCircleTest) against CGAL's
// Epick predicates on the same points: random points, where the first stage decides, and exactly
// cocircular or nearly cocircular points at large coordinates, where the exact stages run. Every
// sign is compared; a disagreement ends the program with status 1.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "ComparisonTiming.h"
#include "PredicateInputs.h"
#include "Trigal/TrxPredicates.h"

namespace {

using Fundal::T_POINT2D;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = K::Point_2;

constexpr size_t kPoints = 1 << 12;
constexpr int kCalls = 1 << 22; // per timed run

struct Workload {
  std::vector<T_POINT2D> ours;
  std::vector<Point> peer;
};

Workload Make(const std::vector<T_POINT2D>& pts) {
  Workload w{pts, {}};
  for (const T_POINT2D& p : pts) w.peer.emplace_back(p.x, p.y);
  return w;
}

Workload RandomPoints() { return Make(Trigal::BenchInputs::RandomPoints(kPoints)); }

// Quadruples of integer points on one circle of radius 5 * 13 * 17 * 29 about (2^30, -2^30): every
// quadruple is exactly cocircular. With `nudge` the fourth point moves by one unit in the last place,
// just inside or outside.
Workload CocircularPoints(bool nudge) {
  const long r = 5 * 13 * 17 * 29;
  std::vector<T_POINT2D> onCircle;
  for (long x = -r; x <= r; ++x) {
    const long y2 = r * r - x * x;
    const long y = std::lround(std::sqrt(static_cast<double>(y2)));
    if (y * y == y2) {
      onCircle.push_back({static_cast<double>(x), static_cast<double>(y)});
      if (y != 0) onCircle.push_back({static_cast<double>(x), static_cast<double>(-y)});
    }
  }
  std::mt19937_64 rng(2);
  std::vector<T_POINT2D> pts(kPoints);
  const double cx = 0x1p30, cy = -0x1p30;
  for (size_t i = 0; i < kPoints; ++i) {
    const T_POINT2D& p = onCircle[rng() % onCircle.size()];
    pts[i] = {cx + p.x, cy + p.y};
    if (nudge && i % 4 == 3) {
      double& c = rng() % 2 ? pts[i].x : pts[i].y;
      c = std::nextafter(c, rng() % 2 ? INFINITY : -INFINITY);
    }
  }
  return Make(pts);
}

// Calls f(i) for kCalls windows i, i + 1, ... into the points and sums the answers.
template <class F>
double Sweep(size_t stride, F&& f) {
  double sum = 0;
  size_t i = 0;
  for (int call = 0; call < kCalls; ++call) {
    sum += f(i);
    i = i + stride + 1 < kPoints - stride ? i + stride + 1 : 0;
  }
  return sum;
}

// Each entry answers what its caller gets: our orientation value, the peer's orientation sign; our
// in-circle answer (0 inside), the peer's side of the circle. Sign() reduces both to one form.
double Orientation(const Workload& w, size_t i) {
  return Trigal::PtOrientation(&w.ours[i], &w.ours[i + 1], &w.ours[i + 2]);
}
double PeerOrientation(const Workload& w, size_t i) {
  return static_cast<double>(CGAL::orientation(w.peer[i], w.peer[i + 1], w.peer[i + 2]));
}
double InCircle(const Workload& w, size_t i) {
  return Trigal::InCircleTest(&w.ours[i], &w.ours[i + 1], &w.ours[i + 2], &w.ours[i + 3]) == 0 ? 1 : -1;
}
double PeerInCircle(const Workload& w, size_t i) {
  return static_cast<double>(CGAL::side_of_oriented_circle(w.peer[i], w.peer[i + 1], w.peer[i + 2], w.peer[i + 3]));
}
double OrientationSign(const Workload& w, size_t i) {
  return Trigal::PtOrientationSign(&w.ours[i], &w.ours[i + 1], &w.ours[i + 2]);
}
int Sign(double v) { return (v > 0) - (v < 0); }

// Times ours against the peer and checks that every answer agrees in sign; an in-circle answer of 1
// (on or outside) stands for both the peer's zero and its negative side.
bool Compare(const char* name, const Workload& w, size_t stride, double (*ours)(const Workload&, size_t),
             double (*peer)(const Workload&, size_t)) {
  long disagreements = 0;
  const bool inCircle = ours == InCircle;
  for (size_t i = 0; i + stride < kPoints; i += stride + 1) {
    const int o = Sign(ours(w, i)), p = Sign(peer(w, i));
    disagreements += inCircle ? (o > 0) != (p > 0) : o != p;
  }
  volatile double sink = 0;
  const Trigal::Comparison::TMedians m = Trigal::Comparison::Measure(
      [&] { sink = sink + Sweep(stride, [&](size_t i) { return ours(w, i); }); },
      [&] { sink = sink + Sweep(stride, [&](size_t i) { return peer(w, i); }); });
  Trigal::Comparison::Report(name, {m.ours / kCalls, m.peer / kCalls}, 1e-9, "ns");
  if (disagreements != 0) std::printf("  %ld answers differ from the peer's\n", disagreements);
  return disagreements == 0;
}

} // namespace

int main() {
  const Workload random = RandomPoints();
  const Workload cocircular = CocircularPoints(false);
  const Workload nearTie = CocircularPoints(true);
  const Workload throughOrigin = Make(Trigal::BenchInputs::NearCircleThroughOrigin(kPoints));
  std::printf("median of %d runs of %d calls each, per call\n", Trigal::Comparison::kRepetitions, kCalls);
  bool same = Compare("PtOrientation, random points", random, 2, Orientation, PeerOrientation);
  same = Compare("PtOrientationSign, random points", random, 2, OrientationSign, PeerOrientation) && same;
  same = Compare("InCircleTest, random points", random, 3, InCircle, PeerInCircle) && same;
  same = Compare("InCircleTest, cocircular, coordinates 2^30", cocircular, 3, InCircle, PeerInCircle) && same;
  same = Compare("InCircleTest, an ulp off the circle, 2^30", nearTie, 3, InCircle, PeerInCircle) && same;
  same = Compare("InCircleTest, ulps off a circle, inexact", throughOrigin, 3, InCircle, PeerInCircle) && same;
  return same ? 0 : 1;
}
