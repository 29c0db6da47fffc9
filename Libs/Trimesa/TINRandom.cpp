#include "Trimesa/TINRandom.h"

namespace Trimesa {

namespace {
constexpr uint64_t kStartSeed = 0x853C49E6748FEA9Bull;

// splitmix64: small state, full period, good enough for choosing walk directions and insertion order.
uint64_t state = kStartSeed;

uint64_t Next() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t FixedSeed() { return kStartSeed; }
TTINSeedHook seedHook = &FixedSeed;
} // namespace

void SeedTINRandom(uint64_t seed) { state = seed; }

uint32_t TINRandom(uint32_t bound) {
  if (bound == 0) return 0;
  // The high 32 bits scaled into the range: no modulo bias worth speaking of for small bounds.
  return static_cast<uint32_t>(((Next() >> 32) * bound) >> 32);
}

void SetTINSeedHook(TTINSeedHook hook) { seedHook = hook != nullptr ? hook : &FixedSeed; }

void SeedTINRandomFromHook() { SeedTINRandom(seedHook()); }

} // namespace Trimesa
