#include "imagewindows/ImageTurnCrop.h"

#include <algorithm>
#include <fstream>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QMdiArea>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgSaver.h"
#include "Pixora/IRasterImage.h"
#include "RctfdFormRig.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "DlgTestControls.h"
#include "TAppImgIOExpert.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorProjectFixtures.h"
#include "Vcl/tests/TempFolder.h"
#include "Toolra/CheckedFormat.h"
#include "Win32/MessageBox.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/AppMessages.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

namespace fs = std::filesystem;
using Fundal::kOk;
using Fundal::T_IRECT2D;
using Fundal::T_POINT2D;
using Testing::TRecordingTools;
using VantorTesting::CommandOutput;
using VantorTesting::DlgClick;
using VantorTesting::DlgShowActive;
using VantorTesting::TProjectWindowRig;

constexpr uint32_t kRasterWidth = 400, kRasterHeight = 300;
constexpr uint32_t kMagenta = 0xFF00FF, kBlackRgb = 0;
// The one magenta pixel of the fixture, and its centre in drawing coordinates (y up).
constexpr int kMarkX = 37, kMarkY = 61;
constexpr T_POINT2D kMarkCentre{kMarkX + 0.5, kRasterHeight - kMarkY - 0.5};

// A lossless 400 x 300 picture in which every pixel differs from its neighbours, with one magenta pixel
// (red never reaches 255 elsewhere).
void MakeFixture(const std::string& path) {
  CommandOutput("convert -size 400x300 xc:gray -channel R -fx 'i/w' -channel G -fx 'j/h' -channel B "
                "-fx '((i*7+j*13)%256)/255' +channel -fill '#FF00FF' -draw 'point " +
                std::to_string(kMarkX) + "," + std::to_string(kMarkY) + "' -type TrueColor BMP3:'" + path + "'");
}

// Pixels that differ between two image files by ImageMagick's count.
std::string DifferentPixels(const std::string& a, const std::string& b) {
  return CommandOutput("compare -metric AE '" + a + "' '" + b + "' null: 2>&1; true");
}

// Every image point a rectified image carries, in a fixed order: control points, known and computed
// measures' ends, vector vertices.
std::vector<T_POINT2D> ImagePointsOf(VantorLib::IVantorRectifiedImage& image) {
  std::vector<T_POINT2D> points;
  uint32_t n = 0;
  image.GetGCPointCount(&n);
  for (uint32_t i = 0; i < n; ++i) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    EXPECT_EQ(image.GetGCPoint(i, &point), kOk);
    points.push_back(point.photoPt);
  }
  const auto measures = [&](auto countOf, auto measureAt) {
    uint32_t count = 0;
    (image.*countOf)(&count);
    for (uint32_t i = 0; i < count; ++i) {
      VantorLib::VantorRctfdMeasure measure{};
      measure.size = sizeof measure;
      EXPECT_EQ((image.*measureAt)(i, &measure), kOk);
      points.push_back(measure.p1);
      points.push_back(measure.p2);
    }
  };
  measures(&VantorLib::IVantorRectifiedImage::GetKnownMeasureCount, &VantorLib::IVantorRectifiedImage::GetKnownMeasure);
  measures(&VantorLib::IVantorRectifiedImage::GetComputedMeasureCount,
           &VantorLib::IVantorRectifiedImage::GetComputedMeasure);
  VantorLib::IVantorVectors* held = nullptr;
  EXPECT_EQ(image.GetVectors(&held), kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
  vectors->GetCount(&n);
  for (uint32_t i = 0; i < n; ++i) {
    VantorLib::IVantorVector* vector = nullptr;
    EXPECT_EQ(vectors->GetVectorByIndex(i, &vector), kOk);
    const auto heldVector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    for (const T_POINT2D& p : VantorLib::Testing::ImagePoints(*vector)) points.push_back(p);
  }
  return points;
}

// The vector on the marked pixel is the first vector: its point.
T_POINT2D MarkVectorPoint(VantorLib::IVantorRectifiedImage& image) {
  const std::vector<T_POINT2D> points = ImagePointsOf(image);
  return points[points.size() - 4]; // before the polyline's three vertices
}

