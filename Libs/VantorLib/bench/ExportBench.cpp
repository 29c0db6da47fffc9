// The DXF export of a collection of N vectors, 10^3 to 10^5 (lines, circles, arcs, four-corner
// rectangles, texts with their own font and points in turn, colours by layer and their own): linear
// in N. The file goes to /dev/shm when there is one, so that the disk does not time itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxDrawTarget.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorVectorsExportParms.h"

namespace {

using Fundal::T_POINT3D;
using VantorLib::IVantorVector;
using VantorLib::IVantorVectorsImp;
using VectorsPtr = Fundal::TOwnedPtr<IVantorVectorsImp>;

// The index alone decides kind, place, colour and font, so a given count yields the same
// collection on every run.
void AddVector(IVantorVectorsImp& vectors, int64_t i) {
  static const int32_t kKinds[6] = {VantorLib::kVectorLine,      VantorLib::kVectorCircle, VantorLib::kVectorArc,
                                    VantorLib::kVectorRectangle, VantorLib::kVectorText,   VantorLib::kVectorPoint};
  const VantorLib::VantorVectorKind kind{kKinds[i % 6], 0};
  IVantorVector* vector = nullptr;
  vectors.NewVector(&kind, &vector, nullptr, nullptr);
  const double x = static_cast<double>(i);
  // A circle takes the first two points, giving a radius of sqrt(1.25). An arc takes the first
  // three, which do not lie on one line, so it is a true arc.
  const T_POINT3D points[4] = {{x, 0, 0}, {x + 1, 0.5, 0}, {x + 0.5, 1, 0}, {x, 1, 0}};
  const int count = kind.kind == VantorLib::kVectorRectangle ? 4 : kind.kind == VantorLib::kVectorArc ? 3 : 2;
  for (int k = 0; k < count; ++k) {
    const VantorLib::VantorVectorVertex vertex{sizeof vertex, {points[k].x, points[k].y}, points[k]};
    vector->AddVtx(&vertex, nullptr);
  }
  // Odd indices get a colour of their own from the low 24 bits of a product: 1 gives 0x3779B1. As
  // the kinds repeat every six, circles, rectangles and points are the coloured ones, while lines,
  // arcs and texts get 0xFFFFFFFF.
  vector->SetColor(i % 2 == 0 ? 0xFFFFFFFF : uint32_t(i * 2654435761u) & 0xFFFFFF);
  if (kind.kind == VantorLib::kVectorText) {
    Pictal::GfxDrawTargetText2PFontSettings font{};
    font.size = sizeof font;
    // Texts fall on 4, 10, 16, 22 and so on, whose remainders by 4 are 0, 2, 0, 2, so the two
    // fonts alternate from text to text.
    std::strcpy(font.faceName, i % 4 == 0 ? "Arial" : "Times New Roman");
    font.height = 35;
    vector->SetFontSettings(&font);
    vector->SetText("Text");
  }
  // Gives back the reference obtained from NewVector, so the pointer must not be used after this.
  vector->Release();
}

std::string ExportFile() {
  const std::filesystem::path shm("/dev/shm");
  // A missing /dev/shm counts as no directory and selects the temporary folder. The file name is
  // fixed, so two runs at the same time would write to the same file.
  const std::filesystem::path folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
  return (folder / "ortivex-vantorlib-export.dxf").string();
}

void ExportDxf(benchmark::State& state) {
  VectorsPtr vectors(new IVantorVectorsImp());
  // Filling the collection stays outside the timed loop, which measures the export alone.
  for (int64_t i = 0; i < state.range(0); ++i) AddVector(*vectors, i);
  VantorLib::VantorVectorsExportParms parms{};
  parms.size = sizeof parms;
  parms.format = VantorLib::kExportDXF;
  parms.version = VantorLib::FourCharCode("R2K_");
  const std::string file = ExportFile();
  // Copying at most one byte less than the field leaves the zero from parms{} at its end, so even
  // a path cut short is terminated.
  std::strncpy(parms.fileName, file.c_str(), sizeof parms.fileName - 1);
  parms.pageScaleX = parms.pageScaleY = 1.0;
  for (auto _ : state) {
    if (vectors->ExportToFile(&parms) != Fundal::kOk) state.SkipWithError("export failed");
  }
  state.SetComplexityN(state.range(0));
  std::remove(file.c_str());
}

} // namespace

// Runs 1,000, 10,000 and 100,000 vectors; the linear fit takes its N from SetComplexityN.
BENCHMARK(ExportDxf)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
