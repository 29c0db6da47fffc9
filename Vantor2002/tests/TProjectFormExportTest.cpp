// The project window's vector export and image-information commands on a real project: the written
// drawings read back by ezdxf (vector_export_summary.py), the image information dialog worked as a
// user works it.
#include "dialogs/VectorExport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>
#include <set>
#include <utility>

#include <QApplication>
#include <QLabel>
#include <QtTest/QTest>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Fundal/AllocFailure.h"
#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/PointPrecision.h"
#include "Fundal/TRefPtr.h"
#include "GeoreferenceFixtures.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pixora/IRasterImage.h"
#include "Pixora/PixoraTypes.h"
#include "QtForkCases.h"
#include "TProjectFormFixtures.h"
#include "TScriptedDialogService.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "Win32/MessageBox.h"
#include "Win32/TReplacingFile.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TVantorDialog.h"
#include "imagewindows/ImageWindowSeams.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/TMainForm.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using VantorTesting::CommandOutput;
using VantorTesting::TProjectWindowRig;
using TWorldOfPixel = std::function<T_POINT2D(const T_POINT2D&)>;

constexpr char kSummaryScript[] = ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/vector_export_summary.py";
// The independent DWG reader of the Autrel tests: the DWG's entities against the DXF's.
constexpr char kCompareDwgScript[] = ORTIVEX_SOURCE_ROOT "/Platform/Autrel/testing/compare_dxf_dwg.py";
constexpr char kExportFailed[] = "#4505\n#4507";
constexpr char kExportOutOfMemory[] = "#4505\n#4506";

// What ezdxf reads from an exported file.
std::string Summary(const std::string& path) {
  return CommandOutput("/usr/bin/python3 " + std::string(kSummaryScript) + " '" + path + "'");
}

// Every file below `folder`, recursively.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.insert(entry.path().string());
  return files;
}

// An affine roto-translation fitted to `world` at three pixels; left unfitted when `fit` is off.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeRotoTrans(const TWorldOfPixel& world, bool fit = true) {
  auto rotoTrans = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  for (const T_POINT2D pixel : {T_POINT2D{0, 0}, T_POINT2D{100, 0}, T_POINT2D{0, 100}}) {
    Pictal::GfxRotoTransPoint point{};
    point.size = sizeof point;
    point.first = pixel;
    point.second = world(pixel);
    EXPECT_EQ(rotoTrans->AddRefPoint(&point, nullptr), kOk);
  }
  if (fit) {
    EXPECT_EQ(rotoTrans->Compute(), kOk);
  }
  return rotoTrans;
}

// A project window over one source image (1) with one computed image of `kind` whose file is a
// `width` x `height` PNG.
class TExportRig {
public:
  explicit TExportRig(int width = 2000, int height = 1000, uint32_t kind = VantorLib::kCmpKindRectified)
      : savedChoices_(std::exchange(VectExportChoices, TVectExportChoices{})) {
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
    file = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p_R1.png", width, height);
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    EXPECT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), kOk);
    source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    Pixora::IIL_IMGINFO info{};
    info.size = sizeof info;
    std::snprintf(info.fileName, sizeof info.fileName, "%s", file.c_str());
    EXPECT_EQ(source->AddComputedImage(kind, &info, &cmpId), kOk);
    rig.Window().UpdatePrjTV_CmpImageAdded(1, 0);
    VantorLib::IVantorCmpImage* heldComputed = nullptr;
    EXPECT_EQ(source->GetComputedImageByID(cmpId, &heldComputed), kOk);
    computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  }

  ~TExportRig() { VectExportChoices = savedChoices_; }
  TExportRig(const TExportRig&) = delete;
  TExportRig& operator=(const TExportRig&) = delete;

  VantorLib::IVantorRectifiedImage* Rectified() const {
    return Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  }
  void SetRotoTrans(Pictal::IGfxRotoTrans* rotoTrans) const {
    ASSERT_NE(Rectified(), nullptr);
    EXPECT_EQ(Rectified()->SetRotoTrans(rotoTrans), kOk);
  }
  Fundal::TRefPtr<VantorLib::IVantorVectors> Vectors() const {
    VantorLib::IVantorVectors* held = nullptr;
    EXPECT_EQ(computed->GetVectors(&held), kOk);
    return Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
  }
  // A vector of `kind` through `points` on the layer of index `layer`, written through the vector API
  // as a project holds it, whatever the drawing commands would refuse.
  Fundal::TRefPtr<VantorLib::IVantorVector> AddVector(int32_t kind, std::initializer_list<Fundal::T_POINT3D> points,
                                                      uint32_t layer = 0) const {
    const VantorLib::VantorVectorKind vectorKind{kind, 0};
    VantorLib::IVantorVector* made = nullptr;
    EXPECT_EQ(Vectors()->NewVector(&vectorKind, &made, nullptr, nullptr), kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    for (const Fundal::T_POINT3D& p : points) {
      const VantorLib::VantorVectorVertex vertex{sizeof vertex, {p.x, p.y}, p};
      EXPECT_EQ(vector->AddVtx(&vertex, nullptr), kOk);
    }
    EXPECT_EQ(vector->SetLayerIndex(layer), kOk);
    return vector;
  }
  // A vector of `kind` through the pixels `image`, its world points `worldOf` them (z 0).
  void AddMappedVector(int32_t kind, std::initializer_list<T_POINT2D> image, const TWorldOfPixel& worldOf) const {
    const VantorLib::VantorVectorKind vectorKind{kind, 0};
    VantorLib::IVantorVector* made = nullptr;
    EXPECT_EQ(Vectors()->NewVector(&vectorKind, &made, nullptr, nullptr), kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    for (const T_POINT2D& p : image) {
      const T_POINT2D w = worldOf(p);
      const VantorLib::VantorVectorVertex vertex{sizeof vertex, p, {w.x, w.y, 0}};
      EXPECT_EQ(vector->AddVtx(&vertex, nullptr), kOk);
    }
  }
  // The index of a new layer `name`.
  uint32_t AddLayer(const char* name) const {
    VantorLib::IVantorLayers* held = nullptr;
    EXPECT_EQ(Vectors()->GetLayers(&held), kOk);
    const auto layers = Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(held);
    VantorLib::VantorLayerSettings layer{};
    layer.size = sizeof layer;
    std::snprintf(layer.name, sizeof layer.name, "%s", name);
    uint32_t index = 0;
    EXPECT_EQ(layers->AddLayer(&layer, &index), kOk);
    return index;
  }
  // A 3-point arc whose start was typed twice (its through point), on the layer "Facade" at (20, 30.5).
  void AddDegenerateArc() const {
    AddVector(VantorLib::kVectorArc, {{20, 30.5, 0}, {80, 30.5, 0}, {20, 30.5, 0}}, AddLayer("Facade"));
  }
  // A 2 x 2 square at (20, 30.5) hatched with `pattern` at `scale` on the layer of index `layer`.
  void AddHatch(const char* pattern, double scale, uint32_t layer = 0) const {
    const auto vector = AddVector(VantorLib::kVectorHatch, {}, layer);
    auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(vector.get());
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->SetHatchName(pattern), kOk);
    EXPECT_EQ(hatch->SetHatchScaleFactor(scale), kOk);
    for (const T_POINT2D p : {T_POINT2D{20, 30.5}, T_POINT2D{22, 30.5}, T_POINT2D{22, 32.5}, T_POINT2D{20, 32.5}}) {
      const VantorLib::VantorHatchPathVertex vertex{sizeof vertex, p, {p.x, p.y, 0}, 0, 0, 0};
      EXPECT_EQ(hatch->AddPathVertex(&vertex, nullptr), kOk);
    }
  }
  // A line, a circle and a text 72 points high.
  void AddVectors() const {
    AddVector(VantorLib::kVectorLine, {{0, 0, 0}, {100, 50, 0}});
    AddVector(VantorLib::kVectorCircle, {{50, 50, 0}, {60, 50, 0}});
    const auto text = AddVector(VantorLib::kVectorText, {{10, 10, 0}, {40, 10, 0}});
    EXPECT_EQ(text->SetText("North"), kOk);
    Pictal::GfxDrawTargetText2PFontSettings font{};
    font.size = sizeof font;
    std::snprintf(font.faceName, sizeof font.faceName, "Arial");
    font.height = 720; // tenths of a point
    font.flags = 2;    // the height in points
    EXPECT_EQ(text->SetFontSettings(&font), kOk);
  }
  // Runs the command on the selected computed image, the export dialog answering `path` and type
  // and, when `failing`, the failure's box OK.
  void Export(const std::string& path, int filterIndex, bool failing = false) {
    rig.Select({1, cmpId});
    rig.dialogs.ExpectSaveFileName({path, filterIndex});
    if (failing) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    EXPECT_TRUE(rig.Window().ProcessOnClick(151));
  }

private:
  TVectExportChoices savedChoices_; // the run's choices, put back at the end; each rig starts afresh

public:
  TProjectWindowRig rig;
  std::string file;
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> source;
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed;
  uint32_t cmpId = 0;
};

