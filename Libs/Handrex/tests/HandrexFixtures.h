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

// `journal` with each "{id}" (digits only) in it replaced by the name the command tables of `language`
// show definition `id` by (its second name: the language's own), as the processor echoes a command.
inline Journal InLanguage(const Journal& journal, const char* language) {
  const Parlex::TMessageTable tables = LoadShipped(std::string("CMDTABLES.") + language);
  Journal out;
  for (std::string entry : journal) {
    for (size_t open = entry.find('{'); open != std::string::npos; open = entry.find('{', open + 1)) {
      const size_t close = entry.find('}', open);
      const std::string id = close == std::string::npos ? "" : entry.substr(open + 1, close - open - 1);
      if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
      const char* definition = tables.Find(static_cast<uint32_t>(std::stoul(id)));
      std::string name = definition != nullptr ? definition : "";
      for (int field = 0; field < 2 && !name.empty(); ++field) name.erase(0, name.find(';') + 1);
      name = name.substr(0, name.find(';'));
      entry.replace(open, close - open + 1, name);
    }
    out.push_back(entry);
  }
  return out;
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
