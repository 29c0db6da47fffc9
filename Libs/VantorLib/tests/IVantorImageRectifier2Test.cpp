// The polynomial rectifier: its defaults and control points, the grid it sets up from fitted
// coefficients, and Compute against the run spelled out with interface calls.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "RectifyFixtures.h"
#include "VantorLib/IVantorImageRectifier2Imp.h"
#include "VantorLib/IVantorRectificationGrid2.h"

#include <cstring>
#include <gtest/gtest.h>

namespace VantorLib {
namespace {

using namespace Fundal;
using Pixora::ILTRasterImageImp;
using Testing::Differences;
using Testing::MakeTexturedImage;
using Testing::TImagePtr;
using TRectifier2Ptr = TOwnedPtr<IVantorImageRectifier2Imp>;
using TGrid2Ptr = TOwnedPtr<IVantorRectificationGrid2>;

// Order-1 coefficients fitted to the corners of a w x h source under (u, v) = map(x, y).
template <class Map>
RM_RectifyEqCoeffs FittedOrderOne(uint32_t w, uint32_t h, Map map) {
  // The corners sit at the pixel indices 0 and w - 1, not at the image edge: a 120 x 80 source
  // gives x of 0 or 119 and y of 0 or 79.
  const double xs[4] = {0, w - 1.0, w - 1.0, 0}, ys[4] = {0, 0, h - 1.0, h - 1.0};
  double us[4], vs[4];
  for (int i = 0; i < 4; ++i) map(xs[i], ys[i], us[i], vs[i]);
  // An order-1 fit has three unknowns for u and three for v, so four corners give one equation
  // more than each needs. An affine map is still met at all four, up to rounding.
  const RM_ControlPointsSet set{4, xs, ys, us, vs};
  RM_RectifyEqCoeffs c{};
  EXPECT_EQ(RM_ComputeGeorefEquations(&set, 1, &c), kGeorefOk);
  return c;
}

// Takes (10, 20) to (20, 15). The determinant is 0.8 + 0.05 = 0.85, so the map can be inverted,
// and x and y each influence both outputs.
RM_RectifyEqCoeffs Shear(uint32_t w, uint32_t h) {
  return FittedOrderOne(
      w, h, [](double x, double y, double& u, double& v) { u = x + 0.5 * y, v = 0.8 * y - 0.1 * x; });
}

// Members are destroyed in reverse order, so the rectifier goes first, while both images it was
// given still exist. Keep it declared last.
struct TRun2 {
  TImagePtr source;
  TImagePtr destination{new ILTRasterImageImp(nullptr)};
  TRectifier2Ptr rectifier{new IVantorImageRectifier2Imp()};

  TRun2(TImagePtr image, const RM_RectifyEqCoeffs& coeffs, int32_t method = 0) : source(std::move(image)) {
    rectifier->SetSourceImage(source.get());
    rectifier->SetDestinationImage(destination.get());
    rectifier->SetTransformCoeffs(&coeffs);
    rectifier->SetOption(kRectifierOptionMethod, method);
  }

