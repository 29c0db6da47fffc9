// Cost per call of the orientation and in-circle tests on random input (the first stage decides)
// and on nearly degenerate input (the adaptive stages run).
#include "Trigal/TrxPredicates.h"

#include <benchmark/benchmark.h>

#include "PredicateInputs.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

using Fundal::T_POINT2D;
namespace BenchInputs = Trigal::BenchInputs;

constexpr size_t kPoints = 4096;

using BenchInputs::Ulps;

std::vector<T_POINT2D> RandomPoints() { return BenchInputs::RandomPoints(kPoints); }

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

std::vector<T_POINT2D> NearlyCocircularPoints() { return BenchInputs::NearCircleThroughOrigin(kPoints); }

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