void ExpectNear(const std::vector<T_POINT2D>& got, const std::vector<T_POINT2D>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

// The colour of the raster pixel under a drawing point.
uint32_t ColourUnder(Pixora::IRasterImage& raster, const T_POINT2D& p) {
  uint32_t w = 0, h = 0, colour = 0;
  raster.GetDimensions(&w, &h);
  EXPECT_EQ(raster.GetPixel(static_cast<uint32_t>(std::floor(p.x)), static_cast<uint32_t>(std::floor(h - p.y)), &colour),
            kOk);
  return colour;
}

int32_t FailingSave(Pixora::IImgIOExpert*, Pixora::IImgSaver*, uint32_t, const char*, Pixora::IBaseImage*) {
  return Fundal::kFailed;
}

// The rectified window whose records refuse one move after `movesLeft` moves (-1: never).
class TTurnCropForm : public TRectifiedImageForm {
public:
  using TRectifiedImageForm::TRectifiedImageForm;
  int movesLeft = -1;
  int32_t failure = Fundal::kFailed;

protected:
  int32_t MoveImageRecords(const VantorLib::VantorVectorGFx& fx) override {
    if (movesLeft >= 0 && movesLeft-- == 0) return failure;
    return TRectifiedImageForm::MoveImageRecords(fx);
  }
};

// A project in a project window with one source photograph and one rectified image whose file is the
// fixture, a control point, a known and a computed measure, a point vector on the marked pixel and an
// open polyline; the rectified window over it with a recording tool owner. With `georeference`, the image
// is georeferenced by it and the vectors' world points are its map of their pixels.
struct TTurnCropRig {
  TProjectWindowRig rig;
  std::string file, original;
  uint32_t srcId = 0, cmpId = 0;
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> source;
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed;
  VantorLib::IVantorRectifiedImage* rectified = nullptr;
  TRecordingTools* tools = nullptr;
  std::unique_ptr<QMdiArea> area;
  TTurnCropForm* form = nullptr;

  // `computedIn`: a folder beside the project's, named, that holds the rectified image's file; empty: the
  // project's own.
  explicit TTurnCropRig(Pictal::IGfxRotoTrans* georeference = nullptr, const std::string& computedIn = {}) {
    EXPECT_EQ(rig.Window().AddSourceImgToPrj(TProjectWindowRig::MakeImage(rig.PrjFolder() + "photo.bmp", 8, 8), &srcId),
              kOk);
    if (!computedIn.empty()) fs::create_directories(rig.Path(computedIn));
    file = (computedIn.empty() ? rig.PrjFolder() : rig.Path(computedIn) + "/") + "photo_R1.bmp";
    MakeFixture(file);
    original = rig.Path("original.bmp");
    fs::copy_file(file, original);
    cmpId = rig.AddComputed(srcId, file);
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    EXPECT_EQ(rig.Project().GetSourceImageByID(srcId, &heldSource), kOk);
    source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    VantorLib::IVantorCmpImage* heldComputed = nullptr;
    EXPECT_EQ(source->GetComputedImageByID(cmpId, &heldComputed), kOk);
    computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
    rectified = dynamic_cast<VantorLib::IVantorRectifiedImage*>(computed.get());
    if (georeference != nullptr) {
      EXPECT_EQ(rectified->SetRotoTrans(georeference), kOk);
    }
    AddRecords(georeference);
    // Through the window, which would take a save behind its back for another program's.
    EXPECT_EQ(rig.Window().SavePrj(false), 1);

    SetRctfdToolOwnerFactory([this](TRectifiedImageForm&) { return tools = new TRecordingTools; });
    Pixora::IRasterImage* raster = nullptr;
    EXPECT_EQ(rig.Window().LoadImageFromFile(file, &raster), kOk);
    form = new TTurnCropForm(raster, cmpId, source.get(), &rig.Project());
    SetRctfdToolOwnerFactory(nullptr);
    area = Testing::ShowInMdiArea(form);
  }

  void AddRecords(Pictal::IGfxRotoTrans* georeference) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.photoPt = {50.25, 60.75};
    point.objPt = {1000, 5000, 1.5};
    EXPECT_EQ(rectified->AddGCPoint(&point, nullptr), kOk);
    VantorLib::VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    measure.p1 = {10, 10};
    measure.p2 = {110.5, 10};
    // Its length as the georeference measures it: a scaling is judged by the lengths it was fitted on.
    T_POINT2D ends[2]{};
    if (georeference != nullptr && georeference->ApplyRotoTrans(&measure.p1, &ends[0]) == kOk &&
        georeference->ApplyRotoTrans(&measure.p2, &ends[1]) == kOk)
      measure.length = std::hypot(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
    EXPECT_EQ(rectified->AddKnownMeasure(&measure, nullptr), kOk);
    measure.p2 = {10, 210.5};
    EXPECT_EQ(rectified->AddComputedMeasure(&measure, nullptr), kOk);
    VantorLib::IVantorVectors* held = nullptr;
    EXPECT_EQ(rectified->GetVectors(&held), kOk);
    const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
    const std::vector<std::vector<T_POINT2D>> shapes = {{kMarkCentre}, {{20, 40}, {150.5, 41}, {390, 290}}};
    for (const auto& shape : shapes) {
      const VantorLib::VantorVectorKind kind{shape.size() == 1 ? VantorLib::kVectorPoint : VantorLib::kVectorPolyline, 0};
      VantorLib::IVantorVector* made = nullptr;
      EXPECT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), kOk);
      for (const T_POINT2D& p : shape) {
        T_POINT2D w = p;
        if (georeference != nullptr) georeference->ApplyRotoTrans(&p, &w);
        const VantorLib::VantorVectorVertex v{sizeof v, p, {w.x, w.y, 0}};
        EXPECT_EQ(made->AddVtx(&v, nullptr), kOk);
      }
      made->Release();
    }
  }

  std::string ProjectFile() const { return rig.PrjFolder() + "site.vpj"; }

  // The saver of the fixture's format fails from now on.
  void BreakTheSaver() const {
    uint32_t count = 0;
    ASSERT_EQ(AppImgIOExpert->GetNumFileFormats(&count), kOk);
    Pixora::IIOE_FILEFORMAT chosen{};
    chosen.size = sizeof chosen;
    ASSERT_EQ(AppImgIOExpert->SelectSaver(Pixora::kFmtAny, file.c_str(), &chosen), kOk);
    for (uint32_t i = 0; i < count; ++i) {
      Pixora::IIOE_FILEFORMAT row{};
      row.size = sizeof row;
      ASSERT_EQ(AppImgIOExpert->GetFileFormat(i, &row), kOk);
      if (row.formatIds[0] != chosen.formatIds[0]) continue;
      row.saveFile = &FailingSave;
      ASSERT_EQ(AppImgIOExpert->SetFileFormat(i, &row), kOk);
    }
  }

  // The image points of the rectified image in the project file as it is on disk now.
  std::vector<T_POINT2D> SavedImagePoints() const {
    Fundal::TOwnedPtr<VantorLib::IVantorProject> project(NewAppProject(AppImgIOExpert));
    EXPECT_EQ(project->LoadFromFile(ProjectFile().c_str(), nullptr), kOk);
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    EXPECT_EQ(project->GetSourceImageByID(srcId, &heldSource), kOk);
    const auto savedSource = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    VantorLib::IVantorCmpImage* heldComputed = nullptr;
    EXPECT_EQ(savedSource->GetComputedImageByID(cmpId, &heldComputed), kOk);
    const auto saved = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
    return ImagePointsOf(*dynamic_cast<VantorLib::IVantorRectifiedImage*>(saved.get()));
  }

  std::vector<std::string> Boxes() const { return rig.BoxTexts(); }
};

