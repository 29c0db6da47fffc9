// Heap blocks paged as huge pages. Where the system pages memory on demand, each first touch of a small
// page is a fault of its own (tens of microseconds each on virtual machines); a huge page takes one
// fault for 512 of them, which is most of what filling a large fresh store costs.
#pragma once

#include <cstddef>

namespace Contara {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Advises the whole huge pages inside the block as such (a block holding none is left alone);
// harmless wherever the heap placed the block, and nothing where the system has no such advice.
void AdviseHugePages(void* block, size_t bytes);

// A block of whole huge pages holding `bytes`, starting on one and advised, for std::free. Null when
// the heap has none.
void* AllocWholeHugePages(size_t bytes);

// A block of `bytes` for std::free: from two huge pages on as AllocWholeHugePages, so that every page
// of it can be huge; below that a plain heap block. Null when the heap has none.
void* AllocHugePageBlock(size_t bytes);

} // namespace Contara
