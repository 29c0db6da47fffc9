// The DXF/DWG export of a collection through IVantorVectors::ExportToFile, read back group by group.
// The sample of every kind is checked against ezdxf by check_dxf_export.py (a CTest of its own).
#include "VantorLib/IVantorACADExporterImp.h"

#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <ostream>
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
#include "VantorLibTestValues.h"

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

// The reason, kind, layer and first point of each listed vector.
struct TLeftOut {
  uint32_t reason;
  int32_t kind;
  uint32_t layer;
  T_POINT3D first;
  // Coordinates bit for bit: a NaN the vector holds is listed as it is.
  bool operator==(const TLeftOut& o) const {
    const auto bits = [](const T_POINT3D& p) {
      return std::array{std::bit_cast<uint64_t>(p.x), std::bit_cast<uint64_t>(p.y), std::bit_cast<uint64_t>(p.z)};
    };
    return reason == o.reason && kind == o.kind && layer == o.layer && bits(first) == bits(o.first);
  }
};

std::vector<TLeftOut> Listed(const std::vector<VantorLeftOutVector>& leftOut) {
  std::vector<TLeftOut> out;
  for (const VantorLeftOutVector& v : leftOut) out.push_back({v.reason, v.kind.kind, v.layer, v.first});
  return out;
}

void PrintTo(const TLeftOut& v, std::ostream* os) {
  *os << "{reason " << v.reason << ", kind " << v.kind << ", layer " << v.layer << ", (" << v.first.x << ", "
      << v.first.y << ", " << v.first.z << ")}";
}

// Exports `vectors` to `folder` as DXF and DWG 2000 named `name` with the pattern registry `hatches`:
// each answers kOk, lists `wanted` as left out (in place of what the list held) and writes a file.
// Answers the types of the DXF's entities, vertices and sequence ends left out.
std::vector<std::string> ExportBoth(IVantorVectors& vectors, const TTempFolder& folder, const std::string& name,
                                    const std::vector<TLeftOut>& wanted, Stripel::IHatchRegistry* hatches = nullptr) {
  for (const uint32_t format : {kExportDXF, kExportDWG}) {
    const std::string file = folder.File(name + (format == kExportDXF ? ".dxf" : ".dwg"));
    VantorVectorsExportParms parms = ExportParms(format, "R2K_", file);
    parms.hatches = hatches;
    std::vector<VantorLeftOutVector> leftOut(3); // an earlier export's list is replaced
    parms.leftOut = &leftOut;
    EXPECT_EQ(vectors.ExportToFile(&parms), kOk) << file;
    EXPECT_EQ(Listed(leftOut), wanted) << file;
    EXPECT_TRUE(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0) << file;
  }
  std::vector<std::string> types;
  for (const TDxfObject& e : ReadDxf(folder.File(name + ".dxf")).Section("ENTITIES"))
    if (e.type != "VERTEX" && e.type != "SEQEND") types.push_back(e.type);
  return types;
}

