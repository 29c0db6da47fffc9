// One acquired image: 8-bit samples whatever depth the device delivered, rows top-down without
// padding, grey (one sample per pixel, 0 black) or colour (red, green, blue per pixel).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Scanner {

struct TScannedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;      // 1 grey, 3 red-green-blue
  uint32_t dotsPerInch = 0;   // the device's "resolution" option; 0 when it has none
  std::vector<uint8_t> pixels; // height rows of width * channels bytes

  const uint8_t* Row(uint32_t y) const { return pixels.data() + size_t{y} * width * channels; }
};

// The largest image an acquisition accepts: a side of 65535 pixels and 2^31 bytes of samples.
inline constexpr uint32_t kScanMaxSide = 65535;
inline constexpr uint64_t kScanMaxBytes = uint64_t{1} << 31;

} // namespace Scanner
