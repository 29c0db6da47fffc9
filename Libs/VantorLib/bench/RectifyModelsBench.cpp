// Speed of Compute through the polynomial and the Tsai models on the scene's 6000 x 4000 photograph,
// 24 bits, 2 x 2 resampling: the same work as the camera rectifier's Compute/24/1 in this program.
// The polynomials of orders 1 to 3 are fitted to the scene camera's own mapping; the Tsai camera
// takes the scene's orientation, without and with a radial distortion of 2 per cent at the corners.
#include "RectifyScene.h"
#include "VantorLib/IVantorImageRectifier2Imp.h"
#include "VantorLib/IVantorImageRectifierTSAIImp.h"
#include "VantorLib/IVantorRectificationGrid.h"
#include "VantorLib/IVantorRectificationGrid2Imp.h"
#include "VantorLib/IVantorRectificationGridCCImp.h"
#include "VantorLib/IVantorRectificationGridTSAIImp.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

using namespace OrtivexBench;

// The scene camera's grid sampled at 9 x 7 source points, fitted with a polynomial of `order`.
VantorLib::RM_RectifyEqCoeffs ScenePolynomial(uint32_t order) {
  const TImagePtr source = PhotoImage(8);
  TRectifierPtr camera = SceneRectifier(source.get(), nullptr, 0);
  VantorLib::IVantorRectificationGrid* grid = nullptr;
  camera->SetupGridder(&grid);
  const Fundal::TOwnedPtr<VantorLib::IVantorRectificationGrid> held(grid);
  std::vector<double> sx, sy, dx, dy;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 7; ++j) {
      const Fundal::T_POINT2D s{i * (kPhotoWidth - 1.0) / 8, j * (kPhotoHeight - 1.0) / 6};
      Fundal::T_POINT2D d;
      grid->CalcSrc2Dst(&s, &d);
      sx.push_back(s.x), sy.push_back(s.y), dx.push_back(d.x), dy.push_back(d.y);
    }
  const VantorLib::RM_ControlPointsSet set{static_cast<uint32_t>(sx.size()), sx.data(), sy.data(), dx.data(),
                                           dy.data()};
  VantorLib::RM_RectifyEqCoeffs coeffs{};
  VantorLib::RM_ComputeGeorefEquations(&set, order, &coeffs);
  return coeffs;
}

void ComputePolynomial(benchmark::State& state) {
  const TImagePtr source = PhotoImage(24);
  const VantorLib::RM_RectifyEqCoeffs coeffs = ScenePolynomial(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    TImagePtr destination(new Pixora::ILTRasterImageImp(nullptr));
    Fundal::TOwnedPtr<VantorLib::IVantorImageRectifier2Imp> rectifier(
        new VantorLib::IVantorImageRectifier2Imp());
    rectifier->SetSourceImage(source.get());
    rectifier->SetDestinationImage(destination.get());
    rectifier->SetTransformCoeffs(&coeffs);
    rectifier->SetOption(VantorLib::kRectifierOptionMethod, 1);
    benchmark::DoNotOptimize(rectifier->Compute(nullptr, nullptr, nullptr));
    CountPixels(state, *destination);
  }
}
BENCHMARK(ComputePolynomial)->ArgName("order")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The scene camera as a Tsai camera: its frame has y and z turned round (it looks along -z, y up),
// the plane 20 m away, pixels of 36 mm / 6000.
void SetSceneTsai(VantorLib::IVantorImageRectifierTSAIImp& rectifier, double distortionAtCorner) {
  const VantorLib::TVantorMathCameraCalibration cc = SceneCamera();
  const double pixel = 0.0254 / 4233, distance = 20.0;
  TSAIns::TTSAICameraParameters params{};
  params.size = sizeof(params);
  params.dpx = params.dpy = pixel;
  params.sx = 1.0;
  TSAIns::SetImageCentre(params, kPhotoWidth / 2.0, kPhotoHeight / 2.0);
  TSAIns::TTSAICalibrationConstants constants{};
  constants.size = sizeof(constants);
  constants.f = cc.focalDist;
  const double cornerRd2 = (kPhotoWidth * kPhotoWidth + kPhotoHeight * kPhotoHeight) / 4.0 * pixel * pixel;
  constants.kappa1 = distortionAtCorner / cornerRd2;
  double r[9];
  for (int i = 0; i < 9; ++i) r[i] = (i < 3 ? 1 : -1) * cc.mtx[i / 3][i % 3];
  std::memcpy(&constants.r1, r, sizeof(r));  // the record's doubles are 4-byte aligned
  const double t[3] = {-distance * r[2], -distance * r[5], -distance * r[8]};
  std::memcpy(&constants.Tx, t, sizeof(t));
  rectifier.SetCameraParameters(&params);
  rectifier.SetCameraCalibrationConstants(&constants);
}

