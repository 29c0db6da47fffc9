// Writes the sample collection as DXF for check_dxf_export.py, which reads the files with ezdxf:
// releases 2000 and 14, and 2000 once more through a translation, with sample.json describing the
// vectors and what each export left out. Each is also written as DWG (r2000.dwg, r14.dwg,
// moved.dwg) for check_dwg_export.py, which compares each with its DXF. The folder comes from
// ORTIVEX_DXF_SAMPLE_DIR; without it there is nothing to do.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxfExportFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTrans3DImp.h"

namespace VantorLib::Testing {
namespace {

TEST(DxfExportSample, WritesTheSampleFiles) {
  const char* folder = std::getenv("ORTIVEX_DXF_SAMPLE_DIR");
  if (folder == nullptr) GTEST_SKIP() << "ORTIVEX_DXF_SAMPLE_DIR names no folder";
  const std::vector<TVectorSpec> specs = SampleSpecs();
  const VectorsPtr vectors = MakeCollection(specs);
  TTTFontList fonts = SampleFonts();
  TPatternRegistry registry(ExportPatFile());
  // A translation fitted to four point pairs.
  const T_POINT3D translation{1000.5, -250.25, 7.0};
  Fundal::TOwnedPtr<Pictal::IGfxRotoTrans3DImp> move(new Pictal::IGfxRotoTrans3DImp());
  for (const T_POINT3D& p : {T_POINT3D{0, 0, 0}, T_POINT3D{100, 0, 0}, T_POINT3D{0, 100, 0}, T_POINT3D{0, 0, 100}}) {
    const T_POINT3D q{p.x + translation.x, p.y + translation.y, p.z + translation.z};
    ASSERT_EQ(move->AddRefPoint2(&p, &q, "", nullptr), Fundal::kOk);
  }
  ASSERT_EQ(move->Compute(), Fundal::kOk);

  std::vector<TSampleFile> files = {
      {"r2000.dxf", "AC1015", false}, {"r14.dxf", "AC1014", false}, {"moved.dxf", "AC1015", true}};
  for (TSampleFile& file : files) {
    const std::string dwg = file.name.substr(0, file.name.size() - 3) + "dwg";
    std::vector<VantorLeftOutVector> dwgLeftOut;
    for (const auto& [format, name] : {std::pair{kExportDXF, file.name}, std::pair{kExportDWG, dwg}}) {
      VantorVectorsExportParms parms =
          ExportParms(format, file.version == "AC1014" ? "R14_" : "R2K_", std::string(folder) + "/" + name);
      parms.fonts = &fonts;
      parms.hatches = registry.Get();
      parms.transform = file.moved ? move.get() : nullptr;
      parms.leftOut = format == kExportDXF ? &file.leftOut : &dwgLeftOut;
      EXPECT_EQ(vectors->ExportToFile(&parms), Fundal::kOk) << name;
    }
    // The checker compares the DXF's list with what it derives; the DWG leaves out the same.
    EXPECT_EQ(dwgLeftOut.size(), file.leftOut.size()) << dwg;
    for (std::size_t i = 0; i < std::min(dwgLeftOut.size(), file.leftOut.size()); ++i) {
      EXPECT_EQ(dwgLeftOut[i].kind.kind, file.leftOut[i].kind.kind) << dwg << " " << i;
      EXPECT_EQ(dwgLeftOut[i].reason, file.leftOut[i].reason) << dwg << " " << i;
    }
  }
  std::ofstream(std::string(folder) + "/sample.json") << SampleJson(specs, fonts, translation, files);
}

} // namespace
} // namespace VantorLib::Testing
