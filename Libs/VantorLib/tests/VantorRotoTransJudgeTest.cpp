// Numbers that cannot make a georeference: the scaling by known lengths and the framing by control
// points against absurd lengths (the library refuses what the measure dialog refuses), the judge of a
// roto-translation, the rectified image's setters against NaN and infinity, and the rectifiers'
// scaling and polynomial coefficients. What used to go wrong: a known length of 1e308 answered success
// with NaN errors, and one of 1e-320 success with a scale of 0 that cannot map back.
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/IVantorImageRectifier2Imp.h"
#include "VantorLib/IVantorImageRectifierCCImp.h"
#include "VantorLib/VantorGeoref.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorProjectFixtures.h"
#include "VantorLibTestValues.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Pictal::IGfxRotoTrans;
using Testing::Modified;
using Testing::TRectifiedRig;


VantorRctfdMeasure KnownMeasure(const T_POINT2D& p1, const T_POINT2D& p2, double length) {
  VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  measure.id = kNone;
  measure.p1 = p1;
  measure.p2 = p2;
  measure.length = length;
  return measure;
}

int32_t FaultOf(IVantorRectifiedImage& image) {
  return dynamic_cast<IVantorRectifiedImageImp&>(image).RotoTransFault();
}

bool HasRotoTrans(IVantorRectifiedImage& image) {
  IGfxRotoTrans* rt = nullptr;
  image.GetRotoTrans(&rt);
  if (rt != nullptr) rt->Release();
  return rt != nullptr;
}

// Two known lengths of 100 pixels along the axes, the rectified area's far corner at (4000, 3000).
struct ScaleCase {
  const char* name;
  double lengthX, lengthY;
  int32_t code;
  int32_t fault;
};

TEST(IVantorRectifiedImageCalcRotoTrans, ScalingRefusesLengthsThatGiveNoUsableScale) {
  const ScaleCase kCases[] = {
      {"one metre", 1.0, 1.0, kOk, kRotoTransSound},
      {"1e-12 m: a scale of 1e-14, normal", 1e-12, 1e-12, kOk, kRotoTransSound},
      {"1e12 m: corners at 4e13 m", 1e12, 1e12, kOk, kRotoTransSound},
      {"1e15 m: corners at 4e16 m, past the range", 1e15, 1e15, kFailed, kRotoTransOutOfRange},
      {"1e16 m", 1e16, 1e16, kFailed, kRotoTransOutOfRange},
      {"1e308 m: errors overflow", 1e308, 1e308, kFailed, kRotoTransNotFinite},
      {"1e308 m beside a sane length", 1e308, 1.0, kFailed, kRotoTransNotFinite},
      {"-1e308 m (lengths count unsigned)", -1e308, -1e308, kFailed, kRotoTransNotFinite},
      {"1e-320 m: a subnormal scale", 1e-320, 1e-320, kFailed, kRotoTransScaleNotNormal},
      {"0 m", 0.0, 0.0, kFailed, kRotoTransScaleNotNormal},
      {"-0 m", -0.0, -0.0, kFailed, kRotoTransScaleNotNormal},
  };
  for (const ScaleCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TRectifiedRig rig;
    IVantorRectifiedImage& image = *rig.rectified;
    const T_POINT2D corners[4] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
    ASSERT_EQ(image.SetTrapezium(corners), kOk);
    VantorRctfdMeasure alongX = KnownMeasure({0, 0}, {100, 0}, c.lengthX);
    VantorRctfdMeasure alongY = KnownMeasure({0, 0}, {0, 100}, c.lengthY);
    ASSERT_EQ(image.AddKnownMeasure(&alongX, nullptr), kOk);
    ASSERT_EQ(image.AddKnownMeasure(&alongY, nullptr), kOk);
    IGfxRotoTrans* out = nullptr;
    EXPECT_EQ(image.CalcRotoTrans(kRotoTransScaleByMeasures, &out), c.code);
    EXPECT_EQ(FaultOf(image), c.fault);
    EXPECT_EQ(HasRotoTrans(image), c.code == kOk);
    EXPECT_EQ(out != nullptr, c.code == kOk);
    if (out == nullptr) continue;
    double sx = 0, sy = 0;
    ASSERT_EQ(out->GetScalingFactors(&sx, &sy), kOk);
    EXPECT_DOUBLE_EQ(sx, std::fabs(c.lengthX) / 100);
    EXPECT_DOUBLE_EQ(sy, std::fabs(c.lengthY) / 100);
    out->Release();
  }
}

