// The judge of a fitted framing (JudgeFit), which the georeferencing wizard runs on every change of its
// control points: a similarity, an affine and a bilinear map fitted to 4 (5 for the bilinear), 8, 12 and
// 30 points spread over a 6000 x 4000 photo of a 12 m facade at a national grid's offset, with half a
// pixel of clicking (the points agree); and 8 and 30 points of which one is typed a metre off (they
// disagree, and the judge looks for the point whose removal makes the others agree).
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorLayoutJudge.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

using Fundal::T_POINT2D;

constexpr double kWidth = 6000, kHeight = 4000, kMetresPerPixel = 0.002;
constexpr const char* kModelNames[] = {"similarity", "affine", "", "bilinear"};

// The facade's map, turned a little; its axes mirrored (the world's y runs up) and of unequal scales
// under the affine and bilinear models, bent a little under the bilinear one.
T_POINT2D WorldOf(int32_t model, const T_POINT2D& p) {
  const double c = std::cos(0.1), s = std::sin(0.1), k = model == 3 ? 1e-10 : 0.0;
  const double yScale = model == 0 ? 1.0 : -1.03;
  return {5e5 + kMetresPerPixel * (c * p.x - s * yScale * p.y) + k * p.x * p.y,
          5e6 + kMetresPerPixel * (s * p.x + c * yScale * p.y) - k * p.x * p.y};
}

// The map of `model` fitted to `points` control points, the one at `slip` (past the last: none) typed a
// metre off in X.
Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> Fitted(int32_t model, int points, int slip) {
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> fit(new Pictal::IGfxRotoTransImp());
  fit->SetOption(0, model);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  std::normal_distribution<double> click(0, 0.5);
  for (int i = 0; i < points; ++i) {
    // The first four near the photo's corners, as a surveyor spreads them; the others anywhere.
    const T_POINT2D at = i < 4 ? T_POINT2D{i % 2 == 0 ? 0.1 : 0.9, i < 2 ? 0.1 : 0.9} : T_POINT2D{u(random), u(random)};
    const T_POINT2D truth{at.x * kWidth + click(random) * 20, at.y * kHeight + click(random) * 20};
    Pictal::GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    pair.first = {truth.x + click(random), truth.y + click(random)};
    pair.second = WorldOf(model, truth);
    if (i == slip) pair.second.x += 1.0;
    std::snprintf(pair.name, sizeof pair.name, "P%d", i + 1);
    fit->AddRefPoint(&pair, nullptr);
  }
  fit->Compute();
  return fit;
}

void Judge(benchmark::State& state, int32_t model, int points, int slip) {
  const Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> fit = Fitted(model, points, slip);
  const VantorLib::TPhotoBox photo{{0, 0}, {kWidth, kHeight}};
  int32_t reason = 0;
  for (auto _ : state) {
    const VantorLib::TFitVerdict verdict = VantorLib::JudgeFit(*fit, photo);
    reason = verdict.reason;
    benchmark::DoNotOptimize(reason);
  }
  state.counters["reason"] = reason;
}

// Judge/<model>/<points>/<agree|slip>.
[[maybe_unused]] const bool kRegistered = [] {
  for (const int32_t model : {0, 1, 3})
    for (const int points : {4, 8, 12, 30})
      for (const bool slipped : {false, true}) {
        if (slipped && points != 8 && points != 30) continue;
        const int count = model == 3 && points == 4 ? 5 : points;
        const std::string name = std::string("Judge/") + kModelNames[model] + "/" + std::to_string(count) +
                                 (slipped ? "/slip" : "/agree");
        benchmark::RegisterBenchmark(name.c_str(), [model, count, slipped](benchmark::State& s) {
          Judge(s, model, count, slipped ? count / 2 : count);
        })->Unit(benchmark::kMicrosecond);
      }
  return true;
}();

}  // namespace
