// The focal distance of a photograph in its own units, from the lens's focal length in its EXIF data.
// The orientation computations measure a photograph in metres at the raster's density (0.0254 / dpi
// a pixel), which is the sensor's only for a film scanned at its scanning density: a camera writes a
// nominal 72 or 300 dpi, and its millimetres then stand for 6 to 75 times fewer pixels than the lens
// covers. The sensor's own density, or the 35-mm equivalent, says how many pixels they cover.
#pragma once

#include <cstdint>

namespace Contara {
class ITaggedValSet;
}

namespace Vantor {

// EXIF tags of the Exif IFD that give the focal length and the sensor's scale.
inline constexpr uint32_t kExifFocalLength = 37386;            // RATIONAL, millimetres
inline constexpr uint32_t kExifFocalPlaneXResolution = 41486;  // RATIONAL, sensor pixels per unit
inline constexpr uint32_t kExifFocalPlaneYResolution = 41487;
inline constexpr uint32_t kExifFocalPlaneResolutionUnit = 41488; // SHORT: 2 inch (also when absent), 3 cm
inline constexpr uint32_t kExifFocalLengthIn35mmFilm = 41989;  // SHORT, millimetres

// The focal distance (metres) of the focal length of `exifIfd` (the Exif IFD's set) in the units of a
// photograph of width x height pixels at dpiX x dpiY dots per inch:
// - with the sensor's density (tags 41486 and 41488; 41487 and the vertical density when the
//   horizontal one is missing): the focal length in sensor pixels, at the photograph's density;
// - else with the 35-mm equivalent (tag 41989): that focal length over the 43.27 mm diagonal of a
//   36 x 24 mm frame, times the photograph's diagonal;
// - else the millimetres as metres, as if the photograph's density were the sensor's.
// 0 when the data hold no single positive focal length. Values that are not single positive numbers,
// a unit other than inch or centimetre and a photograph without pixels or density are passed over.
double ExifFocalDistance(Contara::ITaggedValSet& exifIfd, double dpiX, double dpiY, uint32_t width, uint32_t height);

} // namespace Vantor
