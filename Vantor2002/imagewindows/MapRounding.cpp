#include "imagewindows/MapRounding.h"

#include "Fundal/PointPrecision.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

using Fundal::T_POINT2D;

TMapRounding MapRoundingAt(const TWorldOf& worldOf, const T_POINT2D& image) {
  // A round trip rounds in the map, in its inverse and at both ends: a few roundings of each frame.
  constexpr double kRoundings = 4;
  const T_POINT2D world = worldOf(image);
  const double ownImage = Fundal::RoundingAt(Fundal::Magnitude({image}));
  const double ownWorld = Fundal::RoundingAt(Fundal::Magnitude({world}));
  // The map's local scale from a step of a pixel about the point (of a millionth of the coordinates far
  // out, so that the step is not lost in them): exact for the affine maps and the tangent map of a
  // bilinear one at the point itself, where a step to one side would take it half a pixel off (a
  // thousandth of the scale on a strongly bent map).
  const double step = std::max(1.0, 1e-6 * Fundal::Magnitude({image}));
  const double half = step / 2;
  const T_POINT2D x0 = worldOf({image.x - half, image.y}), x1 = worldOf({image.x + half, image.y});
  const T_POINT2D y0 = worldOf({image.x, image.y - half}), y1 = worldOf({image.x, image.y + half});
  const double a = (x1.x - x0.x) / step, c = (x1.y - x0.y) / step;
  const double b = (y1.x - y0.x) / step, d = (y1.y - y0.y) / step;
  const double norm = std::sqrt(a * a + b * b + c * c + d * d); // bounds how far the map stretches
  const double det = std::fabs(a * d - b * c);
  const double inverseNorm = det > 0 ? norm / det : 0; // bounds how far its inverse does
  TMapRounding r{kRoundings * ownImage, kRoundings * ownWorld};
  if (std::isfinite(norm) && std::isfinite(inverseNorm)) {
    r.image += kRoundings * ownWorld * inverseNorm;
    r.world += kRoundings * ownImage * norm;
    // The singular values of the 2 x 2 tangent map: the largest as the sum of the sizes of its turning
    // and its mirroring parts, the least as the determinant over it. Neither cancels: from the norm and
    // the determinant a similarity's least came a hundred-millionth short, a thousandth of a pixel in
    // metres more than one.
    const double largest = std::hypot((a + d) / 2, (c - b) / 2) + std::hypot((a - d) / 2, (c + b) / 2);
    if (largest > 0 && std::isfinite(det / largest)) r.pixel = det / largest;
  }
  return r;
}

} // namespace Vantor