// Each degenerate figure between two good ones: written as the entity the format has for it, or left
// out and listed with its reason while the rest is saved. A degenerate arc used to fail every DXF and
// DWG export of its drawing with kFailed (the program's disk message) and write nothing at all.
TEST(IVantorACADExporterExport, DegenerateFiguresAreWrittenOrLeftOutAndListed) {
  const auto arc = [](std::vector<T_POINT3D> points) { return TVectorSpec{.kind = kVectorArc, .world = points}; };
  constexpr double kE = 500000, kN = 5000000; // survey coordinates
  struct Case {
    const char* name;
    TVectorSpec spec;
    const char* written; // the entity it becomes; null when it is left out
    uint32_t reason;
  };
  const Case cases[] = {
      // Legal entities of both formats (ezdxf: "AutoCAD/BricsCAD: radius <= 0 is valid").
      {"LineOfNoLength", {.kind = kVectorLine, .world = {{2, 3, 0}, {2, 3, 0}}}, "LINE", 0},
      {"CircleOfRadiusZero", {.kind = kVectorCircle, .world = {{kE, kN, 0}, {kE, kN, 0}}}, "CIRCLE", 0},
      {"RectangleOfFourEqualCorners",
       {.kind = kVectorRectangle, .world = {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}},
       "POLYLINE",
       0},
      {"PolylineWithARepeatedVertex",
       {.kind = kVectorPolyline, .world = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
       "POLYLINE",
       0},
      // A millimetre arc at survey coordinates has a circle: it is not taken for a degenerate one.
      {"MillimetreArcFarOut", arc({{kE, kN, 0}, {kE + 0.002, kN, 0}, {kE + 0.001, kN + 0.001, 0}}), "ARC", 0},
      // No circle passes through these (decided exactly).
      {"ArcWithItsStartTypedTwice", arc({{0, 0, 0}, {4, 0, 0}, {0, 0, 0}}), nullptr, kLeftOutNoArc},
      {"ArcWithItsEndOnItsStart", arc({{1, 2, 0}, {1, 2, 0}, {3, 5, 0}}), nullptr, kLeftOutNoArc},
      {"ArcOfThreePointsOnALine", arc({{0, 0, 0}, {2, 2, 0}, {1, 1, 0}}), nullptr, kLeftOutNoArc},
      {"ArcOfOnePoint", arc({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}), nullptr, kLeftOutNoArc},
      {"ArcOnALineFarOut", arc({{kE, kN, 0}, {kE + 0.5, kN + 0.25, 0}, {kE + 0.25, kN + 0.125, 0}}), nullptr,
       kLeftOutNoArc},
      {"ConstructionLineOfOnePoint", {.kind = kVectorConstructionLine, .world = {{1, 1, 0}, {1, 1, 0}}}, nullptr,
       kLeftOutNoDirection},
      // Records no drawing can hold.
      {"FourCorners", {.kind = kVectorFourCorners, .world = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, nullptr,
       kLeftOutNoEntity},
      {"SquareOfThreeCorners", {.kind = kVectorSquare, .world = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, nullptr,
       kLeftOutMissingPoints},
      {"CircleWithoutRim", {.kind = kVectorCircle, .world = {{0, 0, 0}}}, nullptr, kLeftOutMissingPoints},
      {"NaNCoordinate", {.kind = kVectorLine, .world = {{0, 0, 0}, {kNaN, 1, 0}}}, nullptr, kLeftOutNotFinite},
      {"NaNZ", {.kind = kVectorPoint, .world = {{0, 0, 0}}, .z = kNaN}, nullptr, kLeftOutNotFinite},
      {"InfiniteRadius", {.kind = kVectorCircle, .world = {{-1e308, 0, 0}, {1e308, 0, 0}}}, nullptr,
       kLeftOutNotFinite},
  };
  const TVectorSpec good{.kind = kVectorLine, .world = {{0, 0, 0}, {1, 1, 0}}};
  const TVectorSpec point{.kind = kVectorPoint, .world = {{5, 5, 0}}};
  TTempFolder folder;
  std::vector<std::string> dxfs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVectorSpec spec = c.spec;
    spec.layer = 1;
    const VectorsPtr vectors = MakeCollection({good, spec, point});
    const T_POINT3D first = spec.world.empty() ? T_POINT3D{} : T_POINT3D{spec.world[0].x, spec.world[0].y, spec.z};
    const std::vector<TLeftOut> wanted =
        c.written != nullptr ? std::vector<TLeftOut>{} : std::vector<TLeftOut>{{c.reason, spec.kind, 1, first}};
    std::vector<std::string> expected = {"LINE", "POINT"};
    if (c.written != nullptr) expected.insert(expected.begin() + 1, c.written);
    EXPECT_EQ(ExportBoth(*vectors, folder, c.name, wanted), expected);
    dxfs.push_back(folder.File(std::string(c.name) + ".dxf"));
  }
  std::string report;
  EXPECT_TRUE(Autrel::Testing::EzdxfAuditIsClean(dxfs, &report)) << report;
}

// A text height the parameters make no number of is no fault of one vector: the export stops.
TEST(IVantorACADExporterExport, ATextHeightThatIsNotANumberStopsTheExport) {
  TTempFolder folder;
  const VectorsPtr vectors = MakeCollection(
      {{.kind = kVectorText, .world = {{0, 0, 0}, {1, 0, 0}}, .font = TFontSpec{"Arial", 10, 0}}});
  VantorVectorsExportParms parms = ExportParms(kExportDXF, "R2K_", folder.File("a.dxf"));
  parms.pageScaleY = kNaN;
  EXPECT_EQ(vectors->ExportToFile(&parms), kFailed);
  EXPECT_EQ(folder.FileCount(), 0u);
}

// A construction line of two equal points has no direction. It used to end the export with 10 and
// no file; now it is left out, the rest is saved and the line is listed.
TEST(IVantorACADExporterExport, AConstructionLineOfOnePointIsLeftOutAndListed) {
  const std::vector<TVectorSpec> specs = {
      {.kind = kVectorLine, .world = {{0, 0, 0}, {1, 1, 0}}},
      {.kind = kVectorConstructionLine, .world = {{1, 1, 0}, {1, 1, 0}}},
      {.kind = kVectorConstructionLine, .world = {{0, 0, 0}, {3, 4, 0}}},
      {.kind = kVectorConstructionLine, .world = {{2, 2, 2}, {2, 2, 2}}, .layer = 1, .ownZ = true},
      {.kind = kVectorPoint, .world = {{2, 2, 0}}}};
  TTempFolder folder;
  for (const uint32_t format : {kExportDXF, kExportDWG}) {
    SCOPED_TRACE(format == kExportDXF ? "DXF" : "DWG");
    const VectorsPtr vectors = MakeCollection(specs);
    const std::string file = folder.File(format == kExportDXF ? "a.dxf" : "a.dwg");
    VantorVectorsExportParms parms = ExportParms(format, "R2K_", file);
    std::vector<VantorLeftOutVector> leftOut;
    parms.leftOut = &leftOut;
    ASSERT_EQ(vectors->ExportToFile(&parms), kOk);
    EXPECT_EQ(Listed(leftOut), (std::vector<TLeftOut>{{kLeftOutNoDirection, kVectorConstructionLine, 0, {1, 1, 0}},
                                                     {kLeftOutNoDirection, kVectorConstructionLine, 1, {2, 2, 2}}}));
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
  std::vector<VantorLeftOutVector> leftOut;
  parms.leftOut = &leftOut;
  ASSERT_EQ(vectors->ExportToFile(&parms), kOk);
  // The hatch of an unknown pattern, at its first boundary point; the kinds without equivalent are
  // the program's own and are not lost.
  const TLeftOut unknown{kLeftOutUnknownPattern, kVectorHatch, 0, {0, 0, 0}};
  EXPECT_EQ(Listed(leftOut), std::vector<TLeftOut>{unknown});
  std::vector<std::string> types;
  for (const TDxfObject& e : ReadDxf(folder.File("a.dxf")).Section("ENTITIES")) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<std::string>{"HATCH", "POINT"}));
  parms.hatches = nullptr;
  ASSERT_EQ(vectors->ExportToFile(&parms), kOk);
  EXPECT_EQ(Listed(leftOut), (std::vector<TLeftOut>{unknown, unknown}));
  types.clear();
  for (const TDxfObject& e : ReadDxf(folder.File("a.dxf")).Section("ENTITIES")) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<std::string>{"POINT"}));
}

