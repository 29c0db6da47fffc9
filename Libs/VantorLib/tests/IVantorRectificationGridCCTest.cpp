// The camera-calibration grid: the automatic frame, both mappings and their round trip, the folded
// row mapping against CalcDst2Src, the accessor rules and the refusals of Prepare.
#include "VantorLib/IVantorRectificationGridCCImp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "RectifyFixtures.h"
#include "VantorLibTestValues.h"

namespace VantorLib {
namespace {

using namespace Fundal;
using Testing::MakeCamera;
using TGridCCPtr = TOwnedPtr<IVantorRectificationGridCCImp>;

// The sides differ, so a mapping that swaps the axes shows. The last pixel is (kW - 1, kH - 1) =
// (299, 199), which is why the expected spans below use kW - 1 and kH - 1, while sizes use kW and
// kH.
constexpr uint32_t kW = 300, kH = 200;

// A 300 x 200 source at 254 dpi (0.1 mm per pixel), centred, automatic destination, set up through
// the interface in the order a rectifier uses.
TGridCCPtr MakeGrid(const TVantorMathCameraCalibration& camera, double correctionX = 1.0, double correctionY = 1.0) {
  // The calibration is set through the concrete class; the frame setters go through the base
  // interface, so the helper exercises the calls a rectifier makes. Prepare is left to the caller,
  // so a test can still change a setting first.
  TGridCCPtr grid(new IVantorRectificationGridCCImp());
  IVantorRectificationGrid& g = *grid;
  grid->SetCameraCalibration(&camera);
  g.SetSourceImageDims(kW, kH);
  g.SetSourceImageDPI(254, 254);
  const T_POINT2D centre{kW / 2.0, kH / 2.0};
  g.SetSourceImageCenter(&centre);
  g.SetDestinationImageDims(kGridAutoSize, kGridAutoSize);
  g.SetDestinationImageDPI(254, 254);
  g.SetDestinationImageCenter(&centre);
  g.SetScaleCorrections(correctionX, correctionY);
  return grid;
}

// All three angles are nonzero, so the perspective varies along both axes and an error in one of
// them cannot hide behind a zero.
TVantorMathCameraCalibration TiltedGridCamera() {
  return MakeCamera(0.02, 12 * kDegree, -25 * kDegree, 7 * kDegree);
}

// Maps one destination point to the source. The check is an EXPECT because a fatal ASSERT needs a
// function that returns void; after a failure the caller still gets a point, which starts as (0,
// 0).
T_POINT2D Dst2Src(IVantorRectificationGrid& g, double x, double y) {
  const T_POINT2D d{x, y};
  T_POINT2D s{};
  EXPECT_EQ(g.CalcDst2Src(&d, &s), kOk);
  return s;
}

// With no rotation the mapping reduces to one factor per axis, so the expected positions can be
// written down without the camera model.
TEST(IVantorRectificationGridPrepare, IdentityCameraGivesTheSourceSizeAndAPlainScaling) {
  TGridCCPtr grid = MakeGrid(MakeCamera(0.05, 0, 0, 0));
  ASSERT_EQ(grid->Prepare(), kOk);
  uint32_t w = 0, h = 0;
  ASSERT_EQ(grid->GetDestinationImageDims(&w, &h), kOk);
  // The span of the mapped corners is the source size, or a hair below it.
  EXPECT_TRUE(w == kW || w == kW - 1) << w;
  EXPECT_TRUE(h == kH || h == kH - 1) << h;
  T_POINT2D centre;
  grid->GetDestinationImageCenter(&centre);
  EXPECT_EQ(centre.x, w / 2.0);
  EXPECT_EQ(centre.y, h / 2.0);
  // Fractional positions and the last destination pixel are included, since the mapping takes any
  // real position and not only whole pixels.
  for (const double x : {0.0, 17.5, w - 1.0})
    for (const double y : {0.0, 99.25, h - 1.0}) {
      const T_POINT2D s = Dst2Src(*grid, x, y);
      // The destination width w covers the distance between the first and the last source pixel,
      // which is 299 and not 300. With w = 300, x = 17.5 maps to 17.5 * 299 / 300 = 17.4417.
      EXPECT_NEAR(s.x, x * (kW - 1.0) / w, 1e-9);
      EXPECT_NEAR(s.y, y * (kH - 1.0) / h, 1e-9);
    }
}

TEST(IVantorRectificationGridPrepare, ScaleCorrectionsSetTheRatioOfTheAxes) {
  struct Case {
    double x, y;
    uint32_t width, height; // expected, give or take the hair
  };
  // Each correction multiplies its own side in full and the pixel count is not held constant: (2,
  // 3) turns 300 x 200 into 600 x 600.
  for (const Case& c : {Case{1.0, 0.5, kW, kH / 2}, Case{0.5, 1.0, kW / 2, kH}, Case{2.0, 3.0, 2 * kW, 3 * kH}}) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    TGridCCPtr grid = MakeGrid(MakeCamera(0.05, 0, 0, 0), c.x, c.y);
    ASSERT_EQ(grid->Prepare(), kOk);
    uint32_t w = 0, h = 0;
    grid->GetDestinationImageDims(&w, &h);
    // The subtraction is unsigned, so this bounds w from both sides: 299 gives 1 and passes, while
    // 301 would wrap to 4294967295 and fail.
    EXPECT_LE(c.width - w, 1u);
    EXPECT_LE(c.height - h, 1u);
  }
}

// A tilted camera stretches the photo's rectangle into a quadrilateral of another shape on the plane;
// the destination must take the plane's shape, with square pixels, not the source's proportions.
TEST(IVantorRectificationGridPrepare, AutomaticSizeHasSquarePixelsOnThePlane) {
  // The expected shape comes from mapping the four source corners with VantorPhoto2Rectified
  // directly, independent of the grid's own frame.
  const TVantorMathCameraCalibration camera = TiltedGridCamera();
  TGridCCPtr grid = MakeGrid(camera);
  ASSERT_EQ(grid->Prepare(), kOk);
  uint32_t w = 0, h = 0;
  grid->GetDestinationImageDims(&w, &h);
  // The bounds start far outside plane coordinates of this scale, so the first corner replaces
  // them all.
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (const T_POINT2D pixel : {T_POINT2D{0, 0}, {kW - 1.0, 0}, {kW - 1.0, kH - 1.0}, {0, kH - 1.0}}) {
    // One pixel at 254 dpi is 25.4 mm / 254 = 0.1 mm, or 1e-4 m. The corner (0, 0) therefore
    // becomes the photo point (-0.015, -0.01), measured from the centre (150, 100).
    const T_POINT2D photo{(pixel.x - kW / 2.0) * 1e-4, (pixel.y - kH / 2.0) * 1e-4}; // 254 dpi
    T_POINT2D plane;
    ASSERT_EQ(VantorPhoto2Rectified(&photo, &plane, &camera), kOk);
    lo[0] = std::min(lo[0], plane.x), hi[0] = std::max(hi[0], plane.x);
    lo[1] = std::min(lo[1], plane.y), hi[1] = std::max(hi[1], plane.y);
  }
  const double planeAspect = (hi[0] - lo[0]) / (hi[1] - lo[1]);
  EXPECT_NEAR(static_cast<double>(w) / h / planeAspect, 1.0, 1.0 / h); // the truncation of each side
  // The source has 60000 pixels, so the product of the sides may be off by 1200. Converting w
  // first keeps both the product and the division in floating point.
  EXPECT_NEAR(static_cast<double>(w) * h / (kW * kH), 1.0, 0.02);      // about the source's pixel count
  // Plane distances are pixel distances times one factor along either axis.
  const T_POINT2D a = Dst2Src(*grid, 10, 10), b = Dst2Src(*grid, 110, 10), c = Dst2Src(*grid, 10, 110);
  T_POINT2D pa, pb, pc;
  // The pairs hold pointers, so although the loop copies each pair, the results still land in pa,
  // pb and pc for the comparison after the loop.
  for (auto [source, plane] : {std::pair{&a, &pa}, {&b, &pb}, {&c, &pc}}) {
    // Takes the source position found by the grid on to the plane. Destination to source to plane
    // should be a plain scaling, so the 100 pixel steps along x and along y must come out equally
    // long there.
    const T_POINT2D photo{(source->x - kW / 2.0) * 1e-4, (source->y - kH / 2.0) * 1e-4};
    ASSERT_EQ(VantorPhoto2Rectified(&photo, plane, &camera), kOk);
  }
  // Square but for the truncation of each side to whole pixels.
  EXPECT_NEAR(std::hypot(pb.x - pa.x, pb.y - pa.y) / std::hypot(pc.x - pa.x, pc.y - pa.y), 1.0, 2.0 / std::min(w, h));
}

TEST(IVantorRectificationGridPrepare, OnlyBothDimensionsAtTheMarkAreAutomatic) {
  TGridCCPtr grid = MakeGrid(TiltedGridCamera());
  // One side at the mark and one real size is not a request for automatic sizing: Prepare succeeds
  // and leaves both numbers as they were set, the mark then being taken as a width.
  grid->SetDestinationImageDims(kGridAutoSize, 100);
  ASSERT_EQ(grid->Prepare(), kOk);
  uint32_t w = 0, h = 0;
  grid->GetDestinationImageDims(&w, &h);
  EXPECT_EQ(w, kGridAutoSize);
  EXPECT_EQ(h, 100u);
}

TEST(IVantorRectificationGridPrepare, SourceCornersLandInsideTheDestination) {
  TGridCCPtr grid = MakeGrid(TiltedGridCamera());
  ASSERT_EQ(grid->Prepare(), kOk);
  uint32_t w = 0, h = 0;
  grid->GetDestinationImageDims(&w, &h);
  // The four extreme pixels bound the frame. Under a tilt they form a general quadrilateral, so
  // which corner gives a minimum or maximum depends on the camera, and all four are searched.
  const T_POINT2D corners[4] = {{0, 0}, {kW - 1.0, 0}, {kW - 1.0, kH - 1.0}, {0, kH - 1.0}};
  T_POINT2D mapped[4];
  ASSERT_EQ(grid->CalcSrc2DstEx(4, corners, mapped), kOk);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const T_POINT2D& m : mapped) {
    // The 1e-9 margin admits rounding only; a corner that defines the frame may come out a hair
    // outside it.
    EXPECT_GE(m.x, -1e-9);
    EXPECT_LE(m.x, w + 1e-9);
    EXPECT_GE(m.y, -1e-9);
    EXPECT_LE(m.y, h + 1e-9);
    minX = std::min(minX, m.x), maxX = std::max(maxX, m.x), minY = std::min(minY, m.y), maxY = std::max(maxY, m.y);
  }
  // Prepared on its own size, the frame spans the destination exactly.
  EXPECT_NEAR(minX, 0.0, 1e-9);
  // The far edge is w and not w - 1, because a pixel's size is the span divided by w. The
  // outermost source corner thus lies one step beyond the last destination column.
  EXPECT_NEAR(maxX, w, 1e-9);
  EXPECT_NEAR(minY, 0.0, 1e-9);
  EXPECT_NEAR(maxY, h, 1e-9);
}

