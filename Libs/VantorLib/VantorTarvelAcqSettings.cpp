#include "VantorLib/VantorTarvelAcqSettings.h"

#include "VantorLib/VantorText.h"

#include <algorithm>
#include <initializer_list>

namespace VantorLib {

namespace {

// A profile whose pairs have the keys 0, 1, 2 ... in order.
void SetProfile(VantorTarvelProfile& profile, const char* name, std::initializer_list<double> values) {
  FillField(profile.name, name);
  for (const double value : values) {
    profile.params[profile.paramCount] = {profile.paramCount, value};
    ++profile.paramCount;
  }
}

VantorTarvelAcqSettings MakeDefaults() {
  VantorTarvelAcqSettings s{};
  s.size = sizeof s;
  s.profileCount = 5;
  s.currentProfile = 1;
  // The manual profile has no key 1: its pairs are keys 0 and 2.
  VantorTarvelProfile& manual = s.profiles[0];
  FillField(manual.name, "##**MANUAL**##");
  manual.params[0] = {0, 0.4};
  manual.params[1] = {2, -5.0};
  manual.paramCount = 2;
  SetProfile(s.profiles[1], "##**ISOCURVES**##", {0.3, 20.0, -5.0, 5.0, 5.0, -5.0, -5.0});
  SetProfile(s.profiles[2], "##**CADASTRALMAP**##", {0.4, 20.0, 5.0, 5.0, 5.0, 5.0, -5.0});
  SetProfile(s.profiles[3], "##**TECHDRAWING**##", {0.5, 10.0, -7.0, 8.0, 8.0, 5.0, 5.0});
  SetProfile(s.profiles[4], "##**CUSTOM**##", {0.5, 20.0, -5.0, 10.0, 10.0, -5.0, -5.0});
  return s;
}

// The first pair of the profile with `key`, or null.
template <class Settings>
auto FindParam(Settings* settings, uint32_t profile, uint32_t key)
    -> decltype(&settings->profiles[0].params[0]) {
  if (settings == nullptr || profile >= kTarvelMaxProfiles) return nullptr;
  auto& p = settings->profiles[profile];
  const auto end = p.params + std::min(p.paramCount, kTarvelMaxParams);
  const auto found =
      std::find_if(p.params, end, [&](const VantorTarvelParam& param) { return param.key == key; });
  return found != end ? found : nullptr;
}

}  // namespace

const VantorTarvelAcqSettings& DefaultTarvelAcqSettings() {
  static const VantorTarvelAcqSettings defaults = MakeDefaults();
  return defaults;
}

double GV(const VantorTarvelAcqSettings* settings, uint32_t profile, uint32_t key) {
  const VantorTarvelParam* param = FindParam(settings, profile, key);
  return param != nullptr ? param->value : 0.0;
}

void SV(VantorTarvelAcqSettings* settings, uint32_t profile, uint32_t key, double value) {
  if (VantorTarvelParam* param = FindParam(settings, profile, key); param != nullptr) param->value = value;
}

}  // namespace VantorLib
