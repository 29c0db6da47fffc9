// The camera-calibration rectifier: accessors and measures, the scaling factors fitted to known
// measures, SetupGridder, and Compute checked pixel by pixel against the run spelled out with
// interface calls (CalcDst2Src, GetPixelRGBEx, SetPixelRGB, SetPixel).
#include "VantorLib/IVantorImageRectifierCCImp.h"

#include "Fundal/testing/EigenSolvers.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "RectifyFixtures.h"
#include "VantorLib/IVantorRectificationGrid.h"
#include "VantorLib/TVantorPixelLoop.h"
#include "VantorLibTestValues.h"

namespace VantorLib {
namespace {

using namespace Fundal;
using Pixora::IRasterImage;
using Pixora::ILTRasterImageImp;
using Testing::MakeCamera;
using Testing::Differences;
using Testing::MakeTexturedImage;
using Testing::TImagePtr;
using TRectifierCCPtr = TOwnedPtr<IVantorImageRectifierCCImp>;
using TGridPtr = TOwnedPtr<IVantorRectificationGrid>;


// Turned by 10, -15 and 4 degrees, so the rectified frame is not parallel to the source and parts
// of the destination fall outside the photograph.
TVantorMathCameraCalibration Tilted() { return MakeCamera(0.03, 10 * kDegree, -15 * kDegree, 4 * kDegree); }
// Without rotation the destination axes stay parallel to the source axes, which lets the tests
// below work out their expected sizes, scales and columns by hand.
TVantorMathCameraCalibration Identity() { return MakeCamera(0.03, 0, 0, 0); }

// A rectifier ready to run with its two images. The rectifier is declared last and so destroyed
// first, while the images it holds references to still exist.
struct TRun {
  TImagePtr source;
  TImagePtr destination{new ILTRasterImageImp(nullptr)};
  TRectifierCCPtr rectifier{new IVantorImageRectifierCCImp()};

  // The camera often arrives as a temporary that is gone before Compute runs, so these tests
  // depend on the rectifier keeping its own copy.
  TRun(TImagePtr image, const TVantorMathCameraCalibration& camera, int32_t method = 0) : source(std::move(image)) {
    rectifier->SetSourceImage(source.get());
    rectifier->SetCameraCalibration(&camera);
    // The zeros matter for an image that has no pixels yet: if GetDimensions fails and writes
    // nothing, the centre becomes (0, 0) instead of an undefined value.
    uint32_t w = 0, h = 0;
    source->GetDimensions(&w, &h);
    // Half the size, not the middle pixel index: 200 x 150 gives (100, 75).
    const T_POINT2D centre{w / 2.0, h / 2.0};
    rectifier->SetImageCenter(&centre);
    rectifier->SetOption(kRectifierOptionMethod, method);
    rectifier->SetDestinationImage(destination.get());
  }

