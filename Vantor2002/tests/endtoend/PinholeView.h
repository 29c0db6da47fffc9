// A pinhole camera looking at a plane, for the photos the end-to-end scenarios paint: turned by omega
// about x, then phi about y, then kappa about z, its optical axis through a point of the plane at a
// distance, the principal point in the middle of the frame.
//
// Object frame: the plane's x and y (y up). Photo frame: pixels, x to the right, y down, origin at the
// top left corner of the top left pixel.
#pragma once

#include <array>

#include <QPointF>
#include <QTransform>

namespace VantorTesting {

class TPinholeView {
public:
  // Angles in degrees; `distance` in object units from `middle` along the optical axis.
  TPinholeView(double omegaDegrees, double phiDegrees, double kappaDegrees, const QPointF& middle, double distance,
               double focalPixels, int width, int height);

  // Where the plane point (x, y) lands in the photo.
  QPointF Project(double x, double y) const;
  // The plane-to-photo map of the rectangle from (0, 0) to (width, height) of the plane through its four
  // corners: on the plane equal to Project.
  QTransform ObjectToPhoto(double width, double height) const;

private:
  std::array<double, 9> rotation_{}; // camera to object, row-major
  std::array<double, 3> centre_{};   // projection centre, object units (z out of the plane)
  double focalPixels_;
  int width_;
  int height_;
};

} // namespace VantorTesting
