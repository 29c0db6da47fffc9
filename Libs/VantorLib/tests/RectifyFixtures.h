// Builders of the rectification tests: images, camera records, search parameters and the synthetic
// facade, a photograph of a textured plane rendered from a known camera with an independent
// projection (Eigen).
#pragma once

#include "Fundal/testing/EigenSolvers.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Tsai/TsaiCamera.h"
#include "VantorLib/tests/OrientationScene.h"
#include "VantorLib/VantorMath.h"

namespace VantorLib::Testing {

using TImagePtr = Fundal::TOwnedPtr<Pixora::ILTRasterImageImp>;

// A width x height image of the depth (8 bits with a palette of 256 distinct colours) and resolution
// whose pixels carry a texture that varies in every channel from pixel to pixel.
TImagePtr MakeTexturedImage(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t dpi = 300);

// A raster image whose bitmap a rectifier cannot reach, so every pixel goes through the interface.
class THiddenBitmapImage : public Pixora::ILTRasterImageImp {
public:
  THiddenBitmapImage() : ILTRasterImageImp(nullptr) {}
  void* CastTo(Fundal::ClassIdRef classId) override;
};

// The run of a rectifier as a loop of interface calls, pixel by pixel, into a new image of the grid's
// destination size and the given depth: the grid (any grid interface) maps each destination corner
// point, the source is read at (sx, H - sy - 1) with GetPixelRGBEx, written with SetPixelRGB, and
// positions outside the source get SetPixel(background).
template <class Grid>
TImagePtr SpelledOutRun(Grid& grid, Pixora::IRasterImage& source, uint32_t depth, uint32_t method, uint32_t background) {
  uint32_t w = 0, h = 0, dw = 0, dh = 0;
  source.GetDimensions(&w, &h);
  grid.GetDestinationImageDims(&dw, &dh);
  TImagePtr expected(new Pixora::ILTRasterImageImp(nullptr));
  expected->CreateNew(dw, dh, depth, nullptr);
  for (uint32_t dx = 0; dx < dw; ++dx) {
    for (uint32_t dy = 0; dy < dh; ++dy) {
      const Fundal::T_POINT2D d{static_cast<double>(dx), static_cast<double>(dy)};
      Fundal::T_POINT2D s{NAN, NAN};
      grid.CalcDst2Src(&d, &s);
      const double x = s.x, y = h - s.y - 1;
      if (x >= 0 && y >= 0 && x < w && y < h) {
        Pixora::RGBCOLOR colour;
        source.GetPixelRGBEx(method, x, y, nullptr, &colour);
        expected->SetPixelRGB(dx, dh - dy - 1, &colour);
      } else {
        expected->SetPixel(dx, dh - dy - 1, background);
      }
    }
  }
  return expected;
}

// Pixels whose colour values differ between two images of one size.
uint32_t Differences(Pixora::IRasterImage& a, Pixora::IRasterImage& b);

// A completed Compute (24-bit source, white background) against SpelledOutRun through the grid of
// the same setting: at most one pixel in a thousand differs (a row mapping may tip a truncation),
// and the third corner is the grid's image of (W - 1, H - 1).
template <class Grid>
void ExpectSpelledOutRun(Grid& grid, Pixora::IRasterImage& source, Pixora::IRasterImage& destination, uint32_t method,
                         const Fundal::T_POINT2D (&corners)[4]) {
  const TImagePtr expected = SpelledOutRun(grid, source, 24, method, 0xFFFFFF);
  uint32_t w = 0, h = 0, sw = 0, sh = 0;
  destination.GetDimensions(&w, &h);
  EXPECT_LE(Differences(destination, *expected), w * h / 1000);
  source.GetDimensions(&sw, &sh);
  const Fundal::T_POINT2D last{sw - 1.0, sh - 1.0};
  Fundal::T_POINT2D mapped{};
  EXPECT_EQ(grid.CalcSrc2Dst(&last, &mapped), 0);
  EXPECT_EQ(corners[2].x, mapped.x);
  EXPECT_EQ(corners[2].y, mapped.y);
}

// M = Rz(kappa) Ry(fi) Rx(-omega), built from Eigen's elementary rotations.
Eigen::Matrix3d RotationOf(double omega, double fi, double kappa);

// A facade 20 m in front of a camera with f = 35 mm, photographed on 1500 x 1000 pixels at 2540 dpi
// with (omega, phi, kappa) = (15, -20, 5) degrees; the principal point is the image centre. The
// facade is the plane z = -20 of the world, its x axis horizontal, its y axis up; the camera sits at
// the origin. Texture: a 0.5 m checkerboard of two greys and four 0.3 m squares in red, green, blue
// and yellow around the point the principal ray hits.
struct TFacade {
  static constexpr double kFocal = 0.035;
  static constexpr double kDistance = 20.0;
  static constexpr uint32_t kDpi = 2540;
  static constexpr uint32_t kWidth = 1500;
  static constexpr uint32_t kHeight = 1000;
  static constexpr double kMarkerSide = 0.3;

  TFacade();
  // The same facade and camera turned by other angles (radians).
  TFacade(double omega, double fi, double kappa);

  // Facade point (metres) to photo point (metres from the principal point) and to source pixel (rows
  // from the bottom), and back.
  Fundal::T_POINT2D Photo(double x, double y) const;
  Fundal::T_POINT2D Pixel(double x, double y) const;
  Eigen::Vector2d FacadeOfPixel(double px, double py) const;
  bool Visible(double x, double y) const;

  // The photograph, 24 bits, each pixel the mean of 4 x 4 rays (made once).
  Pixora::ILTRasterImageImp& Photograph() const;
  // A new photograph of this facade (Photograph() is the first facade's, made once).
  TImagePtr Render() const;
  // Four vertical segments (x = +-1, +-2.5 m from the hit point, 3 m long, target 0) and four horizontal
  // ones (y = +-0.4, +-1.2 m, 6 m long, target pi/2), exact, in photo coordinates, weight 1.
  std::vector<TVantorMathCadente> Segments() const;

  double omega, fi, kappa;
  Eigen::Matrix3d cameraFromFacade;
  Eigen::Vector2d hit; // where the principal ray meets the facade
  struct TMarker {
    Eigen::Vector2d centre;
    uint8_t rgb[3];
  };
  TMarker markers[4];
};

const TFacade& Facade();

// The mean grid point (column, row counted from the bottom) of the pixels of a 24-bit image that hold
// more than half of a marker's colour, whatever grey it is mixed with; `count` gets their number.
Eigen::Vector2d MarkerCentroid(Pixora::ILTRasterImageImp& image, const uint8_t (&rgb)[3], int& count);

// A Tsai camera's two records.
struct TTsaiRecords {
  TSAIns::TTSAICameraParameters params;
  TSAIns::TTSAICalibrationConstants constants;
};
// The facade's camera as a Tsai camera: world (x, y, 0) is the facade point (x, y), the pixels those
// of the photograph, no distortion.
TTsaiRecords FacadeTsai();
// A width x height photograph at 2540 dpi (10 um pixels, f = 35 mm, in metres) of the plane Zw = 0
// from 12 m, tilted by (10, -15, 5) degrees, with the image centre (width / 2, height / 2) and the
// given radial distortion at the corners (0.02: 2 per cent).
TTsaiRecords TiltedTsai(uint32_t width, uint32_t height, double distortionAtCorner);

} // namespace VantorLib::Testing
