// The row form of the samplers against the single-point forms: equal bit for bit at every depth and
// method, on points inside, on the edges, outside and NaN.
#include "Imaging/TBitmapSampler.h"

#include "Fundal/ResultCodes.h"

#include <cmath>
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

TEST(TBitmapSamplerSampleRow, EqualsTheSinglePointForms) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(17);
  for (const uint32_t depth : {1u, 4u, 8u, 16u, 24u, 32u}) {
    TBitmap bitmap = Textured(23, 17, depth);
    const TBitmapSampler sampler(bitmap);
    std::uniform_real_distribution<double> x(-2.0, 25.0), y(-2.0, 19.0);
    std::vector<double> xs, ys;
    for (int i = 0; i < 400; ++i) xs.push_back(x(random)), ys.push_back(y(random));
    // Edges and corners of the inside, the first positions outside, NaN and infinities.
    const double edges[][2] = {{0, 0}, {22.999999, 16.999999}, {0.5, 16.5}, {22.5, 0.25}, {23, 5},
                               {5, 17}, {-1e-300, 3}, {kNaN, 3}, {3, kNaN}, {INFINITY, 1}, {1, -INFINITY}};
    for (const auto& e : edges) xs.push_back(e[0]), ys.push_back(e[1]);
    const RGBQUAD outside{1, 2, 3, 0};
    for (const uint32_t method : {0u, 1u, 2u, 7u}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, method " << method);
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

} // namespace
} // namespace Imaging
