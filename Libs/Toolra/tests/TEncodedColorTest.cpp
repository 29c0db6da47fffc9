/*
 * Checks a colour object that stores its value in one encoding at a time and converts when another
 * is asked for. Setters convert into the current encoding, SetEncoding converts the stored value,
 * and the getters convert back out. The Windows colour is cached, so a setter has to drop the
 * cached value; the tests read it before and after changes to prove that. Hue, saturation and
 * lightness use the Windows scale, where 240 is the top of the last two.
 */
#include "Toolra/TEncodedColor.h"

#include <gtest/gtest.h>

#include <array>

namespace Toolra {
namespace {

// Turning each colour struct into an array lets one gtest comparison check and print all three
// parts.
std::array<int, 3> Of(const TColorHSL& c) { return {c.hue, c.saturation, c.lightness}; }
std::array<int, 3> Of(const TColorRGB& c) { return {c.red, c.green, c.blue}; }
std::array<int, 3> Of(const TColorYUV& c) { return {c.y, c.u, c.v}; }

// Counts the notifications a derived class gets.
struct CountingColor : TEncodedColor {
  int changes = 0;
  void Changed() override {
    // The base version has to run as well, so that counting does not replace the class's own
    // handling of a change.
    TEncodedColor::Changed();
    ++changes;
  }
};

TEST(TEncodedColor, NewObjectIsRgbBlack) {
  TEncodedColor color;
  EXPECT_EQ(color.GetWinColor(), 0u);
  EXPECT_EQ(Of(color.GetHSL()), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(color.GetAlpha().alpha, 0);
}

TEST(TEncodedColor, SetWinColorOnHslEncoding) {
  TEncodedColor color;
  color.SetEncoding(kEncHSL);
  color.SetWinColor(0xFF0000FFu); // the top byte is not part of the colour
  // A Windows colour keeps red in its lowest byte, so 0xFF is pure red: hue 0, full saturation 240
  // and half lightness 120.
  EXPECT_EQ(Of(color.GetHSL()), (std::array<int, 3>{0, 240, 120}));
  EXPECT_EQ(color.GetWinColor(), 255u);
  EXPECT_EQ(color.GetVCLColor(), 255u);
}

TEST(TEncodedColor, EncodingRoundTripsThroughYuv) {
  TEncodedColor black;
  black.SetEncoding(kEncYUV);
  // 128 is the zero point of the two colour-difference parts, so a grey or black has it in both.
  EXPECT_EQ(Of(black.GetYUV()), (std::array<int, 3>{0, 128, 128}));
  black.SetEncoding(kEncRGB);
  EXPECT_EQ(Of(black.GetRGB()), (std::array<int, 3>{0, 0, 0}));

  TEncodedColor red;
  red.SetRGB({255, 0, 0});
  red.SetEncoding(kEncYUV);
  red.SetEncoding(kEncRGB);
  EXPECT_EQ(Of(red.GetRGB()), (std::array<int, 3>{221, 17, 0})); // saturated colours clip
}

TEST(TEncodedColor, CacheIsRefreshedAfterEveryChange) {
  CountingColor color;
  EXPECT_EQ(color.GetWinColor(), 0u);
  color.SetRGB({1, 2, 3});
  EXPECT_EQ(color.GetWinColor(), 0x030201u);
  EXPECT_EQ(color.changes, 1);
  color.SetEncoding(kEncRGB); // no change of encoding: no notification
  EXPECT_EQ(color.changes, 1);
  // Alpha is the first member, so 9 is the alpha, which an RGB encoding drops.
  color.SetRGBA({9, 1, 1, 1});
  EXPECT_EQ(color.GetRGBA().alpha, 0); // an RGB colour keeps no alpha
  color.SetEncoding(kEncRGBA);
  color.SetRGBA({77, 10, 20, 30});
  EXPECT_EQ(color.GetAlpha().alpha, 77);
  EXPECT_EQ(color.GetRGBA().alpha, 77);
  color.SetRGB({10, 20, 30});
  EXPECT_EQ(color.GetAlpha().alpha, 0);
  color.SetAlpha({55});
  EXPECT_EQ(color.GetRGBA().alpha, 55);
  EXPECT_EQ(color.GetWinColor(), 0u); // black with that alpha
}

TEST(TEncodedColor, LightnessChanges) {
  struct Case { const char* name; bool darker; int32_t percent; int lightnessBefore, after; };
  // The change is a share of the present lightness: 10 percent of 100 gives 110, and 100 percent
  // on top of 200 would be 400, cut to 240. A percentage above 100 leaves the colour alone.
  const Case cases[] = {
      {"Darker50", true, 50, 120, 60},      {"Lighter100Limited", false, 100, 200, 240},
      {"PercentZero", true, 0, 120, 120},   {"Percent101", false, 101, 120, 120},
      {"Lighter10", false, 10, 100, 110},   {"Darker100", true, 100, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEncodedColor color;
    color.SetEncoding(kEncHSL);
    color.SetHSL({0, 240, static_cast<uint8_t>(c.lightnessBefore)});
    if (c.darker) color.MakeDarker(c.percent);
    else color.MakeLighter(c.percent);
    EXPECT_EQ(color.GetHSL().lightness, c.after);
  }
}

TEST(TEncodedColor, SystemColoursResolveBeforeTheyAreStored) {
  TEncodedColor color;
  color.SetVCLColor(Vcl::kSystemColorFlag | 5); // window background
  EXPECT_EQ(color.GetWinColor(), 0xFFFFFFu);
  color.SetVCLColor(0x00123456u);
  EXPECT_EQ(color.GetVCLColor(), 0x123456u);
}

TEST(TEncodedColor, PaletteIndexesAreNotConverted) {
  TEncodedColor color;
  color.SetRGB({4, 5, 6});
  color.SetPalIdx(17);
  EXPECT_EQ(Of(color.GetRGB()), (std::array<int, 3>{4, 5, 6}));
  // The index 17 was dropped, because an RGB colour cannot take it.
  EXPECT_EQ(color.GetPalIdx(), 0);
  color.SetEncoding(kEncPalIdx); // relabels only
  EXPECT_EQ(Of(color.GetRGB()), (std::array<int, 3>{0, 0, 0}) ); // no conversion knows the code
}

} // namespace
} // namespace Toolra
