// Every figure of the survey set split by every one of its lines, and measured, at every survey place
// against exact oracles: prints the cases and wrong answers per operation and place, and the first
// faults; exits 1 when any answer is wrong. The test runs a sample of the same cases.
#include "../tests/PrxSurveyCases.h"

int main() {
  Fundal::Testing::TSurveyTally tally;
  const auto figures = Fundal::Testing::SurveyFigures(68, 10);
  Polyrex::testing::SurveySplits(Fundal::Testing::SurveyCuts(68, 10, 0), &tally);
  Polyrex::testing::SurveyShapeMeasures(Fundal::Testing::SurveySample(68, 10, 1), &tally);
  Polyrex::testing::SurveyUnionOutlines(figures, &tally);
  return tally.Report();
}
