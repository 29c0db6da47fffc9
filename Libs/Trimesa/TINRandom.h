// The one random generator of the TIN kernel: the walk of the point location, and later the builder
// and the triangulators, draw from it. It is deterministic: a process starts from a fixed seed, and a
// caller (a test, a benchmark) that wants a repeatable run seeds it first.
#pragma once

#include <cstdint>

namespace Trimesa {

// Restarts the sequence from `seed`.
void SeedTINRandom(uint64_t seed);
// A draw in [0, bound); 0 when bound is 0.
uint32_t TINRandom(uint32_t bound);

} // namespace Trimesa
