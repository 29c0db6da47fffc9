#include "dialogs/ExifFocalDistance.h"

#include <cmath>
#include <optional>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/Units.h"

namespace Vantor {

namespace {

using Toolra::kMetresPerInch;
constexpr double kFilmDiagonalMm = 43.266615305567875; // of the 36 x 24 mm frame

// The value of `tag` when it is a single positive number, RATIONAL or integer.
std::optional<double> PositiveNumber(Contara::ITaggedValSet& set, uint32_t tag) {
  Contara::TaggedValSetValue value{};
  value.size = sizeof value;
  if (set.GetValueByTag(tag, &value, nullptr) != Fundal::kOk || value.count != 1) return std::nullopt;
  double number = 0;
  if (value.type == Contara::kTaggedValFloat) number = value.data.asFloat;
  else if (value.type == Contara::kTaggedValUInt) number = value.data.asUInt;
  else return std::nullopt;
  return std::isfinite(number) && number > 0 ? std::optional<double>(number) : std::nullopt;
}

// Sensor pixels per metre along one axis, from its resolution tag and the unit tag.
std::optional<double> SensorPixelsPerMetre(Contara::ITaggedValSet& set, uint32_t resolutionTag) {
  const std::optional<double> resolution = PositiveNumber(set, resolutionTag);
  if (!resolution) return std::nullopt;
  const double unit = PositiveNumber(set, kExifFocalPlaneResolutionUnit).value_or(2);
  if (unit == 2) return *resolution / kMetresPerInch;
  if (unit == 3) return *resolution / 0.01;
  return std::nullopt;
}

} // namespace

double ExifFocalDistance(Contara::ITaggedValSet& exifIfd, double dpiX, double dpiY, uint32_t width, uint32_t height) {
  const std::optional<double> focalMm = PositiveNumber(exifIfd, kExifFocalLength);
  if (!focalMm) return 0;
  const double focal = *focalMm * 0.001;
  if (!(dpiX > 0) || !(dpiY > 0)) return focal;
  const double pixelX = kMetresPerInch / dpiX, pixelY = kMetresPerInch / dpiY;
  if (const std::optional<double> density = SensorPixelsPerMetre(exifIfd, kExifFocalPlaneXResolution))
    return focal * *density * pixelX;
  if (const std::optional<double> density = SensorPixelsPerMetre(exifIfd, kExifFocalPlaneYResolution))
    return focal * *density * pixelY;
  const std::optional<double> equivalentMm = PositiveNumber(exifIfd, kExifFocalLengthIn35mmFilm);
  if (equivalentMm && width > 0 && height > 0)
    return *equivalentMm / kFilmDiagonalMm * std::hypot(width * pixelX, height * pixelY);
  return focal;
}

} // namespace Vantor