TEST(IVantorRectificationGridMapping, MappingThereAndBackReturnsTheStart) {
  // A fixed seed gives the same engine sequence on each run, so a failing camera can be reproduced
  // with the same standard library.
  std::mt19937 random(5);
  // The angles are in radians, so each stays within about 28.6 degrees either way.
  std::uniform_real_distribution<double> angle(-0.5, 0.5);
  for (int i = 0; i < 20; ++i) {
    TGridCCPtr grid = MakeGrid(MakeCamera(0.02, angle(random), angle(random), angle(random)));
    ASSERT_EQ(grid->Prepare(), kOk);
    uint32_t w = 0, h = 0;
    grid->GetDestinationImageDims(&w, &h);
    std::uniform_real_distribution<double> x(0, w), y(0, h);
    for (int k = 0; k < 50; ++k) {
      // The first round trip starts from a random destination position and must return to it
      // through CalcDst2Src and then CalcSrc2Dst.
      const T_POINT2D start{x(random), y(random)};
      T_POINT2D source, back;
      ASSERT_EQ(grid->CalcDst2Src(&start, &source), kOk);
      ASSERT_EQ(grid->CalcSrc2Dst(&source, &back), kOk);
      EXPECT_NEAR(back.x, start.x, 1e-9);
      EXPECT_NEAR(back.y, start.y, 1e-9);
      // The second trip runs the other way round, from the source. Its starts walk a diagonal from
      // (0, 200) at k = 0 to (294, 4) at k = 49, so they cover the source from edge to edge
      // without further random draws.
      const T_POINT2D pixel{kW * (k / 50.0), kH * (1.0 - k / 50.0)};
      T_POINT2D onDestination, again;
      ASSERT_EQ(grid->CalcSrc2Dst(&pixel, &onDestination), kOk);
      ASSERT_EQ(grid->CalcDst2Src(&onDestination, &again), kOk);
      EXPECT_NEAR(again.x, pixel.x, 1e-9);
      EXPECT_NEAR(again.y, pixel.y, 1e-9);
    }
  }
}

