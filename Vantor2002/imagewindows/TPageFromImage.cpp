#include "imagewindows/TPageFromImage.h"

#include <cmath>

namespace Vantor {

double TPageFromImage::ScaleAlong(const Fundal::T_POINT2D& direction) const {
  const double length = std::hypot(direction.x, direction.y);
  if (!(length > 0)) return scaleY;
  return std::hypot(direction.x * scaleX, direction.y * scaleY) / length;
}

double TPageFromImage::ScaleAcross(const Fundal::T_POINT2D& direction) const {
  // A unit square turned to the direction becomes a parallelogram of area scaleX x scaleY on paper; its
  // side along the direction grows by ScaleAlong, so its height across that side by the rest.
  return scaleX / ScaleAlong(direction) * scaleY;
}

double TPageFromImage::SymbolScale() const { return std::sqrt(scaleX * scaleY); }

} // namespace Vantor
