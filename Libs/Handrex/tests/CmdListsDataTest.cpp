// The message lists of the image windows' commands, as shipped in every language, held against the
// constant tables the handlers run from: every prompt a step shows offers exactly the step's keys with
// the value kinds the handler reads, follows the authoring rules, and fits the fields the command
// manager keeps; both languages define the same ids, keys and types; the definitions in the command
// tables register and name lists of their language, and no name is given twice in a window's table.
#include "Fundal/ResultCodes.h"
#include "Handrex/testing/TWindowCmdTables.h"
#include "HandrexFixtures.h"
#include "Ordonna/testing/TMessageBoxRecorder.h"
#include "Parlex/TMessageTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Handrex {
namespace {

using HandrexTesting::TWindowCmdRow;
using HandrexTesting::WindowCmdTable;

constexpr TWindowKind kWindows[] = {TWindowKind::kSourceImage, TWindowKind::kRectifiedImage};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    fields.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  fields.push_back(text.substr(from));
  return fields;
}

std::string Upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One answer of a prompt definition.
struct TAnswer {
  char key;
  std::string type;  // upper case
  bool isDefault;
};

// A prompt definition split as the handler base splits it.
struct TPrompt {
  std::string text;
  std::vector<TAnswer> answers;
  std::string keys;   // sorted, each once
  std::string shape;  // "key=type" of every answer, sorted: what both languages must agree on
};

TPrompt ParsePrompt(const std::string& definition) {
  const std::vector<std::string> fields = Split(definition, '|');
  TPrompt prompt{fields[0], {}, {}, {}};
  EXPECT_LE(fields[0].size(), 255u) << definition;
  std::set<char> keys;
  std::multiset<std::string> shape;
  for (size_t i = 1; i < fields.size(); ++i) {
    std::string field = fields[i];
    if (field.empty()) continue;
    EXPECT_LE(field.size(), 95u) << field;
    const bool isDefault = field[0] == '!';
    if (isDefault) field.erase(0, 1);
    EXPECT_TRUE(field.size() >= 2 && field[1] == '=') << "bad answer " << field;
    if (field.size() < 2) continue;
    prompt.answers.push_back({field[0], Upper(field.substr(2)), isDefault});
    keys.insert(field[0]);
    const std::string type = Upper(field.substr(2));
    shape.insert(std::string(1, field[0]) + "=" + (type.starts_with("C[") ? "C" : type));
  }
  prompt.keys.assign(keys.begin(), keys.end());
  for (const std::string& s : shape) prompt.shape += s + " ";
  return prompt;
}

// The value kind the handler reads for a key of the table.
enum class TKind { kPoint, kReal, kText, kWord };

TKind KindOf(const TCmdPatternTable& table, char key) {
  if (key == 'P' && !table.pointIsWord) return TKind::kPoint;
  if (table.textKeys.find(key) != std::string_view::npos) return TKind::kText;
  return table.realKeys.find(key) != std::string_view::npos ? TKind::kReal : TKind::kWord;
}

std::string Sorted(std::string_view keys) {
  std::set<char> set(keys.begin(), keys.end());
  return std::string(set.begin(), set.end());
}