TEST(IVantorRectificationGridMapping, RowFormAgreesWithCalcDst2Src) {
  // The cameras range from no rotation, where the mapping is a plain scaling, to strong tilts with
  // a near half turn, where the perspective divisor changes markedly along a row.
  for (const TVantorMathCameraCalibration& camera :
       {TiltedGridCamera(), MakeCamera(0.05, 0, 0, 0), MakeCamera(0.01, -40 * kDegree, 30 * kDegree, 170 * kDegree)}) {
    TGridCCPtr grid = MakeGrid(camera);
    ASSERT_EQ(grid->Prepare(), kOk);
    uint32_t w = 0, h = 0;
    grid->GetDestinationImageDims(&w, &h);
    std::vector<double> sx(w), sy(w);
    double worst = 0;
    for (uint32_t dy = 0; dy < h; dy += 7) {
      // The arguments are the row, the first column, the number of columns and the two output
      // arrays. Starting at column 0 makes the array index equal to the destination x used below.
      grid->MapDst2SrcRow(dy, 0, w, sx.data(), sy.data());
      for (uint32_t dx = 0; dx < w; ++dx) {
        const T_POINT2D s = Dst2Src(*grid, dx, dy);
        // Where the destination reaches far beyond the photograph, near the plane's vanishing line,
        // positions run to millions of pixels: compare there relative to their size.
        const double scale = std::max({1.0, std::abs(s.x) / kW, std::abs(s.y) / kH});
        // The tolerance grows only for positions outside the source: at s.x = 3,000,000 the scale
        // is 3,000,000 / 300 = 10,000 and 1e-9 becomes 1e-5 pixels, while inside the source the
        // scale is 1.
        worst = std::max({worst, std::abs(sx[dx] - s.x) / scale, std::abs(sy[dx] - s.y) / scale});
      }
    }
    EXPECT_LT(worst, 1e-9) << camera.focalDist << " " << w << " " << h;
  }
}

