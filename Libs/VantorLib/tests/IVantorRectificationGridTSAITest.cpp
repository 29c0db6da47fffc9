// The Tsai grid: its frame over the camera's plane, the source centre kept in the camera parameters,
// which setters keep the frame, and the refusals of points the camera cannot map.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "RectifyFixtures.h"
#include "VantorLib/IVantorRectificationGridTSAIImp.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace VantorLib {
namespace {

using namespace Fundal;
using Testing::TiltedTsai;
using Testing::TTsaiRecords;
using TSAIns::TTSAICalibrationConstants;
using TSAIns::TTSAICameraParameters;
using TGridTsaiPtr = TOwnedPtr<IVantorRectificationGridTSAIImp>;

constexpr uint32_t kTsaiWidth = 600, kTsaiHeight = 400;

TGridTsaiPtr MakeGrid(const TTsaiRecords& r, uint32_t dw = kGridAutoSize, uint32_t dh = kGridAutoSize) {
  TGridTsaiPtr grid(new IVantorRectificationGridTSAIImp());
  grid->SetCameraParameters(&r.params);
  grid->SetCameraCalibrationConstants(&r.constants);
  grid->SetSourceImageDims(kTsaiWidth, kTsaiHeight);
  grid->SetSourceImageDPI(2540, 2540);
  grid->SetDestinationImageDims(dw, dh);
  grid->SetDestinationImageDPI(2540, 2540);
  return grid;
}

TEST(IVantorRectificationGridTSAIConstruct, HasClearedRecordsAndPreparesNothing) {
  IVantorRectificationGridTSAIImp grid;
  EXPECT_EQ(grid.CastTo(&IVantorRectificationGridTSAIImp::ClassID),
            static_cast<IVantorRectificationGridTSAI*>(&grid));
  TTSAICameraParameters params{};
  params.size = sizeof(params);
  params.sx = 5;
  ASSERT_EQ(grid.GetCameraParameters(&params), kOk);
  EXPECT_EQ(double(params.sx), 0.0);
  grid.SetSourceImageDims(kTsaiWidth, kTsaiHeight);
  grid.SetSourceImageDPI(300, 300);
  grid.SetDestinationImageDims(kGridAutoSize, kGridAutoSize);
  grid.SetDestinationImageDPI(300, 300);
  EXPECT_EQ(grid.Prepare(), kFailed);  // the cleared camera maps no corner
}

TEST(IVantorRectificationGridTSAIRecords, RefuseShortRecordsAndCopySizeSafely) {
  IVantorRectificationGridTSAIImp grid;
  TTsaiRecords r = TiltedTsai(kTsaiWidth, kTsaiHeight, 0.0);
  r.params.size = 60;
  EXPECT_EQ(grid.SetCameraParameters(&r.params), kInvalidArg);
  r.constants.size = sizeof(r.constants) - 1;
  EXPECT_EQ(grid.SetCameraCalibrationConstants(&r.constants), kInvalidArg);
  EXPECT_EQ(grid.SetCameraParameters(nullptr), kInvalidArg);
  EXPECT_EQ(grid.GetCameraCalibrationConstants(nullptr), kInvalidArg);
  EXPECT_EQ(grid.GetCameraParameters(&r.params), kInvalidArg);  // 60-byte out
  struct Wider {
    TTSAICalibrationConstants constants;
    double extra;
  } wide{TiltedTsai(kTsaiWidth, kTsaiHeight, 0.0).constants, 7.0};
  wide.constants.size = sizeof(wide);
  ASSERT_EQ(grid.SetCameraCalibrationConstants(&wide.constants), kOk);
  Wider out{};
  out.constants.size = sizeof(out);
  out.extra = 9.0;
  ASSERT_EQ(grid.GetCameraCalibrationConstants(&out.constants), kOk);
  EXPECT_EQ(out.constants.size, sizeof(out));
  EXPECT_EQ(double(out.constants.r9), double(wide.constants.r9));
  EXPECT_EQ(out.extra, 9.0);
}

TEST(IVantorRectificationGridTSAICentre, LivesInTheParametersAndUnprepares) {
  TGridTsaiPtr grid = MakeGrid(TiltedTsai(kTsaiWidth, kTsaiHeight, 0.0));
  ASSERT_EQ(grid->Prepare(), kOk);
  const T_POINT2D centre{310.5, 190.25};
  ASSERT_EQ(grid->SetSourceImageCenter(&centre), kOk);
  const T_POINT2D p{1, 1};
  T_POINT2D out;
  EXPECT_EQ(grid->CalcSrc2Dst(&p, &out), kFailed);
  TTSAICameraParameters params{};
  params.size = sizeof(params);
  grid->GetCameraParameters(&params);
  EXPECT_EQ(double(params.Cx), 310.5);
  EXPECT_EQ(double(params.Cy), 190.25);
  TTsaiRecords moved = TiltedTsai(kTsaiWidth, kTsaiHeight, 0.0);
  TSAIns::SetImageCentre(moved.params, 12, 34);
  grid->SetCameraParameters(&moved.params);
  T_POINT2D read{};
  ASSERT_EQ(grid->GetSourceImageCenter(&read), kOk);
  EXPECT_EQ(read.x, 12);
  EXPECT_EQ(read.y, 34);
  EXPECT_EQ(grid->GetSourceImageCenter(nullptr), kInvalidArg);
  EXPECT_EQ(grid->SetSourceImageCenter(nullptr), kInvalidArg);
}

// The plane is the world's: the images of world points land on an axis-aligned scaling of them.
TEST(IVantorRectificationGridTSAIMappings, ImagesOfWorldPointsLandOnAScalingOfThem) {
  for (const double distortion : {0.0, 0.02, -0.02}) {
    SCOPED_TRACE(distortion);
    const TTsaiRecords r = TiltedTsai(kTsaiWidth, kTsaiHeight, distortion);
    TGridTsaiPtr grid = MakeGrid(r);
    ASSERT_EQ(grid->Prepare(), kOk);
    struct Sample {
      double xw, yw;
      T_POINT2D d;
    };
    std::vector<Sample> samples;
    for (double xw = -0.15; xw <= 0.15; xw += 0.05) {
      for (double yw = -0.1; yw <= 0.1; yw += 0.05) {
        T_POINT2D image;
        ASSERT_NE(TSAIns::World2ImageCoord(&r.params, &r.constants, xw, yw, 0.0, &image.x, &image.y), 0);
        Sample s{xw, yw, {}};
        ASSERT_EQ(grid->CalcSrc2Dst(&image, &s.d), kOk);
        T_POINT2D back;
        ASSERT_EQ(grid->CalcDst2Src(&s.d, &back), kOk);
        EXPECT_NEAR(back.x, image.x, 1e-9);
        EXPECT_NEAR(back.y, image.y, 1e-9);
        samples.push_back(s);
      }
    }
    const Sample& a = samples.front();
    const Sample& b = samples.back();
    const double scaleX = (b.d.x - a.d.x) / (b.xw - a.xw), scaleY = (b.d.y - a.d.y) / (b.yw - a.yw);
    for (const Sample& s : samples) {
      EXPECT_NEAR(s.d.x, a.d.x + (s.xw - a.xw) * scaleX, 1e-9);
      EXPECT_NEAR(s.d.y, a.d.y + (s.yw - a.yw) * scaleY, 1e-9);
    }
    // The row form of the pixel loops agrees with the single points over whole rows, also where the
    // destination runs beyond the photograph.
    uint32_t w = 0, h = 0;
    grid->GetDestinationImageDims(&w, &h);
    std::vector<double> sx(w), sy(w);
    for (const uint32_t dy : {0u, h / 3, h - 1}) {
      grid->MapDst2SrcRow(dy, 0, w, sx.data(), sy.data());
      for (uint32_t dx = 0; dx < w; ++dx) {
        const T_POINT2D d{static_cast<double>(dx), static_cast<double>(dy)};
        T_POINT2D s;
        ASSERT_EQ(grid->CalcDst2Src(&d, &s), kOk);
        ASSERT_NEAR(sx[dx], s.x, 1e-9) << dx << "," << dy;
        ASSERT_NEAR(sy[dx], s.y, 1e-9) << dx << "," << dy;
      }
    }
  }
}

// Near the fold of a strong negative distortion the row form hands points to the camera's own
// mapping: positions agree with CalcDst2Src, and points it refuses come out as NaN.
TEST(IVantorRectificationGridTSAIMappings, RowFormNearTheFoldAgreesWithCalcDst2Src) {
  TTsaiRecords r = TiltedTsai(kTsaiWidth, kTsaiHeight, 0.0);
  r.constants.kappa1 = -1.0 / (3 * std::pow(380 * 1e-5, 2));  // fold 380 px out, corners 360 px out
  TGridTsaiPtr grid = MakeGrid(r);
  ASSERT_EQ(grid->Prepare(), kOk);
  uint32_t w = 0, h = 0, refused = 0;
  grid->GetDestinationImageDims(&w, &h);
  std::vector<double> sx(w), sy(w);
  for (uint32_t dy = 0; dy < h; dy += 9) {
    grid->MapDst2SrcRow(dy, 0, w, sx.data(), sy.data());
    for (uint32_t dx = 0; dx < w; ++dx) {
      const T_POINT2D d{static_cast<double>(dx), static_cast<double>(dy)};
      T_POINT2D s;
      if (grid->CalcDst2Src(&d, &s) != kOk) {
        ++refused;
        ASSERT_TRUE(std::isnan(sx[dx]) && std::isnan(sy[dx])) << dx << "," << dy;
        continue;
      }
      ASSERT_NEAR(sx[dx], s.x, 1e-9) << dx << "," << dy;
      ASSERT_NEAR(sy[dx], s.y, 1e-9) << dx << "," << dy;
    }
  }
  EXPECT_GT(refused, 0u);
}

TEST(IVantorRectificationGridTSAIMappings, RecordSettersKeepTheOldFrame) {
  const TTsaiRecords r = TiltedTsai(kTsaiWidth, kTsaiHeight, 0.0);
  TGridTsaiPtr grid = MakeGrid(r, 300, 200);
  ASSERT_EQ(grid->Prepare(), kOk);
  // The frame of this Prepare, per axis: destination = (world - origin) / size, read off two points.
  const T_POINT2D p{123, 45}, q{400, 300};
  T_POINT2D pd, qd, pw, qw;
  ASSERT_EQ(grid->CalcSrc2Dst(&p, &pd), kOk);
  ASSERT_EQ(grid->CalcSrc2Dst(&q, &qd), kOk);
  ASSERT_NE(TSAIns::Image2WorldCoord(&r.params, &r.constants, p.x, p.y, 0.0, &pw.x, &pw.y), 0);
  ASSERT_NE(TSAIns::Image2WorldCoord(&r.params, &r.constants, q.x, q.y, 0.0, &qw.x, &qw.y), 0);
  const double size[2] = {(qw.x - pw.x) / (qd.x - pd.x), (qw.y - pw.y) / (qd.y - pd.y)};
  const double origin[2] = {pw.x - pd.x * size[0], pw.y - pd.y * size[1]};

  TTsaiRecords longer = r;
  longer.constants.f = 2 * r.constants.f;
  TSAIns::SetImageCentre(longer.params, 280, 210);
  ASSERT_EQ(grid->SetCameraParameters(&longer.params), kOk);
  ASSERT_EQ(grid->SetCameraCalibrationConstants(&longer.constants), kOk);
  T_POINT2D after, world;
  ASSERT_EQ(grid->CalcSrc2Dst(&p, &after), kOk);  // still prepared
  ASSERT_NE(TSAIns::Image2WorldCoord(&longer.params, &longer.constants, p.x, p.y, 0.0, &world.x, &world.y),
            0);
  EXPECT_NEAR(after.x, (world.x - origin[0]) / size[0], 1e-9);
  EXPECT_NEAR(after.y, (world.y - origin[1]) / size[1], 1e-9);
  uint32_t w = 0, h = 0;
  grid->GetDestinationImageDims(&w, &h);
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 200u);
}

