// The DXF/DWG export of a collection through IVantorVectors::ExportToFile, read back group by group.
// The sample of every kind is checked against ezdxf by check_dxf_export.py (a CTest of its own).
#include "VantorLib/IVantorACADExporterImp.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "Autrel/testing/TDxfGroups.h"
#include "Autrel/testing/TTempFolder.h"
#include "DxfExportFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"
#include "Pictal/IGfxRotoTrans3DImp.h"
#include "VantorLibFixtures.h"

namespace VantorLib {
namespace {

using Autrel::Testing::ReadDxf;
using Autrel::Testing::TDxfFile;
using Autrel::Testing::TDxfObject;
using Autrel::Testing::TTempFolder;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Testing::ExportParms;
using Testing::MakeCollection;
using Testing::T_POINT3D;
using Testing::TFontSpec;
using Testing::TVectorSpec;
using Testing::VectorsPtr;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> Names(const std::vector<TDxfObject>& entries) {
  std::vector<std::string> names;
  for (const TDxfObject& e : entries) names.push_back(e.Find(2).value_or("?"));
  return names;
}

// Exports `specs` as "_DXF" to `file`; answers ExportToFile's code.
int32_t Export(const std::vector<TVectorSpec>& specs, const std::string& file, TTTFontList* fonts = nullptr,
               const char* version = "R2K_") {
  const VectorsPtr vectors = MakeCollection(specs);
  VantorVectorsExportParms parms = ExportParms(kExportDXF, version, file);
  parms.fonts = fonts;
  return vectors->ExportToFile(&parms);
}

TEST(IVantorACADExporterExport, EmptyCollectionHasTheDocumentsStylesAndTheLayerVectors) {
  TTempFolder folder;
  VectorsPtr vectors(new IVantorVectorsImp());
  VantorVectorsExportParms parms = ExportParms(kExportDXF, "R2K_", folder.File("empty.dxf"));
  ASSERT_EQ(vectors->ExportToFile(&parms), kOk);
  const TDxfFile file = ReadDxf(folder.File("empty.dxf"));
  EXPECT_EQ(Names(file.Table("STYLE")), (std::vector<std::string>{"Standard"}));
  EXPECT_EQ(Names(file.Table("LAYER")), (std::vector<std::string>{"0", "Vectors"}));
  EXPECT_EQ(file.Table("LAYER")[1].Find(62), "7");
  EXPECT_TRUE(file.Section("ENTITIES").empty());
  std::string report;
  EXPECT_TRUE(Autrel::Testing::EzdxfAuditIsClean({folder.File("empty.dxf")}, &report)) << report;
}

TEST(IVantorACADExporterExport, OneStylePerFaceInOrderOfFirstAppearance) {
  const auto text = [](std::optional<TFontSpec> font) {
    return TVectorSpec{.kind = kVectorText, .world = {{0, 0, 0}, {1, 0, 0}}, .text = "t", .font = font};
  };
  const std::vector<TVectorSpec> specs = {
      text(std::nullopt), // the default face, Arial
      text(TFontSpec{"times new roman", 10, 0}),
      text(TFontSpec{"ARIAL", 10, 0}),
      text(TFontSpec{"Courier New", 10, 0}),
      text(TFontSpec{"TIMES NEW ROMAN", 10, 0}),
  };
  TTempFolder folder;
  TTTFontList fonts = Testing::SampleFonts();
  ASSERT_EQ(Export(specs, folder.File("a.dxf"), &fonts), kOk);
  const TDxfFile withCatalogue = ReadDxf(folder.File("a.dxf"));
  EXPECT_EQ(Names(withCatalogue.Table("STYLE")),
            (std::vector<std::string>{"Standard", "1_Arial", "2_Times New Roman", "3_Courier New"}));
  std::vector<std::string> files;
  for (const TDxfObject& style : withCatalogue.Table("STYLE")) files.push_back(*style.Find(3));
  EXPECT_EQ(files, (std::vector<std::string>{"txt.shx", "txt.shx", "times.ttf", "txt.shx"}));
  std::vector<std::string> used;
  for (const TDxfObject& e : withCatalogue.Section("ENTITIES")) used.push_back(*e.Find(7));
  EXPECT_EQ(used, (std::vector<std::string>{"1_Arial", "2_Times New Roman", "1_Arial", "3_Courier New",
                                            "2_Times New Roman"}));

  ASSERT_EQ(Export(specs, folder.File("b.dxf")), kOk);
  const TDxfFile without = ReadDxf(folder.File("b.dxf"));
  EXPECT_EQ(Names(without.Table("STYLE")),
            (std::vector<std::string>{"Standard", "1_Arial", "2_times new roman", "3_Courier New"}));
  for (const TDxfObject& style : without.Table("STYLE")) EXPECT_EQ(style.Find(3), "txt.shx");
}

TEST(IVantorACADExporterExport, ColoursWidthsAndLayer) {
  const std::vector<T_POINT3D> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<TVectorSpec> specs = {
      {.kind = kVectorSquare, .world = square, .color = 0x0000FF, .width = 25},
      {.kind = kVectorSquare, .world = square, .color = -1, .layer = 1, .width = 0},
      {.kind = kVectorSquare, .world = square, .color = -2, .width = -3},
      {.kind = kVectorSquare, .world = square, .color = -1, .layer = 0, .width = kVectorWidthByLayer},
  };
  TTempFolder folder;
  ASSERT_EQ(Export(specs, folder.File("a.dxf")), kOk);
  std::vector<std::string> colours, widths;
  for (const TDxfObject& e : ReadDxf(folder.File("a.dxf")).Section("ENTITIES")) {
    EXPECT_EQ(e.Find(8), "Vectors") << e.type;
    if (e.type != "POLYLINE") continue;
    colours.push_back(*e.Find(62));
    widths.push_back(*e.Find(40));
  }
  // Red; the green layer's colour; by block as the vector resolves it (blue); layer 0's black.
  EXPECT_EQ(colours, (std::vector<std::string>{"1", "3", "5", "250"}));
  EXPECT_EQ(widths, (std::vector<std::string>{"2.5", "0.1", "0.1", "0.1"}));
}

TEST(IVantorACADExporterExport, VersionAndFormat) {
  TTempFolder folder;
  const std::vector<TVectorSpec> specs = {{.kind = kVectorPoint, .world = {{1, 2, 0}}}};
  struct Case {
    const char* version;
    const char* acadVersion;
  };
  for (const Case& c : {Case{"R14_", "AC1014"}, Case{"R2K_", "AC1015"}, Case{"R13_", "AC1015"}, Case{"\0\0\0", "AC1015"}}) {
    ASSERT_EQ(Export(specs, folder.File("v.dxf"), nullptr, c.version), kOk);
    EXPECT_EQ(ReadDxf(folder.File("v.dxf")).HeaderValue("$ACADVER"), c.acadVersion) << c.version;
  }
  const VectorsPtr vectors = MakeCollection(specs);
  VantorVectorsExportParms dwg14 = ExportParms(kExportDWG, "R14_", folder.File("a14.dwg"));
  EXPECT_EQ(vectors->ExportToFile(&dwg14), kOk);
  EXPECT_EQ(folder.Read("a14.dwg").substr(0, 6), "AC1014");
  VantorVectorsExportParms dwg = ExportParms(kExportDWG, "R2K_", folder.File("a.dwg"));
  EXPECT_EQ(vectors->ExportToFile(&dwg), kOk);
  EXPECT_EQ(folder.Read("a.dwg").substr(0, 6), "AC1015");
  VantorVectorsExportParms unterminated = ExportParms(kExportDXF, "R2K_", folder.File("u.dxf"));
  std::memset(unterminated.fileName, 'x', sizeof unterminated.fileName);
  EXPECT_EQ(vectors->ExportToFile(&unterminated), kInvalidArg);
  EXPECT_EQ(folder.FileCount(), 3u);
}

TEST(IVantorACADExporterExport, VectorsThatCannotBeConvertedStopTheExport) {
  const auto arc = [](std::vector<T_POINT3D> points) { return TVectorSpec{.kind = kVectorArc, .world = points}; };
  struct Case {
    const char* name;
    TVectorSpec spec;
    double pageScaleY;
    int32_t answer;
  };
  const Case cases[] = {
      {"FourCorners", {.kind = kVectorFourCorners, .world = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 1, kFailed},
      {"StraightArc", arc({{0, 0, 0}, {2, 2, 0}, {1, 1, 0}}), 1, kFailed},
      {"ArcOfOnePoint", arc({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}), 1, kFailed},
      {"NaNCoordinate", {.kind = kVectorLine, .world = {{0, 0, 0}, {kNaN, 1, 0}}}, 1, kFailed},
      {"NaNZ", {.kind = kVectorPoint, .world = {{0, 0, 0}}, .z = kNaN}, 1, kFailed},
      {"InfiniteRadius", {.kind = kVectorCircle, .world = {{-1e308, 0, 0}, {1e308, 0, 0}}}, 1, kFailed},
      {"NaNHeight",
       {.kind = kVectorText, .world = {{0, 0, 0}, {1, 0, 0}}, .font = TFontSpec{"Arial", 10, 0}},
       kNaN,
       kFailed},
      {"SquareOfThreeCorners", {.kind = kVectorSquare, .world = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, 1, kInvalidArg},
      {"CircleWithoutRim", {.kind = kVectorCircle, .world = {{0, 0, 0}}}, 1, kInvalidArg},
  };
  const TVectorSpec good{.kind = kVectorLine, .world = {{0, 0, 0}, {1, 1, 0}}};
  TTempFolder folder;
  for (const Case& c : cases) {
    const VectorsPtr vectors = MakeCollection({good, c.spec, good});
    VantorVectorsExportParms parms = ExportParms(kExportDXF, "R2K_", folder.File("a.dxf"));
    parms.pageScaleY = c.pageScaleY;
    EXPECT_EQ(vectors->ExportToFile(&parms), c.answer) << c.name;
    EXPECT_EQ(folder.FileCount(), 0u) << c.name;
  }
}

// A construction line of two equal points has no direction. It used to end the export with 10 and
// no file; now it is left out, the rest is saved and the count of what was left out is given.
TEST(IVantorACADExporterExport, AConstructionLineOfOnePointIsLeftOutAndCounted) {
  const std::vector<TVectorSpec> specs = {
      {.kind = kVectorLine, .world = {{0, 0, 0}, {1, 1, 0}}},
      {.kind = kVectorConstructionLine, .world = {{1, 1, 0}, {1, 1, 0}}},
      {.kind = kVectorConstructionLine, .world = {{0, 0, 0}, {3, 4, 0}}},
      {.kind = kVectorConstructionLine, .world = {{2, 2, 2}, {2, 2, 2}}},
      {.kind = kVectorPoint, .world = {{2, 2, 0}}}};
  TTempFolder folder;
  for (const uint32_t format : {kExportDXF, kExportDWG}) {
    SCOPED_TRACE(format == kExportDXF ? "DXF" : "DWG");
    const VectorsPtr vectors = MakeCollection(specs);
    const std::string file = folder.File(format == kExportDXF ? "a.dxf" : "a.dwg");
    VantorVectorsExportParms parms = ExportParms(format, "R2K_", file);
    uint32_t leftOut = 99;
    parms.leftOut = &leftOut;
    ASSERT_EQ(vectors->ExportToFile(&parms), kOk);
    EXPECT_EQ(leftOut, 2u);
    if (format == kExportDWG) {
      EXPECT_TRUE(std::filesystem::file_size(file) > 0);
      continue;
    }
    std::vector<std::string> types;
    for (const TDxfObject& e : ReadDxf(file).Section("ENTITIES")) {
      types.push_back(e.type);
      if (e.type != "XLINE") continue;
      EXPECT_EQ(e.Real(11), 0.6);  // the unit vector, as the DWG stores it too
      EXPECT_EQ(e.Real(21), 0.8);
      EXPECT_EQ(e.Real(31), 0.0);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"LINE", "XLINE", "POINT"}));
  }
}

TEST(IVantorACADExporterExport, KindsWithoutDrawingEquivalentAndUnknownPatternsAreLeftOut) {
  std::vector<TVectorSpec> specs;
  for (const int32_t kind : {0, kVectorKind9, kVectorKind14, kVectorKind15, kVectorKind17, 99, -1})
    specs.push_back({.kind = kind, .world = {{1, 1, 0}}});
  const std::vector<Testing::TPathVertexSpec> path = {{0, kHatchSegmentPolygon, {0, 0, 0}},
                                                      {0, kHatchSegmentPolygon, {1, 0, 0}},
                                                      {0, kHatchSegmentPolygon, {1, 1, 0}}};
  specs.push_back({.kind = kVectorHatch, .hatchName = "NOSUCH", .paths = path});
  specs.push_back({.kind = kVectorHatch, .paths = path}); // solid, but no registry at all below
  specs.push_back({.kind = kVectorPoint, .world = {{2, 2, 0}}});
  TTempFolder folder;
  const VectorsPtr vectors = MakeCollection(specs);
  Testing::TPatternRegistry registry(Testing::ExportPatFile());
  VantorVectorsExportParms parms = ExportParms(kExportDXF, "R2K_", folder.File("a.dxf"));
  parms.hatches = registry.Get();
  uint32_t leftOut = 99;
  parms.leftOut = &leftOut;
  ASSERT_EQ(vectors->ExportToFile(&parms), kOk);
  EXPECT_EQ(leftOut, 1u); // the hatch of an unknown pattern; the kinds without equivalent are not lost
  std::vector<std::string> types;
  for (const TDxfObject& e : ReadDxf(folder.File("a.dxf")).Section("ENTITIES")) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<std::string>{"HATCH", "POINT"}));
  parms.hatches = nullptr;
  ASSERT_EQ(vectors->ExportToFile(&parms), kOk);
  types.clear();
  for (const TDxfObject& e : ReadDxf(folder.File("a.dxf")).Section("ENTITIES")) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<std::string>{"POINT"}));
}

