// The intersection snap on segments whose slack matters against their size: millimetres past the end of a
// kilometre line, at the offsets 0 and (5e5, 5e6), against exact oracles. The test runs a sample, the
// check program beside the benchmarks all of them.
#pragma once

#include "Fundal/testing/SurveyGeometry.h"

#include <vector>

namespace Trigal::Testing {

// Segments of each length under 36 directions (every `directionStride`-th), each met by a second segment
// across its line at 90, 30, 10 and 2 degrees: past either end by 0.1 mm to 2.5 cm no crossing is reported
// (none exists); inside, and exactly at either end (the second segment through the end or ending on it),
// the crossing is found where it exactly lies. Both orders of the segments, and the line of the second
// against the first.
void SurveySnapCrossings(const std::vector<double>& lengths, int directionStride,
                         Fundal::Testing::TSurveyTally* tally);

} // namespace Trigal::Testing
