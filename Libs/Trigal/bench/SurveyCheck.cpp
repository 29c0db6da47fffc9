// The intersection snap on segments of 2 m to 20 km under 36 directions, crossed past their ends, inside
// and at the ends, and met by nearly parallel ones past the ends, from a shared end and across, at the
// offsets 0 and (5e5, 5e6) against exact oracles: prints the cases and wrong
// answers per operation and place, and the first faults; exits 1 when any answer is wrong. The test runs a
// sample of the same cases.
#include "../tests/TrxSnapSurveyCases.h"

int main() {
  Fundal::Testing::TSurveyTally tally;
  Trigal::Testing::SurveySnapCrossings({2.0, 20.0, 200.0, 2000.0, 20000.0}, 1, &tally);
  Trigal::Testing::SurveyNearParallelCrossings({2.0, 20.0, 200.0, 2000.0, 20000.0}, 1, &tally);
  return tally.Report();
}
