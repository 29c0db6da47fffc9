// The one random generator of the TIN kernel: the walk of the point location, the builder and the
// triangulators draw from it. It is deterministic: a process starts from a fixed seed, and a caller
// (a test, a benchmark) that wants a repeatable run seeds it first.
#pragma once

#include <cstdint>

namespace Trimesa {

// Restarts the sequence from `seed`.
void SeedTINRandom(uint64_t seed);
// A draw in [0, bound); 0 when bound is 0.
uint32_t TINRandom(uint32_t bound);

// The seed source of the polygon triangulators, which restart the sequence at every run: by default
// a fixed value, so that runs repeat; a client that wants varying runs installs its own source (null
// restores the default).
using TTINSeedHook = uint64_t (*)();
void SetTINSeedHook(TTINSeedHook hook);
// Restarts the sequence from the seed source.
void SeedTINRandomFromHook();

} // namespace Trimesa