std::string Joined(std::initializer_list<uint32_t> ids) {
  std::string text;
  for (const uint32_t id : ids) text += GetAppMessage(id);
  return text;
}

// -- Pure steps ----------------------------------------------------------------------------------------------

TEST(ClipCropRect, KeepsThePartOnTheRaster) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  struct TRow {
    const char* name;
    int32_t x0, y0, x1, y1;
    bool kept;
    T_IRECT2D rect;
  };
  const TRow rows[] = {
      {"inside", 10, 20, 30, 40, true, {10, 20, 30, 40}},
      {"corners given the other way", 30, 40, 10, 20, true, {10, 20, 30, 40}},
      {"one pixel", 399, 299, 399, 299, true, {399, 299, 399, 299}},
      {"past the right and bottom", 350, 250, 500, 400, true, {350, 250, 399, 299}},
      {"before the left and top", -5, -9, 3, 4, true, {0, 0, 3, 4}},
      {"the widest integers", kMin, kMin, kMax, kMax, true, {0, 0, 399, 299}},
      {"left of the raster", -30, 10, -1, 20, false, {}},
      {"above the raster", 10, -30, 20, -1, false, {}},
      {"right of the raster", 400, 10, 500, 20, false, {}},
      {"below the raster", 10, 300, 20, 310, false, {}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    T_IRECT2D kept{-7, -7, -7, -7};
    ASSERT_EQ(ClipCropRect(row.x0, row.y0, row.x1, row.y1, kRasterWidth, kRasterHeight, &kept), row.kept);
    if (!row.kept) continue;
    EXPECT_EQ(kept.xMin, row.rect.xMin);
    EXPECT_EQ(kept.yMin, row.rect.yMin);
    EXPECT_EQ(kept.xMax, row.rect.xMax);
    EXPECT_EQ(kept.yMax, row.rect.yMax);
  }
  T_IRECT2D kept{};
  EXPECT_FALSE(ClipCropRect(0, 0, 5, 5, 0, 0, &kept));
}

