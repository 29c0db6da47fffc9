// Reading a printed PDF back with poppler's tools (pdftoppm, pdftotext), for the printing tests and the
// print check program alike: no test framework, a failure shows as a null image or an empty answer.
#pragma once

#include <QImage>
#include <QRectF>
#include <string>
#include <vector>

namespace VantorTesting {

// Poppler's two renderers. Splash (pdftoppm) scales a picture to its whole printed size before it cuts
// out the part asked for, which fails for a picture printed metres wide ("Bogus memory allocation size")
// and takes seconds for one printed decimetres wide at 2400 dpi; cairo (pdftocairo) draws only the part.
enum class TPdfRenderer { Splash, Cairo };

// The part `mm` (millimetres from the page's top left corner) of page `page` rendered at `dpi` without
// smoothing of the vectors; pixel (0, 0) is at mm.topLeft(). A null image when it cannot be rendered.
QImage RenderPdfRegion(const std::string& pdf, int page, int dpi, const QRectF& mm,
                       TPdfRenderer renderer = TPdfRenderer::Splash);
// The smallest rectangle, in millimetres of the page, that holds every pixel of `region` (rendered by
// RenderPdfRegion with the same `dpi` and `mm`) for which `inside` holds; empty when none does.
QRectF ExtentMm(const QImage& region, int dpi, const QRectF& mm, bool (*inside)(QRgb));
// Whether a colour is clearly red (what the tests draw their lines in).
bool IsRed(QRgb colour);
// The text pdftotext reads from the PDF.
std::string PdfText(const std::string& pdf);

// A word pdftotext finds on a page, its box in millimetres from the page's top left corner: left at
// the first letter's origin, right after the last one's advance, top and bottom from the font's ascent
// and descent.
struct TPdfWord {
  std::string text;
  QRectF mm;
};
std::vector<TPdfWord> PdfWords(const std::string& pdf, int page);

}  // namespace VantorTesting
