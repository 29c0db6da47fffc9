#include "Toolra/ColorModels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace Toolra {
namespace {

using Bytes = std::array<int, 3>;

Bytes Of(const TColorRGB& c) { return {c.red, c.green, c.blue}; }
Bytes Of(const TColorYUV& c) { return {c.y, c.u, c.v}; }
Bytes Of(const TColorHSL& c) { return {c.hue, c.saturation, c.lightness}; }

TEST(RGB2YUV, KnownColours) {
  struct Case { TColorRGB in; Bytes out; };
  const Case cases[] = {
      {{0, 0, 0}, {0, 128, 128}},     // zero U and V land in the middle of the byte range
      {{255, 0, 0}, {76, 90, 255}},   // V clips at the top
      {{0, 0, 255}, {29, 238, 102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Of(c.in)[0] << " " << Of(c.in)[1] << " " << Of(c.in)[2]);
    TColorYUV yuv{};
    RGB2YUV(c.in, yuv);
    EXPECT_EQ(Of(yuv), c.out);
  }
  TColorYUV white{};
  RGB2YUV({255, 255, 255}, white);
  EXPECT_EQ(white.y, 255);
  EXPECT_LE(std::abs(white.u - 128), 1); // on the packing's 0.5 boundary: the last bit decides
}

TEST(YUV2RGB, RoundTripsClipSaturatedColours) {
  struct Case { TColorRGB in; Bytes back; };
  const Case cases[] = {{{0, 0, 0}, {0, 0, 0}}, {{255, 0, 0}, {221, 17, 0}}};
  for (const Case& c : cases) {
    TColorYUV yuv{};
    TColorRGB rgb{};
    RGB2YUV(c.in, yuv);
    YUV2RGB(yuv, rgb);
    EXPECT_EQ(Of(rgb), c.back);
  }
  // Colours whose U and V stay inside the packing come back within three steps per component (the
  // unpacking keeps the 255/256 factor, and blue carries U twice over).
  for (int r = 64; r <= 192; r += 16)
    for (int g = 64; g <= 192; g += 16)
      for (int b = 64; b <= 192; b += 16) {
        const TColorRGB in{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
        TColorYUV yuv{};
        TColorRGB back{};
        RGB2YUV(in, yuv);
        YUV2RGB(yuv, back);
        for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(Of(back)[k] - Of(in)[k]), 3) << r << " " << g << " " << b;
      }
}

TEST(RGB2HSL, KnownColours) {
  struct Case { TColorRGB in; Bytes out; };
  const Case cases[] = {
      {{255, 0, 0}, {0, 240, 120}},     {{255, 255, 255}, {0, 0, 240}}, {{128, 128, 128}, {0, 0, 120}},
      {{0, 255, 0}, {80, 240, 120}},    {{0, 0, 255}, {160, 240, 120}}, {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Of(c.in)[0] << " " << Of(c.in)[1] << " " << Of(c.in)[2]);
    TColorHSL hsl{};
    RGB2HSL(c.in, hsl);
    EXPECT_EQ(Of(hsl), c.out);
  }
}

TEST(HSL2RGB, KnownColoursAndTheFullTurn) {
  struct Case { TColorHSL in; Bytes out; };
  const Case cases[] = {
      {{0, 240, 120}, {255, 0, 0}},   {{80, 240, 120}, {0, 255, 0}},  {{160, 240, 120}, {0, 0, 255}},
      {{0, 0, 240}, {255, 255, 255}}, {{40, 240, 120}, {255, 255, 0}},
      {{240, 240, 120}, {255, 0, 0}}, // a full turn is red again, not black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Of(c.in)[0] << " " << Of(c.in)[1] << " " << Of(c.in)[2]);
    TColorRGB rgb{};
    HSL2RGB(c.in, rgb);
    EXPECT_EQ(Of(rgb), c.out);
  }
  // RGB2HSL of a hue just short of a full turn gives 240, which must come back near the source.
  TColorHSL hsl{};
  RGB2HSL({255, 0, 1}, hsl);
  TColorRGB back{};
  HSL2RGB(hsl, back);
  EXPECT_EQ(back.red, 255);
}

TEST(ColorConversions, AlphaRules) {
  TColorRGBA rgba{9, 9, 9, 9};
  ALPHA2RGBA(AsALPHA(200), rgba);
  EXPECT_EQ((std::array<int, 4>{rgba.alpha, rgba.red, rgba.green, rgba.blue}), (std::array<int, 4>{200, 0, 0, 0}));
  RGB2RGBA({1, 2, 3}, rgba);
  EXPECT_EQ((std::array<int, 4>{rgba.alpha, rgba.red, rgba.green, rgba.blue}), (std::array<int, 4>{0, 1, 2, 3}));
  TColorYUV yuv{9, 9, 9};
  ALPHA2YUV(AsALPHA(7), yuv);
  EXPECT_EQ(Of(yuv), (Bytes{0, 0, 0})); // zero bytes, not the YUV of black
  TColorHSLA hsla{};
  YUVA2HSLA(AsYUVA(0, 128, 128, 77), hsla);
  EXPECT_EQ(hsla.alpha, 77);
  EXPECT_EQ(hsla.lightness, 0);
  TColorAlpha alpha{5};
  HSLA2ALPHA(AsHSLA(1, 2, 3, 44), alpha);
  EXPECT_EQ(alpha.alpha, 44);
  RGB2ALPHA({1, 2, 3}, alpha);
  EXPECT_EQ(alpha.alpha, 0);
  TColorHSL hsl{};
  YUV2HSL(AsYUV(0, 128, 128), hsl); // via RGB black
  EXPECT_EQ(Of(hsl), (Bytes{0, 0, 0}));
}

TEST(ColorConstructors, AlphaComesFirstInMemory) {
  const TColorRGBA rgba = AsRGBA(1, 2, 3, 4);
  uint8_t bytes[4];
  std::memcpy(bytes, &rgba, 4);
  EXPECT_EQ((std::array<int, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}), (std::array<int, 4>{4, 1, 2, 3}));
  const TColorHSLA hsla = AsHSLA(1, 2, 3, 4);
  EXPECT_EQ(hsla.alpha, 4);
  EXPECT_EQ(hsla.hue, 1);
}

TEST(ConvertColor, CodesDecideWhatIsWritten) {
  const TAnyColor red{kEncRGB, {0, 255, 0, 0}};
  struct Case { const char* name; uint8_t code; std::array<int, 4> bytes; };
  const Case cases[] = {
      {"UnknownTarget", 9, {9, 9, 9, 9}},        // only the code changes
      {"PaletteIndex", kEncPalIdx, {9, 9, 9, 9}},
      {"SameCode", kEncRGB, {9, 255, 0, 0}},      // bytes 1-3 only: no alpha to copy
      {"WithAlpha", kEncHSLA, {0, 0, 240, 120}},
      {"WithoutAlpha", kEncHSL, {9, 0, 240, 120}},
      {"AlphaOnly", kEncAlpha, {0, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAnyColor target{0, {9, 9, 9, 9}};
    ConvertColor(red, c.code, target);
    EXPECT_EQ(target.code, c.code);
    EXPECT_EQ((std::array<int, 4>{target.bytes[0], target.bytes[1], target.bytes[2], target.bytes[3]}), c.bytes);
  }
  TAnyColor unknownSource{0, {1, 2, 3, 4}};
  TAnyColor target{0, {9, 9, 9, 9}};
  ConvertColor(unknownSource, kEncRGB, target);
  EXPECT_EQ(target.bytes[1], 9);

  TAnyColor self{kEncRGB, {0, 255, 0, 0}}; // converting a record into itself reads it first
  ConvertColor(self, kEncHSL, self);
  EXPECT_EQ(self.code, kEncHSL);
  EXPECT_EQ((std::array<int, 3>{self.bytes[1], self.bytes[2], self.bytes[3]}), (Bytes{0, 240, 120}));
}

} // namespace
} // namespace Toolra
