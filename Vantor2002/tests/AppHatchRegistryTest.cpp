/*
 * Checks which hatch definitions a registry build yields, first from the shipped files in each
 * language, then from small registry files written for one case each. A test sets up an install
 * tree, loads the globals from it, calls BuildHatchRegistry, and reads the result back through the
 * AppHatchRegistry global. That global is shared state, so a build is paired with
 * FreeHatchRegistry before the next pass of the loop begins.
 */
#include "shell/AppHatchRegistry.h"

#include "ShellFixtures.h"
#include "Stripel/IHatchRegistry.h"
#include "TInstallTree.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TInstallTree;
using VantorTesting::TLoadedGlobals;

// One registered definition as the registry holds it.
struct TRegisteredDef {
  std::string category;
  // The category's number in the registry file, not a running count: when category 2 has no
  // readable file, the next definitions still carry 3.
  uint32_t number;
  std::string name;
  bool operator==(const TRegisteredDef&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints A/1/P1 instead
// of raw bytes.
void PrintTo(const TRegisteredDef& def, std::ostream* out) {
  *out << def.category << "/" << def.number << "/" << def.name;
}

std::vector<TRegisteredDef> RegisteredDefs() {
  std::vector<TRegisteredDef> defs;
  // The lambda captures nothing so that it converts to a plain function pointer; the vector
  // travels through the user argument instead.
  AppHatchRegistry->EnumAllHatchDefs(
      [](Stripel::HatchDefinitionHdr* def, uintptr_t, Stripel::IHatchHandler*, void* user) -> int32_t {
        // The names are copied into std::string, so the list stays usable after the registry is
        // freed.
        static_cast<std::vector<TRegisteredDef>*>(user)->push_back(
            {def->categoryName, def->category, def->name});
        return 1;
      },
      &defs);
  return defs;
}

uint32_t HandlerCount() {
  uint32_t count = 0;
  AppHatchRegistry->GetHatchHandlerCount(&count);
  return count;
}

// Builds pattern text numbered from 1: Patterns(2, "P") gives the headers *P1 and *P2, each
// followed by one line at 45 degrees.
std::string Patterns(int count, const char* prefix) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text.append(1, '*').append(prefix).append(std::to_string(i)).append(", d\n45, 0,0, 0,.125\n");
  return text;
}

TEST(BuildHatchRegistry, FillsTheShippedCategoriesOfEachLanguage) {
  const TInstallTree tree;
  // Declared after the tree, so it is destroyed first, while the installation folder's object
  // still exists.
  const TLoadedGlobals loaded(tree);
  struct Case { const char* extension; std::vector<std::string> categories; };
  const Case cases[] = {{nullptr, {"Lines", "Materials", "Grounds"}},
                        {"", {"Lines", "Materials", "Grounds"}},
                        {".ENG", {"Lines", "Materials", "Grounds"}},
                        {".ITA", {"Linee", "Materiali", "Terreni"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension != nullptr ? c.extension : "null");
    BuildHatchRegistry(c.extension);
    EXPECT_EQ(HandlerCount(), 1u);
    const std::vector<TRegisteredDef> defs = RegisteredDefs();
    // Stops here on a wrong size, because the indexed reads below would run past a shorter list.
    ASSERT_EQ(defs.size(), 15u);
    EXPECT_EQ(defs.front(), (TRegisteredDef{c.categories[0], 1, "HORIZONTAL"}));
    EXPECT_EQ(defs[6], (TRegisteredDef{c.categories[1], 2, "BRICK"}));
    EXPECT_EQ(defs.back(), (TRegisteredDef{c.categories[2], 3, "GRASS"}));
    FreeHatchRegistry();
    EXPECT_EQ(AppHatchRegistry, nullptr);
  }
}

struct TRegistryCase {
  const char* name;
  std::string registry;                                 // PatRegistry.ini
  // A count of 0 writes a pattern line without its * header, which makes the broken file.
  std::vector<std::pair<std::string, int>> patternFiles; // files of `count` patterns each
  std::vector<TRegisteredDef> expected;                  // only the first of each category and the count
  size_t count;
};

TEST(BuildHatchRegistry, TakesWhatTheRegistryFileNames) {
  const std::string longName(100, 'N');
  const TRegistryCase cases[] = {
      {"CountZero", "[Categories]\nCount=0\n1=A\n[Files]\n1=a.pat\n", {{"a.pat", 2}}, {}, 0},
      {"NoSection", "[Files]\n1=a.pat\n", {{"a.pat", 2}}, {}, 0},
      {"NoFile", "", {}, {}, 0},
      {"NegativeCount", "[Categories]\nCount=-3\n", {{"a.pat", 2}}, {}, 0},
      {"MissingNameIsDefault", "[Categories]\nCount=1\n[Files]\n1=a.pat\n", {{"a.pat", 2}},
       {{"DEFAULT", 1, "P1"}}, 2},
      {"MissingFileLeavesItsCategoryEmpty",
       "[Categories]\nCount=3\n1=A\n2=B\n3=C\n[Files]\n1=a.pat\n2=gone.pat\n3=sub/c.pat\n",
       {{"a.pat", 1}, {"sub/c.pat", 2}}, {{"A", 1, "P1"}, {"C", 3, "P1"}}, 3},
      {"BrokenFileLeavesItsCategoryEmpty", "[Categories]\nCount=2\n1=A\n2=B\n[Files]\n1=a.pat\n2=b.pat\n",
       {{"a.pat", 1}, {"b.pat", 0}}, {{"A", 1, "P1"}}, 1},
      {"LongNameCutTo63", "[Categories]\nCount=1\n1=" + longName + "\n[Files]\n1=a.pat\n", {{"a.pat", 1}},
       {{longName.substr(0, 63), 1, "P1"}}, 1},
      {"AtMost200OfAFile", "[Categories]\nCount=1\n1=Big\n[Files]\n1=big.pat\n", {{"big.pat", 201}},
       {{"Big", 1, "P1"}}, 200},
      {"DamagedCountIsBounded", "[Categories]\nCount=2147483647\n1=A\n[Files]\n1=a.pat\n", {{"a.pat", 1}},
       {{"A", 1, "P1"}}, 1},
  };
  for (const TRegistryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TInstallTree tree;
    // Clears the shipped hatch files so that only the case's own can be found.
    tree.Remove("Support/Hatches");
    if (!c.registry.empty()) tree.Write("Support/Hatches/PatRegistry.ini", c.registry);
    for (const auto& [file, count] : c.patternFiles)
      tree.Write("Support/Hatches/" + file, count > 0 ? Patterns(count, "P") : "45, 0,0, 0,.1\n");
    const TLoadedGlobals loaded(tree);
    BuildHatchRegistry(nullptr);
    EXPECT_EQ(HandlerCount(), 1u);
    const std::vector<TRegisteredDef> defs = RegisteredDefs();
    EXPECT_EQ(defs.size(), c.count);
    std::vector<TRegisteredDef> firsts;
    // Keeps a definition where the number changes: A/1/P1, C/3/P1, C/3/P2 becomes A/1/P1, C/3/P1,
    // while the size checked above is 3.
    for (const TRegisteredDef& def : defs)
      if (firsts.empty() || firsts.back().number != def.number) firsts.push_back(def);
    EXPECT_EQ(firsts, c.expected);
    FreeHatchRegistry();
  }
}

} // namespace
} // namespace Vantor
