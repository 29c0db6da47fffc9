// The same figures hatched at survey coordinates (offsets up to 5e6) and sizes from 1e-3 to 1e6,
// against the exact stretches of every hatch line inside the figure: a sample here, all of them in
// StripelSurveyCheck (bench/SurveyCheck.cpp).
#include "HatchSurveyCases.h"

#include <gtest/gtest.h>

namespace Stripel {
namespace {

using Fundal::Testing::TSurveyTally;

TEST(HatchFigure, HatchesAtSurveyOffsetsAndSizesMatchExactStretches) {
  TSurveyTally tally;
  // Every fourth figure and its rough twin: every hatch line of each is measured exactly.
  testing::SurveyHatches(Fundal::Testing::SurveySample(68, 1, 4), &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

} // namespace
} // namespace Stripel
