// The chain of pair links that places an image of a mosaic in the first image's frame.
#pragma once

#include "VantorLib/VantorLayoutJudge.h"

#include <cstdint>
#include <span>
#include <vector>

namespace VantorLib {

// The least number of homologous points (control points of one code, without regard to case, used on
// both images) by which two images of a mosaic are linked: the affine map between them needs three.
inline constexpr uint32_t kMosaicLinkPoints = 3;

// The models a pair of images may be placed by, in the order they are tried: two scales (an affine
// map) where they are asked for, then one scale (a similarity). A pair is placed by the first its shared
// codes fix: an overlap of a fifth of an image holds its codes in a strip, which fixes one scale and a
// turn but leaves two scales sheared across it; not even one fixed, the pair links nothing.
std::span<const TLayoutModel> MosaicPairModels(bool twoScales);

// `links` holds n x n bytes, [i * n + j] non-zero when a transform maps image i to image j. Fills
// `chain` with 0, c1, ..., c(k-1) such that the links 0 -> c1 -> ... -> c(k-1) -> target exist (just 0
// for the first image and for one linked to it directly). The choice: the fewest links, and among
// those the smallest increasing intermediates in lexicographic order; when no chain with increasing
// intermediates exists, the shortest one a breadth-first walk finds (neighbours by index). False
// when the target cannot be reached at all. Throws std::bad_alloc.
bool FindMosaicChain(const std::vector<uint8_t>& links, uint32_t n, uint32_t target,
                     std::vector<uint32_t>& chain);

}  // namespace VantorLib
