#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolRegistryImp.h"
#include "GestraFixtures.h"

#include <gtest/gtest.h>

namespace Gestra::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::TRefPtr;

uint32_t IDOf(ITool* tool) {
  uint32_t id = 0;
  tool->GetID(&id);
  return id;
}

std::vector<std::string> NamesOf(IToolRegistry* registry) {
  std::vector<std::string> names;
  ITool* tool = nullptr;
  for (uint32_t i = 0; registry->GetToolAt(i, &tool) == kOk; ++i) {
    auto held = TRefPtr<ITool>::Adopt(tool);
    const char* name = nullptr;
    tool->GetName(&name);
    names.emplace_back(name);
  }
  EXPECT_EQ(tool, nullptr);
  return names;
}

TEST(IToolRegistryAddTool, GivesIDsInOrderNeverTwice) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  TProbeTool* b = bench.Add("b");
  EXPECT_EQ(IDOf(a), 1u);
  EXPECT_EQ(IDOf(b), 2u);
  bench.registry->RemoveTool(a);
  bench.registry->AddTool(a, -1);
  EXPECT_EQ(IDOf(a), 3u);
  ITool* found = nullptr;
  EXPECT_EQ(bench.registry->FindToolByID(2, &found), kOk);
  EXPECT_EQ(found, b);
  found->Release();
  EXPECT_EQ(bench.registry->FindToolByID(1, &found), kNo);
  EXPECT_EQ(found, nullptr);
}

TEST(IToolRegistryAddTool, HoldsAReferenceAndLinksTheTool) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  EXPECT_EQ(a->GetRefCount(), 1u);
  IToolRegistry* registry = nullptr;
  a->GetToolRegistry(&registry);
  EXPECT_EQ(registry, bench.registry.get());
  registry->Release();
  EXPECT_EQ(a->Manager(), bench.manager.get());
}

TEST(IToolRegistryAddTool, IndexPlacesTheTool) {
  struct Case {
    const char* name;
    int32_t index;
    int32_t code;
    std::vector<std::string> after;
  };
  // The registry starts as {a, b}; add "n".
  const Case cases[] = {{"Append", -1, kOk, {"a", "b", "n"}},
                        {"AtHead", 0, kOk, {"n", "a", "b"}},
                        {"AtCount", 2, kOk, {"a", "b", "n"}},
                        {"PastCount", 3, kInvalidArg, {"a", "b"}},
                        {"BelowMinusOne", -2, kInvalidArg, {"a", "b"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBench bench;
    bench.Add("a");
    bench.Add("b");
    Owned<TProbeTool> n(new TProbeTool());
    n->SetName("n");
    EXPECT_EQ(bench.registry->AddTool(n.get(), c.index), c.code);
    EXPECT_EQ(NamesOf(bench.registry.get()), c.after);
    bench.registry->RemoveTool(n.get());
  }
}

TEST(IToolRegistryAddTool, ToolInARegistryAlreadyIsRefused) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  EXPECT_EQ(bench.registry->AddTool(a, -1), kFailed);
  Owned<IToolRegistryImp> other(new IToolRegistryImp());
  EXPECT_EQ(other->AddTool(a, -1), kFailed);
  EXPECT_EQ(other->AddTool(nullptr, -1), kInvalidArg);
  EXPECT_EQ(a->GetRefCount(), 1u);
}

TEST(IToolRegistryFindTool, MatchesTheExactNameAndAddsAReference) {
  TBench bench;
  TProbeTool* select = bench.Add("_select");
  bench.Add("_v_line");
  struct Case {
    const char* name;
    ITool* found;
  };
  const Case cases[] = {{"_select", select}, {"_SELECT", nullptr}, {"_sel", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ITool* found = reinterpret_cast<ITool*>(1);
    EXPECT_EQ(bench.registry->FindTool(c.name, &found), c.found != nullptr ? kOk : kNo);
    EXPECT_EQ(found, c.found);
    if (found != nullptr) {
      EXPECT_EQ(found->GetRefCount(), 2u);
      found->Release();
    }
  }
  ITool* found = nullptr;
  EXPECT_EQ(bench.registry->FindTool(nullptr, &found), kInvalidArg);
  EXPECT_EQ(bench.registry->FindTool("_select", nullptr), kInvalidArg);
}

TEST(IToolRegistryGetToolAt, OutOfRangeAnswersNoWithNull) {
  TBench bench;
  bench.Add("a");
  ITool* tool = reinterpret_cast<ITool*>(1);
  EXPECT_EQ(bench.registry->GetToolAt(1, &tool), kNo);
  EXPECT_EQ(tool, nullptr);
  EXPECT_EQ(bench.registry->GetToolAt(0, nullptr), kInvalidArg);
  uint32_t count = 0;
  EXPECT_EQ(bench.registry->GetToolCount(&count), kOk);
  EXPECT_EQ(count, 1u);
}

TEST(IToolRegistryRemoveTool, UnlinksAndReleases) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  EXPECT_EQ(bench.registry->RemoveTool(a), kOk);
  EXPECT_EQ(a->GetRefCount(), 0u);
  EXPECT_EQ(a->Manager(), nullptr);
  IToolRegistry* registry = reinterpret_cast<IToolRegistry*>(1);
  a->GetToolRegistry(&registry);
  EXPECT_EQ(registry, nullptr);
  EXPECT_EQ(bench.registry->RemoveTool(a), kNo);
  EXPECT_EQ(bench.registry->RemoveTool(nullptr), kInvalidArg);
}

TEST(IToolRegistryLifetime, DestroyedRegistryUnlinksAndReleasesItsTools) {
  int destroyed = 0;
  auto* tool = new TProbeTool(nullptr, &destroyed);
  {
    Owned<IToolRegistryImp> registry(new IToolRegistryImp());
    registry->AddTool(tool, -1);
  }
  EXPECT_EQ(destroyed, 0);  // the creator still holds it
  EXPECT_EQ(tool->GetRefCount(), 0u);
  IToolRegistry* registry = reinterpret_cast<IToolRegistry*>(1);
  tool->GetToolRegistry(&registry);
  EXPECT_EQ(registry, nullptr);
  Fundal::StdClassFree(tool);
  EXPECT_EQ(destroyed, 1);
}

TEST(IToolRegistrySetToolManager, ToolsAddedLaterAreLinkedToo) {
  TBench bench;
  TProbeTool* late = bench.Add("late");
  EXPECT_EQ(late->Manager(), bench.manager.get());
  Owned<IToolManagerImp> other(new IToolManagerImp());
  EXPECT_EQ(bench.registry->SetToolManager(other.get()), kFailed);
  EXPECT_EQ(late->Manager(), bench.manager.get());
}

}  // namespace
}  // namespace Gestra::testing
