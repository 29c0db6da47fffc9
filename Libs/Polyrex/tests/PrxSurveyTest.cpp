// The same figures at survey coordinates (offsets up to 5e6) and sizes from 1e-3 to 1e6, against exact
// oracles: a sample here, all of them in PolyrexSurveyCheck (bench/SurveyCheck.cpp). Splits at UTM
// offsets used to lose pieces (a shoelace sum over absolute coordinates came out 0), tiny figures lost
// area (vertices closer than an absolute 1e-4 were merged), huge ones came back whole (a turned vertex
// lay 1e-10 off the line, beyond an absolute tolerance), and a line a few millionths of a radian off
// the vertical was taken as vertical; areas and orientations of small figures far out came out wrong.
#include "PrxSurveyCases.h"

#include <gtest/gtest.h>
#include <vector>

namespace Polyrex {
namespace {

using Fundal::Testing::SurveyFigures;
using Fundal::Testing::TSurveyTally;

TEST(PrxShpSplitByRay, PiecesAtSurveyOffsetsAndSizesMatchExactCuts) {
  TSurveyTally tally;
  testing::SurveySplits(Fundal::Testing::SurveyCuts(68, 1, 3), &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

// Details small against the figure: the piece filter took a vertex for a spike by an area scaled by the
// whole figure, and dropped millimetre notch corners of kilometre strips wherever rounding in the turned
// frame tipped their right angle past 90 degrees (a 20 km strip at 5e6: 84 vertices came back as 48).
// A sample: every third direction of one seed; PolyrexSurveyCheck runs all 36 of eight seeds.
TEST(PrxShpSplitByRay, NotchedStripsKeepEveryNotchAndTheirArea) {
  TSurveyTally tally;
  testing::SurveyNotchedSplits({200.0, 2000.0, 20000.0}, {2}, 3, &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

// A sliver cut off a strip is a piece when its far vertex lies beyond the tolerance off the line, as the
// crossings take it: a rule by area (twice the area above twice the tolerance times the piece's length)
// dropped triangles one to two tolerances wide, 0.13 to 0.2 square metres of a 20 km strip. A sample:
// every sixth direction; PolyrexSurveyCheck runs all 36.
TEST(PrxShpSplitByRay, SliversBeyondTheToleranceArePieces) {
  TSurveyTally tally;
  testing::SurveySliverSplits({200.0, 2000.0, 20000.0}, 6, &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

TEST(PrxShpCalcArea, MeasuresAtSurveyOffsetsAndSizesMatchExactOnes) {
  TSurveyTally tally;
  testing::SurveyShapeMeasures(Fundal::Testing::SurveySample(68, 1, 1), &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

TEST(PrxShpSetBoolOp, UnionOutlinesAtSurveyOffsetsAndSizesAreTheSame) {
  TSurveyTally tally;
  // Every third figure: each outline is a file written and read back.
  const auto all = SurveyFigures(68, 1);
  std::vector<Fundal::Testing::TSurveyFigure> figures;
  for (std::size_t i = 0; i < all.size(); i += 3) figures.push_back(all[i]);
  testing::SurveyUnionOutlines(figures, &tally);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Table() << tally.Faults();
}

} // namespace
} // namespace Polyrex