// The authoring rules for one prompt of a step: its keys and kinds, the default, key letters.
void CheckPrompt(const TCmdPatternTable& table, const TCmdStep& step, bool zUsed, bool withDefault,
                 const TPrompt& prompt) {
  EXPECT_EQ(prompt.keys, Sorted(step.keys));
  std::map<std::string, char> wordKeys;
  int defaults = 0;
  for (const TAnswer& answer : prompt.answers) {
    SCOPED_TRACE(std::string(1, answer.key) + "=" + answer.type);
    defaults += answer.isDefault ? 1 : 0;
    switch (KindOf(table, answer.key)) {
      case TKind::kText:
        EXPECT_EQ(answer.type, "S");
        EXPECT_FALSE(answer.isDefault) << "the empty line is tried first: it keeps the shown default";
        break;
      case TKind::kPoint:
        EXPECT_TRUE(answer.type == "P3" || (!zUsed && answer.type == "P2"));
        EXPECT_TRUE(answer.isDefault) << "P is tried first: \"10,20\" also reads as an angle";
        break;
      case TKind::kReal:
        EXPECT_TRUE(answer.type == "F" || answer.type == "A");
        break;
      case TKind::kWord:
        // A text answer would swallow every mistyped line: only a step that asks for words has one.
        EXPECT_TRUE(answer.type.empty() || (answer.type.starts_with("C[") && answer.type.ends_with("]")));
        if (!answer.type.empty()) {
          const auto [it, inserted] = wordKeys.emplace(answer.type, answer.key);
          EXPECT_TRUE(inserted || it->second == answer.key) << "one word for two keys";
        }
        break;
    }
  }
  EXPECT_LE(defaults, 1);
  for (const TAnswer& answer : prompt.answers) {
    if (answer.type.starts_with("C[") && answer.type != std::string("C[") + answer.key + "]") {
      EXPECT_TRUE(wordKeys.contains(std::string("C[") + answer.key + "]"))
          << answer.key << ": every word also accepts its key letter";
    }
  }
  // The empty line takes the shown default: X (or, in the PN prompts, A, the end without a change).
  const char emptyKey = table.pointIsWord ? 'A' : 'X';
  if (step.keys.find(emptyKey) != std::string_view::npos) {
    const bool hasEmpty = std::any_of(prompt.answers.begin(), prompt.answers.end(),
                                      [&](const TAnswer& a) { return a.key == emptyKey && a.type.empty(); });
    EXPECT_TRUE(hasEmpty) << emptyKey << " must take the empty line";
  }
  EXPECT_EQ(Count(prompt.text, "%s"), withDefault ? 1u : 0u) << prompt.text;
  EXPECT_EQ(Count(prompt.text, "%"), withDefault ? 1u : 0u) << prompt.text;
}

// Every id the row's class reads from its list, checked; the prompt shapes by id for the comparison
// of the languages.
void CheckRowList(const TWindowCmdRow& row, const Parlex::TMessageTable& list,
                  std::map<uint32_t, std::string>& shapes) {
  const TCmdPatternTable& table = row.cmdTable();
  const auto text = [&](uint32_t id) -> std::string {
    const char* message = list.Find(id);
    EXPECT_NE(message, nullptr) << "message " << id;
    return message != nullptr ? message : "";
  };
  const auto plainLine = [&](uint32_t id) {
    const std::string line = text(id);
    EXPECT_EQ(Count(line, "%"), 0u) << id << ": " << line;
    EXPECT_LE(line.size(), 255u) << id;
  };
  for (size_t s = 0; s < table.steps.size(); ++s) {
    const TCmdStep& step = table.steps[s];
    if (step.realId == 0) continue;
    SCOPED_TRACE("step " + std::to_string(s));
    // A table whose steps count from 0 has no default step (0 names none).
    const bool withDefault = table.defaultStep != 0 && table.defaultStep == s;
    const bool twoModes = table.coords == TCoordUse::kRealOrLogic;
    const bool realZ = table.zFromPoint || (twoModes && step.pointUse != TPointUse::kDimensions);
    for (const auto& [id, zUsed] :
         {std::pair{step.realId, realZ}, std::pair{step.logicId, table.zFromPoint}}) {
      SCOPED_TRACE("prompt " + std::to_string(id));
      const TPrompt prompt = ParsePrompt(text(id));
      CheckPrompt(table, step, zUsed, withDefault, prompt);
      shapes[id] = prompt.shape;
    }
    if (step.errorId != 0) plainLine(step.errorId);
    if (withDefault && table.defaultlessId != 0) {
      SCOPED_TRACE("prompt without a default " + std::to_string(table.defaultlessId));
      const TPrompt prompt = ParsePrompt(text(table.defaultlessId));
      CheckPrompt(table, step, realZ, /*withDefault=*/false, prompt);
      shapes[table.defaultlessId] = prompt.shape;
    }
  }
  if (table.refusalId != 0) plainLine(table.refusalId);
  if (table.refusedPointId != 0) plainLine(table.refusedPointId);
  if (table.figureRefusedId != 0) plainLine(table.figureRefusedId);
  for (uint32_t id : table.lines) plainLine(id);
  for (uint32_t id : table.filledLines) {
    const std::string line = text(id);
    EXPECT_EQ(Count(line, "%s"), 1u) << id << ": " << line;
    EXPECT_EQ(Count(line, "%"), 1u) << id << ": " << line;
  }
}

