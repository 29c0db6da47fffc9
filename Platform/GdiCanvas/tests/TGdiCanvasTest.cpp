#include "GdiCanvas/TGdiCanvas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <filesystem>
#include <gtest/gtest.h>

#include "Vcl/tests/TempFolder.h"

namespace GdiCanvas {
namespace {

using TPoints = std::set<std::pair<int, int>>;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kWhite);
  return image;
}

TPoints NotWhite(const QImage& image) {
  TPoints points;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != kWhite) points.insert({x, y});
  return points;
}

TPoints Span(int x0, int x1, int y) { // x0..x1 inclusive on row y
  TPoints points;
  for (int x = x0; x <= x1; ++x) points.insert({x, y});
  return points;
}

TPoints Column(int x, int y0, int y1) {
  TPoints points;
  for (int y = y0; y <= y1; ++y) points.insert({x, y});
  return points;
}

TPoints Union(std::initializer_list<TPoints> parts) {
  TPoints all;
  for (const TPoints& part : parts) all.insert(part.begin(), part.end());
  return all;
}

TPoints Dashes(std::vector<int> pattern, int length) { // on row 0 from x = 0; even runs drawn
  TPoints points;
  for (int x = 0, run = 0; x < length; run = (run + 1) % static_cast<int>(pattern.size()))
    for (int i = 0; i < pattern[run] && x < length; ++i, ++x)
      if (run % 2 == 0) points.insert({x, 0});
  return points;
}

struct TPixelCase {
  const char* name;
  std::function<void(TGdiCanvas&)> draw;
  TPoints expected;
};

class PixelRules : public testing::TestWithParam<TPixelCase> {};

