/*
 * Builds test images and camera records from known geometry, so a rectified result can be checked
 * by arithmetic. A TFacade fixes its rotation first, then the point the principal ray hits, then
 * the markers around it; projection, segments and rendering only read those fields. Photo and
 * Pixel go from plane to image, FacadeOfPixel and Render from image to plane, and MarkerCentroid
 * finds a coloured square again in an image. The Tsai builders restate a camera as records with y
 * down and z ahead. The facade and its photograph are function-local statics shared by their
 * callers.
 */
#include "RectifyFixtures.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "Imaging/Bitmap.h"
#include "VantorLibTestValues.h"

namespace VantorLib::Testing {

using Fundal::T_POINT2D;

TImagePtr MakeTexturedImage(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t dpi) {
  TImagePtr image(new Pixora::ILTRasterImageImp(nullptr));
  Pixora::tagRGBQUAD palette[256];
  // Blue is i itself, so no two palette entries are alike and a wrong index shows as a wrong
  // colour.
  for (uint32_t i = 0; i < 256; ++i)
    palette[i] = Pixora::tagRGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 37), 0};
  image->CreateNew(width, height, bitsPerPixel, bitsPerPixel == 8 ? palette : nullptr);
  image->SetHorzDPI(dpi);
  image->SetVertDPI(dpi);
  Imaging::TBitmap& b = image->Bitmap();
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = Imaging::RowOf(b, y);
    for (uint32_t x = 0; x < width; ++x) {
      const auto v = static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 11) % 256);
      if (bitsPerPixel == 8) {
        row[x] = v;
      } else {
        // The unsigned arithmetic wraps and the cast keeps the low byte: at (0, 1) the second
        // channel is -3 modulo 256, that is 253.
        Imaging::SetPixelAt(b, row, x, Imaging::RGBQUAD{v, static_cast<uint8_t>(x * 5 - y * 3), static_cast<uint8_t>((x ^ y) * 9), 0});
      }
    }
  }
  return image;
}

uint32_t Differences(Pixora::IRasterImage& a, Pixora::IRasterImage& b) {
  uint32_t w = 0, h = 0, w2 = 0, h2 = 0;
  a.GetDimensions(&w, &h);
  b.GetDimensions(&w2, &h2);
  // A size mismatch is recorded as a failure but does not stop the count, which runs over the size
  // of `a`.
  EXPECT_EQ(w, w2);
  EXPECT_EQ(h, h2);
  uint32_t count = 0;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // The unequal start values make a pixel count as different when neither GetPixel writes a
      // colour.
      uint32_t ca = 0, cb = 1;
      a.GetPixel(x, y, &ca);
      b.GetPixel(x, y, &cb);
      count += ca != cb;
    }
  return count;
}

void* THiddenBitmapImage::CastTo(Fundal::ClassIdRef classId) {
  return classId == &ImpClassID ? nullptr : ILTRasterImageImp::CastTo(classId);
}

Eigen::Matrix3d RotationOf(double omega, double fi, double kappa) {
  using Eigen::AngleAxisd, Eigen::Vector3d;
  // On a column vector the turn about x acts first and the one about z last. The product is
  // orthonormal, so FacadeOfPixel and Render use its transpose as the inverse.
  return (AngleAxisd(kappa, Vector3d::UnitZ()) * AngleAxisd(fi, Vector3d::UnitY()) * AngleAxisd(-omega, Vector3d::UnitX()))
      .toRotationMatrix();
}

// -- Facade -------------------------------------------------------------------------------------

namespace {

// 0.0254 / 2540 = 1e-5 m, a pixel of 10 um.
constexpr double kMetresPerPixel = 0.0254 / TFacade::kDpi;
constexpr double kCentreX = TFacade::kWidth / 2.0, kCentreY = TFacade::kHeight / 2.0;

} // namespace

TFacade::TFacade() : TFacade(15 * kDegree, -20 * kDegree, 5 * kDegree) {}