// (2x, 2y): a pixel is 2 mm.
T_POINT2D TwoMmPixels(const T_POINT2D& p) { return {2 * p.x + 500, 2 * p.y - 300}; }

TEST(VectExportCodesOf, EachFileTypeHasItsCodesAndItsSuffix) {
  using VantorLib::FourCharCode;
  struct Case {
    int index;
    TVectExportCodes codes;
    const char* suffix;
  };
  const Case cases[] = {{0, {}, ""},
                        {1, {FourCharCode("ARC+"), FourCharCode("    ")}, "dmp"},
                        {2, {FourCharCode("_DXF"), FourCharCode("R14_")}, "dxf"},
                        {3, {FourCharCode("_DXF"), FourCharCode("R2K_")}, "dxf"},
                        {4, {FourCharCode("_DWG"), FourCharCode("R14_")}, "dwg"},
                        {5, {FourCharCode("_DWG"), FourCharCode("R2K_")}, "dwg"},
                        {6, {}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(VectExportCodesOf(c.index), c.codes);
    EXPECT_EQ(DefaultExtOfFilter(kVectExportFilter, c.index), c.suffix);
  }
}

TEST(ExportPixelSizeOf, PointsPerPixelFromTheFileSizeAndTheMappedCorners) {
  struct Case {
    const char* name;
    TWorldOfPixel world; // null: no roto-translation
    bool fit;
    double x, y;
  };
  // 2000 x 1000 pixels; the corners (0, 0) and (2000, 1000) mapped, their extents in mm.
  const Case cases[] = {
      {"TwoMillimetresAPixel", TwoMmPixels, true, 72.0 / 2000 * 4000 / 25.4, 72.0 / 1000 * 2000 / 25.4},
      {"MirroredAxesCountTheirExtent", [](const T_POINT2D& p) { return T_POINT2D{-3 * p.x, -p.y}; }, true,
       72.0 / 2000 * 6000 / 25.4, 72.0 / 1000 * 1000 / 25.4},
      {"AQuarterTurnSwapsTheExtents", [](const T_POINT2D& p) { return T_POINT2D{-2 * p.y, 2 * p.x}; }, true,
       72.0 / 2000 * 2000 / 25.4, 72.0 / 1000 * 4000 / 25.4},
      {"NoRotoTranslation", nullptr, true, 1.0, 1.0},
      {"ARotoTranslationNeverFitted", TwoMmPixels, false, 1.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TExportRig rig;
    if (c.world) rig.SetRotoTrans(MakeRotoTrans(c.world, c.fit).get());
    const TExportPixelSize size = ExportPixelSizeOf(*rig.computed.get(), AppImgIOExpert);
    EXPECT_NEAR(size.x, c.x, 1e-9);
    EXPECT_NEAR(size.y, c.y, 1e-9);
  }
}

TEST(ExportPixelSizeOf, FourThousandMillimetresOverTwoThousandPixelsAreFivePointSixSixNine) {
  const TExportRig rig;
  rig.SetRotoTrans(MakeRotoTrans(TwoMmPixels).get());
  const TExportPixelSize size = ExportPixelSizeOf(*rig.computed.get(), AppImgIOExpert);
  EXPECT_NEAR(size.x, 5.669, 5e-4);
  EXPECT_NEAR(size.y, 5.669, 5e-4);
}

TEST(ExportPixelSizeOf, OnePointWithoutARectifiedImageOrAReadableFile) {
  {
    SCOPED_TRACE("mosaic");
    const TExportRig rig(2000, 1000, VantorLib::kCmpKindMosaic);
    ASSERT_EQ(rig.Rectified(), nullptr);
    const TExportPixelSize size = ExportPixelSizeOf(*rig.computed.get(), AppImgIOExpert);
    EXPECT_EQ(size.x, 1.0);
    EXPECT_EQ(size.y, 1.0);
  }
  {
    SCOPED_TRACE("file gone");
    const TExportRig rig;
    rig.SetRotoTrans(MakeRotoTrans(TwoMmPixels).get());
    std::filesystem::remove(rig.file);
    const TExportPixelSize size = ExportPixelSizeOf(*rig.computed.get(), AppImgIOExpert);
    EXPECT_EQ(size.x, 1.0);
    EXPECT_EQ(size.y, 1.0);
  }
}

TEST(TProjectFormDoCmd_ExportVectors, BothDxfReleasesReadBackWithTheirVectorsAndTheirScale) {
  struct Case {
    int filterIndex;
    const char* version;
    bool rotoTrans;
    const char* textHeight; // 72 pt in mm times the pixel size
  };
  const Case cases[] = {{2, "AC1014", true, "144.000"}, {3, "AC1015", true, "144.000"}, {3, "AC1015", false, "25.400"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.filterIndex) + (c.rotoTrans ? " scaled" : " unscaled"));
    TExportRig rig;
    if (c.rotoTrans) rig.SetRotoTrans(MakeRotoTrans(TwoMmPixels).get());
    rig.AddVectors();
    const std::string path = rig.rig.Path("out.dxf");
    rig.Export(path, c.filterIndex);
    EXPECT_TRUE(rig.rig.BoxTexts().empty());
    ASSERT_EQ(rig.rig.dialogs.Calls().size(), 1u);
    const TFileDialogRequest& request = rig.rig.dialogs.Calls()[0].request;
    EXPECT_EQ(request.title, "#4514");
    EXPECT_EQ(request.filter, kVectExportFilter);
    EXPECT_EQ(request.filterIndex, 3) << "a run's first export starts on the newest DXF";
    EXPECT_EQ(request.defaultExt, "dxf");
    EXPECT_EQ(request.fileName, "p_R1");
    const std::string expected = std::string(c.version) + "\naudit clean\nlayers 0,Defpoints,Vectors\n" +
                                 "entities on Vectors\nCIRCLE 1\nLINE 1\nTEXT 1\ntext height " + c.textHeight + "\n";
    EXPECT_EQ(Summary(path), expected);
  }
}

// One round figure as ezdxf reads it back (world_figures_dxf.py): its type and numbers.
struct TReadFigure {
  std::string type;
  std::vector<double> numbers;
};

std::vector<TReadFigure> ReadFigures(const std::string& path, std::string& audit) {
  std::istringstream lines(CommandOutput("/usr/bin/python3 " ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/world_figures_dxf.py '" +
                                         path + "'"));
  std::getline(lines, audit);
  std::vector<TReadFigure> figures;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    TReadFigure figure;
    words >> figure.type;
    for (double v; words >> v;) figure.numbers.push_back(v);
    figures.push_back(figure);
  }
  return figures;
}