// A raster in memory, as the windows hold one.
Fundal::TRefPtr<Pixora::IRasterImage> SmallRaster(uint32_t colour) {
  auto raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(new Pixora::ILTRasterImageImp(nullptr));
  EXPECT_EQ(raster->CreateNew(6, 4, 24, nullptr), kOk);
  raster->InitWithColor(colour);
  return raster;
}

Fundal::TRefPtr<Pixora::IImgSaver> Saver() {
  Pixora::IImgSaver* held = nullptr;
  EXPECT_EQ(AppImgIOExpert->GetImgSaver(&held), kOk);
  return Fundal::TRefPtr<Pixora::IImgSaver>::Adopt(held);
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveImageOver, ReplacesTheFileKeepingItsPermissions) {
  VantorTesting::TAppImgIOExpert expert;
  OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("image.bmp");
  MakeFixture(path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(SaveImageOver(*Saver().get(), SmallRaster(0x0000FF).get(), path, path), kOk);
  EXPECT_EQ(CommandOutput("identify -format '%w %h %[pixel:p{0,0}]' '" + path + "'"), "6 4 srgb(255,0,0)");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"image.bmp"}));
}

TEST(SaveImageOver, AFailingSaverLeavesTheOldFileAndNoTemporaryFile) {
  VantorTesting::TAppImgIOExpert expert;
  OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("image.bmp");
  MakeFixture(path);
  const std::string before = CommandOutput("md5sum < '" + path + "'");
  uint32_t count = 0;
  ASSERT_EQ(AppImgIOExpert->GetNumFileFormats(&count), kOk);
  for (uint32_t i = 0; i < count; ++i) {
    Pixora::IIOE_FILEFORMAT row{};
    row.size = sizeof row;
    ASSERT_EQ(AppImgIOExpert->GetFileFormat(i, &row), kOk);
    row.saveFile = &FailingSave;
    ASSERT_EQ(AppImgIOExpert->SetFileFormat(i, &row), kOk);
  }
  EXPECT_EQ(SaveImageOver(*Saver().get(), SmallRaster(0x0000FF).get(), path, path), Fundal::kFailed);
  EXPECT_EQ(CommandOutput("md5sum < '" + path + "'"), before);
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>({"image.bmp"}));
}

// -- Confirmed changes -----------------------------------------------------------------------------------------

// The file ImageMagick makes of the fixture, the change made in the window, and its question.
struct TConfirmRow {
  const char* name;
  const char* convert;
  std::function<void(TRectifiedImageForm&)> change;
  uint32_t question;
};

