// Every figure of the survey set picked, snapped to and offset at every survey place against exact
// oracles: prints the cases and wrong answers per operation and place, and the first faults; exits 1 when
// any answer is wrong. The test runs a sample of the same cases.
#include "../tests/CADSurveyCases.h"

int main() {
  Fundal::Testing::TSurveyTally tally;
  Planora::Testing::SurveyPicksAndSnaps(Fundal::Testing::SurveySample(68, 10, 1), &tally);
  return tally.Report();
}
