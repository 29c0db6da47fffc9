// The known measures of a rectified image judged against one another, as its scaling fits them: a scale
// to each axis, so a measure of L metres over a segment of components dx, dy pixels tells
// L^2 = sx^2 dx^2 + sy^2 dy^2. Each length is judged as a tape measures it, along its segment as drawn,
// against the spread a click of a pixel at each end gives it there (a relative sqrt(2) / pixels) and its
// measuring (kLengthMeasuringMetres). The lengths disagree when their least-squares misfit passes the
// chi-square bound at kMeasuresLevel for the redundancy they have; a set that only just fixes the
// scales shows no disagreement and is never named.
#pragma once

#include "VantorLib/VantorModelRecords.h"

#include <cstddef>
#include <span>
#include <vector>

namespace Vantor {

// How sure a disagreement must be before a measure is named: sound measures are named in about one set
// in a hundred.
inline constexpr double kMeasuresLevel = 0.99;

// The noise of a click at each end of a measure along its segment, pixels (one standard deviation).
inline constexpr double kMeasureClickPixels = 1.0;

// The relative standard deviation of an axis scale above which the measures do not fix it: held equal
// to the other, such an axis moves no length by more than a fraction of its spread in an image
// stretched by a fifth, while fitted freely it would take up a tenth's error.
inline constexpr double kLoosestAxisScale = 0.25;

// A measure that disagrees: its index among the measures given, and the length the others make of it
// (metres, through the scales they fit without it).
struct TDisagreeingMeasure {
  std::size_t index = 0;
  double othersMetres = 0;
};

// The measures of `measures` that disagree with the rest, in index order; none when they agree or
// cannot show a disagreement. Measures of no length in pixels, of no positive finite length, or with a
// coordinate that is not finite take no part. The one measure whose leaving out makes the rest agree is
// named; where leaving out any of several would, those several are named (the lengths cannot tell which
// is wrong); where no single one would, the one whose leaving out lowers the misfit most is named and
// the rest judged again. An axis whose scale the measures fix no closer than kLoosestAxisScale is held
// at the other's: fitted freely it would take up the very errors the check is there to find.
// Cost: a few fits of the measures left for each one named. std::bad_alloc when memory runs out.
std::vector<TDisagreeingMeasure> DisagreeingMeasures(std::span<const VantorLib::VantorRctfdMeasure> measures);

}  // namespace Vantor
