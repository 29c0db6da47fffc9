// Offsetting cost versus ring size: a convex ring (the crossing search finds nothing) and a ring
// with narrow fingers whose inner offsets turn inside out (crossings found, classified and traced).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Trigal/TrxPolyOffset.h"

namespace {

constexpr double kPi = std::numbers::pi;

void SetVertex(Trigal::TPolyOffset& offset, uint32_t i, double radius, double angle, double distance) {
  const Fundal::T_POINT3D p{radius * std::cos(angle), radius * std::sin(angle), 0.0};
  offset.SetBasePolyPt(i, &p);
  offset.SetBasePolyOfs(i, distance);
}

// n vertices clockwise on a circle of radius 100.
void LoadConvexRing(Trigal::TPolyOffset& offset, uint32_t n) {
  offset.InitBasePoly(n, /*closed=*/1);
  for (uint32_t i = 0; i < n; ++i) SetVertex(offset, i, 100.0, -2 * kPi * i / n, 1.0);
}

// n / 8 fingers, 2.5 wide at the base and 2 at the tip, 30 long, four arc points between them;
// offset by 4 inwards every finger vanishes. The circle grows with the finger count, so the
// fingers stay about 150 apart and the crossings grow in number with n alone.
void LoadFingeredRing(Trigal::TPolyOffset& offset, uint32_t n) {
  const uint32_t fingers = n / 8;
  const double radius = 25.0 * std::max(fingers, 4u);
  offset.InitBasePoly(fingers * 8, /*closed=*/1);
  const double step = -2 * kPi / fingers;
  uint32_t i = 0;
  for (uint32_t f = 0; f < fingers; ++f) {
    const double phi = step * f;
    SetVertex(offset, i++, radius, phi + 1.25 / radius, 4.0);
    SetVertex(offset, i++, radius + 30, phi + 1.0 / (radius + 30), 4.0);
    SetVertex(offset, i++, radius + 30, phi - 1.0 / (radius + 30), 4.0);
    SetVertex(offset, i++, radius, phi - 1.25 / radius, 4.0);
    for (int j = 1; j <= 4; ++j) SetVertex(offset, i++, radius, phi + step * j / 5, 4.0);
  }
}

template <void (*Load)(Trigal::TPolyOffset&, uint32_t)>
void BM_Offset(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  Trigal::TPolyOffset offset;
  for (auto _ : state) {
    Load(offset, n); // also drops the previous run's result
    benchmark::DoNotOptimize(offset.Execute());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_Offset<LoadConvexRing>)
    ->Name("OffsetConvexRing")
    ->RangeMultiplier(4)
    ->Range(16, 131072)
    ->Complexity();
BENCHMARK(BM_Offset<LoadFingeredRing>)
    ->Name("OffsetFingeredRing")
    ->RangeMultiplier(4)
    ->Range(16, 131072)
    ->Complexity();

} // namespace
