/*
 * Checks the picture TImageMagnifier::Render gives against one made by ImageMagick from the same
 * pixels. One random image goes two ways: into the raster the magnifier reads, and into a PPM file
 * that convert borders, crops and samples. The expected view then gets its cross hair from
 * XorCrossHair and is compared pixel by pixel, with the black frame checked apart. The widget of
 * 86 x 80 leaves a view of 84 x 63 at column 1, row 16. A second test covers a magnifier without
 * an image and one too small for a view.
 */
#include "imagewindows/TImageMagnifier.h"

#include <cstdlib>
#include <random>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Vcl/tests/TempFolder.h"

namespace Vantor {
namespace {

// Unequal sides, both larger than the 21-pixel square, so the square can lie wholly inside and
// swapped axes would show.
constexpr uint32_t kW = 40, kH = 30;

// The cross hair of a view of r x s pixels, exclusive-or white, as lines that leave out their last pixel.
void XorCrossHair(QImage& client, int r, int s) {
  // For the 84 x 63 view the hair stands at column 43 and row 46, in client coordinates that
  // include the frame.
  const int x = r / 2 + 1, y = s / 2 + 15;
  for (int v = static_cast<int>(0.3 * s + 15); v < static_cast<int>(0.7 * s + 16); ++v)
    client.setPixel(x, v, client.pixel(x, v) ^ 0xFFFFFF);
  // The upright covers rows 33 to 59 and the level line columns 26 to 59. They cross at (43, 46),
  // which is inverted twice and so keeps the image's colour.
  for (int u = static_cast<int>(0.3 * r + 1); u < static_cast<int>(0.7 * r + 2); ++u)
    client.setPixel(u, y, client.pixel(u, y) ^ 0xFFFFFF);
}

// The view equals ImageMagick's crop of the 21 x 21 square (white where it leaves the image) sampled
// to the view: 84 x 63 view pixels, 4 x 3 per image pixel.
TEST(TImageMagnifierPaint, EqualsImageMagicksCropWithWhiteBands) {
  const OrtivexTest::TTempFolder temp;
  const std::string folder = temp.Path().string();
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  ASSERT_EQ(raster->CreateNew(kW, kH, 24, nullptr), Fundal::kOk);
  QImage source(kW, kH, QImage::Format_RGB32);
  std::mt19937 random(4030);
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      const uint32_t colour = random() & 0xFFFFFF; // 0x00BBGGRR
      raster->SetPixel(x, y, colour);
      // The raster takes red in the low byte, while qRgb takes red first, so the bytes are picked
      // apart here.
      source.setPixel(x, y, qRgb(colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16));
    }
  ASSERT_TRUE(source.save(QString::fromStdString(folder + "/in.ppm")));
  struct TRow {
    const char* name;
    double cx, cy;
    // The centre's y counts upwards from the image's bottom: 25.5 puts the top row at -7, and 4.5
    // puts it at 14. The x of 3.0 would start at -7.5 and is rounded down to -8.
    int x0, y0; // the square's corner, rows from the top
  };
  const TRow rows[] = {{"LeftAndTopEdges", 5.5, 25.5, -5, -7},
                       {"RightAndBottomEdges", 34.5, 4.5, 24, 14},
                       {"Inside", 20.5, 15.5, 10, 3},
                       {"FractionalLeftEdge", 3.0, 15.5, -8, 3}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TImageMagnifier magnifier(nullptr, raster, 96);
    magnifier.resize(86, 80);
    magnifier.SetCentre({row.cx, row.cy});
    const QImage client = magnifier.Render();
    // The white border of 21 makes each corner offset non-negative, as a left edge of -5 becomes
    // 16, and supplies the white bands.
    const std::string command = "convert " + folder + "/in.ppm -bordercolor white -border 21 +repage -crop 21x21+" +
                                std::to_string(row.x0 + 21) + "+" + std::to_string(row.y0 + 21) +
                                " +repage -sample 84x63! " + folder + "/out.ppm";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    QImage expected(86, 80, QImage::Format_RGB32);
    // The fill colour has no part in the result, as only the view's rectangle is compared.
    expected.fill(client.pixel(0, 0));
    QImage sampled(QString::fromStdString(folder + "/out.ppm"));
    ASSERT_EQ(sampled.size(), QSize(84, 63));
    sampled = sampled.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 63; ++y)
      for (int x = 0; x < 84; ++x) expected.setPixel(1 + x, 16 + y, sampled.pixel(x, y));
    XorCrossHair(expected, 84, 63);
    EXPECT_EQ(client.copy(1, 16, 84, 63), expected.copy(1, 16, 84, 63));
    for (int y = 0; y < 80; ++y) {
      ASSERT_EQ(client.pixel(0, y), 0xFF000000u) << "left frame " << y;
      ASSERT_EQ(client.pixel(85, y), 0xFF000000u) << "right frame " << y;
    }
    for (int x = 0; x < 86; ++x) ASSERT_EQ(client.pixel(x, 79), 0xFF000000u) << "bottom frame " << x;
  }
  raster->Release();
}

TEST(TImageMagnifierPaint, WithoutImageTheViewIsWhite) {
  TImageMagnifier magnifier(nullptr, nullptr, 96);
  magnifier.resize(40, 40);
  EXPECT_EQ(magnifier.Centre().x, 0);
  const QImage client = magnifier.Render();
  EXPECT_EQ(client.pixel(3, 18), 0xFFFFFFFFu);
  EXPECT_EQ(client.pixel(3, 10), 0xFF000000u) << "the title strip";
  // The two side frames alone use up a width of 2.
  magnifier.resize(2, 2);
  EXPECT_EQ(magnifier.Render().size(), QSize(2, 2)) << "too small for a view: frame only";
}

} // namespace
} // namespace Vantor
