#include "Fundal/testing/NewFailure.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <dlfcn.h>

namespace Fundal::Testing {

namespace {

// Test binaries run on one thread, so plain counters suffice.
uint32_t callsUntilFailure = 0;
std::size_t sizeLimit = 0;
std::size_t largestSize = 0;

bool ShouldFail(std::size_t size) {
  if (sizeLimit != 0) {
    largestSize = std::max(largestSize, size);
    if (size > sizeLimit) return true;
  }
  if (callsUntilFailure == 0) return false;
  return --callsUntilFailure == 0;
}

// The definitions this file replaces: the sanitizer runtime's when there is one, else the standard
// library's. They keep doing the work, so the sanitizers still see every allocation.
template <class Fn>
Fn Next(const char* symbol) {
  void* next = ::dlsym(RTLD_NEXT, symbol);
  if (next == nullptr) std::abort();
  return reinterpret_cast<Fn>(next);
}

using TNew = void* (*)(std::size_t);
using TNewNoThrow = void* (*)(std::size_t, const std::nothrow_t&) noexcept;

} // namespace

void FailNthNew(uint32_t n) { callsUntilFailure = n; }

bool NewFailurePending() { return callsUntilFailure != 0; }

void LimitNewSize(std::size_t bytes) {
  sizeLimit = bytes;
  largestSize = 0;
}

std::size_t LargestNewSize() { return largestSize; }

} // namespace Fundal::Testing

using Fundal::Testing::Next;
using Fundal::Testing::ShouldFail;
using Fundal::Testing::TNew;
using Fundal::Testing::TNewNoThrow;

void* operator new(std::size_t size) {
  static const TNew next = Next<TNew>("_Znwm");
  if (ShouldFail(size)) throw std::bad_alloc();
  return next(size);
}

void* operator new[](std::size_t size) {
  static const TNew next = Next<TNew>("_Znam");
  if (ShouldFail(size)) throw std::bad_alloc();
  return next(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  static const TNewNoThrow next = Next<TNewNoThrow>("_ZnwmRKSt9nothrow_t");
  if (ShouldFail(size)) return nullptr;
  return next(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  static const TNewNoThrow next = Next<TNewNoThrow>("_ZnamRKSt9nothrow_t");
  if (ShouldFail(size)) return nullptr;
  return next(size, tag);
}
