// Fuzz entry of the camera data carried into a turned or cropped photo: the bytes are the photo whose
// Exif segments are found and fitted to a picture, then put into a small JPEG; the bytes are also taken
// as the picture that receives the segments. A fitted segment keeps its size, and the picture keeps
// every byte it had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Imaging/ExifCarry.h"

namespace OrtivexFuzz {

int ExifCarry(const uint8_t* data, size_t size) {
  std::vector<std::string> segments;
  Imaging::ExifSegmentsOf(data, size, segments);
  std::vector<std::string> fitted;
  for (std::string& segment : segments) {
    const std::size_t before = segment.size();
    if (Imaging::FitExifToPicture(segment)) fitted.push_back(segment);
    if (segment.size() != before) std::abort();
  }
  // SOI, a JFIF segment and EOI: where the segments go.
  const std::string picture("\xFF\xD8\xFF\xE0\x00\x10JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
  std::string out;
  if (Imaging::WithSegments(picture, fitted, out) == Fundal::kOk && out.size() < picture.size()) std::abort();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (Imaging::WithSegments(bytes, fitted, out) == Fundal::kOk && out.size() < bytes.size()) std::abort();
  return 0;
}

} // namespace OrtivexFuzz
