// The same figures picked, snapped to and offset at survey coordinates (offsets up to 5e6) and sizes
// from 1e-3 to 1e6, against exact oracles: a sample here, all of them in PlanoraSurveyCheck
// (bench/SurveyCheck.cpp).
#include "CADSurveyCases.h"

#include <gtest/gtest.h>
#include <vector>

namespace Planora::Testing {
namespace {

using Fundal::Testing::SurveyFigures;
using Fundal::Testing::TSurveyTally;

TEST(ICADDrawingSurvey, PicksSnapsAndOffsetsAtSurveyOffsetsAndSizesMatchExactPoints) {
  TSurveyTally tally;
  // Every third figure and its rough twin.
  const auto all = SurveyFigures(68, 1);
  std::vector<Fundal::Testing::TSurveyFigure> figures;
  for (std::size_t i = 0; i < all.size(); i += 3) figures.push_back(all[i]);
  SurveyPicksAndSnaps(figures, &tally);
  SurveyPicksAndSnaps(Fundal::Testing::RoughFigures(figures, 68), &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

} // namespace
} // namespace Planora::Testing
