// Every figure of the survey set hatched at every survey place against exact oracles: prints the cases
// and wrong answers per family and place, and the first faults; exits 1 when any answer is wrong. The
// test runs a sample of the same cases.
#include "../tests/HatchSurveyCases.h"

int main() {
  Fundal::Testing::TSurveyTally tally;
  Stripel::testing::SurveyHatches(Fundal::Testing::SurveySample(68, 10, 1), &tally);
  return tally.Report();
}
