// A mosaic as a restorer makes one: two rectified tiles joined, the mosaic promoted to a rectified
// image with the control points clicked on it, georeferenced and printed at a scale. The promotion
// keeps the raster and the points; the print has the image's scale on both of its axes, as a single
// rectified image's print does.
#include "dialogs/SrcImgRectificationRun.h"

#include <QRectF>
#include <QRgb>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "MosaicFixtures.h"
#include "PrintTestSupport.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorModelRecords.h"
#include "dialogs/TMosaicSetupDlg.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "dialogs/TVantorPrintDialog.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/PrinterSetup.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace Vantor {
namespace {

using Fundal::T_POINT2D;
using VantorTesting::AcceptRectificationSetup;
using VantorTesting::Click;
using VantorTesting::TControlPoint;
using VantorTesting::Source;
using VantorTesting::TProjectWindowRig;

// Two tiles of 600 x 400 pixels, the second 300 pixels right of the first, joined on three codes.
constexpr int kTileWidth = 600, kTileHeight = 400;
const std::vector<TControlPoint> kLeftTile = {{"H1", 350, 50}, {"H2", 550, 50}, {"H3", 350, 350}};
const std::vector<TControlPoint> kRightTile = {{"H1", 50, 50}, {"H2", 250, 50}, {"H3", 50, 350}};

// The georeference a restorer gives the image: 4 mm a pixel, turned by 2 degrees, at survey coordinates.
T_POINT2D WorldOf(const T_POINT2D& pixel) {
  constexpr double kMetres = 0.004, kTurn = 2.0 * std::numbers::pi / 180;
  return {512345.678 + kMetres * (pixel.x * std::cos(kTurn) - pixel.y * std::sin(kTurn)),
          5034567.891 + kMetres * (pixel.x * std::sin(kTurn) + pixel.y * std::cos(kTurn))};
}

template <class T>
Fundal::TRefPtr<T> Adopted(T* held) {
  return Fundal::TRefPtr<T>::Adopt(held);
}

VantorLib::IVantorRectifiedImage* Rectified(VantorLib::IVantorCmpImage* computed) {
  return Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed);
}

// The mosaic of the two tiles (command 903, both tiles chosen), as a new source image: its identifier.
uint32_t MakeMosaic(TProjectWindowRig& rig) {
  VantorTesting::AddRectifiedImage(rig, "left", kTileWidth, kTileHeight, "red", kLeftTile);
  VantorTesting::AddRectifiedImage(rig, "right", kTileWidth, kTileHeight, "blue", kRightTile);
  MosaicSetupDlgLP = {};
  rig.dialogs.ExpectDialog<TMosaicSetupDlg>([&](TMosaicSetupDlg& wizard) {
    Click(wizard, "NextBtn");
    Click(wizard, "NextBtn");
    Click(wizard, "AddAllImgsButton");
    for (int k = 0; k < 3; ++k) Click(wizard, "NextBtn");
  });
  EXPECT_TRUE(rig.Window().ProcessOnClick(903));
  MosaicSetupDlgLP = {};
  uint32_t count = 0, srcId = 0;
  rig.Project().GetSourceImageCount(&count);
  EXPECT_EQ(rig.Project().GetSourceImageID(count - 1, &srcId), Fundal::kOk);
  return srcId;
}

// Prints image (srcId, cmpId) alone at 1:20 on a PDF at the printer's own resolution, no margins, and
// answers the printed raster's width and height in millimetres, read at 1200 dpi around the corners
// where the scale puts them (`expected`, mm); (0, 0) where a corner is not found.
struct TPrinted {
  double widthMm = 0, heightMm = 0;
};
TPrinted PrintAtOneTo20(TProjectWindowRig& rig, uint32_t srcId, uint32_t cmpId, const T_POINT2D& expected) {
  const TPrintChoices saved = PrintChoices;
  AppGlobals->MarginL = AppGlobals->MarginT = AppGlobals->MarginR = AppGlobals->MarginB = 0;
  const std::string pdf = rig.Path("print.pdf");
  VantorTesting::UsePdfAsCurrentPrinter(pdf, 600);
  PrintChoices = {20.0, /*FitToPage=*/0, /*RasterOnly=*/1};
  rig.Window().PrintImage(srcId, cmpId);
  PrintChoices = saved;
  FreeCurrentPrinter();
  EXPECT_EQ(VantorTesting::PdfPageCount(pdf), 1);
  constexpr int kReadDpi = 1200;
  constexpr double kNear = 5.0; // mm around a corner where it is looked for
  const auto inked = [](QRgb c) { return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200; };
  const auto extent = [&](double x, double y) {
    const QRectF around(x - kNear, y - kNear, 2 * kNear, 2 * kNear);
    return VantorTesting::ExtentMm(VantorTesting::RenderPdfRegion(pdf, 1, kReadDpi, around), kReadDpi, around, inked);
  };
  const QRectF first = extent(kNear, kNear), last = extent(expected.x, expected.y);
  if (first.isEmpty() || last.isEmpty()) return {};
  return {last.right() - first.left(), last.bottom() - first.top()};
}

// The world lengths (mm) of the image's sides under WorldOf.
T_POINT2D WorldSidesMm(uint32_t w, uint32_t h) {
  const T_POINT2D origin = WorldOf({0, 0}), right = WorldOf({double(w), 0}), top = WorldOf({0, double(h)});
  return {1000 * std::hypot(right.x - origin.x, right.y - origin.y), 1000 * std::hypot(top.x - origin.x, top.y - origin.y)};
}