TEST(IVantorACADExporterExport, FailingTransformAnswersItsCode) {
  TTempFolder folder;
  const VectorsPtr vectors = MakeCollection({{.kind = kVectorPoint, .world = {{1, 2, 0}}}});
  Fundal::TOwnedPtr<Pictal::IGfxRotoTrans3DImp> unfitted(new Pictal::IGfxRotoTrans3DImp());
  VantorVectorsExportParms parms = ExportParms(kExportDXF, "R2K_", folder.File("a.dxf"));
  parms.transform = unfitted.get();
  EXPECT_EQ(vectors->ExportToFile(&parms), kFailed);
  EXPECT_EQ(folder.FileCount(), 0u);
}

// A save that cannot complete keeps the file that was there.
TEST(IVantorACADExporterExport, UnwritableTargetKeepsTheOldFile) {
  TTempFolder folder;
  const std::string old = folder.Write("a.dxf", "the last good copy");
  const VectorsPtr vectors = MakeCollection(Testing::SampleSpecs());
  VantorVectorsExportParms parms = ExportParms(kExportDXF, "R2K_", old);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{1024, limit.rlim_max};
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t answer = vectors->ExportToFile(&parms);
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(answer, kFailed);
  EXPECT_EQ(folder.Read("a.dxf"), "the last good copy");
  EXPECT_EQ(folder.FileCount(), 1u);
  VantorVectorsExportParms missing = ExportParms(kExportDXF, "R2K_", folder.File("no/such/folder.dxf"));
  EXPECT_EQ(vectors->ExportToFile(&missing), kFailed);
}