  // Hands the caller a grid to own. SetupGridder takes the scaling factors as they stand and does
  // not refit them, whereas Compute does, so a grid meant to describe a finished run is requested
  // after Compute. EXPECT is used because ASSERT cannot return from a function with a result.
  TGridPtr Grid() {
    IVantorRectificationGrid* grid = nullptr;
    EXPECT_EQ(rectifier->SetupGridder(&grid), kOk);
    return TGridPtr(grid);
  }
};

// The direction is in radians and counts when flags contains kKnownMeasureHasDirection; with the
// default flags the two end points speak for themselves.
VantorImgRectifiedKMs Measure(T_POINT2D a, T_POINT2D b, double length, double direction = 0, uint32_t flags = 0) {
  VantorImgRectifiedKMs m{};
  m.cbSize = sizeof(m);
  m.p1 = a, m.p2 = b, m.length = length, m.direction = direction, m.flags = flags;
  return m;
}

// Call this after Compute: the depth is read from the destination that Compute created, and the
// grid depends on the factors it fitted. The background must be passed in, since it is not read
// back from the rectifier.
TImagePtr SpelledOutRun(TRun& run, uint32_t method, uint32_t background) {
  TGridPtr grid = run.Grid();
  uint32_t depth = 0;
  run.destination->GetBPP(&depth);
  return Testing::SpelledOutRun(*grid, *run.source, depth, method, background);
}

// -- Accessors ----------------------------------------------------------------------------------

TEST(IVantorImageRectifierCCConstruct, StartsWithTheDefaults) {
  IVantorImageRectifierCCImp rectifier;
  IVantorImageRectifierCC& r = rectifier;
  uint32_t colour = 0;
  EXPECT_EQ(r.GetStdBkColor(&colour), kOk);
  EXPECT_EQ(colour, 0xFFFFFFu);
  // Starts at -1 because the expected default is 0, which an unwritten variable could otherwise
  // match.
  int32_t value = -1;
  EXPECT_EQ(r.GetOption(0, &value), kOk);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(r.GetOption(1, &value), kOk);
  EXPECT_EQ(value, 4);
  T_POINT2D centre{};
  EXPECT_EQ(r.GetImageCenter(&centre), kOk);
  EXPECT_EQ(centre.x, -1.0);
  EXPECT_EQ(centre.y, -1.0);
  double x = 0, y = 0;
  EXPECT_EQ(r.GetScalingFactors(&x, &y), kOk);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  TVantorMathCameraCalibration camera{};
  // The record size has to be filled in before the call; the getter refuses a record that declares
  // itself too short.
  camera.cbSize = sizeof(camera);
  // A value the rectifier would not hold by default, so the 0 read back must have been written by
  // the getter.
  camera.valid = 7;
  EXPECT_EQ(r.GetCameraCalibration(&camera), kOk);
  EXPECT_EQ(camera.valid, 0u);
  EXPECT_EQ(camera.mtx[1][1], 0.0);
  // Any non-null value will do: the getter has to replace it with null when no source is set.
  IRasterImage* image = reinterpret_cast<IRasterImage*>(&colour);
  EXPECT_EQ(r.GetSourceImage(&image), kOk);
  EXPECT_EQ(image, nullptr);
  uint32_t count = 9, capacity = 0;
  EXPECT_EQ(r.GetKnowmMeasureCount(&count, &capacity), kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(capacity, 512u);
  EXPECT_EQ(r.CastTo(&IVantorImageRectifierCCImp::ClassID), static_cast<IVantorImageRectifierCC*>(&rectifier));
}

TEST(IVantorImageRectifierCCImages, AreHeldByCountedReference) {
  TImagePtr a = MakeTexturedImage(4, 4, 24), b = MakeTexturedImage(4, 4, 24);
  {
    TRectifierCCPtr rectifier(new IVantorImageRectifierCCImp());
    rectifier->SetSourceImage(a.get());
    rectifier->SetDestinationImage(a.get());
    // One image in both roles is counted once for each. The owning pointer does not count, which
    // is why a fresh image stands at 0.
    EXPECT_EQ(a->GetRefCount(), 2u);
    IRasterImage* held = nullptr;
    ASSERT_EQ(rectifier->GetSourceImage(&held), kOk);
    EXPECT_EQ(held, static_cast<IRasterImage*>(a.get()));
    // The getter adds a reference for its caller, who must give it back with Release as the next
    // line does.
    EXPECT_EQ(a->GetRefCount(), 3u);
    held->Release();
    rectifier->SetSourceImage(b.get());
    // Replacing the source drops one of the two references; the destination role still holds the
    // other.
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    rectifier->SetDestinationImage(nullptr);
    // Setting null lets go of the last reference. The image can still be asked for its count
    // because the owning pointer keeps it alive at 0.
    EXPECT_EQ(a->GetRefCount(), 0u);
    EXPECT_EQ(rectifier->GetSourceImage(nullptr), kInvalidArg);
    EXPECT_EQ(rectifier->GetDestinationImage(nullptr), kInvalidArg);
  }
  EXPECT_EQ(b->GetRefCount(), 0u); // the rectifier let go when it was freed
}

TEST(IVantorImageRectifierCCOptions, FollowTheirRules) {
  struct Case {
    const char* name;
    uint32_t index;
    int32_t value;
    int32_t setAnswer;
    int32_t readBack; // GetOption's value afterwards
    int32_t getAnswer;
  };
  // A refused value leaves the option as it was, so the two refused enlargements read back the
  // default 4. The method accepts even -7; how such values behave in a run is tested further down.
  const Case cases[] = {
      {"MethodTakesAnything", 0, -7, kOk, -7, kOk},
      {"EnlargementAboveZero", 1, 2, kOk, 2, kOk},
      {"EnlargementZero", 1, 0, kInvalidArg, 4, kOk},
      {"EnlargementNegative", 1, -3, kInvalidArg, 4, kOk},
      {"UnknownIndex", 2, 1, kInvalidArg, 0, kInvalidArg},
      {"FarIndex", 0x80000000u, 1, kInvalidArg, 0, kInvalidArg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rectifier for each case, so a value stored by one cannot be read back as the result of
    // the next.
    IVantorImageRectifierCCImp r;
    EXPECT_EQ(r.SetOption(c.index, c.value), c.setAnswer);
    // For an unknown index GetOption answers kInvalidArg and also writes 0. Starting at 99 makes
    // that write visible.
    int32_t value = 99;
    EXPECT_EQ(r.GetOption(c.index, &value), c.getAnswer);
    EXPECT_EQ(value, c.readBack);
    EXPECT_EQ(r.GetOption(c.index, nullptr), kInvalidArg);
  }
}

TEST(IVantorImageRectifierCCAccessors, RefuseNullAndShortRecords) {
  IVantorImageRectifierCCImp r;
  EXPECT_EQ(r.GetImageCenter(nullptr), kInvalidArg);
  EXPECT_EQ(r.SetImageCenter(nullptr), kInvalidArg);
  EXPECT_EQ(r.GetStdBkColor(nullptr), kInvalidArg);
  EXPECT_EQ(r.GetScalingFactors(nullptr, nullptr), kInvalidArg);
  double y = 0;
  // Two different factors, so a getter that returned x in place of y would be noticed. One null
  // pointer is accepted as long as the other is given.
  r.SetScalingFactors(0.25, 0.5);
  EXPECT_EQ(r.GetScalingFactors(nullptr, &y), kOk);
  EXPECT_EQ(y, 0.5);
  EXPECT_EQ(r.GetCameraCalibration(nullptr), kInvalidArg);
  EXPECT_EQ(r.SetCameraCalibration(nullptr), kInvalidArg);
  TVantorMathCameraCalibration camera = Tilted();
  // Only the declared size is reduced; the record itself is complete. The refusal therefore comes
  // from the size field and not from the contents.
  camera.cbSize -= 4;
  EXPECT_EQ(r.SetCameraCalibration(&camera), kInvalidArg);
  camera = Tilted();
  ASSERT_EQ(r.SetCameraCalibration(&camera), kOk);
  TVantorMathCameraCalibration out{};
  out.cbSize = sizeof(out) - 1;
  EXPECT_EQ(r.GetCameraCalibration(&out), kInvalidArg);
  out.cbSize = sizeof(out);
  ASSERT_EQ(r.GetCameraCalibration(&out), kOk);
  EXPECT_EQ(out.kappa, camera.kappa);
  EXPECT_EQ(out.valid, 1u);
}

// -- Known measures -----------------------------------------------------------------------------

TEST(IVantorImageRectifierCCMeasures, TableHoldsFiveHundredTwelve) {
  IVantorImageRectifierCCImp r;
  for (uint32_t i = 0; i < 512; ++i) {
    // The length doubles as a serial number, so that reading record 300 can show that it is the
    // one added as number 300.
    const VantorImgRectifiedKMs m = Measure({0, 0}, {1, 1}, i);
    uint32_t index = 0;
    ASSERT_EQ(r.AddKnownMeasure(&m, &index), kOk);
    ASSERT_EQ(index, i);
  }
  const VantorImgRectifiedKMs m = Measure({0, 0}, {1, 1}, 1);
  uint32_t index = 0;
  // The 513th record is refused, and the index is set to all ones so that a caller who ignores the
  // answer does not mistake it for record 0.
  EXPECT_EQ(r.AddKnownMeasure(&m, &index), kFailed);
  EXPECT_EQ(index, 0xFFFFFFFFu);
  EXPECT_EQ(r.AddKnownMeasure(&m, nullptr), kFailed);
  VantorImgRectifiedKMs out{};
  out.cbSize = sizeof(out);
  ASSERT_EQ(r.GetKnownMeasure(300, &out), kOk);
  EXPECT_EQ(out.length, 300.0);
  uint32_t count = 0;
  EXPECT_EQ(r.GetKnowmMeasureCount(&count, nullptr), kOk);
  EXPECT_EQ(count, 512u);
  // Either pointer may be left out, as the call above does with the capacity, but leaving out both
  // is refused.
  EXPECT_EQ(r.GetKnowmMeasureCount(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(r.ClearMeasures(), kOk);
  // A failed read still clears the caller's record, apart from the size field, so the length of
  // 300 from the earlier read is gone.
  EXPECT_EQ(r.GetKnownMeasure(0, &out), kFailed);
  EXPECT_EQ(out.cbSize, sizeof(out));
  EXPECT_EQ(out.length, 0.0); // cleared
}

TEST(IVantorImageRectifierCCMeasures, RecordsAreCheckedAndCopiedSizeSafely) {
  IVantorImageRectifierCCImp r;
  VantorImgRectifiedKMs m = Measure({1, 2}, {3, 4}, 5, 0.5, 1);
  m.cbSize = sizeof(m) - 1;
  EXPECT_EQ(r.AddKnownMeasure(&m, nullptr), kInvalidArg);
  EXPECT_EQ(r.AddKnownMeasure(nullptr, nullptr), kInvalidArg);
  // Stands for a caller whose record has grown by a field at the end. Its larger size is accepted,
  // and the known part comes first, so it is read and written as usual.
  struct Wider {
    VantorImgRectifiedKMs m;
    double extra;
  } wide{Measure({1, 2}, {3, 4}, 5, 0.5, 1), 6.0};
  wide.m.cbSize = sizeof(wide);
  ASSERT_EQ(r.AddKnownMeasure(&wide.m, nullptr), kOk);
  Wider out{};
  out.m.cbSize = sizeof(out);
  // The 9 must survive the read. If it became 6 the table would have stored the extra field; if it
  // became 0 the getter would have cleared bytes beyond the record it knows.
  out.extra = 9.0;
  ASSERT_EQ(r.GetKnownMeasure(0, &out.m), kOk);
  // The size stays what the caller declared and is not replaced by the size of the stored record.
  EXPECT_EQ(out.m.cbSize, sizeof(out));
  EXPECT_EQ(out.m.p2.y, 4.0);
  EXPECT_EQ(out.m.direction, 0.5);
  EXPECT_EQ(out.m.flags, 1u);
  EXPECT_EQ(out.extra, 9.0);
  VantorImgRectifiedKMs shortOut{};
  shortOut.cbSize = 8;
  EXPECT_EQ(r.GetKnownMeasure(0, &shortOut), kInvalidArg);
  EXPECT_EQ(r.GetKnownMeasure(0, nullptr), kInvalidArg);
}

// -- Scaling factors ----------------------------------------------------------------------------

TEST(IVantorImageRectifierCCScaling, FitsTheRatioOfTheMeasures) {
  // An identity camera keeps source pixels about as large as destination pixels: a 100-pixel
  // measure of length L gives that axis a scale of about L / 100.
  struct Case {
    const char* name;
    std::vector<VantorImgRectifiedKMs> measures;
    double x, y;
  };
  // The fit settles the ratio and then scales the larger factor to 1. For XTwiceY, 200 / 100 = 2
  // along x and 100 / 100 = 1 along y, which becomes (1, 0.5). For RatioTooSmall, 0.01 against 200
  // is a ratio of 1 to 20000, and the factors go back to (1, 1).
  const Case cases[] = {
      {"None", {}, 1.0, 1.0},
      {"XTwiceY", {Measure({10, 10}, {110, 10}, 200), Measure({10, 10}, {10, 110}, 100)}, 1.0, 0.5},
      {"YTwiceX", {Measure({10, 10}, {110, 10}, 50), Measure({10, 10}, {10, 110}, 100)}, 0.5, 1.0},
      {"RatioTooSmall", {Measure({10, 10}, {110, 10}, 1), Measure({10, 10}, {10, 110}, 20000)}, 1.0, 1.0},
      // With its direction given, a diagonal measure counts wholly along that direction.
      {"DirectionGiven",
       {Measure({10, 10}, {110, 110}, 100, 0.0, kKnownMeasureHasDirection), Measure({10, 10}, {10, 110}, 100)},
       1.0, 0.5},
      {"DirectionNotGiven", {Measure({10, 10}, {110, 110}, 100), Measure({10, 10}, {10, 110}, 100)}, 0.8333, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRun run(MakeTexturedImage(200, 150, 24), Identity());
    // Factors that no case expects: whatever is read back afterwards comes from the fit, and with
    // no measures at all they still have to return to (1, 1).
    run.rectifier->SetScalingFactors(0.3, 7.0);
    for (const VantorImgRectifiedKMs& m : c.measures) ASSERT_EQ(run.rectifier->AddKnownMeasure(&m, nullptr), kOk);
    ASSERT_EQ(run.rectifier->ComputeScalingFactors(), kOk);
    double x = 0, y = 0;
    run.rectifier->GetScalingFactors(&x, &y);
    EXPECT_NEAR(x, c.x, 2e-2);
    EXPECT_NEAR(y, c.y, 2e-2);
    // The larger factor has to be exactly 1, not merely within the tolerance above.
    EXPECT_TRUE(x == 1.0 || y == 1.0);
  }
}

TEST(IVantorImageRectifierCCScaling, ADirectionHasNoSense) {
  // A vanishing line typed at -90 degrees gives its length the direction 0, one typed at +90 the
  // direction pi: the same axis. The length on the only line across x once made the -90 fit give y a
  // scale of exactly 0, which failed the rectification where +90 gave (1, 1).
  constexpr double kPi = std::numbers::pi;
  struct Case {
    const char* name;
    TVantorMathCameraCalibration camera;
    std::vector<VantorImgRectifiedKMs> others; // beside the length along x
    // A value of -1 means that no factors are given for the case; then the two senses are merely
    // compared with each other.
    double x, y;
  };
  const Case cases[] = {
      {"TheOnlyLength", Identity(), {}, 1.0, 1.0},
      {"WithAVerticalLength", Identity(), {Measure({10, 10}, {10, 110}, 100, kPi / 2, kKnownMeasureHasDirection)}, 1.0, 0.5},
      {"TiltedWithAFreeLength", Tilted(), {Measure({20, 30}, {120, 90}, 150)}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept outside the loop because each run, with its rectifier, is gone before the two images
    // are compared.
    TImagePtr made[2];
    double x[2] = {}, y[2] = {};
    for (int sense = 0; sense < 2; ++sense) {
      TRun run(MakeTexturedImage(200, 150, 24), c.camera);
      // The end points and the length are identical in both passes; the direction alone changes,
      // from pi to 0.
      const VantorImgRectifiedKMs along =
          Measure({10, 10}, {110, 10}, 200, sense == 0 ? kPi : 0.0, kKnownMeasureHasDirection);
      ASSERT_EQ(run.rectifier->AddKnownMeasure(&along, nullptr), kOk);
      for (const VantorImgRectifiedKMs& m : c.others) ASSERT_EQ(run.rectifier->AddKnownMeasure(&m, nullptr), kOk);
      ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
      EXPECT_EQ(run.rectifier->ScaleFitFault().reason, kScaleFitSound);
      run.rectifier->GetScalingFactors(&x[sense], &y[sense]);
      // Moves ownership out of the run. The rectifier still refers to the image when it is
      // destroyed at the end of this pass, and the image outlives it here.
      made[sense] = std::move(run.destination);
    }
    // Exact equality is intended: pi and 0 must lead to the same numbers, not just to close ones,
    // or the images below could differ in single pixels.
    EXPECT_EQ(x[0], x[1]);
    EXPECT_EQ(y[0], y[1]);
    if (c.x > 0) {
      EXPECT_NEAR(x[0], c.x, 2e-2);
      EXPECT_NEAR(y[0], c.y, 2e-2);
    }
    EXPECT_EQ(Differences(*made[0], *made[1]), 0u);
  }
}

TEST(IVantorImageRectifierCCScaling, AFailedFitNamesTheMeasureItCannotUse) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    VantorImgRectifiedKMs bad;
    int32_t reason;
  };
  // The first end point lies at infinity and has no place on the plane. In the second case 1e308
  // over 0.001 pixel would be 1e311, beyond the largest double of about 1.8e308. In the third,
  // 1e-320 is below the smallest normal double of about 2.2e-308.
  const Case cases[] = {
      {"EndNotOnThePlane", Measure({10, 10}, {kInfinity, 10}, 100), kScaleFitEndOffPlane},
      {"LengthBeyondAnyScale", Measure({10, 10}, {10.001, 10}, 1e308), kScaleFitNoScale},
      {"LengthBelowAnyScale", Measure({10, 10}, {110, 10}, 1e-320), kScaleFitNoScale},
  };
  const VantorImgRectifiedKMs good = Measure({10, 10}, {10, 110}, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRun run(MakeTexturedImage(200, 150, 24), Identity());
    // The usable measure goes in first and takes index 0, so a fault that names measure 1 really
    // points at the bad one and is not a default.
    ASSERT_EQ(run.rectifier->AddKnownMeasure(&good, nullptr), kOk);
    ASSERT_EQ(run.rectifier->AddKnownMeasure(&c.bad, nullptr), kOk);
    EXPECT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kFailed);
    EXPECT_EQ(run.rectifier->ScaleFitFault().reason, c.reason);
    EXPECT_EQ(run.rectifier->ScaleFitFault().measure, 1);
    // The next fit starts afresh.
    run.rectifier->ClearMeasures();
    ASSERT_EQ(run.rectifier->AddKnownMeasure(&good, nullptr), kOk);
    EXPECT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(run.rectifier->ScaleFitFault().reason, kScaleFitSound);
    // With nothing to blame the measure is -1, since 0 is a valid index.
    EXPECT_EQ(run.rectifier->ScaleFitFault().measure, -1);
  }
}

// The fitting transform holds fewer segments than the measure table: a fit given more once stopped at
// the first it refused and failed naming nothing. It takes what it holds and names the limit beyond.
TEST(IVantorImageRectifierCCScaling, MeasuresPastWhatOneFitTakesAreNamedAsTooMany) {
  const uint32_t capacity = IVantorImageRectifierCCImp::ScaleFitCapacity();
  ASSERT_GT(capacity, 0u);
  EXPECT_LE(capacity, kKnownMeasureCapacity);
  constexpr double kPi = std::numbers::pi;
  // 100 pixels are 200 m along x and 100 m along y: every count the fit takes gives (1, 0.5).
  const auto measure = [&](uint32_t k) {
    const double at = 10.0 + (k % 40);
    return k % 2 == 0 ? Measure({at, 10}, {at + 100, 10}, 200, 0.0, kKnownMeasureHasDirection)
                      : Measure({10, at}, {10, at + 100}, 100, kPi / 2, kKnownMeasureHasDirection);
  };
  // Checks both sides of the limit and then the full table. The counts are derived from the
  // capacity, so they follow if the fitting transform comes to hold more or fewer segments.
  for (const uint32_t count : {capacity - 1, capacity, capacity + 1, kKnownMeasureCapacity}) {
    SCOPED_TRACE(count);
    TRun run(MakeTexturedImage(200, 150, 24), Identity());
    for (uint32_t k = 0; k < count; ++k) {
      const VantorImgRectifiedKMs m = measure(k);
      ASSERT_EQ(run.rectifier->AddKnownMeasure(&m, nullptr), kOk);
    }
    const bool taken = count <= capacity;
    EXPECT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), taken ? kOk : kFailed);
    EXPECT_EQ(run.rectifier->ScaleFitFault().reason, taken ? kScaleFitSound : kScaleFitTooMany);
    // Too many measures is a fault of the whole set, so no single one is named, and the reason is
    // what distinguishes this from a sound fit.
    EXPECT_EQ(run.rectifier->ScaleFitFault().measure, -1);
    double x = 0, y = 0;
    run.rectifier->GetScalingFactors(&x, &y);
    // x is 1 in both outcomes; y is the factor that shows whether the fit took place.
    EXPECT_EQ(x, 1.0);
    EXPECT_NEAR(y, taken ? 0.5 : 1.0, 1e-2); // a failed fit leaves the factors at 1
  }
}

TEST(IVantorImageRectifierCCScaling, ComputeAlwaysRecomputesThemFirst) {
  TRun run(MakeTexturedImage(60, 40, 24), Identity());
  // Without measures the factors set by hand do not survive Compute. They do affect a grid
  // requested directly through SetupGridder, as the enlargement test below relies on.
  run.rectifier->SetScalingFactors(0.5, 3.0);
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  double x = 0, y = 0;
  run.rectifier->GetScalingFactors(&x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
}

TEST(IVantorImageRectifierCCScaling, MeasuresNeedImagesAndAValidCamera) {
  const VantorImgRectifiedKMs m = Measure({10, 10}, {110, 10}, 200);
  TVantorMathCameraCalibration notValid = Identity();
  notValid.valid = 0;
  struct Case {
    const char* name;
    bool source, destination;
    const TVantorMathCameraCalibration* camera;
  };
  const TVantorMathCameraCalibration identity = Identity();
  // Each case takes away one requirement and keeps the others, so each failure has a single cause.
  for (const Case& c : {Case{"NoSource", false, true, &identity}, Case{"NoDestination", true, false, &identity},
                        Case{"CameraNotValid", true, true, &notValid}}) {
    SCOPED_TRACE(c.name);
    TRun run(MakeTexturedImage(200, 150, 24), *c.camera);
    // The fixture attaches both images, so the one a case lacks is detached again afterwards.
    if (!c.source) run.rectifier->SetSourceImage(nullptr);
    if (!c.destination) run.rectifier->SetDestinationImage(nullptr);
    run.rectifier->AddKnownMeasure(&m, nullptr);
    EXPECT_EQ(run.rectifier->ComputeScalingFactors(), kFailed);
    EXPECT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kFailed);
  }
}

TEST(IVantorImageRectifierCCScaling, FailedCreationsAnswerOutOfMemory) {
  // The grid is the first object made, the fitting transform the second.
  for (const uint32_t n : {1u, 2u}) {
    SCOPED_TRACE(n);
    TRun run(MakeTexturedImage(200, 150, 24), Identity());
    const VantorImgRectifiedKMs m = Measure({10, 10}, {110, 10}, 200);
    run.rectifier->AddKnownMeasure(&m, nullptr);
    // Armed after the fixture and the measure are in place, so the count starts at the first
    // object that ComputeScalingFactors itself creates.
    FailNthAllocation(n);
    EXPECT_EQ(run.rectifier->ComputeScalingFactors(), kOutOfMemory);
    // Turns the failure off again before the next pass builds its images.
    FailNthAllocation(0);
  }
}

// -- SetupGridder -------------------------------------------------------------------------------

TEST(IVantorImageRectifierCCSetupGridder, HandsOutAPreparedGridWithoutAddedReference) {
  TRun run(MakeTexturedImage(200, 150, 24, /*dpi=*/5), Tilted());
  IVantorRectificationGrid* grid = nullptr;
  ASSERT_EQ(run.rectifier->SetupGridder(&grid), kOk);
  // Ownership is taken at once, so the grid is freed even if a later check ends the test. Its
  // count is 0 because SetupGridder adds no reference for the caller.
  TGridPtr held(grid);
  EXPECT_EQ(grid->GetRefCount(), 0u);
  uint32_t dpiX = 0, dpiY = 0, w = 0, h = 0;
  grid->GetSourceImageDPI(&dpiX, &dpiY);
  EXPECT_EQ(dpiX, 10u); // below 10 counts as 10
  EXPECT_EQ(dpiY, 10u);
  grid->GetDestinationImageDPI(&dpiX, &dpiY);
  EXPECT_EQ(dpiX, 10u);
  grid->GetSourceImageDims(&w, &h);
  EXPECT_EQ(w, 200u);
  EXPECT_EQ(h, 150u);
  T_POINT2D centre{};
  grid->GetSourceImageCenter(&centre);
  EXPECT_EQ(centre.x, 100.0);
  grid->GetDestinationImageDims(&w, &h);
  grid->GetDestinationImageCenter(&centre);
  EXPECT_EQ(centre.y, h / 2.0); // the automatic size replaces the image centre given before it
  const T_POINT2D p{50, 50};
  T_POINT2D out;
  EXPECT_EQ(grid->CalcSrc2Dst(&p, &out), kOk);
}

TEST(IVantorImageRectifierCCSetupGridder, TooLargeAnEnlargementFallsBackToTheSourceSize) {
  TRun run(MakeTexturedImage(200, 150, 24), Identity());
  // 200 * 5 = 1000 columns is more than the default limit of 4 times the source. The grid then
  // drops the scaling and takes 200 x 150, rather than stopping at 800.
  run.rectifier->SetScalingFactors(5.0, 1.0);
  TGridPtr grid = run.Grid();
  uint32_t w = 0, h = 0;
  grid->GetDestinationImageDims(&w, &h);
  EXPECT_EQ(w, 200u);
  EXPECT_EQ(h, 150u);
  // The factors are still (5, 1), as SetupGridder does not refit them; with the limit at 5 the
  // same request is accepted.
  run.rectifier->SetOption(kRectifierOptionMaxEnlargement, 5);
  grid = run.Grid();
  grid->GetDestinationImageDims(&w, &h);
  EXPECT_GE(w, 999u);
  // The subtraction is unsigned, so this accepts 149 and 150; a height of 151 would wrap to a huge
  // number and fail.
  EXPECT_LE(150u - h, 1u);
}

TEST(IVantorImageRectifierCCSetupGridder, Refusals) {
  IVantorImageRectifierCCImp empty;
  // A non-null value that is not to be used as a grid: the refusals must overwrite it with null.
  IVantorRectificationGrid* grid = reinterpret_cast<IVantorRectificationGrid*>(&empty);
  EXPECT_EQ(empty.SetupGridder(nullptr), kInvalidArg);
  EXPECT_EQ(empty.SetupGridder(&grid), kFailed); // no source
  EXPECT_EQ(grid, nullptr);

  TVantorMathCameraCalibration notValid = Tilted();
  notValid.valid = 0;
  TRun invalid(MakeTexturedImage(20, 10, 24), notValid);
  EXPECT_EQ(invalid.rectifier->SetupGridder(&grid), kFailed);
  EXPECT_EQ(grid, nullptr);

  // An image on which CreateNew was not called, so it has no size to report.
  TRun noPixels(TImagePtr(new ILTRasterImageImp(nullptr)), Tilted());
  EXPECT_EQ(noPixels.rectifier->SetupGridder(&grid), kFailed); // the source's GetDimensions
  EXPECT_EQ(noPixels.rectifier->Compute(nullptr, nullptr, nullptr), kFailed);

  TRun run(MakeTexturedImage(20, 10, 24), Tilted());
  // The first object SetupGridder creates is the grid, and there must be nothing left in the
  // caller's pointer when that fails.
  FailNthAllocation(1);
  EXPECT_EQ(run.rectifier->SetupGridder(&grid), kOutOfMemory);
  FailNthAllocation(0);
  EXPECT_EQ(grid, nullptr);
}

// -- Compute ------------------------------------------------------------------------------------

TEST(IVantorImageRectifierCCCompute, EqualsTheRunSpelledOutWithInterfaceCalls) {
  for (const uint32_t depth : {8u, 24u, 32u}) {
    for (const uint32_t method : {0u, 1u, 2u}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, method " << method);
      TRun run(MakeTexturedImage(200, 150, depth), Tilted(), static_cast<int32_t>(method));
      ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
      uint32_t w = 0, h = 0;
      run.destination->GetDimensions(&w, &h);
      // The run keeps its default background, so the reference has to be given the same white. It
      // takes its depth from the destination, which for an 8-bit source is 16 bits and not 8.
      const TImagePtr expected = SpelledOutRun(run, method, 0xFFFFFF);
      // The grid's folded row mapping may move a position by far less than a millionth of a pixel,
      // enough to tip a truncated channel now and then.
      EXPECT_LE(Differences(*run.destination, *expected), w * h / 1000);
    }
  }
}

TEST(IVantorImageRectifierCCCompute, ImagesWithoutReachableBitmapGiveTheSamePixels) {
  for (const uint32_t method : {0u, 1u, 2u}) {
    SCOPED_TRACE(method);
    TRun direct(MakeTexturedImage(120, 90, 24), Tilted(), static_cast<int32_t>(method));
    // Not the default white, so the comparison also covers the background colour on both paths.
    direct.rectifier->SetStdBkColor(0x123456);
    ASSERT_EQ(direct.rectifier->Compute(nullptr, nullptr, nullptr), kOk);

    TImagePtr hidden(new Testing::THiddenBitmapImage());
    // Gives the second source the same pixels as the first, so that any difference in the results
    // comes from the way the images are accessed.
    Imaging::CopyBitmap(direct.source->Bitmap(), &hidden->Bitmap());
    TRun throughInterface(std::move(hidden), Tilted(), static_cast<int32_t>(method));
    TImagePtr out(new Testing::THiddenBitmapImage());
    throughInterface.rectifier->SetDestinationImage(out.get());
    throughInterface.rectifier->SetStdBkColor(0x123456);
    ASSERT_EQ(throughInterface.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
    // No tolerance here, unlike in the comparison with the spelled-out run: both ways of access
    // have to give identical pixels.
    EXPECT_EQ(Differences(*direct.destination, *out), 0u);
  }
}

// The inside test is made on the read position (sx, H - sy - 1): a grid row with sy just below H reads
// above the raster and is background, one with sy just below 0 reads inside the last raster row.
TEST(IVantorImageRectifierCCCompute, BackgroundExactlyWhereTheReadPositionIsOutside) {
  TRun run(MakeTexturedImage(200, 150, 24), Tilted());
  const uint32_t background = 0x00FF00FF; // magenta, not in the texture's first row
  run.rectifier->SetStdBkColor(background);
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  TGridPtr grid = run.Grid();
  uint32_t dw = 0, dh = 0;
  grid->GetDestinationImageDims(&dw, &dh);
  uint32_t nearTop = 0, nearBottom = 0;
  for (uint32_t dx = 0; dx < dw; ++dx)
    for (uint32_t dy = 0; dy < dh; ++dy) {
      const T_POINT2D d{static_cast<double>(dx), static_cast<double>(dy)};
      T_POINT2D s;
      grid->CalcDst2Src(&d, &s);
      // With s.y = 149.5 the read position is -0.5, above the raster. With s.y = -0.5 it is 149.5,
      // still inside the last row.
      const double x = s.x, y = 150 - s.y - 1;
      const bool inside = x >= 0 && y >= 0 && x < 200 && y < 150;
      // The two counters record how many destination pixels fall into the narrow bands at the top
      // and bottom edge, where a test made on s.y itself would give the opposite answer.
      nearTop += s.y > 149 && s.y < 150 && x >= 0 && x < 200;
      nearBottom += s.y > -1 && s.y < 0 && x >= 0 && x < 200;
      uint32_t colour = 0;
      run.destination->GetPixel(dx, dh - dy - 1, &colour);
      // Works in both directions: an outside pixel has to carry the background and an inside pixel
      // must not.
      ASSERT_EQ(colour == background, !inside) << dx << "," << dy;
    }
  // Without pixels in these bands the loop would pass and say nothing about the edges.
  EXPECT_GT(nearTop, 0u);
  EXPECT_GT(nearBottom, 0u);
}

TEST(IVantorImageRectifierCCCompute, MakesTheDestinationFromTheSource) {
  struct Case {
    uint32_t depth, destinationDepth, dpi, destinationDpi;
  };
  // An 8-bit source gives a 16-bit destination, the other depths are kept. A resolution of 7 is
  // raised to the minimum of 10.
  for (const Case& c : {Case{8, 16, 300, 300}, Case{24, 24, 7, 10}, Case{32, 32, 96, 96}}) {
    SCOPED_TRACE(c.depth);
    TRun run(MakeTexturedImage(40, 30, c.depth, c.dpi), Tilted());
    // The vertical resolution is one higher than the horizontal one, so 300 goes with 301 and a
    // swap of the two would show. For 7 and 8 both end at 10.
    run.source->SetVertDPI(c.dpi + 1);
    ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
    uint32_t depth = 0, dpiX = 0, dpiY = 0;
    run.destination->GetBPP(&depth);
    run.destination->GetHorzDPI(&dpiX);
    run.destination->GetVertDPI(&dpiY);
    EXPECT_EQ(depth, c.destinationDepth);
    EXPECT_EQ(dpiX, c.destinationDpi);
    EXPECT_EQ(dpiY, std::max(c.dpi + 1, 10u));
    // The finished destination has to report itself as modified, and neither image may stay locked
    // after the run.
    EXPECT_EQ(run.destination->CheckModified(), kOk);
    EXPECT_EQ(run.source->GetLocks(), 0);
    EXPECT_EQ(run.destination->GetLocks(), 0);
  }
}

TEST(IVantorImageRectifierCCCompute, FirstGridRowIsTheLastRasterRow) {
  // An identity camera on the source's own size: destination row dy reads source row dy (rows from
  // the bottom), so raster rows match top to bottom.
  TRun run(MakeTexturedImage(64, 48, 24), Identity());
  // Taken before Compute, which is fine in this test: there are no measures and the factors are
  // already (1, 1), so Compute works with the same geometry.
  TGridPtr grid = run.Grid();
  uint32_t dw = 0, dh = 0;
  grid->GetDestinationImageDims(&dw, &dh);
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  for (const uint32_t dy : {0u, dh - 1}) {
    const T_POINT2D d{0, static_cast<double>(dy)}; // column 0 maps onto column 0 whatever the scales
    T_POINT2D s;
    grid->CalcDst2Src(&d, &s);
    // The two start with different values, so reads that both failed without writing could not
    // pass as equal.
    uint32_t expected = 0, actual = 1;
    // Grid rows count from the bottom: s.y = 0 is raster row 47, and s.y = 47 is raster row 0.
    run.source->GetPixel(static_cast<uint32_t>(s.x), 48 - static_cast<uint32_t>(std::floor(s.y)) - 1, &expected);
    run.destination->GetPixel(0, dh - 1 - dy, &actual);
    EXPECT_EQ(actual, expected) << dy;
  }
}

TEST(IVantorImageRectifierCCCompute, CornersAreTheSourceCornersOnTheDestination) {
  TRun run(MakeTexturedImage(200, 150, 24), Tilted());
  T_POINT2D corners[4];
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, corners), kOk);
  TGridPtr grid = run.Grid();
  // The last pixel indices, 199 and 149, are used and not the sizes. The order starts at the grid
  // origin, which is the bottom left of the raster, and runs along x first.
  const T_POINT2D source[4] = {{0, 0}, {199, 0}, {199, 149}, {0, 149}};
  for (int i = 0; i < 4; ++i) {
    T_POINT2D expected;
    grid->CalcSrc2Dst(&source[i], &expected);
    // Equality is exact because the same mapping is applied to the same points; the grid is
    // requested after Compute so that it has the same factors.
    EXPECT_EQ(corners[i].x, expected.x) << i;
    EXPECT_EQ(corners[i].y, expected.y) << i;
  }
}

TEST(IVantorImageRectifierCCCompute, OtherMethodValuesTakeTheNearestPixel) {
  TRun nearest(MakeTexturedImage(80, 60, 24), Tilted(), 0);
  ASSERT_EQ(nearest.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  // A value above the known methods, a negative one and a large one: each must give the same
  // pixels as method 0, with no error and no tolerance.
  for (const int32_t method : {3, -1, 1000}) {
    SCOPED_TRACE(method);
    TRun other(MakeTexturedImage(80, 60, 24), Tilted(), method);
    ASSERT_EQ(other.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(Differences(*nearest.destination, *other.destination), 0u);
  }
}

TEST(IVantorImageRectifierCCCompute, IndexBackgroundCannotBeStoredAndLeavesBlack) {
  TRun run(MakeTexturedImage(80, 60, 24), Tilted());
  run.rectifier->SetStdBkColor(Pixora::kPaletteIndexFlag | 3);
  // The refused background is no error. The pixels concerned simply keep the black the destination
  // was created with, and the rest of the run goes on.
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  uint32_t colour = 1;
  run.destination->GetPixel(0, 0, &colour); // a corner of a tilted frame lies outside the photograph
  EXPECT_EQ(colour, 0u);
  const TImagePtr expected = SpelledOutRun(run, 0, Pixora::kPaletteIndexFlag | 3);
  EXPECT_EQ(Differences(*run.destination, *expected), 0u);
}

// Sides past 32767 and 65535 / 2: positions and byte offsets never pass through 16 bits.
TEST(IVantorImageRectifierCCCompute, VeryWideSourceReachesItsLastColumns) {
  TImagePtr source(new ILTRasterImageImp(nullptr));
  // A row takes 40000 * 3 = 120000 bytes, so both the column number and the byte offset are beyond
  // the signed 16-bit range, and the offset is beyond the unsigned one as well.
  ASSERT_EQ(source->CreateNew(40000, 3, 24, nullptr), kOk);
  Imaging::TBitmap& b = source->Bitmap();
  // Writes each column number into the pixel itself, low byte in red and high byte in green.
  // Column 39999 is 0x9C3F, so red is 0x3F and green 0x9C; blue holds the row.
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 40000; ++x)
      Imaging::SetPixelAt(b, Imaging::RowOf(b, y), x, Imaging::RGBQUAD{static_cast<uint8_t>(y), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), 0});
  TRun run(std::move(source), Identity());
  ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
  TGridPtr grid = run.Grid();
  uint32_t dw = 0, dh = 0;
  grid->GetDestinationImageDims(&dw, &dh);
  ASSERT_GE(dw, 39999u);
  // The last four columns lie farthest along the row, where a position or offset cut to 16 bits
  // would read some other column.
  for (uint32_t dx = dw - 4; dx < dw; ++dx) {
    const T_POINT2D d{static_cast<double>(dx), 0};
    T_POINT2D s;
    grid->CalcDst2Src(&d, &s);
    const auto column = static_cast<uint32_t>(s.x);
    EXPECT_GE(column, 39995u);
    uint32_t colour = 0;
    run.destination->GetPixel(dx, dh - 1, &colour);
    // The colour value has red in its lowest byte and green in the next, so the low 16 bits are
    // the column number again. The mask removes the row held in blue.
    EXPECT_EQ(colour & 0xFFFF, column) << dx; // red and green spell the column
  }
}

// Seven by six squares of 32 pixels, which leaves 6 x 5 = 30 corners in the interior.
constexpr uint32_t kBoardWidth = 224, kBoardHeight = 192;

// A smooth checkerboard of 32-pixel squares at raster position (x, y): its corners lie at whole
// multiples of 32 on the grid that carries the pixel centres at (i + 0.5, j + 0.5).
double BoardGrey(double x, double y) {
  // The product changes sign at each multiple of 32 in x or y, which makes the squares alternate.
  // It stays between -1 and 1, so the grey stays between 0.5 and 254.5 and fits a byte after
  // rounding.
  const double product = std::sin(std::numbers::pi * x / 32) * std::sin(std::numbers::pi * y / 32);
  return 127.5 + 127 * product;
}

TImagePtr Checkerboard() {
  TImagePtr image(new ILTRasterImageImp(nullptr));
  image->CreateNew(kBoardWidth, kBoardHeight, 24, nullptr);
  image->SetHorzDPI(300);
  image->SetVertDPI(300);
  Imaging::TBitmap& b = image->Bitmap();
  for (uint32_t y = 0; y < kBoardHeight; ++y)
    for (uint32_t x = 0; x < kBoardWidth; ++x) {
      // Pixel i is sampled at its centre, i + 0.5. The corners therefore fall on the borders
      // between pixels, for example between columns 31 and 32.
      const auto v = static_cast<uint8_t>(std::lround(BoardGrey(x + 0.5, y + 0.5)));
      Imaging::SetPixelAt(b, Imaging::RowOf(b, y), x, Imaging::RGBQUAD{v, v, v, 0});
    }
  return image;
}

// How far the rectified board around grid point `at` lies from where the grid puts it: the shift
// (destination pixels) that best matches its 13 x 13 pixels to the board read through the grid,
// by Gauss-Newton.
Eigen::Vector2d ShiftNear(IRasterImage& destination, IVantorRectificationGrid& grid, T_POINT2D at) {
  uint32_t dw = 0, dh = 0;
  grid.GetDestinationImageDims(&dw, &dh);
  // The grey that the destination should have at a grid position: through the grid into the
  // source, then rows flipped for BoardGrey. Grid row 159 becomes 192 - 1 - 159 = 32, the first
  // row of corners.
  const auto board = [&](double x, double y) {
    const T_POINT2D d{x, y};
    T_POINT2D s{};
    grid.CalcDst2Src(&d, &s);
    return BoardGrey(s.x, kBoardHeight - 1.0 - s.y);
  };
  // The window is centred on a whole pixel so that GetPixel can read it directly. The fraction
  // rounded away does not enter the shift, since the model is evaluated at the same whole
  // positions.
  const double cx = std::round(at.x), cy = std::round(at.y);
  Eigen::Vector2d shift = Eigen::Vector2d::Zero();
  // Every step evaluates the model again at the shift found so far and adds a correction, as the
  // board is not linear in the shift.
  for (int step = 0; step < 5; ++step) {
    Eigen::Matrix2d jj = Eigen::Matrix2d::Zero();
    Eigen::Vector2d jr = Eigen::Vector2d::Zero();
    for (int r = -6; r <= 6; ++r)
      for (int c = -6; c <= 6; ++c) {
        const double x = cx + c, y = cy + r;
        uint32_t colour = 0;
        destination.GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(dh - 1 - y), &colour);
        const double model = board(x - shift.x(), y - shift.y());
        // The derivative of the model with respect to the shift, by central differences 0.02
        // apart. A larger shift moves the model to a smaller position, so the term with - 0.01
        // comes first and the sign is already right for the correction below.
        const Eigen::Vector2d g((board(x - shift.x() - 0.01, y - shift.y()) - board(x - shift.x() + 0.01, y - shift.y())) / 0.02,
                                (board(x - shift.x(), y - shift.y() - 0.01) - board(x - shift.x(), y - shift.y() + 0.01)) / 0.02);
        // Sums the normal equations over the 169 pixels. Around a corner the grey changes with
        // both x and y, which is what makes the 2 x 2 system solvable.
        jj += g * g.transpose();
        // The board is grey, so the lowest byte stands for all three channels.
        jr += g * ((colour & 0xFF) - model);
      }
    shift += jj.ldlt().solve(jr);
  }
  return shift;
}

// The corners of a checkerboard rectified by a tilted camera lie where the grid carries them: bilinear
// and bicubic sampling read the source on the grid's own pixel positions (bicubic once put the pixel
// centres half a pixel off).
TEST(IVantorImageRectifierCCCompute, CheckerboardCornersLieWhereTheGridMapsThem) {
  for (const uint32_t method : {1u, 2u}) {
    SCOPED_TRACE(testing::Message() << "method " << method);
    TRun run(Checkerboard(), Tilted(), static_cast<int32_t>(method));
    ASSERT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOk);
    TGridPtr grid = run.Grid();
    uint32_t dw = 0, dh = 0;
    grid->GetDestinationImageDims(&dw, &dh);
    int checked = 0;
    for (uint32_t y = 32; y < kBoardHeight; y += 32)
      for (uint32_t x = 32; x < kBoardWidth; x += 32) {
        // Raster row y counted from the top is the grid's H - 1 - y.
        const T_POINT2D s{static_cast<double>(x), kBoardHeight - 1.0 - y};
        T_POINT2D d{};
        ASSERT_EQ(grid->CalcSrc2Dst(&s, &d), kOk);
        // The window reaches 6 pixels from the rounded position. Keeping 8 pixels from the border
        // leaves room for the rounding as well, so the reads stay inside the destination.
        if (d.x < 8 || d.y < 8 || d.x > dw - 9.0 || d.y > dh - 9.0) continue;
        EXPECT_LT(ShiftNear(*run.destination, *grid, d).norm(), 0.1) << x << "," << y;
        ++checked;
      }
    // Corners near the border are skipped, so this makes sure that at least 20 of the 30 were
    // really compared.
    EXPECT_GE(checked, 20);
  }
}

