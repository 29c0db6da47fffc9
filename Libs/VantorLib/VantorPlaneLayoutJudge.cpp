#include "VantorLib/VantorPlaneLayoutJudge.h"

#include "Matrix/TGivensLeastSquares.h"
#include "Matrix/TPlaneScaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr uint32_t kUnknowns = 9;  // the map's 3 x 3 matrix, row by row; its scale is free
constexpr int kSamplesPerSide = 9;
// Below this, the smallest singular value of a fit over its largest says that the points leave it free.
constexpr double kRankTolerance = 1e-10;

using TMatrix = std::array<double, kUnknowns>;

// The rows of the photo position x and y at the plane point o (homogeneous, scaled so that the map's
// third row gives 1 there) of a map that puts it at q: the derivatives of x = h1.o / h3.o and of y by
// the map's nine numbers.
void PositionRows(const std::array<double, 3>& o, const T_POINT2D& q, double (&x)[kUnknowns], double (&y)[kUnknowns]) {
  for (int k = 0; k < 3; ++k) {
    x[k] = o[k], x[3 + k] = 0, x[6 + k] = -q.x * o[k];
    y[k] = 0, y[3 + k] = o[k], y[6 + k] = -q.y * o[k];
  }
}

// The map the layout is judged at: the affine one from the scaled plane to the scaled photo that fits
// the points best, as a projective matrix. The projective fit itself is no place to judge at: where
// three points lie on one line of the plane and their clicks off it, the direct fit puts its singular
// point by them (their algebraic errors vanish there), and its design looks sound. False where the
// points fix no affine map (all on one line).
bool FitMap(std::span<const T_POINT2D> objects, std::span<const T_POINT2D> pixels, const MtxLib::TPlaneScaling& plane,
            const MtxLib::TPlaneScaling& photo, TMatrix& h) {
  MtxLib::TGivensLeastSquares fit(3);
  for (size_t i = 0; i < objects.size(); ++i) {
    const double terms[3] = {plane.X(objects[i].x), plane.Y(objects[i].y), 1.0};
    fit.AddRow(terms, {photo.X(pixels[i].x), photo.Y(pixels[i].y)});
  }
  double x[3], y[3];
  if (!(fit.Condition(3) < 1 / kRankTolerance) || !fit.Solve(0, x) || !fit.Solve(1, y)) return false;
  h = {x[0], x[1], x[2], y[0], y[1], y[2], 0.0, 0.0, 1.0};
  return std::all_of(h.begin(), h.end(), [](double v) { return std::isfinite(v); });
}

// The plane point the map puts at q, scaled as PositionRows needs it; false where the map is singular.
bool PlaneOf(const TMatrix& h, const T_POINT2D& q, std::array<double, 3>& o) {
  // The adjugate's columns times q; the map times it gives det (q, 1).
  const double a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7], m = h[8];
  const double det = a * (e * m - f * k) - b * (d * m - f * g) + c * (d * k - e * g);
  if (det == 0 || !std::isfinite(det)) return false;
  o = {((e * m - f * k) * q.x + (c * k - b * m) * q.y + (b * f - c * e)) / det,
       ((f * g - d * m) * q.x + (a * m - c * g) * q.y + (c * d - a * f)) / det,
       ((d * k - e * g) * q.x + (b * g - a * k) * q.y + (a * e - b * d)) / det};
  return std::isfinite(o[0]) && std::isfinite(o[1]) && std::isfinite(o[2]);
}

}  // namespace

