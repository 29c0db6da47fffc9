// The orientation and rectification run of a source image: on the core library's synthetic facade
// (a photograph of a plane taken from a known camera) the orientation, trapezium and transferred
// control points of the new rectified image; the promoted image's pixels; the line records of the
// control-point computation; the refusals; the focal distance fixed by the image; the cancelled run;
// and what is refused while a run lasts.
#include "dialogs/SrcImgRectificationRun.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QScopeGuard>
#include <QTimer>

#include "Fundal/testing/EigenSolvers.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "MosaicFixtures.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgSaver.h"
#include "Pixora/PixoraTypes.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "QtForkCases.h"
#include "RectifyFixtures.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorImageRectifierCCImp.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectificationGrid.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorImageRecords.h"
#include "VantorLib/VantorProjectRecords.h"
#include "Win32/MessageBox.h"
#include "dialogs/ExifFocalDistance.h"
#include "dialogs/TProgressWaitDialog.h"
#include "DlgTestControls.h"
#include "IdTextLoader.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "Toolra/CheckedFormat.h"
#include "shell/AppMessages.h"
#include "shell/MainFormControls.h"
#include "shell/TMainForm.h"
#include "shell/UiGuards.h"
#include "ShownMessages.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::T_POINT2D;
using VantorLib::Testing::Facade;
using VantorLib::Testing::TFacade;
using VantorTesting::AcceptRectificationSetup;
using VantorTesting::Click;
using VantorTesting::CommandOutput;
using VantorTesting::FilesStartingWith;
using VantorTesting::Source;
using VantorTesting::TProjectWindowRig;

// The outer two vertical and the outer two horizontal segments of the facade.
constexpr size_t kFacadeLines[] = {0, 3, 4, 7};

// -- Project builders ---------------------------------------------------------------------------------

void SaveBitmap(Pixora::IRasterImage& raster, const std::string& path) {
  Pixora::IImgSaver* held = nullptr;
  ASSERT_EQ(AppImgIOExpert->GetImgSaver(&held), Fundal::kOk);
  const auto saver = Fundal::TRefPtr<Pixora::IImgSaver>::Adopt(held);
  ASSERT_EQ(saver->SaveImageFile(Pixora::kFmtBmp, path.c_str(), &raster), Fundal::kOk);
}

// "P<k>", the code of the k-th test point (appended: GCC 12 misreads "P" + string as overlapping copies).
std::string PointCode(uint64_t k) {
  std::string code = "P";
  return code.append(std::to_string(k));
}

// The image file `path` added to the rig's project as a source image, with the raster the window
// loads from it.
struct TAddedImage {
  uint32_t srcId = 0;
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> source;
  Fundal::TRefPtr<Pixora::IRasterImage> raster;
};

TAddedImage AddImage(const TProjectWindowRig& rig, const std::string& path) {
  TAddedImage added;
  EXPECT_EQ(rig.Window().AddSourceImgToPrj(path, &added.srcId), Fundal::kOk);
  added.source = Source(rig, added.srcId);
  Pixora::IRasterImage* loaded = nullptr;
  EXPECT_EQ(rig.Window().LoadImageFromFile(path, &loaded), Fundal::kOk);
  added.raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(loaded);
  return added;
}

// A vanishing line from pixel a to pixel b; a NaN angle or length is unknown.
void AddLine(VantorLib::IVantorSrcImage& source, T_POINT2D a, T_POINT2D b, double angle, double length = NAN,
             const char* code = "") {
  VantorLib::VantorSrcCadente line{};
  line.size = sizeof line;
  std::snprintf(line.code, sizeof line.code, "%s", code);
  line.p1 = a, line.p2 = b;
  line.angle = std::isnan(angle) ? 0 : angle;
  line.length = std::isnan(length) ? 0 : length;
  line.weight = 1.0;
  line.flags = (std::isnan(angle) ? VantorLib::kCadenteNoDirection : 0) | (std::isnan(length) ? VantorLib::kCadenteNoLength : 0);
  ASSERT_EQ(source.AddCadente(&line, nullptr), Fundal::kOk);
}

void AddPoint(VantorLib::IVantorSrcImage& source, const char* code, T_POINT2D photo, Fundal::T_POINT3D object,
              uint32_t flags = 0, double weight = 1.0) {
  VantorLib::VantorSrcGCPoint point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF;
  std::snprintf(point.code, sizeof point.code, "%s", code);
  point.photoPt = photo;
  point.objPt = object;
  point.weight = weight;
  point.flags = flags;
  ASSERT_EQ(source.AddGCPoint(&point, nullptr), Fundal::kOk);
}

// A photo-plane point (metres from the facade photograph's centre) as a pixel of the photograph.
T_POINT2D PixelOfPhoto(const T_POINT2D& photo) {
  constexpr double kPixelsPerMetre = TFacade::kDpi / 0.0254;
  return {photo.x * kPixelsPerMetre + TFacade::kWidth / 2.0, photo.y * kPixelsPerMetre + TFacade::kHeight / 2.0};
}

// How a photograph reaches the project: as the bitmap itself, or as a camera JPEG of `jpegDpi`
// (written by GraphicsMagick) with the EXIF tags `exifTags` (exiftool's arguments), read back from its
// file as the program reads a photograph.
struct TPhotoFile {
  uint32_t jpegDpi = 0;
  std::string exifTags;
};

// The facade photograph (or another one) as a source image of a project window, its optical axis on
// the centre.
struct TFacadeProject {
  TProjectWindowRig rig;
  uint32_t srcId = 0;
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> source;
  Fundal::TRefPtr<Pixora::IRasterImage> raster;

  explicit TFacadeProject(Pixora::ILTRasterImageImp& photograph = Facade().Photograph(), const TPhotoFile& file = {}) {
    std::string path = rig.Path("photos/facade.bmp");
    std::filesystem::create_directories(rig.Path("photos"));
    SaveBitmap(photograph, path);
    raster = Fundal::TRefPtr<Pixora::IRasterImage>(&photograph);
    if (file.jpegDpi != 0) {
      const std::string jpeg = rig.Path("photos/facade.jpg"), dpi = std::to_string(file.jpegDpi);
      CommandOutput("gm convert '" + path + "' -density " + dpi + "x" + dpi + " -units PixelsPerInch -quality 95 '" + jpeg + "'");
      if (!file.exifTags.empty()) CommandOutput("exiftool -q -overwrite_original " + file.exifTags + " '" + jpeg + "'");
      path = jpeg;
      Pixora::IRasterImage* loaded = nullptr;
      EXPECT_EQ(rig.Window().LoadImageFromFile(path, &loaded), Fundal::kOk);
      raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(loaded);
    }
    EXPECT_EQ(rig.Window().AddSourceImgToPrj(path, &srcId), Fundal::kOk);
    source = Source(rig, srcId);
    uint32_t w = 0, h = 0;
    photograph.GetDimensions(&w, &h);
    const T_POINT2D centre{w / 2.0, h / 2.0};
    source->SetOpticalAxis(&centre);
  }

  TSrcImgRectifySubject Subject() const { return {&rig.Project(), source.get(), srcId, raster.get()}; }

  // Closes the project and opens its file again through the main window, holding its photo again.
  void Reopen() {
    source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>();
    rig.ReopenThroughMainWindow();
    source = Source(rig, srcId);
  }

  // Two vertical and two horizontal segments of the facade as vanishing lines with their lengths
  // (3 m and 6 m), which make them known measures of the rectifier too.
  void AddFacadeLines() const {
    const std::vector<VantorLib::TVantorMathCadente> segments = Facade().Segments();
    for (const size_t k : kFacadeLines)
      AddLine(*source.get(), PixelOfPhoto(segments[k].p1), PixelOfPhoto(segments[k].p2), segments[k].targetAngle,
              segments[k].targetAngle == 0 ? 3.0 : 6.0);
  }

  // Runs the command with the set-up dialog confirmed as `setup` says, answering `boxes` message boxes.
  TSrcImgRectifyOutcome Run(const TRectificationSetupLP& setup, int boxes = 0) {
    RectificationSetupDlgLP = setup;
    rig.dialogs.ExpectDialog<TRectificationSetupDlg>(AcceptRectificationSetup);
    for (int k = 0; k < boxes; ++k) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    const TSrcImgRectifyOutcome outcome = RunSrcImgRectification(Subject());
    EXPECT_TRUE(RectifyWaitDialog.isNull());
    EXPECT_TRUE(MainForm->isEnabled());
    EXPECT_FALSE(RectificationRunning());
    return outcome;
  }

  // Runs the command from vanishing lines, answering the one message box it is to show.
  TSrcImgRectifyOutcome RunToABox() {
    RectificationSetupDlgLP = {RSDLG_RMODE_CADENTI, 0, 0, {}};
    rig.dialogs.ExpectDialog<TRectificationSetupDlg>(AcceptRectificationSetup);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    const TSrcImgRectifyOutcome outcome = RunSrcImgRectification(Subject());
    EXPECT_TRUE(RectifyWaitDialog.isNull());
    EXPECT_TRUE(MainForm->isEnabled());
    return outcome;
  }

  Fundal::TRefPtr<VantorLib::IVantorCmpImage> Computed(int64_t cmpId) const {
    VantorLib::IVantorCmpImage* held = nullptr;
    EXPECT_EQ(source->GetComputedImageByID(static_cast<uint32_t>(cmpId), &held), Fundal::kOk);
    return Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
  }

  uint32_t ComputedCount() const {
    uint32_t count = 0;
    source->GetComputedImageCount(&count);
    return count;
  }
};

VantorLib::IVantorRectifiedImage& Rectified(const Fundal::TRefPtr<VantorLib::IVantorCmpImage>& computed) {
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  EXPECT_NE(rectified, nullptr);
  return *rectified;
}

// The orientation search of the core library over the facade's own segments (photo coordinates),
// with the project's default search parameters.
VantorLib::TVantorMathCameraCalibration DirectOrientation() {
  std::vector<VantorLib::TVantorMathCadente> all = Facade().Segments(), four;
  for (const size_t k : kFacadeLines) four.push_back(all[k]);
  std::vector<VantorLib::TVantorMathCadente*> pointers = VantorLib::Testing::Pointers(four);
  VantorLib::TVantorMathRectifCalcParms calc = VantorLib::Testing::DefaultSearchParms(pointers);
  EXPECT_EQ(VantorLib::VantorCalcOmFiKaFromCadentiOld(&calc), Fundal::kOk);
  return calc.result;
}

void AddLines(VantorLib::IVantorSrcImage& source, const char* kinds);

// -- Orientation from vanishing lines and the whole run ----------------------------------------------

TEST(DoCmd_RectifyImage, VanishingLinesGiveTheLibrarysOrientationAndTheFacadeGeometry) {
  TFacadeProject project;
  project.AddFacadeLines();
  // Control points: the photograph's corners, then points of the facade (object X, Y in metres from
  // where the principal ray hits it, Z as given); the last one is not transferred. None takes part
  // in the computation.
  const T_POINT2D corners[4] = {{0, 0}, {TFacade::kWidth - 1.0, 0}, {TFacade::kWidth - 1.0, TFacade::kHeight - 1.0},
                                {0, TFacade::kHeight - 1.0}};
  std::vector<Eigen::Vector2d> facadePoints;
  for (const T_POINT2D& corner : corners) facadePoints.push_back(Facade().FacadeOfPixel(corner.x, corner.y) - Facade().hit);
  for (const Eigen::Vector2d& at : {Eigen::Vector2d(-2, -1), {2, -1}, {2, 1.5}, {-2, 1.5}, {0.5, 0.2}, {-1, 0}})
    facadePoints.push_back(at);
  const uint32_t transferred = static_cast<uint32_t>(facadePoints.size()) - 1;
  for (uint32_t k = 0; k < facadePoints.size(); ++k) {
    const Eigen::Vector2d at = Facade().hit + facadePoints[k];
    const std::string code = PointCode(k);
    AddPoint(*project.source.get(), code.c_str(), k < 4 ? corners[k] : Facade().Pixel(at.x(), at.y()),
             {facadePoints[k].x(), facadePoints[k].y(), 0.5 * k},
             VantorLib::kGCPointNotUsed | (k == transferred ? VantorLib::kGCPointNotTransferred : 0));
  }
  VantorLib::VantorImageInfo info{};
  info.size = sizeof info;
  project.source->GetImageInfo(&info);
  std::snprintf(info.subject, sizeof info.subject, "%s", "front");
  info.focalDist = 0.5;
  project.source->SetImageInfo(&info);

  const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_CADENTI, 1, 0, {}});
  ASSERT_EQ(outcome.result, Fundal::kOk);
  EXPECT_TRUE(project.rig.BoxTexts().empty());
  ASSERT_NE(outcome.window, nullptr);
  EXPECT_EQ(project.rig.Window().GetCmpImageForm(project.srcId, static_cast<uint32_t>(outcome.cmpId)), outcome.window);
  EXPECT_EQ(FilesStartingWith(project.rig.Path("prj"), "facade_R"), std::vector<std::string>{"facade_R1.bmp"});

  const auto computed = project.Computed(outcome.cmpId);
  VantorLib::IVantorRectifiedImage& rectified = Rectified(computed);
  const VantorLib::TVantorMathCameraCalibration direct = DirectOrientation();
  double omega = 0, fi = 0, kappa = 0, focal = 0;
  rectified.GetOmega(&omega), rectified.GetFi(&fi), rectified.GetKappa(&kappa), rectified.GetFocalDist(&focal);
  EXPECT_NEAR(omega, direct.omega, 1e-9);
  EXPECT_NEAR(fi, direct.fi, 1e-9);
  EXPECT_NEAR(kappa, direct.kappa, 1e-9);
  EXPECT_NEAR(focal, direct.focalDist, 1e-9);
  // And the library's answer is the facade's camera.
  EXPECT_NEAR(omega, Facade().omega, 1e-3);
  EXPECT_NEAR(fi, Facade().fi, 1e-3);
  EXPECT_NEAR(kappa, Facade().kappa, 1e-3);

  T_POINT2D axis{};
  rectified.GetOpticalAxis(&axis);
  EXPECT_EQ(axis.x, TFacade::kWidth / 2.0);
  EXPECT_EQ(axis.y, TFacade::kHeight / 2.0);
  VantorLib::VantorImageInfo copied{};
  copied.size = sizeof copied;
  rectified.GetImageInfo(&copied);
  EXPECT_STREQ(copied.subject, "front");
  EXPECT_EQ(copied.focalDist, focal);

  // Transferred points: all but the last, with their identifiers, codes and object points, flags
  // clear, lying on a similar image of the facade (one scale, no turn) within a pixel; the corners'
  // images are the trapezium.
  uint32_t count = 0;
  rectified.GetGCPointCount(&count);
  ASSERT_EQ(count, transferred);
  T_POINT2D trapezium[4] = {};
  rectified.GetTrapezium(trapezium);
  Eigen::MatrixXd a(2 * count, 4);
  Eigen::VectorXd b(2 * count);
  for (uint32_t k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(rectified.GetGCPoint(k, &point), Fundal::kOk);
    VantorLib::VantorSrcGCPoint original{};
    original.size = sizeof original;
    project.source->GetGCPoint(k, &original);
    EXPECT_EQ(point.id, original.id);
    EXPECT_STREQ(point.code, original.code);
    EXPECT_EQ(point.objPt.x, original.objPt.x);
    EXPECT_EQ(point.objPt.y, original.objPt.y);
    EXPECT_EQ(point.objPt.z, 0.5 * k);
    EXPECT_EQ(point.flags, 0u);
    if (k < 4) {
      EXPECT_EQ(trapezium[k].x, point.photoPt.x);
      EXPECT_EQ(trapezium[k].y, point.photoPt.y);
    }
    const Eigen::Vector2d& f = facadePoints[k];
    a.row(2 * k) << f.x(), -f.y(), 1, 0;
    a.row(2 * k + 1) << f.y(), f.x(), 0, 1;
    b(2 * k) = point.photoPt.x, b(2 * k + 1) = point.photoPt.y;
  }
  const Eigen::VectorXd fit = a.householderQr().solve(b);
  const Eigen::VectorXd residual = a * fit - b;
  for (uint32_t k = 0; k < count; ++k) EXPECT_LT(std::hypot(residual(2 * k), residual(2 * k + 1)), 1.0) << k;
  EXPECT_LT(std::abs(std::atan2(fit(1), fit(0))), 1e-3);
}

// Lines without lengths give the rectifier no measure to set the ratio of its axes: the result must
// still be the facade true to shape, and the raster must show it where the transferred points say, in
// the frame the window draws in (rows counted from the bottom). `facade` is the one photographed;
// `roundEnds` puts the line ends on whole pixels, as a user clicks them.
struct TShapeBounds {
  bool roundEnds;
  bool ofRaster; // the markers' centroids in the raster rather than their transferred points
  double turn;   // radians
  double pixels; // plus `relative` times the markers' 1.6 m distance
  double relative;
  int32_t focalOption = 0; // the set-up's
  bool lengths = false;    // the lines carry their lengths (3 m vertical, 6 m horizontal)
  int boxes = 0;           // the run shows and goes on
  bool allLines = false;   // the facade's eight lines rather than its outer four
};

void ExpectTrueToShape(const TFacade& facade, TFacadeProject& project, const TShapeBounds& bounds) {
  const std::vector<VantorLib::TVantorMathCadente> segments = facade.Segments();
  const auto end = [&](const T_POINT2D& photo) {
    const T_POINT2D p = PixelOfPhoto(photo);
    return bounds.roundEnds ? T_POINT2D{std::round(p.x), std::round(p.y)} : p;
  };
  std::vector<size_t> lines(std::begin(kFacadeLines), std::end(kFacadeLines));
  if (bounds.allLines) {
    lines.resize(segments.size());
    std::iota(lines.begin(), lines.end(), size_t{0});
  }
  for (const size_t k : lines)
    AddLine(*project.source.get(), end(segments[k].p1), end(segments[k].p2), segments[k].targetAngle,
            !bounds.lengths ? NAN : segments[k].targetAngle == 0 ? 3.0 : 6.0);
  for (int k = 0; k < 4; ++k) {
    const Eigen::Vector2d& centre = facade.markers[k].centre;
    AddPoint(*project.source.get(), PointCode(k).c_str(), facade.Pixel(centre.x(), centre.y()),
             {centre.x(), centre.y(), 0}, VantorLib::kGCPointNotUsed);
  }
  const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_CADENTI, 1, bounds.focalOption, {}}, bounds.boxes);
  ASSERT_EQ(outcome.result, Fundal::kOk);
  EXPECT_TRUE(MainForm->statusBar()->currentMessage().isEmpty()); // the line is for control points only
  VantorLib::IVantorRectifiedImage& rectified = Rectified(project.Computed(outcome.cmpId));
  Pixora::IRasterImage* loaded = nullptr;
  ASSERT_EQ(project.rig.Window().LoadImageFromFile(project.rig.PrjFolder() + "facade_R1.bmp", &loaded), Fundal::kOk);
  const auto raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(loaded);
  auto* pixels = dynamic_cast<Pixora::ILTRasterImageImp*>(raster.get());
  ASSERT_NE(pixels, nullptr);

  // One scale and no turn from the facade to the transferred points (or the markers found in the
  // raster), and each marker in the raster where its transferred point lies.
  Eigen::MatrixXd a(8, 4);
  Eigen::VectorXd b(8);
  for (uint32_t k = 0; k < 4; ++k) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(rectified.GetGCPoint(k, &point), Fundal::kOk);
    const Eigen::Vector2d& f = facade.markers[k].centre;
    int count = 0;
    const Eigen::Vector2d found = VantorLib::Testing::MarkerCentroid(*pixels, facade.markers[k].rgb, count);
    EXPECT_GT(count, 100) << k;
    EXPECT_LT(std::hypot(found.x() - point.photoPt.x, found.y() - point.photoPt.y), 1.5) << k;
    a.row(2 * k) << f.x(), -f.y(), 1, 0;
    a.row(2 * k + 1) << f.y(), f.x(), 0, 1;
    b(2 * k) = bounds.ofRaster ? found.x() : point.photoPt.x;
    b(2 * k + 1) = bounds.ofRaster ? found.y() : point.photoPt.y;
  }
  const Eigen::VectorXd fit = a.householderQr().solve(b);
  const Eigen::VectorXd residual = a * fit - b;
  const double bound = bounds.pixels + bounds.relative * 1.6 * std::hypot(fit(0), fit(1));
  for (uint32_t k = 0; k < 4; ++k) EXPECT_LT(std::hypot(residual(2 * k), residual(2 * k + 1)), bound) << k;
  EXPECT_LT(std::abs(std::atan2(fit(1), fit(0))), bounds.turn);
}

