// Hatching the same figures at every survey place (Fundal/testing/SurveyGeometry.h) against exact
// oracles: the test runs a sample, the check program beside the benchmarks all of them.
#pragma once

#include "Fundal/testing/SurveyGeometry.h"

#include <vector>

namespace Stripel::testing {

// Every figure hatched with a horizontal, a vertical and a slanted family 3/8 of a grid unit apart: as
// many segments as the exact stretches of the family's lines inside the figure and as long, within 1e-9
// of the total (and the spacing of doubles at the place for each end).
void SurveyHatches(const std::vector<Fundal::Testing::TSurveyFigure>& figures,
                   Fundal::Testing::TSurveyTally* tally);

} // namespace Stripel::testing
