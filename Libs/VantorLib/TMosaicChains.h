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

// The chain that places the target best: the one whose links' reaches (`reachPx`, n x n, [i * n + j]
// how far the link of image i to image j may put an image off, pixels; infinity, or NaN, where there is
// no link) add up least, an image's error moving every image placed through it; among chains of one
// sum, the fewest links, then the smaller images first. Each image is thus placed on the placed image
// whose shared codes fix it best. False when the target cannot be reached. O(n^2). Throws
// std::bad_alloc.
bool FindLeastReachChain(const std::vector<double>& reachPx, uint32_t n, uint32_t target,
                         std::vector<uint32_t>& chain);

}  // namespace VantorLib