// How far `w` lies from the figure; `ends` receives the figure's end points (an ARC's, an ELLIPSE's, a
// POLYLINE's first and last vertex).
double OffFigure(const TReadFigure& f, const T_POINT2D& w, T_POINT2D (&ends)[2]) {
  const std::vector<double>& n = f.numbers;
  if (f.type == "CIRCLE" || f.type == "ARC") {
    const T_POINT2D c{n[0], n[1]};
    if (f.type == "ARC")
      for (int k = 0; k < 2; ++k) {
        const double a = n[3 + k] * std::numbers::pi / 180;
        ends[k] = {c.x + n[2] * std::cos(a), c.y + n[2] * std::sin(a)};
      }
    return std::fabs(std::hypot(w.x - c.x, w.y - c.y) - n[2]);
  }
  if (f.type == "ELLIPSE") {
    const T_POINT2D c{n[0], n[1]}, major{n[2], n[3]};
    const double a = std::hypot(major.x, major.y), b = a * n[4];
    const T_POINT2D u{major.x / a, major.y / a}, v{-u.y, u.x};
    for (int k = 0; k < 2; ++k) {
      const double t = n[5 + k];
      ends[k] = {c.x + a * std::cos(t) * u.x + b * std::sin(t) * v.x, c.y + a * std::cos(t) * u.y + b * std::sin(t) * v.y};
    }
    const T_POINT2D d = Minus(w, c);
    const double x = (d.x * u.x + d.y * u.y) / a, y = (d.x * v.x + d.y * v.y) / b;
    // Along the ray from the centre: exact on the curve, within the axes' ratio of the distance off it.
    return std::fabs(std::hypot(x, y) - 1) * std::hypot(d.x, d.y) / std::hypot(x, y);
  }
  // A polyline: the nearest of its segments.
  const size_t count = static_cast<size_t>(n[1]);
  const auto at = [&](size_t k) { return T_POINT2D{n[2 + 2 * k], n[3 + 2 * k]}; };
  ends[0] = at(0);
  ends[1] = at(count - 1);
  double nearest = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k + 1 < count + (n[0] != 0 ? 1 : 0); ++k) {
    const T_POINT2D p = at(k), q = at((k + 1) % count), pq = Minus(q, p), pw = Minus(w, p);
    const double s = std::clamp((pw.x * pq.x + pw.y * pq.y) / (pq.x * pq.x + pq.y * pq.y), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(pw.x - s * pq.x, pw.y - s * pq.y));
  }
  return nearest;
}

// A circle and an arc drawn on the photo, round in its pixels, are written as the figures the map makes
// of them in the world, where the window and the print show them: an ellipse (and its arc) under a map
// whose axes differ in scale or are sheared, a circle under a similarity (turned or mirrored), a
// polyline along them under a bilinear map. Every world point of the drawn curves (the exact map of
// their pixels) lies on what ezdxf reads back, and the arc's ends are the map of its pixel ends.
TEST(TProjectFormDoCmd_ExportVectors, CirclesAndArcsOfThePixelsAreWrittenAsTheirWorldFigures) {
  struct TMapRow {
    const VantorTesting::TGeoModel* model;
    T_POINT2D offset;
    const char* type; // what the file holds
  };
  std::vector<TMapRow> rows = {{&VantorTesting::kScalingPageModels[0], {0, 0}, "ELLIPSE"},
                               {&VantorTesting::kScalingPageModels[1], {0, 0}, "ELLIPSE"}};
  const char* const kTypes[] = {"CIRCLE", "CIRCLE", "ELLIPSE", "CIRCLE", "POLYLINE"};
  for (size_t m = 0; m < std::size(VantorTesting::kGeoModels); ++m)
    for (const T_POINT2D& offset : VantorTesting::kGeoOffsets) rows.push_back({&VantorTesting::kGeoModels[m], offset, kTypes[m]});
  // X north and Y east of unequal scales: the ellipse's parameter runs against the pixels' angles.
  static const VantorTesting::TGeoModel kMirroredUnequal{"affine, mirrored axes of unequal scales", 1, [](const T_POINT2D& p) {
    return T_POINT2D{0.021 * p.y + 0.002 * p.x, 0.016 * p.x - 0.001 * p.y};
  }};
  for (const T_POINT2D& offset : VantorTesting::kGeoOffsets) rows.push_back({&kMirroredUnequal, offset, "ELLIPSE"});
  const T_POINT2D c{200, 150};
  constexpr double kRadius = 60, kDegree = std::numbers::pi / 180;
  const auto pixel = [&](double t) { return T_POINT2D{c.x + kRadius * std::cos(t), c.y + kRadius * std::sin(t)}; };
  for (const TMapRow& row : rows) {
    const std::string family = VantorTesting::GeoFamilyName(*row.model, row.offset);
    SCOPED_TRACE(family);
    const VantorTesting::TPointMap truth = VantorTesting::GeoTruth(*row.model, row.offset);
    TExportRig rig;
    rig.SetRotoTrans(VantorTesting::FittedGeoreference(row.model->option, truth).get());
    rig.AddMappedVector(VantorLib::kVectorCircle, {c, pixel(0.3)}, truth);
    // From 20 to 160 degrees through 90.
    rig.AddMappedVector(VantorLib::kVectorArc, {pixel(20 * kDegree), pixel(160 * kDegree), pixel(90 * kDegree)}, truth);
    const std::string path = rig.rig.Path("out.dxf");
    rig.Export(path, 3);
    std::string audit;
    const std::vector<TReadFigure> figures = ReadFigures(path, audit);
    EXPECT_EQ(audit, "audit clean");
    ASSERT_EQ(figures.size(), 2u);
    const bool round = std::string(row.type) == "CIRCLE";
    EXPECT_EQ(figures[0].type, row.type);
    EXPECT_EQ(figures[1].type, round ? "ARC" : row.type);
    // Rounding at the coordinates' magnitude, over the fitted map; the polyline's chords, half a degree.
    const double size = std::hypot(Minus(truth(pixel(0)), truth(c)).x, Minus(truth(pixel(0)), truth(c)).y);
    const double rounding = 1e-9 * size + 64 * Fundal::SpacingAt(std::max(std::fabs(row.offset.x), std::fabs(row.offset.y)) + 10);
    const double tolerance = figures[0].type == "POLYLINE" ? 1e-4 * size : rounding;
    double worst = 0, worstEnd = 0;
    for (int k = 0; k < 360; k += 5) {
      T_POINT2D ends[2];
      worst = std::max(worst, OffFigure(figures[0], truth(pixel(k * kDegree)), ends));
      if (k >= 20 && k <= 160) worst = std::max(worst, OffFigure(figures[1], truth(pixel(k * kDegree)), ends));
    }
    T_POINT2D ends[2];
    OffFigure(figures[1], truth(c), ends);
    // A map that mirrors runs the arc the other way round in the world.
    const T_POINT2D want[2] = {truth(pixel(20 * kDegree)), truth(pixel(160 * kDegree))};
    const double direct = std::max(std::hypot(Minus(ends[0], want[0]).x, Minus(ends[0], want[0]).y),
                                   std::hypot(Minus(ends[1], want[1]).x, Minus(ends[1], want[1]).y));
    const double swapped = std::max(std::hypot(Minus(ends[0], want[1]).x, Minus(ends[0], want[1]).y),
                                    std::hypot(Minus(ends[1], want[0]).x, Minus(ends[1], want[0]).y));
    worstEnd = std::min(direct, swapped);
    EXPECT_LE(worst, tolerance) << "the drawn curve's world points on the figure read back";
    EXPECT_LE(worstEnd, figures[1].type == "POLYLINE" ? rounding * 1e3 : rounding) << "the arc's ends";
    if (figures[0].type == "ELLIPSE") {
      // The DWG holds the same ellipses, read by its own independent reader.
      const std::string dwg = rig.rig.Path("out.dwg");
      rig.Export(dwg, 5);
      const std::string compared = CommandOutput("/usr/bin/python3 " + std::string(kCompareDwgScript) + " '" + dwg +
                                                 "' '" + path + "'");
      EXPECT_NE(compared.find("error\t0\nunknown\t0\nequal\t2 entities"), std::string::npos) << compared;
    }
    std::printf("[ world figures ] %s: %s, off it %.3g m, the arc's ends %.3g m (of %.3g m)\n", family.c_str(),
                figures[0].type.c_str(), worst, worstEnd, size);
  }
}

