// The Tsai rectifier: the principal point kept in the camera parameters, the record accessors, the
// grid it sets up, Compute against the run spelled out with interface calls and on the facade.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "RectifyFixtures.h"
#include "VantorLib/IVantorImageRectifierTSAIImp.h"
#include "VantorLib/IVantorRectificationGridTSAIImp.h"

#include <cmath>
#include <gtest/gtest.h>

namespace VantorLib {
namespace {

using namespace Fundal;
using Pixora::ILTRasterImageImp;
using Testing::Differences;
using Testing::Facade;
using Testing::MakeTexturedImage;
using Testing::TFacade;
using Testing::TiltedTsai;
using Testing::TImagePtr;
using Testing::TTsaiRecords;
using TSAIns::TTSAICameraParameters;
using TRectifierTsaiPtr = TOwnedPtr<IVantorImageRectifierTSAIImp>;
using TGridPtr = TOwnedPtr<IVantorRectificationGrid>;

struct TTsaiRun {
  TImagePtr source;
  TImagePtr destination{new ILTRasterImageImp(nullptr)};
  TRectifierTsaiPtr rectifier{new IVantorImageRectifierTSAIImp()};

  TTsaiRun(TImagePtr image, const TTsaiRecords& records, int32_t method = 0) : source(std::move(image)) {
    rectifier->SetSourceImage(source.get());
    rectifier->SetDestinationImage(destination.get());
    rectifier->SetCameraParameters(&records.params);
    rectifier->SetCameraCalibrationConstants(&records.constants);
    rectifier->SetOption(kRectifierOptionMethod, method);
  }

  TGridPtr Grid() {
    IVantorRectificationGrid* grid = nullptr;
    EXPECT_EQ(rectifier->SetupGridder(&grid), kOk);
    return TGridPtr(grid);
  }
};

TEST(IVantorImageRectifierTSAICentre, IsTheParametersImageCentre) {
  IVantorImageRectifierTSAIImp r;
  EXPECT_EQ(r.CastTo(&IVantorImageRectifierTSAIImp::ClassID), static_cast<IVantorImageRectifierTSAI*>(&r));
  const T_POINT2D centre{321.5, -4.25};
  ASSERT_EQ(r.SetImageCenter(&centre), kOk);
  TTSAICameraParameters params{};
  params.size = sizeof(params);
  ASSERT_EQ(r.GetCameraParameters(&params), kOk);
  EXPECT_EQ(double(params.Cx), 321.5);
  EXPECT_EQ(double(params.Cy), -4.25);
  EXPECT_EQ(double(params.sx), 0.0);  // the rest stays cleared
  TSAIns::SetImageCentre(params, 7, 8);
  ASSERT_EQ(r.SetCameraParameters(&params), kOk);
  T_POINT2D read{};
  ASSERT_EQ(r.GetImageCenter(&read), kOk);
  EXPECT_EQ(read.x, 7);
  EXPECT_EQ(read.y, 8);
  EXPECT_EQ(r.GetImageCenter(nullptr), kInvalidArg);
  EXPECT_EQ(r.SetImageCenter(nullptr), kInvalidArg);
}

TEST(IVantorImageRectifierTSAIRecords, RefuseShortRecords) {
  IVantorImageRectifierTSAIImp r;
  TTsaiRecords records = TiltedTsai(60, 40, 0.0);
  records.params.size = 60;
  EXPECT_EQ(r.SetCameraParameters(&records.params), kInvalidArg);
  EXPECT_EQ(r.GetCameraParameters(&records.params), kInvalidArg);
  records.constants.size = 176;
  EXPECT_EQ(r.SetCameraCalibrationConstants(&records.constants), kInvalidArg);
  EXPECT_EQ(r.GetCameraCalibrationConstants(nullptr), kInvalidArg);
  EXPECT_EQ(r.SetCameraParameters(nullptr), kInvalidArg);
  records = TiltedTsai(60, 40, 0.0);
  ASSERT_EQ(r.SetCameraCalibrationConstants(&records.constants), kOk);
  TSAIns::TTSAICalibrationConstants out{};
  out.size = sizeof(out);
  ASSERT_EQ(r.GetCameraCalibrationConstants(&out), kOk);
  EXPECT_EQ(double(out.f), double(records.constants.f));
}

TEST(IVantorImageRectifierTSAICompute, FreshRecordsOrMissingImagesFail) {
  TTsaiRecords fresh{};
  fresh.params.size = sizeof(fresh.params);
  fresh.constants.size = sizeof(fresh.constants);
  TTsaiRun run(MakeTexturedImage(60, 40, 24), fresh);
  T_POINT2D corners[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  EXPECT_EQ(run.rectifier->Compute(nullptr, nullptr, corners), kFailed);
  EXPECT_EQ(corners[3].x, 0.0);
  uint32_t w = 9, h = 9;
  run.destination->GetDimensions(&w, &h);
  EXPECT_EQ(w, 0u);  // never created
  IVantorRectificationGrid* grid = reinterpret_cast<IVantorRectificationGrid*>(&w);
  EXPECT_EQ(run.rectifier->SetupGridder(&grid), kFailed);
  EXPECT_EQ(grid, nullptr);
  TTsaiRun noDestination(MakeTexturedImage(60, 40, 24), TiltedTsai(60, 40, 0.0));
  noDestination.rectifier->SetDestinationImage(nullptr);
  EXPECT_EQ(noDestination.rectifier->Compute(nullptr, nullptr, nullptr), kFailed);
}

// The grid of a rectifier: the parameters' centre as source centre (none set apart), the image centre
// as destination centre, the scaling factors as scale corrections; the scaling factors stay as set.
TEST(IVantorImageRectifierTSAIGrid, TakesTheRecordsCentreAndScalingFactors) {
  TTsaiRun run(MakeTexturedImage(300, 200, 24), TiltedTsai(300, 200, 0.02));
  run.rectifier->SetScalingFactors(0.5, 1.0);
  TGridPtr grid = run.Grid();
  auto& tsai =
      *static_cast<IVantorRectificationGridTSAI*>(grid->CastTo(&IVantorRectificationGridTSAIImp::ClassID));
  T_POINT2D source{}, destination{};
  tsai.GetSourceImageCenter(&source);
  tsai.GetDestinationImageCenter(&destination);
  EXPECT_EQ(source.x, 150.0);
  EXPECT_EQ(source.y, 100.0);
  uint32_t w = 0, h = 0;
  tsai.GetDestinationImageDims(&w, &h);
  EXPECT_NEAR(w, 150, 2);
  EXPECT_NEAR(h, 200, 2);
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  run.destination->GetDimensions(&w, &h);
  EXPECT_NEAR(w, 150, 2);  // no scaling step
  double x = 0, y = 0;
  run.rectifier->GetScalingFactors(&x, &y);
  EXPECT_EQ(x, 0.5);
}

TEST(IVantorImageRectifierTSAICompute, MatchesTheSpelledOutRun) {
  for (const double distortion : {0.0, 0.02, -0.02}) {
    for (const uint32_t method : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << distortion << " method " << method);
      TTsaiRun run(MakeTexturedImage(200, 150, 24), TiltedTsai(200, 150, distortion),
               static_cast<int32_t>(method));
      T_POINT2D corners[4];
      ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, corners), kOk);
      Testing::ExpectSpelledOutRun(*run.Grid(), *run.source, *run.destination, method, corners);
    }
  }
}