// The facade's eight lines, the horizontal ones typed at `horizontal` (+90 or -90 degrees), one of them
// (H1) with the length `length` (metres; NaN for none).
void AddFacadeLinesTypedAt(TFacadeProject& project, double horizontal, double length) {
  const std::vector<VantorLib::TVantorMathCadente> segments = Facade().Segments();
  bool named = false;
  for (const VantorLib::TVantorMathCadente& segment : segments) {
    const bool across = segment.targetAngle != 0;
    const bool withLength = across && !named;
    named = named || across;
    AddLine(*project.source.get(), PixelOfPhoto(segment.p1), PixelOfPhoto(segment.p2), across ? horizontal : 0.0,
            withLength ? length : NAN, withLength ? "H1" : "");
  }
}

// A line's direction has no sense. With the only length across the facade on a line typed at -90
// degrees, the scale fit once got exactly 0 for the other axis and the run ended without an image
// and without a word, where +90 gave the image.
TEST(DoCmd_RectifyImage, ALengthOnALineTypedAtMinus90GivesTheRectificationOfPlus90) {
  std::vector<Fundal::TRefPtr<Pixora::IRasterImage>> made;
  std::vector<VantorLib::TVantorMathCameraCalibration> cameras;
  for (const double horizontal : {kHalfPi, -kHalfPi}) {
    SCOPED_TRACE(horizontal);
    TFacadeProject project;
    AddFacadeLinesTypedAt(project, horizontal, 6.0);
    const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_CADENTI, 0, 0, {}});
    ASSERT_EQ(outcome.result, Fundal::kOk);
    EXPECT_TRUE(project.rig.BoxTexts().empty());
    VantorLib::IVantorRectifiedImage& rectified = Rectified(project.Computed(outcome.cmpId));
    VantorLib::TVantorMathCameraCalibration camera{};
    rectified.GetOmega(&camera.omega);
    rectified.GetFi(&camera.fi);
    rectified.GetKappa(&camera.kappa);
    rectified.GetFocalDist(&camera.focalDist);
    cameras.push_back(camera);
    Pixora::IRasterImage* loaded = nullptr;
    ASSERT_EQ(project.rig.Window().LoadImageFromFile(project.rig.PrjFolder() + "facade_R1.bmp", &loaded), Fundal::kOk);
    made.push_back(Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(loaded));
  }
  // The search sums the lines' deviations with sines and cosines of their targets, which a half turn
  // leaves equal only to their rounding; the pixels are the same.
  EXPECT_NEAR(cameras[0].omega, cameras[1].omega, 1e-12);
  EXPECT_NEAR(cameras[0].fi, cameras[1].fi, 1e-12);
  EXPECT_NEAR(cameras[0].kappa, cameras[1].kappa, 1e-12);
  EXPECT_NEAR(cameras[0].focalDist, cameras[1].focalDist, 1e-15);
  EXPECT_EQ(VantorLib::Testing::Differences(*made[0].get(), *made[1].get()), 0u);
  RectificationSetupDlgLP = {};
}

// A length no scale can be taken from ends the run with a box naming the length, why and what to do;
// it once ended without a word and without an image.
TEST(DoCmd_RectifyImage, AKnownLengthTheScaleFitCannotUseIsNamedWithWhy) {
  TFacadeProject project;
  AddFacadeLinesTypedAt(project, kHalfPi, 1e-320);
  const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_CADENTI, 0, 0, {}}, /*boxes=*/1);
  EXPECT_EQ(outcome.result, Fundal::kFailed);
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_TRUE(FilesStartingWith(project.rig.PrjFolder(), "facade_R").empty());
  const std::string expected = M(kMsgRctfNotMade, {"facade.bmp"}) + "\n\n" +
                               M(kMsgRctfLengthNoScale, {M(kMsgRctfTheLine, {"H1"}), 1e-320}) + "\n" +
                               M(kMsgRctfCorrectTheLength, {MenuPathText("ModifyPropertiesCmd", GetAppMessage), M(1316), M(1317)});
  EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{expected});
  RectificationSetupDlgLP = {};
}

// The facade's four lines a direction fix its proportions; its outer two a direction leave them open
// (a 35 mm lens on a 15 mm frame sees too little perspective for them to fix them against a click's noise).
TEST(DoCmd_RectifyImage, WithoutKnownLengthsTheRasterIsTheFacadeTrueToShape) {
  TFacadeProject project;
  ExpectTrueToShape(Facade(), project, {false, false, 1e-3, 0.5, 0, 0, false, 0, /*allLines=*/true});
}

// Tilts at which the orientation search once came back with a focal distance several times the truth
// and answered it as found, the rectified facade up to 41 % too wide; the lines end on whole pixels.
// The first view's lines are given their lengths; the others give four lines a direction.
TEST(DoCmd_RectifyImage, TiltsThatOnceGaveAWrongCameraGiveTheFacadeTrueToShape) {
  constexpr double kDegree = std::numbers::pi / 180;
  const struct {
    double omega, fi;
    bool lengths;
  } cases[] = {{5, -20, true}, {-8, 10, false}, {10, 20, false}, {3, -15, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "omega " << c.omega << ", phi " << c.fi);
    const TFacade facade(c.omega * kDegree, c.fi * kDegree, 2 * kDegree);
    const VantorLib::Testing::TImagePtr photograph = facade.Render();
    TFacadeProject project(*photograph);
    ExpectTrueToShape(facade, project, {true, true, 5e-3, 0, 5e-3, 0, c.lengths, 0, /*allLines=*/!c.lengths});
    RectificationSetupDlgLP = {};
  }
}

// A camera JPEG's nominal density is not its sensor's: the facade photographed on 10 um pixels, saved
// at 72 and 300 dpi with its lens in the EXIF data as exiftool writes it. Taking the focal length's
// millimetres as metres of the photograph fixed the focal distance 35 and 8.5 times too short; through
// the sensor's density or the 35-mm equivalent (84 mm for this 15 x 10 mm sensor) it is the camera's.
TEST(DoCmd_RectifyImage, ExifFocalLengthOfACameraJpegFixesItsFocalDistance) {
  const struct {
    uint32_t dpi;
    const char* tags;
  } rows[] = {
      {72, "-FocalLength=35 -FocalPlaneXResolution=2540 -FocalPlaneYResolution=2540 -FocalPlaneResolutionUnit=inches"},
      {300, "-FocalLength=35 -FocalLengthIn35mmFormat=84"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tags);
    TFacadeProject project(Facade().Photograph(), {row.dpi, row.tags});
    uint32_t dpi = 0;
    project.raster->GetHorzDPI(&dpi);
    ASSERT_EQ(dpi, row.dpi);
    ExpectTrueToShape(Facade(), project, {false, false, 1e-3, 0.5, 0, /*focalOption=*/1});
    RectificationSetupDlgLP = {};
    ASSERT_EQ(project.ComputedCount(), 1u);
    double focal = 0;
    Rectified(project.Computed(1)).GetFocalDist(&focal);
    EXPECT_NEAR(focal / (TFacade::kFocal * TFacade::kDpi / row.dpi), 1.0, 1e-9);
  }
}

// A copy whose tags disagree (its sensor's density makes 35 mm 3500 pixels, its 35-mm equivalent half
// as many) was resized or cropped in a way they do not tell: the focal distance is left free, a box
// says why, and the run goes on to the facade true to shape, which its four lines a direction fix.
TEST(DoCmd_RectifyImage, ExifFocalLengthLeftFreeIsSaidAndTheRunGoesOn) {
  TFacadeProject project(Facade().Photograph(), {72, "-FocalLength=35 -FocalPlaneXResolution=2540 "
                                                     "-FocalPlaneResolutionUnit=inches -FocalLengthIn35mmFormat=42"});
  ExpectTrueToShape(Facade(), project,
                    {false, false, 1e-3, 0.5, 0, /*focalOption=*/1, /*lengths=*/false, /*boxes=*/1, /*allLines=*/true});
  RectificationSetupDlgLP = {};
  EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{M(6185, {"facade.jpg"}) + "\n\n" + M(6186) + "\n" + M(6188)});
  ASSERT_EQ(project.ComputedCount(), 1u);
  double focal = 0;
  Rectified(project.Computed(1)).GetFocalDist(&focal);
  EXPECT_NEAR(focal / (TFacade::kFocal * TFacade::kDpi / 72), 1.0, 0.02);
}

// How the boxes that ask for a length say to give one, in the words of the menu and of the
// vanishing-line dialog.
std::string RealLengthHow() {
  return M(6235, {"Modify > Properties... (Alt+Return)", "Real length", "Use this length"});
}

// The box of vanishing lines that leave the proportions open where nothing was given: a length on each
// axis, or the focal distance (with more lines where an axis has fewer than four), and the way to a
// length.
std::string LevelBox(const char* fileName, int vertical, int horizontal) {
  const std::string focal = vertical < 4 || horizontal < 4 ? M(6259, {vertical, horizontal}) : M(6260);
  return M(6127, {fileName}) + "\n\n" + M(6163) + "\n" + M(6254) + "\n" + M(6255) + "\n" + focal + "\n" + RealLengthHow();
}

// Runs the command from vanishing lines and expects the box of lines that leave the proportions open,
// with its remedies and its way to a length, and no image, window or file added.
void ExpectTheLevelBoxAndNoImage(TFacadeProject& project, const char* fileName, int vertical, int horizontal) {
  const TSrcImgRectifyOutcome outcome = project.RunToABox();
  EXPECT_EQ(outcome.window, nullptr);
  EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{LevelBox(fileName, vertical, horizontal)});
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_EQ(project.rig.Window().ImgFormCount(), 0u);
  EXPECT_TRUE(FilesStartingWith(project.rig.Path("prj"), "facade_R").empty());
  RectificationSetupDlgLP = {};
}

// A long lens on a camera photograph of 72 dpi: 300 mm (35-mm equivalent) on 640 x 480 pixels of
// 0.35 mm is a focal distance of 1.88 m, beyond the default window's 1.5 m. The search held the
// camera on the window's end and the run stored the facade 3 % out of aspect. Two lines a direction,
// judged at a click's noise, leave the proportions open: the box says so and names the remedies
// (widening the window would lead there), and no image is added. (Four exact lines a direction fix them.)
TEST(DoCmd_RectifyImage, LongLensOnA72DpiPhotographAsksForLengthsOrTheFocalDistanceAndAddsNoImage) {
  Pixora::ILTRasterImageImp photograph(nullptr);
  ASSERT_EQ(photograph.CreateNew(640, 480, 24, nullptr), Fundal::kOk);
  TFacadeProject project(photograph, {72, ""});
  const VantorLib::Testing::TPlaneView view = VantorLib::Testing::CameraView(300, 72, 640, 480, 35, -25, 5);
  std::vector<VantorLib::TVantorMathCadente> segments;
  ASSERT_TRUE(VantorLib::Testing::AxisSegments(view, 2, 2, segments));
  for (const VantorLib::TVantorMathCadente& s : segments) {
    const auto pixel = [&](const T_POINT2D& p) { return T_POINT2D{p.x / view.PixelSize() + 320, p.y / view.PixelSize() + 240}; };
    AddLine(*project.source.get(), pixel(s.p1), pixel(s.p2), s.targetAngle);
  }
  ExpectTheLevelBoxAndNoImage(project, "facade.jpg", 2, 2);
}

// The same long lens on a copy resized after it was taken (its tags disagree): the box after the EXIF
// note asked for "the focal distance (from the EXIF data, ...)" that the note had just said is not
// used. It offers the image information's focal distance alone; a photo whose EXIF data give no focal
// length at all is offered both (the case above).
TEST(DoCmd_RectifyImage, AfterTheExifNoteTheRemediesOfferTheImageInformationsFocalDistanceAlone) {
  const VantorLib::Testing::TPlaneView view = VantorLib::Testing::CameraView(300, 72, 640, 480, 35, -25, 5);
  std::vector<VantorLib::TVantorMathCadente> segments;
  ASSERT_TRUE(VantorLib::Testing::AxisSegments(view, 2, 2, segments));
  for (const int32_t focalOption : {0, 1}) {
    SCOPED_TRACE(focalOption);
    Pixora::ILTRasterImageImp photograph(nullptr);
    ASSERT_EQ(photograph.CreateNew(640, 480, 24, nullptr), Fundal::kOk);
    TFacadeProject project(photograph, {72, "-FocalLength=35 -FocalPlaneXResolution=2540 "
                                            "-FocalPlaneResolutionUnit=inches -FocalLengthIn35mmFormat=42"});
    for (const VantorLib::TVantorMathCadente& s : segments) {
      const auto pixel = [&](const T_POINT2D& p) { return T_POINT2D{p.x / view.PixelSize() + 320, p.y / view.PixelSize() + 240}; };
      AddLine(*project.source.get(), pixel(s.p1), pixel(s.p2), s.targetAngle);
    }
    const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_CADENTI, 0, focalOption, {}}, 1 + focalOption);
    RectificationSetupDlgLP = {};
    EXPECT_EQ(outcome.window, nullptr);
    std::vector<std::string> boxes;
    if (focalOption == 1) boxes.push_back(M(6185, {"facade.jpg"}) + "\n\n" + M(6186) + "\n" + M(6188));
    boxes.push_back(M(6127, {"facade.jpg"}) + "\n\n" + M(6163) + "\n" + M(6254) + "\n" + M(6255) + "\n" +
                    M(6271, {2, 2}) + "\n" + RealLengthHow());
    EXPECT_EQ(project.rig.BoxTexts(), boxes);
  }
}

// Today's camera photograph at its nominal 72 dpi: a normal lens (50 mm in 35-mm terms) on 6000 x 4000
// pixels is a focal distance of 2.94 m in the photograph's units. The window of a new project (1 to
// 1500 mm until this round) held the camera at its end and the run asked to widen it; the window of a
// new project now holds it, and the lines give the camera.
TEST(ComputeRctfParms, ANewProjectsWindowHoldsANormalLensOnTwentyFourMegapixelsAt72Dpi) {
  const VantorLib::Testing::TPlaneView view = VantorLib::Testing::CameraView(50, 72, 6000, 4000, 20, -25, 3);
  Pixora::ILTRasterImageImp photograph(nullptr);
  ASSERT_EQ(photograph.CreateNew(6000, 4000, 8, nullptr), Fundal::kOk);
  TFacadeProject project(photograph, {72, ""});
  std::vector<VantorLib::TVantorMathCadente> segments;
  ASSERT_TRUE(VantorLib::Testing::AxisSegments(view, 2, 2, segments));
  const auto pixel = [&](const T_POINT2D& p) { return T_POINT2D{p.x / view.PixelSize() + 3000, p.y / view.PixelSize() + 2000}; };
  for (const VantorLib::TVantorMathCadente& s : segments) AddLine(*project.source.get(), pixel(s.p1), pixel(s.p2), s.targetAngle);
  RectificationSetupDlgLP = {RSDLG_RMODE_CADENTI, 0, 0, {}};
  VantorLib::TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof cc;
  ComputeRctfParms(project.Subject(), RSDLG_RMODE_CADENTI, cc);
  EXPECT_TRUE(project.rig.BoxTexts().empty());
  EXPECT_EQ(cc.valid, 1u);
  EXPECT_NEAR(cc.focalDist / view.focal, 1, 0.01);
  RectificationSetupDlgLP = {};
}

// A facade photographed with the camera held level (omega 0), rendered as the program's own photo
// fixtures are: its vertical lines are parallel, and every focal distance fits its 2 + 2 lines with
// another width over height. The run once stored it with whatever proportions the search came to; now,
// without known lengths, it stops with the level box and adds nothing.
TEST(DoCmd_RectifyImage, LevelFacadeWithoutLengthsShowsTheLevelBoxAndAddsNoImage) {
  constexpr double kDegree = std::numbers::pi / 180;
  const TFacade facade(0, -20 * kDegree, 2 * kDegree);
  const VantorLib::Testing::TImagePtr photograph = facade.Render();
  TFacadeProject project(*photograph);
  const std::vector<VantorLib::TVantorMathCadente> segments = facade.Segments();
  for (const size_t k : kFacadeLines)
    AddLine(*project.source.get(), PixelOfPhoto(segments[k].p1), PixelOfPhoto(segments[k].p2), segments[k].targetAngle);
  ExpectTheLevelBoxAndNoImage(project, "facade.bmp", 2, 2);
}

// The same level facades with the lengths of the lines (3 m vertical, 6 m horizontal): the rectifier's
// two axis scales, fitted to them, give the proportions the lines leave open. The markers of the
// rectified raster, where their transferred points lie, are the facade's within 1 % of their distance.
// A facade photographed square on (both directions' lines parallel) leaves its proportions open too, and
// takes them from the lengths the same way.
TEST(DoCmd_RectifyImage, LevelFacadeWithALengthInEachDirectionHasItsProportions) {
  constexpr double kDegree = std::numbers::pi / 180;
  for (const auto& [fi, kappa] : {std::pair{-20.0, 2.0}, {30.0, -1.0}, {0.0, 2.0}}) {
    SCOPED_TRACE(testing::Message() << "phi " << fi << ", kappa " << kappa);
    const TFacade facade(0, fi * kDegree, kappa * kDegree);
    const VantorLib::Testing::TImagePtr photograph = facade.Render();
    TFacadeProject project(*photograph);
    ExpectTrueToShape(facade, project, {false, false, 5e-3, 0.5, 0.01, 0, /*lengths=*/true});
    EXPECT_TRUE(project.rig.BoxTexts().empty());
    RectificationSetupDlgLP = {};
  }
}