TEST(TProjectFormDoCmd_ExportVectors, TheOtherTypesWriteTheirFormats) {
  struct Case {
    int filterIndex;
    const char* name;
    const char* expected; // the DWG header's version; null: Arc+ text, which carries the text vector's words
  };
  const Case cases[] = {{1, "out.dmp", nullptr}, {4, "out.dwg", "AC1014\n"}, {5, "out.dwg", "AC1015\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filterIndex);
    TExportRig rig;
    rig.SetRotoTrans(MakeRotoTrans(TwoMmPixels).get());
    rig.AddVectors();
    const std::string path = rig.rig.Path(c.name);
    rig.Export(path, c.filterIndex);
    EXPECT_TRUE(rig.rig.BoxTexts().empty());
    ASSERT_TRUE(std::filesystem::exists(path));
    if (c.expected != nullptr) {
      EXPECT_EQ(Summary(path), c.expected);
    } else {
      EXPECT_NE(OrtivexTest::ReadBytes(path).find("North"), std::string::npos);
    }
  }
}

TEST(TProjectFormDoCmd_ExportVectors, AFailedExportShowsOneBoxAndWritesNothing) {
  struct Case {
    const char* name;
    std::function<std::string(TExportRig&)> target; // the path answered, after any set-up
    int filterIndex;
    const char* box;
  };
  const Case cases[] = {
      {"NoSuchType", [](TExportRig& r) { return r.rig.Path("out.dxf"); }, 6, kExportFailed},
      {"FolderGone", [](TExportRig& r) { return r.rig.Path("gone/out.dxf"); }, 3, nullptr},
      // The disk is the cause: its message alone, not the list of what the file could not take.
      {"FolderGoneWithADegenerateArc",
       [](TExportRig& r) {
         r.AddDegenerateArc();
         return r.rig.Path("gone/out.dxf");
       },
       3, nullptr},
      {"FolderGoneWithADegenerateArcAsArcPlus",
       [](TExportRig& r) {
         r.AddDegenerateArc();
         return r.rig.Path("gone/out.dmp");
       },
       1, nullptr},
      {"PathLongerThanTheRecordHolds",
       [](TExportRig& r) {
         // Each folder a short name, the whole past 259 bytes: cut short, it would name another file.
         std::string folder = r.rig.Path("deep");
         while (folder.size() < 250) folder += "/abcdefghi";
         std::filesystem::create_directories(folder);
         return folder + "/vectors.dxf";
       },
       3, kExportFailed},
      {"OutOfMemory",
       [](TExportRig& r) {
         Fundal::FailNthAllocation(1);
         return r.rig.Path("out.dxf");
       },
       3, kExportOutOfMemory}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TExportRig rig;
    rig.AddVectors();
    const std::string path = c.target(rig);
    const std::set<std::string> before = FilesBelow(rig.rig.Path(""));
    rig.Export(path, c.filterIndex, /*failing=*/true);
    Fundal::FailNthAllocation(0);
    // A folder that is gone is named, with what to do (null rows).
    const std::string box = c.box != nullptr ? c.box
                                             : "#4505\n#4503 " + std::filesystem::path(path).parent_path().string() +
                                                   "/\nExport the vectors into another folder.";
    EXPECT_EQ(rig.rig.BoxTexts(), (std::vector<std::string>{box}));
    EXPECT_EQ(rig.rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONERROR);
    EXPECT_EQ(FilesBelow(rig.rig.Path("")), before);
  }
}

// Every write of an export failed with one text, "check its folder, its name and the free space",
// whatever stopped it; now the box names the cause as the project's save does, and what to do. The
// file there before is kept, and once the cause is gone the same export writes it.
TEST(TProjectFormDoCmd_ExportVectors, AWriteThatFailsNamesItsCause) {
  enum class TCause { kFileProtected, kFolderProtected, kDiskFull };
  struct Case {
    const char* name;
    TCause cause;
    int filterIndex;
    const char* file;
  };
  const Case cases[] = {{"ProtectedDxf", TCause::kFileProtected, 3, "out.dxf"},
                        {"ProtectedDwg", TCause::kFileProtected, 5, "out.dwg"},
                        {"ProtectedDmp", TCause::kFileProtected, 1, "out.dmp"},
                        {"ReadOnlyFolderDxf", TCause::kFolderProtected, 3, "out.dxf"},
                        {"ReadOnlyFolderDmp", TCause::kFolderProtected, 1, "out.dmp"},
                        {"FullDiskDxf", TCause::kDiskFull, 3, "out.dxf"},
                        {"FullDiskDwg", TCause::kDiskFull, 5, "out.dwg"},
                        {"FullDiskDmp", TCause::kDiskFull, 1, "out.dmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TExportRig rig;
    rig.AddVectors();
    ASSERT_EQ(chmod(rig.rig.Path("").c_str(), 0777), 0); // the ordinary user tells what the box said
    const std::string folder = rig.rig.Path("target/");
    std::filesystem::create_directories(folder);
    const std::string path = folder + c.file;
    const std::string told = rig.rig.Path("told.txt");
    const auto exportAndTell = [&] {
      rig.Export(path, c.filterIndex, /*failing=*/true);
      OrtivexTest::WriteBytes(told, rig.rig.BoxTexts().empty() ? "" : rig.rig.BoxTexts().back());
      return 0;
    };
    std::string reason;
    int32_t ran = -1;
    std::string expected;
    switch (c.cause) {
    case TCause::kFileProtected:
      OrtivexTest::WriteBytes(path, "the last good copy");
      ASSERT_EQ(chmod(folder.c_str(), 0777), 0); // the file's own protection is the only one
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
      ran = VantorTesting::AsOrdinaryUser(exportAndTell, &reason);
      ASSERT_EQ(chmod(path.c_str(), 0644), 0);
      expected = "#4505\n#4498\nExport the vectors under another name, or remove the file's protection.";
      break;
    case TCause::kFolderProtected:
      ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
      ran = VantorTesting::AsOrdinaryUser(exportAndTell, &reason);
      ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
      expected = "#4505\n#4501 " + folder + "\nExport the vectors into another folder.";
      break;
    case TCause::kDiskFull:
      ran = VantorTesting::OnASmallDisk(
          folder, 64 * 1024,
          [&] {
            OrtivexTest::WriteBytes(folder + "filler", std::string(64 * 1024, 'x')); // takes what it can
            return exportAndTell();
          },
          &reason);
      expected = "#4505\n#4515 " + folder + "\nFree some space on it, or export the vectors to another disk.";
      break;
    }
    if (ran == -1) GTEST_SKIP() << reason;
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(OrtivexTest::ReadBytes(told), expected);
    if (c.cause == TCause::kFileProtected) {
      EXPECT_EQ(OrtivexTest::ReadBytes(path), "the last good copy");
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    rig.Export(path, c.filterIndex); // the cause gone, the next try writes the file
    EXPECT_TRUE(rig.rig.BoxTexts().empty());
    EXPECT_NE(OrtivexTest::ReadBytes(path), "the last good copy");
    EXPECT_GT(std::filesystem::file_size(path), 0u);
  }
}

// A 3-point arc whose start was typed twice has no circle. It used to fail every export of its image
// with the disk message and no file; now each format holds every other figure and one box names the
// arc: its kind, its layer, its first point and why it is missing.
TEST(TProjectFormDoCmd_ExportVectors, ADegenerateArcIsLeftOutAndNamedAndTheRestIsWritten) {
  TExportRig rig;
  rig.AddVectors();
  rig.AddDegenerateArc();
  rig.AddVector(VantorLib::kVectorArc, {{0, 0, 0}, {20, 0, 0}, {10, 10, 0}}); // a good one after it
  const std::string named = "The file was written without 1 vector(s) it cannot hold:\n"
                            "Arc on layer Facade at 20.000, 30.500: its three points coincide or lie on one line, "
                            "so no arc passes through them.";
  struct Case {
    int filterIndex;
    const char* name;
  };
  for (const Case& c : {Case{3, "out.dxf"}, Case{5, "out.dwg"}, Case{1, "out.dmp"}}) {
    SCOPED_TRACE(c.name);
    rig.Export(rig.rig.Path(c.name), c.filterIndex, /*failing=*/true); // the box is answered OK
    EXPECT_EQ(rig.rig.BoxTexts().back(), named);
    EXPECT_EQ(rig.rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
  }
  EXPECT_EQ(rig.rig.BoxTexts().size(), 3u); // one box an export
  EXPECT_EQ(Summary(rig.rig.Path("out.dxf")), "AC1015\naudit clean\nlayers 0,Defpoints,Vectors\n"
                                              "entities on Vectors\nARC 1\nCIRCLE 1\nLINE 1\nTEXT 1\n"
                                              "text height 25.400\n");
  const std::string compared = CommandOutput("/usr/bin/python3 " + std::string(kCompareDwgScript) + " '" +
                                             rig.rig.Path("out.dwg") + "' '" + rig.rig.Path("out.dxf") + "'");
  EXPECT_NE(compared.find("error\t0\nunknown\t0\nequal\t4 entities"), std::string::npos) << compared;
  // Arc+: the line, the circle, the text and the good arc.
  const std::string dmp = OrtivexTest::ReadBytes(rig.rig.Path("out.dmp"));
  std::size_t entities = 0;
  for (std::size_t at = 0; (at = dmp.find("\\ENTITY", at)) != std::string::npos; ++at) ++entities;
  EXPECT_EQ(entities, 4u);
}

// A construction line of one point has no direction: the export used to fail as a whole; now the
// file holds the rest and one box names the line.
TEST(TProjectFormDoCmd_ExportVectors, VectorsTheFileCannotHoldAreLeftOutAndNamed) {
  for (const int filterIndex : {3, 5}) {
    SCOPED_TRACE(filterIndex);
    TExportRig rig;
    rig.AddVectors();
    rig.AddVector(VantorLib::kVectorConstructionLine, {{7, 7, 0}, {7, 7, 0}});
    const std::string path = rig.rig.Path(filterIndex == 3 ? "out.dxf" : "out.dwg");
    rig.Export(path, filterIndex, /*failing=*/true); // the box is answered OK
    EXPECT_EQ(rig.rig.BoxTexts(), (std::vector<std::string>{
                                      "The file was written without 1 vector(s) it cannot hold:\nConstruction line on "
                                      "layer 0 at 7.000, 7.000: its two points coincide, so it has no direction."}));
    EXPECT_EQ(rig.rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

// A hatch stored with a scale its pattern cannot be drawn at (-1 and 1e-320 were taken by the hatch
// dialog, and a project may hold them) failed every DXF and DWG export of its image with the disk
// message and no file; now the file holds every other figure and the box names the hatch.
TEST(TProjectFormDoCmd_ExportVectors, AHatchOfAScaleItsPatternCannotDrawIsLeftOutAndNamed) {
  const std::string named = "The file was written without 1 vector(s) it cannot hold:\nHatch on layer Facade "
                            "at 20.000, 30.500: its pattern cannot be drawn at its scale or angle; hatch the "
                            "figure again.";
  for (const double scale : {-1.0, 1e-320}) {
    SCOPED_TRACE(scale);
    TExportRig rig;
    rig.AddVectors();
    ASSERT_NE(AppHatchRegistry, nullptr); // the program's, with its shipped patterns
    rig.AddHatch("DIAGONAL", scale, rig.AddLayer("Facade"));
    rig.AddHatch("DIAGONAL", 0.5); // a good one beside it
    for (const auto& [filterIndex, name] : {std::pair{3, "out.dxf"}, std::pair{5, "out.dwg"}}) {
      SCOPED_TRACE(name);
      rig.Export(rig.rig.Path(name), filterIndex, /*failing=*/true); // the box is answered OK
      const std::vector<std::string> boxes = rig.rig.BoxTexts();
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes.back(), named);
      EXPECT_EQ(rig.rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
    }
    EXPECT_EQ(Summary(rig.rig.Path("out.dxf")), "AC1015\naudit clean\nlayers 0,Defpoints,Vectors\n"
                                                "entities on Vectors\nCIRCLE 1\nHATCH 1\nLINE 1\nTEXT 1\n"
                                                "text height 25.400\n");
    const std::string compared = CommandOutput("/usr/bin/python3 " + std::string(kCompareDwgScript) + " '" +
                                               rig.rig.Path("out.dwg") + "' '" + rig.rig.Path("out.dxf") + "'");
    EXPECT_NE(compared.find("error\t0\nunknown\t0\nequal\t4 entities"), std::string::npos) << compared;
  }
}

// The box names the first ten and counts the rest.
TEST(LeftOutText, NamesTheFirstTenAndCountsTheRest) {
  const TExportRig rig;
  VantorLib::IVantorLayers* held = nullptr;
  ASSERT_EQ(rig.Vectors()->GetLayers(&held), kOk);
  const auto layers = Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(held);
  std::vector<VantorLib::VantorLeftOutVector> leftOut;
  for (int i = 0; i < 12; ++i)
    leftOut.push_back({{VantorLib::kVectorArc, 0}, i == 0 ? 77u : 0u, {1.0 * i, 2, 0}, VantorLib::kLeftOutNoArc});
  leftOut[1].kind = {VantorLib::kVectorHatch, 0};
  leftOut[1].reason = VantorLib::kLeftOutUnknownPattern;
  const std::string noArc = "its three points coincide or lie on one line, so no arc passes through them.";
  // Layer 77 does not exist.
  std::string expected = "The file was written without 12 vector(s) it cannot hold:\n"
                         "Arc on layer ? at 0.000, 2.000: " + noArc +
                         "\nHatch on layer 0 at 1.000, 2.000: its hatch pattern is not installed.";
  for (int i = 2; i < 10; ++i) expected += "\nArc on layer 0 at " + std::to_string(i) + ".000, 2.000: " + noArc;
  EXPECT_EQ(LeftOutText(leftOut, layers.get()), expected + "\n... and 2 more.");
  EXPECT_EQ(LeftOutText({}, layers.get()), "");
}

TEST(TProjectFormDoCmd_ExportVectors, CancellingTheDialogEndsTheCommandQuietly) {
  TExportRig rig;
  rig.AddVectors();
  const std::set<std::string> before = FilesBelow(rig.rig.Path(""));
  rig.Export({}, 1); // a null-named answer cancels
  EXPECT_TRUE(rig.rig.BoxTexts().empty());
  EXPECT_EQ(FilesBelow(rig.rig.Path("")), before);
}

TEST(TProjectFormDoCmd_ExportVectors, ExplicitIdentifiersNeedNoSelectionAndUnknownOnesAreReported) {
  TExportRig rig;
  rig.AddVectors();
  rig.rig.Select({});
  rig.rig.dialogs.ExpectSaveFileName({rig.rig.Path("out.dxf"), 3});
  rig.rig.Window().DoCmd_ExportVectors(1, rig.cmpId);
  EXPECT_TRUE(std::filesystem::exists(rig.rig.Path("out.dxf")));
  // Without a selected computed image the selection names nothing to export.
  rig.rig.Window().DoCmd_ExportVectors(-1, -1);
  rig.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.rig.Window().DoCmd_ExportVectors(1, rig.cmpId + 7);
  EXPECT_EQ(rig.rig.BoxTexts(), (std::vector<std::string>{kExportFailed}));
}

// What the file at `path` is, read back by ezdxf: "DXF AC1014", "DWG AC1015" (its header, every CRC
// checked), "DMP" for Arc+ text, "?" for anything else.
std::string FormatOfFile(const std::string& path) {
  const std::string bytes = OrtivexTest::ReadBytes(path);
  if (bytes.starts_with("new   (DATA-BASE NAME)")) return "DMP";
  if (bytes.starts_with("AC10")) {
    // ezdxf tells a DWG by the name: a copy under one.
    const std::string dwg = path + ".read.dwg";
    std::filesystem::copy_file(path, dwg);
    const std::string summary = Summary(dwg);
    std::filesystem::remove(dwg);
    return "DWG " + summary.substr(0, summary.find('\n'));
  }
  const std::string summary = Summary(path);
  return summary.starts_with("AC10") ? "DXF " + summary.substr(0, summary.find('\n')) : "?";
}

// big.dxf was written as Arc+ text when the dialog's type was left on Arc+. The name says the type: an
// extension of another type of the list takes that type (.dxf the newest DXF, .dwg the newest DWG
// while none was chosen in the run), a name without one gets the chosen type's, and any other name is
// kept as typed in the chosen type.
TEST(TProjectFormDoCmd_ExportVectors, TheFilesNameSaysItsType) {
  const char* const kWritten[] = {"", "DMP", "DXF AC1014", "DXF AC1015", "DWG AC1014", "DWG AC1015"};
  struct Typed {
    const char* name;
    const char* written; // the file written; null: the chosen type's extension appended
    int type;            // the type it is written as; 0: the chosen one
  } const typedNames[] = {{"big.dmp", "big.dmp", 1}, {"big.dxf", "big.dxf", 0},  {"big.DXF", "big.DXF", 0},
                          {"big.dwg", "big.dwg", 0}, {"big", nullptr, 0},         {"big.", nullptr, 0},
                          {"big.txt", "big.txt", 0}};
  for (int chosen = 1; chosen <= 5; ++chosen)
    for (const Typed& typed : typedNames) {
      SCOPED_TRACE(std::to_string(chosen) + " " + typed.name);
      TExportRig rig;
      rig.AddVectors();
      const std::string extension = DefaultExtOfFilter(kVectExportFilter, chosen);
      std::string lower = typed.name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      int type = typed.type != 0 ? typed.type : chosen;
      if (lower.ends_with(".dxf") && extension != "dxf") type = kVectExportDxf2000;
      if (lower.ends_with(".dwg") && extension != "dwg") type = kVectExportDwg2000;
      const std::string written =
          typed.written != nullptr ? typed.written : std::string("big.") + extension;
      rig.Export(rig.rig.Path(typed.name), chosen);
      EXPECT_TRUE(rig.rig.BoxTexts().empty());
      EXPECT_EQ(FormatOfFile(rig.rig.Path(written)), kWritten[type]);
      EXPECT_EQ(VectExportChoices.lastType, type);
    }
}

// "big." was written over an existing big.dxf without the question the file dialog asks before it
// replaces a file. Every name the type's rule changes is asked about in the dialog's box and words: No
// keeps the file and opens the dialog again on what was typed, Yes replaces it. A name the rule keeps
// was asked about by the dialog itself (here the script stands for it).
TEST(TProjectFormDoCmd_ExportVectors, ANameTheTypeChangesAsksBeforeReplacingAFileAsTheDialogDoes) {
  const struct {
    const char* typed;
    const char* written;
    bool asked; // here, after the dialog
  } cases[] = {{"big", "big.dxf", true}, {"big.", "big.dxf", true}, {"big.DXF", "big.DXF", false},
               {"big.txt", "big.txt", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TExportRig rig;
    rig.AddVectors();
    const std::string typed = rig.rig.Path(c.typed), written = rig.rig.Path(c.written);
    OrtivexTest::WriteBytes(written, "old");
    if (c.asked) {
      rig.rig.Select({1, rig.cmpId});
      rig.rig.dialogs.ExpectSaveFileName({typed, kVectExportDxf2000});
      rig.rig.dialogs.ExpectMessageBox(Win32::IDNO);
      rig.rig.dialogs.ExpectSaveFileName({}); // cancelled
      EXPECT_TRUE(rig.rig.Window().ProcessOnClick(151));
      EXPECT_EQ(OrtivexTest::ReadBytes(written), "old");
      const std::vector<VantorTesting::TDialogCall>& calls = rig.rig.dialogs.Calls();
      ASSERT_EQ(calls.size(), 3u);
      EXPECT_EQ(calls[1].kind, "MessageBox");
      EXPECT_EQ(calls[1].text, std::string(c.written) + " already exists.\nDo you want to replace it?");
      EXPECT_EQ(calls[1].caption, calls[0].request.title);
      EXPECT_EQ(calls[1].type, Win32::MB_YESNO | Win32::MB_ICONWARNING | Win32::MB_DEFBUTTON2);
      // The dialog again, on the name and type typed, in its folder.
      EXPECT_EQ(calls[2].request.fileName, c.typed);
      EXPECT_EQ(calls[2].request.initialDir, rig.rig.work.Path().string());
      EXPECT_EQ(calls[2].request.filterIndex, kVectExportDxf2000);
      EXPECT_EQ(calls[2].request.defaultExt, "dxf");
      rig.rig.dialogs.ExpectSaveFileName({typed, kVectExportDxf2000});
      rig.rig.dialogs.ExpectMessageBox(Win32::IDYES);
      EXPECT_TRUE(rig.rig.Window().ProcessOnClick(151));
    } else {
      rig.Export(typed, kVectExportDxf2000);
      EXPECT_EQ(rig.rig.dialogs.Calls().size(), 1u);
    }
    EXPECT_EQ(FormatOfFile(written), "DXF AC1015");
    EXPECT_TRUE(std::filesystem::exists(typed) == (typed == written));
  }
}

// The DXF and DWG versions chosen last in the run are the ones a typed .dxf or .dwg takes, and the
// dialog starts on the type written last.
TEST(TProjectFormDoCmd_ExportVectors, ATypedExtensionTakesTheVersionChosenLastAndTheDialogStartsOnTheLastType) {
  TExportRig rig;
  rig.AddVectors();
  rig.Export(rig.rig.Path("first.dxf"), kVectExportDxf14);
  rig.Export(rig.rig.Path("first.dwg"), kVectExportDwg14);
  rig.Export(rig.rig.Path("second.dxf"), 1);
  EXPECT_EQ(FormatOfFile(rig.rig.Path("second.dxf")), "DXF AC1014");
  rig.Export(rig.rig.Path("second.dwg"), 1);
  EXPECT_EQ(FormatOfFile(rig.rig.Path("second.dwg")), "DWG AC1014");
  rig.Export(rig.rig.Path("third"), 1);
  EXPECT_EQ(FormatOfFile(rig.rig.Path("third.dmp")), "DMP");
  const std::vector<VantorTesting::TDialogCall>& calls = rig.rig.dialogs.Calls();
  ASSERT_EQ(calls.size(), 5u);
  const std::pair<int, const char*> started[] = {
      {kVectExportDxf2000, "dxf"}, {kVectExportDxf14, "dxf"}, {kVectExportDwg14, "dwg"}, {kVectExportDxf14, "dxf"},
      {kVectExportDwg14, "dwg"}};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].request.filterIndex, started[i].first);
    EXPECT_EQ(calls[i].request.defaultExt, started[i].second);
  }
  EXPECT_TRUE(rig.rig.BoxTexts().empty());
}

TEST(VectExportTargetOf, ATypeOutsideTheListKeepsTheNameAndIsRefusedByTheExport) {
  const TVectExportChoices choices;
  for (const int index : {0, 6})
    EXPECT_EQ(VectExportTargetOf("/d/big.dxf", index, choices), (TVectExportTarget{"/d/big.dxf", index}));
  // A dot in a folder's name is no extension.
  EXPECT_EQ(VectExportTargetOf("/d/v1.2/big", 1, choices), (TVectExportTarget{"/d/v1.2/big.dmp", 1}));
}

// The export window's clock (see TProgressClock); it leaves the export's clock to the program's when it goes.
class TExportingClock : public VantorTesting::TProgressClock {
public:
  TExportingClock(uint32_t stepMs, int cancelAfter)
      : TProgressClock([] { return VectExportWaitDialog.data(); }, stepMs, cancelAfter) {}
  ~TExportingClock() override { SetVectExportClock(nullptr); }
};

// The first export of a large drawing shows its progress after a second: the share of the figures
// taken in, then the writing of the file, whose writer tells no share; the window goes with the export.
// Its cancel stops the export: no box, no file, an old file of the name as it was, and the next export
// writes the file.
TEST(TProjectFormDoCmd_ExportVectors, ALongExportShowsItsProgressAndItsCancelWritesNothing) {
  TExportRig rig;
  for (int i = 0; i < 5000; ++i)
    rig.AddVector(VantorLib::kVectorLine, {{double(i), 0, 0}, {double(i), 10, 0}});
  const std::string path = rig.rig.Path("facade.dxf");
  {
    TExportingClock quick(0, 0);
    SetVectExportClock(&quick);
    rig.Export(path, kVectExportDxf2000);
    EXPECT_TRUE(quick.seen.empty());
    EXPECT_EQ(FormatOfFile(path), "DXF AC1015");
  }
  {
    TExportingClock slow(300, 0);
    SetVectExportClock(&slow);
    // What the window shows each time it is painted, to the last paint before the writing.
    std::vector<std::pair<std::string, int>> painted;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (TVectExportWaitDialog* window = VectExportWaitDialog.data())
        painted.emplace_back(window->StatusLabel()->text().toStdString(), window->ProgressBar()->maximum());
    });
    watch.start();
    rig.Export(path, kVectExportDxf2000);
    watch.stop();
    ASSERT_GE(slow.seen.size(), 3u);
    EXPECT_EQ(slow.seen.front().title, "Exporting vectors");
    EXPECT_EQ(slow.seen.front().phase, "Taking in the figures for facade.dxf...");
    EXPECT_TRUE(slow.seen.front().visible);
    EXPECT_FALSE(slow.seen.front().mainEnabled);
    const auto most = std::max_element(slow.seen.begin(), slow.seen.end(),
                                       [](const auto& a, const auto& b) { return a.percent < b.percent; });
    EXPECT_EQ(most->percent, 99) << "the share grows to the last report before the writing";
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), std::make_pair(std::string("Writing facade.dxf..."), 0)) << "no share while the file is written";
    EXPECT_EQ(VectExportWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    EXPECT_EQ(FormatOfFile(path), "DXF AC1015");
  }
  OrtivexTest::WriteBytes(path, "the old drawing");
  const std::set<std::string> before = FilesBelow(rig.rig.Path(""));
  for (const int cancelAfter : {2, 4}) {
    SCOPED_TRACE(cancelAfter);
    TExportingClock cancelled(300, cancelAfter);
    SetVectExportClock(&cancelled);
    rig.Export(path, kVectExportDxf2000);
    EXPECT_EQ(cancelled.seen.size(), std::size_t(cancelAfter)) << "the export stops at its next report";
    EXPECT_EQ(VectExportWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    EXPECT_TRUE(rig.rig.BoxTexts().empty());
    EXPECT_EQ(OrtivexTest::ReadBytes(path), "the old drawing");
    EXPECT_EQ(FilesBelow(rig.rig.Path("")), before);
  }
  rig.Export(path, kVectExportDxf2000);
  EXPECT_EQ(FormatOfFile(path), "DXF AC1015");
}

// An export to a slow disk: the file's writing and its flush took 6 to 8 s with nothing shown but the
// answered "replace it?" box, which stayed on the screen. The writes report to the export: once it has
// gone on for half a second the window shows the writing (the figures were taken in within the quiet
// time), with a busy bar and no cancel (a write cannot stop), over the disabled main window, and it is
// painted again as the writing goes; it goes with the export.
TEST(TVectExportProgress, TheWritingOfTheFileShowsTheWindowAndPaintsItAsItGoes) {
  TExportRig rig;
  TExportingClock slow(100, 0);
  SetVectExportClock(&slow);
  const std::string path = rig.rig.Path("slow.dxf");
  struct TPaints : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && VectExportWaitDialog && watched == VectExportWaitDialog->StatusLabel()) ++count;
      return false;
    }
  } paints;
  QApplication::instance()->installEventFilter(&paints);
  {
    TVectExportProgress progress(MainForm, path);
    EXPECT_EQ(TVectExportProgress::Report(1, 1, &progress), 1); // all taken in, within the quiet time
    EXPECT_EQ(VectExportWaitDialog.data(), nullptr);
    Win32::TReplacingFile out;
    ASSERT_TRUE(out.Open(path));
    for (int k = 0; k < 40; ++k) {
      // What the screen asks for meanwhile (here: the label painted again) is done as the writing goes.
      if (VectExportWaitDialog) VectExportWaitDialog->StatusLabel()->update();
      ASSERT_TRUE(out.Write(std::string(65536, 'x')));
    }
    ASSERT_TRUE(out.Commit());
    ASSERT_NE(VectExportWaitDialog.data(), nullptr);
  }
  QApplication::instance()->removeEventFilter(&paints);
  EXPECT_EQ(VectExportWaitDialog.data(), nullptr);
  EXPECT_TRUE(MainForm->isEnabled());
  ASSERT_FALSE(slow.seen.empty());
  for (const auto& seen : slow.seen) {
    EXPECT_EQ(seen.phase, "Writing slow.dxf...");
    EXPECT_EQ(seen.maximum, 0);
    EXPECT_FALSE(seen.cancelEnabled);
    EXPECT_TRUE(seen.visible);
    EXPECT_FALSE(seen.mainEnabled);
  }
  EXPECT_GE(paints.count, 30);
  EXPECT_EQ(std::filesystem::file_size(path), 40u * 65536u);
}