TEST(IVantorRectifiedImageCalcRotoTrans, FramingRefusesWorldPointsThatMapOutOfRange) {
  const double kWorld[] = {1e3, 1e14, 1e16, 1e200, 1e308};
  for (const double w : kWorld) {
    SCOPED_TRACE(w);
    TRectifiedRig rig;
    IVantorRectifiedImage& image = *rig.rectified;
    for (const T_POINT2D& pixel : {T_POINT2D{0, 0}, T_POINT2D{100, 0}, T_POINT2D{0, 100}}) {
      VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = kNone;
      point.photoPt = pixel;
      point.objPt = {pixel.x / 100 * w, pixel.y / 100 * w, 0};
      ASSERT_EQ(image.AddGCPoint(&point, nullptr), kOk);
    }
    const int32_t code = image.CalcRotoTrans(kRotoTransByPointsAffine, nullptr);
    if (w <= 1e14) {
      EXPECT_EQ(code, kOk);
      EXPECT_EQ(FaultOf(image), kRotoTransSound);
    } else {
      EXPECT_EQ(code, kFailed);
      EXPECT_NE(FaultOf(image), kRotoTransSound);
      EXPECT_FALSE(HasRotoTrans(image));
    }
  }
}

// A framing or scaling that fails names why, whatever made it fail: too few points or no measure, a
// layout that fixes no map, coordinates whose spread overflows. The bilinear framing of three points
// and the framings of points on one line at survey coordinates answered reason 0.
TEST(IVantorRectifiedImageCalcRotoTrans, AFailingFitNamesWhy) {
  struct Point {
    T_POINT2D pixel, world;
    uint32_t flags;
  };
  struct Case {
    const char* name;
    uint32_t method;
    std::vector<Point> points;   // control points
    std::vector<bool> measures;  // known measures, used or not
    int32_t fault;
  };
  constexpr double kBig = 1.7e308;
  const Case kCases[] = {
      {"affine, two points", kRotoTransByPointsAffine, {{{0, 0}, {5e5, 5e6}, 0}, {{100, 0}, {5e5 + 1, 5e6}, 0}}, {},
       kRotoTransTooFewPoints},
      {"affine, three points, one left out",
       kRotoTransByPointsAffine,
       {{{0, 0}, {0, 0}, 0}, {{100, 0}, {1, 0}, 0}, {{0, 100}, {0, 1}, kGCPointNotUsed}},
       {},
       kRotoTransTooFewPoints},
      {"bilinear, three points",
       kRotoTransByPointsBilinear,
       {{{0, 0}, {0, 0}, 0}, {{100, 0}, {1, 0}, 0}, {{0, 100}, {0, 1}, 0}},
       {},
       kRotoTransTooFewPoints},
      {"affine, on one line at UTM",
       kRotoTransByPointsAffine,
       {{{0, 0}, {5e5, 5e6}, 0}, {{100, 100}, {5e5 + 1, 5e6 + 1}, 0}, {{300, 300}, {5e5 + 3, 5e6 + 3}, 0}},
       {},
       kRotoTransOnOneLine},
      {"bilinear, all at one place",
       kRotoTransByPointsBilinear,
       {{{10, 10}, {1.5e6, 5e6}, 0}, {{10, 10}, {1.5e6, 5e6}, 0}, {{10, 10}, {1.5e6, 5e6}, 0}, {{10, 10}, {1.5e6, 5e6}, 0}},
       {},
       kRotoTransOnOneLine},
      {"affine, world points whose spread overflows",
       kRotoTransByPointsAffine,
       {{{0, 0}, {kBig, 0}, 0}, {{100, 0}, {-kBig, 0}, 0}, {{0, 100}, {-kBig, 1}, 0}},
       {},
       kRotoTransOutOfRange},
      {"scaling, no known measure", kRotoTransScaleByMeasures, {}, {}, kRotoTransNoMeasure},
      {"scaling, every known measure left out", kRotoTransScaleByMeasures, {}, {false, false}, kRotoTransNoMeasure},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TRectifiedRig rig;
    IVantorRectifiedImage& image = *rig.rectified;
    for (const Point& p : c.points) {
      VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = kNone;
      point.photoPt = p.pixel;
      point.objPt = {p.world.x, p.world.y, 0};
      point.flags = p.flags;
      ASSERT_EQ(image.AddGCPoint(&point, nullptr), kOk);
    }
    for (const bool used : c.measures) {
      VantorRctfdMeasure measure = KnownMeasure({0, 0}, {100, 0}, 1.0);
      measure.flags = used ? 0 : kMeasureNotUsed;
      ASSERT_EQ(image.AddKnownMeasure(&measure, nullptr), kOk);
    }
    EXPECT_EQ(image.CalcRotoTrans(c.method, nullptr), kFailed);
    EXPECT_EQ(FaultOf(image), c.fault);
    EXPECT_FALSE(HasRotoTrans(image));
  }
}

