// Framing a rectified image by its control points at survey coordinates, through the image and its
// judge, as the Georeferencing wizard does: affine and bilinear framings on photos of 640 x 480 to
// 6000 x 4000 pixels over objects of 1 mm to 1 km at the origin, at UTM and at Gauss-Boaga offsets, exact
// and noisy. Every one is accepted, with both maps right on the control points and the corners against
// the long-double fit of the same points, or refused for a layout that leaves the map more than a few
// pixels uncertain at the photo's corners (four or eight points of the inner nine tenths often leave a
// bilinear map's bend free there); the maps of those are checked on the fit the image refused. What used to go wrong: the bilinear framing answered success
// with its world-to-image map up to 3.4e4 px off for objects of 1 m and less, and refused some of 1 cm
// and less with no reason.
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pictal/tests/RotoTransScene.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "FramedCase.h"
#include "VantorProjectFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace VantorLib {
namespace {

using Testing::TFramedCase;

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::Testing::TSurveyTally;
using Pictal::IGfxRotoTrans;
using namespace Pictal::Testing;

// What an answer may be off by, in roundings of the pixel and of its world point (PixelTolerance).
constexpr double kRoundings = 32;


// The case's points fitted by its model as the image fits them, without the image's judge.
IGfxRotoTrans& FitWithoutJudge(Pictal::IGfxRotoTransImp& fit, const TGeorefCase& c) {
  fit.SetOption(0, c.model);
  for (size_t i = 0; i < c.pixels.size(); ++i) {
    Pictal::GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    pair.first = c.pixels[i];
    pair.second = c.worlds[i];
    fit.AddRefPoint(&pair, nullptr);
  }
  EXPECT_EQ(fit.Compute(), kOk) << c.Name();
  return fit;
}

TEST(IVantorRectifiedImageFramingSurvey, EveryFramingIsAcceptedAndRightBothWaysOrRefusedForItsLayout) {
  TSurveyTally tally;
  int refusedForLayout = 0;
  for (const TGeorefCase& c : GeorefSweep({kAffine, kBilinear})) {
    const std::string model = ModelName(c.model);
    const TFramedCase framed(c);
    const bool layoutRefused = framed.code != kOk && (framed.Fault() == kRotoTransOnOneLine ||
                                                      framed.Fault() == kRotoTransBendNotFixed);
    tally.Add(model + " framing", PlaceOf(c), framed.code == kOk || layoutRefused,
              c.Name() + ": code " + std::to_string(framed.code) + ", reason " + std::to_string(framed.Fault()));
    refusedForLayout += layoutRefused ? 1 : 0;
    if (framed.code != kOk && !layoutRefused) continue;
    Pictal::IGfxRotoTransImp refused;
    IGfxRotoTrans& fitted = layoutRefused ? FitWithoutJudge(refused, c) : *framed.rotoTrans;
    const TMapsMisses misses = CheckMaps(fitted, c, kRoundings);
    tally.Add(model + " image to world", PlaceOf(c), misses.forward.empty(), c.Name() + ": " + misses.forward);
    tally.Add(model + " world to image", PlaceOf(c), misses.inverse.empty(), c.Name() + ": " + misses.inverse);
  }
  std::printf("%s", tally.Table().c_str());
  std::printf("refused for their layout: %d\n", refusedForLayout);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Faults();
}

// Four exact points over a 1 m object on a 6000 x 4000 photo at (5e5, 5e6): the bilinear framing put
// control point 1 (600, 400) back at (572.6, 314.9) and answered success.
TEST(IVantorRectifiedImageFramingSurvey, ABilinearFramingOfAMetreAtUtmBringsItsPointsBack) {
  TGeorefCase c = MakeGeorefCase(kBilinear, {5e5, 5e6}, 1.0, {6000, 4000}, 0, false, 7);
  c.pixels = {{600, 400}, {5400, 500}, {5300, 3600}, {700, 3500}};
  c.worlds.clear();
  for (const T_POINT2D& p : c.pixels) c.worlds.push_back(c.Truth(p));
  const TFramedCase framed(c);
  ASSERT_EQ(framed.code, kOk);
  for (size_t i = 0; i < c.pixels.size(); ++i) {
    T_POINT2D back{};
    ASSERT_EQ(framed.rotoTrans->ApplyRotoTransInv(&c.worlds[i], &back), kOk);
    EXPECT_NEAR(back.x, c.pixels[i].x, 1e-3) << i;
    EXPECT_NEAR(back.y, c.pixels[i].y, 1e-3) << i;
  }
}

}  // namespace
}  // namespace VantorLib
