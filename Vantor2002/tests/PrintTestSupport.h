// What the printing tests share: a PDF printer (A4, fixed resolution, no margins of its own, not
// full-page), rasters and transforms built in memory, and the PDF read back with poppler's tools.
#pragma once

#include "Fundal/TRefPtr.h"
#include "PdfPages.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Rastrel/ILTRasterImageImp.h"

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QPrinter;

namespace VantorTesting {

// A PDF printer writing to `path`; its page's printable size is the A4 paper at `dpi`.
std::unique_ptr<QPrinter> MakePdfPrinter(const std::string& path, int dpi);
// The program's current printer set up as that PDF printer.
void UsePdfAsCurrentPrinter(const std::string& path, int dpi);
// The A4 paper's pixels at `dpi`, as the page rectangle of a printer rounds them.
int32_t A4WidthPixels(int dpi);
int32_t A4HeightPixels(int dpi);

// A 24-bit raster whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
Fundal::TRefPtr<Pixora::ILTRasterImageImp> MakeRaster(
    uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& colour);
// Image pixels to world metres: 1 cm a pixel along both axes.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeCentimetreTransform();
// Image pixels to world metres: `metres` a pixel along both axes.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeScaledTransform(double metres);

// What a print of a world extent at 1:scale takes, worked out from the definitions in extended
// precision (not by the program's page plan): the printed size in device pixels is the extent on paper
// in inches times the resolution, and a page is one printable area, the last one taken once any pixel
// of it is printed (trunc((W + PW - 1) / W)). It prints when it gives a page each way and no more pages
// than a 32-bit count.
struct TPrintOracle {
  long double pixelsX, pixelsY, across, down;
  bool Prints() const;
};
TPrintOracle PrintOracle(int32_t areaWidth, int32_t areaHeight, long double extentXm, long double extentYm,
                         long double scale, int dpiX, int dpiY);

// "Pages:" of pdfinfo; -1 when it cannot be read.
int PdfPageCount(const std::string& pdf);
// Page `page` (from 1) rendered by pdftoppm at `dpi`; a null image when it cannot be rendered.
QImage RenderPdfPage(const std::string& pdf, int page, int dpi);
// Whether any pixel of `page` is clearly red (what the tests draw their lines in).
bool HasRed(const QImage& page);

}  // namespace VantorTesting