// -- Progress and cancel ------------------------------------------------------------------------

struct TCalls {
  std::vector<uint32_t> percents;
  size_t cancelAt = SIZE_MAX; // the call answered with 0
  // A static function that finds its object through the user pointer, since the callback is a
  // plain function. Answering 0 asks the rectifier to stop, 1 to go on.
  static int32_t Record(uint32_t zero, uint32_t percent, void* user) {
    auto& self = *static_cast<TCalls*>(user);
    EXPECT_EQ(zero, 0u);
    self.percents.push_back(percent);
    // The percentage has already been stored, so size - 1 is the zero-based number of the current
    // call. With the default SIZE_MAX no call matches and the run is not cancelled.
    return self.percents.size() - 1 == self.cancelAt ? 0 : 1;
  }
};

TEST(IVantorImageRectifierCCProgress, ReportsRisingPercentagesFromZero) {
  TRun run(MakeTexturedImage(300, 20, 24), Identity());
  TCalls calls;
  ASSERT_EQ(run.rectifier->Compute(&TCalls::Record, &calls, nullptr), kOk);
  ASSERT_GE(calls.percents.size(), 40u);
  // Each whole percentage from 0 to 100 can be reported once at most, hence 101; the loop below
  // checks that none is repeated or goes back.
  EXPECT_LE(calls.percents.size(), 101u);
  EXPECT_EQ(calls.percents[0], 0u);
  for (size_t i = 1; i < calls.percents.size(); ++i) EXPECT_GT(calls.percents[i], calls.percents[i - 1]);
  EXPECT_LE(calls.percents.back(), 100u);
}

