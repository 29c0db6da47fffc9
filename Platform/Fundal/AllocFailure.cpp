#include "Fundal/AllocFailure.h"

namespace Fundal {

namespace {
// The whole system runs on one thread, so a plain counter suffices.
uint32_t allocationsUntilFailure = 0;
}

void FailNthAllocation(uint32_t n) { allocationsUntilFailure = n; }

bool AllocationShouldFail() {
  if (allocationsUntilFailure == 0) return false;
  return --allocationsUntilFailure == 0;
}

bool AllocationFailurePending() { return allocationsUntilFailure != 0; }

} // namespace Fundal