TEST_P(PixelRules, MatchGdi) {
  QImage image = White(40, 12);
  {
    TGdiCanvas canvas(image);
    canvas.SetPenColor(0x000000);
    GetParam().draw(canvas);
  }
  EXPECT_EQ(NotWhite(image), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, PixelRules,
    testing::Values(
        TPixelCase{"LineOmitsItsEnd", [](TGdiCanvas& c) { c.MoveTo(1, 1); c.LineTo(5, 1); }, Span(1, 4, 1)},
        TPixelCase{"VerticalLineOmitsItsEnd", [](TGdiCanvas& c) { c.MoveTo(2, 5); c.LineTo(2, 1); }, Column(2, 2, 5)},
        TPixelCase{"SteepLineRunsBackwards", [](TGdiCanvas& c) { c.MoveTo(3, 6); c.LineTo(1, 0); },
                   {{3, 6}, {3, 5}, {2, 4}, {2, 3}, {2, 2}, {1, 1}}},
        TPixelCase{"DashRunsOnAcrossAVertex",
                   [](TGdiCanvas& c) {
                     c.SetPenStyle(TPenStyle::Dot);
                     const int32_t xy[] = {0, 0, 4, 0, 4, 5};
                     c.Polyline(xy, 3);
                   },
                   Union({Span(0, 2, 0), Column(4, 2, 4)})},
        TPixelCase{"ZeroLengthLineDrawsNothing", [](TGdiCanvas& c) { c.MoveTo(3, 3); c.LineTo(3, 3); }, {}},
        TPixelCase{"XorPolylineDrawsSharedVertexOnce",
                   [](TGdiCanvas& c) {
                     c.SetPenMode(TPenMode::Xor);
                     c.SetPenColor(0xFFFFFF);
                     const int32_t xy[] = {1, 1, 4, 1, 4, 4};
                     c.Polyline(xy, 3);
                   },
                   Union({Span(1, 4, 1), Column(4, 2, 3)})},
        TPixelCase{"HollowRectangleEdges",
                   [](TGdiCanvas& c) { c.SetBrushStyle(TBrushStyle::Clear); c.Rectangle(1, 1, 6, 5); },
                   Union({Span(1, 5, 1), Span(1, 5, 4), Column(1, 1, 4), Column(5, 1, 4)})},
        TPixelCase{"FilledRectangleCoversRightMinusOne",
                   [](TGdiCanvas& c) { c.SetBrushColor(0x0000FF); c.Rectangle(1, 1, 4, 3); },
                   Union({Span(1, 3, 1), Span(1, 3, 2)})},
        TPixelCase{"FillRectHasNoOutline",
                   [](TGdiCanvas& c) { c.SetBrushColor(0x00FF00); c.FillRect(2, 2, 4, 3); }, Span(2, 3, 2)},
        TPixelCase{"DashedPen", [](TGdiCanvas& c) { c.SetPenStyle(TPenStyle::Dash); c.MoveTo(0, 0); c.LineTo(40, 0); },
                   Dashes({18, 6}, 40)},
        TPixelCase{"DottedPen", [](TGdiCanvas& c) { c.SetPenStyle(TPenStyle::Dot); c.MoveTo(0, 0); c.LineTo(40, 0); },
                   Dashes({3, 3}, 40)},
        TPixelCase{"DashDotPen",
                   [](TGdiCanvas& c) { c.SetPenStyle(TPenStyle::DashDot); c.MoveTo(0, 0); c.LineTo(40, 0); },
                   Dashes({9, 6, 3, 6}, 40)},
        TPixelCase{"DashDotDotPen",
                   [](TGdiCanvas& c) { c.SetPenStyle(TPenStyle::DashDotDot); c.MoveTo(0, 0); c.LineTo(40, 0); },
                   Dashes({9, 3, 3, 3, 3, 3}, 40)},
        TPixelCase{"OpaqueBackgroundFillsDashGaps",
                   [](TGdiCanvas& c) {
                     c.SetPenStyle(TPenStyle::Dot);
                     c.SetBkMode(TBkMode::Opaque);
                     c.SetBkColor(0x0000FF);
                     c.MoveTo(0, 0);
                     c.LineTo(12, 0);
                   },
                   Span(0, 11, 0)},
        TPixelCase{"SetPixelIgnoresXor",
                   [](TGdiCanvas& c) { c.SetPenMode(TPenMode::Xor); c.SetPixel(7, 8, 0x123456); }, {{7, 8}}}),
    [](const testing::TestParamInfo<TPixelCase>& info) { return std::string(info.param.name); });

TEST(Ellipse, CoversTheBoxLessOne) {
  QImage image = White(12, 12);
  {
    TGdiCanvas canvas(image);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.Ellipse(1, 2, 10, 9);
  }
  const TPoints points = NotWhite(image);
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (auto [x, y] : points) {
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  EXPECT_EQ(minX, 1);
  EXPECT_EQ(maxX, 9);
  EXPECT_EQ(minY, 2);
  EXPECT_EQ(maxY, 8);
}

// From the ray through the start to the ray through the end, counter-clockwise on the screen.
TEST(Arc, RunsCounterClockwise) {
  struct TRow {
    int32_t xs, ys, xe, ye;
    bool topRight, topLeft, bottomLeft, bottomRight;
  };
  const TRow rows[] = {{40, 20, 20, 0, true, false, false, false},  // right to top
                       {20, 0, 40, 20, false, true, true, true},    // top to right: the long way
                       {0, 20, 40, 20, false, false, true, true},   // left to right through the bottom
                       {40, 20, 40, 20, true, true, true, true}};   // one ray: whole ellipse
  for (const TRow& row : rows) {
    QImage image = White(42, 42);
    {
      TGdiCanvas canvas(image);
      canvas.Arc(0, 0, 41, 41, row.xs, row.ys, row.xe, row.ye);
    }
    auto any = [&](int x0, int y0) {
      for (int y = y0; y < y0 + 17; ++y)
        for (int x = x0; x < x0 + 17; ++x)
          if (image.pixel(x, y) != kWhite) return true;
      return false;
    };
    EXPECT_EQ(any(23, 0), row.topRight) << row.xs << "," << row.ys;
    EXPECT_EQ(any(0, 0), row.topLeft) << row.xs << "," << row.ys;
    EXPECT_EQ(any(0, 23), row.bottomLeft) << row.xs << "," << row.ys;
    EXPECT_EQ(any(23, 23), row.bottomRight) << row.xs << "," << row.ys;
  }
}

// A dotted curve in exclusive-or mode on an opaque background: each pixel of the curve takes the pen
// or the background colour, never both (Qt would draw the dots over a background line).
TEST(XorMode, DashedCurvesOnAnOpaqueBackgroundTakeDotOrGap) {
  for (const bool arc : {false, true}) {
    SCOPED_TRACE(arc ? "arc" : "ellipse");
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    {
      TGdiCanvas canvas(image);
      canvas.SetPenMode(TPenMode::Xor);
      canvas.SetPenColor(0xFFFFFF);
      canvas.SetPenStyle(TPenStyle::Dot);
      canvas.SetBrushStyle(TBrushStyle::Clear);
      canvas.SetBkColor(0x808080);
      canvas.SetBkMode(TBkMode::Opaque);
      if (arc)
        canvas.Arc(4, 4, 44, 44, 44, 24, 4, 24); // the upper half
      else
        canvas.Ellipse(4, 4, 44, 44);
    }
    int dots = 0, gaps = 0, maxY = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const uint32_t rgb = image.pixel(x, y) & 0xFFFFFFu;
        if (rgb == 0) continue;
        ASSERT_TRUE(rgb == 0xFFFFFFu || rgb == 0x808080u) << x << "," << y << " " << std::hex << rgb;
        (rgb == 0xFFFFFFu ? dots : gaps) += 1;
        maxY = std::max(maxY, y);
        EXPECT_NEAR(std::hypot(x - 23.5, y - 23.5), 19.5, 1.0) << x << "," << y;
      }
    EXPECT_GT(dots, 20);
    EXPECT_GT(gaps, 20);
    EXPECT_EQ(maxY >= 40, !arc);
  }
}

TEST(XorMode, TwiceRestoresARandomImageBitForBit) {
  std::mt19937 random(37);
  QImage image(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
  const QImage original = image.copy();
  auto coordinate = [&] { return static_cast<int32_t>(random() % 80) - 8; };
  for (int round = 0; round < 200; ++round) {
    const uint32_t kind = random() % 5, color = random() & 0xFFFFFF;
    const int32_t width = static_cast<int32_t>(random() % 4);
    const auto style = static_cast<TPenStyle>(random() % 5);
    const auto brush = static_cast<TBrushStyle>(random() % 3);
    const int32_t a = coordinate(), b = coordinate(), c = coordinate(), d = coordinate();
    const int32_t e = coordinate(), f = coordinate(), g = coordinate(), h = coordinate();
    for (int pass = 0; pass < 2; ++pass) {
      TGdiCanvas canvas(image);
      canvas.SetPenMode(TPenMode::Xor);
      canvas.SetPenColor(color);
      canvas.SetPenWidth(width);
      canvas.SetPenStyle(style);
      canvas.SetBrushStyle(brush);
      canvas.SetBrushColor(color ^ 0x5A5A5A);
      switch (kind) {
      case 0: canvas.MoveTo(a, b); canvas.LineTo(c, d); break;
      case 1: {
        const int32_t xy[] = {a, b, c, d, e, f, g, h};
        canvas.Polyline(xy, 4);
        break;
      }
      case 2: canvas.Rectangle(a, b, c, d); break;
      case 3: canvas.Ellipse(a, b, c, d); break;
      default: canvas.Arc(a, b, c, d, e, f, g, h); break;
      }
    }
    ASSERT_EQ(image, original) << "round " << round << " kind " << kind;
  }
}

TEST(NotMode, TwiceRestores) {
  QImage image = White(20, 20);
  image.setPixel(5, 5, 0xFF123456u);
  const QImage original = image.copy();
  for (int pass = 0; pass < 2; ++pass) {
    TGdiCanvas canvas(image);
    canvas.SetPenMode(TPenMode::Not);
    canvas.SetPenStyle(TPenStyle::Dot);
    const int32_t xy[] = {0, 5, 15, 5, 15, 15, 0, 15, 0, 5};
    canvas.Polyline(xy, 5);
  }
  EXPECT_EQ(image, original);
}

TEST(DrawSprite, AndsThenXors) {
  QImage image(2, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, 0xFF336699u);
  image.setPixel(1, 0, 0xFF336699u);
  QImage mask(2, 1, QImage::Format_RGB32), sprite(2, 1, QImage::Format_RGB32);
  mask.setPixel(0, 0, 0xFFFFFFFFu); // keep
  mask.setPixel(1, 0, 0xFF000000u); // clear
  sprite.setPixel(0, 0, 0xFF000000u);
  sprite.setPixel(1, 0, 0xFF0000FFu);
  {
    TGdiCanvas canvas(image);
    canvas.DrawSprite(0, 0, mask, sprite);
  }
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, 0x336699u);
  EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFFu, 0x0000FFu);
}