// Points the camera cannot map answer kInvalidArg with nothing written; a corner it cannot map makes
// Prepare fail.
TEST(IVantorRectificationGridTSAIMappings, UnmappablePointsAnswerInvalidArg) {
  TTsaiRecords r = TiltedTsai(kTsaiWidth, kTsaiHeight, 0.0);
  TGridTsaiPtr grid = MakeGrid(r);
  ASSERT_EQ(grid->Prepare(), kOk);
  // With kappa1 < 0 folding at 600 pixels from the centre, a far source point maps to nothing.
  TTsaiRecords folding = r;
  folding.constants.kappa1 = -1.0 / (3 * std::pow(600 * 1e-5, 2));
  grid->SetCameraCalibrationConstants(&folding.constants);
  const T_POINT2D far{300 + 700, 200}, near{300 + 100, 200};
  T_POINT2D out{7, 8};
  EXPECT_EQ(grid->CalcSrc2Dst(&far, &out), kInvalidArg);
  EXPECT_EQ(out.x, 7);
  EXPECT_EQ(grid->CalcSrc2Dst(&near, &out), kOk);
  const T_POINT2D both[2] = {near, far};
  T_POINT2D mapped[2];
  EXPECT_EQ(grid->CalcSrc2DstEx(2, both, mapped), kInvalidArg);
  // A destination point whose world point is behind the camera.
  TTsaiRecords away = r;
  away.constants.Tz = -12.0;
  grid->SetCameraCalibrationConstants(&away.constants);
  const T_POINT2D d{10, 10};
  out = T_POINT2D{7, 8};
  EXPECT_EQ(grid->CalcDst2Src(&d, &out), kInvalidArg);
  EXPECT_EQ(out.y, 8);
  EXPECT_EQ(grid->Prepare(), kFailed);
  grid->SetCameraCalibrationConstants(&folding.constants);  // corners 360 pixels out: inside the fold
  EXPECT_EQ(grid->Prepare(), kOk);
  folding.constants.kappa1 *= 4;  // fold at 300 pixels: the corners lie beyond
  grid->SetCameraCalibrationConstants(&folding.constants);
  EXPECT_EQ(grid->Prepare(), kFailed);
}

}  // namespace
}  // namespace VantorLib
