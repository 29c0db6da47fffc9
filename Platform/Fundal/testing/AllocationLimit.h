// A limit on the size of each single allocation, for tests of readers that must not ask for more than a
// file could need: while a TAllocationLimit lives, a request above its limit fails (malloc and its kin
// answer null, operator new fails as FailNthNew's failure does) and the largest request is kept, so a
// reader that would ask for gigabytes is caught without being given them.
// The C calls of every library in the process are covered (this target defines malloc, calloc,
// realloc, aligned_alloc, posix_memalign and memalign and hands each call on), operator new through
// NewFailure.h's hook. Link FundalAllocationLimit only into a test binary that uses it: it replaces
// the process's malloc.
#pragma once

#include <cstddef>

namespace Fundal::Testing {

class TAllocationLimit {
public:
  explicit TAllocationLimit(std::size_t bytes);
  ~TAllocationLimit();
  TAllocationLimit(const TAllocationLimit&) = delete;
  TAllocationLimit& operator=(const TAllocationLimit&) = delete;

  // The largest single request since the limit was set, granted or not.
  std::size_t Largest() const;
};

} // namespace Fundal::Testing
