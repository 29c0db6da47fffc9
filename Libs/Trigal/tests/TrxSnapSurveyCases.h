// The intersection snap on segments whose slack matters against their size: millimetres past the end of a
// kilometre line, at the offsets 0 and (5e5, 5e6), against exact oracles. The test runs a sample, the
// check program beside the benchmarks all of them.
#pragma once

#include "Fundal/testing/SurveyGeometry.h"

#include <vector>

namespace Trigal::Testing {

// Segments of each length under 36 directions (every `directionStride`-th), each met by a second segment
// across its line at 90, 30, 10 and 2 degrees: past either end by 0.1 mm to 2.5 cm no crossing is reported
// (none exists); inside, and where the second segment ends at an end, the crossing is found where it
// exactly lies; a second segment drawn through an end (rounded a hair to either side) meets the first
// where the exact answer says. Both orders of the segments, and the line of the second against the first.
void SurveySnapCrossings(const std::vector<double>& lengths, int directionStride,
                         Fundal::Testing::TSurveyTally* tally);

// Segments of each length under 36 directions (every `directionStride`-th) and a second segment 1e-6 to
// 1e-12 rad off its direction: along it with the lines' crossing 1 mm to 1 km past the ends of both, from a
// shared end (back along the first and on beyond it), and across its middle. Whether the two meet, and
// where, against the exact answer on the doubles as given: both orders of the segments, and each one's
// line against the other; a point found is the double nearest the exact crossing.
void SurveyNearParallelCrossings(const std::vector<double>& lengths, int directionStride,
                                 Fundal::Testing::TSurveyTally* tally);

} // namespace Trigal::Testing