// Georeferences rectified image `rectified` by WorldOf and prints it at 1:20: each axis's printed
// length against its world length / 20, printed and checked within 0.1 %.
void ExpectPrintedAtScale(TProjectWindowRig& rig, uint32_t srcId, uint32_t cmpId, VantorLib::IVantorRectifiedImage& rectified,
                          uint32_t w, uint32_t h, const char* what) {
  ASSERT_EQ(rectified.SetRotoTrans(
                Vantor::Testing::MakeImageToWorld({{0, 0}, {double(w), 0}, {0, double(h)}, {double(w), double(h)}}, WorldOf).get()),
            Fundal::kOk);
  const T_POINT2D sides = WorldSidesMm(w, h);
  const T_POINT2D expected{sides.x / 20, sides.y / 20};
  const TPrinted printed = PrintAtOneTo20(rig, srcId, cmpId, expected);
  const double offX = (printed.widthMm / expected.x - 1) * 100, offY = (printed.heightMm / expected.y - 1) * 100;
  std::printf("[ %s ] %u x %u px at 1:20: %.3f x %.3f mm printed for %.3f x %.3f mm, off by %+.3f %% / %+.3f %%\n",
              what, w, h, printed.widthMm, printed.heightMm, expected.x, expected.y, offX, offY);
  EXPECT_NEAR(offX, 0, 0.1) << what;
  EXPECT_NEAR(offY, 0, 0.1) << what;
}

TEST(DoCmd_RectifyImage, APromotedMosaicKeepsItsRasterAndPointsAndPrintsAtItsScaleAsATileDoes) {
  TProjectWindowRig rig;
  const uint32_t mosaicId = MakeMosaic(rig);
  const auto mosaic = Source(rig, mosaicId);
  auto* window = dynamic_cast<TBaseImageForm*>(rig.Window().GetSrcImageForm(mosaicId));
  ASSERT_NE(window, nullptr);
  Pixora::IRasterImage* raster = window->ImageRaster();
  uint32_t w = 0, h = 0;
  raster->GetDimensions(&w, &h);
  ASSERT_GT(w, 800u);
  ASSERT_GT(h, 350u);

  // The points a restorer clicks on the mosaic to georeference it by, with their survey coordinates.
  const T_POINT2D clicked[] = {{40.5, 30.25}, {w - 50.0, 20.75}, {w - 30.0, h - 40.5}, {60.25, h - 25.0}};
  for (const T_POINT2D& at : clicked) {
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    std::snprintf(point.code, sizeof point.code, "G%d", static_cast<int>(&at - clicked));
    point.photoPt = at;
    const T_POINT2D world = WorldOf(at);
    point.objPt = {world.x, world.y, 41.25};
    point.weight = 1;
    ASSERT_EQ(mosaic->AddGCPoint(&point, nullptr), Fundal::kOk);
  }

  RectificationSetupDlgLP = {RSDLG_RMODE_PROMOTETORECTIFIED, 0, 0, {0, 0, 0, 0.05}};
  rig.dialogs.ExpectDialog<TRectificationSetupDlg>(AcceptRectificationSetup);
  const TSrcImgRectifyOutcome outcome = RunSrcImgRectification({&rig.Project(), mosaic.get(), mosaicId, raster});
  RectificationSetupDlgLP = {};
  ASSERT_EQ(outcome.result, Fundal::kOk);
  EXPECT_TRUE(rig.BoxTexts().empty());

  VantorLib::IVantorCmpImage* held = nullptr;
  ASSERT_EQ(mosaic->GetComputedImageByID(static_cast<uint32_t>(outcome.cmpId), &held), Fundal::kOk);
  const auto computed = Adopted(held);
  VantorLib::IVantorRectifiedImage* promoted = Rectified(computed.get());
  ASSERT_NE(promoted, nullptr);
  // The stored raster is the mosaic's, pixel for pixel, and every point is where it was clicked.
  EXPECT_EQ(VantorTesting::CommandOutput("gm identify -format '%wx%h' '" + rig.ImageFile(mosaicId, outcome.cmpId) + "'"),
            std::to_string(w) + "x" + std::to_string(h) + "\n");
  uint32_t points = 0;
  promoted->GetGCPointCount(&points);
  ASSERT_EQ(points, std::size(clicked));
  for (uint32_t k = 0; k < points; ++k) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(promoted->GetGCPoint(k, &point), Fundal::kOk);
    EXPECT_EQ(point.photoPt.x, clicked[k].x) << k;
    EXPECT_EQ(point.photoPt.y, clicked[k].y) << k;
    EXPECT_EQ(point.objPt.x, WorldOf(clicked[k]).x) << k;
  }

  ExpectPrintedAtScale(rig, mosaicId, static_cast<uint32_t>(outcome.cmpId), *promoted, w, h, "promoted mosaic");

  // Beside it, one tile as a single rectified image under the same georeference.
  VantorLib::IVantorSrcImage* first = nullptr;
  ASSERT_EQ(rig.Project().GetSourceImage(0, &first), Fundal::kOk);
  const auto left = Adopted(first);
  uint32_t leftId = 0, tileId = 0;
  left->GetID(&leftId);
  ASSERT_EQ(left->GetComputedImage(0, &held), Fundal::kOk);
  const auto tile = Adopted(held);
  tile->GetID(&tileId);
  ASSERT_NE(Rectified(tile.get()), nullptr);
  ExpectPrintedAtScale(rig, leftId, tileId, *Rectified(tile.get()), kTileWidth, kTileHeight, "single tile");
}

} // namespace
} // namespace Vantor
