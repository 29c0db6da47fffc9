// The same figures picked, snapped to and offset at survey coordinates (offsets up to 5e6) and sizes
// from 1e-3 to 1e6, against exact oracles: a sample here, all of them in PlanoraSurveyCheck
// (bench/SurveyCheck.cpp).
#include "CADSurveyCases.h"

#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::Testing::TSurveyTally;

TEST(ICADDrawingSurvey, PicksSnapsAndOffsetsAtSurveyOffsetsAndSizesMatchExactPoints) {
  TSurveyTally tally;
  // Every third figure and its rough twin.
  SurveyPicksAndSnaps(Fundal::Testing::SurveySample(68, 1, 3), &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

} // namespace
} // namespace Planora::Testing