// A hatch stored with a scale or an angle its pattern cannot be drawn at (a project of an earlier
// version, a file) used to fail every DXF and DWG export of its drawing with kInvalidArg and write
// nothing; now it alone is left out and listed. ANSI31 has lines 0.125 apart: it is drawn from a scale
// of 8e-6 (lines a micrometre apart) to 8e7 (ten million units apart). A solid fill is drawn whatever
// its scale.
TEST(IVantorACADExporterExport, AHatchOfAScaleOrAngleItsPatternCannotDrawIsLeftOutAndListed) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    const char* pattern;
    double scale;
    double angle;
    bool written;
  };
  const Case cases[] = {
      {"One", "ANSI31", 1.0, 0.5, true},
      {"SmallestScale", "ANSI31", 8e-6, 0.0, true},
      {"LargestScale", "ANSI31", 8e7, 0.0, true},
      {"JustBelowTheSmallest", "ANSI31", std::nextafter(8e-6, 0.0), 0.0, false},
      {"JustAboveTheLargest", "ANSI31", std::nextafter(8e7, kInf), 0.0, false},
      {"Negative", "ANSI31", -1.0, 0.0, false},
      {"Zero", "ANSI31", 0.0, 0.0, false},
      {"Subnormal", "ANSI31", 1e-320, 0.0, false},
      {"NaN", "ANSI31", kNaN, 0.0, false},
      {"Infinite", "ANSI31", kInf, 0.0, false},
      // DASHDOT has lines 0.5 apart and repeats its dashes every 1.0: from 2e-6 to 1e7.
      {"DashesAtTheSmallestScale", "DASHDOT", 2e-6, 0.0, true},
      {"DashesJustBelowIt", "DASHDOT", std::nextafter(2e-6, 0.0), 0.0, false},
      {"DashesAtTheLargestScale", "DASHDOT", 1e7, 0.0, true},
      {"DashesJustAboveIt", "DASHDOT", std::nextafter(1e7, kInf), 0.0, false},
      {"AngleNotANumber", "ANSI31", 1.0, kNaN, false},
      {"SolidOfNegativeScale", "", -1.0, 0.0, true},
      {"SolidOfSubnormalScale", "", 1e-320, 0.0, true},
      {"SolidOfAnAngleNotANumber", "", 1.0, kNaN, false},
  };
  constexpr double kE = 500000, kN = 5000000; // survey coordinates
  const std::vector<Testing::TPathVertexSpec> square = {{0, kHatchSegmentPolygon, {kE, kN, 0}},
                                                        {0, kHatchSegmentPolygon, {kE + 2, kN, 0}},
                                                        {0, kHatchSegmentPolygon, {kE + 2, kN + 2, 0}},
                                                        {0, kHatchSegmentPolygon, {kE, kN + 2, 0}}};
  Testing::TPatternRegistry registry(Testing::ExportPatFile());
  TTempFolder folder;
  std::vector<std::string> dxfs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VectorsPtr vectors = MakeCollection({{.kind = kVectorLine, .world = {{0, 0, 0}, {1, 1, 0}}},
                                               {.kind = kVectorHatch,
                                                .layer = 1,
                                                .hatchName = c.pattern,
                                                .hatchAngle = c.angle,
                                                .hatchScale = c.scale,
                                                .paths = square},
                                               {.kind = kVectorPoint, .world = {{5, 5, 0}}}});
    std::vector<TLeftOut> wanted;
    if (!c.written) wanted.push_back({kLeftOutHatchValues, kVectorHatch, 1, {kE, kN, 0}});
    std::vector<std::string> expected = {"LINE", "POINT"};
    if (c.written) expected.insert(expected.begin() + 1, "HATCH");
    EXPECT_EQ(ExportBoth(*vectors, folder, c.name, wanted, registry.Get()), expected);
    const std::string dxf = folder.File(std::string(c.name) + ".dxf");
    for (const TDxfObject& e : ReadDxf(dxf).Section("ENTITIES"))
      if (e.type == "HATCH" && *c.pattern != '\0') {
        EXPECT_EQ(e.Real(41), c.scale); // the pattern's scale
      }
    dxfs.push_back(dxf);
  }
  std::string report;
  EXPECT_TRUE(Autrel::Testing::EzdxfAuditIsClean(dxfs, &report)) << report;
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
  std::vector<VantorLeftOutVector> leftOut; // the sample leaves vectors out: the list must grow too
  parms.leftOut = &leftOut;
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
