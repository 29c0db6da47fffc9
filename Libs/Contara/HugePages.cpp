/*
 * Rounds blocks to huge page bounds and advises the system about them; the advice follows a
 * successful allocation, and its result is ignored because it affects paging alone.
 */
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
  // The start rounds up and the end down, keeping neighbouring memory out: 3 MiB from address 1
  // MiB yields 2 to 4 MiB.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)block, (void)bytes;
#endif
}

void* AllocWholeHugePages(size_t bytes) {
  // Larger sizes would wrap around when rounded up.
  if (bytes > SIZE_MAX - (kHugePageBytes - 1)) return nullptr;
  // aligned_alloc takes only whole multiples of its alignment.
  const size_t whole = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  void* block = std::aligned_alloc(kHugePageBytes, whole);
  if (block != nullptr) AdviseHugePages(block, whole);
  return block;
}

void* AllocHugePageBlock(size_t bytes) {
  if (bytes >= 2 * kHugePageBytes) return AllocWholeHugePages(bytes);
  void* block = std::malloc(bytes);
  if (block != nullptr) AdviseHugePages(block, bytes);
  return block;
}

} // namespace Contara
