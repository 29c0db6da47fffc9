/*
 * Checks the raster image in memory: reading pixels between centres, creating, cropping, turning,
 * converting to and from DIBs, painting and cloning. Expected values come from simple references
 * in the test code, such as the two naive interpolators, or from the fixture's pattern image,
 * whose pixel values can be computed from their coordinates. Painting is tested against a device
 * context that records its calls, so their order and rectangles can be compared as text. Several
 * tests fill outputs with a marker value first, to tell a result that was written from one left
 * alone.
 */
#include "Rastrel/ILTRasterImageImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/Bitmap.h"
#include "RastrelFixtures.h"
#include "Win32/GlobalMemory.h"
#include "Win32/testing/TRecordingDC.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace Pixora {
namespace {

using namespace Fundal;
using Testing::MakePatternImage;
using Testing::TImagePtr;

// Red sits in the lowest byte: 0x030201 becomes {1, 2, 3}.
RGBCOLOR RGBOf(uint32_t v) { return RGBCOLOR{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)}; }

// The 2 x 2 bilinear written from its definition: centres at i + 0.5, edges repeated.
RGBCOLOR NaiveBilinear(IRasterImage& image, uint32_t w, uint32_t h, double x, double y) {
  // Works on signed values, so that -1 becomes 0 and does not wrap to a huge index; with n = 9, 9
  // becomes 8. An n of 0 is not allowed, as n - 1 is worked out unsigned.
  auto clampIndex = [](long v, uint32_t n) { return static_cast<uint32_t>(std::min<long>(std::max<long>(v, 0), n - 1)); };
  // Moves from edge to centre coordinates. At x = 3.5 fx is 3 and u is 0, so column 3 alone
  // counts; at x = 0.2 fx is -0.3, and both columns clamp to column 0.
  const double fx = x - 0.5, fy = y - 0.5;
  // The floor is needed left of the first centre: a plain cast would turn -0.3 into 0 and make the
  // weight u negative.
  const long x0 = static_cast<long>(std::floor(fx)), y0 = static_cast<long>(std::floor(fy));
  const double u = fx - x0, v = fy - y0;
  double sum[3] = {};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      uint32_t c = 0;
      image.GetPixel(clampIndex(x0 + i, w), clampIndex(y0 + j, h), &c);
      const double weight = (i != 0 ? u : 1 - u) * (j != 0 ? v : 1 - v);
      for (int k = 0; k < 3; ++k) sum[k] += weight * ((c >> (8 * k)) & 0xFF);
    }
  }
  // The four weights add up to 1, so the sum stays within 0 to 255. The cast drops the fraction;
  // rounding here would break the exact comparison with the image's own result.
  return RGBCOLOR{static_cast<uint8_t>(sum[0]), static_cast<uint8_t>(sum[1]), static_cast<uint8_t>(sum[2])};
}

// Cubic convolution with a = -1 written as the weighted sum of the kernel, edges repeated.
// Pixel centres at i + 0.5, as for the nearest pixel and the bilinear mix.
RGBCOLOR NaiveCubic(IRasterImage& image, uint32_t w, uint32_t h, double x, double y) {
  x -= 0.5, y -= 0.5;
  // The kernel is 1 at distance 0 and 0 at distances 1 and 2, which is why a pixel's centre gives
  // that pixel unmixed. Between 1 and 2 it is negative, for instance -0.125 at 1.5.
  auto kernel = [](double d) {
    d = std::fabs(d);
    if (d < 1) return 1 - 2 * d * d + d * d * d;
    if (d < 2) return 4 - 8 * d + 5 * d * d - d * d * d;
    return 0.0;
  };
  const long c0 = static_cast<long>(std::floor(x)), r0 = static_cast<long>(std::floor(y));
  const double t = x - c0, s = y - r0;
  auto clampIndex = [](long v, uint32_t n) { return static_cast<uint32_t>(std::min<long>(std::max<long>(v, 0), n - 1)); };
  double sum[3] = {};
  // Four columns and rows are enough: t lies from 0 up to 1, so a pixel further out would be at a
  // distance of 2 or more, where the kernel is 0.
  for (int j = -1; j <= 2; ++j) {
    for (int i = -1; i <= 2; ++i) {
      uint32_t c = 0;
      image.GetPixel(clampIndex(c0 + i, w), clampIndex(r0 + j, h), &c);
      const double weight = kernel(t - i) * kernel(s - j);
      for (int k = 0; k < 3; ++k) sum[k] += weight * ((c >> (8 * k)) & 0xFF);
    }
  }
  // The negative weights can push a sum below 0 or above 255 next to a sharp edge. Converting such
  // a double to uint8_t is undefined, so it is clamped first.
  auto channel = [](double v) { return static_cast<uint8_t>(std::min(std::max(v, 0.0), 255.0)); };
  return RGBCOLOR{channel(sum[0]), channel(sum[1]), channel(sum[2])};
}

