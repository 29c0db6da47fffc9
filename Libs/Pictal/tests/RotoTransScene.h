// Georeferences as surveyors make them, for the sweeps of the roto-translation and of the rectified
// image: control points on photos of 640 x 480 to 6000 x 4000 pixels, over objects of 1 mm to 1 km
// whose world coordinates lie at the origin, at UTM (5e5, 5e6) or at Gauss-Boaga (1.5e6, 5e6), exact or
// with half a pixel of noise, under a similarity, an affine map or (for the bilinear model) a bilinear
// map; and the oracle: the same least-squares fit in long double on centred points, its inverse the exact
// inverse of its forward map.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/SurveyGeometry.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"

#include "Fundal/testing/EigenSolvers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Pictal::Testing {

using Fundal::T_POINT2D;

inline constexpr int32_t kSimilarity = 0, kAffine = 1, kBilinear = 3;

struct TPhotoSize {
  int width, height;
};
inline constexpr TPhotoSize kPhotoSizes[] = {{640, 480}, {1600, 1200}, {6000, 4000}};
inline constexpr double kObjectSizes[] = {1e-3, 1e-2, 0.1, 1, 10, 100, 1e3};  // metres across the photo
inline const T_POINT2D kOffsets[] = {{0, 0}, {5e5, 5e6}, {1.5e6, 5e6}};

inline const char* ModelName(int32_t model) {
  return model == kSimilarity ? "similarity" : model == kAffine ? "affine" : "bilinear";
}

// One georeference to fit: the truth maps a pixel to world metres; the control points carry the truth
// of their exact pixel, the pixels (not the world points) then noise.
struct TGeorefCase {
  int32_t model;  // the model fitted
  T_POINT2D offset;
  double objectSize;
  TPhotoSize photo;
  double noisePixels;
  bool bilinearTruth;  // the truth bends (model 3 only); else similarity or affine as the model
  std::vector<T_POINT2D> pixels, worlds;  // the control points
  T_POINT2D corners[4];                   // the photo's corners, in pixels
  long double truth[2][4];                // X and Y: c0 + c1 dx + c2 dy + c3 dx dy, d = pixel - centre
  long double centreX, centreY;

  double PixelSize() const { return objectSize / photo.width; }  // metres per pixel

  T_POINT2D Truth(const T_POINT2D& p) const {
    const long double dx = p.x - centreX, dy = p.y - centreY;
    const auto at = [&](const long double (&c)[4]) { return c[0] + c[1] * dx + c[2] * dy + c[3] * dx * dy; };
    return {static_cast<double>(at(truth[0])), static_cast<double>(at(truth[1]))};
  }

  std::string Name() const {
    return std::string(ModelName(model)) + (bilinearTruth ? " of a bilinear truth" : "") + ", " +
           std::to_string(photo.width) + "x" + std::to_string(photo.height) + ", " + std::to_string(pixels.size()) +
           " points, noise " + std::to_string(noisePixels) + " px";
  }
};