// -- Image information ---------------------------------------------------------------------------------------

QString LabelText(const QDialog& dialog, const char* name) {
  const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text() : QStringLiteral("<none>");
}

TEST(TProjectFormShowImageInfo, TheSelectedNodesImageWithoutARaster) {
  struct Case {
    const char* name;
    bool computed;
    int result;
  };
  for (const Case c : {Case{"SourceOk", false, 1}, Case{"ComputedOk", true, 1}, Case{"ComputedCancel", true, 2}}) {
    SCOPED_TRACE(c.name);
    TExportRig rig;
    rig.rig.Select({1, c.computed ? int64_t{rig.cmpId} : -1});
    rig.rig.dialogs.ExpectDialogOfClass(Vantor::TVantorDialog::staticMetaObject.className(), [&](QDialog& dialog) {
      EXPECT_EQ(LabelText(dialog, "Fmt_ImgIsLoaded").toStdString(), GetAppMessage(508));
      // A computed image's page names the source image the node's identifier gives.
      if (c.computed) {
        EXPECT_EQ(LabelText(dialog, "Elab_SrcImgLabel2").toStdString(), rig.rig.PrjFolder() + "p.bmp");
      }
      dialog.done(c.result);
    });
    // Through the command (answering "handled") and once more directly for the answer.
    EXPECT_TRUE(rig.rig.Window().ProcessOnClick(416));
    rig.rig.dialogs.ExpectDialogOfClass(Vantor::TVantorDialog::staticMetaObject.className(), [&](QDialog& dialog) { dialog.done(c.result); });
    EXPECT_EQ(rig.rig.Window().ShowImageInfo(nullptr, nullptr, -1), c.result == 1);
  }
}

