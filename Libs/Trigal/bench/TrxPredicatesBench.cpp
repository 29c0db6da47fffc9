// Cost per call of the orientation and in-circle tests on random input (the first stage decides)
// and on nearly degenerate input (the adaptive stages run).
#include "Trigal/TrxPredicates.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Fundal::T_POINT2D;

constexpr size_t kPoints = 4096;

std::vector<T_POINT2D> RandomPoints() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<T_POINT2D> pts(kPoints);
  for (T_POINT2D& p : pts)
    p = {unit(rng), unit(rng)};
  return pts;
}

double Ulps(double v, int n) {
  for (; n > 0; --n)
    v = std::nextafter(v, INFINITY);
  for (; n < 0; ++n)
    v = std::nextafter(v, -INFINITY);
  return v;
}

// Triples (a, b, c): a and b far out on either side of the origin, c their exact midpoint
// nudged by an ulp or two, so that the plain extended evaluation cannot decide.
std::vector<T_POINT2D> NearlyCollinearPoints() {
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> nudge(-2, 2);
  std::vector<T_POINT2D> pts(kPoints);
  for (size_t i = 0; i + 2 < kPoints; i += 3) {
    const T_POINT2D a{std::ldexp(unit(rng), 20), std::ldexp(unit(rng), 20)};
    const T_POINT2D b{-a.x + unit(rng), -a.y + unit(rng)};
    pts[i] = a;
    pts[i + 1] = b;
    pts[i + 2] = {Ulps((a.x + b.x) / 2, nudge(rng)), Ulps((a.y + b.y) / 2, nudge(rng))};
  }
  return pts;
}

// Quadruples: three exact points of a large circle through the origin and a fourth one on it
// near the origin, nudged by an ulp or two.
std::vector<T_POINT2D> NearlyCocircularPoints() {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> nudge(-2, 2);
  const double m = 256, radius = 25 * m;
  std::vector<T_POINT2D> pts(kPoints);
  for (size_t i = 0; i + 3 < kPoints; i += 4) {
    pts[i] = {24 * m, 32 * m};
    pts[i + 1] = {-20 * m, 40 * m};
    pts[i + 2] = {7 * m, 49 * m};
    const double x = unit(rng), q = x / radius;
    pts[i + 3] = {x, Ulps(x * q / 2 * (1 + q * q / 4), nudge(rng))};
  }
  return pts;
}

void Orient2d(benchmark::State& state, std::vector<T_POINT2D> (*make)()) {
  const std::vector<T_POINT2D> pts = make();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Trigal::PtOrientation(&pts[i], &pts[i + 1], &pts[i + 2]));
    i = i + 3 < kPoints - 3 ? i + 3 : 0;
  }
}

void InCircle(benchmark::State& state, std::vector<T_POINT2D> (*make)()) {
  const std::vector<T_POINT2D> pts = make();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Trigal::InCircleTest(&pts[i], &pts[i + 1], &pts[i + 2], &pts[i + 3]));
    i = i + 4 < kPoints - 4 ? i + 4 : 0;
  }
}

BENCHMARK_CAPTURE(Orient2d, Random, RandomPoints);
BENCHMARK_CAPTURE(Orient2d, NearlyCollinear, NearlyCollinearPoints);
BENCHMARK_CAPTURE(InCircle, Random, RandomPoints);
BENCHMARK_CAPTURE(InCircle, NearlyCocircular, NearlyCocircularPoints);

} // namespace
