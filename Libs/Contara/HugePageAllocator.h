// An allocator for standard containers whose arrays may be large, as a loader's tables and scratch
// arrays are: an array of `kFromBytes` or more is a block of whole huge pages starting on one and
// advised as such, so that filling it costs a fault per huge page instead of one per small page (see
// HugePages.h); smaller arrays come from operator new, as with std::allocator. The default leaves at
// most half of a block unused; arrays that live only while a load runs may start lower. Allocation
// failure throws std::bad_alloc either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "Contara/HugePages.h"

namespace Contara {

template <class T, size_t kFromBytes = kHugePageBytes>
class THugePageAllocator {
public:
  using value_type = T;
  template <class U>
  struct rebind {
    using other = THugePageAllocator<U, kFromBytes>;
  };

  THugePageAllocator() = default;
  template <class U>
  THugePageAllocator(const THugePageAllocator<U, kFromBytes>&) noexcept {}

  T* allocate(size_t n) {
    if (n > (SIZE_MAX - kHugePageBytes) / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < kFromBytes) return static_cast<T*>(::operator new(bytes));
    void* block = AllocWholeHugePages(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* array, size_t n) noexcept {
    if (n * sizeof(T) < kFromBytes)
      ::operator delete(array);
    else
      std::free(array);
  }

  template <class U>
  bool operator==(const THugePageAllocator<U, kFromBytes>&) const noexcept {
    return true;
  }
};

// For arrays that live only while a load runs: from an eighth of a huge page on (64 small-page faults
// cost more than one huge page).
inline constexpr size_t kScratchHugePageBytes = kHugePageBytes / 8;

} // namespace Contara
