// The judge of the camera by control points (JudgeCamera), which a rectification runs once its search
// has found a camera: 8, 54 (a 9 x 6 chessboard's corners over the photo) and 1,000 points spread at
// random (the most a run uses), the scale fit's pairs those the rectifier takes, on a 3,000 px photo
// of a tilted plane, half a pixel of clicking, the focal distance searched and given; the points clean
// (they agree: the judge looks for a slip they may hide and what a click does to the image) and one of
// them typed a metre off (they disagree: the judge fits the others without each point in turn).
#include "VantorLib/VantorCameraJudge.h"
#include "VantorLib/IVantorImageRectifierCCImp.h"
#include "VantorLib/VantorScaleFitPairs.h"
#include "VantorLib/tests/CameraPointsScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Fundal::T_POINT2D;

constexpr double kDegree = std::numbers::pi / 180;

// The points' places on the photo, in halves of its sides from the middle.
std::vector<T_POINT2D> Layout(int points) {
  if (points == 8)
    return {{-0.8, -0.7}, {-0.1, -0.8}, {0.75, -0.75}, {0.8, 0.05}, {0.7, 0.8}, {0.05, 0.7}, {-0.75, 0.75}, {-0.8, 0.0}};
  std::vector<T_POINT2D> at;
  if (points == 1000) {
    std::mt19937 random(1000);
    std::uniform_real_distribution<double> across(-0.85, 0.85);
    for (int k = 0; k < points; ++k) at.push_back({across(random), across(random)});
    return at;
  }
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 9; ++i) at.push_back({-0.8 + 0.2 * i, -0.75 + 0.3 * j});
  return at;
}

// range(0): points; range(1): 1 with the focal distance searched; range(2): 1 with point 3 a metre off.
void JudgeCameraOfPoints(benchmark::State& state) {
  const VantorLib::Testing::TPlaneView view{0.035, 18 * kDegree, -25 * kDegree, 3 * kDegree, 3000, 2000, 0.0235 / 3000};
  VantorLib::Testing::TCameraScene scene(view, Layout(static_cast<int>(state.range(0))), 0.5, {5e5, 5e6});
  scene.pairs = VantorLib::ScaleFitPairs(scene.object, VantorLib::IVantorImageRectifierCCImp::ScaleFitCapacity());
  scene.points.scalePairs = scene.pairs;
  if (state.range(2) != 0) scene.object[3].x += 1;
  const bool searched = state.range(1) != 0;
  int32_t reason = -1;
  for (auto _ : state) {
    const VantorLib::TCameraVerdict verdict = VantorLib::JudgeCamera(view.Camera(), searched, searched ? 0.0 : view.focal, scene.points);
    reason = verdict.reason;
    benchmark::DoNotOptimize(verdict);
  }
  state.SetLabel(reason == VantorLib::kCameraMade ? "made" : reason == VantorLib::kCameraPointsDisagree ? "disagree" : "other");
}

BENCHMARK(JudgeCameraOfPoints)->ArgsProduct({{8, 54, 1000}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
