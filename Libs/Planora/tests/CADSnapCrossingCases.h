// The intersection snap on dense drawings judged against Boost.Geometry's crossings of the same lines: the
// scenes of TSnapCrossingScene (lines crossing in the aperture, in five layouts, and short lines scattered
// over the window's reach), searched as the window searches with the intersection alone. Each line's answer
// is its nearest crossing with another line within the aperture (parallel and collinear lines never meet),
// and the search lists the ten lines whose answers lie nearest, nearest first. The test runs a sample; the
// check program built with the benchmarks runs the full sweep (up to 3,000 crossing lines and 10^5 short
// ones) and prints the table.
#pragma once

#include "Fundal/testing/SurveyGeometry.h"
#include "Planora/testing/TSnapCrossingScene.h"

#include <cstdint>
#include <vector>

namespace Planora::Testing {

struct TCrossingSweep {
  std::vector<uint32_t> crossingCounts;  // lines of each layout crossing in the aperture
  std::vector<uint32_t> scatteredCounts; // short lines over the reach
  std::vector<double> apertures;
  std::vector<Fundal::T_POINT2D> cursors; // the offsets the figures are placed at
  uint32_t seeds;                         // figures of each kind, count and place
};

// The sample the test runs and the full sweep of the check program.
TCrossingSweep CrossingSample();
TCrossingSweep CrossingSweep();

// Runs every search of the sweep and judges it; each wrong answer is tallied under its layout and count,
// at its place (the aperture as the place's size). Searches whose answer Boost's rounding leaves open (a
// crossing within the tolerance of the aperture's edge at a place that counts) are passed over and counted
// in *openCases.
void SweepCrossings(const TCrossingSweep& sweep, Fundal::Testing::TSurveyTally& tally, int* openCases);

} // namespace Planora::Testing