TEST(Colour, ConvertsFromColorRef) {
  EXPECT_EQ(ToQRgb(0x0000FF), 0xFFFF0000u); // COLORREF red
  EXPECT_EQ(ToQRgb(0xFF0000), 0xFF0000FFu); // COLORREF blue
  EXPECT_EQ(FromQRgb(ToQRgb(0x123456)), 0x123456u);
}

// The text's base line passes through the anchor: glyphs above it, descenders below.
TEST(TextOut, SitsOnTheBaseLineAndTurnsWithTheEscapement) {
  struct TRow {
    int32_t escapement;
    bool taller;
  };
  for (const TRow row : {TRow{0, false}, TRow{900, true}}) {
    QImage image = White(120, 120);
    TFontSpec font{"Arial", -20, 400, false, false, row.escapement};
    {
      TGdiCanvas canvas(image);
      canvas.SetPenColor(0x0000FF);
      canvas.SetFont(font);
      canvas.TextOut(60, 60, "HHHH");
      const TTextExtent extent = canvas.TextExtent("HHHH");
      EXPECT_GT(extent.width, 20);
      EXPECT_GT(canvas.FontDescent(), 0);
    }
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (auto [x, y] : NotWhite(image))
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    ASSERT_GE(maxX, 0);
    if (row.taller) { // read upwards from the anchor: the letters lie left of it, above it
      EXPECT_GT(maxY - minY, maxX - minX);
      EXPECT_LE(maxY, 60);
      EXPECT_LE(maxX, 60);
    } else {
      EXPECT_GT(maxX - minX, maxY - minY);
      EXPECT_LE(maxY, 59); // "H" has no descender
      EXPECT_GE(minX, 60);
    }
  }
}

