// Polyrex's operations on the same figures at every survey place (Fundal/testing/SurveyGeometry.h),
// against exact oracles: the test runs a sample, the check program beside the benchmarks all of them.
#pragma once

#include "Fundal/testing/SurveyGeometry.h"

#include <vector>

namespace Polyrex::testing {

// Splits of every figure by its line, into closed pieces and into open arcs: the count of pieces that of the
// exact cuts, each closed piece on one side of the line, and the areas on each side those of the exact
// half-planes within 1e-9 of the figure's area (and the spacing of doubles at the place, for the points a cut
// makes).
void SurveySplits(const std::vector<Fundal::Testing::TSurveyCut>& cuts, Fundal::Testing::TSurveyTally* tally);

// Area, area between two abscissas, orientation and point containment of every figure.
void SurveyShapeMeasures(const std::vector<Fundal::Testing::TSurveyFigure>& figures,
                         Fundal::Testing::TSurveyTally* tally);

} // namespace Polyrex::testing