TFacade::TFacade(double omega, double fi, double kappa) : omega(omega), fi(fi), kappa(kappa) {
  // The order matters: FacadeOfPixel reads cameraFromFacade, and the markers are laid out around
  // `hit`.
  cameraFromFacade = RotationOf(omega, fi, kappa);
  hit = FacadeOfPixel(kCentreX, kCentreY);
  const double dx = 1.75, dy = 0.8;
  markers[0] = TMarker{hit + Eigen::Vector2d(-dx, dy), {255, 0, 0}};
  markers[1] = TMarker{hit + Eigen::Vector2d(dx, dy), {0, 255, 0}};
  markers[2] = TMarker{hit + Eigen::Vector2d(-dx, -dy), {0, 0, 255}};
  markers[3] = TMarker{hit + Eigen::Vector2d(dx, -dy), {255, 255, 0}};
}

T_POINT2D TFacade::Photo(double x, double y) const {
  const Eigen::Vector3d c = cameraFromFacade * Eigen::Vector3d(x, y, -kDistance);
  // Points ahead of the camera have negative z, so the minus sign keeps the image upright. Without
  // rotation, x = 2 m gives -0.035 * 2 / -20 = 0.0035 m, which Pixel turns into column 750 + 350 =
  // 1100.
  return T_POINT2D{-kFocal * c.x() / c.z(), -kFocal * c.y() / c.z()};
}

T_POINT2D TFacade::Pixel(double x, double y) const {
  const T_POINT2D p = Photo(x, y);
  return T_POINT2D{kCentreX + p.x / kMetresPerPixel, kCentreY + p.y / kMetresPerPixel};
}

Eigen::Vector2d TFacade::FacadeOfPixel(double px, double py) const {
  const Eigen::Vector3d ray((px - kCentreX) * kMetresPerPixel, (py - kCentreY) * kMetresPerPixel, -kFocal);
  const Eigen::Vector3d world = cameraFromFacade.transpose() * ray;
  // Stretches the ray until its z is -kDistance, where it meets the facade. The ray must point
  // towards the plane, with world.z() below zero.
  return (world * (-kDistance / world.z())).head<2>();
}

bool TFacade::Visible(double x, double y) const {
  const T_POINT2D p = Pixel(x, y);
  // The bounds are the first and last pixel indices, so column 1499 still counts and 1499.5 does
  // not.
  return p.x >= 0 && p.y >= 0 && p.x <= kWidth - 1.0 && p.y <= kHeight - 1.0;
}

std::vector<TVantorMathCadente> TFacade::Segments() const {
  std::vector<TVantorMathCadente> segments;
  auto add = [&](Eigen::Vector2d a, Eigen::Vector2d b, double target) {
    // Zeroed first, so fields not set below hold zero; cbSize carries the record's size.
    TVantorMathCadente s{};
    s.cbSize = sizeof(s);
    s.p1 = Photo(a.x(), a.y()), s.p2 = Photo(b.x(), b.y());
    s.targetAngle = target;
    s.weight = 1.0;
    segments.push_back(s);
  };
  for (const double x : {-2.5, -1.0, 1.0, 2.5}) add(hit + Eigen::Vector2d(x, -1.5), hit + Eigen::Vector2d(x, 1.5), 0.0);
  for (const double y : {-1.2, -0.4, 0.4, 1.2})
    add(hit + Eigen::Vector2d(-3.0, y), hit + Eigen::Vector2d(3.0, y), std::numbers::pi / 2);
  return segments;
}

Pixora::ILTRasterImageImp& TFacade::Photograph() const {
  // Initialised by whichever facade calls first and kept until the program ends. Callers share one
  // bitmap, so a change made through the reference is seen by later users.
  static const TImagePtr photo = Render();
  return *photo;
}