// Paper has no pixel grid: a thin solid line is one path in the document, not a dot per pixel. 2000
// lines of 1000 pixels stepped dot by dot made megabytes; as paths they take a few dozen kilobytes.
TEST(Polyline, ThinSolidLinesOnAPdfPageArePaths) {
  OrtivexTest::TTempFolder folder;
  const std::string pdf = folder.File("lines.pdf");
  {
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
    TGdiCanvas canvas(writer);
    canvas.SetPenWidth(1);
    for (int32_t k = 0; k < 2000; ++k) {
      canvas.MoveTo(10, 10 + k);
      canvas.LineTo(1010, 10 + 2 * k);
    }
  }
  EXPECT_LT(std::filesystem::file_size(pdf), 200u * 1024u);
}

// -- Lines reaching far beyond the target -------------------------------------------------------------
// A line from one end of the integers to the other is walked only where it can plot: its pixels on the
// image are those of the same line from its edge (the walk would take 2^32 steps, and its differences
// overflow 32 bits), its dash pattern where the whole walk would have it.
struct TFarLineCase {
  const char* name;
  TPenStyle style;
  int32_t x0, y0, x1, y1;
  std::function<bool(int, int)> drawn; // the oracle: whether pixel (x, y) of the 40 x 12 image is drawn
};

TEST(Polyline, LinesFromFarOffPlotOnlyWhereTheTargetIs) {
  const TFarLineCase cases[] = {
      {"AcrossTheIntegers", TPenStyle::Solid, INT32_MIN, 5, INT32_MAX, 5, [](int, int y) { return y == 5; }},
      {"Backwards", TPenStyle::Solid, INT32_MAX, 7, INT32_MIN, 7, [](int, int y) { return y == 7; }},
      {"Diagonal", TPenStyle::Solid, -1000000000, -999999997, 1000000000, 1000000003,
       [](int x, int y) { return y == x + 3; }},
      {"UpTheColumn", TPenStyle::Solid, 9, INT32_MAX, 9, INT32_MIN, [](int x, int) { return x == 9; }},
      // The dots run on from the far start: pixel x is step x + 2^31 of the walk, 2^31 = 2 (mod 6).
      {"DottedFromFarLeft", TPenStyle::Dot, INT32_MIN, 3, 39, 3,
       [](int x, int y) { return y == 3 && x < 39 && (x + 2) % 6 < 3; }},
      {"Past", TPenStyle::Solid, INT32_MIN, -50, INT32_MAX, -50, [](int, int) { return false; }},
  };
  for (const TFarLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = White(40, 12);
    {
      TGdiCanvas canvas(image);
      canvas.SetPenColor(0x000000);
      canvas.SetPenStyle(c.style);
      canvas.MoveTo(c.x0, c.y0);
      canvas.LineTo(c.x1, c.y1);
    }
    TPoints expected;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 40; ++x)
        if (c.drawn(x, y)) expected.insert({x, y});
    EXPECT_EQ(NotWhite(image), expected);
  }
}

// Drawn by Qt's pen (wide, or on paper), a far line goes over as its part near the target.
TEST(Polyline, WideLinesFromFarOffAreTheirPartOnTheTarget) {
  QImage image = White(40, 12);
  {
    TGdiCanvas canvas(image);
    canvas.SetPenColor(0x000000);
    canvas.SetPenWidth(3);
    const int32_t xy[] = {INT32_MIN, 6, INT32_MAX, 6, INT32_MAX, INT32_MIN};
    canvas.Polyline(xy, 3);
  }
  const TPoints drawn = NotWhite(image);
  for (int x = 0; x < 40; ++x) EXPECT_TRUE(drawn.count({x, 6})) << x;
  for (const auto& [x, y] : drawn) EXPECT_NEAR(y, 6, 2) << x;
}

TEST(Rectangle, ABoxAcrossTheIntegersIsABox) {
  QImage image = White(40, 12);
  {
    TGdiCanvas canvas(image);
    canvas.SetPenColor(0x000000);
    canvas.SetBrushColor(0x000000);
    canvas.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  }
  EXPECT_EQ(NotWhite(image).size(), 40u * 12u);
}

} // namespace
} // namespace GdiCanvas
