// The chain of pair links that places an image of a mosaic in the first image's frame.
#pragma once

#include <cstdint>
#include <vector>

namespace VantorLib {

// `links` holds n x n bytes, [i * n + j] non-zero when a transform maps image i to image j. Fills
// `chain` with 0, c1, ..., c(k-1) such that the links 0 -> c1 -> ... -> c(k-1) -> target exist (just 0
// for the first image and for one linked to it directly). The choice: the fewest links, and among
// those the smallest increasing intermediates in lexicographic order; when no chain with increasing
// intermediates exists, the shortest one a breadth-first walk finds (neighbours by index). False
// when the target cannot be reached at all. Throws std::bad_alloc.
bool FindMosaicChain(const std::vector<uint8_t>& links, uint32_t n, uint32_t target,
                     std::vector<uint32_t>& chain);

}  // namespace VantorLib
