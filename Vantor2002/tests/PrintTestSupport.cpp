/*
 * Builds the inputs of the printing tests (PDF printers, rasters, image-to-world transforms),
 * works out the page counts to expect, and reads the printed PDF back through poppler's tools.
 * Setup failures inside the raster builder are recorded as test failures without stopping it,
 * while the readers answer with -1 or a null image and leave the judgement to the caller.
 */
#include "PrintTestSupport.h"

#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "TProjectFormFixtures.h"
#include "shell/PrinterSetup.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace VantorTesting {

std::unique_ptr<QPrinter> MakePdfPrinter(const std::string& path, int dpi) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(path));
  printer->setResolution(dpi);
  // With zero margins the printable area is the whole sheet, which is what A4WidthPixels and
  // A4HeightPixels compute.
  printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  printer->setFullPage(false);
  return printer;
}

void UsePdfAsCurrentPrinter(const std::string& path, int dpi) {
  // This printer only supplies its page layout; nothing is painted on it. The shared current
  // printer is changed in place and keeps these settings after the call.
  const std::unique_ptr<QPrinter> pdfPrinter = MakePdfPrinter(path, dpi);
  QPrinter& printer = Vantor::CurrentPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setResolution(dpi);
  printer.setPageLayout(pdfPrinter->pageLayout());
  printer.setFullPage(false);
}

// At 72 dpi, 210 mm is 595.28 pixels, rounded to 595, and 297 mm is 841.89, rounded to 842.
int32_t A4WidthPixels(int dpi) { return static_cast<int32_t>(std::lround(210 / 25.4 * dpi)); }
int32_t A4HeightPixels(int dpi) { return static_cast<int32_t>(std::lround(297 / 25.4 * dpi)); }

Fundal::TRefPtr<Pixora::ILTRasterImageImp> MakeRaster(
    uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& colour) {
  auto raster = Fundal::TRefPtr<Pixora::ILTRasterImageImp>::Adopt(new Pixora::ILTRasterImageImp(nullptr));
  EXPECT_EQ(raster->CreateNew(width, height, 24, nullptr), Fundal::kOk);
  // One row buffer serves the whole raster, since each pass overwrites all of it before handing it
  // over.
  std::vector<Pixora::RGBCOLOR> row(width);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      // 0x112233 becomes 0x11, 0x22, 0x33; bits above the low 24 are dropped.
      row[x] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    }
    EXPECT_EQ(raster->SetRowRGB(y, row.data()), Fundal::kOk);
  }
  return raster;
}

Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeCentimetreTransform() { return MakeScaledTransform(0.01); }

Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeScaledTransform(double metres) {
  // The corners of a 100 pixel square fix the scale without turn or shift: at 0.01, (100, 100)
  // lands on (1, 1).
  return Vantor::Testing::MakeImageToWorld({{0, 0}, {100, 0}, {0, 100}, {100, 100}},
                                           [metres](const Fundal::T_POINT2D& p) {
                                             return Fundal::T_POINT2D{p.x * metres, p.y * metres};
                                           });
}

// The product is taken in long double, so 50000 by 50000 pages gives 2.5e9 and is refused rather
// than wrapping round.
bool TPrintOracle::Prints() const { return across >= 1 && down >= 1 && across * down <= 2147483647.0L; }

TPrintOracle PrintOracle(int32_t areaWidth, int32_t areaHeight, long double extentXm, long double extentYm,
                         long double scale, int dpiX, int dpiY) {
  constexpr long double kInchesPerMetre = 1000.0L / 25.4L;
  TPrintOracle oracle{};
  oracle.pixelsX = extentXm / scale * kInchesPerMetre * dpiX;
  oracle.pixelsY = extentYm / scale * kInchesPerMetre * dpiY;
  // With an area 1000 wide, 2000 pixels give floor(2.999) = 2 pages and 2001 give 3. A part of a
  // pixel opens no page: 2000.5 still gives 2, and an extent of 0.5 gives 0, which Prints refuses.
  // The area must not be zero.
  oracle.across = std::floor((areaWidth + oracle.pixelsX - 1) / areaWidth);
  oracle.down = std::floor((areaHeight + oracle.pixelsY - 1) / areaHeight);
  return oracle;
}

int PdfPageCount(const std::string& pdf) {
  const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
  const std::size_t at = info.find("Pages:");
  int pages = -1;
  // The position is tested first because npos cannot be added to the pointer. The blank in the
  // format skips any run of spaces before the number.
  if (at == std::string::npos || std::sscanf(info.c_str() + at, "Pages: %d", &pages) != 1) return -1;
  return pages;
}

QImage RenderPdfPage(const std::string& pdf, int page, int dpi) {
  // The page number in the name keeps renders of different pages of one PDF apart.
  const std::string out = pdf + ".page" + std::to_string(page);
  const std::string p = std::to_string(page);
  // Smoothing is left at the tool's default here, unlike in RenderPdfRegion, so at a low dpi a
  // thin red line may blend with the paper and escape HasRed.
  CommandOutput("pdftoppm -r " + std::to_string(dpi) + " -f " + p + " -l " + p + " -png -singlefile '" + pdf +
                "' '" + out + "'");
  QImage image;
  image.load(QString::fromStdString(out + ".png"));
  std::remove((out + ".png").c_str());
  return image.convertToFormat(QImage::Format_RGB32);
}

// A null image has no pixels and gives false, so false alone does not tell a page without red from
// a failed render.
bool HasRed(const QImage& page) {
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (IsRed(page.pixel(x, y))) return true;
  return false;
}

}  // namespace VantorTesting
