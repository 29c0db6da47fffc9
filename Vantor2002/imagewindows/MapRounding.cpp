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
  // The map's local scale from a step of a pixel (of a millionth of the coordinates far out, so that the
  // step is not lost in them): exact for the affine maps, the tangent map of a bilinear one.
  const double step = std::max(1.0, 1e-6 * Fundal::Magnitude({image}));
  const T_POINT2D ax = worldOf({image.x + step, image.y}), ay = worldOf({image.x, image.y + step});
  const double a = (ax.x - world.x) / step, c = (ax.y - world.y) / step;
  const double b = (ay.x - world.x) / step, d = (ay.y - world.y) / step;
  const double norm = std::sqrt(a * a + b * b + c * c + d * d); // bounds how far the map stretches
  const double det = std::fabs(a * d - b * c);
  const double inverseNorm = det > 0 ? norm / det : 0; // bounds how far its inverse does
  TMapRounding r{kRoundings * ownImage, kRoundings * ownWorld};
  if (std::isfinite(norm) && std::isfinite(inverseNorm)) {
    r.image += kRoundings * ownWorld * inverseNorm;
    r.world += kRoundings * ownImage * norm;
    // The singular values of the 2 x 2 tangent map: the largest from its norm and determinant, the least
    // as their quotient (without the cancellation of the difference formula).
    const double s = norm * norm, root = std::sqrt(std::max(0.0, s * s - 4 * det * det));
    const double largest = std::sqrt((s + root) / 2);
    if (largest > 0 && std::isfinite(det / largest)) r.pixel = det / largest;
  }
  return r;
}

} // namespace Vantor