TEST(IVantorImageRectifierCCProgress, CancelAtTheFirstCallLeavesTheDestinationUntouched) {
  TRun run(MakeTexturedImage(100, 80, 24), Tilted());
  TCalls calls;
  calls.cancelAt = 0;
  // Filled with non-zero values so that the zeros after a cancelled run show that Compute cleared
  // them.
  T_POINT2D corners[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  // A cancel is answered with kNo, which keeps it apart from a failure.
  EXPECT_EQ(run.rectifier->Compute(&TCalls::Record, &calls, corners), kNo);
  EXPECT_EQ(calls.percents.size(), 1u);
  for (const T_POINT2D& c : corners) EXPECT_EQ(c.x + c.y, 0.0);
  uint32_t w = 0, h = 0;
  // The destination is created before the first report, so even a run cancelled there leaves an
  // image of the final size with no pixels written.
  ASSERT_EQ(run.destination->GetDimensions(&w, &h), kOk); // made
  // The texture is of no interest here; the helper supplies an image of the right size and depth,
  // which is then painted black.
  const TImagePtr black = MakeTexturedImage(w, h, 24);
  black->InitWithColor(0);
  EXPECT_EQ(Differences(*run.destination, *black), 0u);
  EXPECT_EQ(run.source->GetLocks(), 0);
  EXPECT_EQ(run.destination->GetLocks(), 0);
}

TEST(IVantorImageRectifierCCProgress, CancelInTheMiddleKeepsTheStripsWritten) {
  // The same run without a cancel provides the pixels expected in the columns that were written.
  TRun full(MakeTexturedImage(400, 60, 24), Tilted());
  ASSERT_EQ(full.rectifier->Compute(nullptr, nullptr, nullptr), kOk);

  TRun run(MakeTexturedImage(400, 60, 24), Tilted());
  TCalls calls;
  // Counts from zero, so the cancel comes with the 21st report.
  calls.cancelAt = 20;
  T_POINT2D corners[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  EXPECT_EQ(run.rectifier->Compute(&TCalls::Record, &calls, corners), kNo);
  ASSERT_EQ(calls.percents.size(), 21u);
  for (const T_POINT2D& c : corners) EXPECT_EQ(c.x + c.y, 0.0);
  uint32_t w = 0, h = 0;
  run.destination->GetDimensions(&w, &h);
  // The column that drew the cancelling report and the rest of its strip are written; later strips not.
  const auto column = static_cast<uint32_t>(std::floor((calls.percents.back() - 1) * w / 100.0));
  // Rounds up to the end of the strip holding that column. If strips were 32 columns wide, column
  // 80 would lie in the third and 96 columns would be written.
  const uint32_t written = (column / TVantorPixelLoop::kStripColumns + 1) * TVantorPixelLoop::kStripColumns;
  // There have to be columns left over, or the test would not see that the later strips were
  // skipped.
  ASSERT_LT(written, w);
  for (uint32_t x = 0; x < w; ++x) {
    for (uint32_t y = 0; y < h; y += 7) {
      // Beyond the written strips want keeps its 0, so those columns must still be black. got
      // starts at 1 so that a failed read cannot pass for black.
      uint32_t got = 1, want = 0;
      run.destination->GetPixel(x, y, &got);
      if (x < written) full.destination->GetPixel(x, y, &want);
      ASSERT_EQ(got, want) << x << "," << y;
    }
  }
  EXPECT_EQ(run.source->GetLocks(), 0);
  EXPECT_EQ(run.destination->GetLocks(), 0);
}

// -- Failures -----------------------------------------------------------------------------------

TEST(IVantorImageRectifierCCCompute, FailuresAnswerAndReleaseEverything) {
  {
    // Each block uses a run of its own, so the second failure starts from images that the first
    // has not touched.
    TRun run(MakeTexturedImage(30, 20, 24), Tilted());
    T_POINT2D corners[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    FailNthAllocation(1); // the grid
    EXPECT_EQ(run.rectifier->Compute(nullptr, nullptr, corners), kOutOfMemory);
    FailNthAllocation(0);
    // The corners are cleared even though the run failed before there was a grid to compute them
    // with.
    for (const T_POINT2D& c : corners) EXPECT_EQ(c.x + c.y, 0.0);
  }
  {
    TRun run(MakeTexturedImage(30, 20, 24), Tilted());
    // With no measures added no fitting transform is created, so the second allocation is already
    // the pixels; in the scaling test above it was the transform.
    FailNthAllocation(2); // the destination's pixels
    EXPECT_EQ(run.rectifier->Compute(nullptr, nullptr, nullptr), kOutOfMemory);
    FailNthAllocation(0);
    // This failure happens later than the one above, when the grid already exists. Both images
    // must be left without a lock all the same.
    EXPECT_EQ(run.source->GetLocks(), 0);
    EXPECT_EQ(run.destination->GetLocks(), 0);
  }
}

} // namespace
} // namespace VantorLib