TEST(CmdListsData, EveryPromptOffersExactlyItsStepsKeys) {
  // shapes[list stem][id] per language
  std::map<std::string, std::map<uint32_t, std::string>> shapes[2];
  for (int language = 0; language < 2; ++language) {
    SCOPED_TRACE(kLanguages[language]);
    const Parlex::TMessageTable cmdTables = LoadShipped(std::string("CMDTABLES.") + kLanguages[language]);
    for (TWindowKind window : kWindows) {
      for (const TWindowCmdRow& row : WindowCmdTable(window)) {
        SCOPED_TRACE(std::string(row.className) + " " + std::to_string(row.definitionId));
        const char* definition = cmdTables.Find(row.definitionId);
        ASSERT_NE(definition, nullptr);
        const std::vector<std::string> fields = Split(definition, ';');
        ASSERT_EQ(fields.size(), 6u) << definition;
        const std::string list = fields[4];
        ASSERT_TRUE(list.ends_with(std::string(".") + kLanguages[language])) << list;
        const std::string stem = list.substr(0, list.find('.'));
        CheckRowList(row, LoadShipped(list), shapes[language][stem]);
      }
    }
  }
  EXPECT_EQ(shapes[0], shapes[1]) << "the languages must agree on ids, keys and types";
}

TEST(CmdListsData, LanguagesDefineTheSameIdsInEveryList) {
  const Parlex::TMessageTable english = LoadShipped("CMDTABLES.ENG");
  for (TWindowKind window : kWindows) {
    for (const TWindowCmdRow& row : WindowCmdTable(window)) {
      const std::string list = Split(english.Find(row.definitionId), ';')[4];
      const std::string stem = list.substr(0, list.find('.'));
      EXPECT_EQ(LoadShipped(stem + ".ENG").Ids(), LoadShipped(stem + ".ITA").Ids()) << stem;
    }
  }
}

TEST(CmdListsData, DefinitionsRegisterWithUniqueNamesPerWindow) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const Parlex::TMessageTable cmdTables = LoadShipped(std::string("CMDTABLES.") + language);
    for (TWindowKind window : kWindows) {
      std::set<std::string> names;
      for (const TWindowCmdRow& row : WindowCmdTable(window)) {
        const std::vector<std::string> fields = Split(cmdTables.Find(row.definitionId), ';');
        const size_t limits[] = {31, 11, 31, 11, 31};
        for (size_t i = 0; i < 5; ++i) {
          EXPECT_FALSE(fields[i].empty()) << row.definitionId;
          EXPECT_LE(fields[i].size(), limits[i]) << fields[i];
          if (i != 4) {
            EXPECT_TRUE(names.insert(Upper(fields[i])).second) << fields[i] << " given twice";
          }
        }
      }
    }
  }
}

// Registered from the shipped tables, every row of both windows has its handler, which finds its
// list, in both languages.
TEST(CmdListsData, EveryWindowRowRegisters) {
  OrdonnaTesting::TMessageBoxRecorder boxes;
  for (const char* language : kLanguages) {
    HandrexTesting::THandrexRig rig(kCmdsDir, language);
    for (TWindowKind window : kWindows) {
      HandrexTesting::TFakeImageWindow* opened = rig.Open(window);
      size_t kept = 0;
      opened->ctx->EnumCmds(
          [](const Ordonna::TCmdCtxRegEntry* entry, void* user) {
            if (entry->keptAliveHandler != nullptr) ++*static_cast<size_t*>(user);
            return 0;
          },
          &kept);
      size_t expected = 0;
      for (const TWindowCmdRow& row : WindowCmdTable(window)) expected += row.keepAlive ? 1 : 0;
      EXPECT_EQ(kept, expected) << language;
    }
  }
  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
}

}  // namespace
}  // namespace Handrex