TEST(TurnOrCropConfirmed, TheFileIsTheChangedPictureAndTheDrawingStaysOnItsPixels) {
  const TConfirmRow rows[] = {
      {"413", "-rotate -90", [](TRectifiedImageForm& f) { f.DoCmd_ImageRotateOrCrop(413); }, 6211},
      {"414", "-rotate 90", [](TRectifiedImageForm& f) { f.DoCmd_ImageRotateOrCrop(414); }, 6211},
      {"crop inside", "-crop 200x100+20+30 +repage", [](TRectifiedImageForm& f) { f.CropImage(20, 30, 219, 129); },
       6205},
      {"crop past the right and bottom", "-crop 370x250+30+50 +repage",
       [](TRectifiedImageForm& f) { f.CropImage(700, 900, 30, 50); }, 6205},
      {"crop before the left and top", "-crop 100x80+0+0 +repage",
       [](TRectifiedImageForm& f) { f.CropImage(-40, -10, 99, 79); }, 6205},
  };
  for (const TConfirmRow& row : rows) {
    SCOPED_TRACE(row.name);
    TTurnCropRig r;
    const std::string expected = r.rig.Path("expected.bmp");
    CommandOutput("convert '" + r.original + "' " + row.convert + " BMP3:'" + expected + "'");
    r.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    row.change(*r.form);

    ASSERT_EQ(r.Boxes().size(), 1u);
    EXPECT_EQ(r.Boxes()[0], GetAppMessage(row.question) + RewriteQuestionLines(r.file));
    EXPECT_EQ(r.rig.dialogs.Calls()[0].type, Win32::MB_OKCANCEL | Win32::MB_ICONQUESTION);
    EXPECT_EQ(DifferentPixels(r.file, expected), "0");
    EXPECT_EQ(ColourUnder(*r.form->Raster(), MarkVectorPoint(*r.rectified)), kMagenta);
    uint32_t quality = 0;
    r.form->Raster()->GetQualityLevel(&quality);
    EXPECT_EQ(quality, kTurnCropQuality);
    // The project was saved with the moved records.
    ExpectNear(r.SavedImagePoints(), ImagePointsOf(*r.rectified));
  }
}

// A georeferenced image turned or cropped: its georeference follows the moved pixels as it can (axis
// scales, as a scaling by known lengths makes them, have no offset to follow a crop with, nor a quarter
// turn's), and every figure's world points are its map of their pixels after it, so the project saved
// opens georeferenced, the map the drawing's. Figures kept their world points under a scaling, which the
// map then put a crop's offset away.
TEST(TurnOrCropConfirmed, AGeoreferencedImagesFiguresStayTheMapOfTheirPixelsAndTheProjectOpensSo) {
  const struct {
    const char* name;
    int32_t mode;
    double c[8];
  } kMaps[] = {{"axis scales", 2, {0.02, 0.025}},
               {"affine at survey coordinates", 1, {200, 150, 0.02, 0.003, 0.025, -0.001, 5e5, 5e6}}};
  const std::pair<const char*, std::function<void(TRectifiedImageForm&)>> kChanges[] = {
      {"quarter turn", [](TRectifiedImageForm& f) { f.DoCmd_ImageRotateOrCrop(414); }},
      {"crop", [](TRectifiedImageForm& f) { f.CropImage(20, 30, 219, 129); }}};
  for (const auto& map : kMaps) {
    for (const auto& [name, change] : kChanges) {
      SCOPED_TRACE(std::string(map.name) + ", " + name);
      Pictal::GfxRotoTransStreamableCoeffs coeffs{};
      coeffs.size = sizeof coeffs;
      coeffs.mode = uint32_t(map.mode);
      std::copy(std::begin(map.c), std::end(map.c), coeffs.coeffs);
      const auto georeference = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
      ASSERT_EQ(georeference->InitFromStreamableCoeffs(&coeffs), kOk);
      TTurnCropRig r(georeference.get());
      r.rig.dialogs.ExpectMessageBox(Win32::IDOK);
      change(*r.form);
      ASSERT_EQ(r.Boxes().size(), 1u);
      VantorLib::IVantorVectors* held = nullptr;
      ASSERT_EQ(r.rectified->GetVectors(&held), kOk);
      const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
      uint32_t count = 0;
      vectors->GetCount(&count);
      for (uint32_t i = 0; i < count; ++i) {
        VantorLib::IVantorVector* vector = nullptr;
        ASSERT_EQ(vectors->GetVectorByIndex(i, &vector), kOk);
        const auto heldVector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
        for (const VantorLib::VantorVectorVertex& v : VantorLib::Testing::VerticesOf(*vector)) {
          T_POINT2D w{};
          ASSERT_EQ(r.form->Transform()->ApplyRotoTrans(&v.image, &w), kOk);
          EXPECT_NEAR(v.world.x, w.x, 1e-6) << i;
          EXPECT_NEAR(v.world.y, w.y, 1e-6) << i;
        }
      }
      Fundal::TOwnedPtr<VantorLib::IVantorProject> saved(NewAppProject(AppImgIOExpert));
      ASSERT_EQ(saved->LoadFromFile(r.ProjectFile().c_str(), nullptr), kOk);
      auto* opened = dynamic_cast<VantorLib::IVantorProjectImp*>(saved.get());
      ASSERT_NE(opened, nullptr);
      EXPECT_TRUE(opened->TakeLoadOmissions().empty()) << "the georeference left out";
    }
  }
}

