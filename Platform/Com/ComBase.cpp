/*
 * Maps the task allocator onto malloc and free, after asking the test hook.
 */
#include "Com/ComBase.h"

#include "Fundal/AllocFailure.h"

#include <cstdlib>

namespace Com {

void* CoTaskMemAlloc(size_t bytes) {
  // malloc(0) may answer null, which would look like exhaustion, so zero bytes become one.
  return Fundal::AllocationShouldFail() ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
}

void CoTaskMemFree(void* block) { std::free(block); }

} // namespace Com