// A fixed focal distance four times the truth and the facade's 2 + 2 lines, which fix their own: the
// search once answered 0 with the facade far out of aspect. The box names both focal distances and
// where the wrong one came from, and no image is added. From the EXIF data it names the tags and what
// to check; it once blamed a resized or cropped copy on every photo, and now names one only where the
// pixels differ from the frame the tags describe (here a copy of half the written 3000 x 2000, its
// focal distance typed in the image information). From the image information (typed, or stored from
// the EXIF data) it once blamed the tags too, though a newcomer types the lens's millimetres there: it
// says the field's units, 35-mm terms of both values, and where to correct it. The facade photograph
// is 1500 x 1000 pixels at 2540 dpi, where its 35 mm lens is 84 mm in 35-mm terms.
TEST(DoCmd_RectifyImage, FixedFocalDistanceTheLinesContradictNamesBothAndAddsNoImage) {
  const std::string file = "-FocalLength=140 -FocalPlaneXResolution=2540 -FocalPlaneResolutionUnit=inches";
  const std::string halved = "-FocalLength=35 -ExifImageWidth=3000 -ExifImageHeight=2000";
  const struct {
    const char* name;
    int32_t option;
    TPhotoFile photo;
    const char* fileName;
    std::string (*why)(); // the messages are there once the project is
  } rows[] = {
      {"EXIF data", 1, {2540, file}, "facade.jpg", [] {
         return M(6166, {M(6167), 140.0, 35.0}) + "\n" + M(22724, {"2540", 140.0, 336.0, 84.0}) + "\n" +
                M(6268, {"FocalLength, FocalPlaneXResolution", "Compute it", "Focal distance"});
       }},
      {"image information", 2, {}, "facade.bmp", [] {
         return M(6166, {M(6168), 140.0, 35.0}) + "\n" + M(6237, {"2540", 140.0, 336.0, 84.0}) + "\n" +
                M(6234, {"Image > Image information... (Ctrl+I)", "Compute it", "Focal distance"});
       }},
      {"image information of a resized copy", 2, {2540, halved}, "facade.jpg", [] {
         return M(6166, {M(6168), 140.0, 35.0}) + "\n" + M(6269) + "\n" + M(6237, {"2540", 140.0, 336.0, 84.0}) + "\n" +
                M(6234, {"Image > Image information... (Ctrl+I)", "Compute it", "Focal distance"});
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TFacadeProject project(Facade().Photograph(), row.photo);
    const std::vector<VantorLib::TVantorMathCadente> segments = Facade().Segments();
    for (const size_t k : kFacadeLines)
      AddLine(*project.source.get(), PixelOfPhoto(segments[k].p1), PixelOfPhoto(segments[k].p2), segments[k].targetAngle);
    VantorLib::VantorImageInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(project.source->GetImageInfo(&info), Fundal::kOk);
    info.focalDist = 4 * TFacade::kFocal;
    ASSERT_EQ(project.source->SetImageInfo(&info), Fundal::kOk);
    RectificationSetupDlgLP = {RSDLG_RMODE_CADENTI, 0, row.option, {}};
    project.rig.dialogs.ExpectDialog<TRectificationSetupDlg>(AcceptRectificationSetup);
    project.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    const TSrcImgRectifyOutcome outcome = RunSrcImgRectification(project.Subject());
    EXPECT_EQ(outcome.window, nullptr);
    EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{M(6127, {row.fileName}) + "\n\n" + row.why()});
    EXPECT_EQ(project.ComputedCount(), 0u);
    EXPECT_EQ(project.rig.Window().ImgFormCount(), 0u);
    EXPECT_TRUE(FilesStartingWith(project.rig.Path("prj"), "facade_R").empty());
    RectificationSetupDlgLP = {};
  }
}

// A level facade taken with a long lens (300 mm in 35-mm terms) on a 640 x 480 photo of 72 dpi, its
// true focal distance given (the EXIF 35-mm equivalent alone, or typed in the image information), its
// 2 + 2 lines clicked on whole pixels: they still leave the proportions open within a pixel of noise.
// The box once asked for "the focal distance" just given; it now says which one was used and where it
// came from, and offers what was not given: a length on each axis, or four lines or more in each
// direction. With 4 + 4 lines and the focal distance, the facade rectifies.
TEST(DoCmd_RectifyImage, AFocalDistanceGivenIsNamedAndNotAskedForAgain) {
  const VantorLib::Testing::TPlaneView view = VantorLib::Testing::CameraView(300, 72, 640, 480, 0, -25, 5);
  // 288 mm over the 43.27 mm diagonal of 35-mm film is the view's focal distance over its diagonal.
  const double exifFocal = 288 / std::hypot(36.0, 24.0) * std::hypot(640, 480) * 0.0254 / 72;
  const struct {
    const char* name;
    int32_t option;
    const char* tags;
    int lines;
    double focal; // metres
    uint32_t source;
  } rows[] = {
      {"the EXIF 35-mm equivalent alone", 1, "-FocalLengthIn35mmFormat=288", 2, exifFocal, 6253},
      {"the image information", 2, "", 2, view.focal, 6252},
      {"the image information, 4 + 4 lines", 2, "", 4, view.focal, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pixora::ILTRasterImageImp photograph(nullptr);
    ASSERT_EQ(photograph.CreateNew(640, 480, 24, nullptr), Fundal::kOk);
    TFacadeProject project(photograph, {72, row.tags});
    std::vector<VantorLib::TVantorMathCadente> segments;
    ASSERT_TRUE(VantorLib::Testing::AxisSegments(view, row.lines, row.lines, segments));
    const auto pixel = [&](const T_POINT2D& p) {
      return T_POINT2D{std::round(p.x / view.PixelSize() + 320), std::round(p.y / view.PixelSize() + 240)};
    };
    for (const VantorLib::TVantorMathCadente& s : segments) AddLine(*project.source.get(), pixel(s.p1), pixel(s.p2), s.targetAngle);
    VantorLib::VantorImageInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(project.source->GetImageInfo(&info), Fundal::kOk);
    if (row.option == 2) info.focalDist = row.focal;
    ASSERT_EQ(project.source->SetImageInfo(&info), Fundal::kOk);
    const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_CADENTI, 0, row.option, {}}, row.source != 0 ? 1 : 0);
    RectificationSetupDlgLP = {};
    if (row.source == 0) {
      EXPECT_NE(outcome.window, nullptr);
      EXPECT_TRUE(project.rig.BoxTexts().empty());
      continue;
    }
    EXPECT_EQ(outcome.window, nullptr);
    EXPECT_EQ(project.rig.BoxTexts(),
              std::vector<std::string>{M(6127, {"facade.jpg"}) + "\n\n" + M(6163) + "\n" +
                                       M(6250, {row.focal * 1000, FocalLength35mm(row.focal, 72, 72, 640, 480), M(row.source)}) +
                                       "\n" + M(6254) + "\n" + M(6255) + "\n" + M(6258, {2, 2}) + "\n" + RealLengthHow()});
    EXPECT_EQ(project.ComputedCount(), 0u);
  }
}

// The facade's camera (35 mm) searched in a window that ends at 20 mm, as a project's stored window may
// end short of a photograph's focal distance: the search holds the camera at that end, where cameras
// beyond it explain the lines better. The box names the window, that end, the focal distance the lines
// call for and how to widen the window in the search parameters; no image is added.
TEST(DoCmd_RectifyImage, AWindowHoldingTheCameraAtItsEndIsNamedWithTheWayToWidenIt) {
  TFacadeProject project;
  project.AddFacadeLines();
  VantorLib::VantorRctfISearchParms search = VantorLib::DefaultRctfISearchParms();
  search.focalMax = 0.02, search.reserved = search.focalMax - search.focalMin, search.focalStep = 0.002;
  ASSERT_EQ(project.rig.Project().SetRctfISearchParms(&search), Fundal::kOk);
  const TSrcImgRectifyOutcome outcome = project.RunToABox();
  EXPECT_EQ(outcome.window, nullptr);
  ASSERT_EQ(project.rig.BoxTexts().size(), 1u);
  const std::string box = project.rig.BoxTexts()[0];
  const std::string end = M(6127, {"facade.bmp"}) + "\n\n" + M(6262, {1.0, 20.0}) + "\n";
  EXPECT_EQ(box.substr(0, end.size()), end) << box;
  const std::string widen = "\n" + M(6265, {"Compute > Rectify image... (Ctrl+R)", "Parameters...", "Largest focal distance", 204000.0}) +
                            "\n" + M(6267);
  EXPECT_TRUE(box.ends_with(widen)) << box;
  const std::string callFor = M(6263, {35.0});
  EXPECT_NE(box.find(callFor.substr(0, callFor.find("35"))), std::string::npos) << box;
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_TRUE(FilesStartingWith(project.rig.Path("prj"), "facade_R").empty());
  RectificationSetupDlgLP = {};
}

// A photo whose EXIF data give no focal distance of it: every remedy that gives the focal distance
// names the image information's alone (the lines leaving the proportions open, with few lines and with
// four a direction; the window that cannot widen below 1 mm; the window's other ends).
TEST(SearchFailureText, WithoutAFocalDistanceFromTheExifDataTheImageInformationsAlone) {
  const TProjectWindowRig rig; // the program's messages and menus
  TSearchAnswer answer{};
  answer.frame = {{750, 500}, 72, 72, 1500, 1000};
  answer.exifNotUsable = true;
  answer.focalMin = 0.001;
  answer.focalMax = 30.0;
  answer.estimate = 0.0005;
  const std::string head = M(6127, {"f.jpg"}) + "\n\n";
  answer.code = VantorLib::kOrientationFocalOpen;
  answer.verticalLines = answer.horizontalLines = 2;
  EXPECT_NE(SearchFailureText(answer, true, "f.jpg").find("\n" + M(6271, {2, 2}) + "\n"), std::string::npos);
  answer.verticalLines = answer.horizontalLines = 4;
  EXPECT_NE(SearchFailureText(answer, true, "f.jpg").find("\n" + M(6272) + "\n"), std::string::npos);
  answer.code = Fundal::kFailed;
  answer.onWindowEnd = true;
  answer.found = 0.001;
  EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"), head + M(6261, {1.0, 30000.0}) + "\n" + M(6263, {0.5}) + "\n" + M(6273));
  answer.found = 30.0;
  answer.estimate = 12.0;
  EXPECT_EQ(SearchFailureText(answer, true, "f.jpg").substr(SearchFailureText(answer, true, "f.jpg").rfind('\n') + 1),
            M(6274));
}

// The boxes of the search's answers against what the run was given, a table over where the focal
// distance came from (nothing, the EXIF data through the sensor's density, the EXIF 35-mm equivalent
// alone, the image information) and the answers (the proportions left open with 2 + 2 lines and no
// length, with 4 + 4 lines and a vertical length; the focal distance contradicted, on a photo whose
// pixels are its tags' frame and on one they are not; the window holding the camera at either end;
// no real camera; lines no camera explains). A box never asks for the focal distance just given: it
// names it and its source, and offers only what was not given yet. The photograph: 1500 x 1000 pixels
// at 72 dpi, where 2 m are 136 mm in 35-mm terms.
TEST(SearchFailureText, NamesWhatTheRunWasGivenAndOffersOnlyWhatWasNot) {
  const TProjectWindowRig rig; // the program's messages and menus
  const TPhotoFrame photo{{750, 500}, 72, 72, 1500, 1000};
  const double equivalent = FocalLength35mm(2.0, 72, 72, 1500, 1000);
  const std::string how = RealLengthHow(), path = "Compute > Rectify image... (Ctrl+R)";
  const struct {
    const char* name;
    TFocalGiven focal;
    std::string used; // the level box's sentence on the focal distance used
  } sources[] = {
      {"nothing", {}, ""},
      {"EXIF density", {2.0, TFocalSource::kExif, "FocalLength, FocalPlaneXResolution"},
       M(6250, {2000.0, equivalent, M(6251, {"FocalLength, FocalPlaneXResolution"})})},
      {"EXIF equivalent alone", {2.0, TFocalSource::kExif, "FocalLengthIn35mmFormat"}, M(6250, {2000.0, equivalent, M(6253)})},
      {"image information", {2.0, TFocalSource::kInfo, ""}, M(6250, {2000.0, equivalent, M(6252)})},
  };
  for (const auto& source : sources) {
    SCOPED_TRACE(source.name);
    const bool given = source.focal.metres > 0;
    TSearchAnswer answer{};
    answer.focal = source.focal;
    answer.frame = photo;
    answer.focalMin = given ? 2.0 : 0.001;
    answer.focalMax = given ? 2.0 : 30.0;
    answer.found = given ? 2.0 : 1.2;
    answer.estimate = 3.5;
    const std::string head = M(6127, {"f.jpg"}) + "\n\n";
    const std::string usedLine = given ? source.used + "\n" : "";

    // Open, 2 + 2 lines, no length: a length on each axis, more lines with the focal distance given, the
    // focal distance (and more lines) where none was.
    answer.code = VantorLib::kOrientationFocalOpen;
    answer.verticalLines = answer.horizontalLines = 2;
    EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"),
              head + M(6163) + "\n" + usedLine + M(6254) + "\n" + M(6255) + "\n" + (given ? M(6258, {2, 2}) : M(6259, {2, 2})) +
                  "\n" + how);
    // Open, 4 + 4 lines and a vertical length: a horizontal length; the focal distance only where none was.
    answer.verticalLines = answer.horizontalLines = 4;
    answer.verticalLength = true;
    EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"),
              head + M(6163) + "\n" + usedLine + M(6254) + "\n" + M(6256) + (given ? "" : "\n" + M(6260)) + "\n" + how);
    answer.verticalLength = false, answer.horizontalLength = true;
    EXPECT_NE(SearchFailureText(answer, true, "f.jpg").find("\n" + M(6257) + "\n"), std::string::npos);
    answer.horizontalLength = false;

    // Contradicted: only a fixed focal distance can be.
    if (given) {
      answer.code = VantorLib::kOrientationFocalContradicted;
      const bool exif = source.focal.source == TFocalSource::kExif;
      const std::string both = M(6166, {M(exif ? 6167 : 6168), 2000.0, 3500.0});
      const std::string lens = M(22724, {"72", 2000.0, equivalent, FocalLength35mm(3.5, 72, 72, 1500, 1000)}) + "\n";
      const std::string check = exif ? lens + M(6268, {source.focal.exifTags, "Compute it", "Focal distance"})
                                      : M(6237, {"72", 2000.0, equivalent, FocalLength35mm(3.5, 72, 72, 1500, 1000)}) + "\n" +
                                            M(6234, {"Image > Image information... (Ctrl+I)", "Compute it", "Focal distance"});
      EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"), head + both + "\n" + check);
      answer.frameChanged = true;
      EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"), head + both + "\n" + M(6269) + "\n" + check);
      answer.frameChanged = false;
      // Control points: the EXIF millimetres are given in the lens's terms too.
      const std::string byPoints = SearchFailureText(answer, false, "f.jpg");
      EXPECT_EQ(byPoints.find(lens) != std::string::npos, exif) << byPoints;
      // Points that agree with the focal distance given, whose image it puts out of the room their clicks
      // leave: both values, and the two figures of the image.
      answer.imageApart = 0.096, answer.imageRoom = 0.021, answer.roomNoisePx = 1.19;
      EXPECT_EQ(SearchFailureText(answer, false, "f.jpg"),
                M(6137, {"f.jpg"}) + "\n\n" + M(23200, {M(exif ? 6167 : 6168), 2000.0, 3500.0, "9.6 %", "2.1 %", "1.2"}) +
                    byPoints.substr(byPoints.find('\n', byPoints.find("\n\n") + 2)))
          << byPoints;
      // Figures past the whole object are no share a user reads: "3,651.9 %" became "> 100 %".
      answer.imageApart = 36.519, answer.imageRoom = 33.934;
      EXPECT_NE(SearchFailureText(answer, false, "f.jpg").find(M(23200, {M(exif ? 6167 : 6168), 2000.0, 3500.0, "> 100 %",
                                                                          "> 100 %", "1.2"})),
                std::string::npos);
      answer.imageApart = answer.imageRoom = answer.roomNoisePx = 0;
      continue; // a fixed focal distance has no window to end
    }

    // The window's ends: the window, the lines' own focal distance where it lies beyond, how to widen it.
    answer.code = Fundal::kFailed;
    answer.onWindowEnd = true;
    answer.found = 30.0;
    answer.estimate = 45.0;
    EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"),
              head + M(6262, {1.0, 30000.0}) + "\n" + M(6263, {45000.0}) + "\n" +
                  M(6265, {path, "Parameters...", "Largest focal distance", 204000.0}) + "\n" + M(6267));
    answer.estimate = 12.0; // within the window: not named
    EXPECT_EQ(SearchFailureText(answer, false, "f.jpg"),
              M(6137, {"f.jpg"}) + "\n\n" + M(6262, {1.0, 30000.0}) + "\n" +
                  M(6265, {path, "Parameters...", "Largest focal distance", 204000.0}) + "\n" + M(6267));
    answer.found = answer.focalMin = 0.005;
    answer.estimate = 0.002;
    EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"),
              head + M(6261, {5.0, 30000.0}) + "\n" + M(6263, {2.0}) + "\n" +
                  M(6264, {path, "Parameters...", "Smallest focal distance"}) + "\n" + M(6267));
    answer.found = answer.focalMin = 0.001; // the least the search parameters take
    answer.estimate = 0.0005;
    EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"), head + M(6261, {1.0, 30000.0}) + "\n" + M(6263, {0.5}) + "\n" + M(6266));

    // Another failure at no window's end: the lines disagree; no real camera.
    answer.onWindowEnd = false;
    EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"),
              head + M(6172) + "\n" + M(6129) + "\n" + M(6130) + "\n" + M(6131));
    answer.code = VantorLib::kOrientationNoRealCamera;
    EXPECT_EQ(SearchFailureText(answer, true, "f.jpg"), head + M(6170) + "\n" + M(6171));
  }
}

// The typed framing parameters without a focal distance (as the program starts: nothing typed) once
// rectified with a camera nobody gave and stored a plain copy of the photo as a success.
TEST(DoCmd_RectifyImage, TypedFramingWithoutAFocalDistanceAsksForItAndAddsNoImage) {
  for (const double focal : {0.0, -0.035, static_cast<double>(NAN)}) {
    SCOPED_TRACE(focal);
    TFacadeProject project;
    const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PARMS3D, 0, 0, {0.2, -0.3, 0.1, focal}}, 1);
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.window, nullptr);
    EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{M(6189, {"facade.bmp"}) + "\n\n" + M(6190)});
    EXPECT_EQ(project.rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONERROR);
    EXPECT_EQ(project.ComputedCount(), 0u);
    EXPECT_EQ(project.rig.Window().ImgFormCount(), 0u);
    EXPECT_TRUE(FilesStartingWith(project.rig.Path("prj"), "facade_R").empty());
  }
  RectificationSetupDlgLP = {};
}

// Five points of the facade with their object coordinates; one more far off its mark is left out.
void AddFiveFacadePointsAndOneLeftOut(VantorLib::IVantorSrcImage& source) {
  const Eigen::Vector2d facadePoints[] = {{-2.5, -1.5}, {2.5, -1.5}, {2.5, 1.5}, {-2.5, 1.5}, {0.5, 0.2}};
  for (int k = 0; k < 5; ++k) {
    const Eigen::Vector2d at = Facade().hit + facadePoints[k];
    AddPoint(source, PointCode(k).c_str(), Facade().Pixel(at.x(), at.y()), {facadePoints[k].x(), facadePoints[k].y(), 0});
  }
  AddPoint(source, "X", {10, 10}, {40, -30, 0}, VantorLib::kGCPointNotUsed);
}

// The rectified image's point `index` left out of the computations, as the user leaves it out.
void LeaveOutRectifiedPoint(VantorLib::IVantorRectifiedImage& rectified, uint32_t index) {
  VantorLib::VantorRctfdGCPoint point{};
  point.size = sizeof point;
  ASSERT_EQ(rectified.GetGCPoint(index, &point), Fundal::kOk);
  point.flags |= VantorLib::kGCPointNotUsed;
  ASSERT_EQ(rectified.SetGCPoint(index, &point), Fundal::kOk);
}

TEST(DoCmd_RectifyImage, ControlPointsGiveTheFacadesCamera) {
  TFacadeProject project;
  AddFiveFacadePointsAndOneLeftOut(*project.source.get());
  EXPECT_TRUE(MainForm->statusBar()->currentMessage().isEmpty());
  const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PUNTI_ITER, 0, 0, {}});
  ASSERT_EQ(outcome.result, Fundal::kOk);
  EXPECT_TRUE(project.rig.BoxTexts().empty());
  // The points' metres reach the image only through Georeference: the status line says so, and how far a
  // click may move the image's proportions over the points.
  const std::string status = MainForm->statusBar()->currentMessage().toStdString();
  const std::string statement = GetAppMessage(22718).substr(0, GetAppMessage(22718).find('%'));
  // The statement first: the line is cut at the window's edge, and it used to follow the long step.
  EXPECT_EQ(status.substr(0, statement.size()), statement);
  const std::size_t step = status.find(M(6191));
  ASSERT_NE(step, std::string::npos);
  EXPECT_EQ(status.size(), step + M(6191).size());
  EXPECT_EQ(MainForm->statusBar()->toolTip().toStdString(), status);
  // The statement whole on the line of the narrowest main window users have, 768 pixels.
  const QFontMetrics metrics(MainForm->statusBar()->font());
  EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(status.substr(0, step - 1))), 740) << status;
  const auto computed = project.Computed(outcome.cmpId);
  VantorLib::IVantorRectifiedImage& rectified = Rectified(computed);
  double omega = 0, fi = 0, kappa = 0;
  rectified.GetOmega(&omega), rectified.GetFi(&fi), rectified.GetKappa(&kappa);
  EXPECT_NEAR(omega, Facade().omega, 2e-3);
  EXPECT_NEAR(fi, Facade().fi, 2e-3);
  EXPECT_NEAR(kappa, Facade().kappa, 2e-3);
  // Every point is transferred, the one left out of the computation too; those the camera was computed
  // with are carried, where its map put them, the other is not (no click either, but unjudged).
  uint32_t count = 0;
  rectified.GetGCPointCount(&count);
  EXPECT_EQ(count, 6u);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(rectified.GetGCPoint(k, &point), Fundal::kOk);
    EXPECT_EQ((point.flags & VantorLib::kGCPointCarried) != 0, k < 5) << k;
  }
  // Framed by them, the far-off point left out as the user leaves it out, the page states what the
  // rectification stated: the wizard takes the window's figure.
  LeaveOutRectifiedPoint(rectified, 5);
  auto* window = dynamic_cast<TRectifiedImageForm*>(outcome.window);
  ASSERT_NE(window, nullptr);
  TGeoRefWizardDlg wizard(nullptr, &rectified, window->ImageRaster());
  wizard.SetRectificationFigure({status.substr(0, step - 1), {}});
  wizard.show();
  for (const char* control : {"Main_Kind_PtAbs", "NextBtn", "NextBtn"}) VantorTesting::DlgClick(wizard, control);
  ASSERT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESOK"))
      << wizard.findChild<QLabel*>(QStringLiteral("PG_GEOREFBTPT_RESBAD_Reason"))->text().toStdString();
  const QString note = wizard.findChild<QLabel*>(QStringLiteral("PG_GEOREFBTPT_RESOK_Checks"))->text();
  EXPECT_TRUE(note.endsWith(QString::fromStdString(M(23251, {status.substr(0, step - 1)})))) << note.toStdString();
  EXPECT_TRUE(note.contains(QString::fromStdString(GetAppMessage(23250).substr(0, 40)))) << note.toStdString();
  wizard.done(2);
}