void ComputeTsai(benchmark::State& state) {
  const TImagePtr source = PhotoImage(24);
  const double distortion = state.range(0) / 100.0;
  for (auto _ : state) {
    TImagePtr destination(new Pixora::ILTRasterImageImp(nullptr));
    Fundal::TOwnedPtr<VantorLib::IVantorImageRectifierTSAIImp> rectifier(
        new VantorLib::IVantorImageRectifierTSAIImp());
    rectifier->SetSourceImage(source.get());
    rectifier->SetDestinationImage(destination.get());
    SetSceneTsai(*rectifier, distortion);
    rectifier->SetOption(VantorLib::kRectifierOptionMethod, 1);
    benchmark::DoNotOptimize(rectifier->Compute(nullptr, nullptr, nullptr));
    CountPixels(state, *destination);
  }
}
BENCHMARK(ComputeTsai)->ArgName("distortionPercent")->Arg(0)->Arg(2)->Arg(-2)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The mapping alone: every destination row through a grid's row form, 64 points a call as the pixel
// loop asks for them.
void MapAllRows(benchmark::State& state, const VantorLib::TVantorGridFrame& grid) {
  double sx[64], sy[64];
  for (auto _ : state) {
    for (uint32_t dy = 0; dy < grid.DestinationHeight(); ++dy) {
      for (uint32_t dx = 0; dx < grid.DestinationWidth(); dx += 64) {
        grid.MapDst2SrcRow(dy, dx, std::min(64u, grid.DestinationWidth() - dx), sx, sy);
        benchmark::DoNotOptimize(sx);
      }
    }
  }
}

// 0: the camera, 1-3: polynomial orders, 4: Tsai without distortion, 5: Tsai with 2 per cent.
void RowMapping(benchmark::State& state) {
  const TImagePtr source = PhotoImage(8);
  const auto model = state.range(0);
  if (model == 0) {
    TRectifierPtr rectifier = SceneRectifier(source.get(), nullptr, 0);
    VantorLib::IVantorRectificationGrid* grid = nullptr;
    rectifier->SetupGridder(&grid);
    const Fundal::TOwnedPtr<VantorLib::IVantorRectificationGrid> held(grid);
    MapAllRows(state, *static_cast<VantorLib::IVantorRectificationGridCCImp*>(grid));
  } else if (model <= 3) {
    Fundal::TOwnedPtr<VantorLib::IVantorImageRectifier2Imp> rectifier(
        new VantorLib::IVantorImageRectifier2Imp());
    rectifier->SetSourceImage(source.get());
    const VantorLib::RM_RectifyEqCoeffs coeffs = ScenePolynomial(static_cast<uint32_t>(model));
    rectifier->SetTransformCoeffs(&coeffs);
    VantorLib::IVantorRectificationGrid2* grid = nullptr;
    rectifier->SetupGridder(&grid);
    const Fundal::TOwnedPtr<VantorLib::IVantorRectificationGrid2> held(grid);
    MapAllRows(state, *static_cast<VantorLib::IVantorRectificationGrid2Imp*>(grid));
  } else {
    Fundal::TOwnedPtr<VantorLib::IVantorImageRectifierTSAIImp> rectifier(
        new VantorLib::IVantorImageRectifierTSAIImp());
    rectifier->SetSourceImage(source.get());
    SetSceneTsai(*rectifier, model == 4 ? 0.0 : 0.02);
    VantorLib::IVantorRectificationGrid* grid = nullptr;
    rectifier->SetupGridder(&grid);
    const Fundal::TOwnedPtr<VantorLib::IVantorRectificationGrid> held(grid);
    MapAllRows(state, *static_cast<VantorLib::IVantorRectificationGridTSAIImp*>(grid));
  }
}
BENCHMARK(RowMapping)->ArgName("model")->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
