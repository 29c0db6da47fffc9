// Every figure of the survey set picked, snapped to and offset at every survey place against exact
// oracles: prints the cases and wrong answers per operation and place, and the first faults; exits 1 when
// any answer is wrong. The test runs a sample of the same cases.
#include "../tests/CADSurveyCases.h"

#include <cstdio>

int main() {
  Fundal::Testing::TSurveyTally tally;
  Planora::Testing::SurveyPicksAndSnaps(Fundal::Testing::SurveySample(68, 10, 1), &tally);
  std::printf("%s%s", tally.Table().c_str(), tally.Faults(40).c_str());
  return tally.Wrong() == 0 ? 0 : 1;
}