// The facade rectified by five control points, the status line it leaves and the figure that line states
// (empty where it names none), and one point the image carries then left out of the framing.
TSrcImgRectifyOutcome RectifyByFivePointsLeavingOneOut(TFacadeProject& project, std::string& status,
                                                       std::string& figure) {
  AddFiveFacadePointsAndOneLeftOut(*project.source.get());
  const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PUNTI_ITER, 0, 0, {}});
  if (outcome.result != Fundal::kOk) return outcome;
  status = MainForm->statusBar()->currentMessage().toStdString();
  const std::size_t step = status.find(M(6191));
  figure = step != std::string::npos && step > 0 ? status.substr(0, step - 1) : std::string();
  const auto computed = project.Computed(outcome.cmpId);
  LeaveOutRectifiedPoint(Rectified(computed), 5);
  return outcome;
}

// What the image's window opened from the project shows: the status line, and the note of the framing's
// result page as its Georeference shows it (each line apart); the window is closed again.
struct TOpenedAndFramed {
  std::string status;
  std::string note;
};
TOpenedAndFramed OpenedAndFramed(TFacadeProject& project, int64_t cmpId) {
  TProjectFormImp& form = project.rig.Window();
  TOpenedAndFramed said;
  auto* window = dynamic_cast<TRectifiedImageForm*>(form.OpenCmpImageForm(project.srcId, cmpId));
  EXPECT_NE(window, nullptr);
  if (window == nullptr) return said;
  said.status = MainForm->statusBar()->currentMessage().toStdString();
  project.rig.dialogs.ExpectRunModal([&](QDialog& dialog) {
    auto& wizard = dynamic_cast<TGeoRefWizardDlg&>(dialog);
    wizard.show();
    for (const char* control : {"Main_Kind_PtAbs", "NextBtn", "NextBtn"}) VantorTesting::DlgClick(wizard, control);
    EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESOK"));
    said.note = wizard.findChild<QLabel*>(QStringLiteral("PG_GEOREFBTPT_RESOK_Checks"))->text().toStdString();
    return 2;
  });
  window->DoCmd_GeoRef();
  form.CloseThisForm(window);
  return said;
}

std::string LastLine(const std::string& note) { return note.substr(note.rfind('\n') + 1); }

// The framing by the points the image was rectified with states what the rectification fixed from the
// project window, whichever window of the image runs it: one opened again after the rectification's own
// was closed (before, the figure went with that window), in the language in force when the page shows;
// once the image is removed, the project holds nothing of it.
TEST(DoCmd_RectifyImage, TheFramingStatesTheRectificationsFigureInAWindowOpenedAgain) {
  TFacadeProject project;
  std::string status, figure;
  const TSrcImgRectifyOutcome outcome = RectifyByFivePointsLeavingOneOut(project, status, figure);
  ASSERT_EQ(outcome.result, Fundal::kOk);
  ASSERT_FALSE(figure.empty());
  TProjectFormImp& form = project.rig.Window();
  form.CloseThisForm(outcome.window);
  EXPECT_EQ(LastLine(OpenedAndFramed(project, outcome.cmpId).note), M(23251, {figure}));
  {
    // Another language: the line and the figure in it are that language's.
    const VantorTesting::TIdTextLoader ids;
    const std::string line = LastLine(OpenedAndFramed(project, outcome.cmpId).note);
    EXPECT_TRUE(line.starts_with("#23251 #22718 ")) << line;
  }
  project.rig.Select({project.srcId, outcome.cmpId});
  project.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  form.DoCmd_DelSelPrjItem();
  EXPECT_EQ(form.RectificationFigure(project.srcId, outcome.cmpId).figure, "");
}

// The project saved and opened again: the image's window opened again shows the status line the
// rectification showed, and its framing states the rectification's figure, both as the project file kept
// them; with a control point moved since, the status line says no figure and the page says why it no
// longer holds.
TEST(DoCmd_RectifyImage, TheFramingStatesTheRectificationsFigureInAProjectOpenedAgain) {
  TFacadeProject project;
  std::string status, figure;
  const TSrcImgRectifyOutcome outcome = RectifyByFivePointsLeavingOneOut(project, status, figure);
  ASSERT_EQ(outcome.result, Fundal::kOk);
  ASSERT_FALSE(figure.empty());
  ASSERT_EQ(project.rig.Window().SavePrj(false), 1);
  project.Reopen();
  TProjectFormImp& form = project.rig.Window();

  const auto [line, note] = OpenedAndFramed(project, outcome.cmpId);
  EXPECT_EQ(line, status);
  EXPECT_EQ(LastLine(note), M(23251, {figure})) << note;
  // A control point moved 15 pixels on the photo since: the points make another camera than the image's.
  VantorLib::VantorSrcGCPoint point{};
  point.size = sizeof point;
  ASSERT_EQ(project.source->GetGCPoint(0, &point), Fundal::kOk);
  point.photoPt.x += 15;
  ASSERT_EQ(project.source->SetGCPoint(0, &point), Fundal::kOk);
  const auto [movedLine, movedNote] = OpenedAndFramed(project, outcome.cmpId);
  EXPECT_EQ(movedLine, M(6191));
  EXPECT_EQ(movedNote.find(M(23251, {""}).substr(0, 20)), std::string::npos) << movedNote;
  EXPECT_EQ(LastLine(movedNote), M(23270, {std::string(point.code)})) << movedNote;
  EXPECT_EQ(form.RectificationFigure(project.srcId, outcome.cmpId).figure, "");
}

// `count` control points at random on the facade (seeded by the count), clicked to the whole pixel,
// with object coordinates of a survey; their places on the facade, in order.
std::vector<Eigen::Vector2d> AddFacadePoints(VantorLib::IVantorSrcImage& source, uint32_t count) {
  const T_POINT2D kSurvey{352.418, 17.236}; // metres
  std::mt19937 random(count);
  std::uniform_real_distribution<double> across(-3.2, 3.2), up(-2.0, 2.0);
  std::vector<Eigen::Vector2d> object;
  while (object.size() < count) {
    const Eigen::Vector2d at(across(random), up(random));
    const Eigen::Vector2d onFacade = Facade().hit + at;
    const T_POINT2D pixel = Facade().Pixel(onFacade.x(), onFacade.y());
    if (!(pixel.x > 20 && pixel.x < TFacade::kWidth - 20 && pixel.y > 20 && pixel.y < TFacade::kHeight - 20)) continue;
    AddPoint(source, PointCode(object.size()).c_str(), {std::round(pixel.x), std::round(pixel.y)},
             {kSurvey.x + at.x(), kSurvey.y + at.y(), 0});
    object.push_back(at);
  }
  return object;
}

// The image information's focal distance (for the set-up's focal option 2): the camera's by default.
void GiveTheFacadesFocalDistance(VantorLib::IVantorSrcImage& source, double metres = TFacade::kFocal) {
  VantorLib::VantorImageInfo info{};
  info.size = sizeof info;
  ASSERT_EQ(source.GetImageInfo(&info), Fundal::kOk);
  info.focalDist = metres;
  ASSERT_EQ(source.SetImageInfo(&info), Fundal::kOk);
}

// The status line's figure: what precedes the rectification's step (empty where it states none).
std::string FigureOfStatus(const std::string& status) {
  const std::size_t step = status.find(M(6191));
  return step != std::string::npos && step > 0 ? status.substr(0, step - 1) : std::string();
}

// Views rectified by control points through the program's own run, each saved, closed and opened again
// three times through the main window: the status line and the framing page state the run's figure and
// words exactly, as the project file kept them (before, they were judged again from the photo, and a view
// whose focal distance was searched could come back stated as given, or a given one at another figure).
// A point moved after the run: the page says the figure no longer holds, and why.
TEST(DoCmd_RectifyImage, TheRunsFigureAndWordsComeBackExactlyAfterEveryReopening) {
  const std::vector<Eigen::Vector2d> twoRows = {{-2.5, -1.5}, {0, -1.5}, {2.5, -1.5}, {-2.5, 1.5}, {0, 1.5}, {2.5, 1.5}};
  const std::vector<Eigen::Vector2d> spread = {{-2.5, -1.5}, {2.4, -1.4}, {2.5, 1.5}, {-2.3, 1.4}, {0.5, 0.2}, {-0.9, -0.4}};
  const auto first = [](const std::vector<Eigen::Vector2d>& at, size_t n) {
    return std::vector<Eigen::Vector2d>(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(n));
  };
  const struct {
    const char* name;
    std::vector<Eigen::Vector2d> at;  // on the facade, metres from its centre
    double clickPx;                   // how far each is clicked off its pixel (seeded)
    bool focalGiven;                  // the image information's (the set-up's option 2), else searched
  } views[] = {
      {"two rows of 6, searched", twoRows, 0.5, false},
      {"two rows of 6, given", twoRows, 0.5, true},
      {"two rows of 6 clicked 1.5 px, searched", twoRows, 1.5, false},
      {"two rows of 6 clicked 1.5 px, given", twoRows, 1.5, true},
      {"4 spread, searched", first(spread, 4), 0.5, false},
      {"4 spread, given", first(spread, 4), 0.5, true},
      {"5 spread, given", first(spread, 5), 1.0, true},
      {"6 spread, searched", spread, 1.0, false},
  };
  for (const auto& view : views) {
    SCOPED_TRACE(view.name);
    TFacadeProject project;
    std::mt19937 random(static_cast<unsigned>(view.at.size() * 10 + view.clickPx * 2));
    std::uniform_real_distribution<double> click(-view.clickPx, view.clickPx);
    for (size_t k = 0; k < view.at.size(); ++k) {
      const Eigen::Vector2d on = Facade().hit + view.at[k];
      const T_POINT2D pixel = Facade().Pixel(on.x(), on.y());
      AddPoint(*project.source.get(), PointCode(k).c_str(), {pixel.x + click(random), pixel.y + click(random)},
               {352.418 + view.at[k].x(), 17.236 + view.at[k].y(), 0});
    }
    if (view.focalGiven) GiveTheFacadesFocalDistance(*project.source.get());
    const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PUNTI_ITER, 0, view.focalGiven ? 2 : 0, {}});
    ASSERT_EQ(outcome.result, Fundal::kOk) << (project.rig.BoxTexts().empty() ? "" : project.rig.BoxTexts()[0]);
    const std::string status = MainForm->statusBar()->currentMessage().toStdString();
    const std::string figure = FigureOfStatus(status);
    // The run's own words: a focal distance given says how far it moves the image, a searched one does not.
    const uint32_t words = view.focalGiven ? 23203 : 22718;
    ASSERT_EQ(figure.substr(0, 12), GetAppMessage(words).substr(0, 12)) << figure;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(project.rig.Window().SavePrj(false), 1);
      project.Reopen();
      const auto [line, note] = OpenedAndFramed(project, outcome.cmpId);
      EXPECT_EQ(line, status);
      EXPECT_EQ(LastLine(note), M(23251, {figure})) << note;
      EXPECT_NE(project.rig.Project().CheckModified(), Fundal::kOk);  // read as it was kept
    }
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(project.source->GetGCPoint(1, &point), Fundal::kOk);
    point.photoPt.y -= 2;
    ASSERT_EQ(project.source->SetGCPoint(1, &point), Fundal::kOk);
    const auto [movedLine, movedNote] = OpenedAndFramed(project, outcome.cmpId);
    EXPECT_EQ(movedLine, M(6191));
    EXPECT_EQ(LastLine(movedNote), M(23270, {PointCode(1)})) << movedNote;
  }
  RectificationSetupDlgLP = {};
}

// Within one session the figure kept is dropped while its ground differs from the run's, the page naming
// why (before, the figure held by the project window was stated after the points moved); put back as it
// was, the ground is the run's again and so is the figure.
TEST(DoCmd_RectifyImage, AKeptFigureIsNotStatedWhileItsGroundDiffersAndSaysWhy) {
  TFacadeProject project;
  std::string status, figure;
  const TSrcImgRectifyOutcome outcome = RectifyByFivePointsLeavingOneOut(project, status, figure);
  ASSERT_EQ(outcome.result, Fundal::kOk);
  ASSERT_FALSE(figure.empty());
  project.rig.Window().CloseThisForm(outcome.window);
  VantorLib::IVantorSrcImage& source = *project.source.get();
  VantorLib::VantorImageInfo info{};
  info.size = sizeof info;
  ASSERT_EQ(source.GetImageInfo(&info), Fundal::kOk);
  const double runFocal = info.focalDist;
  const auto editPoint = [&](uint32_t index, const std::function<void(VantorLib::VantorSrcGCPoint&)>& edit) {
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(source.GetGCPoint(index, &point), Fundal::kOk);
    edit(point);
    ASSERT_EQ(source.SetGCPoint(index, &point), Fundal::kOk);
  };
  const struct {
    const char* name;
    std::function<void()> change, back;
    std::string says;
  } rows[] = {
      {"a point moved", [&] { editPoint(2, [](auto& p) { p.photoPt.x += 0.25; }); },
       [&] { editPoint(2, [](auto& p) { p.photoPt.x -= 0.25; }); }, M(23270, {PointCode(2)})},
      {"a point given another X", [&] { editPoint(0, [](auto& p) { p.objPt.x += 0.01; }); },
       [&] { editPoint(0, [](auto& p) { p.objPt.x -= 0.01; }); }, M(23271, {PointCode(0)})},
      {"a point left out of the computations", [&] { editPoint(3, [](auto& p) { p.flags |= VantorLib::kGCPointNotUsed; }); },
       [&] { editPoint(3, [](auto& p) { p.flags &= ~VantorLib::kGCPointNotUsed; }); }, M(23272, {PointCode(3)})},
      {"the optical axis moved",
       [&] {
         T_POINT2D axis{};
         source.GetOpticalAxis(&axis);
         axis.y += 1;
         source.SetOpticalAxis(&axis);
       },
       [&] {
         T_POINT2D axis{};
         source.GetOpticalAxis(&axis);
         axis.y -= 1;
         source.SetOpticalAxis(&axis);
       },
       M(23273)},
      {"the photo's focal distance typed", [&] { GiveTheFacadesFocalDistance(source, 0.05); },
       [&] { GiveTheFacadesFocalDistance(source, runFocal); }, M(23273)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    const auto [line, note] = OpenedAndFramed(project, outcome.cmpId);
    EXPECT_EQ(line, M(6191));
    EXPECT_EQ(LastLine(note), row.says) << note;
    row.back();
    const auto [again, againNote] = OpenedAndFramed(project, outcome.cmpId);
    EXPECT_EQ(again, status);
    EXPECT_EQ(LastLine(againNote), M(23251, {figure})) << againNote;
  }
}

// The first bytes of the project file `path` without its chunks tagged `tag` (a file of the last round,
// which knew no such chunk). The computed images' list is walked by its elements, as its size word
// undercounts them.
void DropChunks(const std::string& path, const char (&tag)[5]) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const auto u32 = [&](size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  size_t at = 44;
  while (at + 12 <= bytes.size()) {
    size_t end = at + 12 + u32(at);
    if (std::memcmp(bytes.data() + at + 8, "CImL", 4) == 0) {
      end = at + 12 + 8;
      for (uint32_t k = u32(at + 12); k > 0; --k) end += 12 + u32(end);
    }
    if (std::memcmp(bytes.data() + at + 8, tag, 4) == 0) {
      bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end));
      continue;
    }
    at = end;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes other bytes over the photo `path`, which no image loader reads then.
void SpoilPhoto(const std::string& path) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
}

// A project of the last round's format (no verdict kept): its image's window judges the figure again
// from the photo once, keeps it and marks the project changed; saved, the figure is kept, and the next
// opening reads no photo (the photo spoilt since, it states the same). The photo read by the judging is
// the one opening's, behind its progress window.
TEST(DoCmd_RectifyImage, AProjectOfTheLastRoundsFormatIsJudgedAgainOnceAndKeepsTheFigure) {
  TFacadeProject project;
  std::string status, figure;
  const TSrcImgRectifyOutcome outcome = RectifyByFivePointsLeavingOneOut(project, status, figure);
  ASSERT_EQ(outcome.result, Fundal::kOk);
  ASSERT_FALSE(figure.empty());
  ASSERT_EQ(project.rig.Window().SavePrj(false), 1);
  const std::string file = project.rig.PrjFolder() + "site.vpj";
  DropChunks(file, "RVdL");
  project.Reopen();
  EXPECT_NE(project.rig.Project().CheckModified(), Fundal::kOk);
  const auto [line, note] = OpenedAndFramed(project, outcome.cmpId);
  EXPECT_EQ(line, status);
  EXPECT_EQ(LastLine(note), M(23251, {figure})) << note;
  EXPECT_EQ(project.rig.Project().CheckModified(), Fundal::kOk);  // the figure judged again is kept
  ASSERT_EQ(project.rig.Window().SavePrj(false), 1);
  SpoilPhoto(project.rig.ImageFile(project.srcId));
  project.Reopen();
  const auto [keptLine, keptNote] = OpenedAndFramed(project, outcome.cmpId);
  EXPECT_EQ(keptLine, status);
  EXPECT_EQ(LastLine(keptNote), M(23251, {figure})) << keptNote;
  EXPECT_NE(project.rig.Project().CheckModified(), Fundal::kOk);
  EXPECT_TRUE(project.rig.BoxTexts().empty());
}

// Opening a rectified image's window and its framing wizard reads no photo it does not display: with the
// photo spoilt after the save, both state the rectification's figure (before, both read the photo again
// and, failing, stated none), and nothing is said of the photo.
TEST(DoCmd_RectifyImage, TheRectifiedImagesWindowAndFramingReadNoPhoto) {
  TFacadeProject project;
  std::string status, figure;
  const TSrcImgRectifyOutcome outcome = RectifyByFivePointsLeavingOneOut(project, status, figure);
  ASSERT_EQ(outcome.result, Fundal::kOk);
  ASSERT_EQ(project.rig.Window().SavePrj(false), 1);
  SpoilPhoto(project.rig.ImageFile(project.srcId));
  project.Reopen();
  const auto [line, note] = OpenedAndFramed(project, outcome.cmpId);
  EXPECT_EQ(line, status);
  EXPECT_EQ(LastLine(note), M(23251, {figure})) << note;
  EXPECT_TRUE(project.rig.BoxTexts().empty());
}


