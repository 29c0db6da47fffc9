// Picks, snaps and offsets on the same figures at every survey place (Fundal/testing/SurveyGeometry.h)
// against exact oracles: the test runs a sample, the check program beside the benchmarks all of them.
#pragma once

#include "Fundal/testing/SurveyGeometry.h"

#include <vector>

namespace Planora::Testing {

// Each figure as a closed polyline, with a line across it: end point, midpoint and nearest snaps on its
// edges and intersection snaps with the line on their exact points (within 1e-9 of the figure's size and
// the spacing of doubles at the place); picks beside its edges hit, picks away from them miss, a window
// round it takes it and one short of it does not; figures whose edges run along the axes offset by a
// quarter of a grid unit have their corners where the moved edges exactly meet.
void SurveyPicksAndSnaps(const std::vector<Fundal::Testing::TSurveyFigure>& figures,
                         Fundal::Testing::TSurveyTally* tally);

} // namespace Planora::Testing
