// The allocation guard and the allocation helpers every library uses. Header-only, so a library can
// use it without linking Toolra.
//
// Usage: construct a TMakeAllocSafe on the stack, allocate with NewNoThrow / AllocNoThrow, test the
// result for null and answer kOutOfMemory. The helpers use the nothrow forms because a null
// new-handler does not make the throwing `new` return null in standard C++.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#include "Fundal/AllocFailure.h"

namespace Toolra {

// Clears the allocation-failure handler for its lifetime and restores the one it found. Guards nest.
class TMakeAllocSafe {
public:
  TMakeAllocSafe() : previous_(std::set_new_handler(nullptr)) {}
  ~TMakeAllocSafe() { std::set_new_handler(previous_); }
  TMakeAllocSafe(const TMakeAllocSafe&) = delete;
  TMakeAllocSafe& operator=(const TMakeAllocSafe&) = delete;

private:
  std::new_handler previous_;
};

// `new (std::nothrow) T(args...)`, or null when memory runs out or the test hook says so.
template <class T, class... Args>
T* NewNoThrow(Args&&... args) {
  if (Fundal::AllocationShouldFail()) return nullptr;
  return new (std::nothrow) T(std::forward<Args>(args)...);
}

// `new (std::nothrow) T[count]()` (value-initialised), or null.
template <class T>
T* NewArrayNoThrow(std::size_t count) {
  if (Fundal::AllocationShouldFail()) return nullptr;
  return new (std::nothrow) T[count]();
}

// malloc / realloc from the C heap, or null; free the block with std::free.
inline void* AllocNoThrow(std::size_t bytes) {
  return Fundal::AllocationShouldFail() ? nullptr : std::malloc(bytes);
}
inline void* ReallocNoThrow(void* block, std::size_t bytes) {
  return Fundal::AllocationShouldFail() ? nullptr : std::realloc(block, bytes);
}

// Deleter for blocks from AllocNoThrow / ReallocNoThrow: std::unique_ptr<T, TFreeDeleter>.
struct TFreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

} // namespace Toolra
