#include "Tsai/TsaiCamera.h"

#include <Eigen/Dense>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace TSAIns;

constexpr double kDegree = M_PI / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A record of its own size, every other field zero.
template <class Record>
Record Sized() {
  Record r{};
  r.size = sizeof(r);
  return r;
}

// A 6000 x 4000 sensor of 5 um pixels (millimetres), f = 35 mm, 12 m in front of the world plane
// Zw = 0 (world in metres: the model only takes ratios of camera coordinates), tilted by
// (10, -15, 5) degrees. sx is not 1 so that a swapped or missing scale shows.
struct TCamera {
  TTSAICameraParameters params{};
  TTSAICalibrationConstants constants{};
  Eigen::Matrix3d rotation;
  Eigen::Vector3d translation;

  explicit TCamera(double distortionAtCorner) {
    params.size = sizeof(params);
    params.Ncx = params.Nfx = 6000;
    params.dx = params.dy = 0.005;
    params.dpx = 0.005, params.dpy = 0.005, params.sx = 1.01;
    params.Cx = 3011.5, params.Cy = 1987.25;
    rotation = (Eigen::AngleAxisd(10 * kDegree, Eigen::Vector3d::UnitX()) *
                Eigen::AngleAxisd(-15 * kDegree, Eigen::Vector3d::UnitY()) *
                Eigen::AngleAxisd(5 * kDegree, Eigen::Vector3d::UnitZ()))
                   .toRotationMatrix();
    translation = Eigen::Vector3d(0.4, -0.3, 12.0);
    constants.size = sizeof(constants);
    constants.f = 35.0;
    const double cornerRd2 = std::pow(3000 * 0.005, 2) + std::pow(2000 * 0.005, 2);
    constants.kappa1 = distortionAtCorner / cornerRd2;
    constants.Tx = translation.x(), constants.Ty = translation.y(), constants.Tz = translation.z();
    double* r = &constants.r1;
    for (int i = 0; i < 9; ++i) std::memcpy(r + i, &rotation(i / 3, i % 3), sizeof(double));
  }

  // The pinhole camera as a plane homography, built here from its pieces: world (x, y, 1) to
  // (u, v, 1) with v counted down the picture.
  Eigen::Matrix3d Homography() const {
    // Copies: the records' fields are not 8-byte aligned, and Eigen takes them by reference.
    const double fx = params.sx * constants.f / params.dpx, fy = constants.f / params.dpy;
    const double cx = params.Cx, cy = params.Cy;
    Eigen::Matrix3d k;
    k << fx, 0, cx, 0, fy, cy, 0, 0, 1;
    Eigen::Matrix3d rt;
    rt << rotation.col(0), rotation.col(1), translation;
    return k * rt;
  }
};

std::vector<Eigen::Vector2d> FramePoints() {
  std::vector<Eigen::Vector2d> points;
  for (int i = 0; i <= 12; ++i) {
    for (int j = 0; j <= 8; ++j) points.emplace_back(i * 5999.0 / 12, j * 3999.0 / 8);
  }
  return points;
}

TEST(TsaiRecords, LayoutsAreFixed) {
  TTSAICameraParameters params{};
  SetImageCentre(params, 12.5, -3.25);
  double cx = 0, cy = 0;
  std::memcpy(&cx, reinterpret_cast<const char*>(&params) + 52, 8);
  std::memcpy(&cy, reinterpret_cast<const char*>(&params) + 60, 8);
  EXPECT_EQ(cx, 12.5);
  EXPECT_EQ(cy, -3.25);
  GetImageCentre(params, cx, cy);
  EXPECT_EQ(cx, 12.5);
  EXPECT_EQ(cy, -3.25);
}

TEST(Image2WorldCoord, World2ImageCoordTakesThePointBack) {
  for (const double distortion : {0.0, 0.02, -0.02}) {
    SCOPED_TRACE(distortion);
    const TCamera cam(distortion);
    for (const Eigen::Vector2d& p : FramePoints()) {
      double xw = kNaN, yw = kNaN, xi = kNaN, yi = kNaN;
      ASSERT_NE(Image2WorldCoord(&cam.params, &cam.constants, p.x(), p.y(), 0.0, &xw, &yw), 0);
      ASSERT_NE(World2ImageCoord(&cam.params, &cam.constants, xw, yw, 0.0, &xi, &yi), 0);
      EXPECT_NEAR(xi, p.x(), 1e-9);
      EXPECT_NEAR(yi, p.y(), 1e-9);
    }
  }
}