// Twice the area of the triangle: for the spread of the points drawn.
inline double TwiceArea(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

// Points over the photo's inner nine tenths, as a surveyor picks features, none of them a layout that
// fixes no map: four points with every three spanning at least a twentieth of the photo's area, more
// points spread at least a sixth of the photo's size across every direction (the smaller axis of their
// scatter).
inline std::vector<T_POINT2D> SpreadPixels(std::mt19937& rng, TPhotoSize photo, int count) {
  std::uniform_real_distribution<double> u(0.05 * photo.width, 0.95 * photo.width);
  std::uniform_real_distribution<double> v(0.05 * photo.height, 0.95 * photo.height);
  for (;;) {
    std::vector<T_POINT2D> points(count);
    for (T_POINT2D& p : points) p = {u(rng), v(rng)};
    if (count == 4) {
      const double least = 0.1 * photo.width * photo.height;
      if (TwiceArea(points[0], points[1], points[2]) >= least && TwiceArea(points[0], points[1], points[3]) >= least &&
          TwiceArea(points[0], points[2], points[3]) >= least && TwiceArea(points[1], points[2], points[3]) >= least)
        return points;
      continue;
    }
    double mx = 0, my = 0;
    for (const T_POINT2D& p : points) mx += p.x / count, my += p.y / count;
    double sxx = 0, sxy = 0, syy = 0;
    for (const T_POINT2D& p : points)
      sxx += (p.x - mx) * (p.x - mx) / count, sxy += (p.x - mx) * (p.y - my) / count, syy += (p.y - my) * (p.y - my) / count;
    const double smaller = (sxx + syy) / 2 - std::sqrt((sxx - syy) * (sxx - syy) / 4 + sxy * sxy);
    if (std::sqrt(smaller) >= std::min(photo.width, photo.height) / 6.0) return points;
  }
}

inline TGeorefCase MakeGeorefCase(int32_t model, const T_POINT2D& offset, double objectSize, TPhotoSize photo,
                                  double noisePixels, bool bilinearTruth, uint32_t seed) {
  std::mt19937 rng(seed);
  TGeorefCase c{model, offset, objectSize, photo, noisePixels, bilinearTruth, {}, {}, {}, {}, 0, 0};
  c.centreX = photo.width / 2.0L, c.centreY = photo.height / 2.0L;
  const double w = photo.width, h = photo.height;
  c.corners[0] = {0, 0}, c.corners[1] = {w, 0}, c.corners[2] = {w, h}, c.corners[3] = {0, h};
  std::uniform_real_distribution<double> turn(-3.14159, 3.14159), aspect(0.8, 1.25), shear(-0.2, 0.2);
  const long double angle = turn(rng), s = c.PixelSize();
  const long double co = std::cos(angle), si = std::sin(angle);
  // Rows of s R(angle) K, K the identity for a similarity, else an aspect and a shear; the world's y
  // runs up where the photo's runs down, as on a rectified image.
  long double k01 = 0, k11 = 1;
  if (model != kSimilarity) k01 = shear(rng), k11 = aspect(rng);
  const long double m[2][2] = {{s * co, s * (co * k01 - si * k11)}, {-s * si, -s * (si * k01 + co * k11)}};
  // A bend that moves the photo's corners by a few per cent of its size.
  const long double bend = bilinearTruth ? 0.08L * s / std::max(w, h) : 0.0L;
  c.truth[0][0] = offset.x, c.truth[0][1] = m[0][0], c.truth[0][2] = m[0][1], c.truth[0][3] = bend;
  c.truth[1][0] = offset.y, c.truth[1][1] = m[1][0], c.truth[1][2] = m[1][1], c.truth[1][3] = -0.5L * bend;
  const int count = noisePixels > 0 ? 8 : 4;
  c.pixels = SpreadPixels(rng, photo, count);
  std::normal_distribution<double> noise(0, noisePixels > 0 ? noisePixels : 1);
  for (T_POINT2D& p : c.pixels) {
    c.worlds.push_back(c.Truth(p));
    if (noisePixels > 0) p.x += noise(rng), p.y += noise(rng);
  }
  return c;
}

// Every case of the sweep of `models`: each photo, object size and offset, exact and noisy, and for the
// bilinear model also a bilinear truth.
inline std::vector<TGeorefCase> GeorefSweep(std::initializer_list<int32_t> models) {
  std::vector<TGeorefCase> cases;
  uint32_t seed = 1;
  for (const int32_t model : models)
    for (const T_POINT2D& offset : kOffsets)
      for (const double size : kObjectSizes)
        for (const TPhotoSize photo : kPhotoSizes) {
          cases.push_back(MakeGeorefCase(model, offset, size, photo, 0, false, seed++));
          cases.push_back(MakeGeorefCase(model, offset, size, photo, 0.5, false, seed++));
          if (model == kBilinear) cases.push_back(MakeGeorefCase(model, offset, size, photo, 0, true, seed++));
        }
  return cases;
}

// -- The oracle ------------------------------------------------------------------------------------------

// The model's least-squares fit of the control points in long double, on points centred on their means:
// world = mean world + sum of coefficients times the terms of (pixel - mean pixel).
class TGeorefOracle {
 public:
  using Real = long double;
  using Matrix = Eigen::Matrix<Real, Eigen::Dynamic, Eigen::Dynamic>;
  using Vector = Eigen::Matrix<Real, Eigen::Dynamic, 1>;

  explicit TGeorefOracle(const TGeorefCase& c) : model_(c.model) {
    const size_t n = c.pixels.size();
    for (size_t i = 0; i < n; ++i) {
      pc_[0] += Real(c.pixels[i].x) / n, pc_[1] += Real(c.pixels[i].y) / n;
      wc_[0] += Real(c.worlds[i].x) / n, wc_[1] += Real(c.worlds[i].y) / n;
    }
    if (model_ == kSimilarity) {
      Matrix a(2 * n, 4);
      Vector b(2 * n);
      for (size_t i = 0; i < n; ++i) {
        const Real dx = c.pixels[i].x - pc_[0], dy = c.pixels[i].y - pc_[1];
        a.row(2 * i) << dx, -dy, 1, 0;
        a.row(2 * i + 1) << dy, dx, 0, 1;
        b(2 * i) = c.worlds[i].x - wc_[0], b(2 * i + 1) = c.worlds[i].y - wc_[1];
      }
      const Vector p = a.householderQr().solve(b);
      x_ = {p(2), p(0), -p(1), 0}, y_ = {p(3), p(1), p(0), 0};
      return;
    }
    const int terms = model_ == kBilinear ? 4 : 3;
    Matrix a(n, terms);
    Vector bx(n), by(n);
    for (size_t i = 0; i < n; ++i) {
      const Real dx = c.pixels[i].x - pc_[0], dy = c.pixels[i].y - pc_[1];
      a(i, 0) = 1, a(i, 1) = dx, a(i, 2) = dy;
      if (terms == 4) a(i, 3) = dx * dy;
      bx(i) = c.worlds[i].x - wc_[0], by(i) = c.worlds[i].y - wc_[1];
    }
    const auto qr = a.householderQr();
    const Vector px = qr.solve(bx), py = qr.solve(by);
    x_ = {px(0), px(1), px(2), terms == 4 ? px(3) : 0}, y_ = {py(0), py(1), py(2), terms == 4 ? py(3) : 0};
  }

  T_POINT2D Forward(const T_POINT2D& p) const {
    const Real x = ForwardX(p.x, p.y), y = ForwardY(p.x, p.y);
    return {double(x), double(y)};
  }

  // The pixel the forward map takes to w, by Newton's method from the affine part's answer; NaN when
  // it does not settle.
  T_POINT2D Inverse(const T_POINT2D& w) const {
    Real x = pc_[0], y = pc_[1];
    for (int step = 0; step < 60; ++step) {
      const Real rx = (Real(w.x) - wc_[0]) - Terms(x_, x, y), ry = (Real(w.y) - wc_[1]) - Terms(y_, x, y);
      const Real dx = x - pc_[0], dy = y - pc_[1];
      const Real j00 = x_[1] + x_[3] * dy, j01 = x_[2] + x_[3] * dx;
      const Real j10 = y_[1] + y_[3] * dy, j11 = y_[2] + y_[3] * dx;
      const Real det = j00 * j11 - j01 * j10;
      const Real sx = (rx * j11 - ry * j01) / det, sy = (ry * j00 - rx * j10) / det;
      x += sx, y += sy;
      if (std::fabs(sx) + std::fabs(sy) <= 1e-15L * (1 + std::fabs(x) + std::fabs(y))) return {double(x), double(y)};
    }
    return {std::nan(""), std::nan("")};
  }

 private:
  Real ForwardX(Real x, Real y) const { return wc_[0] + Terms(x_, x, y); }
  Real ForwardY(Real x, Real y) const { return wc_[1] + Terms(y_, x, y); }
  Real Terms(const std::vector<Real>& c, Real x, Real y) const {
    const Real dx = x - pc_[0], dy = y - pc_[1];
    return c[0] + c[1] * dx + c[2] * dy + c[3] * dx * dy;
  }

  int32_t model_;
  Real pc_[2] = {}, wc_[2] = {};
  std::vector<Real> x_, y_;
};

// How far an answer may be off in pixels of the photo: `roundings` roundings of the photo's pixel
// coordinates (its size, or the pixel's own when larger) and of the world point's, the latter brought
// back to pixels.
inline double PixelTolerance(const T_POINT2D& pixel, const T_POINT2D& world, TPhotoSize photo, double pixelSize,
                             double roundings) {
  const double eps = std::numeric_limits<double>::epsilon();
  const double p = std::max({std::fabs(pixel.x), std::fabs(pixel.y), double(photo.width), double(photo.height)});
  const double w = std::max(std::fabs(world.x), std::fabs(world.y));
  return roundings * eps * (p + w / pixelSize);
}

// The first probe whose answer is off by more than PixelTolerance(roundings), described; empty when all
// are within. `toPixels` brings a difference of answers to pixels.
template <class Apply, class Expected>
std::string FirstMiss(const std::vector<T_POINT2D>& probes, double toPixels, TPhotoSize photo, double pixelSize,
                      double roundings, bool probesArePixels, Apply&& apply, Expected&& expected) {
  for (const T_POINT2D& probe : probes) {
    T_POINT2D got{};
    const T_POINT2D want = expected(probe);
    const int32_t code = apply(probe, got);
    const double off = std::max(std::fabs(got.x - want.x), std::fabs(got.y - want.y)) * toPixels;
    const double tolerance = probesArePixels ? PixelTolerance(probe, want, photo, pixelSize, roundings)
                                             : PixelTolerance(want, probe, photo, pixelSize, roundings);
    if (code != Fundal::kOk || !(off <= tolerance))
      return Fundal::Testing::PointFault("answer", got, want) + " (" + std::to_string(off) + " px, code " +
             std::to_string(code) + ")";
  }
  return {};
}

// Both maps of a fitted roto-translation against the oracle of its case, on the control points and the
// photo's corners: the first miss of each, empty when right.
struct TMapsMisses {
  std::string forward, inverse;
};

inline TMapsMisses CheckMaps(IGfxRotoTrans& t, const TGeorefCase& c, double roundings) {
  const TGeorefOracle oracle(c);
  const double s = c.PixelSize();
  std::vector<T_POINT2D> pixels = c.pixels, worlds = c.worlds;
  for (const T_POINT2D& corner : c.corners) {
    pixels.push_back(corner);
    worlds.push_back(oracle.Forward(corner));
  }
  TMapsMisses misses;
  misses.forward = FirstMiss(
      pixels, 1 / s, c.photo, s, roundings, true, [&](const T_POINT2D& p, T_POINT2D& w) { return t.ApplyRotoTrans(&p, &w); },
      [&](const T_POINT2D& p) { return oracle.Forward(p); });
  misses.inverse = FirstMiss(
      worlds, 1, c.photo, s, roundings, false,
      [&](const T_POINT2D& w, T_POINT2D& p) { return t.ApplyRotoTransInv(&w, &p); },
      [&](const T_POINT2D& w) { return oracle.Inverse(w); });
  return misses;
}

// The place of a case in a survey tally: its offset and the object's size.
// A transform of the case's model given the case's control points, not computed yet.
inline Fundal::TOwnedPtr<IGfxRotoTransImp> TransformOf(const TGeorefCase& c) {
  Fundal::TOwnedPtr<IGfxRotoTransImp> t(new IGfxRotoTransImp());
  t->SetOption(0, c.model);
  for (size_t i = 0; i < c.pixels.size(); ++i) {
    GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    pair.first = c.pixels[i];
    pair.second = c.worlds[i];
    t->AddRefPoint(&pair, nullptr);
  }
  return t;
}

inline Fundal::Testing::TSurveyPlace PlaceOf(const TGeorefCase& c) {
  return {c.offset, c.objectSize, c.objectSize / 8};
}

}  // namespace Pictal::Testing