TEST(GetPixelRGBEx, EdgesAndFallbacks) {
  TImagePtr image = MakePatternImage(7, 5, 24);
  const RGBCOLOR fallback{1, 2, 3};
  const RGBCOLOR white{255, 255, 255};
  struct Case {
    const char* name;
    uint32_t mode;
    double x, y;
    bool withFallback;
    int32_t code;
    RGBCOLOR expected;
  };
  // Coordinates run from 0 up to, but not including, the width: in 7 columns 6.5 is inside and 7.0
  // is not. A point outside answers kNo and gets the fallback colour, or white without one. An
  // unknown mode also writes the fallback, though its point lies inside.
  const Case cases[] = {
      {"LastColumnCentreIsInside", 0, 6.5, 0.5, false, kOk, RGBOf(Testing::Pattern(6, 0))},
      {"RightEdgeIsOutside", 0, 7.0, 0.5, true, kNo, fallback},
      {"OutsideWithoutFallbackIsWhite", 1, 7.0, 0.5, false, kNo, white},
      {"NegativeIsOutside", 2, -0.01, 1, true, kNo, fallback},
      {"NotANumberIsOutside", 0, std::nan(""), 1, true, kNo, fallback},
      {"BilinearAtCentreIsNearest", 1, 3.5, 2.5, false, kOk, RGBOf(Testing::Pattern(3, 2))},
      {"CubicAtCentreIsThePixel", 2, 4.5, 3.5, false, kOk, RGBOf(Testing::Pattern(4, 3))},
      {"UnknownModeAfterBounds", 3, 1, 1, true, kInvalidArg, fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A colour that no case expects, so an output left unwritten fails the comparison.
    RGBCOLOR out{9, 9, 9};
    EXPECT_EQ(image->GetPixelRGBEx(c.mode, c.x, c.y, c.withFallback ? &fallback : nullptr, &out), c.code);
    EXPECT_EQ(out, c.expected);
  }
  EXPECT_EQ(image->GetPixelRGBEx(0, 1, 1, nullptr, nullptr), kInvalidArg);
}

TEST(GetPixelRGBEx, ModesMatchNaiveReferences) {
  for (uint32_t bpp : {8u, 16u, 24u, 32u}) {
    SCOPED_TRACE(bpp);
    TImagePtr image = MakePatternImage(9, 6, bpp);
    // Seeded with the depth, so each run draws the same points and a failure can be repeated.
    std::mt19937 random(bpp);
    std::uniform_real_distribution<double> xs(0, 9), ys(0, 6);
    for (int i = 0; i < 300; ++i) {
      // The first column and row and the last ones are drawn on purpose: the clamped neighbourhoods.
      const double x = i < 20 ? (i % 2 == 0 ? 0.1 * i : 8.99) : xs(random);
      const double y = i < 20 ? (i % 3 == 0 ? 0.05 * i : 5.999) : ys(random);
      RGBCOLOR bilinear{}, cubic{};
      ASSERT_EQ(image->GetPixelRGBEx(1, x, y, nullptr, &bilinear), kOk);
      ASSERT_EQ(image->GetPixelRGBEx(2, x, y, nullptr, &cubic), kOk);
      EXPECT_EQ(bilinear, NaiveBilinear(*image, 9, 6, x, y)) << x << "," << y;
      const RGBCOLOR naive = NaiveCubic(*image, 9, 6, x, y);
      // Same sum in another order: a channel may land one step apart when it is a whole number.
      EXPECT_LE(std::abs(cubic.red - naive.red) + std::abs(cubic.green - naive.green) + std::abs(cubic.blue - naive.blue), 1)
          << x << "," << y;
    }
  }
}

// The three modes put a pixel's centre at (i + 0.5, j + 0.5): there each gives the pixel itself, on a
// constant image and on ramps in x and in y. The cubic once centred pixels at (i, j), half a pixel
// off the others: at a black pixel's centre beside a white one it gave 127.
TEST(GetPixelRGBEx, AllModesGiveThePixelAtItsCentre) {
  struct Case {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to if its return type is
    // exactly uint8_t. The lambdas made only of int literals therefore spell that type out.
    uint8_t (*value)(uint32_t x, uint32_t y);
  };
  // The ramps stay in range for an 8 x 6 image: they end at 10 + 20 * 7 = 150 and 5 + 30 * 5 =
  // 155. A wrap would put a jump into the ramp.
  const Case cases[] = {{"Constant", [](uint32_t, uint32_t) -> uint8_t { return 77; }},
                        {"RampInX", [](uint32_t x, uint32_t) { return static_cast<uint8_t>(10 + 20 * x); }},
                        {"RampInY", [](uint32_t, uint32_t y) { return static_cast<uint8_t>(5 + 30 * y); }},
                        {"BlackBesideWhite", [](uint32_t x, uint32_t) -> uint8_t { return x == 3 ? 0 : 255; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ILTRasterImageImp image(nullptr);
    ASSERT_EQ(image.CreateNew(8, 6, 24, nullptr), kOk);
    for (uint32_t y = 0; y < 6; ++y) {
      for (uint32_t x = 0; x < 8; ++x) {
        const RGBCOLOR colour{c.value(x, y), c.value(x, y), c.value(x, y)};
        ASSERT_EQ(image.SetPixelRGB(x, y, &colour), kOk);
      }
    }
    for (uint32_t y = 0; y < 6; ++y) {
      for (uint32_t x = 0; x < 8; ++x) {
        for (const uint32_t mode : {0u, 1u, 2u}) {
          RGBCOLOR out{};
          ASSERT_EQ(image.GetPixelRGBEx(mode, x + 0.5, y + 0.5, nullptr, &out), kOk);
          // Comparing red is enough, because the pixels were set with three equal channels.
          EXPECT_EQ(out.red, c.value(x, y)) << "mode " << mode << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(GetWidth, EmptyImageLeavesWidthAndZeroesTheRest) {
  ILTRasterImageImp image(nullptr);
  // The marker 77 tells the two behaviours apart: on an empty image GetWidth fails without
  // touching its output, while the other getters fail and write 0. Callers of GetWidth must not
  // read the value after a failure.
  uint32_t width = 77, height = 77, bpp = 77, dpi = 77, bytes = 77;
  EXPECT_EQ(image.GetWidth(&width), kFailed);
  EXPECT_EQ(width, 77u);
  EXPECT_EQ(image.GetHeight(&height), kFailed);
  EXPECT_EQ(height, 0u);
  EXPECT_EQ(image.GetBPP(&bpp), kFailed);
  EXPECT_EQ(bpp, 0u);
  EXPECT_EQ(image.GetHorzDPI(&dpi), kFailed);
  EXPECT_EQ(dpi, 0u);
  EXPECT_EQ(image.GetSizeInBytes(&bytes), kFailed);
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(image.GetWidth(nullptr), kInvalidArg);
}

// What counts for the modified mark is the stored level, not the call: setting 250 stores 100, and
// the mark is set only if the level was something else before. The order of the cases matters, as
// each starts from the level the last one left.
TEST(SetQualityLevel, CapsAtHundredOnlyAndMarksChanges) {
  ILTRasterImageImp image(nullptr);
  uint32_t level = 0;
  const std::pair<uint32_t, uint32_t> cases[] = {{250, 100}, {1, 1}, {0, 0}, {100, 100}, {99, 99}};
  for (auto [set, stored] : cases) {
    image.SetModified(0);
    uint32_t before = 0;
    image.GetQualityLevel(&before);
    EXPECT_EQ(image.SetQualityLevel(set), kOk);
    image.GetQualityLevel(&level);
    EXPECT_EQ(level, stored);
    EXPECT_EQ(image.CheckModified(), before != stored ? kOk : kNo);
  }
}

TEST(CreateNew, DefaultPalettesAndSize) {
  ILTRasterImageImp image(nullptr);
  // Set by hand to show that CreateNew clears the mark: a new image counts as unmodified.
  image.SetModified(1);
  ASSERT_EQ(image.CreateNew(100, 50, 8, nullptr), kOk);
  EXPECT_EQ(image.CheckModified(), kNo);
  uint32_t bytes = 0;
  image.GetSizeInBytes(&bytes);
  EXPECT_EQ(bytes, 50u * 100u);
  tagRGBQUAD entry{};
  for (uint32_t i : {0u, 1u, 128u, 255u}) {
    ASSERT_EQ(image.GetPalColor(i, &entry), kOk);
    EXPECT_EQ(entry, (tagRGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0}));
  }
  ASSERT_EQ(image.CreateNew(10, 3, 1, nullptr), kOk);
  image.GetSizeInBytes(&bytes);
  // Rows are padded to 4 bytes: 10 pixels of 1 bit need 2 bytes but take 4, in 3 rows.
  EXPECT_EQ(bytes, 3u * 4u);
  image.GetPalColor(0, &entry);
  EXPECT_EQ(entry, (tagRGBQUAD{0, 0, 0, 0}));
  image.GetPalColor(1, &entry);
  EXPECT_EQ(entry, (tagRGBQUAD{255, 255, 255, 0}));
  // A 1-bit image has two palette entries. Asking for a third fails and leaves the output alone,
  // so entry still holds the white read before.
  EXPECT_EQ(image.GetPalColor(2, &entry), kFailed);
  EXPECT_EQ(entry, (tagRGBQUAD{255, 255, 255, 0}));
  ASSERT_EQ(image.CreateNew(33, 2, 4, nullptr), kOk);
  image.GetSizeInBytes(&bytes);
  EXPECT_EQ(bytes, 2u * 20u); // 4 * ceil(33 * 4 / 32)
  EXPECT_EQ(image.CreateNew(0, 5, 24, nullptr), kFailed);
  // Refused for its width alone, as one row of 65536 bytes would be small.
  EXPECT_EQ(image.CreateNew(65536, 1, 8, nullptr), kFailed);
  EXPECT_EQ(image.CreateNew(65535, 65535, 24, nullptr), kFailed); // more than 2^31 pixel bytes
  EXPECT_EQ(image.CreateNew(5, 5, 2, nullptr), kFailed);
  // A refused CreateNew does not bring back what was there before: the 33 x 2 image made above is
  // gone and the object is empty.
  EXPECT_EQ(image.ErrIfNotAllocated(), kFailed);
}

TEST(Crop, InclusiveRectangleAndOutsideRefused) {
  TImagePtr image = MakePatternImage(40, 30, 24);
  // Left, top, right and bottom, with the last two included: equal corners give an image of one
  // pixel and not an empty one.
  const T_IRECT2D one{10, 20, 10, 20};
  ASSERT_EQ(image->Crop(&one), kOk);
  uint32_t w = 0, h = 0, c = 0;
  image->GetDimensions(&w, &h);
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(h, 1u);
  image->GetPixel(0, 0, &c);
  EXPECT_EQ(c, Testing::Pattern(10, 20));
  for (uint32_t bpp : {1u, 4u}) {
    TImagePtr paletted = MakePatternImage(40, 30, bpp);
    // Column 3 does not start on a byte at 1 or 4 bits per pixel, so the rows have to be shifted
    // and cannot be copied whole. The old pixel (5, 3) moves to (5 - 3, 3 - 2) = (2, 1).
    const T_IRECT2D r{3, 2, 12, 4};
    uint32_t expected = 0;
    paletted->GetPixel(5, 3, &expected);
    ASSERT_EQ(paletted->Crop(&r), kOk);
    paletted->GetPixel(2, 1, &c);
    EXPECT_EQ(c, expected);
  }
  TImagePtr other = MakePatternImage(40, 30, 8);
  // One broken rule each: right edge 40 where 39 is the last column, a negative left edge, a right
  // edge before the left one, and bottom edge 30 where 29 is the last row.
  for (const T_IRECT2D& bad : {T_IRECT2D{0, 0, 40, 5}, T_IRECT2D{-1, 0, 3, 3}, T_IRECT2D{5, 5, 4, 6}, T_IRECT2D{0, 29, 0, 30}}) {
    EXPECT_EQ(other->Crop(&bad), kInvalidArg);
  }
  EXPECT_EQ(other->Crop(nullptr), kInvalidArg);
}

TEST(Rotate, QuarterTurnsAreExactAndOthersGrow) {
  for (uint32_t bpp : {1u, 4u, 8u, 16u, 24u, 32u}) {
    SCOPED_TRACE(bpp);
    TImagePtr image = MakePatternImage(5, 3, bpp);
    TImagePtr turned = MakePatternImage(5, 3, bpp);
    // Angles are in hundredths of a degree, so 9000 is a quarter turn.
    ASSERT_EQ(turned->Rotate(9000, 0, 0), kOk); // clockwise: (x, y) goes to (h - 1 - y, x)
    uint32_t w = 0, h = 0;
    turned->GetDimensions(&w, &h);
    ASSERT_EQ(w, 3u);
    ASSERT_EQ(h, 5u);
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 5; ++x) {
        uint32_t a = 0, b = 0;
        image->GetPixel(x, y, &a);
        turned->GetPixel(2 - y, x, &b);
        EXPECT_EQ(a, b);
      }
    }
    // The sum is 63000, or 630 degrees: one full turn and three quarters. It undoes the first turn
    // only if whole turns are taken off before the angle is tested for a quarter.
    ASSERT_EQ(turned->Rotate(-9000 + 36000 * 2, 0, 1), kOk); // back again
    EXPECT_EQ(Testing::PixelDump(*turned), Testing::PixelDump(*image));
  }
  TImagePtr image = MakePatternImage(20, 10, 24);
  // The second argument colours the corners that the turned image does not cover; pixel (0, 0) is
  // one of them.
  ASSERT_EQ(image->Rotate(4500, RGBValue(1, 2, 3), 1), kOk);
  uint32_t w = 0, h = 0, corner = 0;
  image->GetDimensions(&w, &h);
  EXPECT_EQ(w, 22u); // (20 + 10) / sqrt(2) = 21.2
  EXPECT_EQ(h, 22u);
  image->GetPixel(0, 0, &corner);
  EXPECT_EQ(corner, RGBValue(1, 2, 3));
}

// The palette is the reverse of a new 1-bit image: entry 0 is white. Pixels that equal a listed
// colour get index 0 and read as white, the others read as black, so a colour found nowhere gives
// an image that is black throughout.
TEST(ConvertToBW, ExactMatchesBecomeWhiteIndexZero) {
  TImagePtr image = MakePatternImage(6, 4, 24);
  uint32_t nowhere = RGBValue(1, 1, 1);
  IRasterImage* bw = nullptr;
  ASSERT_EQ(image->ConvertToBW(1, &nowhere, &bw), kOk);
  TOwnedPtr<IRasterImage> owned(bw);
  uint32_t bpp = 0, c = 0;
  bw->GetBPP(&bpp);
  EXPECT_EQ(bpp, 1u);
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 6; ++x) {
      bw->GetPixel(x, y, &c);
      EXPECT_EQ(c, 0u);
    }
  }
  uint32_t two[2] = {Testing::Pattern(1, 1), Testing::Pattern(5, 3)};
  IRasterImage* marked = nullptr;
  ASSERT_EQ(image->ConvertToBW(2, two, &marked), kOk);
  TOwnedPtr<IRasterImage> ownedMarked(marked);
  tagRGBQUAD entry{};
  marked->GetPalColor(0, &entry);
  EXPECT_EQ(entry, (tagRGBQUAD{255, 255, 255, 0}));
  marked->GetPixel(1, 1, &c);
  EXPECT_EQ(c, kWhite);
  marked->GetPixel(5, 3, &c);
  EXPECT_EQ(c, kWhite);
  marked->GetPixel(0, 0, &c);
  EXPECT_EQ(c, 0u);
  // An empty colour list is refused and the output set to null. The image made before is not lost
  // by that, since ownedMarked holds it.
  EXPECT_EQ(image->ConvertToBW(0, two, &marked), kInvalidArg);
  EXPECT_EQ(marked, nullptr);
  FailNthAllocation(2); // the image object, after the bitmap
  EXPECT_EQ(image->ConvertToBW(2, two, &marked), kOutOfMemory);
  EXPECT_EQ(marked, nullptr);
}

// A packed DIB written field by field: 40-byte header, `table` colour entries, bottom-up rows.
Win32::HGLOBAL MakeDIB(int32_t width, int32_t height, uint16_t bpp, uint32_t compression, uint32_t clrUsed,
                       const std::vector<uint32_t>& table, const std::vector<uint8_t>& rows, size_t cut = 0) {
  // The 40 bytes start as zeros, so the header fields not set below stay 0.
  std::vector<uint8_t> bytes(40);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
  put32(0, 40), put32(4, static_cast<uint32_t>(width)), put32(8, static_cast<uint32_t>(height));
  // Planes at offset 12 and bits per pixel at 14. Only the low byte of the depth is written, which
  // is enough for values up to 32.
  bytes[12] = 1, bytes[14] = static_cast<uint8_t>(bpp);
  put32(16, compression), put32(32, clrUsed);
  for (uint32_t v : table) bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  // Takes bytes off the end after the header was filled in, so the header promises more than the
  // block holds. The cut must not exceed the size of the block.
  bytes.resize(bytes.size() - cut);
  Win32::HGLOBAL handle = Win32::GlobalAlloc(Win32::GHND, bytes.size());
  std::memcpy(Win32::GlobalLock(handle), bytes.data(), bytes.size());
  Win32::GlobalUnlock(handle);
  return handle;
}

TEST(NewFromDIB, ColourTablesBitFieldsAndShortBlocks) {
  // 8 bits, full table: entry i = (i, 255 - i, 7); rows bottom-up, 4 bytes each.
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i << 16 | (255 - i) << 8 | 7;
  // biClrUsed 2: only two entries before the rows.
  // 16 bits with 5-6-5 fields: red 0xF800, green 0x07E0, blue 0x001F.
  struct Case {
    const char* name;
    Win32::HGLOBAL dib;
    int32_t code;
    uint32_t topLeft, bottomRight;
  };
  // In the first case the rows are stored bottom-up, so {3, 4} is the top one: top left is entry
  // 3, (3, 252, 7), and bottom right is entry 2, (2, 253, 7). A negative height reverses this: in
  // BitFields565 the first row, 0xF800, is the top and red. There the three table values are the
  // channel masks. TableCutShort loses 1000 of its 1024 table bytes.
  const Case cases[] = {
      {"EightBitsAfterFullTable", MakeDIB(2, 2, 8, Win32::BI_RGB, 0, grey, {1, 2, 0, 0, 3, 4, 0, 0}), kOk,
       RGBValue(3, 252, 7), RGBValue(2, 253, 7)},
      {"ClrUsedShortensTable", MakeDIB(2, 2, 8, Win32::BI_RGB, 2, {0x0000FF, 0xFF0000}, {1, 0, 0, 0, 0, 1, 0, 0}), kOk,
       RGBValue(0, 0, 255), RGBValue(0, 0, 255)},
      {"BitFields565", MakeDIB(1, -2, 16, Win32::BI_BITFIELDS, 0, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8, 0, 0, 0x1F, 0x00, 0, 0}),
       kOk, RGBValue(255, 0, 0), RGBValue(0, 0, 255)},
      {"RowsCutShort", MakeDIB(2, 2, 8, Win32::BI_RGB, 0, grey, {1, 2, 0, 0, 3, 4, 0, 0}, 1), kFailed, 0, 0},
      {"TableCutShort", MakeDIB(2, 2, 8, Win32::BI_RGB, 0, grey, {}, 1000), kFailed, 0, 0},
      {"RleRefused", MakeDIB(2, 2, 8, Win32::BI_RLE8, 0, grey, {0, 1}), kFailed, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImagePtr image = MakePatternImage(3, 3, 24);
    const std::string before = Testing::PixelDump(*image);
    EXPECT_EQ(image->NewFromDIB(c.dib), c.code);
    // The block must be unlocked again on every way out, the refusals included.
    EXPECT_EQ(Win32::GlobalLockCount(static_cast<Win32::HGLOBAL>(c.dib)), 0u);
    if (c.code == kOk) {
      uint32_t a = 0, b = 0, w = 0, h = 0;
      image->GetDimensions(&w, &h);
      image->GetPixel(0, 0, &a);
      image->GetPixel(w - 1, h - 1, &b);
      EXPECT_EQ(a, c.topLeft);
      EXPECT_EQ(b, c.bottomRight);
    } else {
      EXPECT_EQ(Testing::PixelDump(*image), before); // a refused block keeps the image
    }
    // NewFromDIB leaves the block to its caller, whether it succeeds or fails, so it is freed here
    // in both cases.
    Win32::GlobalFree(static_cast<Win32::HGLOBAL>(c.dib));
  }
}

TEST(ConvertToDIB, RoundTripsEveryDepth) {
  for (uint32_t bpp : {1u, 4u, 8u, 16u, 24u, 32u}) {
    SCOPED_TRACE(bpp);
    // With 13 columns the rows end inside a 4-byte unit at every depth but 32, so the padding is
    // part of the round trip.
    TImagePtr image = MakePatternImage(13, 7, bpp);
    void* dib = nullptr;
    ASSERT_EQ(image->ConvertToDIB(&dib), kOk);
    ILTRasterImageImp copy(nullptr);
    ASSERT_EQ(copy.NewFromDIB(dib), kOk);
    EXPECT_EQ(Testing::PixelDump(copy), Testing::PixelDump(*image));
    // The block from ConvertToDIB belongs to the caller.
    Win32::GlobalFree(static_cast<Win32::HGLOBAL>(dib));
  }
}

TEST(DisplayOnDC, PaintsClippedPartWithImagePalette) {
  TImagePtr image = MakePatternImage(20, 10, 8);
  Win32::Testing::TRecordingDC dc;
  // The source of 20 x 10 is painted at twice its size, from 100,50 to 140,70. The part that
  // starts at column 5 therefore lands at 100 + 5 * 2 = 110 and is 15 * 2 = 30 wide. The last
  // rectangle, ending at 130, does not shrink the call; it is left to the context's clipping.
  DisplayOnDCParams p{sizeof p, &dc, {0, 0, 20, 10}, {5, 0, 20, 10}, {100, 50, 140, 70}, {0, 0, 130, 200}};
  ASSERT_EQ(image->DisplayOnDC(&p), kOk);
  // The order matters: the palette is selected and realized before the pixels are drawn, the
  // clipping is undone by RestoreDC, and the default palette goes back last, so the caller's
  // context ends as it began.
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"SelectPalette 256 background", "RealizePalette", "SaveDC",
                                                "IntersectClipRect 0,0,130,200", "StretchDIBits 110,50,30,20 <- 5,0,15,10",
                                                "RestoreDC 1", "SelectPalette default background"}));
  ASSERT_EQ(dc.drawn.size(), 1u);
  EXPECT_EQ(dc.drawn[0].header.biHeight, -10); // top-down rows
  EXPECT_EQ(dc.drawn[0].palette.size(), 256u);
  EXPECT_EQ(dc.drawn[0].rop, Win32::SRCCOPY);
  DisplayOnDCParams shortRecord = p;
  // The record states its own size, and one that is 4 bytes short is refused.
  shortRecord.size = sizeof p - 4;
  EXPECT_EQ(image->DisplayOnDC(&shortRecord), kInvalidArg);
  TImagePtr colour = MakePatternImage(4, 4, 24);
  Win32::Testing::TRecordingDC plain;
  p.dc = &plain;
  p.source = p.sourceClip = T_IRECT2D{0, 0, 4, 4};
  ASSERT_EQ(colour->DisplayOnDC(&p), kOk);
  ASSERT_FALSE(plain.calls.empty());
  EXPECT_EQ(plain.calls.front(), "SaveDC"); // no palette for true colour
}

