// The rectification the benchmark and the comparison program time: a 6000 x 4000 photo-like image
// taken with a 35 mm lens on a 36 mm wide sensor, turned (10, -15, 3) degrees against the object plane.
#pragma once

#include <cmath>
#include <cstdint>

#include "Fundal/TOwnedPtr.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Rastrel/bench/PhotoLike.h"
#include "VantorLib/IVantorImageRectifierCCImp.h"
#include "VantorLib/VantorMath.h"

namespace OrtivexBench {

inline constexpr uint32_t kPhotoWidth = 6000, kPhotoHeight = 4000;

using TImagePtr = Fundal::TOwnedPtr<Pixora::ILTRasterImageImp>;
using TRectifierPtr = Fundal::TOwnedPtr<VantorLib::IVantorImageRectifierCCImp>;

// The photo-like image at 24 bits, or its green channel as 8-bit grey.
inline TImagePtr PhotoImage(uint32_t bitsPerPixel) {
  Imaging::TBitmap photo = PhotoLike(kPhotoWidth, kPhotoHeight);
  photo.xDpi = photo.yDpi = 4233; // 6000 pixels over 36 mm
  if (bitsPerPixel == 8) {
    Imaging::TBitmap grey;
    Imaging::AllocBitmap(&grey, kPhotoWidth, kPhotoHeight, 8);
    for (uint32_t y = 0; y < kPhotoHeight; ++y)
      for (uint32_t x = 0; x < kPhotoWidth; ++x) Imaging::RowOf(grey, y)[x] = Imaging::RowOf(photo, y)[3 * x + 1];
    grey.xDpi = grey.yDpi = photo.xDpi;
    Imaging::FreeBitmap(&photo);
    photo = grey;
  }
  return TImagePtr(new Pixora::ILTRasterImageImp(nullptr, &photo));
}

inline VantorLib::TVantorMathCameraCalibration SceneCamera() {
  const double degree = 3.14159265358979323846 / 180;
  VantorLib::TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof(cc);
  cc.focalDist = 0.035, cc.omega = 10 * degree, cc.fi = -15 * degree, cc.kappa = 3 * degree;
  VantorLib::VantorCalcCameraMtx(&cc);
  return cc;
}

// A rectifier set up as the source-image window does it, resampling with `method`.
inline TRectifierPtr SceneRectifier(Pixora::IRasterImage* source, Pixora::IRasterImage* destination, int32_t method) {
  TRectifierPtr rectifier(new VantorLib::IVantorImageRectifierCCImp());
  rectifier->SetSourceImage(source);
  const VantorLib::TVantorMathCameraCalibration camera = SceneCamera();
  rectifier->SetCameraCalibration(&camera);
  const Fundal::T_POINT2D centre{kPhotoWidth / 2.0, kPhotoHeight / 2.0};
  rectifier->SetImageCenter(&centre);
  rectifier->SetOption(VantorLib::kRectifierOptionMethod, method);
  rectifier->SetDestinationImage(destination);
  return rectifier;
}

// The destination's size in millions of pixels, shown beside a benchmark's time: the models' frames
// differ a little. `State` is benchmark::State (this header does not include the benchmark library).
template <class State>
void CountPixels(State& state, Pixora::IRasterImage& destination) {
  uint32_t w = 0, h = 0;
  destination.GetDimensions(&w, &h);
  state.counters["Mpixels"] = w * double(h) / 1e6;
}

} // namespace OrtivexBench