  // The caller owns the grid returned. It follows the scaling factors in force at the time of the
  // call, and Compute resets those, so whether it is called before or after Compute matters.
  TGrid2Ptr Grid() {
    IVantorRectificationGrid2* grid = nullptr;
    EXPECT_EQ(rectifier->SetupGridder(&grid), kOk);
    return TGrid2Ptr(grid);
  }
};

VantorControlPoint ControlPoint(uint8_t tag) {
  VantorControlPoint p{};
  p.cbSize = sizeof(p);
  // One value fills the whole payload, so two records made from the same tag can be compared byte
  // by byte with memcmp.
  std::memset(p.pointData, tag, sizeof(p.pointData));
  return p;
}

TEST(IVantorImageRectifier2Construct, StartsWithTheDefaults) {
  IVantorImageRectifier2Imp r;
  RM_RectifyEqCoeffs c;
  // The pattern makes a getter that answers kOk without writing show up in the comparison with
  // zero below.
  std::memset(&c, 0xAB, sizeof(c));
  ASSERT_EQ(r.GetTransformCoeffs(&c), kOk);
  const RM_RectifyEqCoeffs zero{};
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof(c)), 0);
  T_POINT2D centre{};
  EXPECT_EQ(r.GetImageCenter(&centre), kOk);
  EXPECT_EQ(centre.x, -1.0);
  uint32_t colour = 0, count = 9, capacity = 0;
  EXPECT_EQ(r.GetStdBkColor(&colour), kOk);
  EXPECT_EQ(colour, 0xFFFFFFu);
  int32_t option = 0;
  EXPECT_EQ(r.GetOption(kRectifierOptionMaxEnlargement, &option), kOk);
  EXPECT_EQ(option, 4);
  EXPECT_EQ(r.GetControlPointCount(&count, &capacity), kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(capacity, 512u);
  // No interface of its own: its class identifier answers the data interface.
  EXPECT_EQ(r.CastTo(&IVantorImageRectifier2Imp::ClassID), static_cast<IStdDataInterface*>(&r));
  EXPECT_EQ(r.GetTransformCoeffs(nullptr), kInvalidArg);
  EXPECT_EQ(r.SetTransformCoeffs(nullptr), kInvalidArg);
}

TEST(IVantorImageRectifier2ControlPoints, TableHoldsFiveHundredTwelveRecordsAsGiven) {
  IVantorImageRectifier2Imp r;
  for (uint32_t i = 0; i < 512; ++i) {
    // The tag is cut to eight bits, so records i and i + 256 look alike; the index returned is
    // what tells them apart here.
    const VantorControlPoint p = ControlPoint(static_cast<uint8_t>(i));
    uint32_t index = 0;
    ASSERT_EQ(r.AddControlPoint(&p, &index), kOk);
    ASSERT_EQ(index, i);
  }
  const VantorControlPoint p = ControlPoint(1);
  uint32_t index = 0;
  EXPECT_EQ(r.AddControlPoint(&p, &index), kFailed);
  EXPECT_EQ(index, 0xFFFFFFFFu);
  VantorControlPoint out{};
  out.cbSize = sizeof(out);
  ASSERT_EQ(r.GetControlPoint(300, &out), kOk);
  // Record 300 was made with tag 300 - 256 = 44.
  const VantorControlPoint expected = ControlPoint(300 % 256);
  EXPECT_EQ(std::memcmp(&out, &expected, sizeof(out)), 0);
  VantorControlPoint shortRecord = ControlPoint(2);
  // The table is still full here, yet the answer is kInvalidArg and not kFailed: the record size
  // is checked before the capacity.
  shortRecord.cbSize = 35;
  EXPECT_EQ(r.AddControlPoint(&shortRecord, nullptr), kInvalidArg);
  EXPECT_EQ(r.GetControlPoint(0, &shortRecord), kInvalidArg);
  EXPECT_EQ(r.ClearControlPoints(), kOk);
  uint32_t count = 1;
  r.GetControlPointCount(&count, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(r.GetControlPoint(0, &out), kFailed);
}

TEST(IVantorImageRectifier2Scaling, ComputeScalingFactorsRestoresOne) {
  IVantorImageRectifier2Imp r;
  // Start away from (1, 1), otherwise a call that did nothing would pass too.
  r.SetScalingFactors(0.5, 2.0);
  ASSERT_EQ(r.ComputeScalingFactors(), kOk);
  double x = 0, y = 0;
  r.GetScalingFactors(&x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
}

TEST(IVantorImageRectifier2Compute, UnfittedCoefficientsFailWithTheDestinationUntouched) {
  TRun2 run(MakeTexturedImage(40, 30, 24), RM_RectifyEqCoeffs{});
  // A small destination with one marked pixel: both its size and its content would give away a run
  // that recreated the image before failing.
  run.destination->CreateNew(3, 2, 24, nullptr);
  run.destination->SetPixel(1, 1, 0x123456);
  EXPECT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kFailed);
  uint32_t w = 0, h = 0, colour = 0;
  run.destination->GetDimensions(&w, &h);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  run.destination->GetPixel(1, 1, &colour);
  EXPECT_EQ(colour, 0x123456u);
  // An arbitrary non-null value, not to be dereferenced. It proves that a failing SetupGridder
  // sets the caller's pointer to null itself.
  IVantorRectificationGrid2* grid = reinterpret_cast<IVantorRectificationGrid2*>(&w);
  EXPECT_EQ(run.rectifier->SetupGridder(&grid), kFailed);
  EXPECT_EQ(grid, nullptr);
  EXPECT_EQ(run.rectifier->SetupGridder(nullptr), kInvalidArg);
  // The coefficients are usable this time, which leaves the missing destination as the reason for
  // the failure.
  TRun2 withoutDestination(MakeTexturedImage(40, 30, 24), Shear(40, 30));
  withoutDestination.rectifier->SetDestinationImage(nullptr);
  EXPECT_EQ(withoutDestination.rectifier->Compute(nullptr, nullptr, nullptr), kFailed);
}

// A fitted scaling by 2 changes the pixel sizes, not the destination's size: that follows the source
// and the scaling factors.
TEST(IVantorImageRectifier2Compute, DestinationHasTheSourceSizeTimesTheScalingFactors) {
  const RM_RectifyEqCoeffs doubling =
      FittedOrderOne(120, 80, [](double x, double y, double& u, double& v) { u = 2 * x, v = 2 * y; });
  TRun2 run(MakeTexturedImage(120, 80, 24), doubling);
  run.rectifier->SetScalingFactors(0.5, 1.5);
  // The grid has to be taken before Compute, while the factors (0.5, 1.5) are in force: 120 * 0.5
  // = 60 and 80 * 1.5 = 120.
  TGrid2Ptr grid = run.Grid();
  uint32_t w = 0, h = 0;
  grid->GetDestinationImageDims(&w, &h);
  EXPECT_NEAR(w, 60, 1);
  EXPECT_NEAR(h, 120, 1);
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);  // scaling back to (1, 1)
  run.destination->GetDimensions(&w, &h);
  EXPECT_NEAR(w, 120, 1);
  EXPECT_NEAR(h, 80, 1);
}

TEST(IVantorImageRectifier2Compute, MatchesTheSpelledOutRun) {
  for (const uint32_t method : {0u, 1u}) {
    SCOPED_TRACE(method);
    TRun2 run(MakeTexturedImage(200, 150, 24), Shear(200, 150), static_cast<int32_t>(method));
    T_POINT2D corners[4];
    ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, corners), kOk);
    // The grid is set up again after Compute, so it uses the scaling factors that Compute left
    // behind and describes the same destination.
    Testing::ExpectSpelledOutRun(*run.Grid(), *run.source, *run.destination, method, corners);
  }
}