TEST(World2ImageCoord, WithoutDistortionIsThePinholeHomography) {
  const TCamera cam(0.0);
  const Eigen::Matrix3d h = cam.Homography();
  for (double xw = -4; xw <= 4; xw += 0.5) {
    for (double yw = -3; yw <= 3; yw += 0.5) {
      const Eigen::Vector3d uv = h * Eigen::Vector3d(xw, yw, 1);
      double xi = kNaN, yi = kNaN;
      ASSERT_NE(World2ImageCoord(&cam.params, &cam.constants, xw, yw, 0.0, &xi, &yi), 0);
      EXPECT_NEAR(xi, uv.x() / uv.z(), 1e-9);
      EXPECT_NEAR(yi, 2 * cam.params.Cy - uv.y() / uv.z(), 1e-9);  // rows from the bottom
    }
  }
}

// The pixel delivered lies on the distorted radius: undoing the distortion from it gives the
// pinhole's undistorted sensor point.
TEST(World2ImageCoord, DistortedPointUndistortsToThePinholePoint) {
  for (const double distortion : {0.02, -0.02}) {
    SCOPED_TRACE(distortion);
    const TCamera cam(distortion);
    const Eigen::Matrix3d h = cam.Homography();
    for (double xw = -4; xw <= 4; xw += 1) {
      for (double yw = -3; yw <= 3; yw += 1) {
        const Eigen::Vector3d uv = h * Eigen::Vector3d(xw, yw, 1);
        const double xu = (uv.x() / uv.z() - cam.params.Cx) * cam.params.dpx / cam.params.sx;
        const double yu = (uv.y() / uv.z() - cam.params.Cy) * cam.params.dpy;  // down the picture
        double xi = kNaN, yi = kNaN;
        ASSERT_NE(World2ImageCoord(&cam.params, &cam.constants, xw, yw, 0.0, &xi, &yi), 0);
        const double xd = (xi - cam.params.Cx) * cam.params.dpx / cam.params.sx;
        const double yd = (cam.params.Cy - yi) * cam.params.dpy;
        const double factor = 1 + cam.constants.kappa1 * (xd * xd + yd * yd);
        EXPECT_NEAR(xd * factor, xu, 1e-12);
        EXPECT_NEAR(yd * factor, yu, 1e-12);
      }
    }
  }
}

// With kappa1 < 0 the distorted radius reaches its largest undistorted radius at rd^2 = 1 / (3 |kappa1|)
// and folds back beyond; pixels past the fold and world points beyond the largest radius fail.
TEST(Image2WorldCoord, FailsPastTheFold) {
  TCamera cam(0.0);
  cam.constants.kappa1 = -0.01;  // fold at rd = 5.77 mm, 1155 pixels from the centre
  cam.params.sx = 1.0;
  const double foldPixels = std::sqrt(1 / 0.03) / cam.params.dpx;
  struct Case {
    double radiusPixels;
    bool maps;
  };
  for (const Case c :
       {Case{foldPixels * 0.999, true}, Case{foldPixels * 1.001, false}, Case{foldPixels * 3, false}}) {
    SCOPED_TRACE(c.radiusPixels);
    double xw = kNaN, yw = kNaN;
    const double xi = cam.params.Cx + c.radiusPixels * 0.6, yi = cam.params.Cy - c.radiusPixels * 0.8;
    ASSERT_EQ(Image2WorldCoord(&cam.params, &cam.constants, xi, yi, 0.0, &xw, &yw) != 0, c.maps);
    if (!c.maps) {
      EXPECT_TRUE(std::isnan(xw) && std::isnan(yw));  // untouched
      continue;
    }
    double bx = kNaN, by = kNaN;
    ASSERT_NE(World2ImageCoord(&cam.params, &cam.constants, xw, yw, 0.0, &bx, &by), 0);
    EXPECT_NEAR(bx, xi, 1e-6);
    EXPECT_NEAR(by, yi, 1e-6);
  }
  // Along the principal row, Ru beyond 2 / (3 sqrt(3 |kappa1|)) has no distorted radius.
  const double ruMax = 2 / (3 * std::sqrt(0.03));
  const Eigen::Matrix3d h = cam.Homography();
  for (const double scale : {0.99, 1.01}) {
    // Solve for the world point whose undistorted image lies ruMax * scale right of the centre.
    const double u = ruMax * scale / cam.params.dpx + cam.params.Cx, v = cam.params.Cy;
    const Eigen::Vector3d target(u, v, 1);
    const Eigen::Vector3d world = h.inverse() * target;
    double xi = kNaN, yi = kNaN;
    EXPECT_EQ(World2ImageCoord(&cam.params, &cam.constants, world.x() / world.z(), world.y() / world.z(), 0.0,
                               &xi, &yi) != 0,
              scale < 1);
  }
}