// Four control points of the facade, three of them on one of its columns, or all four within a fiftieth
// of their spread of one line: the run refuses them, naming the points (the one alone off the line of
// the others too) and what to add, and adds no image. Three on a column were rectified without a word,
// sheared 5 degrees; four near a line were refused blaming the focal distance's range. Four spread are
// rectified.
TEST(DoCmd_RectifyImage, ControlPointsOnOrNearALineAreRefusedNamingThem) {
  struct Row {
    const char* name;
    std::vector<Eigen::Vector2d> at;  // on the facade, metres from its centre
    uint32_t heading;                 // 0: rectified
    const char* named;
    const char* alone;  // the point alone off the line of the others, or null
    uint32_t remedy;
  };
  const Row rows[] = {
      {"three on a column", {{-2.5, -1.5}, {-2.5, 0.0}, {-2.5, 1.5}, {2.5, 0.3}}, 22110, "P0, P1, P2", "P3", 22114},
      {"four near a line", {{-2.5, 0.0}, {-0.8, 0.06}, {0.8, -0.06}, {2.5, 0.03}}, 22111, "P0, P1, P2, P3", nullptr, 22117},
      {"four spread", {{-2.5, -1.5}, {2.4, -1.4}, {2.5, 1.5}, {-2.3, 1.4}}, 0, "", nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TFacadeProject project;
    for (size_t k = 0; k < row.at.size(); ++k) {
      const Eigen::Vector2d at = Facade().hit + row.at[k];
      AddPoint(*project.source.get(), PointCode(k).c_str(), Facade().Pixel(at.x(), at.y()), {row.at[k].x(), row.at[k].y(), 0});
    }
    if (row.heading == 0) {
      const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PUNTI_ITER, 0, 0, {}});
      EXPECT_EQ(outcome.result, Fundal::kOk);
      EXPECT_TRUE(project.rig.BoxTexts().empty());
      continue;
    }
    project.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    VantorLib::TVantorMathCameraCalibration cc{};
    cc.cbSize = sizeof cc;
    ComputeRctfParms(project.Subject(), RSDLG_RMODE_PUNTI_ITER, cc);
    EXPECT_EQ(cc.valid, 0u);
    ASSERT_EQ(project.rig.BoxTexts().size(), 1u);
    const std::string box = project.rig.BoxTexts()[0];
    const std::string named = row.alone ? M(row.heading, {row.named, row.alone}) : M(row.heading, {row.named});
    const std::string head = M(6133, {"facade.bmp"}) + "\n\n" + named + "\n";
    EXPECT_EQ(box.substr(0, head.size()), head);
    const std::string end = "\n" + M(row.remedy);
    EXPECT_EQ(box.substr(box.size() - std::min(box.size(), end.size())), end);
    EXPECT_EQ(project.ComputedCount(), 0u);
  }
  RectificationSetupDlgLP = {};
}

// The run gave the rectifier every pair of points as a known length, and the scale fit holds 256: from
// 24 points on (276 pairs) no image was made and the box blamed the photograph. Every count gives its
// image, true to shape: the transferred points are the object's points under one scale and a turn.
// Points fall at random on the facade, clicked to the whole pixel, with object coordinates of a survey;
// the camera's focal distance is known (the image information's).
TEST(DoCmd_RectifyImage, AnyNumberOfControlPointsGivesTheFacadeTrueToShape) {
  for (const uint32_t count : {4u, 23u, 24u, 30u, 100u, 300u}) {
    SCOPED_TRACE(count);
    TFacadeProject project;
    GiveTheFacadesFocalDistance(*project.source.get());
    const std::vector<Eigen::Vector2d> object = AddFacadePoints(*project.source.get(), count);
    const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PUNTI_ITER, 0, /*focal: the information's*/ 2, {}});
    ASSERT_EQ(outcome.result, Fundal::kOk);
    EXPECT_TRUE(project.rig.BoxTexts().empty());
    VantorLib::IVantorRectifiedImage& rectified = Rectified(project.Computed(outcome.cmpId));
    uint32_t transferred = 0;
    rectified.GetGCPointCount(&transferred);
    ASSERT_EQ(transferred, count);
    // The affine map from the object to the transferred points: its two scales are one, and a
    // similarity leaves no more than the clicks' half pixel, magnified where the facade recedes.
    Eigen::MatrixXd affine(2 * count, 6), similarity(2 * count, 4);
    Eigen::VectorXd at(2 * count);
    for (uint32_t k = 0; k < count; ++k) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      ASSERT_EQ(rectified.GetGCPoint(k, &point), Fundal::kOk);
      const Eigen::Vector2d& f = object[k];
      affine.row(2 * k) << f.x(), f.y(), 1, 0, 0, 0;
      affine.row(2 * k + 1) << 0, 0, 0, f.x(), f.y(), 1;
      similarity.row(2 * k) << f.x(), -f.y(), 1, 0;
      similarity.row(2 * k + 1) << f.y(), f.x(), 0, 1;
      at(2 * k) = point.photoPt.x, at(2 * k + 1) = point.photoPt.y;
    }
    const Eigen::VectorXd a = affine.householderQr().solve(at);
    Eigen::Matrix2d linear;
    linear << a(0), a(1), a(3), a(4);
    const Eigen::Vector2d scales = linear.jacobiSvd().singularValues();
    const Eigen::VectorXd residual = similarity * similarity.householderQr().solve(at) - at;
    double worst = 0;
    for (uint32_t k = 0; k < count; ++k) worst = std::max(worst, std::hypot(residual(2 * k), residual(2 * k + 1)));
    std::printf("[ points %3u ] scales %.4f / %.4f px/m, ratio off by %.4f %%, worst off a similarity %.2f px\n", count,
                scales(0), scales(1), (scales(0) / scales(1) - 1) * 100, worst);
    EXPECT_LT(scales(0) / scales(1) - 1, 3e-3);
    EXPECT_LT(worst, 3.0);
  }
  RectificationSetupDlgLP = {};
}

// Control points on two rows of the facade's windows (three and four a row, at places along rows a
// metre apart, a quarter of the photo) and four spread, clicked to the whole pixel, the focal distance
// searched and given: each is rectified without a box, within 5 % of the facade's proportions over the
// points (every pair's length on the image against the object's). Two rows were refused as points "on
// one line", judged by a map of the plane the run does not fit.
TEST(DoCmd_RectifyImage, TwoRowsOfWindowsAndSpreadPointsGiveTheFacadeInProportion) {
  struct Row {
    const char* name;
    std::vector<Eigen::Vector2d> at;  // on the facade, metres from its centre
  };
  const Row rows[] = {
      {"two rows of three", {{-2.7, -0.5}, {0.4, -0.5}, {2.2, -0.5}, {-1.9, 0.5}, {-0.3, 0.5}, {2.8, 0.5}}},
      {"two rows of four",
       {{-2.9, -0.5}, {-1.2, -0.5}, {0.9, -0.5}, {2.6, -0.5}, {-2.4, 0.5}, {-0.2, 0.5}, {1.3, 0.5}, {2.9, 0.5}}},
      {"four spread", {{-2.6, -1.2}, {1.9, -1.7}, {2.8, 1.3}, {-1.1, 1.6}}},
  };
  for (const Row& row : rows) {
    for (const int32_t focalOption : {0, 2}) {
      SCOPED_TRACE(testing::Message() << row.name << (focalOption == 0 ? ", focal searched" : ", focal given"));
      TFacadeProject project;
      GiveTheFacadesFocalDistance(*project.source.get());
      for (size_t k = 0; k < row.at.size(); ++k) {
        const Eigen::Vector2d at = Facade().hit + row.at[k];
        const T_POINT2D pixel = Facade().Pixel(at.x(), at.y());
        AddPoint(*project.source.get(), PointCode(k).c_str(), {std::round(pixel.x), std::round(pixel.y)},
                 {row.at[k].x(), row.at[k].y(), 0});
      }
      const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PUNTI_ITER, 0, focalOption, {}});
      ASSERT_EQ(outcome.result, Fundal::kOk);
      EXPECT_TRUE(project.rig.BoxTexts().empty());
      VantorLib::IVantorRectifiedImage& rectified = Rectified(project.Computed(outcome.cmpId));
      std::vector<T_POINT2D> image;
      for (uint32_t k = 0; k < row.at.size(); ++k) {
        VantorLib::VantorRctfdGCPoint point{};
        point.size = sizeof point;
        ASSERT_EQ(rectified.GetGCPoint(k, &point), Fundal::kOk);
        image.push_back(point.photoPt);
      }
      double lowest = INFINITY, highest = 0;
      for (size_t i = 0; i < image.size(); ++i)
        for (size_t j = i + 1; j < image.size(); ++j) {
          const double scale = std::hypot(image[i].x - image[j].x, image[i].y - image[j].y) / (row.at[i] - row.at[j]).norm();
          lowest = std::min(lowest, scale), highest = std::max(highest, scale);
        }
      EXPECT_LT(highest / lowest - 1, 0.05);
    }
  }
  RectificationSetupDlgLP = {};
}

// Eight spread control points of the facade clicked to the whole pixel, with the image information's
// focal distance given and searched, and with slips: one object X mistyped by half a metre, or the
// codes of two points swapped. The box names the slip first, as the point or the pair whose removal
// leaves the others agreeing, with every point's distance from the camera of the others in pixels and
// metres, and says what to check; never the layout. Every point a few decimetres off (a survey no camera
// explains) names those that disagree most and, the photo's EXIF data showing no whole frame, that a
// crop's optical axis lies off its centre, naming the command that sets it. No image is made.
TEST(DoCmd_RectifyImage, PointsNoCameraExplainsAreRefusedNamingTheSlipFirst) {
  const Eigen::Vector2d at[] = {{-2.8, -1.6}, {-0.4, -1.7}, {2.7, -1.5}, {2.9, 0.2},
                                {2.6, 1.6},   {0.3, 1.5},   {-2.5, 1.4}, {-2.9, 0.1}};
  struct Row {
    const char* name;
    std::vector<uint32_t> wrong;  // empty: every point off
  };
  const Row rows[] = {{"a slip", {3}}, {"a swap", {2, 5}}, {"every point off", {}}};
  for (const Row& row : rows) {
    for (const int32_t focalOption : {0, 2}) {
      SCOPED_TRACE(testing::Message() << row.name << ", focal option " << focalOption);
      TFacadeProject project;
      GiveTheFacadesFocalDistance(*project.source.get());
      std::vector<Eigen::Vector2d> object(std::begin(at), std::end(at));
      if (row.wrong.size() == 1) object[3].x() += 0.5;
      if (row.wrong.size() == 2) std::swap(object[2], object[5]);
      for (size_t k = 0; row.wrong.empty() && k < object.size(); ++k) object[k] += Eigen::Vector2d(k % 2 ? 0.4 : -0.4, k % 3 ? 0.3 : -0.3);
      for (size_t k = 0; k < std::size(at); ++k) {
        const Eigen::Vector2d onFacade = Facade().hit + at[k];
        const T_POINT2D pixel = Facade().Pixel(onFacade.x(), onFacade.y());
        AddPoint(*project.source.get(), PointCode(k).c_str(), {std::round(pixel.x), std::round(pixel.y)},
                 {object[k].x(), object[k].y(), 0});
      }
      project.rig.dialogs.ExpectMessageBox(Win32::IDOK);
      VantorLib::TVantorMathCameraCalibration cc{};
      cc.cbSize = sizeof cc;
      RectificationSetupDlgLP.focalDistOption = focalOption;
      ComputeRctfParms(project.Subject(), RSDLG_RMODE_PUNTI_ITER, cc);
      EXPECT_EQ(cc.valid, 0u);
      EXPECT_EQ(project.ComputedCount(), 0u);
      ASSERT_EQ(project.rig.BoxTexts().size(), 1u);
      const std::string box = project.rig.BoxTexts()[0];
      std::printf("%s\n", box.c_str());
      const std::string head = M(6137, {"facade.bmp"}) + "\n\n";
      ASSERT_EQ(box.substr(0, head.size()), head);
      if (row.wrong.empty()) {
        EXPECT_NE(box.find("\n" + M(22119) + "\n"), std::string::npos);
        EXPECT_NE(box.find("with the command oa ("), std::string::npos);
        continue;
      }
      // "P3 disagrees ...", or "P2 and P5 disagree ...", then every point from the camera of the others.
      const std::string named = row.wrong.size() == 1 ? "P3 disagrees" : "P2 and P5 disagree";
      EXPECT_EQ(box.substr(head.size(), named.size()), named);
      // The named points head the list, the larger residual first.
      const std::string heading = "\n" + M(22702) + "\n";
      const size_t list = box.find(heading);
      ASSERT_NE(list, std::string::npos);
      std::istringstream lines(box.substr(list + heading.size()));
      for (size_t k = 0; k < row.wrong.size(); ++k) {
        std::string line;
        std::getline(lines, line);
        const std::string code = line.substr(0, line.find(':'));
        EXPECT_TRUE(code == PointCode(row.wrong[0]) || code == PointCode(row.wrong.back())) << line;
      }
      EXPECT_EQ(box.find("with the command oa ("), std::string::npos);
    }
  }
  RectificationSetupDlgLP = {};
}

// The facade's four lines with their lengths, and more lengths on segments without a direction: the
// scale fit takes 256; past that the box names how many lengths there are, the limit and what to do.
TEST(DoCmd_RectifyImage, KnownLengthsPastWhatTheScaleFitTakesAreNamedWithWhatToDo) {
  const uint32_t capacity = VantorLib::IVantorImageRectifierCCImp::ScaleFitCapacity();
  ASSERT_EQ(capacity, 256u);
  for (const uint32_t more : {capacity - 4, capacity - 3, 600u}) {
    SCOPED_TRACE(more);
    TFacadeProject project;
    project.AddFacadeLines();
    for (uint32_t k = 0; k < more; ++k) {
      const Eigen::Vector2d a = Facade().hit + Eigen::Vector2d(-2.5 + 0.1 * (k % 40), -1.5 + 0.1 * (k / 40 % 25));
      AddLine(*project.source.get(), Facade().Pixel(a.x(), a.y()), Facade().Pixel(a.x() + 0.6, a.y() + 0.8), NAN, 1.0);
    }
    const bool made = more + 4 <= capacity;
    const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_CADENTI, 0, 0, {}}, made ? 0 : 1);
    EXPECT_EQ(outcome.result, made ? Fundal::kOk : Fundal::kFailed);
    EXPECT_EQ(project.ComputedCount(), made ? 1u : 0u);
    if (made) {
      EXPECT_TRUE(project.rig.BoxTexts().empty());
      continue;
    }
    const std::string expected =
        M(kMsgRctfNotMade, {"facade.bmp"}) + "\n\n" + M(kMsgRctfTooManyLengths, {static_cast<int>(more + 4), 256}) + "\n" +
        M(kMsgRctfLeaveOutLengths, {MenuPathText("ModifyPropertiesCmd", GetAppMessage), M(1316), M(1317)});
    EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{expected});
  }
  RectificationSetupDlgLP = {};
}

// The pairs a scale fit is given: all where they fit, else long ones in every direction over the whole
// set, none twice, never more than the fit takes.
TEST(ScaleFitPairs, AllPairsWhereTheyFitElseLongOnesInEveryDirection) {
  constexpr std::size_t kCapacity = 256;
  for (const std::size_t count : {0u, 1u, 2u, 4u, 23u, 24u, 30u, 100u, 300u, 1000u}) {
    SCOPED_TRACE(count);
    // Points clicked row by row on a board 6 m x 4 m (an order that once would have paired neighbours).
    std::vector<VantorLib::VantorSrcGCPoint> points(count);
    const std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(count * 1.5))));
    for (std::size_t k = 0; k < count; ++k)
      points[k].objPt = {5e5 + 6.0 * static_cast<double>(k % columns) / static_cast<double>(columns),
                         5e6 + 4.0 * static_cast<double>(k / columns) / static_cast<double>(columns), 0};
    const auto pairs = ScaleFitPairs(points, kCapacity);
    const std::size_t all = count < 2 ? 0 : count * (count - 1) / 2;
    ASSERT_EQ(pairs.size(), std::min(all, kCapacity));
    std::set<std::pair<std::size_t, std::size_t>> seen;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      const auto [i, j] = pairs[k];
      ASSERT_LT(i, j);
      ASSERT_LT(j, count);
      EXPECT_TRUE(seen.insert(pairs[k]).second);
      // Where all fit they come in index order, as the lengths did before the limit.
      if (all <= kCapacity && k > 0) {
        EXPECT_LT(pairs[k - 1], pairs[k]);
      }
    }
    if (all <= kCapacity) continue;
    // Each axis gets components of at least a third of the board's side on average, and the lengths
    // touch every point where the fit takes at least one length a point.
    double alongX = 0, alongY = 0;
    std::set<std::size_t> touched;
    for (const auto& [i, j] : pairs) {
      alongX += std::abs(points[i].objPt.x - points[j].objPt.x);
      alongY += std::abs(points[i].objPt.y - points[j].objPt.y);
      touched.insert(i), touched.insert(j);
    }
    const double n = static_cast<double>(pairs.size());
    const double width = 6.0 * static_cast<double>(columns - 1) / static_cast<double>(columns);
    const double height = 4.0 * static_cast<double>((count - 1) / columns) / static_cast<double>(columns);
    EXPECT_GT(alongX / n, width / 3);
    EXPECT_GT(alongY / n, height / 3);
    if (count <= 2 * kCapacity) {
      EXPECT_EQ(touched.size(), count);
    }
  }
}

// From 512 points on the lengths once left points out (1,000 points: 488 in none) and ran only between
// 0 and 105 degrees. Every direction (12 bins of 15 degrees of the lengths' object directions, without
// their sense) has lengths at any count, for the scale fit and for the orientation's pairs; every point
// is in a length wherever the lengths can hold them all (two points a length), and past that 2 x the
// capacity points are, each in one.
TEST(ScaleFitPairs, EveryDirectionAtAnyCountAndEveryPointThereIsRoomFor) {
  for (const std::size_t capacity : {std::size_t{256}, kOrientationPairs}) {
    for (const std::size_t count : {24u, 100u, 511u, 512u, 513u, 1000u}) {
      SCOPED_TRACE(std::to_string(count) + " points, room for " + std::to_string(capacity));
      std::vector<VantorLib::VantorSrcGCPoint> points(count);
      std::mt19937 random(static_cast<uint32_t>(count));
      std::uniform_real_distribution<double> across(0, 6), up(0, 4);
      for (auto& p : points) p.objPt = {5e5 + across(random), 5e6 + up(random), 0};
      const auto pairs = ScaleFitPairs(points, capacity);
      ASSERT_EQ(pairs.size(), std::min(count * (count - 1) / 2, capacity));
      std::set<int> bins;
      std::vector<int> lengths(count, 0);
      for (const auto& [i, j] : pairs) {
        const double dx = points[j].objPt.x - points[i].objPt.x, dy = points[j].objPt.y - points[i].objPt.y;
        const double degrees = std::fmod(std::atan2(dy, dx) * 180 / std::numbers::pi + 360, 180);
        bins.insert(static_cast<int>(degrees / 15) % 12);
        ++lengths[i], ++lengths[j];
      }
      EXPECT_EQ(bins.size(), 12u);
      const auto inOne = static_cast<std::size_t>(std::count_if(lengths.begin(), lengths.end(), [](int n) { return n > 0; }));
      if (count <= 2 * capacity) {
        EXPECT_EQ(inOne, count);
      } else {
        EXPECT_EQ(inOne, 2 * capacity);
        EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 1);
      }
    }
  }
}

// A 40 x 30 photograph outside the project folder, a gradient with a yellow rectangle, at `path`.
TAddedImage AddWallPhoto(const TProjectWindowRig& rig, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  CommandOutput("gm convert -size 40x30 gradient:red-blue -fill yellow -draw 'rectangle 3,4 12,9' '" + path + "'");
  return AddImage(rig, path);
}

TEST(DoCmd_RectifyImage, PromotedImageKeepsThePixelsAndTheTypedOrientation) {
  TProjectWindowRig rig;
  const std::string path = rig.Path("photos/wall.bmp");
  const TAddedImage added = AddWallPhoto(rig, path);
  ASSERT_TRUE(added.source && added.raster);

  RectificationSetupDlgLP = {RSDLG_RMODE_PROMOTETORECTIFIED, 0, 0, {0.1, -0.2, 0.3, 0.05}};
  rig.dialogs.ExpectDialog<TRectificationSetupDlg>(AcceptRectificationSetup);
  const TSrcImgRectifyOutcome outcome = RunSrcImgRectification({&rig.Project(), added.source.get(), added.srcId, added.raster.get()});
  ASSERT_EQ(outcome.result, Fundal::kOk);
  ASSERT_NE(outcome.window, nullptr);
  const std::string stored = rig.PrjFolder() + "wall_R1.bmp";
  EXPECT_EQ(CommandOutput("compare -metric AE '" + path + "' '" + stored + "' null: 2>&1; true"), "0");

  VantorLib::IVantorCmpImage* held = nullptr;
  ASSERT_EQ(added.source->GetComputedImageByID(static_cast<uint32_t>(outcome.cmpId), &held), Fundal::kOk);
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
  VantorLib::IVantorRectifiedImage& rectified = Rectified(computed);
  double omega = 0, fi = 0, kappa = 0, focal = 0;
  rectified.GetOmega(&omega), rectified.GetFi(&fi), rectified.GetKappa(&kappa), rectified.GetFocalDist(&focal);
  EXPECT_EQ(omega, 0.1);
  EXPECT_EQ(fi, -0.2);
  EXPECT_EQ(kappa, 0.3);
  EXPECT_EQ(focal, 0.05);
  T_POINT2D trapezium[4] = {};
  rectified.GetTrapezium(trapezium);
  const T_POINT2D corners[4] = {{0, 0}, {39, 0}, {39, 29}, {0, 29}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(trapezium[k].x, corners[k].x) << k;
    EXPECT_EQ(trapezium[k].y, corners[k].y) << k;
  }
  RectificationSetupDlgLP = {};
}

