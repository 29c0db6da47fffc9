// Memory a store keeps for later use, marked unusable while it is kept: under AddressSanitizer a read
// or write of a freed node or record is then reported as a use after free, as for a heap block the store
// would have freed; in other builds these do nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Contara {

inline void PoisonMemory(const volatile void* at, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(at, bytes);
#else
  (void)at, (void)bytes;
#endif
}

inline void UnpoisonMemory(const volatile void* at, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
  (void)at, (void)bytes;
#endif
}

} // namespace Contara
