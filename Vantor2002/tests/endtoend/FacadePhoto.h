// The acceptance run's photo and its truth: a 6 m x 4 m facade (light render, a 0.5 m grid of dark
// lines, one blue 1 m square; red is kept for the drawing) seen by a pinhole camera of focal length
// 1400 px with the principal point in the middle of a 1600 x 1200 frame, turned by omega 8, phi 25 and
// kappa 3 degrees. The facade is painted through the plane-to-plane map of its four corners, so every
// facade line in the photo is exactly the image of the facade line: the truth below is exact, not
// measured.
//
// Object frame: metres on the facade plane, x to the right from the lower left corner, y up. Photo
// frame: pixels, x to the right, y down, origin at the top left corner of the top left pixel.
#pragma once

#include <array>
#include <string>

#include <QPointF>
#include <QTransform>

#include "endtoend/PinholeView.h"

namespace VantorTesting {

inline constexpr int kPhotoWidth = 1600;
inline constexpr int kPhotoHeight = 1200;
inline constexpr double kFocalPixels = 1400;
// The focal length exiftool writes: a 40 mm x 30 mm sensor behind the 1600 x 1200 frame.
inline constexpr double kFocalMillimetres = 35;
inline constexpr double kFacadeWidth = 6;  // metres
inline constexpr double kFacadeHeight = 4; // metres
inline constexpr double kGridStep = 0.5;   // metres
// The blue square: its lower left corner and its side, in metres.
inline constexpr double kBlueLeft = 4, kBlueBottom = 1, kBlueSide = 1;

class TFacadeView {
public:
  // The acceptance run's view; or the camera turned by `omegaDegrees`, `phiDegrees` and `kappaDegrees`
  // (omega 0: the camera held level).
  TFacadeView();
  TFacadeView(double omegaDegrees, double phiDegrees, double kappaDegrees);

  // Where the facade point (x, y) in metres lands in the photo (pinhole projection).
  QPointF Project(double x, double y) const;
  // The facade corners in the photo: lower left, lower right, upper right, upper left.
  const std::array<QPointF, 4>& Corners() const { return corners_; }
  // Object metres to photo pixels: the map the photo is painted through (equal to Project on the plane).
  const QTransform& ObjectToPhoto() const { return objectToPhoto_; }
  // The blue square's centroid in the photo (the image of its centre).
  QPointF BlueCentre() const { return Project(kBlueLeft + kBlueSide / 2, kBlueBottom + kBlueSide / 2); }

  // Writes the photo as a JPEG at `path` and sets its EXIF focal length (exiftool). False when either
  // fails.
  bool WriteJpeg(const std::string& path) const;

private:
  TPinholeView camera_;
  std::array<QPointF, 4> corners_;
  QTransform objectToPhoto_;
};

} // namespace VantorTesting
