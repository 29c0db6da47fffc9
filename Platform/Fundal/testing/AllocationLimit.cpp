#include "Fundal/testing/AllocationLimit.h"

#include "Fundal/testing/NewFailure.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

// The calls this file hands on to: the sanitizer runtime's when there is one (it exports them under
// these names), else the C library's. No lookup at run time: the runtime's own start allocates before
// anything could be looked up.
extern "C" {
void* __interceptor_malloc(std::size_t) __attribute__((weak));
void* __interceptor_calloc(std::size_t, std::size_t) __attribute__((weak));
void* __interceptor_realloc(void*, std::size_t) __attribute__((weak));
void* __interceptor_memalign(std::size_t, std::size_t) __attribute__((weak));
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

// Called before the sanitizers have started: never instrumented. Each call is handed on by a jump, so
// that the sanitizer sees the true caller: LeakSanitizer lets the dynamic loader's blocks live on only
// when the caller it sees is the loader.
#define ORTIVEX_UNINSTRUMENTED \
  __attribute__((no_sanitize("address", "undefined"), optimize("optimize-sibling-calls")))

namespace Fundal::Testing {

namespace {

// Test binaries run on one thread, so plain values suffice.
std::size_t sizeLimit = 0;
std::size_t largestSize = 0;

} // namespace

// True when a request of `size` bytes is to fail.
ORTIVEX_UNINSTRUMENTED bool RefusedAllocation(std::size_t size) {
  if (sizeLimit == 0) return false;
  largestSize = std::max(largestSize, size);
  return size > sizeLimit;
}

TAllocationLimit::TAllocationLimit(std::size_t bytes) {
  sizeLimit = bytes;
  largestSize = 0;
  LimitNewSize(bytes);
}

TAllocationLimit::~TAllocationLimit() {
  sizeLimit = 0;
  LimitNewSize(0);
}

std::size_t TAllocationLimit::Largest() const { return std::max(largestSize, LargestNewSize()); }

} // namespace Fundal::Testing

using Fundal::Testing::RefusedAllocation;

extern "C" {

ORTIVEX_UNINSTRUMENTED void* malloc(std::size_t size) {
  if (RefusedAllocation(size)) return nullptr;
  return __interceptor_malloc != nullptr ? __interceptor_malloc(size) : __libc_malloc(size);
}

ORTIVEX_UNINSTRUMENTED void* calloc(std::size_t count, std::size_t size) {
  std::size_t bytes = 0;
  if (RefusedAllocation(__builtin_mul_overflow(count, size, &bytes) ? SIZE_MAX : bytes)) return nullptr;
  return __interceptor_calloc != nullptr ? __interceptor_calloc(count, size) : __libc_calloc(count, size);
}

ORTIVEX_UNINSTRUMENTED void* realloc(void* block, std::size_t size) {
  if (RefusedAllocation(size)) return nullptr;
  return __interceptor_realloc != nullptr ? __interceptor_realloc(block, size) : __libc_realloc(block, size);
}

ORTIVEX_UNINSTRUMENTED void* memalign(std::size_t alignment, std::size_t size) {
  if (RefusedAllocation(size)) return nullptr;
  return __interceptor_memalign != nullptr ? __interceptor_memalign(alignment, size) : __libc_memalign(alignment, size);
}

ORTIVEX_UNINSTRUMENTED void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

ORTIVEX_UNINSTRUMENTED int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  void* made = memalign(alignment, size);
  if (made == nullptr) return ENOMEM;
  *block = made;
  return 0;
}

} // extern "C"
