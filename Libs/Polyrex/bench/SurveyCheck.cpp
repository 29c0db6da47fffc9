// Every figure of the survey set split by every one of its lines, and measured, at every survey place,
// notched strips of 200 m to 20 km split under 36 directions, and slivers cut off strips of those lengths, against exact oracles: prints the cases
// and wrong answers per operation and place, and the first faults; exits 1 when any answer is wrong. The
// test runs a sample of the same cases.
#include "../tests/PrxSurveyCases.h"

int main() {
  Fundal::Testing::TSurveyTally tally;
  const auto figures = Fundal::Testing::SurveyFigures(68, 10);
  Polyrex::testing::SurveySplits(Fundal::Testing::SurveyCuts(68, 10, 0), &tally);
  Polyrex::testing::SurveyShapeMeasures(Fundal::Testing::SurveySample(68, 10, 1), &tally);
  Polyrex::testing::SurveyUnionOutlines(figures, &tally);
  Polyrex::testing::SurveyNotchedSplits({200.0, 500.0, 2000.0, 5000.0, 20000.0}, {1, 2, 3, 4, 5, 6, 7, 8}, 1,
                                        &tally);
  Polyrex::testing::SurveySliverSplits({200.0, 500.0, 2000.0, 5000.0, 20000.0}, 1, &tally);
  return tally.Report();
}
