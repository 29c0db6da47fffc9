// Printing an 8000 x 6000 raster at 1:110 (1 cm pixels) over 3 x 3 landscape A4 pages at 600 dpi into a
// PDF, against `gm convert` cutting the same pixels (read from a PPM) into the 9 parts the pages show,
// one PDF page each, JPEG-compressed at quality 94 as Qt's PDF writer stores pictures. Prints the
// medians, the ratio ours/peer and both files' sizes. Then a drawing of 50,000 lines over a small
// raster printed on 1, 4 and 9 pages: the time per page, which should not grow with the pages.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/TComparison.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Toolra/Units.h"
#include "dialogs/TVantorImagePrintExpert.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// At 1 cm a pixel the raster covers 80 x 60 m, which at 1:110 prints 727 x 545 mm. Landscape A4 is
// 297 x 210 mm, so it spans 2.45 pages across and 2.6 down, hence 3 x 3. Changing the size, the
// scale or the metres per pixel can change the page count.
constexpr uint32_t kWidth = 8000, kHeight = 6000;
constexpr int kDpi = 600;
constexpr double kScale = 110;
constexpr double kMetresPerPixel = 0.01;

// The sum stays within a byte before the cast: t lies in -1..1, so the first channel runs from 28
// to 236 and the third from 38 to 218. The middle one wraps at 256.
Pixora::RGBCOLOR PhotoLike(uint32_t x, uint32_t y) {
  const double t = std::sin(x * 0.01) * std::cos(y * 0.013);
  return {static_cast<uint8_t>(128 + 100 * t + (x * 7 + y * 3) % 9), static_cast<uint8_t>((x + y) / 32 % 256),
          static_cast<uint8_t>(128 - 90 * t)};
}

// Three points off one line fix the affine map: 100 pixels along either axis become 1 metre.
// Compute comes after the points, since it works from them.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> Centimetres() {
  auto transform = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  transform->SetOption(0, 0);
  for (const Fundal::T_POINT2D p :
       {Fundal::T_POINT2D{0, 0}, Fundal::T_POINT2D{100, 0}, Fundal::T_POINT2D{0, 100}}) {
    Pictal::GfxRotoTransPoint point{};
    point.size = sizeof point;
    point.first = p;
    point.second = {p.x * kMetresPerPixel, p.y * kMetresPerPixel};
    transform->AddRefPoint(&point, nullptr);
  }
  transform->Compute();
  return transform;
}

// The margins are zero, so width() and height() give the whole sheet in dots at `dpi`. Callers
// read them for their scales and parts, so this must run first.
void SetUpPrinter(QPrinter& printer, const std::string& file, int dpi) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file));
  printer.setResolution(dpi);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
  printer.setFullPage(false);
}

// 700 x 500 pixels of 1 cm with 50,000 lines across them, at 150 dpi on n x n pages.
void TimePerPage(const OrtivexBench::TBenchFolder& folder) {
  constexpr uint32_t w = 700, h = 500;
  constexpr int dpi = 150;
  auto raster = Fundal::TRefPtr<Pixora::ILTRasterImageImp>::Adopt(new Pixora::ILTRasterImageImp(nullptr));
  raster->CreateNew(w, h, 24, nullptr);
  raster->InitWithColor(0xFFFFFF);
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing(new Planora::ICADDrawingImp());
  // The fixed seed gives the same 50,000 lines on every run. The shift drops the generator's low
  // bits, which repeat with short periods.
  uint32_t seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int k = 0; k < 50000; ++k) {
    Planora::ICADEntity* line = nullptr;
    if (drawing->NewEntity(Planora::kCADKindLine, 1, &line, 0) != Fundal::kOk) return;
    // Braces evaluate left to right, so the order of the draws, and with it the drawing, is fixed.
    // The remainders keep both ends inside the raster.
    const Fundal::T_POINT2D a{double(next() % w), double(next() % h)},
        b{double(next() % w), double(next() % h)};
    line->SetPoint(0, &a);
    line->SetPoint(1, &b);
    line->Release();
  }
  const auto transform = Centimetres();
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer, folder.File("lines.pdf"), dpi);
  Vantor::TImagePrintJob job{};
  job.raster = raster.get();
  job.transform = transform.get();
  job.drawing = drawing.get();
  job.printer = &printer;
  // Half a page short of n widths makes n columns: 0.5, 1.5 and 2.5 pages. The raster's 7:5 shape
  // is close to the sheet's, so the height takes about 0.51, 1.52 and 2.53 pages, giving n rows
  // too. The scales come to about 1:47, 1:16 and 1:9.4.
  for (int n = 1; n <= 3; ++n) {
    // A printed width of n - 0.5 page widths.
    job.scale = Toolra::kInchesPerMetre * (w * kMetresPerPixel) * dpi / ((n - 0.5) * printer.width());
    std::vector<double> seconds;
    for (int k = 0; k < 3; ++k)
      seconds.push_back(OrtivexBench::Seconds([&] { Vantor::TVantorImagePrintExpert(job).Run(); }));
    std::printf("50000 lines on %2d pages: %8.3f ms a page (median of 3)\n", n * n,
                OrtivexBench::Median(seconds) * 1e3 / (n * n));
    std::fflush(stdout);
  }
}

