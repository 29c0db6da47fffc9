// Builders shared by the handlers' tests: a rig over the shipped lists of one language, and the
// languages the lists come in.
#pragma once

#include <string>
#include <vector>

#include "Handrex/testing/THandrexRig.h"

namespace Handrex {

inline const std::string kCmdsDir = std::string(ORTIVEX_SUPPORT_DIR) + "/Cmds";
inline const char* const kLanguages[] = {"ENG", "ITA"};

using HandrexTesting::TWindowKind;
using Journal = std::vector<std::string>;

// A rig over the shipped lists of `language`.
inline HandrexTesting::THandrexRig ShippedRig(const char* language = "ENG") {
  return HandrexTesting::THandrexRig(kCmdsDir, language);
}

} // namespace Handrex
