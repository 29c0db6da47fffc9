// The raster-to-vector acquisition settings of a rectified image: up to 32 named profiles of up to 64
// (key, value) pairs. The library keeps, copies and stores them; nothing here interprets a key.
#pragma once

#include <cstdint>

namespace VantorLib {

struct VantorTarvelParam {
  uint32_t key;
  double value;
};

struct VantorTarvelProfile {
  char name[64];
  uint32_t paramCount;  // pairs in use
  VantorTarvelParam params[64];
};

// Size-prefixed: size at least sizeof.
struct VantorTarvelAcqSettings {
  uint32_t size;
  uint32_t profileCount;  // profiles in use
  uint32_t currentProfile;
  VantorTarvelProfile profiles[32];
};

inline constexpr uint32_t kTarvelMaxProfiles = 32;
inline constexpr uint32_t kTarvelMaxParams = 64;

// The settings every new rectified image starts with: the profiles "##**MANUAL**##",
// "##**ISOCURVES**##", "##**CADASTRALMAP**##", "##**TECHDRAWING**##" and "##**CUSTOM**##", profile 1
// current.
const VantorTarvelAcqSettings& DefaultTarvelAcqSettings();

// The value of the first pair with `key` among the profile's pairs in use; 0.0 when there is none
// (also for a null record or a profile past the 32 slots).
double GV(const VantorTarvelAcqSettings* settings, uint32_t profile, uint32_t key);
// Replaces the value of that first pair; without one nothing changes (no pair is added).
void SV(VantorTarvelAcqSettings* settings, uint32_t profile, uint32_t key, double value);

}  // namespace VantorLib