// The four corners of a board 60 px across near the lower left corner of the 400 x 300 image frame it
// only once the image is cropped to the 100 x 100 px around them: a framing holds over the image the
// user works on, and a click on the board's corners carries more than the limit to the far corners of
// the whole image (7.2 pixels a pixel), 1.3 to those of the cropped one.
TEST(TurnOrCropConfirmed, AFramingAfterACropHoldsOverTheCroppedImage) {
  TTurnCropRig r;
  ASSERT_EQ(r.rectified->DeleteGCPoint(0), kOk);
  const T_POINT2D corners[] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
  for (const T_POINT2D& corner : corners) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    point.photoPt = corner;
    point.objPt = {512000 + 0.01 * corner.x, 5031000 + 0.01 * corner.y, 0};
    ASSERT_EQ(r.rectified->NewGCPointCode("B", point.code), kOk);
    ASSERT_EQ(r.rectified->AddGCPoint(&point, nullptr), kOk);
  }
  const auto frame = [&r] {
    TGeoRefWizardDlg wizard(r.form, r.rectified, r.form->Raster());
    DlgShowActive(wizard);
    for (const char* control : {"Main_Kind_PtAbs", "NextBtn", "NextBtn"}) DlgClick(wizard, control);
    const QString page = wizard.CurrentPageName();
    DlgClick(wizard, "CancelButton");
    return page;
  };
  EXPECT_EQ(frame(), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
  r.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  r.form->CropImage(0, 200, 99, 299);
  uint32_t width = 0, height = 0;
  ASSERT_EQ(r.form->Raster()->GetDimensions(&width, &height), kOk);
  ASSERT_EQ(width, 100u);
  ASSERT_EQ(height, 100u);
  EXPECT_EQ(frame(), QStringLiteral("PG_GEOREFBTPT_RESOK"));
}

TEST(RotateImage, ClockwiseTurnMovesTheLowerLeftCornerToTheUpperLeft) {
  TTurnCropRig r;
  r.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  const std::vector<T_POINT2D> before = ImagePointsOf(*r.rectified);
  r.form->RotateImage(kQuarterTurnCW);
  // Drawing (x, y) of the 400 x 300 image is (y, 400 - x) of the turned 300 x 400 one.
  std::vector<T_POINT2D> turned;
  for (const T_POINT2D& p : before) turned.push_back({p.y, kRasterWidth - p.x});
  ExpectNear(ImagePointsOf(*r.rectified), turned);
}

TEST(DoCmd_ImageRotateOrCrop, CropCommandOnlyStartsTheRectangleTool) {
  TTurnCropRig r;
  r.tools->selected.clear();
  r.form->DoCmd_ImageRotateOrCrop(415);
  EXPECT_EQ(r.tools->selected, std::vector<std::string>({"_select", "_selectcroprect"}));
  EXPECT_TRUE(r.Boxes().empty());
}

