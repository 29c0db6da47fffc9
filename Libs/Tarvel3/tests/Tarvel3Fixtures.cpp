/*
 * Turns text drawings and digit strings into the images and chains that the tests work on, and
 * turns the results back into text or points for comparison. A drawing is first laid out as a
 * 1-bit DIB in global memory, which the image then takes over; reading back goes through the
 * image's and chain's own operations. The last two functions let the test framework compare and
 * print points.
 */
#include "Tarvel3Fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

#include "Fundal/ResultCodes.h"
#include "Win32/WinGdi.h"

namespace Tarvel3::Testing {

using Fundal::T_IPOINT2D;

Win32::HGLOBAL MakeDIB(const Art& art, const TDIBForm& form) {
  const auto height = static_cast<int32_t>(art.size());
  const auto width = static_cast<int32_t>(art.empty() ? 0 : art[0].size());
  // Rows are padded to whole 32-bit words: width 32 takes 4 bytes, width 33 takes 8.
  const size_t stride = static_cast<size_t>((width + 31) / 32 * 4);
  // 48 bytes precede the pixels: the 40-byte header and two palette entries of 4 bytes.
  const size_t size = 48 + stride * static_cast<size_t>(height);
  // GHND zeroes the block, so the loop below only has to set bits.
  Win32::HGLOBAL dib = Win32::GlobalAlloc(Win32::GHND, size);
  auto* block = static_cast<uint8_t*>(Win32::GlobalLock(dib));
  Win32::BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  // A negative height marks a DIB whose first stored row is the top one.
  header.biHeight = form.bottomUp ? height : -height;
  header.biPlanes = 1;
  header.biBitCount = 1;
  std::memcpy(block, &header, sizeof header);
  const Win32::RGBQUAD white{255, 255, 255, 0};
  const Win32::RGBQUAD black{0, 0, 0, 0};
  std::memcpy(block + 40, form.foregroundIsOne ? &white : &black, 4);
  std::memcpy(block + 44, form.foregroundIsOne ? &black : &white, 4);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = block + 48 + stride * static_cast<size_t>(form.bottomUp ? height - 1 - y : y);
    for (size_t x = 0; x < stride * 8; ++x) {
      const bool inside = x < static_cast<size_t>(width);
      // Padding bits are made foreground, so code that reads past the width finds pixels that are
      // not in the drawing.
      const bool foreground = !inside || art[static_cast<size_t>(y)][x] == '#';
      // The leftmost pixel is the highest bit: x = 9 is bit 0x40 of byte 1.
      if (foreground == form.foregroundIsOne) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  Win32::GlobalUnlock(dib);
  return dib;
}

Fundal::TOwnedPtr<ITarvelBWImageImp> MakeImage(const Art& art, const TDIBForm& form) {
  Fundal::TOwnedPtr<ITarvelBWImageImp> image(new ITarvelBWImageImp());
  if (image->SetHDIB(MakeDIB(art, form), /*owned=*/1) != Fundal::kOk) ADD_FAILURE() << "SetHDIB refused the art";
  return image;
}

Art ArtOf(ITarvelBWImage* image) {
  int32_t width = 0;
  int32_t height = 0;
  image->GetWidth(&width);
  image->GetHeight(&height);
  Art art(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (image->GetPixel(x, y) == Fundal::kOk) art[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    }
  }
  return art;
}

Fundal::TOwnedPtr<ITarvelChainImp> MakeChain(T_IPOINT2D start, const std::string& steps) {
  Fundal::TOwnedPtr<ITarvelChainImp> chain(new ITarvelChainImp());
  chain->SetStartPt(&start);
  for (const char c : steps) chain->AddStep(static_cast<uint32_t>(c - '0'));
  return chain;
}

std::string StepsOf(ITarvelChain* chain) {
  uint32_t count = 0;
  chain->GetStepCount(&count);
  std::string steps;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t direction = 0;
    chain->GetStep(i, &direction);
    steps += static_cast<char>('0' + direction);
  }
  return steps;
}

std::vector<T_IPOINT2D> PointsOf(ITarvelChain* chain) {
  T_IPOINT2D p{};
  chain->GetStartPt(&p);
  std::vector<T_IPOINT2D> points{p};
  uint32_t count = 0;
  chain->GetStepCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    // p moves on from point to point, so the result has one point more than the chain has steps.
    chain->ApplyRelStep(i, &p);
    points.push_back(p);
  }
  return points;
}

std::string ToString(const T_IPOINT2D& p) {
  std::ostringstream text;
  text << '(' << p.x << ", " << p.y << ')';
  return text.str();
}

} // namespace Tarvel3::Testing

namespace Fundal {
// Argument-dependent lookup finds these two only in the namespace of the point type.
bool operator==(const T_IPOINT2D& a, const T_IPOINT2D& b) { return a.x == b.x && a.y == b.y; }
void PrintTo(const T_IPOINT2D& p, std::ostream* os) { *os << Tarvel3::Testing::ToString(p); }
} // namespace Fundal
