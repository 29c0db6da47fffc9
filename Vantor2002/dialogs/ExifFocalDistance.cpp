#include "dialogs/ExifFocalDistance.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/Units.h"

namespace Vantor {

namespace {

using Toolra::kMetresPerInch;
constexpr double kFilmDiagonalMm = 43.266615305567875; // of the 36 x 24 mm frame
// The sensor's density and the 35-mm equivalent of one frame agree within rounding and the cameras'
// own crop factors; a resize or crop moves them apart by its whole factor.
constexpr double kTagsAgree = 0.05;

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

struct TFrameSize {
  double width, height;
};

// The frame the camera wrote, turned the way the photo's longer side lies: a photo turned a quarter
// turn often keeps the tags of the frame as it was taken.
std::optional<TFrameSize> WrittenFrame(Contara::ITaggedValSet& set, uint32_t width, uint32_t height) {
  const std::optional<double> w = PositiveNumber(set, kExifPixelXDimension), h = PositiveNumber(set, kExifPixelYDimension);
  if (!w || !h) return std::nullopt;
  if (*w != *h && width != height && (*w > *h) != (width > height)) return TFrameSize{*h, *w};
  return TFrameSize{*w, *h};
}

} // namespace

std::optional<TCameraFrame> ExifCameraFrame(Contara::ITaggedValSet& exifIfd, uint32_t width, uint32_t height) {
  const std::optional<TFrameSize> frame = WrittenFrame(exifIfd, width, height);
  if (!frame || frame->width > UINT32_MAX || frame->height > UINT32_MAX) return std::nullopt;
  return TCameraFrame{static_cast<uint32_t>(frame->width), static_cast<uint32_t>(frame->height)};
}

namespace {

TExifFocal Fixed(double metres, const char* tags) { return {TExifFocalKind::kFixed, metres, 0, tags}; }

// The focal length in 35-mm terms of `metres` on a frame whose diagonal is `diagonal` metres.
double Equivalent35mm(double metres, double diagonal) { return metres / diagonal * kFilmDiagonalMm; }

constexpr char kDensityXTags[] = "FocalLength, FocalPlaneXResolution";
constexpr char kDensityYTags[] = "FocalLength, FocalPlaneYResolution";
constexpr char kEquivalentTag[] = "FocalLengthIn35mmFormat";
constexpr char kDensityXZoomTags[] = "FocalLength, FocalPlaneXResolution, DigitalZoomRatio";
constexpr char kDensityYZoomTags[] = "FocalLength, FocalPlaneYResolution, DigitalZoomRatio";
constexpr char kMillimetresTag[] = "FocalLength";

TExifFocal NoLens(double equivalentMm, const char* tags) { return {TExifFocalKind::kNoLens, 0, equivalentMm, tags}; }

// The digital zoom ratio, 1 where none was used (no tag, 0, or not above 1).
double DigitalZoom(Contara::ITaggedValSet& set) { return std::max(PositiveNumber(set, kExifDigitalZoomRatio).value_or(1), 1.0); }

} // namespace

double PhotoDpi(uint32_t dpi) { return std::max<uint32_t>(dpi, 10); }

std::string PhotoDpiText(double dpiX, double dpiY) {
  const auto text = [](double dpi) { return std::to_string(static_cast<long>(dpi)); };
  return dpiX == dpiY ? text(dpiX) : text(dpiX) + " x " + text(dpiY);
}

double FocalLength35mm(double metres, double dpiX, double dpiY, uint32_t width, uint32_t height) {
  if (!(dpiX > 0) || !(dpiY > 0) || width == 0 || height == 0) return 0;
  return Equivalent35mm(metres, std::hypot(width * kMetresPerInch / dpiX, height * kMetresPerInch / dpiY));
}

bool IsLensFocalLength35mm(double equivalentMm) {
  // The ends count whatever rounding a conversion to and from the photograph's units adds.
  constexpr double kRounding = 1e-9;
  return equivalentMm >= kMinEquivalentMm * (1 - kRounding) && equivalentMm <= kMaxEquivalentMm * (1 + kRounding);
}

TExifFocal ExifFocalDistance(Contara::ITaggedValSet& exifIfd, double dpiX, double dpiY, uint32_t width, uint32_t height) {
  const std::optional<double> focalMm = PositiveNumber(exifIfd, kExifFocalLength);
  const std::optional<double> equivalentMm = PositiveNumber(exifIfd, kExifFocalLengthIn35mmFilm);
  if (!focalMm && !equivalentMm) return {};
  const bool noPhoto = !(dpiX > 0) || !(dpiY > 0) || width == 0 || height == 0;
  if (noPhoto) return focalMm ? Fixed(*focalMm * 0.001, kMillimetresTag) : TExifFocal{};
  const double pixelX = kMetresPerInch / dpiX, pixelY = kMetresPerInch / dpiY;
  const double diagonal = std::hypot(width * pixelX, height * pixelY);
  const std::optional<TFrameSize> written = WrittenFrame(exifIfd, width, height);

  std::optional<double> byDensity, byEquivalent;
  bool densityOfY = false; // the vertical density stands in for a missing horizontal one
  if (focalMm) {
    if (const std::optional<double> density = SensorPixelsPerMetre(exifIfd, kExifFocalPlaneXResolution)) {
      byDensity = *focalMm * 0.001 * *density * pixelX;
    } else if (const std::optional<double> densityY = SensorPixelsPerMetre(exifIfd, kExifFocalPlaneYResolution)) {
      byDensity = *focalMm * 0.001 * *densityY * pixelY;
      densityOfY = true;
    }
  }
  const char* densityTags = densityOfY ? kDensityYTags : kDensityXTags;
  if (equivalentMm) byEquivalent = *equivalentMm / kFilmDiagonalMm * diagonal;

  // A focal distance no lens has means a tag written wrong: nothing the tags say is taken then. The
  // sensor's density counts the pixels of the frame the camera wrote, so its lens is judged on that frame.
  if (byDensity) {
    const double frameDiagonal = written ? std::hypot(written->width * pixelX, written->height * pixelY) : diagonal;
    const double densityEquivalentMm = Equivalent35mm(*byDensity, frameDiagonal);
    if (!IsLensFocalLength35mm(densityEquivalentMm)) return NoLens(densityEquivalentMm, densityTags);
  }
  if (equivalentMm && !IsLensFocalLength35mm(*equivalentMm)) return NoLens(*equivalentMm, kEquivalentTag);

  if (const double zoom = DigitalZoom(exifIfd); zoom > 1) {
    const bool equivalentHoldsIt = byDensity && byEquivalent && std::abs(*byEquivalent / (*byDensity * zoom) - 1) <= kTagsAgree;
    if (!equivalentHoldsIt) return {TExifFocalKind::kZoomed, 0, 0, "", zoom};
    *byDensity *= zoom;
    densityTags = densityOfY ? kDensityYZoomTags : kDensityXZoomTags;
  }

  // A resize and a crop that keeps the aspect change the written frame alike, and each changes the
  // focal distance in the photo's pixels in its own way.
  const bool sizeChanged = written && (std::abs(written->width - width) > 1 || std::abs(written->height - height) > 1);
  const bool tagsDisagree = byDensity && byEquivalent && std::abs(*byDensity / *byEquivalent - 1) > kTagsAgree;
  if (sizeChanged || tagsDisagree) return {TExifFocalKind::kResized, 0};
  if (byDensity) return Fixed(*byDensity, densityTags);
  if (byEquivalent) return Fixed(*byEquivalent, kEquivalentTag);
  const double focal = *focalMm * 0.001;
  if (!IsLensFocalLength35mm(Equivalent35mm(focal, diagonal))) return {TExifFocalKind::kNoSensor, 0};
  return Fixed(focal, kMillimetresTag);
}

} // namespace Vantor