// A change that is refused, or whose records refuse to move, leaves records, raster and file as
// they were after one error box.
TEST(TurnOrCropRefused, EverythingStaysAsItWas) {
  struct TRow {
    const char* name;
    std::function<void(TRectifiedImageForm&)> change;
    int movesLeft;
    int32_t failure;
    std::string (*box)();
  };
  const TRow rows[] = {
      {"crop off the raster", [](TRectifiedImageForm& f) { f.CropImage(400, 0, 450, 100); }, -1, kOk,
       [] { return Joined({6204, 6212}); }},
      {"turn, second move refused", [](TRectifiedImageForm& f) { f.RotateImage(kQuarterTurnCW); }, 1,
       Fundal::kFailed, [] { return Toolra::FormatChecked(Joined({6200, 6203}), {Fundal::kFailed}); }},
      {"crop, no memory for the move", [](TRectifiedImageForm& f) { f.CropImage(10, 10, 99, 99); }, 0,
       Fundal::kOutOfMemory, [] { return Joined({6204, 6201, 6202}); }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TTurnCropRig r;
    const std::vector<T_POINT2D> before = ImagePointsOf(*r.rectified);
    r.form->movesLeft = row.movesLeft;
    r.form->failure = row.failure;
    r.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    row.change(*r.form);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>({row.box()}));
    EXPECT_EQ(r.rig.dialogs.Calls()[0].type, Win32::MB_ICONERROR);
    ExpectNear(ImagePointsOf(*r.rectified), before);
    uint32_t w = 0, h = 0;
    r.form->Raster()->GetDimensions(&w, &h);
    EXPECT_EQ(w, kRasterWidth);
    EXPECT_EQ(h, kRasterHeight);
    EXPECT_EQ(ColourUnder(*r.form->Raster(), MarkVectorPoint(*r.rectified)), kMagenta);
    EXPECT_EQ(DifferentPixels(r.file, r.original), "0");
  }
}

// A copied project folder still names its original's rectified image: turned or cropped from the copy,
// the original project's file would change under it. Nothing changes, before any question, and the box
// names the file and whose it is (the original project's where one in its folder names it, else the
// user's); the crop command starts no rectangle.
TEST(TurnOrCropRefused, AComputedImageOutsideTheProjectsFolderIsLeftAsItIs) {
  const struct {
    const char* name;
    std::function<void(TRectifiedImageForm&)> change;
    bool originalBeside; // the original project lies in the file's folder
  } rows[] = {{"413", [](TRectifiedImageForm& f) { f.DoCmd_ImageRotateOrCrop(413); }, true},
              {"414", [](TRectifiedImageForm& f) { f.DoCmd_ImageRotateOrCrop(414); }, true},
              {"415", [](TRectifiedImageForm& f) { f.DoCmd_ImageRotateOrCrop(415); }, true},
              {"crop rectangle", [](TRectifiedImageForm& f) { f.CropImage(20, 30, 219, 129); }, true},
              {"413 of the user's file", [](TRectifiedImageForm& f) { f.DoCmd_ImageRotateOrCrop(413); }, false}};
  for (const auto& [name, change, originalBeside] : rows) {
    SCOPED_TRACE(name);
    TTurnCropRig r(nullptr, "original-site");
    const std::vector<T_POINT2D> before = ImagePointsOf(*r.rectified);
    const auto bytes = [](const std::string& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = bytes(r.ProjectFile());
    if (originalBeside) fs::copy_file(r.ProjectFile(), r.rig.Path("original-site/site.vpj"));
    r.tools->selected.clear();
    r.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    change(*r.form);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>({Toolra::FormatChecked(
                             GetAppMessage(originalBeside ? 6213 : 23070), {r.file})}));
    EXPECT_EQ(r.rig.dialogs.Calls()[0].type, Win32::MB_ICONERROR);
    EXPECT_EQ(std::count(r.tools->selected.begin(), r.tools->selected.end(), "_selectcroprect"), 0);
    ExpectNear(ImagePointsOf(*r.rectified), before);
    uint32_t w = 0, h = 0;
    r.form->Raster()->GetDimensions(&w, &h);
    EXPECT_EQ(w, kRasterWidth);
    EXPECT_EQ(h, kRasterHeight);
    EXPECT_EQ(DifferentPixels(r.file, r.original), "0");
    EXPECT_EQ(bytes(r.ProjectFile()), saved);
  }
}

