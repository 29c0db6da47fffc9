// Polyrex's operations on the same figures at every survey place (Fundal/testing/SurveyGeometry.h),
// against exact oracles: the test runs a sample, the check program beside the benchmarks all of them.
#pragma once

#include "Fundal/testing/SurveyGeometry.h"

#include <cstdint>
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

// The outline of the union of every figure and its copy moved by (3, 2) grid units (the boolean
// operation's kind 5, written to EDGEBUF.DXF in a folder of its own): as many edges at every place as at
// size 1e6 at the origin, and where the file's three decimals allow it, as long.
void SurveyUnionOutlines(const std::vector<Fundal::Testing::TSurveyFigure>& figures,
                         Fundal::Testing::TSurveyTally* tally);

// Strips of each length (a tenth as wide) with ten rectangular notches of 1 to 10 mm (seeded) cut into
// each long side, at the offsets 0 and (5e5, 5e6), split into closed pieces by lines under 36 directions
// through the strip's middle, the mouth of a notch, the inside of a notch and a notch's inner corner;
// every `angleStride`-th direction. The pieces' areas sum to the strip's (within what rounding moves their
// vertices), their count is that of the exact cuts, and every vertex off the line is a vertex of a piece.
void SurveyNotchedSplits(const std::vector<double>& lengths, const std::vector<uint32_t>& seeds,
                         int angleStride, Fundal::Testing::TSurveyTally* tally);

// Strips of each length (a tenth as wide) under 36 directions (every `angleStride`-th) at the offsets 0 and
// (5e5, 5e6), split into closed pieces by lines that cut a sliver off a long side, its far vertex 0.5 to 3
// times the split's tolerance (a billionth of the strip's length) off the line: the line along the side, or
// meeting it at an end or in the middle. A sliver whose far vertex lies beyond the tolerance is a piece:
// the count that of the exact cuts, the areas on each side those of the exact half-planes; a thinner one
// may go, with no more than its own area.
void SurveySliverSplits(const std::vector<double>& lengths, int angleStride, Fundal::Testing::TSurveyTally* tally);

} // namespace Polyrex::testing
