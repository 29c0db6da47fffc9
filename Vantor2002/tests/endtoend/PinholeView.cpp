/*
 * Projects points of the plane z = 0 into a photo through a pinhole camera. Construction fixes the
 * rotation and the projection centre once; Project works from these and the frame's size, and
 * ObjectToPhoto builds its map from four Project calls. Nothing changes after construction.
 */
#include "endtoend/PinholeView.h"

#include <cmath>
#include <numbers>

#include <QPolygonF>

namespace VantorTesting {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

using TMatrix = std::array<double, 9>;

TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
  TMatrix product{};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      for (int k = 0; k < 3; ++k) product[row * 3 + column] += a[row * 3 + k] * b[k * 3 + column];
  return product;
}

// Camera to object: omega about x, then phi about y, then kappa about z.
TMatrix CameraRotation(double omegaDegrees, double phiDegrees, double kappaDegrees) {
  const double o = Radians(omegaDegrees), p = Radians(phiDegrees), k = Radians(kappaDegrees);
  const TMatrix aboutX = {1, 0, 0, 0, std::cos(o), -std::sin(o), 0, std::sin(o), std::cos(o)};
  const TMatrix aboutY = {std::cos(p), 0, std::sin(p), 0, 1, 0, -std::sin(p), 0, std::cos(p)};
  const TMatrix aboutZ = {std::cos(k), -std::sin(k), 0, std::sin(k), std::cos(k), 0, 0, 0, 1};
  return Multiply(Multiply(aboutX, aboutY), aboutZ);
}

} // namespace

TPinholeView::TPinholeView(double omegaDegrees, double phiDegrees, double kappaDegrees, const QPointF& middle,
                           double distance, double focalPixels, int width, int height)
    : rotation_(CameraRotation(omegaDegrees, phiDegrees, kappaDegrees)), focalPixels_(focalPixels), width_(width),
      height_(height) {
  // The optical axis (the camera's -z) passes through `middle`.
  const double at[3] = {middle.x(), middle.y(), 0};
  // Column 2 of the rotation is the camera's z axis in object axes, pointing back from the view.
  // With phi 30 alone it is (0.5, 0, 0.866), so the centre stands half the distance towards +x.
  for (int i = 0; i < 3; ++i) centre_[i] = at[i] + distance * rotation_[i * 3 + 2];
}

QPointF TPinholeView::Project(double x, double y) const {
  const double d[3] = {x - centre_[0], y - centre_[1], -centre_[2]};
  double camera[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) camera[i] += rotation_[k * 3 + i] * d[k]; // the transpose: object to camera
  const double depth = -camera[2];
  // Depth has to be positive, the point in front of the camera. Straight above (0, 0) at distance
  // 100, with focal length 50 and a 200 by 100 frame, (10, 20) lands at (105, 40).
  return {width_ / 2.0 + focalPixels_ * camera[0] / depth, height_ / 2.0 - focalPixels_ * camera[1] / depth};
}

QTransform TPinholeView::ObjectToPhoto(double width, double height) const {
  const QPolygonF object({QPointF(0, 0), QPointF(width, 0), QPointF(width, height), QPointF(0, height)});
  // Corners pair up by position, so both polygons must list them in the same order.
  const QPolygonF photo({Project(0, 0), Project(width, 0), Project(width, height), Project(0, height)});
  QTransform map;
  QTransform::quadToQuad(object, photo, map);
  return map;
}

} // namespace VantorTesting
