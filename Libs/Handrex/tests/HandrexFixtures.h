// Builders shared by the handlers' tests: a rig over the shipped lists of one language, and the
// languages the lists come in.
#pragma once

#include "Handrex/testing/THandrexRig.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Handrex {

inline const std::string kCmdsDir = std::string(ORTIVEX_SUPPORT_DIR) + "/Cmds";
inline const char* const kLanguages[] = {"ENG", "ITA"};

using HandrexTesting::TWindowKind;
using Journal = std::vector<std::string>;

// A rig over the shipped lists of `language`.
inline HandrexTesting::THandrexRig ShippedRig(const char* language = "ENG") {
  return HandrexTesting::THandrexRig(kCmdsDir, language);
}

// Compares the rig's journal (which is cleared) with `expected`; with HANDREX_PRINT set, prints it too.
inline void ExpectJournal(HandrexTesting::THandrexRig& rig, const Journal& expected, const char* what = "") {
  const Journal actual = rig.Journal();
  if (std::getenv("HANDREX_PRINT") != nullptr) {
    std::string text = std::string("  // ") + what + "\n  {";
    for (const auto& e : actual) text += "\"" + e + "\", ";
    std::printf("%s}\n", text.c_str());
  }
  EXPECT_EQ(actual, expected) << what;
}

}  // namespace Handrex
