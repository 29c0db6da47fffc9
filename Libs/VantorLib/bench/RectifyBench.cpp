// Speed of the rectification's heavy work: Compute on a 6000 x 4000 photograph (24 bits with the three
// resampling methods, 8 bits with the 2 x 2 one), the grid's mapping of a million points, and the grid
// search for the orientation.
#include "RectifyScene.h"
#include "VantorLib/IVantorRectificationGrid.h"

#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace OrtivexBench;

void Compute(benchmark::State& state) {
  const auto bits = static_cast<uint32_t>(state.range(0));
  const TImagePtr source = PhotoImage(bits);
  for (auto _ : state) {
    TImagePtr destination(new Pixora::ILTRasterImageImp(nullptr));
    TRectifierPtr rectifier = SceneRectifier(source.get(), destination.get(), static_cast<int32_t>(state.range(1)));
    benchmark::DoNotOptimize(rectifier->Compute(nullptr, nullptr, nullptr));
    CountPixels(state, *destination);
  }
}
BENCHMARK(Compute)->ArgNames({"bits", "method"})->Args({24, 0})->Args({24, 1})->Args({24, 2})->Args({8, 1})
    ->Unit(benchmark::kMillisecond);

void CalcDst2SrcEx(benchmark::State& state) {
  const TImagePtr source = PhotoImage(24);
  TRectifierPtr rectifier = SceneRectifier(source.get(), nullptr, 0);
  VantorLib::IVantorRectificationGrid* grid = nullptr;
  rectifier->SetupGridder(&grid);
  const Fundal::TOwnedPtr<VantorLib::IVantorRectificationGrid> held(grid);
  std::vector<Fundal::T_POINT2D> in(1000000), out(in.size());
  for (size_t i = 0; i < in.size(); ++i) in[i] = Fundal::T_POINT2D{static_cast<double>(i % 6000), i / 6000.0};
  for (auto _ : state) benchmark::DoNotOptimize(grid->CalcDst2SrcEx(static_cast<uint32_t>(in.size()), in.data(), out.data()));
}
BENCHMARK(CalcDst2SrcEx)->Unit(benchmark::kMillisecond);

// Eight segments of a facade seen by the scene's camera, parallel to the plane's axes.
void OrientationSearch(benchmark::State& state) {
  const VantorLib::TVantorMathCameraCalibration camera = SceneCamera();
  std::vector<VantorLib::TVantorMathCadente> segments;
  const double s = 0.035 / 20; // the plane at 20 m, scaled to the focal distance
  auto add = [&](double x1, double y1, double x2, double y2, double target) {
    VantorLib::TVantorMathCadente c{};
    c.cbSize = sizeof(c);
    const Fundal::T_POINT2D a{x1 * s, y1 * s}, b{x2 * s, y2 * s};
    VantorLib::VantorRectified2Photo(&a, &c.p1, &camera);
    VantorLib::VantorRectified2Photo(&b, &c.p2, &camera);
    c.targetAngle = target, c.weight = 1.0;
    segments.push_back(c);
  };
  for (const double x : {-2.5, -1.0, 1.0, 2.5}) add(x, -1.5, x, 1.5, 0.0);
  for (const double y : {-1.2, -0.4, 0.4, 1.2}) add(-3.0, y, 3.0, y, 1.5707963267948966);
  std::vector<VantorLib::TVantorMathCadente*> pointers;
  for (auto& c : segments) pointers.push_back(&c);
  for (auto _ : state) {
    VantorLib::TVantorMathRectifCalcParms p{};
    p.cbSize = sizeof(p);
    p.focalMin = 0.001, p.focalMax = 1.5, p.focalStep = 0.1, p.focalTol = 1e-5, p.angleTol = 1e-5;
    p.angleStep = 0.17453292519943295;
    p.omegaRange = p.fiRange = p.kappaRange = 1.0471975511965976;
    p.windowFactor = 1.4, p.stepDivisor = 1.5;
    p.cadentiCount = static_cast<uint32_t>(pointers.size());
    p.cadenti = pointers.data();
    p.result.cbSize = sizeof(p.result);
    benchmark::DoNotOptimize(VantorLib::VantorCalcOmFiKaFromCadentiOld(&p));
  }
}
BENCHMARK(OrientationSearch)->Unit(benchmark::kMillisecond);

} // namespace