TEST(TProjectFormShowImageInfo, TheProjectNodeShowsNothing) {
  TExportRig rig;
  rig.rig.Select({});
  EXPECT_FALSE(rig.rig.Window().ShowImageInfo(nullptr, nullptr, -1));
  EXPECT_TRUE(rig.rig.dialogs.Calls().empty());
}

TEST(TProjectFormShowImageInfo, AnImageWindowsImageAndRasterAreShown) {
  TExportRig rig;
  rig.rig.Select({});
  Pixora::IRasterImage* raster = nullptr;
  ASSERT_EQ(rig.rig.Window().LoadImageFromFile(rig.file, &raster), kOk);
  const auto held = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(raster);
  rig.rig.dialogs.ExpectDialogOfClass(Vantor::TVantorDialog::staticMetaObject.className(), [&](QDialog& dialog) {
    EXPECT_EQ(LabelText(dialog, "Fmt_ImgIsLoaded").toStdString(), GetAppMessage(509));
    EXPECT_EQ(LabelText(dialog, "Elab_SrcImgLabel2").toStdString(), rig.rig.PrjFolder() + "p.bmp");
    dialog.done(1);
  });
  EXPECT_TRUE(rig.rig.Window().ShowImageInfo(rig.computed.get(), raster, 1));
}

} // namespace
} // namespace Vantor
