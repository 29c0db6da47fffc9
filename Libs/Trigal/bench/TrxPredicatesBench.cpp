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

// Triples (p, q, r) with r on the line through p and q up to rounding.
std::vector<T_POINT2D> NearlyCollinearPoints() {
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<T_POINT2D> pts(kPoints);
  for (size_t i = 0; i + 2 < kPoints; i += 3) {
    const T_POINT2D a{unit(rng), unit(rng)}, b{unit(rng), unit(rng)};
    const double t = unit(rng);
    pts[i] = a;
    pts[i + 1] = b;
    pts[i + 2] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  }
  return pts;
}

// Quadruples on one circle up to rounding.
std::vector<T_POINT2D> NearlyCocircularPoints() {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  std::vector<T_POINT2D> pts(kPoints);
  for (T_POINT2D& p : pts) {
    const double a = angle(rng);
    p = {0.3 + 0.7 * std::cos(a), -0.1 + 0.7 * std::sin(a)};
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