TEST(IVantorRectificationGridMapping, RowFormOfAnUnpreparedGridIsNaN) {
  TGridCCPtr grid = MakeGrid(TiltedGridCamera());
  double sx[3], sy[3];
  // The row form shows a missing Prepare in its output instead of through a result code: each
  // requested entry becomes NaN in both arrays. The arrays must therefore have room for the full
  // count even then.
  grid->MapDst2SrcRow(0, 0, 3, sx, sy);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(sx[i]) && std::isnan(sy[i]));
}

TEST(IVantorRectificationGridMapping, SourcePixelsSitOnThePhotoAtTheirResolution) {
  // An identity camera maps the photo onto the plane unchanged: two source pixels 100 apart at 254 dpi
  // are 10 mm apart on the plane, 10 mm / pixel size apart in the destination.
  TGridCCPtr grid = MakeGrid(MakeCamera(0.05, 0, 0, 0));
  // Halving the vertical resolution doubles the pixel height to 0.2 mm, so 100 rows cover 20 mm
  // where 100 columns cover 10 mm. This shows that each axis uses its own resolution.
  grid->SetSourceImageDPI(254, 127);
  ASSERT_EQ(grid->Prepare(), kOk);
  uint32_t w = 0, h = 0;
  grid->GetDestinationImageDims(&w, &h);
  const T_POINT2D a{10, 10}, b{110, 110};
  T_POINT2D da, db;
  grid->CalcSrc2Dst(&a, &da);
  grid->CalcSrc2Dst(&b, &db);
  // The source spans 0.0001 * 299 = 0.0299 m across, so one destination pixel is 0.0299 / w and
  // the 0.01 m step covers w * 100 / 299 of them. Vertically the same reasoning gives h * 100 /
  // 199.
  EXPECT_NEAR(db.x - da.x, 0.01 / (0.0001 * (kW - 1) / w), 1e-9);
  EXPECT_NEAR(db.y - da.y, 0.02 / (0.0002 * (kH - 1) / h), 1e-9);
}