// A rectified image that could not be written said only "check the destination folder and the free disk
// space"; the box names the cause as a save of the project does: a project folder the user may not write
// in, one that is gone, a full disk. No file is left, and nothing is added to the project.
TEST(DoCmd_RectifyImage, AnImageNotWrittenNamesTheCause) {
  enum class TCause { kFolderProtected, kFolderGone, kDiskFull };
  for (const TCause cause : {TCause::kFolderProtected, TCause::kFolderGone, TCause::kDiskFull}) {
    SCOPED_TRACE(static_cast<int>(cause));
    TProjectWindowRig rig;
    const TAddedImage added = AddWallPhoto(rig, rig.Path("photos/wall.bmp"));
    ASSERT_TRUE(added.source && added.raster);
    RectificationSetupDlgLP = {RSDLG_RMODE_PROMOTETORECTIFIED, 0, 0, {0, 0, 0, 0.05}};
    std::string folder = rig.PrjFolder();
    const std::string told = rig.Path("told.txt");
    // Run where the cause holds (in a child process for a protection or a small disk): the box's text is
    // written to `told`, the answer says whether the run added an image or left a file.
    const auto rectify = [&] {
      rig.dialogs.ExpectDialog<TRectificationSetupDlg>(AcceptRectificationSetup);
      rig.dialogs.ExpectMessageBox(Win32::IDOK);
      const TSrcImgRectifyOutcome outcome =
          RunSrcImgRectification({&rig.Project(), added.source.get(), added.srcId, added.raster.get()});
      OrtivexTest::WriteBytes(told, rig.BoxTexts().empty() ? "" : rig.BoxTexts().back());
      uint32_t computed = 0;
      added.source->GetComputedImageCount(&computed);
      const bool left = std::filesystem::exists(folder) && !std::filesystem::is_empty(folder) &&
                        std::filesystem::exists(folder + "wall_R1.bmp");
      return int32_t{outcome.result == Fundal::kOk} + (computed != 0 ? 2 : 0) + (left ? 4 : 0);
    };
    std::string reason;
    int32_t answer = -1;
    std::string expected = "#4501 " + folder;
    switch (cause) {
    case TCause::kFolderProtected:
      ASSERT_EQ(chmod(rig.Path("").c_str(), 0777), 0);
      ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
      answer = VantorTesting::AsOrdinaryUser(rectify, &reason);
      ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
      break;
    case TCause::kFolderGone:
      std::filesystem::rename(rig.PrjFolder(), rig.Path("moved"));
      answer = rectify();
      expected = "#4503 " + folder;
      break;
    case TCause::kDiskFull:
      folder = rig.Path("disk/");
      std::filesystem::create_directories(folder);
      expected = "#4515 " + folder;
      answer = VantorTesting::OnASmallDisk(
          folder, 64 * 1024,
          [&] {
            if (rig.Project().SaveToFile((folder + "site.vpj").c_str(), 0x30000) != Fundal::kOk) return 100;
            OrtivexTest::WriteBytes(folder + "filler", std::string(64 * 1024, 'x')); // takes what it can
            return rectify();
          },
          &reason);
      break;
    }
    if (answer == -1) GTEST_SKIP() << reason;
    EXPECT_EQ(answer, 0) << "1: made, 2: added, 4: a file left";
    EXPECT_EQ(OrtivexTest::ReadBytes(told), "#8310 wall.bmp " + folder + "\n" + expected);
  }
  RectificationSetupDlgLP = {};
}

TEST(DoCmd_RectifyImage, RefusedOrientationEndsTheRunWithItsBoxOnly) {
  TFacadeProject project;
  AddLines(*project.source.get(), "VVH");
  const TSrcImgRectifyOutcome outcome = project.RunToABox();
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.window, nullptr);
  EXPECT_EQ(project.rig.BoxTexts().size(), 1u);
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_EQ(project.rig.Window().ImgFormCount(), 0u);
  RectificationSetupDlgLP = {};
}

// All eight facade segments, two vertical ones turned 10 degrees each way about their middles so that
// they cross at 20 degrees: no camera explains them. The search once answered its nearest camera as
// found and the run stored a distorted image; now it says no camera explains them and adds none.
TEST(DoCmd_RectifyImage, InconsistentLinesShowTheFailureAndAddNoImage) {
  TFacadeProject project;
  std::vector<VantorLib::TVantorMathCadente> segments = Facade().Segments();
  VantorLib::Testing::TurnAboutMiddle(segments[0], 10 * std::numbers::pi / 180);
  VantorLib::Testing::TurnAboutMiddle(segments[1], -10 * std::numbers::pi / 180);
  for (const VantorLib::TVantorMathCadente& s : segments)
    AddLine(*project.source.get(), PixelOfPhoto(s.p1), PixelOfPhoto(s.p2), s.targetAngle);
  const TSrcImgRectifyOutcome outcome = project.RunToABox();
  EXPECT_EQ(outcome.window, nullptr);
  std::string failed = M(6127, {"facade.bmp"}) + "\n\n" + M(6172);
  for (uint32_t id = 6129; id <= 6131; ++id) failed.append("\n").append(M(id)); // not "\n" + M: GCC 12 misreads it
  EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{failed});
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_EQ(project.rig.Window().ImgFormCount(), 0u);
  EXPECT_TRUE(FilesStartingWith(project.rig.Path("prj"), "facade_R").empty());
  RectificationSetupDlgLP = {};
}

// Two known lengths on one direction that the lines' proportions make a tenth apart (3 m and 3.3 m on
// the facade's outer verticals, both 3 m): the rectifier once fitted its scale between them and the run
// stored the image as a success. The box names both lines with their lengths and what the first makes
// of the second, how far apart lengths on lines this short can be told, and how to correct a length;
// no image is added.
TEST(DoCmd_RectifyImage, KnownLengthsThatDisagreeOnOneDirectionAreRefusedNamingBoth) {
  TFacadeProject project;
  const std::vector<VantorLib::TVantorMathCadente> segments = Facade().Segments();
  const struct {
    size_t segment;
    double metres;
    const char* code;
  } lines[] = {{0, 3.0, "V1"}, {3, 3.3, "V2"}, {4, 6.0, "H1"}, {7, 6.0, "H2"}};
  for (const auto& line : lines) {
    const VantorLib::TVantorMathCadente& s = segments[line.segment];
    AddLine(*project.source.get(), PixelOfPhoto(s.p1), PixelOfPhoto(s.p2), s.targetAngle, line.metres, line.code);
  }
  const TSrcImgRectifyOutcome outcome = project.RunToABox();
  EXPECT_EQ(outcome.window, nullptr);
  ASSERT_EQ(project.rig.BoxTexts().size(), 1u);
  const std::string box = project.rig.BoxTexts()[0];
  const std::string named = M(6240, {"facade.bmp"}) + "\n\n" + M(6241, {"V1", 3.0, "V2", 3.3, 3.0}) + "\n";
  EXPECT_EQ(box.substr(0, named.size()), named);
  // The lines' pixels, and the noise 2 + 2 lines cannot show: the 2 px the search explains lines within.
  const auto pixels = [&](size_t k) {
    const T_POINT2D a = PixelOfPhoto(segments[k].p1), b = PixelOfPhoto(segments[k].p2);
    return std::hypot(b.x - a.x, b.y - a.y);
  };
  const std::string differ = M(6270, {"10.0 %", pixels(0), pixels(3), 2.0, "@"});
  EXPECT_EQ(box.substr(named.size(), differ.find('@')), differ.substr(0, differ.find('@'))) << box;
  EXPECT_TRUE(box.ends_with("\n" + RealLengthHow())) << box;
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_TRUE(FilesStartingWith(project.rig.Path("prj"), "facade_R").empty());
  RectificationSetupDlgLP = {};
}

// Search parameters the search cannot take (here an angular step whose grid would hold more than ten
// million points, as a stored project may have) made it answer an invalid argument, which the run
// showed as lines no camera explains. The box now names the parameters and the way to their defaults.
TEST(DoCmd_RectifyImage, SearchParametersTheSearchCannotTakeHaveABoxOfTheirOwn) {
  TFacadeProject project;
  project.AddFacadeLines();
  VantorLib::VantorRctfISearchParms search = VantorLib::DefaultRctfISearchParms();
  search.angleStep = 1e-4;
  ASSERT_EQ(project.rig.Project().SetRctfISearchParms(&search), Fundal::kOk);
  const TSrcImgRectifyOutcome outcome = project.RunToABox();
  EXPECT_EQ(outcome.window, nullptr);
  EXPECT_EQ(project.rig.BoxTexts(),
            std::vector<std::string>{M(6127, {"facade.bmp"}) + "\n\n" + M(6238) + "\n" +
                                     M(6239, {"Compute > Rectify image... (Ctrl+R)", "Parameters...", "Defaults"})});
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_TRUE(FilesStartingWith(project.rig.Path("prj"), "facade_R").empty());
  RectificationSetupDlgLP = {};
}

TEST(DoCmd_RectifyImage, CancelledSetUpStartsNothing) {
  TFacadeProject project;
  project.rig.dialogs.ExpectDialog<TRectificationSetupDlg>([](TRectificationSetupDlg& shown) { Click(shown, "CancelBtn"); });
  const TSrcImgRectifyOutcome outcome = RunSrcImgRectification(project.Subject());
  EXPECT_FALSE(outcome.ran);
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_FALSE(RectificationRunning());
}

// -- Control points ---------------------------------------------------------------------------------------

TEST(PairLines, EveryPairOfUsedPointsOnceWithItsAzimuthAndMeanWeight) {
  TFacadeProject project;
  VantorLib::IVantorSrcImage& source = *project.source.get();
  AddPoint(source, "A", {850, 600}, {0, 0, 0}, 0, 1.0);
  AddPoint(source, "X", {10, 10}, {5, 5, 0}, VantorLib::kGCPointNotUsed, 0.2); // left out
  AddPoint(source, "B", {950, 600}, {1, 1, 0}, VantorLib::kGCPointNotTransferred, 0.5);
  AddPoint(source, "C", {750, 500}, {0, -2, 0}, 0, 0.25);
  AddPoint(source, "D", {750, 700}, {-1, 0, 7}, 0, 0.75);
  TPhotoFrame frame;
  frame.axis = {750, 500};
  frame.dpiX = 2540, frame.dpiY = 254;
  TRctfCalcLines lines;
  ASSERT_EQ(PairLines(source, frame, lines), Fundal::kOk);
  const struct {
    T_POINT2D p1, p2; // metres
    double angle, weight;
  } rows[] = {
      {{1e-3, 1e-2}, {2e-3, 1e-2}, std::numbers::pi / 4, 0.75},          // A -> B
      {{1e-3, 1e-2}, {0, 0}, std::numbers::pi, 0.625},                    // A -> C
      {{1e-3, 1e-2}, {0, 2e-2}, 3 * kHalfPi, 0.875},                      // A -> D
      {{2e-3, 1e-2}, {0, 0}, std::numbers::pi + std::atan2(1, 3), 0.375}, // B -> C
      {{2e-3, 1e-2}, {0, 2e-2}, 3 * kHalfPi - std::atan2(1, 2), 0.625},   // B -> D
      {{0, 0}, {0, 2e-2}, 2 * std::numbers::pi - std::atan2(1, 2), 0.5},  // C -> D
  };
  ASSERT_EQ(lines.Count(), std::size(rows));
  for (uint32_t k = 0; k < lines.Count(); ++k) {
    SCOPED_TRACE(k);
    const VantorLib::TVantorMathCadente& line = lines[k];
    EXPECT_EQ(line.cbSize, sizeof line);
    EXPECT_EQ(lines.Pointers()[k], &line);
    EXPECT_NEAR(line.p1.x, rows[k].p1.x, 1e-12);
    EXPECT_NEAR(line.p1.y, rows[k].p1.y, 1e-12);
    EXPECT_NEAR(line.p2.x, rows[k].p2.x, 1e-12);
    EXPECT_NEAR(line.p2.y, rows[k].p2.y, 1e-12);
    EXPECT_NEAR(line.targetAngle, rows[k].angle, 1e-12);
    EXPECT_DOUBLE_EQ(line.weight, rows[k].weight);
  }
}

// Every pair once made the search's lines, n (n - 1) / 2 of them: 300 points, 44,850, and minutes of
// search. Up to 54 points every pair still, in index order (the answers as before); past that the
// pairs ScaleFitPairs chooses for kOrientationPairs, each line the record of its pair.
TEST(PairLines, EveryPairUpTo54PointsThenTheChosenOnes) {
  for (const uint32_t count : {54u, 55u, 300u, 1000u}) {
    SCOPED_TRACE(count);
    std::vector<VantorLib::VantorSrcGCPoint> points(count);
    for (uint32_t k = 0; k < count; ++k) {
      points[k].photoPt = {1.0 * (k % 40), 1.0 * (k / 40)};
      points[k].objPt = {5e5 + 0.1 * (k % 40), 5e6 + 0.1 * (k / 40), 0};
      points[k].weight = 1;
    }
    TPhotoFrame frame;
    frame.dpiX = frame.dpiY = 0.0254; // a pixel a metre: the photo points are the pixels
    TRctfCalcLines lines;
    ASSERT_EQ(PairLines(points, frame, lines), Fundal::kOk);
    const auto pairs = ScaleFitPairs(points, kOrientationPairs);
    EXPECT_EQ(pairs.size(), std::min<std::size_t>(count * (count - 1) / 2, kOrientationPairs));
    ASSERT_EQ(lines.Count(), pairs.size());
    for (uint32_t k = 0; k < lines.Count(); ++k) {
      const auto [i, j] = pairs[k];
      EXPECT_NEAR(lines[k].p1.x, points[i].photoPt.x, 1e-9);
      EXPECT_NEAR(lines[k].p2.y, points[j].photoPt.y, 1e-9);
      if (count == 54 && k > 0) {
        EXPECT_LT(pairs[k - 1], pairs[k]);
      }
    }
  }
}

TEST(PairLines, AllocationFailureAnswersOutOfMemory) {
  TFacadeProject project;
  for (int k = 0; k < 5; ++k) AddPoint(*project.source.get(), PointCode(k).c_str(), {100.0 * k, 50}, {1.0 * k, 0, 0});
  for (const uint32_t failing : {1u, 2u}) { // the records, the pointers
    TRctfCalcLines lines;
    Fundal::FailNthAllocation(failing);
    EXPECT_EQ(PairLines(*project.source.get(), {}, lines), Fundal::kOutOfMemory);
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(lines.Count(), 0u);
    EXPECT_EQ(lines.Pointers(), nullptr);
    EXPECT_EQ(PairLines(*project.source.get(), {}, lines), Fundal::kOk);
    EXPECT_EQ(lines.Count(), 10u);
  }
}

TEST(CadentiLines, OnlyLinesWithAKnownAngleInMetresFromTheAxis) {
  TFacadeProject project;
  VantorLib::IVantorSrcImage& source = *project.source.get();
  AddLine(source, {760, 500}, {760, 600}, 0.0);
  AddLine(source, {0, 0}, {1, 1}, NAN, 3.0); // a length only: a known measure, not a line record
  AddLine(source, {740, 490}, {700, 490}, 1.0, 2.0);
  TPhotoFrame frame;
  frame.axis = {750, 500};
  frame.dpiX = 254, frame.dpiY = 2540;
  TRctfCalcLines lines;
  ASSERT_EQ(CadentiLines(source, frame, lines), Fundal::kOk);
  ASSERT_EQ(lines.Count(), 2u);
  EXPECT_NEAR(lines[0].p1.x, 1e-3, 1e-15);
  EXPECT_NEAR(lines[0].p2.y, 1e-3, 1e-15);
  EXPECT_EQ(lines[0].targetAngle, 0.0);
  EXPECT_NEAR(lines[1].p1.x, -1e-3, 1e-15);
  EXPECT_NEAR(lines[1].p1.y, -1e-4, 1e-15);
  EXPECT_EQ(lines[1].targetAngle, 1.0);
  EXPECT_EQ(lines[1].weight, 1.0);
}

TEST(PhotoFrameOf, ResolutionBelowTenCountsAsTen) {
  TFacadeProject project;
  Pixora::ILTRasterImageImp raster(nullptr);
  ASSERT_EQ(raster.CreateNew(4, 4, 24, nullptr), Fundal::kOk);
  raster.SetHorzDPI(3);
  raster.SetVertDPI(300);
  const TPhotoFrame frame = PhotoFrameOf(*project.source.get(), raster);
  EXPECT_EQ(frame.dpiX, 10);
  EXPECT_EQ(frame.dpiY, 300);
  EXPECT_EQ(frame.axis.x, TFacade::kWidth / 2.0);
}

// -- Refusals ----------------------------------------------------------------------------------------------

// Lines of the refusal table: 'V' vertical, 'H' horizontal, 'F' free angle, 'L' length only, 'N'
// neither angle nor length.
void AddLines(VantorLib::IVantorSrcImage& source, const char* kinds) {
  for (const char* kind = kinds; *kind != '\0'; ++kind) {
    const double x = 100.0 * (kind - kinds);
    switch (*kind) {
    case 'V': AddLine(source, {x, 0}, {x, 100}, 0.00005); break;
    case 'H': AddLine(source, {x, 0}, {x + 100, 0}, kHalfPi + 0.00005); break;
    case 'F': AddLine(source, {x, 0}, {x + 100, 100}, kHalfPi + 0.0002); break;
    case 'L': AddLine(source, {x, 0}, {x + 100, 100}, NAN, 2.0); break;
    default: AddLine(source, {x, 0}, {x + 100, 100}, NAN); break;
    }
  }
}

TEST(ComputeRctfParms, RefusedVanishingLinesNameWhatIsMissing) {
  // The box: the head, then the detail messages (-1: the three of too few lines), then the
  // control-point method where the photo has the points it takes (once only the lines were asked for).
  const struct {
    const char* lines;
    int detail;
    uint32_t points = 0, leftOut = 0;
  } rows[] = {
      {"VVH", -1},
      {"VVHN", -1},   // a line with nothing known is not usable
      {"VVHL", 6121}, // four usable, no free angle, too few horizontal
      {"VHHL", 6120}, // too few vertical
      {"VVHF", 0},    // a free line: no detail
      {"HHHLLF", 0},
      {"", -1},
      {"", -1, 4},         // only control points
      {"", -1, 300},
      {"VVHL", 6121, 6},
      {"", -1, 3},         // too few points for their method: not named
      {"", -1, 3, 2},      // points left out of the computations do not count
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.lines) + " points " + std::to_string(row.points));
    TFacadeProject project;
    const std::string head = M(6125, {"facade.bmp"}) + "\n\n" + M(6126) + "\n";
    std::string box = row.detail < 0   ? head + M(6122) + "\n\n" + M(6123) + "\n" + M(6124)
                      : row.detail > 0 ? head + M(static_cast<uint32_t>(row.detail))
                                       : head;
    if (row.points >= 4) box += "\n\n" + M(22200, {static_cast<int>(row.points), M(5804), M(5802)});
    AddLines(*project.source.get(), row.lines);
    for (uint32_t k = 0; k < row.points + row.leftOut; ++k)
      AddPoint(*project.source.get(), PointCode(k).c_str(), {10.0 + k, 20.0 + 3 * k}, {0.1 * k, 0.2 * (k % 7), 0},
               k < row.points ? 0 : VantorLib::kGCPointNotUsed);
    const TCadentiCount count = CountCadenti(*project.source.get());
    EXPECT_EQ(CadentiRefusal(count, "facade.bmp", CountGCPoints(*project.source.get()).usable), box);
    project.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    VantorLib::TVantorMathCameraCalibration cc{};
    cc.cbSize = sizeof cc;
    cc.valid = 1;
    ComputeRctfParms(project.Subject(), RSDLG_RMODE_CADENTI, cc);
    EXPECT_EQ(cc.valid, 0u);
    ASSERT_EQ(project.rig.BoxTexts(), std::vector<std::string>{box});
    EXPECT_EQ(project.rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONERROR);
  }
}

