// The roto-translation's fits at survey coordinates: the similarity, affine and bilinear models fitted to
// control points on photos of 640 x 480 to 6000 x 4000 pixels over objects of 1 mm to 1 km at the
// origin, at UTM and at Gauss-Boaga offsets, exact and noisy; both maps checked on the control points and
// the photo's corners against the long-double fit of the same points (on exact points the truth itself).
// What used to go wrong: the bilinear fit solved normal equations of the raw terms {1, u, v, uv}, which at
// world coordinates reach 2.5e12, and its inverse missed by up to 3.4e4 px while answering success.
#include "Pictal/IGfxRotoTransImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "RotoTransScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Pictal {
namespace {

using Fundal::kOk;
using Fundal::Testing::TSurveyTally;
using namespace Pictal::Testing;

// What an answer may be off by, in roundings of the pixel and of its world point (PixelTolerance).
constexpr double kRoundings = 32;

TEST(IGfxRotoTransSurvey, BothMapsMatchTheOracleOnTheControlPointsAndTheCorners) {
  TSurveyTally tally;
  for (const TGeorefCase& c : GeorefSweep({kSimilarity, kAffine, kBilinear})) {
    const std::string model = ModelName(c.model);
    auto t = TransformOf(c);
    const int32_t fitted = t->Compute();
    tally.Add(model + " fit", PlaceOf(c), fitted == kOk, c.Name() + ": code " + std::to_string(fitted));
    if (fitted != kOk) continue;
    const TMapsMisses misses = CheckMaps(*t, c, kRoundings);
    tally.Add(model + " image to world", PlaceOf(c), misses.forward.empty(), c.Name() + ": " + misses.forward);
    tally.Add(model + " world to image", PlaceOf(c), misses.inverse.empty(), c.Name() + ": " + misses.inverse);
  }
  std::printf("%s", tally.Table().c_str());
  EXPECT_EQ(tally.Wrong(), 0) << tally.Faults();
}

}  // namespace
}  // namespace Pictal
