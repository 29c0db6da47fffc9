#include "GdiCanvas/TQtDIBContext.h"

#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace GdiCanvas {
namespace {

Win32::BITMAPINFO Info(int32_t w, int32_t h, uint16_t depth) {
  Win32::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = depth;
  return info;
}

QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(0xFFFFFFFFu);
  return image;
}

// A 2 x 2 paletted image shown at zoom 2: each source pixel becomes a 2 x 2 block.
TEST(StretchDIBits, NearestSamplingOfAPalettedImage) {
  Win32::BITMAPINFO info = Info(2, -2, 8);
  info.bmiHeader.biClrUsed = 4;
  const Win32::RGBQUAD colours[] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}};
  std::memcpy(info.bmiColors, colours, sizeof colours);
  const uint8_t bits[] = {0, 1, 0, 0, 2, 3, 0, 0}; // rows padded to 4 bytes
  QImage image = White(5, 5);
  TQtDIBContext dc(image);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 4, 4, 0, 0, 2, 2, bits, &info, Win32::DIB_RGB_COLORS, Win32::SRCCOPY), 4);
  const uint32_t expected[4][4] = {{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u},
                                   {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u},
                                   {0xFF0000FFu, 0xFF0000FFu, 0xFF000000u, 0xFF000000u},
                                   {0xFF0000FFu, 0xFF0000FFu, 0xFF000000u, 0xFF000000u}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.pixel(x, y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(image.pixel(4, 4), 0xFFFFFFFFu);
}

// One row each of 1-bit, 4-bit (high nibble first) and 16-bit 5-5-5 pixels, drawn 1:1; five-bit
// channels widen by repeating their top bits.
TEST(StretchDIBits, PackedDepthsAndFiveBitChannels) {
  const Win32::RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0}, red{0, 0, 255, 0}, green{0, 255, 0, 0},
      blue{255, 0, 0, 0};
  struct {
    uint16_t depth;
    std::vector<std::pair<uint8_t, Win32::RGBQUAD>> palette;
    uint8_t bits[4];
    std::vector<uint32_t> expected;
  } const cases[] = {
      {1, {{0, black}, {1, white}}, {0xA0, 0, 0, 0}, {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}},
      {4, {{2, red}, {15, green}, {5, blue}}, {0x2F, 0x50, 0, 0}, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}},
      {16, {}, {0x00, 0x7C, 0x10, 0x00}, {0xFFFF0000u, 0xFF000084u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const auto w = static_cast<int32_t>(c.expected.size());
    Win32::BITMAPINFO info = Info(w, 1, c.depth);
    for (const auto& [index, colour] : c.palette) info.bmiColors[index] = colour;
    QImage image = White(w, 1);
    TQtDIBContext dc(image);
    EXPECT_EQ(dc.StretchDIBits(0, 0, w, 1, 0, 0, w, 1, c.bits, &info, 0, 0), 1);
    for (int32_t x = 0; x < w; ++x) EXPECT_EQ(image.pixel(x, 0), c.expected[x]) << x;
  }
}

TEST(StretchDIBits, BottomUpRowsAndTheClipStack) {
  Win32::BITMAPINFO info = Info(1, 2, 24); // bottom-up: the first stored row is the lower one
  const uint8_t bits[] = {0, 0, 255, 0, 255, 0, 0, 0};
  QImage image = White(4, 4);
  TQtDIBContext dc(image);
  const int32_t level = dc.SaveDC();
  EXPECT_TRUE(dc.IntersectClipRect(Win32::RECT{0, 0, 1, 4}));
  dc.StretchDIBits(0, 0, 2, 2, 0, 0, 1, 2, bits, &info, 0, 0);
  EXPECT_EQ(image.pixel(0, 0), 0xFF0000FFu); // upper row blue
  EXPECT_EQ(image.pixel(0, 1), 0xFFFF0000u); // lower row red
  EXPECT_EQ(image.pixel(1, 0), 0xFFFFFFFFu); // clipped away
  EXPECT_TRUE(dc.RestoreDC(level));
  EXPECT_FALSE(dc.RestoreDC(level));
  dc.StretchDIBits(0, 0, 2, 2, 0, 0, 1, 2, bits, &info, 0, 0);
  EXPECT_EQ(image.pixel(1, 0), 0xFF0000FFu);
}

TEST(StretchDIBits, RefusesBadArguments) {
  Win32::BITMAPINFO info = Info(2, 2, 24);
  const uint8_t bits[16] = {};
  QImage image = White(4, 4);
  TQtDIBContext dc(image);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 2, 2, 1, 0, 2, 2, bits, &info, 0, 0), 0); // source past the image
  EXPECT_EQ(dc.StretchDIBits(0, 0, 0, 2, 0, 0, 2, 2, bits, &info, 0, 0), 0);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, nullptr, &info, 0, 0), 0);
  info.bmiHeader.biBitCount = 12;
  EXPECT_EQ(dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, bits, &info, 0, 0), 0);
  EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
}

TEST(DIBContextFactory, Wraps32BitTopDownPixels) {
  InstallDIBContextFactory();
  uint32_t pixels[4] = {};
  Win32::BITMAPINFO info = Info(2, -2, 32);
  Win32::HDC dc = Win32::CreateDIBDC(&info, pixels);
  ASSERT_NE(dc, nullptr);
  const uint8_t red[] = {0, 0, 255, 0};
  Win32::BITMAPINFO one = Info(1, 1, 24);
  dc->StretchDIBits(1, 1, 1, 1, 0, 0, 1, 1, red, &one, 0, 0);
  EXPECT_EQ(pixels[3] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_TRUE(Win32::DeleteDC(dc));
  Win32::BITMAPINFO bottomUp = Info(2, 2, 32);
  EXPECT_EQ(Win32::CreateDIBDC(&bottomUp, pixels), nullptr);
  Win32::SetDIBContextFactory(nullptr);
}

} // namespace
} // namespace GdiCanvas
