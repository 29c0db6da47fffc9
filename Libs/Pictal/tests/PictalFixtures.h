// Small builders shared by the library's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Pictal::Testing {

// Bytes written over a zeroed image at an offset.
struct BytePatch {
  size_t at;
  std::vector<uint8_t> bytes;
};

// `size` zero bytes with the patches applied: stored forms written by hand from their layout.
inline std::vector<uint8_t> HandWrittenBytes(size_t size, std::initializer_list<BytePatch> patches) {
  std::vector<uint8_t> image(size, 0);
  for (const BytePatch& patch : patches)
    for (size_t i = 0; i < patch.bytes.size(); ++i) image.at(patch.at + i) = patch.bytes[i];
  return image;
}

} // namespace Pictal::Testing