TEST(IVantorRectifiedImageCalcRotoTrans, ByDistancesRefusesInfiniteDistancesAndUnusableScales) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  EXPECT_EQ(image.CalcRotoTransByDFocDObj(kInf, 5.0, 0, 0, nullptr), kInvalidArg);
  EXPECT_EQ(image.CalcRotoTransByDFocDObj(0.05, kInf, 0, 0, nullptr), kInvalidArg);
  // Both finite, their ratio subnormal: no scale the map could be inverted by.
  EXPECT_EQ(image.CalcRotoTransByDFocDObj(1e300, 1e-20, 0, 0, nullptr), kFailed);
  EXPECT_EQ(FaultOf(image), kRotoTransScaleNotNormal);
  EXPECT_FALSE(HasRotoTrans(image));
  EXPECT_EQ(image.CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr), kOk);
  EXPECT_EQ(FaultOf(image), kRotoTransSound);
}

TEST(IVantorRectifiedImageSetters, RefuseValuesThatAreNotFinite) {
  const double kBad[] = {kNaN, kInf, -kInf};
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  using Setter = int32_t (IVantorRectifiedImage::*)(double);
  using Getter = int32_t (IVantorRectifiedImage::*)(double*);
  const std::pair<Setter, Getter> kValues[] = {
      {&IVantorRectifiedImage::SetOmega, &IVantorRectifiedImage::GetOmega},
      {&IVantorRectifiedImage::SetFi, &IVantorRectifiedImage::GetFi},
      {&IVantorRectifiedImage::SetKappa, &IVantorRectifiedImage::GetKappa},
      {&IVantorRectifiedImage::SetFocalDist, &IVantorRectifiedImage::GetFocalDist}};
  for (const auto& [set, get] : kValues) {
    ASSERT_EQ((image.*set)(0.25), kOk);
    rig.project->SetModified(0);
    for (const double bad : kBad) {
      SCOPED_TRACE(bad);
      EXPECT_EQ((image.*set)(bad), kInvalidArg);
      double kept = 0;
      ASSERT_EQ((image.*get)(&kept), kOk);
      EXPECT_EQ(kept, 0.25);
      EXPECT_FALSE(Modified(*rig.project));
    }
  }
  for (const double bad : kBad) {
    SCOPED_TRACE(bad);
    const T_POINT2D axis{bad, 1};
    EXPECT_EQ(image.SetOpticalAxis(&axis), kInvalidArg);
    const T_POINT2D corners[4] = {{0, 0}, {1, 0}, {1, bad}, {0, 1}};
    EXPECT_EQ(image.SetTrapezium(corners), kInvalidArg);
    uint32_t index = 0;
    VantorRctfdMeasure measure = KnownMeasure({0, 0}, {10, 0}, bad);
    EXPECT_EQ(image.AddKnownMeasure(&measure, &index), kInvalidArg);
    EXPECT_EQ(index, kNone);
    EXPECT_EQ(image.AddComputedMeasure(&measure, &index), kInvalidArg);
    measure = KnownMeasure({0, bad}, {10, 0}, 1.0);
    EXPECT_EQ(image.AddKnownMeasure(&measure, nullptr), kInvalidArg);
    VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = kNone;
    point.objPt = {1, 2, bad};
    EXPECT_EQ(image.AddGCPoint(&point, &index), kInvalidArg);
    EXPECT_EQ(index, kNone);
  }
  uint32_t count = 1;
  image.GetKnownMeasureCount(&count);
  EXPECT_EQ(count, 0u);
  image.GetGCPointCount(&count);
  EXPECT_EQ(count, 0u);
  // Set refuses too, and keeps the element.
  VantorRctfdMeasure sane = KnownMeasure({0, 0}, {10, 0}, 2.0);
  ASSERT_EQ(image.AddKnownMeasure(&sane, nullptr), kOk);
  VantorRctfdMeasure bad = sane;
  bad.length = kInf;
  EXPECT_EQ(image.SetKnownMeasure(0, &bad), kInvalidArg);
  VantorRctfdMeasure kept{};
  kept.size = sizeof kept;
  ASSERT_EQ(image.GetKnownMeasure(0, &kept), kOk);
  EXPECT_EQ(kept.length, 2.0);
}

