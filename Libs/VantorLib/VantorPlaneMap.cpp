#include "VantorLib/VantorPlaneMap.h"

#include "Fundal/ResultCodes.h"
#include "Matrix/TPlaneScaling.h"
#include "VantorLib/VantorSymmetricEigen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

using TVec3 = std::array<double, 3>;

double Dot(const TVec3& a, const TVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
TVec3 Scaled(const TVec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
TVec3 Less(const TVec3& a, const TVec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
TVec3 Unit(const TVec3& a) { return Scaled(a, 1 / std::sqrt(Dot(a, a))); }

bool Finite(const T_POINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The camera whose matrix has the columns m0, m1 (the plane's axes in the camera) and their cross
// product, with its angles.
TVantorMathCameraCalibration CameraOfAxes(const TVec3& m0, const TVec3& m1, double focal) {
  TVantorMathCameraCalibration c{};
  c.cbSize = sizeof c;
  const TVec3 x = Unit(m0), y = Unit(Less(m1, Scaled(x, Dot(m1, x)))), z = Cross(x, y);
  for (int r = 0; r < 3; ++r) c.mtx[r][0] = x[r], c.mtx[r][1] = y[r], c.mtx[r][2] = z[r];
  c.focalDist = focal;
  c.valid = 1;
  if (VantorCalcOmFiKaFromCameraMtx(&c) != Fundal::kOk || VantorCalcCameraMtx(&c) != Fundal::kOk) c.valid = 0;
  return c;
}

TVec3 Column(const TVantorMathCameraCalibration& c, int k) { return {c.mtx[0][k], c.mtx[1][k], c.mtx[2][k]}; }

}  // namespace

TPlaneMap FitPlaneMap(std::span<const T_POINT2D> photo, std::span<const T_POINT2D> object) {
  TPlaneMap map;
  const auto n = static_cast<uint32_t>(photo.size());
  if (n < 4 || object.size() != photo.size() || !std::all_of(photo.begin(), photo.end(), Finite) ||
      !std::all_of(object.begin(), object.end(), Finite))
    return map;
  const MtxLib::TPlaneScaling p = MtxLib::PlaneScalingOf(n, [&](uint32_t i) { return photo[i]; });
  const MtxLib::TPlaneScaling o = MtxLib::PlaneScalingOf(n, [&](uint32_t i) { return object[i]; });
  if (!p.Finite() || !o.Finite()) return map;
  TSymmetric<9> normal{};
  for (uint32_t i = 0; i < n; ++i) {
    const double X = o.X(object[i].x), Y = o.Y(object[i].y), x = p.X(photo[i].x), y = p.Y(photo[i].y);
    const double rows[2][9] = {{X, Y, 1, 0, 0, 0, -x * X, -x * Y, -x}, {0, 0, 0, X, Y, 1, -y * X, -y * Y, -y}};
    for (const auto& row : rows)
      for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) normal[r][c] += row[r] * row[c];
  }
  // Points that fix no map leave two directions of (near) zero sum: the smallest eigenvalue then has a
  // second one beside it.
  const TEigen<9> eigen = SymmetricEigen<9>(normal);
  std::array<int, 9> order{};
  for (int k = 0; k < 9; ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return eigen.values[a] < eigen.values[b]; });
  const double largest = eigen.values[order[8]];
  if (!(eigen.values[order[1]] > 1e-12 * largest)) return map;
  double hat[3][3];
  for (int k = 0; k < 9; ++k) hat[k / 3][k % 3] = eigen.vectors[k][order[0]];
  // Back to photo metres from object metres about the object points' mean.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const double unscaled = c < 2 ? hat[r][c] / o.scale : hat[r][c];
      map.h[r][c] = unscaled;
    }
  for (int c = 0; c < 3; ++c) {
    const double top = map.h[0][c], middle = map.h[1][c], bottom = map.h[2][c];
    map.h[0][c] = p.scale * top + p.cx * bottom;
    map.h[1][c] = p.scale * middle + p.cy * bottom;
  }
  map.origin = {o.cx, o.cy};
  map.valid = std::all_of(&map.h[0][0], &map.h[0][0] + 9, [](double v) { return std::isfinite(v); });
  return map;
}

bool PhotoOfObject(const TPlaneMap& map, const T_POINT2D& object, T_POINT2D& photo) {
  if (!map.valid) return false;
  const double X = object.x - map.origin.x, Y = object.y - map.origin.y;
  const double w = map.h[2][0] * X + map.h[2][1] * Y + map.h[2][2];
  photo = {(map.h[0][0] * X + map.h[0][1] * Y + map.h[0][2]) / w, (map.h[1][0] * X + map.h[1][1] * Y + map.h[1][2]) / w};
  return w != 0 && Finite(photo);
}

bool ObjectOfPhoto(const TPlaneMap& map, const T_POINT2D& photo, T_POINT2D& object) {
  if (!map.valid) return false;
  const double(&h)[3][3] = map.h;
  // The adjugate's rows times (photo, 1).
  const double a[3][3] = {{h[1][1] * h[2][2] - h[1][2] * h[2][1], h[0][2] * h[2][1] - h[0][1] * h[2][2], h[0][1] * h[1][2] - h[0][2] * h[1][1]},
                          {h[1][2] * h[2][0] - h[1][0] * h[2][2], h[0][0] * h[2][2] - h[0][2] * h[2][0], h[0][2] * h[1][0] - h[0][0] * h[1][2]},
                          {h[1][0] * h[2][1] - h[1][1] * h[2][0], h[0][1] * h[2][0] - h[0][0] * h[2][1], h[0][0] * h[1][1] - h[0][1] * h[1][0]}};
  const double w = a[2][0] * photo.x + a[2][1] * photo.y + a[2][2];
  object = {(a[0][0] * photo.x + a[0][1] * photo.y + a[0][2]) / w + map.origin.x,
            (a[1][0] * photo.x + a[1][1] * photo.y + a[1][2]) / w + map.origin.y};
  return w != 0 && Finite(object);
}

double FocalOfPlaneMap(const TPlaneMap& map) {
  if (!map.valid) return 0;
  const double(&h)[3][3] = map.h;
  // The camera sees the axes as K^-1 h's first two columns, K = diag(-f, -f, 1): at right angles,
  // a1 w + b1 = 0, and of one length, a2 w + b2 = 0, with w = 1 / f^2.
  const double a1 = h[0][0] * h[0][1] + h[1][0] * h[1][1], b1 = h[2][0] * h[2][1];
  const double a2 = h[0][0] * h[0][0] + h[1][0] * h[1][0] - h[0][1] * h[0][1] - h[1][1] * h[1][1];
  const double b2 = h[2][0] * h[2][0] - h[2][1] * h[2][1];
  const double w = -(a1 * b1 + a2 * b2) / (a1 * a1 + a2 * a2);
  const double focal = 1 / std::sqrt(w);
  return w > 0 && std::isfinite(focal) ? focal : 0.0;
}

TVantorMathCameraCalibration CameraOfPlaneMap(const TPlaneMap& map, double focal) {
  TVantorMathCameraCalibration c{};
  c.cbSize = sizeof c;
  if (!map.valid || !(focal > 0) || !std::isfinite(focal)) return c;
  const double(&h)[3][3] = map.h;
  // Homogeneous photo points are diag(-f, -f, 1) M (-r, f) of plane points r, so the map's columns
  // over K = diag(-f, -f, 1) are lambda s times minus the plane's axes in the camera and lambda times
  // (-t, f) along them and the normal: lambda's sign is the third column's along the normal.
  const TVec3 a{-h[0][0] / focal, -h[1][0] / focal, h[2][0]}, b{-h[0][1] / focal, -h[1][1] / focal, h[2][1]};
  const TVec3 third{-h[0][2] / focal, -h[1][2] / focal, h[2][2]};
  const TVec3 normal = Cross(a, b);
  if (!(Dot(normal, normal) > 0) || !std::isfinite(Dot(normal, normal))) return c;
  const double sign = Dot(third, normal) > 0 ? -1.0 : 1.0;
  return CameraOfAxes(Scaled(a, sign), Scaled(b, sign), focal);
}

TVantorMathCameraCalibration OtherPose(const TVantorMathCameraCalibration& camera, const T_POINT2D& towards) {
  TVantorMathCameraCalibration c{};
  c.cbSize = sizeof c;
  if (camera.valid != 1 || !(camera.focalDist > 0) || !Finite(towards)) return c;
  // The line of sight to a photo point p runs along (-p / f, 1) in the camera.
  const TVec3 sight = Unit({-towards.x / camera.focalDist, -towards.y / camera.focalDist, 1.0});
  const auto mirrored = [&](const TVec3& v) { return Less(v, Scaled(sight, 2 * Dot(v, sight))); };
  return CameraOfAxes(mirrored(Column(camera, 0)), mirrored(Column(camera, 1)), camera.focalDist);
}

}  // namespace VantorLib
