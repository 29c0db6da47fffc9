// Builders shared by the handlers' tests: a rig over the shipped lists of one language, and the
// languages the lists come in.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Handrex/testing/THandrexRig.h"
#include "Parlex/TMessageTable.h"
#include "Vcl/FileIO.h"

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

// A shipped file of the command folder, parsed.
inline Parlex::TMessageTable LoadShipped(const std::string& file) {
  std::string bytes;
  EXPECT_EQ(Vcl::ReadWholeFile(kCmdsDir + "/" + file, bytes), Vcl::TReadResult::kRead) << file;
  Parlex::TMessageTable table;
  EXPECT_EQ(table.Parse(bytes), Fundal::kOk) << file;
  return table;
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
