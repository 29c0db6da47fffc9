/*
 * Builds images whose pixels follow from their coordinates alone, so a test can recompute what it
 * expects. The image builders create storage first, answer null if that fails, then set pixels one
 * by one; PixelDump turns an image into text for comparison. The remaining helpers give tests a
 * scratch folder and a shell command's result.
 */
#include "RastrelFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>

namespace Pixora::Testing {

uint32_t Pattern(uint32_t x, uint32_t y) {
  // Each channel wraps modulo 256: (1, 2) gives 59, 113, 87, and (7, 0) starts with 259 - 256 = 3.
  return RGBValue(static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(y * 53 + 7), static_cast<uint8_t>((x ^ y) * 29));
}

TImagePtr MakePatternImage(uint32_t width, uint32_t height, uint32_t bitsPerPixel, IImgIOExpert* expert) {
  TImagePtr image(new ILTRasterImageImp(expert));
  if (bitsPerPixel <= 8) {
    tagRGBQUAD palette[256] = {};
    const uint32_t entries = 1u << bitsPerPixel;
    for (uint32_t i = 0; i < entries; ++i) {
      // The odd factors keep entries distinct after wrapping to a byte: i = 40 gives 231, 8, 121.
      palette[i] = tagRGBQUAD{static_cast<uint8_t>(255 - i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i * 3 + 1), 0};
    }
    if (image->CreateNew(width, height, bitsPerPixel, palette) != 0) return nullptr;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) image->SetPixel(x, y, kPaletteIndexFlag | ((x + 3 * y) % entries));
    }
    return image;
  }
  if (image->CreateNew(width, height, bitsPerPixel, nullptr) != 0) return nullptr;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t c = Pattern(x, y);
      if (bitsPerPixel == 16) c &= 0xF8F8F8; // what five bits per channel keep
      image->SetPixel(x, y, c);
    }
  }
  return image;
}

std::string PixelDump(IRasterImage& image) {
  uint32_t w = 0, h = 0;
  image.GetDimensions(&w, &h);
  std::string dump;
  char cell[16];
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t c = 0;
      image.GetPixel(x, y, &c);
      std::snprintf(cell, sizeof cell, "%06X ", c);
      dump += cell;
    }
    dump += '\n';
  }
  return dump;
}

TTempFolder::TTempFolder() {
  // A writable array, since mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/rastrelXXXXXX";
  // Never a shared folder in its place: the end of the scope empties the folder.
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
}

TTempFolder::~TTempFolder() {
  // With an error code remove_all reports failure there instead of throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n = 0;
  // Read to the end even without an output string, so the command never blocks on a full pipe
  // before pclose waits for it.
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    if (output != nullptr) output->append(buffer, n);
  }
  const int status = ::pclose(pipe);
  // A command killed by a signal answers -1, as a failed popen does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace Pixora::Testing

namespace Pixora::Testing {

TImagePtr MakeGreyImage(uint32_t width, uint32_t height, uint32_t bitsPerPixel, IImgIOExpert* expert) {
  TImagePtr image(new ILTRasterImageImp(expert));
  tagRGBQUAD ramp[256];
  Imaging::GreyPalette(bitsPerPixel, ramp);
  if (image->CreateNew(width, height, bitsPerPixel, ramp) != 0) return nullptr;
  const uint32_t entries = 1u << bitsPerPixel;
  for (uint32_t y = 0; y < height; ++y) {
    // At 1 bit both factors are odd, so the index is (x + y) mod 2, a checkerboard.
    for (uint32_t x = 0; x < width; ++x) image->SetPixel(x, y, kPaletteIndexFlag | ((x * 5 + y * 3) % entries));
  }
  return image;
}

} // namespace Pixora::Testing
