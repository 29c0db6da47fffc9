/*
 * Runs poppler's command line tools through the shell and turns their output into images, text and
 * word boxes. A rendered part of a page passes through a PNG beside the PDF that is deleted once
 * loaded. ExtentMm turns pixels of such a part back into page millimetres by repeating the
 * renderer's rounding of the corner, so both calls need the same dpi and rectangle.
 */
#include "PdfPages.h"

#include <cmath>
#include <cstdio>
#include <regex>

namespace VantorTesting {

namespace {

// The standard output of a shell command; empty when it cannot be run.
std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[512];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  ::pclose(pipe);
  return output;
}

// A PDF point is 1/72 inch: a page 595 points wide is 595 * 25.4 / 72 = 209.9 mm.
constexpr double kMmPerPoint = 25.4 / 72;

}  // namespace

bool IsRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }

QImage RenderPdfRegion(const std::string& pdf, int page, int dpi, const QRectF& mm, TPdfRenderer renderer) {
  // The tools cut in whole pixels: 10 mm at 300 dpi is 118.11, passed as 118.
  const auto pixels = [dpi](double millimetres) { return std::to_string(std::lround(millimetres / 25.4 * dpi)); };
  const std::string out = pdf + ".region";
  const std::string p = std::to_string(page);
  // Without smoothing, the edge pixels of a line keep its full colour, so colour tests such as
  // IsRed count them.
  const std::string program = renderer == TPdfRenderer::Cairo ? "pdftocairo -antialias none" : "pdftoppm -aaVector no";
  Output(program + " -r " + std::to_string(dpi) + " -f " + p + " -l " + p + " -x " + pixels(mm.left()) + " -y " +
         pixels(mm.top()) + " -W " + pixels(mm.width()) + " -H " + pixels(mm.height()) + " -png -singlefile '" + pdf +
         "' '" + out + "'");
  QImage image;
  // When the tool wrote no file, the image stays null, and the conversion below keeps it null.
  image.load(QString::fromStdString(out + ".png"));
  std::remove((out + ".png").c_str());
  return image.convertToFormat(QImage::Format_RGB32);
}

QRectF ExtentMm(const QImage& region, int dpi, const QRectF& mm, bool (*inside)(QRgb)) {
  // The bounds start inside out, so the first matching pixel sets all four, and right stays -1
  // when none matches.
  int left = region.width(), top = region.height(), right = -1, bottom = -1;
  const QImage pixels = region.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (inside(row[x])) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
  if (right < 0) return {};
  // The crop starts at the whole pixel nearest to its corner.
  const double originX = std::lround(mm.left() / 25.4 * dpi), originY = std::lround(mm.top() / 25.4 * dpi);
  const double perPixel = 25.4 / dpi;
  // The + 1 takes in the last pixel's far edge: columns 10 to 19 at 254 dpi, from a crop at 0,
  // span 1.0 to 2.0 mm.
  return QRectF(QPointF((originX + left) * perPixel, (originY + top) * perPixel),
                QPointF((originX + right + 1) * perPixel, (originY + bottom + 1) * perPixel));
}

std::string PdfText(const std::string& pdf) { return Output("pdftotext '" + pdf + "' -"); }

std::vector<TPdfWord> PdfWords(const std::string& pdf, int page) {
  const std::string p = std::to_string(page);
  const std::string html = Output("pdftotext -bbox -f " + p + " -l " + p + " '" + pdf + "' -");
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<TPdfWord> words;
  // The matches point into html, which must outlive the loop.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const auto mm = [&](int k) { return std::stod(m[k].str()) * kMmPerPoint; };
    words.push_back({m[5].str(), QRectF(QPointF(mm(1), mm(2)), QPointF(mm(3), mm(4)))});
  }
  return words;
}

}  // namespace VantorTesting
