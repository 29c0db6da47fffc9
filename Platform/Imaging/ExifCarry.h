// The camera data (EXIF) of a JPEG photo carried into a picture written from it, so that a turn or a
// crop keeps the make, the model, the focal length and the date that the camera set-up reads. The data
// is fitted to the new pixels: its orientation says they stand as written (1), and the thumbnail of the
// old picture is dropped (its second IFD unlinked), since it would show the picture as it was. The
// frame the camera wrote (its pixel dimensions) stays as it was: it is what tells the camera set-up that
// the pixels are a crop of that frame, whose focal distance in pixels the lens's millimetres no longer
// give.
//
// Layout: a JPEG file is SOI (FF D8), then marker segments (FF, the code, a 16-bit big-endian length
// that counts itself and the payload) up to SOS, where the image data begins. An Exif segment is APP1
// (FF E1) with "Exif\0" and a pad byte, then a TIFF block: "II" (little-endian) or "MM" (big-endian),
// 42, the offset of IFD0; an IFD is a 16-bit count, 12-byte entries (tag, type, count, value or
// offset) and the offset of the next IFD. Offsets count from the TIFF block's first byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Imaging {

// Appends the Exif segments of the JPEG bytes, each whole (marker and length included), in the file's
// order; the walk stops at the image data. kOk (none for bytes that are no JPEG or have no Exif
// segment); kFailed for segments that break the format before the image data (those before the break
// are kept); kOutOfMemory.
int32_t ExifSegmentsOf(const uint8_t* data, size_t size, std::vector<std::string>& segments);

// Fits an Exif segment (as ExifSegmentsOf gives it) to a picture standing as written, in place. False,
// leaving the segment unusable, where its TIFF block breaks its own format (an offset or a count past the
// segment, an unknown byte order) or holds an orientation that cannot be set: such data cannot be fitted.
bool FitExifToPicture(std::string& segment);

// The JPEG bytes `jpeg` with `segments` put behind SOI and the JFIF segments (APP0) that follow it.
// kOk; kFailed where `jpeg` does not begin with SOI; kOutOfMemory.
int32_t WithSegments(const std::string& jpeg, const std::vector<std::string>& segments, std::string& out);

// Carries the camera data of the photo `fromFile` into `toFile`, a JPEG picture just written from it:
// every Exif segment that can be fitted is, and `toFile` is written anew with them
// (through a temporary file beside it, as every save). kOk, also where there is nothing to carry (a
// photo that is no JPEG, or holds no camera data that fits) or `toFile` is a picture of a format that
// holds none (it is then as it was); kFailed where `toFile` cannot be read or written (as it was);
// kOutOfMemory.
int32_t CarryExif(const char* fromFile, const char* toFile);

} // namespace Imaging
