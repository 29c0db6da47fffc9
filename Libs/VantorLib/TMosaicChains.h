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

// How a link places an image, for FindPreferredMosaicChain.
inline constexpr uint8_t kMosaicNoLink = 0;
inline constexpr uint8_t kMosaicLinkFellBack = 1;  // by fewer scales than asked (its codes fix no more)
inline constexpr uint8_t kMosaicLinkAsAsked = 2;   // by the scales asked
// The chain that places the target best: FindMosaicChain over the links kMosaicLinkAsAsked where they
// reach it (an image is placed by two scales, where asked, on the pair whose codes fix them, though
// another pair would place it by one through fewer links), else over every link. `links` as
// FindMosaicChain's, each byte one of the three values. Throws std::bad_alloc.
bool FindPreferredMosaicChain(const std::vector<uint8_t>& links, uint32_t n, uint32_t target,
                              std::vector<uint32_t>& chain);

}  // namespace VantorLib
