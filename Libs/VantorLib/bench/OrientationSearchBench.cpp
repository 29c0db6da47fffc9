// Speed of the orientation search on a 3000 x 2000 photograph (f 35 mm, turned 5, -20, 2 degrees): 4 + 4
// and 6 + 9 vanishing-line segments spanning most of the frame, with half a pixel of noise on their end
// points as a user's clicks have; the focal window of a project made before 2 metres were too few (1 to
// 1500 mm) and the wide one of a new project.
#include "VantorLib/VantorMath.h"
#include "VantorLib/tests/OrientationScene.h"

#include <benchmark/benchmark.h>

#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace VantorLib;

void BM_OrientationSearch(benchmark::State& state) {
  constexpr double kDegree = std::numbers::pi / 180;
  const Testing::TPlaneView view{0.035, 5 * kDegree, -20 * kDegree, 2 * kDegree, 3000, 2000};
  const int alongY = state.range(0) == 8 ? 4 : 6, alongX = static_cast<int>(state.range(0)) - alongY;
  std::vector<TVantorMathCadente> segments;
  Testing::AxisSegments(view, alongY, alongX, segments);
  std::mt19937 random(5);
  Testing::AddNoise(segments, 0.5, view.PixelSize(), random);
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  for (auto _ : state) {
    TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    if (state.range(1) == 1) p.focalMin = 0.001, p.focalMax = 30.0, p.focalStep = 0.1;
    benchmark::DoNotOptimize(VantorCalcOmFiKaFromCadentiOld(&p, view.PixelSize()));
  }
}
BENCHMARK(BM_OrientationSearch)->ArgsProduct({{8, 15}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