TImagePtr TFacade::Render() const {
  TImagePtr image(new Pixora::ILTRasterImageImp(nullptr));
  image->CreateNew(kWidth, kHeight, 24, nullptr);
  image->SetHorzDPI(kDpi);
  image->SetVertDPI(kDpi);
  Imaging::TBitmap& b = image->Bitmap();
  // Adds one ray's colour to the running sum instead of setting it. Markers are tried first and
  // return early, so they cover the checkerboard.
  auto texture = [this](double x, double y, double (&rgb)[3]) {
    for (const TMarker& m : markers) {
      if (std::abs(x - m.centre.x()) < kMarkerSide / 2 && std::abs(y - m.centre.y()) < kMarkerSide / 2) {
        for (int c = 0; c < 3; ++c) rgb[c] += m.rgb[c];
        return;
      }
    }
    // floor keeps the squares 0.5 m wide across zero, where truncation would join two of them. The
    // test is != 0 because an odd negative sum leaves -1.
    const bool dark = (static_cast<int64_t>(std::floor(x / 0.5)) + static_cast<int64_t>(std::floor(y / 0.5))) % 2 != 0;
    for (double& c : rgb) c += dark ? 40 : 220;
  };
  // The ray through raster point (rx, ry) is linear in both: world = w0 + rx wx + ry wy (raster row ry
  // is source row H - 1 - ry, counted from the bottom).
  const Eigen::Vector3d w0 = cameraFromFacade.transpose() *
                             Eigen::Vector3d(-kCentreX * kMetresPerPixel, (kHeight - 1.0 - kCentreY) * kMetresPerPixel, -kFocal);
  // Column i covers positions i to i + 1, and raster row j covers bottom-up positions H - 2 - j to
  // H - 1 - j. That agrees with SpelledOutRun, which reads the source at y = H - sy - 1.
  const Eigen::Vector3d wx = cameraFromFacade.transpose().col(0) * kMetresPerPixel;
  const Eigen::Vector3d wy = -cameraFromFacade.transpose().col(1) * kMetresPerPixel;
  for (uint32_t j = 0; j < kHeight; ++j) {
    uint8_t* row = Imaging::RowOf(b, j);
    for (uint32_t i = 0; i < kWidth; ++i) {
      double rgb[3] = {0, 0, 0};
      for (int a = 0; a < 4; ++a) {
        for (int c = 0; c < 4; ++c) {
          // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel in either direction,
          // symmetric about its middle.
          const double rx = i + (a + 0.5) / 4, ry = j + (c + 0.5) / 4;
          const double x = w0.x() + rx * wx.x() + ry * wy.x(), y = w0.y() + rx * wx.y() + ry * wy.y();
          // Only the direction is linear in rx and ry; this division has to be done per ray to
          // land on the plane.
          const double t = -kDistance / (w0.z() + rx * wx.z() + ry * wy.z());
          texture(x * t, y * t, rgb);
        }
      }
      // Sixteen samples of at most 255 average to at most 255, so the cast cannot overflow. Eight
      // dark and eight light rays give (320 + 1760) / 16 = 130. RGBQUAD takes blue first, hence
      // channels 2, 1, 0.
      const auto mean = [&](int c) { return static_cast<uint8_t>(std::lround(rgb[c] / 16)); };
      Imaging::SetPixelAt(b, row, i, Imaging::RGBQUAD{mean(2), mean(1), mean(0), 0});
    }
  }
  return image;
}

const TFacade& Facade() {
  static const TFacade facade;
  return facade;
}

} // namespace VantorLib::Testing