TEST(CountCadenti, SortsLinesByTheirAngleWithinTheTolerance) {
  TFacadeProject project;
  // Vertical within 1e-4 either side; horizontal likewise around pi/2; pi/2 + 2e-4 is free.
  for (const double angle : {0.0, -0.00009, kHalfPi, kHalfPi + 0.00005, kHalfPi + 0.0002, 0.00011, 3.0})
    AddLine(*project.source.get(), {0, 0}, {1, 1}, angle);
  AddLine(*project.source.get(), {0, 0}, {1, 1}, NAN, 1.0);
  AddLine(*project.source.get(), {0, 0}, {1, 1}, NAN);
  const TCadentiCount count = CountCadenti(*project.source.get());
  EXPECT_EQ(count.vertical, 2u);
  EXPECT_EQ(count.horizontal, 2u);
  EXPECT_EQ(count.free, 3u);
  EXPECT_EQ(count.usable, 8u);
  EXPECT_FALSE(count.readError);
}

TEST(ComputeRctfParms, RefusedControlPointsNameWhatIsMissing) {
  const struct {
    uint32_t used, leftOut;
  } rows[] = {
      {0, 0},
      {3, 5}, // points left out of the computations do not count
      {kMaxOrientationPoints + 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.used);
    TFacadeProject project;
    const std::string head = M(6133, {"facade.bmp"}) + "\n\n";
    const std::string box = row.used > kMaxOrientationPoints ? head + M(6146, {1000})
                                                             : head + M(6134) + "\n" + M(6135) + "\n" + M(6136);
    for (uint32_t k = 0; k < row.used + row.leftOut; ++k)
      AddPoint(*project.source.get(), PointCode(k).c_str(), {1.0 * k, 2.0 * k}, {0.1 * k, 0.3 * k, 0},
               k < row.used ? 0 : VantorLib::kGCPointNotUsed);
    EXPECT_EQ(GCPointRefusal(CountGCPoints(*project.source.get()), "facade.bmp"), box);
    project.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    VantorLib::TVantorMathCameraCalibration cc{};
    cc.cbSize = sizeof cc;
    ComputeRctfParms(project.Subject(), RSDLG_RMODE_PUNTI_ITER, cc);
    EXPECT_EQ(cc.valid, 0u);
    EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{box});
  }
  TFacadeProject project;
  for (uint32_t k = 0; k < kMaxOrientationPoints; ++k)
    AddPoint(*project.source.get(), PointCode(k).c_str(), {1.0 * k, 2.0 * k}, {0.1 * k, 0.3 * k, 0});
  EXPECT_EQ(GCPointRefusal(CountGCPoints(*project.source.get()), "facade.bmp"), "");
}

// The facade's control points (a true photograph of the plane) with their object frame turned, shifted
// to survey coordinates or mirrored: only a mirror is refused, with its reason, before any search.
TEST(MirroredObjectFrame, OnlyAFrameMirroredAgainstThePhotographIsRefused) {
  const Eigen::Vector2d facadePoints[] = {{-2.5, -1.5}, {2.5, -1.5}, {2.5, 1.5}, {-2.5, 1.5}, {0.5, 0.2}};
  const struct {
    const char* name;
    double turnDegrees;
    double mirrorY; // -1: Y runs the other way
    Eigen::Vector2d offset;
    bool mirrored;
  } rows[] = {
      {"AsSeen", 0, 1, {0, 0}, false},           {"QuarterTurn", 90, 1, {0, 0}, false},
      {"HalfTurnAtSurveyCoordinates", 180, 1, {5e5, 5e6}, false},
      {"YDown", 0, -1, {0, 0}, true},            {"YDownTurned", 135, -1, {5e5, 5e6}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<VantorLib::VantorSrcGCPoint> points;
    const double turn = row.turnDegrees * std::numbers::pi / 180;
    for (const Eigen::Vector2d& p : facadePoints) {
      const Eigen::Vector2d at = Facade().hit + p;
      VantorLib::VantorSrcGCPoint point{};
      point.size = sizeof point;
      point.photoPt = Facade().Pixel(at.x(), at.y());
      const double y = row.mirrorY * p.y();
      point.objPt = {std::cos(turn) * p.x() - std::sin(turn) * y + row.offset.x(),
                     std::sin(turn) * p.x() + std::cos(turn) * y + row.offset.y(), 0};
      points.push_back(point);
    }
    EXPECT_EQ(MirroredObjectFrame(points), row.mirrored);
    TFacadeProject project;
    for (std::size_t k = 0; k < points.size(); ++k)
      AddPoint(*project.source.get(), PointCode(k).c_str(), points[k].photoPt, points[k].objPt);
    const std::string refusal = GCPointRefusal(CountGCPoints(*project.source.get()), "facade.bmp");
    const std::string reason = M(6133, {"facade.bmp"}) + "\n\n" + M(6160) + "\n" + M(6161) + "\n" + M(6162);
    EXPECT_EQ(refusal, row.mirrored ? reason : "");
  }
  // Too few points, or points on one line, have no sense of turning.
  std::vector<VantorLib::VantorSrcGCPoint> line(4);
  for (std::size_t k = 0; k < line.size(); ++k) line[k].photoPt = {10.0 * k, 5.0 * k}, line[k].objPt = {-0.1 * k, 0.3 * k, 0};
  EXPECT_FALSE(MirroredObjectFrame(line));
  EXPECT_FALSE(MirroredObjectFrame(std::span(line).first(2)));
  // Nor do points near a line whose clicks put them off it the other way round than their survey: the
  // judge names their line (they were refused as a mirrored frame).
  const double across[] = {0, 2, -2, 0};
  for (std::size_t k = 0; k < line.size(); ++k)
    line[k].photoPt = {100.0 * k, across[k]}, line[k].objPt = {1.0 * k, -0.01 * across[k], 0};
  EXPECT_FALSE(MirroredObjectFrame(line));
}

TEST(ComputeRctfParms, PairsThatCannotBeHeldEndTheRunWithAMessage) {
  TFacadeProject project;
  // Spread over the photo, so that their layout is not what refuses them.
  const T_POINT2D corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k)
    AddPoint(*project.source.get(), PointCode(k).c_str(), {100 + 600 * corners[k].x, 50 + 400 * corners[k].y},
             {corners[k].x, corners[k].y, 0});
  project.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  VantorLib::TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof cc;
  Fundal::FailNthAllocation(1);
  ComputeRctfParms(project.Subject(), RSDLG_RMODE_PUNTI_ITER, cc);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(cc.valid, 0u);
  EXPECT_EQ(project.rig.BoxTexts(), std::vector<std::string>{M(6133, {"facade.bmp"}) + "\n\n" + M(6147)});
}

TEST(ComputeRctfParms, TypedModesTakeTheSetUpsOrientation) {
  TFacadeProject project;
  RectificationSetupDlgLP.coeffs = {0.2, 0.1, -0.3, 0.04};
  for (const int32_t mode : {RSDLG_RMODE_PARMS3D, RSDLG_RMODE_PROMOTETORECTIFIED}) {
    VantorLib::TVantorMathCameraCalibration cc{};
    cc.cbSize = sizeof cc;
    ComputeRctfParms(project.Subject(), mode, cc);
    EXPECT_EQ(cc.valid, 1u);
    EXPECT_EQ(cc.omega, 0.2);
    EXPECT_EQ(cc.fi, 0.1);
    EXPECT_EQ(cc.kappa, -0.3);
    EXPECT_EQ(cc.focalDist, 0.04);
    const Eigen::Matrix3d expected = VantorLib::Testing::RotationOf(0.2, 0.1, -0.3);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(cc.mtx[r][c], expected(r, c), 1e-12);
  }
  VantorLib::TVantorMathCameraCalibration cc{};
  cc.cbSize = sizeof cc;
  cc.valid = 1;
  ComputeRctfParms(project.Subject(), 4, cc);
  EXPECT_EQ(cc.valid, 0u);
  // Promoting resamples nothing: it needs no focal distance, and keeps the one typed, none here.
  RectificationSetupDlgLP.coeffs.focalDist = 0;
  cc.valid = 0;
  ComputeRctfParms(project.Subject(), RSDLG_RMODE_PROMOTETORECTIFIED, cc);
  EXPECT_EQ(cc.valid, 1u);
  EXPECT_EQ(cc.focalDist, 0.0);
  EXPECT_TRUE(project.rig.BoxTexts().empty());
  RectificationSetupDlgLP = {};
}

// -- Focal distance ----------------------------------------------------------------------------------------

TEST(InitRctfCalcParms, FocalDistanceFixedByTheImageFileOrItsInformation) {
  TProjectWindowRig rig;
  const std::string path = TProjectWindowRig::MakeImage(rig.Path("photos/shot.jpg"), 16, 12);
  CommandOutput("exiftool -q -overwrite_original -FocalLength=35 '" + path + "'");
  const std::string plain = TProjectWindowRig::MakeImage(rig.Path("photos/plain.jpg"), 16, 12);
  VantorLib::VantorRctfISearchParms search = VantorLib::DefaultRctfISearchParms();
  search.cycles = 7, search.focalMin = 0.002, search.focalMax = 0.9, search.reserved = 0.898, search.focalStep = 0.01;
  search.stepDivisor = 1.7;
  ASSERT_EQ(rig.Project().SetRctfISearchParms(&search), Fundal::kOk);
  const struct {
    const std::string* file;
    int32_t option;
    double infoFocal;
    double min, max, reserved, step;
    bool box = false;
  } rows[] = {
      {&path, 1, 0.05, 0.035, 0.035, 0, 0},
      {&path, 2, 0.05, 0.05, 0.05, 0, 0},
      // 0.05 mm, no lens's: left to the search's own window (it once turned the window upside down).
      {&path, 2, 0.00005, 0.002, 0.9, 0.898, 0.01, true},
      {&path, 0, 0.05, 0.002, 0.9, 0.898, 0.01},
      {&plain, 1, 0.05, 0.002, 0.9, 0.898, 0.01}, // no EXIF focal length
      {&plain, 2, 0, 0.002, 0.9, 0.898, 0.01},    // none in the information either
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(*row.file + " " + std::to_string(row.option) + " " + std::to_string(row.infoFocal));
    if (row.box) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    uint32_t srcId = 0;
    ASSERT_EQ(rig.Window().AddSourceImgToPrj(*row.file, &srcId), Fundal::kOk);
    const auto source = Source(rig, srcId);
    VantorLib::VantorImageInfo info{};
    info.size = sizeof info;
    source->GetImageInfo(&info);
    info.focalDist = row.infoFocal;
    source->SetImageInfo(&info);
    VantorLib::TVantorMathRectifCalcParms calc{};
    calc.cadentiCount = 9;
    // The frame of a 36 x 24 mm film scanned at 2540 dpi, where 35 mm are 0.035 m of the photograph.
    InitRctfCalcParms(rig.Project(), *source.get(), {{1800, 1200}, 2540, 2540, 3600, 2400}, row.option, calc);
    EXPECT_EQ(calc.cbSize, sizeof calc);
    EXPECT_EQ(calc.cycles, 7u);
    EXPECT_DOUBLE_EQ(calc.focalMin, row.min);
    EXPECT_DOUBLE_EQ(calc.focalMax, row.max);
    EXPECT_DOUBLE_EQ(calc.reserved, row.reserved);
    EXPECT_DOUBLE_EQ(calc.focalStep, row.step);
    EXPECT_EQ(calc.stepDivisor, 1.7);
    EXPECT_EQ(calc.kappaRange, search.kappaRange);
    EXPECT_EQ(calc.cadentiCount, 0u);
    EXPECT_EQ(calc.result.cbSize, sizeof calc.result);
  }
}

// The EXIF focal length in the units of the photograph's density, as exiftool writes the tags: through
// the sensor's density (pixels per inch or per centimetre), else the 35-mm equivalent against the
// photograph's diagonal (also without the lens's millimetres), else the millimetres as metres where the
// photograph's density makes them a camera's (a film scanned at its density); at a camera JPEG's 72 dpi
// they are left free with a box.
TEST(InitRctfCalcParms, ExifFocalLengthInTheUnitsOfThePhotograph) {
  TProjectWindowRig rig;
  const double diagonalAt72 = std::hypot(1500, 1000) * 0.0254 / 72; // metres
  const struct {
    const char* name;
    const char* tags;
    double dpi;
    double focal; // 0: the search's own range
    bool box = false;
  } rows[] = {
      {"sensor 2540/inch, 72 dpi", "-FocalLength=35 -FocalPlaneXResolution=2540 -FocalPlaneResolutionUnit=inches", 72,
       0.035 * 2540 / 72},
      {"sensor 2540/inch, 300 dpi", "-FocalLength=35 -FocalPlaneXResolution=2540 -FocalPlaneResolutionUnit=inches", 300,
       0.035 * 2540 / 300},
      {"sensor 1000/cm, 72 dpi", "-FocalLength=35 -FocalPlaneXResolution=1000 -FocalPlaneResolutionUnit=cm", 72,
       0.035 * 2540 / 72},
      {"sensor without its unit (inch)", "-FocalLength=35 -FocalPlaneXResolution=2540", 72, 0.035 * 2540 / 72},
      {"35-mm equivalent, 72 dpi", "-FocalLength=35 -FocalLengthIn35mmFormat=84", 72,
       0.084 / std::hypot(0.036, 0.024) * diagonalAt72},
      {"both agreeing: the sensor's density", "-FocalLength=35 -FocalPlaneXResolution=2540 -FocalLengthIn35mmFormat=84", 72,
       0.035 * 2540 / 72},
      {"neither, a film scanned at 2540 dpi: millimetres as metres", "-FocalLength=35", 2540, 0.035},
      {"neither, 72 dpi: free", "-FocalLength=35", 72, 0, true},
      {"an equivalent without the focal length: the whole frame's", "-FocalLengthIn35mmFormat=84", 72,
       0.084 / std::hypot(0.036, 0.024) * diagonalAt72},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = TProjectWindowRig::MakeImage(rig.Path("photos/exif" + std::to_string(&row - rows) + ".jpg"), 16, 12);
    CommandOutput("exiftool -q -overwrite_original " + std::string(row.tags) + " '" + path + "'");
    uint32_t srcId = 0;
    ASSERT_EQ(rig.Window().AddSourceImgToPrj(path, &srcId), Fundal::kOk);
    if (row.box) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    const size_t boxes = rig.BoxTexts().size();
    VantorLib::TVantorMathRectifCalcParms calc{};
    InitRctfCalcParms(rig.Project(), *Source(rig, srcId).get(), {{750, 500}, row.dpi, row.dpi, 1500, 1000}, 1, calc);
    EXPECT_EQ(rig.BoxTexts().size(), boxes + (row.box ? 1 : 0));
    if (row.focal == 0) {
      EXPECT_EQ(calc.focalMax, VantorLib::DefaultRctfISearchParms().focalMax);
      continue;
    }
    EXPECT_NEAR(calc.focalMax / row.focal, 1.0, 1e-12);
    EXPECT_EQ(calc.focalMin, calc.focalMax);
    EXPECT_EQ(calc.focalStep, 0.0);
  }
}

