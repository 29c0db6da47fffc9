#include "Contara/HugePages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Contara {

void AdviseHugePages(void* block, size_t bytes) {
#if defined(__linux__)
  constexpr uintptr_t kHugePage = kHugePageBytes;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)block, (void)bytes;
#endif
}

void* AllocHugePageBlock(size_t bytes) {
  void* block = bytes >= 2 * kHugePageBytes ? std::aligned_alloc(kHugePageBytes, bytes) : std::malloc(bytes);
  if (block != nullptr) AdviseHugePages(block, bytes);
  return block;
}

} // namespace Contara
