// The row forms of the samplers against the single-point forms: equal bit for bit at every depth,
// method and vector width, on points inside, on the edges and at the block's last bytes, outside and
// NaN; stored into rows of every true-colour depth.
#include "Imaging/TBitmapSampler.h"

#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace Imaging {
namespace {

using namespace Fundal;

bool Same(RGBQUAD a, RGBQUAD b) {
  return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed && a.rgbReserved == b.rgbReserved;
}

// A bitmap whose pixels differ from their neighbours in every channel.
TBitmap Textured(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  TBitmap b;
  EXPECT_EQ(AllocBitmap(&b, width, height, bitsPerPixel), kOk);
  for (uint32_t i = 0; IsPaletted(bitsPerPixel) && i < 256; ++i)
    b.palette[i] = RGBQUAD{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 101), 0};
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = RowOf(b, y);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t v = x * 37 + y * 91 + x * y;
      if (IsPaletted(bitsPerPixel)) {
        SetIndexAt(row, x, bitsPerPixel, v % (1u << bitsPerPixel));
      } else {
        SetPixelAt(b, row, x, RGBQUAD{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 3), static_cast<uint8_t>(v * 7), 0});
      }
    }
  }
  return b;
}

// Random points over the bitmap and a margin around it, then edges, the corner whose pixels end the
// block, the first positions outside, NaN and infinities.
void Points(const TBitmap& b, std::vector<double>& xs, std::vector<double>& ys) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> x(-2.0, b.width + 2.0), y(-2.0, b.height + 2.0);
  for (int i = 0; i < 400; ++i) xs.push_back(x(random)), ys.push_back(y(random));
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double w = b.width, h = b.height;
  const double edges[][2] = {{0, 0},        {w - 1e-9, h - 1e-9}, {w - 0.5, h - 0.5}, {w - 0.7, h - 0.2}, {0.5, h - 0.5},
                             {w - 0.5, 0.25}, {w, 5},             {5, h},             {-1e-300, 3},       {kNaN, 3},
                             {3, kNaN},     {INFINITY, 1},        {1, -INFINITY}};
  for (const auto& e : edges) xs.push_back(e[0]), ys.push_back(e[1]);
}

class TBitmapSamplerRow : public testing::TestWithParam<uint32_t> { // the widest vectors allowed
protected:
  void SetUp() override { TBitmapSampler::SetWidestVectors(GetParam()); }
  void TearDown() override { TBitmapSampler::SetWidestVectors(~0u); }
};

constexpr TBitmapSampler::TChannels kBothChannels[] = {TBitmapSampler::TChannels::kTruncated,
                                                         TBitmapSampler::TChannels::kRounded};

TEST_P(TBitmapSamplerRow, EqualsTheSinglePointForms) {
  for (const uint32_t depth : {1u, 4u, 8u, 16u, 24u, 32u}) {
    for (const uint32_t width : {23u, 24u}) { // 24 pixels of 24 bits fill their rows: no padding at the end
      for (const TBitmapSampler::TChannels channels : kBothChannels) {
        TBitmap bitmap = Textured(width, 17, depth);
        const TBitmapSampler sampler(bitmap, channels);
        std::vector<double> xs, ys;
        Points(bitmap, xs, ys);
        const RGBQUAD outside{1, 2, 3, 0};
        for (const uint32_t method : {0u, 1u, 2u, 7u}) {
          SCOPED_TRACE(testing::Message() << depth << " bits, width " << width << ", method " << method << ", rounded "
                                          << (channels == TBitmapSampler::TChannels::kRounded));
          std::vector<RGBQUAD> out(xs.size());
          sampler.SampleRow(method, static_cast<uint32_t>(xs.size()), xs.data(), ys.data(), outside, out.data());
          for (size_t i = 0; i < xs.size(); ++i) {
            RGBQUAD expected = outside;
            if (sampler.Contains(xs[i], ys[i])) {
              expected = method == 1   ? sampler.Bilinear(xs[i], ys[i])
                         : method == 2 ? sampler.Bicubic(xs[i], ys[i])
                                       : sampler.Nearest(xs[i], ys[i]);
            }
            ASSERT_TRUE(Same(out[i], expected)) << xs[i] << "," << ys[i];
          }
        }
        FreeBitmap(&bitmap);
      }
    }
  }
}