double PlaneMapClickRatio(std::span<const T_POINT2D> objects, std::span<const T_POINT2D> pixels, const TPhotoBox& box) {
  const auto count = static_cast<uint32_t>(objects.size());
  if (count < 4 || pixels.size() != objects.size()) return kInfinity;
  const MtxLib::TPlaneScaling plane = MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return objects[i]; });
  const MtxLib::TPlaneScaling photo = MtxLib::PlaneScalingOf(count, [&](uint32_t i) { return pixels[i]; });
  TMatrix h{};
  if (!plane.Finite() || !photo.Finite() || !FitMap(objects, pixels, plane, photo, h)) return kInfinity;
  // The projective fit's design at that map, with the map's own direction (which moves no point: only
  // its scale) pinned by one more row, so that the design can be inverted. A unit direction leaves the
  // rest of the design as it is.
  MtxLib::TGivensLeastSquares design(kUnknowns);
  for (uint32_t i = 0; i < count; ++i) {
    // The map's position of the point, not the clicked one, is what the derivatives take.
    const std::array<double, 3> o = {plane.X(objects[i].x), plane.Y(objects[i].y), 1.0};
    const T_POINT2D mapped{h[0] * o[0] + h[1] * o[1] + h[2], h[3] * o[0] + h[4] * o[1] + h[5]};
    double x[kUnknowns], y[kUnknowns];
    PositionRows(o, mapped, x, y);
    design.AddRow(x, {0.0, 0.0});
    design.AddRow(y, {0.0, 0.0});
  }
  double norm = 0;
  for (const double v : h) norm += v * v;
  TMatrix direction = h;
  for (double& v : direction) v /= std::sqrt(norm);
  design.AddRow(direction.data(), {0.0, 0.0});
  // A pixel of clicking is 1 / scale on the scaled photo, and the position's uncertainty there scale
  // times more in pixels: the ratio is the scaled design's own.
  double worst = 0;
  for (int i = 0; i < kSamplesPerSide; ++i) {
    for (int j = 0; j < kSamplesPerSide; ++j) {
      const double s = double(i) / (kSamplesPerSide - 1), t = double(j) / (kSamplesPerSide - 1);
      const T_POINT2D q{photo.X(box.min.x + s * (box.max.x - box.min.x)), photo.Y(box.min.y + t * (box.max.y - box.min.y))};
      std::array<double, 3> o{};
      if (!PlaneOf(h, q, o)) return kInfinity;
      double x[kUnknowns], y[kUnknowns], zx[kUnknowns], zy[kUnknowns];
      PositionRows(o, q, x, y);
      if (!design.Whiten(kUnknowns, x, zx) || !design.Whiten(kUnknowns, y, zy)) return kInfinity;
      double xx = 0, xy = 0, yy = 0;
      for (uint32_t k = 0; k < kUnknowns; ++k) xx += zx[k] * zx[k], xy += zx[k] * zy[k], yy += zy[k] * zy[k];
      worst = std::max(worst, (xx + yy) / 2 + std::hypot((xx - yy) / 2, xy));
    }
  }
  const double ratio = std::sqrt(worst);
  return std::isfinite(ratio) ? ratio : kInfinity;
}

std::vector<uint32_t> PointsNearALine(std::span<const T_POINT2D> objects) {
  constexpr double kNearALine = 0.05;  // width over length
  std::vector<uint32_t> onLine;
  const auto n = static_cast<uint32_t>(objects.size());
  if (n > kMostPointsSearchedForALine) return onLine;
  // The thinnest triple names the line: the one through its two farthest points, the third's distance
  // from it over their distance the least.
  double thinnest = kInfinity;
  std::array<uint32_t, 2> ends{};
  for (uint32_t a = 0; a < n; ++a)
    for (uint32_t b = a + 1; b < n; ++b)
      for (uint32_t c = b + 1; c < n; ++c) {
        const std::array<std::array<uint32_t, 2>, 3> sides = {{{a, b}, {a, c}, {b, c}}};
        const auto length = [&](const std::array<uint32_t, 2>& side) {
          return std::hypot(objects[side[1]].x - objects[side[0]].x, objects[side[1]].y - objects[side[0]].y);
        };
        const auto longest = *std::max_element(sides.begin(), sides.end(), [&](const auto& s, const auto& t) { return length(s) < length(t); });
        const T_POINT2D &p = objects[a], &q = objects[b], &r = objects[c];
        const double twiceArea = std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
        const double thinness = twiceArea / (length(longest) * length(longest));
        if (length(longest) > 0 && thinness < thinnest) thinnest = thinness, ends = longest;
      }
  if (!(thinnest <= kNearALine)) return onLine;
  const T_POINT2D &p = objects[ends[0]], &q = objects[ends[1]];
  const double length = std::hypot(q.x - p.x, q.y - p.y);
  for (uint32_t k = 0; k < n; ++k) {
    const double away = std::fabs((q.x - p.x) * (objects[k].y - p.y) - (q.y - p.y) * (objects[k].x - p.x)) / length;
    if (away <= kNearALine * length) onLine.push_back(k);
  }
  return onLine;
}

}  // namespace VantorLib