// A roto-translation restored from coefficients, as a holder or an old file may make it.
Fundal::TOwnedPtr<IGfxRotoTrans> Restored(int32_t mode, double c0, double c1, double error) {
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  coeffs.mode = mode;
  coeffs.coeffs[0] = c0, coeffs.coeffs[1] = c1;
  coeffs.errors[0] = error;
  Fundal::TOwnedPtr<IGfxRotoTrans> rt(new Pictal::IGfxRotoTransImp());
  EXPECT_EQ(rt->InitFromStreamableCoeffs(&coeffs), kOk);
  return rt;
}

TEST(VantorRotoTransJudge, NamesWhatMakesAMapUnusable) {
  struct Case {
    const char* name;
    double c0, c1, error;
    std::vector<T_POINT2D> pixels;
    int32_t fault;
  };
  const Case kCases[] = {
      {"sound", 0.01, 0.02, 0.0, {{0, 0}, {5000, 4000}}, kRotoTransSound},
      {"NaN scale", kNaN, 0.02, 0.0, {}, kRotoTransNotFinite},
      {"infinite scale", 0.01, kInf, 0.0, {}, kRotoTransNotFinite},
      {"NaN error", 0.01, 0.02, kNaN, {}, kRotoTransNotFinite},
      // An error is judged as any stored number is, within 1E15; a coefficient by where it puts the
      // image's points.
      {"an error of 1e15", 0.01, 0.02, 1e15, {{0, 0}, {5000, 4000}}, kRotoTransSound},
      {"an error past 1e15", 0.01, 0.02, 3e15, {}, kRotoTransNotFinite},
      {"an absurd error", 0.01, 0.02, 1e300, {}, kRotoTransNotFinite},
      {"a scale past 1e15", 0.01, -3e15, 0.0, {{0, 0}, {5000, 4000}}, kRotoTransOutOfRange},
      {"zero scale", 0.0, 0.02, 0.0, {}, kRotoTransScaleNotNormal},
      {"subnormal scale", 1e-320, 0.02, 0.0, {}, kRotoTransScaleNotNormal},
      {"a pixel past 1e15 m", 1e12, 1e12, 0.0, {{0, 0}, {5000, 0}}, kRotoTransOutOfRange},
      {"a pixel mapped to exactly 1e15 m", 1e12, 1e12, 0.0, {{1000, 1000}}, kRotoTransSound},
      {"a pixel that is not finite", 0.01, 0.02, 0.0, {{kNaN, 0}}, kRotoTransBadInput},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rt = Restored(/*mode=*/2, c.c0, c.c1, c.error);
    EXPECT_EQ(JudgeRotoTrans(*rt, c.pixels), c.fault);
  }
  Pictal::IGfxRotoTransImp notFitted;
  EXPECT_EQ(JudgeRotoTrans(notFitted, {}), kRotoTransNotFinite);
}