TEST(IVantorRectificationGridMapping, DestinationResolutionAndCentreEnterNoMapping) {
  TGridCCPtr grid = MakeGrid(TiltedGridCamera());
  ASSERT_EQ(grid->Prepare(), kOk);
  const T_POINT2D before = Dst2Src(*grid, 37.5, 12.25);
  grid->SetDestinationImageDPI(17, 999);
  const T_POINT2D centre{-500, 3};
  grid->SetDestinationImageCenter(&centre);
  ASSERT_EQ(grid->Prepare(), kOk);
  const T_POINT2D after = Dst2Src(*grid, 37.5, 12.25);
  // Exact equality is intended: these two settings must not enter the arithmetic at all, so not
  // even a rounding difference is allowed.
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
}

TEST(IVantorRectificationGridMapping, PointByPointFormsStopAtTheFirstFailure) {
  TGridCCPtr grid = MakeGrid(TiltedGridCamera());
  T_POINT2D in[2] = {{1, 2}, {3, 4}}, out[2] = {{9, 9}, {9, 9}};
  EXPECT_EQ(grid->CalcSrc2DstEx(2, in, out), kFailed); // not prepared
  // With a count of zero no point is mapped, so even an unprepared grid succeeds. The array
  // pointers are still checked, and a null one is refused despite the zero count.
  EXPECT_EQ(grid->CalcDst2SrcEx(0, in, out), kOk);
  EXPECT_EQ(grid->CalcDst2SrcEx(0, nullptr, out), kInvalidArg);
  EXPECT_EQ(grid->CalcSrc2DstEx(0, in, nullptr), kInvalidArg);
  ASSERT_EQ(grid->Prepare(), kOk);
  ASSERT_EQ(grid->CalcDst2SrcEx(2, in, out), kOk);
  const T_POINT2D single = Dst2Src(*grid, 3, 4);
  // The array form must give the same bits as the single call. The second element is compared,
  // which also shows that the loop advances both arrays.
  EXPECT_EQ(out[1].x, single.x);
  EXPECT_EQ(out[1].y, single.y);
  EXPECT_EQ(grid->CalcSrc2Dst(nullptr, out), kInvalidArg);
  EXPECT_EQ(grid->CalcDst2Src(in, nullptr), kInvalidArg);
}

// -- Prepare refusals ---------------------------------------------------------------------------

void Automatic(IVantorRectificationGridCCImp& grid, double correctionX, double correctionY) {
  // After a Prepare the grid reports the computed size in place of the mark. The mark is set again
  // so that the corrections enter a new automatic size.
  grid.SetDestinationImageDims(kGridAutoSize, kGridAutoSize);
  // The corrections multiply the automatic sides: 1e-4 brings a width of some hundreds of pixels
  // below one, and 1.1e7 reaches 2^31 = 2147483648 as soon as the uncorrected height is 196 or
  // more.
  grid.SetScaleCorrections(correctionX, correctionY);
}

