// The full table of the acceptance that TProjectFormPrintImage.EveryFigureLiesOnThePhotoWhereTheWindow-
// ShowsItAndLengthsKeepTheScale samples: the scene of tests/PrintedScene.h (a photo of dots with every
// kind of figure of the rectified-image window drawn on them) under a similarity turned 30 degrees, an
// affine of axes 1 : 1.3 and one of axes 0.78 % apart, near the world's origin and at (5e5, 5e6) m, at
// 1:50 and 1:2, printed by the program's print job to a PDF at 1200 dpi on a page that holds it whole,
// read back with poppler (pdftocairo and pdftotext).
//
//   PrintedFiguresCheck [folder for the PDFs, default a temporary one, removed at the end]
//
// Prints one row a case: how far the photo's dots lie from where the scale puts them, the farthest
// each kind of figure lies from the dot it was drawn on (mm on paper), and the printed 3 m and 4 m
// lengths along the image's x and y over the scale's; then, by family, the share of figure points
// within 0.2 mm. Exits 1 when a figure lies farther, a dot is off, a length is off by more than 0.1 %,
// or something could not be measured.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADLayers.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "dialogs/TVantorImagePrintExpert.h"
#include "imagewindows/VectorEntities.h"
#include "imagewindows/WindowCADStrategies.h"
#include "shell/AppHatchRegistry.h"
#include "shell/VantorGlobals.h"
#include "tests/PrintedScene.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using VantorTesting::TScene;
using VantorTesting::TSceneCase;

Fundal::TRefPtr<Pixora::ILTRasterImageImp> RasterOf(const QImage& photo) {
  auto raster = Fundal::TRefPtr<Pixora::ILTRasterImageImp>::Adopt(new Pixora::ILTRasterImageImp(nullptr));
  const auto w = static_cast<uint32_t>(photo.width()), h = static_cast<uint32_t>(photo.height());
  if (raster->CreateNew(w, h, 24, nullptr) != Fundal::kOk) return {};
  std::vector<Pixora::RGBCOLOR> row(w);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const QRgb c = photo.pixel(static_cast<int>(x), static_cast<int>(y));
      row[x] = {static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c))};
    }
    if (raster->SetRowRGB(y, row.data()) != Fundal::kOk) return {};
  }
  return raster;
}

// The case printed into `pdf`; false with a word on the error output when it could not be.
bool PrintScene(const TSceneCase& c, const TScene& scene, const std::string& pdf) {
  const auto raster = RasterOf(VantorTesting::SceneRaster(scene));
  const auto transform = VantorTesting::SceneTransform(c);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectorsImp>::Adopt(new VantorLib::IVantorVectorsImp());
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing(new Planora::ICADDrawingImp());
  Planora::ICADLayers* layers = nullptr;
  if (raster.get() == nullptr || drawing->GetLayers(&layers) != Fundal::kOk || layers == nullptr) return false;
  // The window's drawing: its renderer and hatches, and its table of one printable layer.
  const int32_t layered = Vantor::VectorLayersToCADLayers(nullptr, layers, true);
  layers->Release();
  if (layered != Fundal::kOk || Vantor::InstallWindowCADStrategies(drawing.get(), Vantor::AppHatchRegistry) != Fundal::kOk || VantorTesting::AddSceneVectors(*vectors.get(), scene, c) != Fundal::kOk ||
      VantorTesting::AddSceneEntities(*drawing.get(), scene, *vectors.get()) != Fundal::kOk) {
    std::fprintf(stderr, "%s: the scene could not be made\n", VantorTesting::SceneCaseName(c).c_str());
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  printer.setResolution(VantorTesting::kScenePrinterDpi);
  printer.setPageLayout(QPageLayout(QPageSize(VantorTesting::ScenePageMm(c), QPageSize::Millimeter),
                                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  printer.setFullPage(false);
  Vantor::TImagePrintJob job{};
  job.raster = raster.get();
  job.transform = transform.get();
  job.drawing = drawing.get();
  job.printer = &printer;
  std::snprintf(job.title, sizeof job.title, "PrintedFiguresCheck");
  job.scale = c.scale;
  try {
    if (Vantor::TVantorImagePrintExpert(job).Run() == Fundal::kOk) return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", VantorTesting::SceneCaseName(c).c_str(), e.what());
    return false;
  }
  std::fprintf(stderr, "%s: the print failed\n", VantorTesting::SceneCaseName(c).c_str());
  return false;
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool ownFolder = argc < 2;
  const std::filesystem::path folder =
      ownFolder ? std::filesystem::temp_directory_path() / ("PrintedFiguresCheck." + std::to_string(::getpid()))
                : std::filesystem::path(argv[1]);
  std::filesystem::create_directories(folder);
  // The shipped hatch patterns, read from the source tree.
  Vantor::VantorGlobalsRec globals(ORTIVEX_SOURCE_ROOT "/Vantor2002");
  Vantor::AppGlobals = &globals;
  Vantor::BuildHatchRegistry(nullptr);

  bool wrong = false;
  std::map<std::string, std::pair<int, int>> shares; // family: within 0.2 mm, measured
  std::printf("%s\n", VantorTesting::SceneHeader().c_str());
  int n = 0;
  for (const TSceneCase& c : VantorTesting::SceneCases()) {
    const TScene scene = VantorTesting::SceneOf(c);
    const std::string pdf = (folder / ("case" + std::to_string(++n) + ".pdf")).string();
    if (!PrintScene(c, scene, pdf)) {
      wrong = true;
      continue;
    }
    const VantorTesting::TSceneMeasures m = VantorTesting::MeasurePrintedScene(pdf, scene, c);
    std::printf("%s\n", VantorTesting::SceneRow(c, m).c_str());
    for (const std::string& miss : m.misses) std::printf("    not found: %s\n", miss.c_str());
    shares[c.family].first += m.within;
    shares[c.family].second += m.features;
    wrong = wrong || !VantorTesting::ScenePasses(m);
  }
  for (const auto& [family, share] : shares)
    std::printf("%-20s %d of %d figure points within %.1f mm (%.1f %%)\n", family.c_str(), share.first, share.second,
                VantorTesting::kSceneWithinMm, share.second > 0 ? 100.0 * share.first / share.second : 0.0);
  Vantor::FreeHatchRegistry();
  Vantor::AppGlobals = nullptr;
  if (ownFolder) std::filesystem::remove_all(folder);
  std::printf("%s\n", wrong ? "WRONG: a figure, a dot or a length is off, or the print failed" : "all within");
  return wrong ? 1 : 0;
}