// A bilinear map X = x + y - 2 x y / 1000, Y = y (pixels to metres) collapses the line y = 500 onto
// one line of the world, where no world point leads back to its pixel; elsewhere it inverts exactly,
// also at survey coordinates, and the judge allows the maps' rounding there (kRoundTripRoundings).
TEST(VantorRotoTransJudge, NamesAPointWhereWorldToImageDoesNotLeadBack) {
  for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}, T_POINT2D{1.5e6, 5e6}}) {
    SCOPED_TRACE(offset.x);
    Pictal::GfxRotoTransStreamableCoeffs coeffs{};
    coeffs.size = sizeof coeffs;
    coeffs.mode = 3;
    const double c[16] = {offset.x, 1, 1, -0.002, offset.y, 0, 1, 0, -offset.x, 1, 0, 0, -offset.y, 0, 1, 0};
    std::copy(std::begin(c), std::end(c), coeffs.coeffs);
    Pictal::IGfxRotoTransImp rt;
    ASSERT_EQ(rt.InitFromStreamableCoeffs(&coeffs), kOk);
    const std::vector<T_POINT2D> image = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {250, 250}, {900, 499}};
    EXPECT_EQ(JudgeRotoTrans(rt, image), kRotoTransSound);
    std::vector<T_POINT2D> folded = image;
    folded.push_back({300, 500});
    EXPECT_EQ(JudgeRotoTrans(rt, folded), kRotoTransMapsDisagree);
  }
}

// A sound map fitted to pixels 0 to 100 is taken by an image whose corners are all at its origin: the
// round trip of the pixel (0, 0) rounds at the map's own centre (50, 50), not at 0 (the judge refused
// every such map of 5e-6 m a pixel).
TEST(IVantorRectifiedImageSetRotoTrans, TakesASoundMapWhateverThePointsOfTheImage) {
  for (const double metres : {5e-6, 0.01, 50.0}) {
    for (const T_POINT2D offset : {T_POINT2D{0, 0}, T_POINT2D{5e5, 5e6}}) {
      for (const int32_t model : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << metres << " m, offset " << offset.x << ", model " << model);
        Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> rt(new Pictal::IGfxRotoTransImp());
        rt->SetOption(0, model);
        for (const T_POINT2D& p : {T_POINT2D{0, 0}, T_POINT2D{100, 0}, T_POINT2D{0, 100}, T_POINT2D{100, 100}}) {
          Pictal::GfxRotoTransPoint pair{};
          pair.size = sizeof pair;
          pair.first = p;
          pair.second = {offset.x + p.x * metres, offset.y + p.y * metres};
          ASSERT_EQ(rt->AddRefPoint(&pair, nullptr), kOk);
        }
        ASSERT_EQ(rt->Compute(), kOk);
        TRectifiedRig rig;
        EXPECT_EQ(rig.rectified->SetRotoTrans(rt.get()), kOk);
        // Restored from its coefficients it has no points: its centre counts instead.
        Pictal::GfxRotoTransStreamableCoeffs coeffs{};
        coeffs.size = sizeof coeffs;
        ASSERT_EQ(rt->GetStreamableCoeffs(&coeffs), kOk);
        Pictal::IGfxRotoTransImp restored;
        ASSERT_EQ(restored.InitFromStreamableCoeffs(&coeffs), kOk);
        EXPECT_EQ(JudgeRotoTrans(restored, std::vector<T_POINT2D>(4, T_POINT2D{0, 0})), kRotoTransSound);
        ASSERT_EQ(rig.rectified->SetRotoTrans(nullptr), kOk);
      }
    }
  }
}

TEST(IVantorRectifiedImageSetRotoTrans, RefusesAMapWithNumbersThatAreNotFinite) {
  TRectifiedRig rig;
  IVantorRectifiedImage& image = *rig.rectified;
  auto sound = Restored(2, 0.01, 0.01, 0.0);
  ASSERT_EQ(image.SetRotoTrans(sound.get()), kOk);
  rig.project->SetModified(0);
  const double kBad[][2] = {{kNaN, 0.0}, {0.01, kInf}, {0.0, 0.0}};  // a scale, an error
  for (const auto& [scale, error] : kBad) {
    auto bad = Restored(2, scale, 0.01, error);
    EXPECT_EQ(image.SetRotoTrans(bad.get()), kInvalidArg);
    IGfxRotoTrans* held = nullptr;
    ASSERT_EQ(image.GetRotoTrans(&held), kOk);
    EXPECT_EQ(held, sound.get());
    held->Release();
    EXPECT_FALSE(Modified(*rig.project));
  }
  ASSERT_EQ(image.SetRotoTrans(nullptr), kOk);
}