int Run(int argc, char** argv) {
  const OrtivexBench::TBenchFolder folder(argc, argv);
  const std::string ppm = folder.File("raster.ppm"), ours = folder.File("ours.pdf"),
                    peer = folder.File("peer.pdf");
  auto raster = Fundal::TRefPtr<Pixora::ILTRasterImageImp>::Adopt(new Pixora::ILTRasterImageImp(nullptr));
  if (raster->CreateNew(kWidth, kHeight, 24, nullptr) != Fundal::kOk) return 1;
  {
    // This block closes the stream at its end, so the whole PPM is written before gm reads it.
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    std::vector<Pixora::RGBCOLOR> row(kWidth);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) row[x] = PhotoLike(x, y);
      raster->SetRowRGB(y, row.data());
      // The row goes out as it lies in memory, 24,000 bytes, which relies on RGBCOLOR being
      // exactly three bytes in the PPM's channel order.
      out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * 3));
    }
  }
  const auto transform = Centimetres();
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer, ours, kDpi);

  // The peer's parts: the source pixels one page holds.
  const double printedWidth = Toolra::kInchesPerMetre * (kWidth * kMetresPerPixel / kScale) * kDpi;
  const double printedHeight = Toolra::kInchesPerMetre * (kHeight * kMetresPerPixel / kScale) * kDpi;
  // A page is about 7016 dots wide and the print about 17,180, so a part takes about 3267 of the
  // 8000 source pixels.
  const auto partWidth = static_cast<uint32_t>(std::ceil(printer.width() * kWidth / printedWidth));
  const auto partHeight = static_cast<uint32_t>(std::ceil(printer.height() * kHeight / printedHeight));
  // A crop size without an offset makes gm cut the whole picture into tiles of that size, and each
  // becomes a page of the PDF.
  const std::string peerCommand = "gm convert '" + ppm + "' -crop " + std::to_string(partWidth) + "x" +
                                  std::to_string(partHeight) + " -compress JPEG -quality 94 '" + peer + "'";

  // The job holds plain pointers, so the raster, transform and printer must outlive each Run. The
  // drawing stays null here.
  Vantor::TImagePrintJob job{};
  job.raster = raster.get();
  job.transform = transform.get();
  job.printer = &printer;
  std::snprintf(job.title, sizeof job.title, "tiles");
  job.scale = kScale;
  std::printf("%u x %u raster at 1:%g over landscape A4 at %d dpi: %.0f x %.0f printed pixels\n", kWidth,
              kHeight, kScale, kDpi, printedWidth, printedHeight);
  // The peer's time includes starting gm and reading the PPM, while ours begins with the raster in
  // memory.
  const double ratio = OrtivexBench::Compare(
      "print 3 x 3 pages to PDF", 5, [&] { Vantor::TVantorImagePrintExpert(job).Run(); },
      [&] {
        if (std::system(peerCommand.c_str()) != 0) std::fprintf(stderr, "gm convert failed\n");
      });
  // Both PDFs exist only once the comparison has run, and file_size throws on a missing file.
  const auto oursBytes = std::filesystem::file_size(ours), peerBytes = std::filesystem::file_size(peer);
  std::printf("PDF size: ours %ju bytes   peer %ju bytes   ours/peer %.3f\n",
              static_cast<uintmax_t>(oursBytes), static_cast<uintmax_t>(peerBytes),
              static_cast<double>(oursBytes) / static_cast<double>(peerBytes));
  // A missed target is only printed and leaves the exit code at 0.
  std::printf("target ours/peer <= 1.0: %s\n", ratio <= 1.0 ? "met" : "MISSED");
  std::fflush(stdout);
  TimePerPage(folder);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Qt picks its platform plugin while the application is constructed, so the variable must be set
  // before that. A value the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return Run(argc, argv);
}
