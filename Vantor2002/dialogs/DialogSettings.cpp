#include "dialogs/DialogSettings.h"

#include "shell/VantorGlobals.h"

namespace Vantor {

namespace {
constexpr char kSection[] = "Fixes";
constexpr char kKey[] = "MaxDFoc";
} // namespace

double ReadMaxFocalDistMm(double defaultMm) {
  return AppGlobals != nullptr ? AppGlobals->IniFile.ReadFloat(kSection, kKey, defaultMm) : defaultMm;
}

void WriteMaxFocalDistMm(double millimetres) {
  if (AppGlobals != nullptr) AppGlobals->IniFile.WriteFloat(kSection, kKey, millimetres);
}

double LargestFocalDistMm() {
  const double setting = ReadMaxFocalDistMm(kFocalDistReachMm);
  return setting > kFocalDistReachMm ? setting : kFocalDistReachMm;
}

} // namespace Vantor
