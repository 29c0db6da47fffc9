// Test hook for the "out of memory" paths: the allocation helpers of Toolra/TMakeAllocSafe.h ask it
// before every guarded allocation, so a test can make exactly one of them fail.
#pragma once

#include <cstdint>

namespace Fundal {

// From now on the n-th guarded allocation fails (1: the next one); 0 disarms the hook.
void FailNthAllocation(uint32_t n);

// Counts one guarded allocation; true when this one is to fail (the hook then disarms itself).
bool AllocationShouldFail();

// True while a failure asked for by FailNthAllocation has not happened yet.
bool AllocationFailurePending();

} // namespace Fundal