TEST(IVantorRectificationGridPrepare, RefusesAnIncompleteSetting) {
  struct Case {
    const char* name;
    void (*spoil)(IVantorRectificationGridCCImp&);
  };
  // Each entry spoils one thing in an otherwise usable grid, so a refusal points to that setting
  // alone.
  const Case cases[] = {
      {"SourceWidth", [](IVantorRectificationGridCCImp& g) { g.SetSourceImageDims(0, kH); }},
      {"SourceHeight", [](IVantorRectificationGridCCImp& g) { g.SetSourceImageDims(kW, 0); }},
      {"SourceDpiX", [](IVantorRectificationGridCCImp& g) { g.SetSourceImageDPI(0, 254); }},
      {"SourceDpiY", [](IVantorRectificationGridCCImp& g) { g.SetSourceImageDPI(254, 0); }},
      {"DestinationWidth", [](IVantorRectificationGridCCImp& g) { g.SetDestinationImageDims(0, 10); }},
      {"DestinationHeight", [](IVantorRectificationGridCCImp& g) { g.SetDestinationImageDims(10, 0); }},
      {"DestinationDpiX", [](IVantorRectificationGridCCImp& g) { g.SetDestinationImageDPI(0, 254); }},
      {"DestinationDpiY", [](IVantorRectificationGridCCImp& g) { g.SetDestinationImageDPI(254, 0); }},
      {"CameraNotValid",
       [](IVantorRectificationGridCCImp& g) {
         // Only the valid mark changes; the angles and the focal distance stay usable, so the
         // refusal must come from the mark itself.
         TVantorMathCameraCalibration c = TiltedGridCamera();
         c.valid = 0;
         g.SetCameraCalibration(&c);
       }},
      // Scale corrections that would make the automatic destination vanish or overflow.
      {"AutomaticWidthBelowOne", [](IVantorRectificationGridCCImp& g) { Automatic(g, 1e-4, 1.0); }},
      {"AutomaticHeightFrom2To31", [](IVantorRectificationGridCCImp& g) { Automatic(g, 1.0, 1.1e7); }},
      {"AutomaticSizeNaN", [](IVantorRectificationGridCCImp& g) { Automatic(g, std::nan(""), 1.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGridCCPtr grid = MakeGrid(TiltedGridCamera());
    // Preparing first proves that the setting was good before it was spoiled, and that a later
    // failed Prepare does not leave the earlier mapping in use.
    ASSERT_EQ(grid->Prepare(), kOk);
    c.spoil(*grid);
    EXPECT_EQ(grid->Prepare(), kFailed);
    EXPECT_FALSE(grid->IsPrepared());
    const T_POINT2D p{1, 1};
    T_POINT2D out;
    EXPECT_EQ(grid->CalcSrc2Dst(&p, &out), kFailed);
  }
}

// A corner exactly on the plane's vanishing line has no place on the plane.
TEST(IVantorRectificationGridPrepare, CornerOnTheVanishingLineFails) {
  TVantorMathCameraCalibration camera = MakeCamera(0.05, 0, 0, 0);
  const double quarterTurn[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}; // vanishing line: photo x = 0
  // Replaces the rotation matrix but leaves the record's angles at zero. The refusal expected
  // below thus depends on the matrix being used, since the zero angles describe a camera that
  // Prepare accepts.
  std::copy(&quarterTurn[0][0], &quarterTurn[0][0] + 9, &camera.mtx[0][0]);
  // Runs with the automatic size and with a fixed 100 x 100, so the refusal does not hinge on the
  // automatic sizing.
  for (const uint32_t size : {kGridAutoSize, 100u}) {
    TGridCCPtr grid = MakeGrid(camera);
    // Photo x is (pixel x - centre x) times the pixel size, so a centre at x = 0 puts corners (0,
    // 0) and (0, 199) at exactly 0, with no rounding to move them off the line.
    const T_POINT2D centre{0, kH / 2.0}; // corner (0, 0) sits at photo x = 0
    grid->SetSourceImageCenter(&centre);
    grid->SetDestinationImageDims(size, size);
    EXPECT_EQ(grid->Prepare(), kFailed);
  }
}

// -- Accessors ----------------------------------------------------------------------------------

TEST(IVantorRectificationGridAccessors, EverySetterButScaleCorrectionsUnprepares) {
  struct Case {
    const char* name;
    void (*set)(IVantorRectificationGridCCImp&);
    bool staysPrepared;
  };
  // Static, because the lambdas below must capture nothing to convert to plain function pointers;
  // an object with static storage can be used without a capture.
  static const T_POINT2D kPoint{5, 5};
  // Several setters receive the value the grid already holds, such as kW and kH. They still
  // unprepare it, so a setter does not compare old and new values.
  const Case cases[] = {
      {"SourceDims", [](IVantorRectificationGridCCImp& g) { g.SetSourceImageDims(kW, kH); }, false},
      {"SourceDpi", [](IVantorRectificationGridCCImp& g) { g.SetSourceImageDPI(254, 254); }, false},
      {"SourceCentre", [](IVantorRectificationGridCCImp& g) { g.SetSourceImageCenter(&kPoint); }, false},
      {"DestinationDims", [](IVantorRectificationGridCCImp& g) { g.SetDestinationImageDims(10, 10); }, false},
      {"DestinationDpi", [](IVantorRectificationGridCCImp& g) { g.SetDestinationImageDPI(254, 254); }, false},
      {"DestinationCentre", [](IVantorRectificationGridCCImp& g) { g.SetDestinationImageCenter(&kPoint); }, false},
      {"Camera",
       [](IVantorRectificationGridCCImp& g) {
         const TVantorMathCameraCalibration c = TiltedGridCamera();
         g.SetCameraCalibration(&c);
       },
       false},
      {"Clear", [](IVantorRectificationGridCCImp& g) { g.Clear(); }, false},
      {"ScaleCorrections", [](IVantorRectificationGridCCImp& g) { g.SetScaleCorrections(3.0, 0.25); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGridCCPtr grid = MakeGrid(TiltedGridCamera());
    ASSERT_EQ(grid->Prepare(), kOk);
    const T_POINT2D before = Dst2Src(*grid, 10, 20);
    c.set(*grid);
    const T_POINT2D d{10, 20};
    T_POINT2D after{};
    // SetScaleCorrections is the exception: the new 3.0 and 0.25 are stored, but the mapping keeps
    // the pixel sizes of the last Prepare until Prepare runs again.
    EXPECT_EQ(grid->CalcDst2Src(&d, &after), c.staysPrepared ? kOk : kFailed);
    if (c.staysPrepared) { // with the pixel sizes of the last Prepare
      EXPECT_EQ(after.x, before.x);
      EXPECT_EQ(after.y, before.y);
    }
  }
}

TEST(IVantorRectificationGridAccessors, PairGettersDeliverWhatIsAskedFor) {
  // The two corrections differ from each other and from the default of 1, so a getter that swaps
  // them or ignores them shows.
  TGridCCPtr grid = MakeGrid(TiltedGridCamera(), 0.75, 2.0);
  IVantorRectificationGrid& g = *grid;
  uint32_t a = 0, b = 0;
  // Either output may be null when the caller wants only the other; a call with both null asks for
  // nothing and is refused.
  EXPECT_EQ(g.GetSourceImageDims(&a, nullptr), kOk);
  EXPECT_EQ(a, kW);
  EXPECT_EQ(g.GetSourceImageDims(nullptr, &b), kOk);
  EXPECT_EQ(b, kH);
  EXPECT_EQ(g.GetSourceImageDims(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(g.GetSourceImageDPI(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(g.GetDestinationImageDims(nullptr, nullptr), kInvalidArg);
  // b still holds 200 from the height above, so reading 254 proves that the getter wrote it.
  EXPECT_EQ(g.GetDestinationImageDPI(nullptr, &b), kOk);
  EXPECT_EQ(b, 254u);
  double x = 0, y = 0;
  EXPECT_EQ(g.GetScaleCorrections(nullptr, &y), kOk);
  EXPECT_EQ(y, 2.0);
  EXPECT_EQ(g.GetScaleCorrections(&x, nullptr), kOk);
  EXPECT_EQ(x, 0.75);
  EXPECT_EQ(g.GetScaleCorrections(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(g.GetSourceImageCenter(nullptr), kInvalidArg);
  EXPECT_EQ(g.SetSourceImageCenter(nullptr), kInvalidArg);
  EXPECT_EQ(g.GetDestinationImageCenter(nullptr), kInvalidArg);
  EXPECT_EQ(g.SetDestinationImageCenter(nullptr), kInvalidArg);
}

TEST(IVantorRectificationGridAccessors, ClearKeepsTheScaleCorrectionsAndTheCameraAngles) {
  TGridCCPtr grid = MakeGrid(TiltedGridCamera(), 0.5, 1.5);
  ASSERT_EQ(grid->Prepare(), kOk);
  ASSERT_EQ(grid->Clear(), kOk);
  // Starting at 9 makes a getter that writes nothing show up as a failure.
  uint32_t a = 9, b = 9;
  grid->GetSourceImageDims(&a, &b);
  EXPECT_EQ(a + b, 0u);
  grid->GetDestinationImageDPI(&a, &b);
  EXPECT_EQ(a + b, 0u);
  T_POINT2D centre{9, 9};
  grid->GetSourceImageCenter(&centre);
  EXPECT_EQ(centre.x + centre.y, 0.0);
  double x = 0, y = 0;
  grid->GetScaleCorrections(&x, &y);
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, 1.5);
  TVantorMathCameraCalibration camera{};
  // The record's size must be filled in before the call, because the getter checks it and refuses
  // a record that is too small.
  camera.cbSize = sizeof(camera);
  ASSERT_EQ(grid->GetCameraCalibration(&camera), kOk);
  // The grid cannot be prepared again with the kept angles alone: valid is cleared, and Prepare
  // refuses a camera that is not valid. A new SetCameraCalibration is needed first.
  EXPECT_EQ(camera.valid, 0u);
  EXPECT_EQ(camera.kappa, TiltedGridCamera().kappa);
}

TEST(IVantorRectificationGridAccessors, CameraRecordIsCopiedSizeSafely) {
  TGridCCPtr grid(new IVantorRectificationGridCCImp());
  TVantorMathCameraCalibration camera = TiltedGridCamera();
  // One byte short is already too small, and the rule holds in both directions: reading from such
  // a record and writing to it are both refused.
  camera.cbSize = sizeof(camera) - 1;
  EXPECT_EQ(grid->SetCameraCalibration(&camera), kInvalidArg);
  EXPECT_EQ(grid->GetCameraCalibration(&camera), kInvalidArg);
  EXPECT_EQ(grid->SetCameraCalibration(nullptr), kInvalidArg);
  EXPECT_EQ(grid->GetCameraCalibration(nullptr), kInvalidArg);
  // Stands for a caller whose record has grown at its end. The calibration comes first, so its
  // address is also that of the whole record, and cbSize can state the larger size.
  struct Wider {
    TVantorMathCameraCalibration cc;
    double extra;
  } wide{TiltedGridCamera(), 4.0};
  // A cbSize above the grid's own record size is accepted; only the part the grid knows is taken.
  wide.cc.cbSize = sizeof(wide);
  ASSERT_EQ(grid->SetCameraCalibration(&wide.cc), kOk);
  Wider out{};
  out.cc.cbSize = sizeof(out);
  out.extra = 8.0;
  ASSERT_EQ(grid->GetCameraCalibration(&out.cc), kOk);
  // The caller's cbSize must survive the copy. The grid's own smaller size written over it would
  // misstate how large the caller's record is.
  EXPECT_EQ(out.cc.cbSize, sizeof(out));
  EXPECT_EQ(out.cc.fi, TiltedGridCamera().fi);
  EXPECT_EQ(out.cc.valid, 1u);
  EXPECT_EQ(out.extra, 8.0); // past the grid's own record nothing is written
}

TEST(IVantorRectificationGridCastTo, AnswersItsInterface) {
  TGridCCPtr grid(new IVantorRectificationGridCCImp());
  // The cast to the interface type makes both sides the same pointer type, so the test checks the
  // address of the interface part within the object.
  EXPECT_EQ(grid->CastTo(&IVantorRectificationGridCCImp::ClassID), static_cast<IVantorRectificationGrid*>(grid.get()));
  // The id of IStdDataInterfaceImp is answered as well, so code that knows only that class can
  // reach the grid.
  EXPECT_NE(grid->CastTo(&IStdDataInterfaceImp::ClassID), nullptr);
  // An id that belongs to none of the grid's classes yields null, so callers of CastTo must check
  // the result before using it.
  static const char* const kOther = "Other";
  EXPECT_EQ(grid->CastTo(&kOther), nullptr);
}

} // namespace
} // namespace VantorLib
