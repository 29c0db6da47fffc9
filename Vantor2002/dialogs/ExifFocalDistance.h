// The focal distance of a photograph in its own units, from the lens's focal length in its EXIF data.
// The orientation computations measure a photograph in metres at the raster's density (0.0254 / dpi
// a pixel), which is the sensor's only for a film scanned at its scanning density: a camera writes a
// nominal 72 or 300 dpi, and its millimetres then stand for 6 to 75 times fewer pixels than the lens
// covers. The sensor's own density, or the 35-mm equivalent, says how many pixels they cover.
//
// A photo resized or cropped after it was taken usually keeps its camera's tags. The sensor's density
// then counts pixels the photo no longer has, and the 35-mm equivalent holds only while the whole
// frame is kept: each rule is right for one of the two changes and wrong for the other, and no tag
// tells a resize from a crop that keeps the frame's aspect. So a photo whose pixels differ from the
// frame its tags describe is left to the orientation computation, and the caller says why. So is a
// focal distance no camera lens has (a tag written wrong) and one a digital zoom may or may not be in.
// The project's image information and the rectification run convert through this one function.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Contara {
class ITaggedValSet;
}

namespace Vantor {

// EXIF tags of the Exif IFD that give the focal length, the sensor's scale and the frame's size.
inline constexpr uint32_t kExifFocalLength = 37386;            // RATIONAL, millimetres
inline constexpr uint32_t kExifFocalPlaneXResolution = 41486;  // RATIONAL, sensor pixels per unit
inline constexpr uint32_t kExifFocalPlaneYResolution = 41487;
inline constexpr uint32_t kExifFocalPlaneResolutionUnit = 41488; // SHORT: 2 inch (also when absent), 3 cm
inline constexpr uint32_t kExifFocalLengthIn35mmFilm = 41989;  // SHORT, millimetres
inline constexpr uint32_t kExifPixelXDimension = 40962;        // SHORT or LONG: the frame the camera wrote
inline constexpr uint32_t kExifPixelYDimension = 40963;
inline constexpr uint32_t kExifDigitalZoomRatio = 41988;        // RATIONAL; 0 (or 0/0) when none was used

// The 35-mm equivalents of the lenses a photograph to rectify is taken with, fisheyes left out.
inline constexpr double kMinEquivalentMm = 12;
inline constexpr double kMaxEquivalentMm = 2400;

// The dots per inch the orientation computations count a photograph's pixels by: below 10, 10.
double PhotoDpi(uint32_t dpi);
// Those dots per inch as the texts about a focal distance name them: "72", or "72 x 96" where they differ.
std::string PhotoDpiText(double dpiX, double dpiY);

// The focal length in 35-mm terms (millimetres) of the focal distance `metres` of a photograph of
// width x height pixels at dpiX x dpiY dots per inch: the focal distance over the photograph's
// diagonal, times the 43.27 mm diagonal of a 36 x 24 mm frame. 0 for a photograph without pixels or
// density.
double FocalLength35mm(double metres, double dpiX, double dpiY, uint32_t width, uint32_t height);
// Whether a focal length of `equivalentMm` in 35-mm terms is a camera lens's (kMinEquivalentMm to
// kMaxEquivalentMm, both ends included, within rounding).
bool IsLensFocalLength35mm(double equivalentMm);

// The frame the photo's camera wrote (tags 40962 and 40963), turned the way the photo's longer side
// lies (a photo turned a quarter keeps the tags of the frame as it was taken); none without both tags.
struct TCameraFrame {
  uint32_t width, height;
};
std::optional<TCameraFrame> ExifCameraFrame(Contara::ITaggedValSet& exifIfd, uint32_t width, uint32_t height);

enum class TExifFocalKind {
  kNone,     // no single positive focal length
  kFixed,    // `metres` holds the focal distance
  kResized,  // the photo's pixels differ from the frame its tags describe (resized or cropped): left free
  kNoSensor, // the millimetres alone, and at the photo's density they make no real camera: left free
  kNoLens,   // a tag gives a focal distance no camera lens has: left free
  kZoomed,   // a digital zoom the tags do not show to be in their focal length or not: left free
};

struct TExifFocal {
  TExifFocalKind kind = TExifFocalKind::kNone;
  double metres = 0;       // kFixed: the focal distance
  double equivalentMm = 0; // kNoLens: the focal length in 35-mm terms the tags give
  const char* tags = "";   // kFixed, kNoLens: the names of the tags it comes from, as exiftool writes them
  double zoom = 0;         // kZoomed: the digital zoom ratio
};

// The focal distance (metres) of the focal length of `exifIfd` (the Exif IFD's set) in the units of a
// photograph of width x height pixels at dpiX x dpiY dots per inch.
// - The photo's pixels differ from the frame its tags describe where the frame the camera wrote (tags
//   40962, 40963; either way round) is not its size, or where the sensor's density and the 35-mm
//   equivalent give focal distances more than 5 % apart (the frame the density makes of the lens's
//   35-mm terms is not the photo's): resized or cropped, kResized.
// - Otherwise through the sensor's density (tags 41486 and 41488; 41487 and the vertical density when
//   the horizontal one is missing), else the 35-mm equivalent (tag 41989, also without a focal length
//   tag: the equivalent of the whole frame, that focal length over the 43.27 mm diagonal of a 36 x 24 mm
//   frame, times the photograph's diagonal), else the millimetres as metres, as for a film scanned at
//   its density. The millimetres alone answer kNoSensor where the frame they imply at the photo's
//   density is no camera's (a 35-mm equivalent outside 12 to 2400 mm), as at a camera JPEG's nominal
//   72 or 300 dpi.
// - Every focal distance the tags give passes the lens window first (IsLensFocalLength35mm): one
//   outside it answers kNoLens, whichever tag it comes from, before the tags are compared.
// - A digital zoom above 1 (tag 41988) magnifies the photo's pixels over the lens's: the millimetres
//   and the sensor's density never hold it, and the 35-mm equivalent holds it in some cameras and not
//   in others. It is applied to the sensor's density where the 35-mm equivalent is that density's
//   focal distance times the zoom (within 5 %); any other photo with a zoom answers kZoomed.
// Values that are not single positive numbers and a unit other than inch or centimetre are passed
// over; kNone without a focal length or a 35-mm equivalent. A photograph without pixels or density
// keeps the millimetres as metres (none from an equivalent alone).
TExifFocal ExifFocalDistance(Contara::ITaggedValSet& exifIfd, double dpiX, double dpiY, uint32_t width, uint32_t height);

} // namespace Vantor