// The polynomial maps grid rows, counted from the bottom: the source's first raster row is y = H - 1.
// Under a shear a block at the top left of the raster lands where CalcSrc2Dst puts (10, H - 11), and
// nowhere near where the raster's own rows would put it.
TEST(IVantorImageRectifier2Compute, TopRasterRowIsTheLastGridRow) {
  const uint32_t w = 200, h = 150;
  TImagePtr source = MakeTexturedImage(w, h, 24);
  // The block covers columns and rows 0 to 20, so the probe at its middle, (10, 10), keeps ten
  // pixels of red on each side and rounding cannot push it off.
  for (uint32_t y = 0; y < 21; ++y) {
    for (uint32_t x = 0; x < 21; ++x) source->SetPixel(x, y, 0xFF0000);
  }
  TRun2 run(std::move(source), Shear(w, h));
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  TGrid2Ptr grid = run.Grid();
  uint32_t dw = 0, dh = 0;
  run.destination->GetDimensions(&dw, &dh);
  // Takes a source point in grid coordinates, with y counted from the bottom, and reads the
  // destination there. CalcSrc2Dst answers in bottom-up rows as well, hence the dh - 1 - y for
  // GetPixel.
  const auto colourAt = [&](double sx, double sy) {
    const T_POINT2D s{sx, sy};
    T_POINT2D d;
    EXPECT_EQ(grid->CalcSrc2Dst(&s, &d), kOk);
    uint32_t colour = 0;
    run.destination->GetPixel(static_cast<uint32_t>(d.x), dh - 1 - static_cast<uint32_t>(d.y), &colour);
    return colour;
  };
  // Raster row 10 is grid row 150 - 1 - 10 = 139, which is h - 11.
  EXPECT_EQ(colourAt(10, h - 11.0), 0xFF0000u);
  // Grid row 10 is raster row 139, far below the block. This would come out red if the rows were
  // not flipped.
  EXPECT_NE(colourAt(10, 10), 0xFF0000u);
}

}  // namespace
}  // namespace VantorLib
