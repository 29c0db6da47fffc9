// The pairs of control points whose object lengths a rectification's scale fit takes: a rectifier's
// table holds so many lengths, and of points past it the lengths that fix the image's two scales best
// are long ones running in every direction over all of the points.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace VantorLib {

// The pairs of the object points `objects` that a scale fit of at most `capacity` lengths takes, each
// as two indices into `objects`, the lower first: every pair i < j in index order where all of them
// fit; otherwise pairs of points opposite each other about the points' centre (in the order of their
// bearings from it), the most nearly opposite first, so that the lengths are long and run in every
// direction over the whole set: every point is in one where they take up to 2 x `capacity` points; of
// more, 2 x `capacity` of them, each in one, spread evenly over the bearings.
std::vector<std::pair<std::size_t, std::size_t>> ScaleFitPairs(std::span<const Fundal::T_POINT2D> objects,
                                                               std::size_t capacity);

}  // namespace VantorLib
