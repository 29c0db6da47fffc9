// The intersection snap on dense drawings against Boost.Geometry's crossings of the same lines, a sample of
// the sweep the check program runs (PlanoraCrossingCheck): lines crossing in the aperture in five layouts,
// 32 to 300 of them, and 100 to 10,000 short lines over the window's reach, at apertures of 1e-3 to 1e3 and
// the offsets 0 and (5e5, 5e6). Each search lists the ten lines whose nearest crossings lie nearest the
// cursor, each at Boost's point. The table gives each layout's searches and wrong answers.
#include "CADSnapCrossingCases.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

TEST(SnapIntersectionVsBoost, TheTenLinesWhoseCrossingsLieNearestInEveryLayout) {
  Fundal::Testing::TSurveyTally tally;
  int open = 0;
  SweepCrossings(CrossingSample(), tally, &open);
  std::printf("%s", tally.Table().c_str());
  EXPECT_EQ(tally.Wrong(), 0) << tally.Faults();
  EXPECT_LT(open, 10) << "searches Boost's rounding leaves open";
}

} // namespace
} // namespace Planora::Testing