TEST(RectifierScalingFactors, RefuseFactorsTheGridCannotDivideBy) {
  IVantorImageRectifierCCImp cc;
  IVantorImageRectifier2Imp polynomial;
  const double kBad[] = {0.0, -0.0, -1.0, 1e-320, kNaN, kInf};
  for (const double bad : kBad) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(cc.SetScalingFactors(bad, 1.0), kInvalidArg);
    EXPECT_EQ(polynomial.SetScalingFactors(1.0, bad), kInvalidArg);
  }
  EXPECT_EQ(cc.SetScalingFactors(0.5, 2.0), kOk);
  double x = 0, y = 0;
  ASSERT_EQ(cc.GetScalingFactors(&x, &y), kOk);
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, 2.0);
}

TEST(RectifierTransformCoeffs, RefusesCoefficientsThatAreNotFinite) {
  IVantorImageRectifier2Imp rectifier;
  RM_RectifyEqCoeffs coeffs{};
  coeffs.valid = 1, coeffs.order = 1;
  coeffs.fwdX[1] = coeffs.fwdY[2] = coeffs.invX[1] = coeffs.invY[2] = 1.0;
  ASSERT_EQ(rectifier.SetTransformCoeffs(&coeffs), kOk);
  RM_RectifyEqCoeffs bad = coeffs;
  bad.invY[0] = kNaN;
  EXPECT_EQ(rectifier.SetTransformCoeffs(&bad), kInvalidArg);
  RM_RectifyEqCoeffs kept{};
  ASSERT_EQ(rectifier.GetTransformCoeffs(&kept), kOk);
  EXPECT_EQ(kept.invY[0], 0.0);
}

// Coordinates too large or too small for the doubles at the order answer a code naming which, never
// coefficients that are not numbers; spreads of 1e-110 at order 3 were told to move nearer the origin.
TEST(RM_ComputeGeorefEquations, CoordinatesPastTheDoublesAnswerTooLargeOrTooSmall) {
  struct Case {
    const char* name;
    double spread;  // the control points' second-plane coordinates reach this
    uint32_t order;
    int32_t code;
    const char* named;  // in the code's message
  };
  const Case kCases[] = {
      {"1e12, order 1", 1e12, 1, kGeorefOk, ""},
      {"1e200, order 1: far, yet every term a number", 1e200, 1, kGeorefOk, ""},
      {"1e308, order 1: the terms pass the double range", 1e308, 1, kGeorefNotFinite, "too large"},
      {"1e200, order 2", 1e200, 2, kGeorefNotFinite, "too large"},
      {"1e200, order 3", 1e200, 3, kGeorefNotFinite, "too large"},
      {"1e-110, order 1", 1e-110, 1, kGeorefOk, ""},
      {"1e-110, order 2", 1e-110, 2, kGeorefOk, ""},
      {"1e-110, order 3: powers of the spread pass the double range", 1e-110, 3, kGeorefTooSmall, "too small"},
      {"1e-200, order 2", 1e-200, 2, kGeorefTooSmall, "too small"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A 4 x 4 grid of pixels spread over the second plane, a little bent so that every order fits.
    std::vector<double> srcX, srcY, dstX, dstY;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        srcX.push_back(1000.0 * i), srcY.push_back(1000.0 * j + 10 * i * i);
        dstX.push_back(c.spread * (i / 1.5 - 1)), dstY.push_back(c.spread * (j / 1.5 - 1));
      }
    }
    const RM_ControlPointsSet points{16, srcX.data(), srcY.data(), dstX.data(), dstY.data()};
    RM_RectifyEqCoeffs out{};
    const int32_t answer = RM_ComputeGeorefEquations(&points, c.order, &out);
    EXPECT_EQ(answer, c.code);
    EXPECT_TRUE(RM_CoefficientsFinite(out));
    EXPECT_EQ(out.valid, c.code == kGeorefOk ? 1u : 0u);
    const std::string message = RM_GeorefMessage(answer);
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace VantorLib
