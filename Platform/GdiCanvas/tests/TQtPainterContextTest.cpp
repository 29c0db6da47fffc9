#include "GdiCanvas/TQtPainterContext.h"
#include "Vcl/tests/TempFolder.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace GdiCanvas {
namespace {

// A 4 x 2 top-down 8-bit DIB whose pixel (x, y) has palette entry x + 4y: eight colours.
struct TPaletted {
  Win32::BITMAPINFO info{};
  uint8_t bits[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  TPaletted() {
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biClrUsed = 8;
    for (uint8_t i = 0; i < 8; ++i)
      info.bmiColors[i] = {static_cast<uint8_t>(30 * i), 0, static_cast<uint8_t>(200 - 20 * i), 0};
  }
  static uint32_t Colour(int x, int y) {
    const int i = x + 4 * y;
    return 0xFF000000u | (static_cast<uint32_t>(200 - 20 * i) << 16) | static_cast<uint32_t>(30 * i);
  }
};

TEST(PainterStretchDIBits, ScalesTheSourceRectangleWithoutSmoothingInsideTheClip) {
  TPaletted dib;
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(0xFFFFFFFFu);
  {
    QPainter painter(&image);
    TQtPainterContext dc(painter);
    const int32_t level = dc.SaveDC();
    EXPECT_TRUE(dc.IntersectClipRect(Win32::RECT{0, 0, 7, 8}));
    // Columns 1 and 2 of both rows, 3 x 3 pixels each, from (1, 1).
    EXPECT_EQ(
        dc.StretchDIBits(1, 1, 6, 6, 1, 0, 2, 2, dib.bits, &dib.info, Win32::DIB_RGB_COLORS, Win32::SRCCOPY),
        2);
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_FALSE(dc.RestoreDC(level));
  }
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 7; ++x)
      EXPECT_EQ(image.pixel(x, y), TPaletted::Colour(1 + (x - 1) / 3, (y - 1) / 3)) << x << "," << y;
  EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(image.pixel(7, 3), 0xFFFFFFFFu);  // right of the clip
}

TEST(PainterStretchDIBits, RefusesRectanglesOutsideTheBitmapAndEmptyDestinations) {
  TPaletted dib;
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(0xFFFFFFFFu);
  QPainter painter(&image);
  TQtPainterContext dc(painter);
  struct Case {
    int32_t xSrc, ySrc, wSrc, hSrc, wDst;
  };
  for (const Case c : {Case{3, 0, 2, 1, 4}, Case{0, 1, 1, 2, 4}, Case{-1, 0, 1, 1, 4}, Case{0, 0, 0, 1, 4},
                       Case{0, 0, 1, 1, 0}}) {
    EXPECT_EQ(dc.StretchDIBits(0, 0, c.wDst, 4, c.xSrc, c.ySrc, c.wSrc, c.hSrc, dib.bits, &dib.info, 0, 0), 0)
        << c.xSrc << " " << c.ySrc << " " << c.wSrc << " " << c.hSrc << " " << c.wDst;
  }
  EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
}

std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ::pclose(pipe);
  }
  return output;
}

// `paint` on a context over a 100 x 100 point page of the PDF file `pdf`, at 72 dots an inch.
void OnPdfPage(const std::string& pdf, const std::function<void(TQtPainterContext&)>& paint) {
  QPdfWriter writer(QString::fromStdString(pdf));
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(QSizeF(100, 100), QPageSize::Point), QPageLayout::Portrait, {}));
  QPainter painter(&writer);
  TQtPainterContext dc(painter);
  paint(dc);
}

// The width and height of each image the PDF file holds, as pdfimages lists them: the header's two
// lines, then one row per image (page, number, type, width, height ...).
std::vector<std::pair<int, int>> PdfImageSizes(const std::string& pdf) {
  std::istringstream lines(Output("pdfimages -list '" + pdf + "'"));
  std::vector<std::pair<int, int>> sizes;
  std::string line;
  for (int skipped = 0; skipped < 2 && std::getline(lines, line); ++skipped) {
  }
  while (std::getline(lines, line)) {
    int page = 0, number = 0, width = 0, height = 0;
    char type[16] = {};
    if (std::sscanf(line.c_str(), "%d %d %15s %d %d", &page, &number, type, &width, &height) == 5)
      sizes.emplace_back(width, height);
  }
  return sizes;
}

// A page holds the rectangle it was given, not the bitmap: pdfimages lists a 2 x 1 image.
TEST(PainterStretchDIBits, PdfPageEmbedsOnlyTheSourceRectangle) {
  OrtivexTest::TTempFolder folder;
  const std::string pdf = folder.File("part.pdf");
  TPaletted dib;
  OnPdfPage(pdf, [&](TQtPainterContext& dc) {
    EXPECT_EQ(dc.StretchDIBits(10, 10, 40, 20, 1, 1, 2, 1, dib.bits, &dib.info, 0, 0), 1);
  });
  EXPECT_EQ(PdfImageSizes(pdf), (std::vector<std::pair<int, int>>{{2, 1}}));
}

// A rectangle drawn smaller than it is goes over as the pixels painted, each the source pixel under its
// centre, inside the clip: a page carries a photo printed small at the page's dots, not converted whole.
TEST(PainterStretchDIBits, AReductionDrawsOnlyThePixelsPaintedInsideTheClip) {
  TPaletted dib;
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(0xFFFFFFFFu);
  {
    QPainter painter(&image);
    TQtPainterContext dc(painter);
    EXPECT_EQ(dc.StretchDIBits(1, 1, 2, 1, 0, 0, 4, 2, dib.bits, &dib.info, 0, 0), 1);
  }
  EXPECT_EQ(image.pixel(1, 1), TPaletted::Colour(1, 1));
  EXPECT_EQ(image.pixel(2, 1), TPaletted::Colour(3, 1));
  EXPECT_EQ(image.pixel(3, 1), 0xFFFFFFFFu);
  OrtivexTest::TTempFolder folder;
  const std::string pdf = folder.File("reduced.pdf");
  OnPdfPage(pdf, [&](TQtPainterContext& dc) {
    EXPECT_TRUE(dc.IntersectClipRect(Win32::RECT{10, 10, 11, 11}));
    EXPECT_EQ(dc.StretchDIBits(10, 10, 2, 1, 0, 0, 4, 2, dib.bits, &dib.info, 0, 0), 1);
  });
  EXPECT_EQ(PdfImageSizes(pdf), (std::vector<std::pair<int, int>>{{1, 1}}));
}

}  // namespace
}  // namespace GdiCanvas