// -- Undo ----------------------------------------------------------------------------------------------------

// A change the user cancels, or whose file cannot be written: the records move back, the raster is
// read again from the untouched file and the project file keeps the old records.
struct TUndoRow {
  const char* name;
  bool turn;
  bool saverFails;
  std::vector<std::string> (*boxes)(const std::string& file);
};

TEST(TurnOrCropUndo, RecordsMoveBackAndTheRasterIsReadAgain) {
  const TUndoRow rows[] = {
      {"turn cancelled", true, false,
       [](const std::string& file) { return std::vector<std::string>{GetAppMessage(6211) + RewriteQuestionLines(file)}; }},
      {"crop cancelled", false, false,
       [](const std::string& file) { return std::vector<std::string>{GetAppMessage(6205) + RewriteQuestionLines(file)}; }},
      {"turn not saved", true, true,
       [](const std::string& file) {
         return std::vector<std::string>{GetAppMessage(6211) + RewriteQuestionLines(file),
                                         Joined({6200, 4491}) + "\n" + GetAppMessage(4492)};
       }},
      {"crop not saved", false, true,
       [](const std::string& file) {
         return std::vector<std::string>{GetAppMessage(6205) + RewriteQuestionLines(file),
                                         Joined({6204, 4491}) + "\n" + GetAppMessage(4492)};
       }},
  };
  for (const TUndoRow& row : rows) {
    SCOPED_TRACE(row.name);
    TTurnCropRig r;
    if (row.saverFails) r.BreakTheSaver();
    const std::vector<T_POINT2D> before = ImagePointsOf(*r.rectified);
    const std::vector<std::string> files = NamesIn(r.rig.PrjFolder());
    // A pixel changed in memory only: reading the file again brings the file's back.
    ASSERT_EQ(r.form->Raster()->SetPixel(kRasterWidth - 1, 0, kBlackRgb), kOk);
    r.rig.dialogs.ExpectMessageBox(row.saverFails ? Win32::IDOK : Win32::IDCANCEL);
    if (row.saverFails) r.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    if (row.turn)
      r.form->RotateImage(kQuarterTurnCCW);
    else
      r.form->CropImage(100, 100, 199, 149);

    EXPECT_EQ(r.Boxes(), row.boxes(r.file));
    ExpectNear(ImagePointsOf(*r.rectified), before);
    uint32_t w = 0, h = 0;
    r.form->Raster()->GetDimensions(&w, &h);
    EXPECT_EQ(w, kRasterWidth);
    EXPECT_EQ(h, kRasterHeight);
    uint32_t corner = kBlackRgb;
    r.form->Raster()->GetPixel(kRasterWidth - 1, 0, &corner);
    EXPECT_NE(corner, kBlackRgb) << "the raster is read again from the file";
    EXPECT_EQ(ColourUnder(*r.form->Raster(), MarkVectorPoint(*r.rectified)), kMagenta);
    EXPECT_EQ(DifferentPixels(r.file, r.original), "0");
    ExpectNear(r.SavedImagePoints(), before);
    EXPECT_EQ(NamesIn(r.rig.PrjFolder()), files) << "no temporary file is left beside the image";
  }
}

TEST(TurnOrCropUndo, AFileThatCannotBeReadAgainLeavesTheTurnedBackRaster) {
  TTurnCropRig r;
  ASSERT_EQ(r.form->Raster()->SetPixel(kRasterWidth - 1, 0, kBlackRgb), kOk);
  fs::remove(r.file);
  r.rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  r.form->RotateImage(kQuarterTurnCW);
  EXPECT_EQ(r.Boxes().size(), 1u); // the question only
  uint32_t corner = 0;
  r.form->Raster()->GetPixel(kRasterWidth - 1, 0, &corner);
  EXPECT_EQ(corner, kBlackRgb);
  EXPECT_EQ(ColourUnder(*r.form->Raster(), MarkVectorPoint(*r.rectified)), kMagenta);
}

} // namespace
} // namespace Vantor