// Rows stored straight into a true-colour bitmap equal the colour records stored with SetPixelsAt,
// whatever the count (the last points of a row come in short groups) and the first column.
TEST_P(TBitmapSamplerRow, SampleRowIntoEqualsSampleRowThenSetPixelsAt) {
  for (const uint32_t sourceDepth : {8u, 24u, 32u}) {
    for (const TBitmapSampler::TChannels channels : kBothChannels) {
      TBitmap source = Textured(24, 17, sourceDepth);
      const TBitmapSampler sampler(source, channels);
      std::vector<double> xs, ys;
      Points(source, xs, ys);
      for (const uint32_t targetDepth : {16u, 24u, 32u}) {
        for (const uint32_t method : {0u, 1u, 2u}) {
          for (const uint32_t count : {1u, 7u, 8u, 9u, 130u}) {
            SCOPED_TRACE(testing::Message() << sourceDepth << " to " << targetDepth << " bits, method " << method
                                            << ", " << count << " points, rounded "
                                            << (channels == TBitmapSampler::TChannels::kRounded));
            TBitmap direct, twoStep;
            ASSERT_EQ(AllocBitmap(&direct, 140, 1, targetDepth), kOk);
            ASSERT_EQ(AllocBitmap(&twoStep, 140, 1, targetDepth), kOk);
            const RGBQUAD outside{9, 8, 7, 0};
            sampler.SampleRowInto(method, count, xs.data() + 300, ys.data() + 300, outside, direct, direct.bits, 5);
            std::vector<RGBQUAD> colours(count);
            sampler.SampleRow(method, count, xs.data() + 300, ys.data() + 300, outside, colours.data());
            SetPixelsAt(twoStep, twoStep.bits, 5, count, colours.data());
            EXPECT_EQ(std::memcmp(direct.bits, twoStep.bits, direct.stride), 0);
            FreeBitmap(&direct);
            FreeBitmap(&twoStep);
          }
        }
      }
      FreeBitmap(&source);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, TBitmapSamplerRow, testing::Values(512u, 256u, 0u),
                         [](const testing::TestParamInfo<uint32_t>& info) { return "Vectors" + std::to_string(info.param); });

// The 2 x 2 interpolation worked out apart (pixel centres at + 0.5, edges repeated): rounded channels
// are the nearest whole numbers, truncated ones the whole parts; bicubic ones differ by at most one.
TEST(TBitmapSampler, RoundedChannelsAreTheNearestWholeNumbers) {
  TBitmap bitmap = Textured(23, 17, 24);
  const TBitmapSampler truncating(bitmap), rounding(bitmap, TBitmapSampler::TChannels::kRounded);
  std::mt19937 random(29);
  std::uniform_real_distribution<double> x(0.0, 23.0), y(0.0, 17.0);
  int roundedUp = 0;
  for (int i = 0; i < 2000; ++i) {
    const double px = x(random), py = y(random);
    const double u = std::clamp(px - 0.5, 0.0, 22.0), v = std::clamp(py - 0.5, 0.0, 16.0);
    const auto x0 = static_cast<uint32_t>(u), y0 = static_cast<uint32_t>(v);
    const uint32_t x1 = std::min(x0 + 1, 22u), y1 = std::min(y0 + 1, 16u);
    const double fx = u - x0, fy = v - y0;
    auto green = [&](uint32_t cx, uint32_t cy) { return double(PixelAt(bitmap, RowOf(bitmap, cy), cx).rgbGreen); };
    const double exact =
        (1 - fy) * ((1 - fx) * green(x0, y0) + fx * green(x1, y0)) + fy * ((1 - fx) * green(x0, y1) + fx * green(x1, y1));
    const double fraction = exact - std::floor(exact);
    if (std::fabs(fraction - 0.5) < 1e-9 || fraction < 1e-9 || fraction > 1 - 1e-9) continue; // a tie
    EXPECT_EQ(rounding.Bilinear(px, py).rgbGreen, std::lround(exact)) << px << "," << py;
    EXPECT_EQ(truncating.Bilinear(px, py).rgbGreen, static_cast<long>(exact)) << px << "," << py;
    roundedUp += std::lround(exact) != static_cast<long>(exact);
    const int step = rounding.Bicubic(px, py).rgbGreen - truncating.Bicubic(px, py).rgbGreen;
    EXPECT_TRUE(step == 0 || step == 1) << step;
  }
  EXPECT_GT(roundedUp, 500); // about half the samples round up
  FreeBitmap(&bitmap);
}

TEST(SetPixelsAt, StoresAsSetPixelAtDoes) {
  const RGBQUAD colours[5] = {{1, 2, 3, 0}, {250, 128, 7, 9}, {0, 0, 0, 0}, {255, 255, 255, 255}, {17, 99, 201, 0}};
  for (const uint32_t depth : {16u, 24u, 32u}) {
    SCOPED_TRACE(depth);
    TBitmap a, b;
    ASSERT_EQ(AllocBitmap(&a, 9, 1, depth), kOk);
    ASSERT_EQ(AllocBitmap(&b, 9, 1, depth), kOk);
    SetPixelsAt(a, a.bits, 3, 5, colours);
    for (uint32_t i = 0; i < 5; ++i) SetPixelAt(b, b.bits, 3 + i, colours[i]);
    EXPECT_EQ(std::memcmp(a.bits, b.bits, a.stride), 0);
    FreeBitmap(&a);
    FreeBitmap(&b);
  }
}

} // namespace
} // namespace Imaging