// A part painted smaller than it is goes to the context in one call, from the bitmap's own pixels: the
// context reads only those it paints. A reduced copy made first, which the context then copied again,
// made a paint of a large photo seen whole twice as slow.
TEST(DisplayOnDC, APartPaintedSmallerGoesToTheContextInOneCallFromTheBitmap) {
  // The target of 10 x 5 is half the source in each direction, and its clip cuts off the last two
  // columns at 108.
  TImagePtr image = MakePatternImage(20, 10, 8);
  Win32::Testing::TRecordingDC dc;
  const DisplayOnDCParams p{sizeof p, &dc, {0, 0, 20, 10}, {0, 0, 20, 10}, {100, 50, 110, 55}, {0, 0, 108, 200}};
  ASSERT_EQ(image->DisplayOnDC(&p), kOk);
  ASSERT_EQ(dc.drawn.size(), 1u);
  // Call 4 follows the two palette calls, SaveDC and IntersectClipRect. Its source is the whole 20
  // x 10, and the header below still has the bitmap's width, not a reduced one.
  EXPECT_EQ(dc.calls[4], "StretchDIBits 100,50,10,5 <- 0,0,20,10");
  EXPECT_EQ(dc.drawn[0].header.biBitCount, 8);
  EXPECT_EQ(dc.drawn[0].header.biWidth, 20);
}