namespace VantorLib::Testing {

Eigen::Vector2d MarkerCentroid(Pixora::ILTRasterImageImp& image, const uint8_t (&rgb)[3], int& count) {
  const Imaging::TBitmap& out = image.Bitmap();
  // The walk below steps three bytes per pixel, so it holds for 24-bit images only.
  EXPECT_EQ(out.bitsPerPixel, 24u);
  double sumX = 0, sumY = 0;
  count = 0;
  for (uint32_t row = 0; row < out.height; ++row) {
    const uint8_t* p = Imaging::RowOf(out, row);
    for (uint32_t col = 0; col < out.width; ++col, p += 3) {
      // The least of the marker's lit channels less the most of its dark ones.
      int lit = 255, dark = 0;
      const uint8_t pixel[3] = {p[2], p[1], p[0]};
      for (int c = 0; c < 3; ++c) {
        if (rgb[c] != 0) lit = std::min(lit, int{pixel[c]});
        else dark = std::max(dark, int{pixel[c]});
      }
      // Grey adds equally to lit and dark channels and cancels in the difference, leaving 255
      // times the marker's share. A share of 0.6 over grey 220 gives 241 - 88 = 153 and counts. A
      // yellow pixel gives 255 - 255 = 0 for red, so the colours do not mix up.
      if (lit - dark > 127) sumX += col, sumY += out.height - 1.0 - row, ++count;
    }
  }
  // With no matching pixel the result is NaN, which fails any closeness check instead of passing
  // for a position.
  return count > 0 ? Eigen::Vector2d(sumX / count, sumY / count) : Eigen::Vector2d(NAN, NAN);
}

namespace {

// Records of a camera whose frame is (x right, y down, z ahead) = rotation * world + translation.
TTsaiRecords TsaiRecordsOf(const Eigen::Matrix3d& rotation, const Eigen::Vector3d& translation, double metresPerPixel,
                           double focal, double cx, double cy, double kappa1) {
  TTsaiRecords r{};
  r.params.size = sizeof(r.params);
  r.params.dpx = r.params.dpy = r.params.dx = r.params.dy = metresPerPixel;
  r.params.sx = 1.0;
  TSAIns::SetImageCentre(r.params, cx, cy);
  r.constants.size = sizeof(r.constants);
  r.constants.f = focal;
  r.constants.kappa1 = kappa1;
  r.constants.Tx = translation.x(), r.constants.Ty = translation.y(), r.constants.Tz = translation.z();
  // Relies on the nine rotation terms lying one after another from r1, row by row: i = 5 is row 1,
  // column 2.
  double* m = &r.constants.r1;
  for (int i = 0; i < 9; ++i) {
    const double v = rotation(i / 3, i % 3);
    std::memcpy(m + i, &v, sizeof(v)); // the record's doubles are 4-byte aligned
  }
  return r;
}

} // namespace

// The facade's camera looks along -z with y up; the Tsai camera along +z with y down.
TTsaiRecords FacadeTsai() {
  const TFacade& f = Facade();
  const Eigen::Matrix3d flip = Eigen::Vector3d(1, -1, -1).asDiagonal();
  const Eigen::Matrix3d rotation = flip * f.cameraFromFacade;
  // World z = 0 is the facade plane, 20 m ahead. With no rotation the flip turns (0, 0, -20) into
  // (0, 0, 20), a positive depth.
  const Eigen::Vector3d translation = rotation * Eigen::Vector3d(0, 0, -TFacade::kDistance);
  return TsaiRecordsOf(rotation, translation, kMetresPerPixel, TFacade::kFocal, kCentreX, kCentreY, 0.0);
}

TTsaiRecords TiltedTsai(uint32_t width, uint32_t height, double distortionAtCorner) {
  const double metresPerPixel = 1e-5;
  const Eigen::Matrix3d rotation = (Eigen::AngleAxisd(10 * kDegree, Eigen::Vector3d::UnitX()) *
                                    Eigen::AngleAxisd(-15 * kDegree, Eigen::Vector3d::UnitY()) *
                                    Eigen::AngleAxisd(5 * kDegree, Eigen::Vector3d::UnitZ()))
                                       .toRotationMatrix();
  // Squared corner radius in metres, so kappa1 times it equals the requested distortion. For 1500
  // x 1000 it is 5.625e-5 + 2.5e-5 = 8.125e-5, and 0.02 gives a kappa1 of about 246.
  const double cornerRd2 = std::pow(width / 2.0 * metresPerPixel, 2) + std::pow(height / 2.0 * metresPerPixel, 2);
  return TsaiRecordsOf(rotation, Eigen::Vector3d(0.4, -0.3, 12.0), metresPerPixel, 0.035, width / 2.0, height / 2.0,
                       distortionAtCorner / cornerRd2);
}

} // namespace VantorLib::Testing