TEST(IVantorACADExporterExport, OutOfMemoryAnswers30AndSavesNothing) {
  TTempFolder folder;
  const std::vector<TVectorSpec> specs = Testing::SampleSpecs();
  const VectorsPtr vectors = MakeCollection(specs);
  TTTFontList fonts = Testing::SampleFonts();
  Testing::TPatternRegistry registry(Testing::ExportPatFile());
  VantorVectorsExportParms parms = ExportParms(kExportDXF, "R2K_", folder.File("a.dxf"));
  parms.fonts = &fonts;
  parms.hatches = registry.Get();
  uint32_t failing = 1;
  for (;; ++failing) {
    Fundal::FailNthAllocation(failing);
    const int32_t answer = vectors->ExportToFile(&parms);
    Fundal::FailNthAllocation(0);
    if (answer == kOk) break;
    ASSERT_EQ(answer, kOutOfMemory) << failing;
    ASSERT_EQ(folder.FileCount(), 0u) << failing;
  }
  EXPECT_GT(failing, 1u);
  std::filesystem::remove(folder.File("a.dxf"));
  Fundal::Testing::ForEveryNewFailure([&] { return vectors->ExportToFile(&parms); },
                                      [&](int32_t answer, uint32_t failed) {
                                        if (failed == 0) return;
                                        EXPECT_TRUE(answer == kOutOfMemory || answer == kFailed)
                                            << failed << ": " << answer;
                                        EXPECT_EQ(folder.FileCount(), 0u) << failed;
                                      });
}

} // namespace
} // namespace VantorLib