TEST(TsaiMappings, RefusalsAnswerZero) {
  const TCamera good(0.02);
  struct Case {
    const char* name;
    void (*spoil)(TTSAICameraParameters&, TTSAICalibrationConstants&);
    double xw, yw;  // world point of World2ImageCoord
    double xi, yi;  // image point of Image2WorldCoord
  };
  using P = TTSAICameraParameters;
  using C = TTSAICalibrationConstants;
  const Case cases[] = {
      {"AllZero", [](P& p, C& c) { p = P{}, c = C{}; }, 0, 0, 3000, 2000},
      {"ZeroedButSized", [](P& p, C& c) { p = Sized<P>(), c = Sized<C>(); }, 0, 0, 3000, 2000},
      {"ShortParameters", [](P& p, C&) { p.size = sizeof(P) - 1; }, 0, 0, 3000, 2000},
      {"ShortConstants", [](P&, C& c) { c.size = sizeof(C) - 8; }, 0, 0, 3000, 2000},
      {"FocalZero", [](P&, C& c) { c.f = 0; }, 0, 0, 3000, 2000},
      {"SxZero", [](P& p, C&) { p.sx = 0; }, 0, 0, 3000, 2000},
      {"DpxZero", [](P& p, C&) { p.dpx = 0; }, 0, 0, 3000, 2000},
      {"DpyZero", [](P& p, C&) { p.dpy = 0; }, 0, 0, 3000, 2000},
      {"CentreNaN", [](P& p, C&) { SetImageCentre(p, kNaN, 0); }, 0, 0, 3000, 2000},
      {"KappaInfinite", [](P&, C& c) { c.kappa1 = HUGE_VAL; }, 0, 0, 3000, 2000},
      {"RotationNaN", [](P&, C& c) { c.r5 = kNaN; }, 0, 0, 3000, 2000},
      {"TranslationNaN", [](P&, C& c) { c.Tz = kNaN; }, 0, 0, 3000, 2000},
      {"PointNaN", [](P&, C&) {}, kNaN, 0, kNaN, 2000},
      {"PointInfinite", [](P&, C&) {}, 0, HUGE_VAL, 3000, -HUGE_VAL},
      // Camera at (0, 0, 10) looking away from the plane: the world point lies behind it, and so does
      // the ray's meeting with the plane.
      {"BehindTheCamera", [](P&, C& c) { c = Sized<C>(), c.f = 35, c.r1 = c.r5 = c.r9 = 1, c.Tz = -10; }, 0,
       0, 3011.5, 1987.25},
      // The principal ray runs along the world's y axis, parallel to the plane; the world point lies
      // in the camera's own plane (zc = 0).
      {"RayParallelToThePlane", [](P&, C& c) { c = Sized<C>(), c.f = 35, c.r1 = 1, c.r6 = -1, c.r8 = 1; }, 5,
       0, 3011.5, 1987.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTSAICameraParameters params = good.params;
    TTSAICalibrationConstants constants = good.constants;
    c.spoil(params, constants);
    double a = 7, b = 8;
    EXPECT_EQ(World2ImageCoord(&params, &constants, c.xw, c.yw, 0.0, &a, &b), 0);
    EXPECT_EQ(Image2WorldCoord(&params, &constants, c.xi, c.yi, 0.0, &a, &b), 0);
    EXPECT_EQ(a, 7);  // untouched
    EXPECT_EQ(b, 8);
  }
  double a = 0;
  EXPECT_EQ(World2ImageCoord(nullptr, &good.constants, 0, 0, 0, &a, &a), 0);
  EXPECT_EQ(Image2WorldCoord(&good.params, nullptr, 0, 0, 0, &a, &a), 0);
  EXPECT_EQ(World2ImageCoord(&good.params, &good.constants, 0, 0, 0, nullptr, &a), 0);
  EXPECT_EQ(Image2WorldCoord(&good.params, &good.constants, 3000, 2000, 0, &a, nullptr), 0);
}

}  // namespace