TEST(Lock, PlainCounters) {
  ILTRasterImageImp image(nullptr);
  EXPECT_EQ(image.Unlock(), kOk);
  // The counter has no floor: an Unlock without a Lock takes it to -1, and the two Locks after it
  // then reach only 1.
  EXPECT_EQ(image.GetLocks(), -1);
  image.Lock();
  image.Lock();
  EXPECT_EQ(image.GetLocks(), 1);
}

TEST(SetPixel, PaletteIndicesAndNearestEntries) {
  TImagePtr image = MakePatternImage(4, 4, 4);
  tagRGBQUAD entry{};
  image->GetPalColor(5, &entry);
  ASSERT_EQ(image->SetPixel(0, 0, kPaletteIndexFlag | 5), kOk);
  uint32_t c = 0;
  image->GetPixel(0, 0, &c);
  EXPECT_EQ(c, RGBValue(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
  // Blue is one step away from entry 5, so the colour has to be matched to the nearest entry,
  // which is still entry 5.
  ASSERT_EQ(image->SetPixel(1, 0, RGBValue(entry.rgbRed, entry.rgbGreen, static_cast<uint8_t>(entry.rgbBlue + 1))), kOk);
  image->GetPixel(1, 0, &c);
  EXPECT_EQ(c, RGBValue(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
  EXPECT_EQ(image->SetPixel(4, 0, 0), kFailed);
  // A 4-bit image has 16 entries, so index 16 is the first one past the end.
  EXPECT_EQ(image->SetPixel(0, 0, kPaletteIndexFlag | 16), kFailed);
  EXPECT_EQ(image->GetPixel(0, 4, &c), kFailed);
  // A failed GetPixel still writes its output, and the value is white.
  EXPECT_EQ(c, kWhite);
  RGBCOLOR rgb{};
  EXPECT_EQ(image->COLORREF2RGBCOLOR(kPaletteIndexFlag | 5, rgb), kOk);
  EXPECT_EQ(rgb, (RGBCOLOR{entry.rgbRed, entry.rgbGreen, entry.rgbBlue}));
  TImagePtr colour = MakePatternImage(4, 4, 24);
  // A palette index means nothing at 24 bits: setting it fails, and converting it fails with white
  // as the colour.
  EXPECT_EQ(colour->SetPixel(0, 0, kPaletteIndexFlag | 1), kFailed);
  EXPECT_EQ(colour->COLORREF2RGBCOLOR(kPaletteIndexFlag | 1, rgb), kFailed);
  EXPECT_EQ(rgb, (RGBCOLOR{255, 255, 255}));
}

TEST(SetRowRGB, WritesRedGreenBlueRows) {
  TImagePtr image = MakePatternImage(3, 2, 24);
  const RGBCOLOR row[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  ASSERT_EQ(image->SetRowRGB(1, row), kOk);
  RGBCOLOR c{};
  image->GetPixelRGB(2, 1, &c);
  EXPECT_EQ(c, (RGBCOLOR{7, 8, 9}));
  EXPECT_EQ(image->SetRowRGB(2, row), kInvalidArg);
  TImagePtr grey = MakePatternImage(3, 2, 8);
  ASSERT_EQ(grey->SetRowRGB(0, row), kOk);
  uint32_t v = 0;
  grey->GetPixel(1, 0, &v);
  tagRGBQUAD entry{};
  // The middle pixel was given as {4, 5, 6}, and the entry expected for it is the one numbered by
  // its red, 4. At 8 bits the colour is not matched to the nearest entry.
  grey->GetPalColor(4, &entry);
  EXPECT_EQ(v, RGBValue(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
  TImagePtr other = MakePatternImage(3, 2, 16);
  EXPECT_EQ(other->SetRowRGB(0, row), kFailed);
}

TEST(Clone, IndependentCopyAndOutOfMemory) {
  TImagePtr image = MakePatternImage(5, 5, 8);
  IBaseImage* copy = nullptr;
  ASSERT_EQ(image->Clone(&copy), kOk);
  TOwnedPtr<IBaseImage> owned(copy);
  auto* raster = CastTo<IRasterImage, ILTRasterImageImp>(copy);
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(Testing::PixelDump(*raster), Testing::PixelDump(*image));
  // Changes the original after the copy was made; if the two shared their pixels, the dumps would
  // still agree.
  image->SetPixel(0, 0, kPaletteIndexFlag | 200);
  EXPECT_NE(Testing::PixelDump(*raster), Testing::PixelDump(*image));
  // Cloning makes several allocations. Whichever of the first three fails, the answer must be
  // kOutOfMemory with a null result.
  for (uint32_t n : {1u, 2u, 3u}) {
    FailNthAllocation(n);
    IBaseImage* failed = reinterpret_cast<IBaseImage*>(1);
    EXPECT_EQ(image->Clone(&failed), kOutOfMemory) << n;
    EXPECT_EQ(failed, nullptr);
  }
  FailNthAllocation(0);
  EXPECT_NE(copy->CastTo(&ILTRasterImageImp::ImpClassID), nullptr);
}

TEST(GetGDIDC, NeedsAPaintingBackend) {
  TImagePtr image = MakePatternImage(5, 5, 24);
  void* dc = reinterpret_cast<void*>(1);
  EXPECT_EQ(image->GetGDIDC(&dc), kFailed);
  EXPECT_EQ(dc, nullptr);
  // Static, because the factory is a plain function pointer: its lambda cannot capture, so it can
  // only reach variables of static storage.
  static uint8_t* seenBits = nullptr;
  Win32::SetDIBContextFactory([](const Win32::BITMAPINFO*, void* bits) -> Win32::HDC {
    seenBits = static_cast<uint8_t*>(bits);
    return new Win32::Testing::TRecordingDC;
  });
  ASSERT_EQ(image->GetGDIDC(&dc), kOk);
  // The context is given the bitmap's own bits and not a copy, so what is drawn on it lands in the
  // image directly.
  EXPECT_EQ(seenBits, image->Bitmap().bits);
  EXPECT_EQ(image->ReleaseGDIDC(dc), kOk);
  EXPECT_EQ(image->ReleaseGDIDC(nullptr), kInvalidArg);
  // The factory is global. Left in place, it would serve later tests too and break the first check
  // above, which expects GetGDIDC to fail without one.
  Win32::SetDIBContextFactory(nullptr);
}

} // namespace
} // namespace Pixora
