// The intersection snap on dense drawings against Boost.Geometry's crossings, the full sweep: 32 to 3,000
// lines crossing in the aperture in five layouts and 100 to 10^5 short lines over the window's reach, at
// apertures of 1e-3 to 1e3 and four places up to (1.5e6, 5e6). Prints the searches and wrong answers of each
// layout and count at each place; exits 1 when any answer is wrong. The test runs a sample of the same.
#include "../tests/CADSnapCrossingCases.h"

#include <cstdio>

int main() {
  Fundal::Testing::TSurveyTally tally;
  int open = 0;
  Planora::Testing::SweepCrossings(Planora::Testing::CrossingSweep(), tally, &open);
  std::printf("searches Boost's rounding leaves open (not counted): %d\n", open);
  return tally.Report();
}
