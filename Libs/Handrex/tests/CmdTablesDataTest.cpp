// The command tables and message lists the program ships, in every language, checked as data: they
// load, every id the processor, the shell and the two commands use exists, every definition splits
// into five fields naming a list of the same language, and "%s" stands exactly where an argument is
// passed. Then both commands run over the shipped lists.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Handrex/ICHSysInfo.h"
#include "Handrex/ICHVer.h"
#include "Ordonna/testing/TCmdRig.h"
#include "Parlex/IMessageLoaderImp.h"
#include "Parlex/TMessageTable.h"
#include "HandrexFixtures.h"

namespace Handrex {
namespace {


// Which message ids a file must have, and which of them receive an argument through "%s".
struct TListRule {
  std::vector<uint32_t> ids;
  std::set<uint32_t> withArgument;
};

const TListRule kCmdTables = {{100, 110, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 140, 141, 142, 143,
                               144, 145, 146, 147, 148, 149, 150, 1000, 1001},
                              {121, 122, 124, 125, 127, 128, 129, 130, 131, 143, 148, 149}};
const TListRule kSysInfoList = {{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1013, 1014, 1015}, {}};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

void CheckRule(const std::string& file, const TListRule& rule) {
  SCOPED_TRACE(file);
  const Parlex::TMessageTable table = LoadShipped(file);
  for (uint32_t id : rule.ids) {
    const char* text = table.Find(id);
    ASSERT_NE(text, nullptr) << id;
    const std::string message = text;
    const size_t placeholders = Count(message, "%s");
    EXPECT_EQ(placeholders, rule.withArgument.count(id) ? 1u : 0u) << id << ": " << message;
    EXPECT_EQ(Count(message, "%") - Count(message, "%%") * 2, placeholders) << id << ": " << message;
  }
}

std::string Field(const char* definition, size_t index) {
  std::string text = definition;
  for (size_t i = 0; i < index; ++i) text.erase(0, text.find(';') + 1);
  return text.substr(0, text.find(';'));
}

TEST(CmdTablesData, EveryLanguageHasEveryMessageItsReadersUse) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const std::string tables = std::string("CMDTABLES.") + language;
    CheckRule(tables, kCmdTables);
    const Parlex::TMessageTable table = LoadShipped(tables);
    for (uint32_t definition : {1000u, 1001u}) {
      OrdonnaTesting::TCmdRig rig(kCmdsDir);
      uint16_t id = 0;
      ASSERT_EQ(rig.root->RegisterCmd(table.Find(definition), ICHVer::CreateHandler, nullptr, definition, &id),
                Fundal::kOk)
          << table.Find(definition);
      const std::string list = Field(table.Find(definition), 4);
      EXPECT_TRUE(list.ends_with(std::string(".") + language)) << list;
      if (definition == 1001) {
        CheckRule(list, kSysInfoList);
        continue;
      }
      const Parlex::TMessageTable version = LoadShipped(list);
      ASSERT_NE(version.Find(1000), nullptr);
      const uint32_t lines = static_cast<uint32_t>(std::stoul(version.Find(1000)));
      EXPECT_GT(lines, 0u);
      for (uint32_t line = 1; line <= lines; ++line) EXPECT_NE(version.Find(1000 + line), nullptr) << line;
    }
  }
}

TEST(CmdTablesData, LanguagesDefineTheSameIds) {
  for (const char* file : {"CMDTABLES", "VER", "SYSINFO"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(LoadShipped(std::string(file) + ".ENG").Ids(), LoadShipped(std::string(file) + ".ITA").Ids());
  }
}

// Registered from the shipped definitions, the start-up command and both commands run in every
// language; the shell's text filter would expand the %%APPVER%% mark of the version line.
TEST(CmdTablesData, TheShippedCommandsRun) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const Parlex::TMessageTable table = LoadShipped(std::string("CMDTABLES.") + language);
    OrdonnaTesting::TCmdRig rig(kCmdsDir);
    ASSERT_EQ(rig.root->RegisterCmd(table.Find(1000), ICHVer::CreateHandler, nullptr, 1000, nullptr), Fundal::kOk);
    ASSERT_EQ(rig.root->RegisterCmd(table.Find(1001), ICHSysInfo::CreateHandler, nullptr, 1001, nullptr),
              Fundal::kOk);
    rig.Type(table.Find(100));
    const std::vector<std::string> version = rig.target->Lines();
    ASSERT_EQ(version.size(), 3u);
    EXPECT_EQ(version[0], "%%APPVER%%"); // the version text names the program itself
    rig.target->Clear();
    rig.Type(Field(table.Find(1001), 2).c_str()); // the language's own name of the command
    EXPECT_EQ(rig.target->Lines().size(), 9u);
    EXPECT_EQ(rig.target->Calls().back(), "ShowIdlePrompt");
  }
}

} // namespace
} // namespace Handrex