// Destination pixels whose world point the camera cannot take back to the photograph get the
// background colour: here the points past the fold of a strong negative distortion.
TEST(IVantorImageRectifierTSAICompute, UnmappablePixelsGetTheBackground) {
  TTsaiRecords records = TiltedTsai(200, 150, 0.0);
  // Fold at 130 pixels from the centre, corners 125 pixels out: the frame maps, but the destination's
  // own corners lie beyond the largest radius the camera can distort.
  records.constants.kappa1 = -1.0 / (3 * std::pow(130 * 1e-5, 2));
  TTsaiRun run(MakeTexturedImage(200, 150, 24), records);
  run.rectifier->SetStdBkColor(0x00FF00FF);
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  TGridPtr grid = run.Grid();
  uint32_t w = 0, h = 0, unmapped = 0;
  run.destination->GetDimensions(&w, &h);
  for (uint32_t dy = 0; dy < h; ++dy) {
    for (uint32_t dx = 0; dx < w; ++dx) {
      const T_POINT2D d{static_cast<double>(dx), static_cast<double>(dy)};
      T_POINT2D s;
      if (grid->CalcDst2Src(&d, &s) == kOk) continue;
      ++unmapped;
      uint32_t colour = 0;
      run.destination->GetPixel(dx, h - 1 - dy, &colour);
      ASSERT_EQ(colour, 0x00FF00FFu) << dx << "," << dy;
    }
  }
  EXPECT_GT(unmapped, 0u);
}

// The facade photographed by the camera issue's synthetic camera, as a Tsai camera without
// distortion: the coloured markers land where the grid puts their centres.
TEST(IVantorImageRectifierTSAIFacade, MarkersLandWhereTheGridSays) {
  for (const int32_t method : {0, 1}) {
    SCOPED_TRACE(method);
    TOwnedPtr<ILTRasterImageImp> destination(new ILTRasterImageImp(nullptr));
    TRectifierTsaiPtr rectifier(new IVantorImageRectifierTSAIImp());
    const TTsaiRecords records = Testing::FacadeTsai();
    rectifier->SetSourceImage(&Facade().Photograph());
    rectifier->SetDestinationImage(destination.get());
    rectifier->SetCameraParameters(&records.params);
    rectifier->SetCameraCalibrationConstants(&records.constants);
    rectifier->SetOption(kRectifierOptionMethod, method);
    ASSERT_EQ(rectifier->Compute(nullptr, nullptr, nullptr), kOk);
    IVantorRectificationGrid* raw = nullptr;
    ASSERT_EQ(rectifier->SetupGridder(&raw), kOk);
    const TGridPtr grid(raw);
    for (const TFacade::TMarker& marker : Facade().markers) {
      int count = 0;
      const Eigen::Vector2d centroid = Testing::MarkerCentroid(*destination, marker.rgb, count);
      ASSERT_GT(count, 100);
      const T_POINT2D source = Facade().Pixel(marker.centre.x(), marker.centre.y());
      T_POINT2D expected;
      ASSERT_EQ(grid->CalcSrc2Dst(&source, &expected), kOk);
      EXPECT_LT(std::hypot(centroid.x() - expected.x, centroid.y() - expected.y), 1.0);
      // The plane is the facade's: the marker's centre maps to its own facade coordinates, scaled.
      T_POINT2D back;
      ASSERT_EQ(grid->CalcDst2Src(&expected, &back), kOk);
      EXPECT_NEAR(back.x, source.x, 1e-6);
      EXPECT_NEAR(back.y, source.y, 1e-6);
    }
  }
}

}  // namespace
}  // namespace VantorLib