// One camera and the copies users make of its photographs, as JPEGs of 72 dpi with the camera's tags
// as exiftool writes them: a 24 x 16 mm sensor of 1200 x 800 pixels (1270 a inch), a 35 mm lens (1750
// pixels; 52 mm in 35-mm terms, rounded as cameras write it). Both focal options, the EXIF data read at
// the run and the image information filled when the photo was added, give the focal distance within
// 5 % of the truth, or leave it free and say why. A copy resized to a quarter and the centre quarter of
// the frame carry the same tags, and the focal distance in their pixels is a quarter of the camera's
// for the first, the whole of it for the second: wherever the pixels differ from the frame the tags
// describe (the written frame, or the frame the sensor's density makes of the 35-mm equivalent), the
// focal distance is left free. A 35-mm equivalent without the lens's millimetres is taken as the whole
// frame's.
TEST(InitRctfCalcParms, ResizedAndCroppedCopiesGetTheTrueFocalDistanceOrSayWhyNot) {
  TProjectWindowRig rig;
  const std::string camera = "-FocalLength=35 -FocalPlaneXResolution=1270 -FocalPlaneYResolution=1270 "
                             "-FocalPlaneResolutionUnit=inches -FocalLengthIn35mmFormat=52";
  const std::string frame = " -ExifImageWidth=1200 -ExifImageHeight=800";
  const struct {
    const char* name;
    int width, height;
    std::string tags;
    double focalPixels; // 0: left free
    uint32_t reason = 0;
  } rows[] = {
      {"full frame, both tags and its frame", 1200, 800, camera + frame, 1750},
      {"full frame without its frame", 1200, 800, camera, 1750},
      {"full frame, the equivalent alone", 1200, 800, "-FocalLengthIn35mmFormat=52" + frame, 1750},
      {"quarter-size copy", 300, 200, camera + frame, 0, kMsgRctfExifResized},
      {"quarter-size copy turned a quarter turn", 200, 300, camera + frame, 0, kMsgRctfExifResized},
      {"quarter-size copy without its frame", 300, 200, camera, 0, kMsgRctfExifResized},
      {"quarter-size copy, the equivalent beside the millimetres", 300, 200,
       "-FocalLength=35 -FocalLengthIn35mmFormat=52" + frame, 0, kMsgRctfExifResized},
      {"quarter-size copy, the sensor's density alone", 300, 200,
       "-FocalLength=35 -FocalPlaneXResolution=1270 -FocalPlaneResolutionUnit=inches" + frame, 0, kMsgRctfExifResized},
      // Nothing tells this copy from the whole frame: its equivalent is taken as the frame's.
      {"quarter-size copy, the equivalent alone without its frame", 300, 200, "-FocalLengthIn35mmFormat=52", 437.5},
      {"centre quarter (the aspect kept)", 600, 400, camera + frame, 0, kMsgRctfExifResized},
      {"centre quarter without its frame", 600, 400, camera, 0, kMsgRctfExifResized},
      {"half crop (the left half)", 600, 800, camera + frame, 0, kMsgRctfExifResized},
      {"half crop without its frame", 600, 800, camera, 0, kMsgRctfExifResized},
      {"the millimetres alone", 1200, 800, "-FocalLength=35", 0, kMsgRctfExifNoSensor},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = rig.Path("photos/copy" + std::to_string(&row - rows) + ".jpg");
    std::filesystem::create_directories(rig.Path("photos"));
    CommandOutput("gm convert -size " + std::to_string(row.width) + "x" + std::to_string(row.height) +
                  " xc:gray -density 72x72 -units PixelsPerInch '" + path + "'");
    CommandOutput("exiftool -q -overwrite_original " + row.tags + " '" + path + "'");
    const TAddedImage added = AddImage(rig, path);
    ASSERT_TRUE(added.source && added.raster);
    VantorLib::IVantorSrcImage& source = *added.source.get();
    const TPhotoFrame photo = PhotoFrameOf(source, *added.raster.get());
    ASSERT_EQ(photo.dpiX, 72);
    for (const int32_t option : {1, 2}) {
      SCOPED_TRACE(option);
      const size_t boxes = rig.BoxTexts().size();
      if (row.reason != 0) rig.dialogs.ExpectMessageBox(Win32::IDOK);
      VantorLib::TVantorMathRectifCalcParms calc{};
      InitRctfCalcParms(rig.Project(), source, photo, option, calc);
      if (row.focalPixels == 0) {
        EXPECT_EQ(calc.focalMax, VantorLib::DefaultRctfISearchParms().focalMax);
        ASSERT_EQ(rig.BoxTexts().size(), boxes + 1);
        EXPECT_EQ(rig.BoxTexts().back(),
                  M(kMsgRctfExifNotUsed, {path.substr(path.rfind('/') + 1)}) + "\n\n" + M(row.reason) + "\n" + M(kMsgRctfExifTypeIt));
        EXPECT_EQ(rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
        continue;
      }
      EXPECT_EQ(rig.BoxTexts().size(), boxes);
      EXPECT_NEAR(calc.focalMax / (row.focalPixels * 0.0254 / 72), 1.0, 0.05);
      EXPECT_EQ(calc.focalMin, calc.focalMax);
    }
  }
}

// Every focal distance the EXIF data give passes the window of camera lenses (12 to 2400 mm in 35-mm
// terms) whichever tag gives it, and a digital zoom is taken only where the tags show it is not in the
// value yet; otherwise the focal distance is left free, a box names why, and the image information
// stores none (a 35-mm equivalent of 65535 was stored and fixed as 963 m of this photo, a focal-plane
// resolution of 1 an inch as 0.49 mm). JPEGs of 1500 x 1000 pixels at 72 dpi with the tags as exiftool
// writes them: a 15 x 10 mm sensor of 2540 pixels an inch, so a 35 mm lens is 3500 pixels and 84 mm in
// 35-mm terms.
TEST(InitRctfCalcParms, ExifFocalDistancesNoLensHasOrUnderAZoomAreLeftFreeWithTheirBox) {
  TProjectWindowRig rig;
  const std::string sensor = "-FocalPlaneXResolution=2540 -FocalPlaneResolutionUnit=inches";
  const std::string densityTags = "FocalLength, FocalPlaneXResolution";
  const struct {
    const char* name;
    std::string tags;
    double focalPixels; // 0: left free
    std::string reason = {};
  } rows[] = {
      {"equivalent 12 (at the window's end)", "-FocalLength=35 -FocalLengthIn35mmFormat=12", 3500 * 12 / 84.0},
      {"equivalent 11", "-FocalLength=35 -FocalLengthIn35mmFormat=11", 0, M(6230, {"FocalLengthIn35mmFormat", 11.0})},
      {"equivalent 2400 (at the window's end)", "-FocalLength=35 -FocalLengthIn35mmFormat=2400", 3500 * 2400 / 84.0},
      {"equivalent 2401", "-FocalLength=35 -FocalLengthIn35mmFormat=2401", 0, M(6230, {"FocalLengthIn35mmFormat", 2401.0})},
      {"equivalent 65535", "-FocalLength=35 -FocalLengthIn35mmFormat=65535", 0,
       M(6230, {"FocalLengthIn35mmFormat", 65535.0})},
      {"sensor, 5.01 mm", "-FocalLength=5.01 " + sensor, 501},
      {"sensor, 4.99 mm", "-FocalLength=4.99 " + sensor, 0, M(6230, {densityTags, 4.99 * 2.4})},
      {"sensor, 999 mm", "-FocalLength=999 " + sensor, 99900},
      {"sensor, 1001 mm", "-FocalLength=1001 " + sensor, 0, M(6230, {densityTags, 1001 * 2.4})},
      {"focal-plane resolution 1 an inch", "-FocalLength=35 -FocalPlaneXResolution=1 -FocalPlaneResolutionUnit=inches", 0,
       M(6230, {densityTags, 84.0 / 2540})},
      {"2x zoom in the equivalent, not in the sensor's", "-FocalLength=35 " + sensor + " -FocalLengthIn35mmFormat=168 -DigitalZoomRatio=2",
       7000},
      {"2x zoom, the equivalent without it", "-FocalLength=35 " + sensor + " -FocalLengthIn35mmFormat=84 -DigitalZoomRatio=2", 0,
       M(6231, {2.0})},
      {"2x zoom, a phone's equivalent alone", "-FocalLength=4.25 -FocalLengthIn35mmFormat=58 -DigitalZoomRatio=2", 0,
       M(6231, {2.0})},
      {"2x zoom, the sensor alone", "-FocalLength=35 " + sensor + " -DigitalZoomRatio=2", 0, M(6231, {2.0})},
      {"no zoom used (0)", "-FocalLength=35 " + sensor + " -DigitalZoomRatio=0", 3500},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = rig.Path("photos/lens" + std::to_string(&row - rows) + ".jpg");
    std::filesystem::create_directories(rig.Path("photos"));
    CommandOutput("gm convert -size 1500x1000 xc:gray -density 72x72 -units PixelsPerInch '" + path + "'");
    CommandOutput("exiftool -q -overwrite_original " + row.tags + " '" + path + "'");
    const TAddedImage added = AddImage(rig, path);
    ASSERT_TRUE(added.source && added.raster);
    VantorLib::IVantorSrcImage& source = *added.source.get();
    const double focal = row.focalPixels * 0.0254 / 72;
    // The image information holds what the run takes, and nothing where the run takes nothing.
    VantorLib::VantorImageInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(source.GetImageInfo(&info), Fundal::kOk);
    if (focal > 0) EXPECT_NEAR(info.focalDist / focal, 1.0, 1e-9);
    else EXPECT_LE(info.focalDist, 0.0);
    const TPhotoFrame photo = PhotoFrameOf(source, *added.raster.get());
    for (const int32_t option : {1, 2}) {
      SCOPED_TRACE(option);
      const size_t boxes = rig.BoxTexts().size();
      if (focal == 0) rig.dialogs.ExpectMessageBox(Win32::IDOK);
      VantorLib::TVantorMathRectifCalcParms calc{};
      InitRctfCalcParms(rig.Project(), source, photo, option, calc);
      if (focal == 0) {
        EXPECT_EQ(calc.focalMax, VantorLib::DefaultRctfISearchParms().focalMax);
        ASSERT_EQ(rig.BoxTexts().size(), boxes + 1);
        EXPECT_EQ(rig.BoxTexts().back(), M(kMsgRctfExifNotUsed, {path.substr(path.rfind('/') + 1)}) + "\n\n" + row.reason + "\n" +
                                             M(kMsgRctfExifTypeIt));
        continue;
      }
      EXPECT_EQ(rig.BoxTexts().size(), boxes);
      EXPECT_NEAR(calc.focalMax / focal, 1.0, 1e-9);
      EXPECT_EQ(calc.focalMin, calc.focalMax);
    }
  }
}

// The image information's focal distance (typed, or stored by an earlier version from the EXIF data)
// where no camera lens has it, or under the search window's lowest end, is left free with a box that
// gives its units; the search gets the project's window. A value under the lowest end once made the
// window upside down and the search's refusal showed as "lines disagree". 50 mm typed from the lens on
// a 72-dpi photo of 1500 x 1000 pixels is 3.4 mm in 35-mm terms.
TEST(InitRctfCalcParms, AnImageInformationFocalDistanceNoLensHasIsLeftFreeWithItsUnits) {
  TProjectWindowRig rig;
  const std::string path = TProjectWindowRig::MakeImage(rig.Path("photos/typed.jpg"), 16, 12);
  uint32_t srcId = 0;
  ASSERT_EQ(rig.Window().AddSourceImgToPrj(path, &srcId), Fundal::kOk);
  const auto source = Source(rig, srcId);
  const TPhotoFrame camera{{750, 500}, 72, 72, 1500, 1000}, tiny{{100, 50}, 20000, 20000, 200, 100};
  const std::string correct = M(kMsgRctfCorrectInfoFocal, {"Image > Image information... (Ctrl+I)", M(5813), M(5812)});
  const struct {
    const char* name;
    TPhotoFrame frame;
    double typed; // metres
    bool fixed;
    std::string reason = {};
  } rows[] = {
      {"2 m: 136 mm in 35-mm terms", camera, 2.0, true},
      {"the lens's 50 mm", camera, 0.05, false,
       M(kMsgRctfInfoFocalNoLens, {50.0, "72", FocalLength35mm(0.05, 72, 72, 1500, 1000)})},
      {"100 m", camera, 100.0, false, M(kMsgRctfInfoFocalNoLens, {100000.0, "72", FocalLength35mm(100, 72, 72, 1500, 1000)})},
      {"80 um of a tiny scan: a lens's, under the search's lowest end", tiny, 0.00008, false,
       M(kMsgRctfFocalUnderSearch, {0.08, 0.1})},
      {"0.1 mm of the tiny scan", tiny, 0.0001, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    VantorLib::VantorImageInfo info{};
    info.size = sizeof info;
    source->GetImageInfo(&info);
    info.focalDist = row.typed;
    source->SetImageInfo(&info);
    const size_t boxes = rig.BoxTexts().size();
    if (!row.fixed) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    VantorLib::TVantorMathRectifCalcParms calc{};
    InitRctfCalcParms(rig.Project(), *source.get(), row.frame, /*focalOption=*/2, calc);
    if (row.fixed) {
      EXPECT_EQ(rig.BoxTexts().size(), boxes);
      EXPECT_EQ(calc.focalMax, row.typed);
      EXPECT_EQ(calc.focalMin, row.typed);
      continue;
    }
    EXPECT_LE(calc.focalMin, calc.focalMax);
    EXPECT_EQ(calc.focalMax, VantorLib::DefaultRctfISearchParms().focalMax);
    ASSERT_EQ(rig.BoxTexts().size(), boxes + 1);
    EXPECT_EQ(rig.BoxTexts().back(), M(kMsgRctfInfoFocalNotUsed, {"typed.jpg"}) + "\n\n" + row.reason + "\n" + correct);
  }
}

// -- Progress, cancel and refusals while a run lasts --------------------------------------------------------

// Calls `atStart` once the run's progress window is there, and `atSecondCall` at the rectifier's second
// progress call (the first one that moves the bar off 0).
class TRunWatcher {
public:
  TRunWatcher(std::function<void()> atStart, std::function<void()> atSecondCall)
      : atStart_(std::move(atStart)), atSecondCall_(std::move(atSecondCall)) {
    poll_.setInterval(0);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (RectifyWaitDialog.isNull()) return;
      poll_.stop();
      if (atStart_) atStart_();
      QObject::connect(RectifyWaitDialog->ProgressBar(), &QProgressBar::valueChanged, [this](int) {
        if (++calls_ == 1 && atSecondCall_) atSecondCall_();
      });
    });
    poll_.start();
  }

private:
  std::function<void()> atStart_, atSecondCall_;
  QTimer poll_;
  int calls_ = 0;
};

// The facade rectified with its own camera typed in: no search, a real rectifier run.
constexpr TRectificationSetupLP kTypedFacade = {RSDLG_RMODE_PARMS3D, 0, 0, {0.2617993877991494, -0.3490658503988659,
                                                                            0.08726646259971647, 0.035}};

// A run the user cancelled: it ran, answers kNo, and made, stored and said nothing.
void ExpectCancelledWithNothingMade(TFacadeProject& project, const TSrcImgRectifyOutcome& outcome) {
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.result, Fundal::kNo);
  EXPECT_EQ(outcome.window, nullptr);
  EXPECT_EQ(project.ComputedCount(), 0u);
  EXPECT_EQ(project.rig.Window().ImgFormCount(), 0u);
  EXPECT_TRUE(FilesStartingWith(project.rig.Path("prj"), "facade_R").empty());
  EXPECT_TRUE(project.rig.BoxTexts().empty());
}

TEST(DoCmd_RectifyImage, CancelAtTheSecondProgressCallAddsNothing) {
  const std::function<void()> cancels[] = {
      [] { Click(*RectifyWaitDialog, "CancelButton"); },
      [] { EXPECT_FALSE(RectifyWaitDialog->close()); }, // closing the window is cancelling it
  };
  for (const auto& cancel : cancels) {
    TFacadeProject project;
    bool cancelWorked = false;
    TRunWatcher watcher(
        [&] {
          // The main window is disabled, the progress window is not.
          EXPECT_FALSE(MainForm->isEnabled());
          EXPECT_TRUE(RectifyWaitDialog->isEnabled());
          EXPECT_TRUE(RectifyWaitDialog->isWindow());
          EXPECT_EQ(RectifyWaitDialog->StatusLabel()->text().toStdString(), M(6143));
        },
        [&] {
          EXPECT_EQ(RectifyWaitDialog->StatusLabel()->text().toStdString(), M(6144));
          cancel();
          cancelWorked = RectifyWaitDialog->Cancelled();
        });
    const TSrcImgRectifyOutcome outcome = project.Run(kTypedFacade);
    EXPECT_TRUE(cancelWorked);
    ExpectCancelledWithNothingMade(project, outcome);
  }
  RectificationSetupDlgLP = {};
}

TEST(DoCmd_RectifyImage, SecondRunAndClosingAreRefusedWhileARunLasts) {
  TFacadeProject project;
  TRunWatcher watcher(
      [&] {
        for (int k = 0; k < 5; ++k) project.rig.dialogs.ExpectBeep();
        EXPECT_FALSE(RunSrcImgRectification(project.Subject()).ran);
        EXPECT_FALSE(MainForm->close());
        EXPECT_FALSE(project.rig.Window().close());
        EXPECT_FALSE(project.rig.Window().CloseAllImgForms());
        EXPECT_FALSE(MainForm->CloseAllWindows(false));
      },
      {});
  const TSrcImgRectifyOutcome outcome = project.Run(kTypedFacade);
  EXPECT_EQ(outcome.result, Fundal::kOk);
  EXPECT_EQ(project.ComputedCount(), 1u);
  EXPECT_FALSE(ProjectForm.isNull());
  size_t beeps = 0;
  for (const auto& call : project.rig.dialogs.Calls()) beeps += call.kind == "Beep";
  EXPECT_EQ(beeps, 5u);
  // Once the run is over the project window closes again.
  EXPECT_TRUE(project.rig.Window().CloseAllImgForms());
  RectificationSetupDlgLP = {};
}

TEST(InstallSrcImgRectification, TheSourceWindowsCommandRunsOnItsImageAndItStaysWhileTheRunLasts) {
  TFacadeProject project;
  InstallSrcImgRectification();
  const auto uninstall = qScopeGuard([] { SetSrcImgRunHooks({}); });
  auto* window = dynamic_cast<TSourceImageForm*>(project.rig.Window().OpenSrcImageForm(project.srcId));
  ASSERT_NE(window, nullptr);
  TRunWatcher watcher([&] { EXPECT_FALSE(window->close()); }, {});
  RectificationSetupDlgLP = kTypedFacade;
  project.rig.dialogs.ExpectDialog<TRectificationSetupDlg>(AcceptRectificationSetup);
  EXPECT_TRUE(window->ProcessOnClick(902));
  EXPECT_EQ(project.ComputedCount(), 1u);
  EXPECT_EQ(project.rig.Window().ImgFormCount(), 2u);
  EXPECT_EQ(project.rig.Window().GetSrcImageForm(project.srcId), window);
  RectificationSetupDlgLP = {};
}

// What the progress window showed while the camera was searched for (the orientation phase): the bar's
// values, whether its cancel button could be pressed at each, and each time the window was shown, where.
class TOrientationWatcher : public QObject {
public:
  // Presses the cancel button at the `cancelAt`-th value of the orientation phase (never at 0).
  explicit TOrientationWatcher(int cancelAt, std::function<void()> atStep = {})
      : cancelAt_(cancelAt), atStep_(std::move(atStep)) {
    qApp->installEventFilter(this);
  }
  ~TOrientationWatcher() override { qApp->removeEventFilter(this); }

  std::vector<int> values;
  bool cancelAlwaysEnabled = true;
  std::vector<QPoint> shownAt;
  int valuesAfterCancel = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<TRectifyWaitDialog*>(watched);
    if (window == nullptr || event->type() != QEvent::Show) return false;
    shownAt.push_back(window->pos());
    if (connected_ != window) {
      connected_ = window;
      QObject::connect(window->ProgressBar(), &QProgressBar::valueChanged, this, [this, window](int value) {
        if (window->StatusLabel()->text().toStdString() != M(6143)) return;
        if (window->Cancelled()) ++valuesAfterCancel;
        values.push_back(value);
        cancelAlwaysEnabled = cancelAlwaysEnabled && window->CancelButton()->isEnabled();
        if (atStep_) atStep_();
        if (static_cast<int>(values.size()) == cancelAt_) Click(*window, "CancelButton");
      });
    }
    return false;
  }

private:
  int cancelAt_;
  std::function<void()> atStep_;
  QPointer<TRectifyWaitDialog> connected_;
};

// 300 control points once kept the search minutes with the bar at 0 and no way to stop it: it shows
// its share of the search, rising, with the cancel button, and a cancel stops it with nothing added
// and no box (the answers of the points are AnyNumberOfControlPointsGivesTheFacadeTrueToShape's).
TEST(DoCmd_RectifyImage, TheOrientationByManyControlPointsShowsItsShareAndStopsAtCancel) {
  for (const int cancelAt : {0, 1, 40}) {
    SCOPED_TRACE(cancelAt);
    TFacadeProject project;
    GiveTheFacadesFocalDistance(*project.source.get());
    AddFacadePoints(*project.source.get(), 300);
    TOrientationWatcher watcher(cancelAt);
    const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PUNTI_ITER, 0, /*focal: the information's*/ 2, {}});
    EXPECT_TRUE(std::is_sorted(watcher.values.begin(), watcher.values.end()));
    EXPECT_TRUE(watcher.cancelAlwaysEnabled);
    EXPECT_TRUE(project.rig.BoxTexts().empty());
    if (cancelAt == 0) {
      EXPECT_GE(watcher.values.size(), 40u);
      EXPECT_EQ(outcome.result, Fundal::kOk);
      EXPECT_GE(watcher.values.back(), 90);
      EXPECT_EQ(project.ComputedCount(), 1u);
      continue;
    }
    // The search stops at the cancel's step: the bar moves no more, nothing is made or stored.
    EXPECT_EQ(watcher.values.size(), static_cast<std::size_t>(cancelAt));
    EXPECT_EQ(watcher.valuesAfterCancel, 0);
    ExpectCancelledWithNothingMade(project, outcome);
  }
}

// Two identical progress windows were once on screen: the window was shown in the middle, painted, and
// only then moved aside, and the search that followed let nothing repaint where it had been. It is
// shown where it stays, every time (a box of the run hides it and shows it again), a second run meanwhile
// is refused, and one window is there while the run lasts.
TEST(DoCmd_RectifyImage, OneProgressWindowShownWhereItStays) {
  TFacadeProject project;
  AddFacadePoints(*project.source.get(), 50);
  // A focal distance under the search's window: its box hides the window and shows it again.
  GiveTheFacadesFocalDistance(*project.source.get(), 0.00005);
  int windowsSeen = 0, secondRuns = 0;
  TOrientationWatcher watcher(0, [&] {
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      shown += qobject_cast<TRectifyWaitDialog*>(widget) != nullptr && widget->isVisible();
    windowsSeen = std::max(windowsSeen, shown);
    EXPECT_EQ(RectifyWaitDialog->pos(), kRectifyWaitPlace);
    if (secondRuns++ == 3) {
      project.rig.dialogs.ExpectBeep();
      EXPECT_FALSE(RunSrcImgRectification(project.Subject()).ran);
    }
  });
  const TSrcImgRectifyOutcome outcome = project.Run({RSDLG_RMODE_PUNTI_ITER, 0, /*focal: the information's*/ 2, {}}, 1);
  EXPECT_EQ(outcome.result, Fundal::kOk);
  EXPECT_EQ(project.rig.BoxTexts().size(), 1u);
  EXPECT_GE(watcher.shownAt.size(), 2u);
  EXPECT_EQ(windowsSeen, 1);
  EXPECT_GT(secondRuns, 3);
  ASSERT_FALSE(watcher.shownAt.empty());
  for (const QPoint& at : watcher.shownAt) EXPECT_EQ(at, kRectifyWaitPlace);
}

TEST(VantorImgRctfrCB, ShowsTheProgressAndAnswersTheCancelFlag) {
  TProjectWindowRig rig;
  EXPECT_EQ(VantorImgRctfrCB(0, 10, nullptr), 1); // no progress window: nothing to stop it
  const TProgressWindowRun<TRectifyWaitDialog> run(RectifyWaitDialog, MainForm, QStringLiteral("start"));
  for (const uint32_t percent : {0u, 3u, 57u, 100u, 250u}) {
    EXPECT_EQ(VantorImgRctfrCB(0, percent, nullptr), 1);
    EXPECT_EQ(run->ProgressBar()->value(), static_cast<int>(std::min(percent, 100u)));
  }
  Click(*run, "CancelButton");
  EXPECT_EQ(VantorImgRctfrCB(0, 60, nullptr), 0);
  EXPECT_EQ(VantorImgRctfrCB(0, 70, nullptr), 0);
}

} // namespace
} // namespace Vantor
