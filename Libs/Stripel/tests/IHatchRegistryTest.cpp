#include "Stripel/IHatchRegistryImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Stripel/IHatchHandlerBaseImp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Stripel {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// A handler that knows its GUID and counts the geometry calls the registry passes on.
class TTestHandler : public IHatchHandlerBaseImp {
public:
  explicit TTestHandler(uint32_t guidData1) : guid_{guidData1, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}} {}

  int32_t GetInfo(uint32_t code, void* buffer) override {
    if (code != kHatchInfoGUID || buffer == nullptr) return kInvalidArg;
    std::memcpy(buffer, &guid_, sizeof guid_);
    return kOk;
  }
  int32_t SetInfo(uint32_t, const void*) override { return kInvalidArg; }
  int32_t GetOption(uint32_t, int32_t*) override { return kNotImplemented; }
  int32_t SetOption(uint32_t, int32_t) override { return kNotImplemented; }
  int32_t GetFileInfo(const char*, uint32_t*) override { return kNotImplemented; }
  int32_t LoadFromFile(const char*, uint32_t, uint32_t, HatchDefinitionHdr**) override {
    return kNotImplemented;
  }
  int32_t SaveToFile(const char*, HatchDefinitionHdr* const*, uint32_t) override { return kNotImplemented; }
  int32_t CalcGeomInfoOfHatch(CalcGeomInfoOfHatchParms*) override { return ++geometryCalls, 40; }
  int32_t HatchFigure(HatchFigureParms*) override { return ++geometryCalls, 41; }
  int32_t ProxySelectHelper(HatchFigureParms*, double, const Fundal::T_POINT2D*) override {
    return ++geometryCalls, 42;
  }

  const Fundal::GUID& Guid() const { return guid_; }
  int geometryCalls = 0;

private:
  Fundal::GUID guid_;
};

// A registry and two handlers the test keeps a reference to, so it can look at them after they are
// unregistered; the handlers are released last.
struct TRegistryFixture {
  TRegistryFixture() : registry(new IHatchRegistryImp), a(new TTestHandler(0xA)), b(new TTestHandler(0xB)) {
    EXPECT_EQ(registry->RegisterHatchHandler(a.get()), kOk);
    EXPECT_EQ(registry->RegisterHatchHandler(b.get()), kOk);
  }
  ~TRegistryFixture() { registry->UnregisterAllHatchHandlers(); }

  // A new definition named `name` in `category`, added for `handler`; answers its id.
  HatchID_Dummy* Add(IHatchHandler* handler, const char* name, uint32_t category = 0) {
    HatchDefinitionHdr* def = nullptr;
    EXPECT_EQ(registry->AllocHatchDef(0, &def), kOk);
    std::strncpy(def->name, name, sizeof def->name - 1);
    def->category = category;
    HatchID_Dummy* id = nullptr;
    EXPECT_EQ(registry->AddHatchDef(handler, def, &id), kOk);
    return id;
  }

  // Names of all definitions in list order, each with its handler's GUID word.
  std::string Listing() {
    std::string out;
    registry->EnumAllHatchDefs(
        [](HatchDefinitionHdr* def, uintptr_t, IHatchHandler* handler, void* user) {
          Fundal::GUID guid{};
          handler->GetInfo(kHatchInfoGUID, &guid);
          *static_cast<std::string*>(user) += std::string(def->name) + ":" + std::to_string(guid.data1) + " ";
          return 1;
        },
        &out);
    return out;
  }

  // Names the handler's definitions, first to last.
  std::string NamesOf(IHatchHandler* handler) {
    std::string out;
    EXPECT_EQ(registry->EnumHatchDefsByHandler(handler, &AppendName, &out), kOk);
    return out;
  }

  static int32_t AppendName(HatchDefinitionHdr* def, uintptr_t, IHatchHandler*, void* user) {
    *static_cast<std::string*>(user) += std::string(def->name) + " ";
    return 1;
  }

  Fundal::TOwnedPtr<IHatchRegistryImp> registry;
  Fundal::TOwnedPtr<TTestHandler> a;
  Fundal::TOwnedPtr<TTestHandler> b;
};

TEST(IHatchRegistryRegisterHatchHandler, HandlerAndRegistryHoldEachOtherUntilUnregistered) {
  TRegistryFixture f;
  EXPECT_EQ(f.a->GetRefCount(), 1u); // the registry's reference
  IHatchRegistry* seen = nullptr;
  ASSERT_EQ(f.a->GetHatchRegistry(&seen), kOk);
  EXPECT_EQ(seen, f.registry.get());
  seen->Release();
  uint32_t count = 0;
  EXPECT_EQ(f.registry->GetHatchHandlerCount(&count), kOk);
  EXPECT_EQ(count, 2u);

  EXPECT_EQ(f.registry->UnregisterHatchHandler(f.a.get()), kOk);
  EXPECT_EQ(f.a->GetRefCount(), 0u);
  EXPECT_EQ(f.a->GetHatchRegistry(&seen), kOk);
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(f.registry->UnregisterHatchHandler(f.a.get()), kInvalidArg); // no longer registered
  EXPECT_EQ(f.registry->UnregisterHatchHandler(nullptr), kInvalidArg);
  EXPECT_EQ(f.registry->RegisterHatchHandler(nullptr), kInvalidArg);
}

TEST(IHatchRegistryGetHatchHandlerByGUID, LookupsByIndexAndGUIDAgree) {
  TRegistryFixture f;
  Fundal::GUID guid{};
  ASSERT_EQ(f.registry->GetHatchHandlerGUIDByIndex(1, &guid), kOk);
  EXPECT_EQ(guid, f.b->Guid());
  uint32_t index = kNoIndex;
  EXPECT_EQ(f.registry->GetHatchHandlerIndexByGUID(&guid, &index), kOk);
  EXPECT_EQ(index, 1u);
  IHatchHandler* handler = nullptr;
  ASSERT_EQ(f.registry->GetHatchHandlerByGUID(&guid, &handler), kOk);
  EXPECT_EQ(handler, f.b.get());
  EXPECT_EQ(f.b->GetRefCount(), 2u); // one added for the caller
  handler->Release();

  const Fundal::GUID unknown{0xC, 0, 0, {}};
  EXPECT_EQ(f.registry->GetHatchHandlerIndexByGUID(&unknown, &index), kNo);
  EXPECT_EQ(index, kNoIndex);
  EXPECT_EQ(f.registry->GetHatchHandlerByGUID(&unknown, &handler), kNo);
  EXPECT_EQ(handler, nullptr);
  EXPECT_EQ(f.registry->GetHatchHandlerGUIDByIndex(2, &guid), kInvalidArg);
  EXPECT_EQ(guid, Fundal::GUID{});
  EXPECT_EQ(f.registry->GetHatchHandlerByIndex(0, nullptr), kInvalidArg);
  EXPECT_EQ(f.registry->GetHatchHandlerIndexByGUID(nullptr, &index), kInvalidArg);
}

TEST(IHatchRegistryEnumHatchHandlers, VisitsInOrderAndStopsOnZero) {
  TRegistryFixture f;
  std::vector<uint32_t> seen;
  auto collect = [](IHatchHandler*, uint32_t index, const Fundal::GUID* guid, void* user) {
    static_cast<std::vector<uint32_t>*>(user)->push_back(guid->data1 * 10 + index);
    return 1;
  };
  EXPECT_EQ(f.registry->EnumHatchHandlers(collect, &seen), kOk);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0xA * 10, 0xB * 10 + 1}));
  EXPECT_EQ(f.registry->EnumHatchHandlers(
                [](IHatchHandler*, uint32_t, const Fundal::GUID*, void*) { return 0; }, nullptr),
            kNo);
  EXPECT_EQ(f.registry->EnumHatchHandlers(nullptr, nullptr), kInvalidArg);
}

TEST(IHatchRegistryAddHatchDef, DefinitionsOfAHandlerStayTogether) {
  TRegistryFixture f;
  f.Add(f.a.get(), "A1");
  f.Add(f.b.get(), "B1");
  f.Add(f.a.get(), "A2"); // right after A1, before B1
  f.Add(f.b.get(), "B2");
  f.Add(f.a.get(), "A3");
  EXPECT_EQ(f.Listing(), "A1:10 A2:10 A3:10 B1:11 B2:11 ");
  EXPECT_EQ(f.NamesOf(f.b.get()), "B1 B2 ");
}

TEST(IHatchRegistryAddHatchDef, RefusesUnregisteredHandlersAndShortDefinitions) {
  TRegistryFixture f;
  Fundal::TOwnedPtr<TTestHandler> stranger(new TTestHandler(0xC));
  HatchDefinitionHdr* def = nullptr;
  ASSERT_EQ(f.registry->AllocHatchDef(0, &def), kOk);
  HatchID_Dummy* id = reinterpret_cast<HatchID_Dummy*>(&def);
  EXPECT_EQ(f.registry->AddHatchDef(stranger.get(), def, &id), kFailed);
  EXPECT_EQ(id, nullptr);
  def->size = sizeof(HatchDefinitionHdr) - 1;
  EXPECT_EQ(f.registry->AddHatchDef(f.a.get(), def, &id), kInvalidArg);
  EXPECT_EQ(f.registry->AddHatchDef(f.a.get(), nullptr, &id), kInvalidArg);
  EXPECT_EQ(f.registry->FreeHatchDef(def), kOk); // still the caller's
}

TEST(IHatchRegistryRemoveHatchDef, RemovalsKeepTheHandlersFirstAndLast) {
  TRegistryFixture f;
  HatchID_Dummy* a1 = f.Add(f.a.get(), "A1");
  f.Add(f.a.get(), "A2");
  HatchID_Dummy* a3 = f.Add(f.a.get(), "A3");
  HatchID_Dummy* b1 = f.Add(f.b.get(), "B1");

  EXPECT_EQ(f.registry->RemoveHatchDefByID(a1), kOk); // the first moves to A2
  EXPECT_EQ(f.NamesOf(f.a.get()), "A2 A3 ");
  EXPECT_EQ(f.registry->RemoveHatchDefByID(a3), kOk); // the last moves back to A2
  f.Add(f.a.get(), "A4");                             // after A2, before B1
  EXPECT_EQ(f.Listing(), "A2:10 A4:10 B1:11 ");

  EXPECT_EQ(f.registry->RemoveHatchDefByID(b1), kOk); // B's only one: count, first, last reset
  EXPECT_EQ(f.NamesOf(f.b.get()), "");
  f.Add(f.b.get(), "B2"); // a handler without definitions appends at the end
  EXPECT_EQ(f.Listing(), "A2:10 A4:10 B2:11 ");

  EXPECT_EQ(f.registry->RemoveHatchDefByID(b1), kInvalidArg); // an id no longer in the list
  EXPECT_EQ(f.registry->RemoveHatchDefByID(nullptr), kInvalidArg);
}

// Ids were the list's nodes: a definition added after a removal could get the freed node, and the
// stale id then named it (only AddressSanitizer's delayed reuse hid that). Every round here frees a
// node the next round may reuse or not; a stale id must answer kInvalidArg either way.
TEST(IHatchRegistryRemoveHatchDefByID, AStaleIdNeverNamesALaterDefinition) {
  TRegistryFixture f;
  HatchID_Dummy* keep = f.Add(f.b.get(), "KEEP");
  std::vector<HatchID_Dummy*> stale;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    HatchID_Dummy* id = f.Add(f.a.get(), round % 2 == 0 ? "ANSI31" : "NET");
    for (HatchID_Dummy* old : stale) EXPECT_NE(id, old);
    EXPECT_EQ(f.registry->RemoveHatchDefByID(id), kOk);
    stale.push_back(id);
    f.Add(f.a.get(), "NEXT");
    for (HatchID_Dummy* old : stale) {
      HatchDefinitionHdr* def = nullptr;
      uint32_t index = 0;
      IHatchHandler* handler = nullptr;
      EXPECT_EQ(f.registry->GetHatchDefByID(old, &def), kInvalidArg);
      EXPECT_EQ(f.registry->GetHatchDefIndexByID(old, &index), kInvalidArg);
      EXPECT_EQ(f.registry->GetHatchHandlerByHatchDefID(old, &handler), kInvalidArg);
      EXPECT_EQ(f.registry->RemoveHatchDefByID(old), kInvalidArg);
    }
    EXPECT_EQ(f.registry->RemoveHatchDefsByHandler(f.a.get()), kOk);
  }
  EXPECT_EQ(f.Listing(), "KEEP:11 ");
  HatchDefinitionHdr* def = nullptr;
  EXPECT_EQ(f.registry->GetHatchDefByID(keep, &def), kOk);
}

// The ids the lookups and the walks hand out are the ones AddHatchDef answered.
TEST(IHatchRegistryGetHatchDefIDByIndex, LookupsAndWalksAnswerTheAddedIds) {
  TRegistryFixture f;
  const std::vector<HatchID_Dummy*> added{f.Add(f.a.get(), "A1"), f.Add(f.a.get(), "A2"),
                                          f.Add(f.b.get(), "B1")};
  std::vector<uintptr_t> walked;
  f.registry->EnumAllHatchDefs(
      [](HatchDefinitionHdr*, uintptr_t id, IHatchHandler*, void* user) {
        static_cast<std::vector<uintptr_t>*>(user)->push_back(id);
        return 1;
      },
      &walked);
  ASSERT_EQ(walked.size(), added.size());
  for (uint32_t i = 0; i < added.size(); ++i) {
    SCOPED_TRACE(i);
    HatchID_Dummy* id = nullptr;
    uint32_t index = kNoIndex;
    EXPECT_EQ(f.registry->GetHatchDefIDByIndex(i, &id), kOk);
    EXPECT_EQ(id, added[i]);
    EXPECT_EQ(reinterpret_cast<HatchID_Dummy*>(walked[i]), added[i]);
    EXPECT_EQ(f.registry->GetHatchDefIndexByID(added[i], &index), kOk);
    EXPECT_EQ(index, i);
  }
  HatchID_Dummy* byName = nullptr;
  EXPECT_EQ(f.registry->GetHatchDefByName("a2", nullptr, &byName), kOk);
  EXPECT_EQ(byName, added[1]);
}

TEST(IHatchRegistryRemoveHatchDef, FindsThatVeryDefinitionOfThatHandler) {
  TRegistryFixture f;
  HatchDefinitionHdr* def = nullptr;
  HatchID_Dummy* id = f.Add(f.a.get(), "A1");
  ASSERT_EQ(f.registry->GetHatchDefByID(id, &def), kOk);
  EXPECT_EQ(f.registry->RemoveHatchDef(f.b.get(), def), kNo); // another handler's
  EXPECT_EQ(f.registry->RemoveHatchDef(f.a.get(), def), kOk);
  EXPECT_EQ(f.Listing(), "");
  Fundal::TOwnedPtr<TTestHandler> stranger(new TTestHandler(0xC));
  HatchDefinitionHdr header{};
  header.size = sizeof header;
  EXPECT_EQ(f.registry->RemoveHatchDef(stranger.get(), &header), kInvalidArg);
}

TEST(IHatchRegistryRemoveHatchDefsByHandler, OnlyThatHandlersDefinitionsGo) {
  TRegistryFixture f;
  f.Add(f.a.get(), "A1");
  f.Add(f.b.get(), "B1");
  f.Add(f.a.get(), "A2");
  EXPECT_EQ(f.registry->RemoveHatchDefsByHandler(f.a.get()), kOk);
  EXPECT_EQ(f.Listing(), "B1:11 ");
  EXPECT_EQ(f.registry->ClearAllHatchDefs(), kOk);
  EXPECT_EQ(f.Listing(), "");
  f.Add(f.b.get(), "B2"); // the handler records were reset by the clear
  EXPECT_EQ(f.NamesOf(f.b.get()), "B2 ");
}

TEST(IHatchRegistryUnregisterHatchHandler, FreesTheHandlersDefinitionsAndKeepsOthers) {
  TRegistryFixture f;
  f.Add(f.a.get(), "A1");
  f.Add(f.a.get(), "A2");
  f.Add(f.b.get(), "B1");
  EXPECT_EQ(f.registry->UnregisterHatchHandler(f.a.get()), kOk);
  EXPECT_EQ(f.Listing(), "B1:11 ");
  EXPECT_EQ(f.registry->EnumHatchDefsByHandler(f.a.get(), &TRegistryFixture::AppendName, nullptr),
            kInvalidArg);
}

TEST(IHatchRegistryEnumAllHatchDefs, StoppingAnswersOkForAllButNoForTheOthers) {
  TRegistryFixture f;
  f.Add(f.a.get(), "A1", 1);
  f.Add(f.a.get(), "A2", 2);
  f.Add(f.b.get(), "B1", 1);
  auto stop = [](HatchDefinitionHdr*, uintptr_t, IHatchHandler*, void* user) {
    ++*static_cast<int*>(user);
    return 0;
  };
  int calls = 0;
  EXPECT_EQ(f.registry->EnumAllHatchDefs(stop, &calls), kOk);
  EXPECT_EQ(f.registry->EnumHatchDefsByHandler(f.a.get(), stop, &calls), kNo);
  EXPECT_EQ(f.registry->EnumHatchDefsByCategory(1, stop, &calls), kNo);
  EXPECT_EQ(calls, 3);

  std::string names;
  EXPECT_EQ(f.registry->EnumHatchDefsByCategory(1, &TRegistryFixture::AppendName, &names), kOk);
  EXPECT_EQ(names, "A1 B1 ");
  EXPECT_EQ(f.registry->EnumHatchDefsByCategory(3, stop, &calls), kOk); // nothing of that category
  EXPECT_EQ(f.registry->EnumAllHatchDefs(nullptr, nullptr), kInvalidArg);
}

TEST(IHatchRegistryEnumAllHatchDefs, PassesTheIdOfEachDefinition) {
  TRegistryFixture f;
  HatchID_Dummy* a1 = f.Add(f.a.get(), "A1");
  HatchID_Dummy* b1 = f.Add(f.b.get(), "B1");
  std::vector<uintptr_t> ids;
  f.registry->EnumAllHatchDefs(
      [](HatchDefinitionHdr*, uintptr_t id, IHatchHandler*, void* user) {
        static_cast<std::vector<uintptr_t>*>(user)->push_back(id);
        return 1;
      },
      &ids);
  EXPECT_EQ(ids, (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(a1), reinterpret_cast<uintptr_t>(b1)}));
}

TEST(IHatchRegistryGetHatchDefByName, EarliestMatchWithoutRegardToCase) {
  TRegistryFixture f;
  f.Add(f.b.get(), "Brick"); // B's definitions come first in the list
  HatchID_Dummy* first = nullptr;
  ASSERT_EQ(f.registry->GetHatchDefIDByIndex(0, &first), kOk);
  f.Add(f.a.get(), "BRICK");
  HatchDefinitionHdr* def = nullptr;
  HatchID_Dummy* id = nullptr;
  ASSERT_EQ(f.registry->GetHatchDefByName("bRiCk", &def, &id), kOk);
  EXPECT_EQ(id, first);
  EXPECT_STREQ(def->name, "Brick");
  EXPECT_EQ(f.registry->GetHatchDefByName("Bric", &def, &id), kNo);
  EXPECT_EQ(def, nullptr);
  EXPECT_EQ(id, nullptr);
  EXPECT_EQ(f.registry->GetHatchDefByName("Brick", nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(f.registry->GetHatchDefByName(nullptr, &def, nullptr), kInvalidArg);
}

TEST(IHatchRegistryGetHatchDefByName, ANameFillingItsWholeFieldIsReadWithinTheField) {
  TRegistryFixture f;
  HatchID_Dummy* id = f.Add(f.a.get(), "x");
  HatchDefinitionHdr* def = nullptr;
  ASSERT_EQ(f.registry->GetHatchDefByID(id, &def), kOk);
  std::memset(def->name, 'N', sizeof def->name); // no terminator in the field
  const std::string full(sizeof def->name, 'n');
  EXPECT_EQ(f.registry->GetHatchDefByName(full.c_str(), &def, nullptr), kOk);
  EXPECT_EQ(f.registry->GetHatchDefByName((full + "n").c_str(), &def, nullptr), kNo);
}

TEST(IHatchRegistryGetHatchDefIndexByID, IdsAndPositionsMapBothWays) {
  TRegistryFixture f;
  f.Add(f.a.get(), "A1");
  HatchID_Dummy* b1 = f.Add(f.b.get(), "B1");
  uint32_t index = kNoIndex;
  EXPECT_EQ(f.registry->GetHatchDefIndexByID(b1, &index), kOk);
  EXPECT_EQ(index, 1u);
  HatchID_Dummy* id = nullptr;
  EXPECT_EQ(f.registry->GetHatchDefIDByIndex(1, &id), kOk);
  EXPECT_EQ(id, b1);
  IHatchHandler* owner = nullptr;
  ASSERT_EQ(f.registry->GetHatchHandlerByHatchDefID(b1, &owner), kOk);
  EXPECT_EQ(owner, f.b.get());
  owner->Release();

  EXPECT_EQ(f.registry->GetHatchDefIDByIndex(2, &id), kInvalidArg);
  EXPECT_EQ(id, nullptr);
  HatchID_Dummy* stranger = reinterpret_cast<HatchID_Dummy*>(&index);
  EXPECT_EQ(f.registry->GetHatchDefIndexByID(stranger, &index), kInvalidArg);
  EXPECT_EQ(index, kNoIndex);
  EXPECT_EQ(f.registry->GetHatchHandlerByHatchDefID(stranger, &owner), kInvalidArg);
  EXPECT_EQ(owner, nullptr);
  HatchDefinitionHdr* def = nullptr;
  EXPECT_EQ(f.registry->GetHatchDefByID(stranger, &def), kInvalidArg);
}

TEST(IHatchRegistryReallocHatchDef, GrowsWithTheContentAndKeepsTheOldOneOnFailure) {
  Fundal::TOwnedPtr<IHatchRegistryImp> registry(new IHatchRegistryImp);
  HatchDefinitionHdr* def = nullptr;
  ASSERT_EQ(registry->AllocHatchDef(8, &def), kOk);
  EXPECT_EQ(def->size, sizeof(HatchDefinitionHdr) + 8);
  std::strcpy(def->name, "KEEP");
  reinterpret_cast<unsigned char*>(def)[def->size - 1] = 0x5A;

  HatchDefinitionHdr* old = def;
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(registry->ReallocHatchDef(16, &def, 1), kOutOfMemory);
  EXPECT_EQ(def, old);

  ASSERT_EQ(registry->ReallocHatchDef(16, &def, 1), kOk);
  EXPECT_EQ(def->size, sizeof(HatchDefinitionHdr) + 16);
  EXPECT_STREQ(def->name, "KEEP");
  const auto* bytes = reinterpret_cast<const unsigned char*>(def);
  EXPECT_EQ(bytes[sizeof(HatchDefinitionHdr) + 7], 0x5A);
  EXPECT_EQ(bytes[sizeof(HatchDefinitionHdr) + 8], 0); // the new room is zeroed

  ASSERT_EQ(registry->ReallocHatchDef(0, &def, 0), kOk); // without copying: a fresh definition
  EXPECT_STREQ(def->name, "");
  EXPECT_EQ(registry->FreeHatchDef(def), kOk);

  HatchDefinitionHdr* none = nullptr;
  EXPECT_EQ(registry->ReallocHatchDef(0, &none, 1), kInvalidArg);
  EXPECT_EQ(registry->AllocHatchDef(UINT32_MAX, &def), kInvalidArg); // the size word cannot hold it
  EXPECT_EQ(def, nullptr);
}

TEST(IHatchRegistryHatchFigure, GeometryGoesToTheOwnerOfARegisteredDefinition) {
  TRegistryFixture f;
  HatchID_Dummy* id = f.Add(f.b.get(), "B1");
  HatchFigureParms figure{};
  figure.size = sizeof figure;
  figure.defId = id;
  CalcGeomInfoOfHatchParms info{};
  info.size = sizeof info;
  info.defId = id;
  const Fundal::T_POINT2D point{};
  EXPECT_EQ(f.registry->HatchFigure(&figure), 41);
  EXPECT_EQ(f.registry->ProxySelectHelper(&figure, 1.0, &point), 42);
  EXPECT_EQ(f.registry->CalcGeomInfoOfHatch(&info), 40);
  EXPECT_EQ(f.b->geometryCalls, 3);

  figure.size = sizeof figure - 1;
  EXPECT_EQ(f.registry->HatchFigure(&figure), kInvalidArg);
  figure.size = sizeof figure;
  figure.defId = nullptr;
  EXPECT_EQ(f.registry->HatchFigure(&figure), kInvalidArg);
  f.registry->RemoveHatchDefByID(id);
  figure.defId = id; // removed: no longer in the list
  EXPECT_EQ(f.registry->HatchFigure(&figure), kInvalidArg);
  EXPECT_EQ(f.registry->HatchFigure(nullptr), kInvalidArg);
  EXPECT_EQ(f.b->geometryCalls, 3);
}

TEST(IHatchRegistryConstructor, ListsThatCouldNotBeMadeAnswerOutOfMemory) {
  Fundal::FailNthAllocation(1);
  Fundal::TOwnedPtr<IHatchRegistryImp> registry(new IHatchRegistryImp);
  Fundal::TOwnedPtr<TTestHandler> handler(new TTestHandler(0xA));
  EXPECT_EQ(registry->RegisterHatchHandler(handler.get()), kOutOfMemory);
  HatchFigureParms figure{};
  figure.size = sizeof figure;
  EXPECT_EQ(registry->HatchFigure(&figure), kOutOfMemory);
}

// A handler that keeps the registry without a reference, so the registry can be destroyed while the
// handler is registered; it notes how many definitions the registry had left when it let go.
class TLooseHandler : public TTestHandler {
public:
  using TTestHandler::TTestHandler;
  int32_t SetHatchRegistry(IHatchRegistry* registry) override {
    if (registry == nullptr && held_ != nullptr) {
      defsWhenDropped = 0;
      held_->EnumAllHatchDefs(
          [](HatchDefinitionHdr*, uintptr_t, IHatchHandler*, void* user) {
            ++*static_cast<int*>(user);
            return 1;
          },
          &defsWhenDropped);
    }
    held_ = registry;
    return kOk;
  }
  int defsWhenDropped = -1;

private:
  IHatchRegistry* held_ = nullptr;
};

TEST(IHatchRegistryDestructor, ClearsTheDefinitionsBeforeLettingTheHandlersGo) {
  Fundal::TOwnedPtr<TLooseHandler> handler(new TLooseHandler(0xD));
  auto* registry = new IHatchRegistryImp;
  ASSERT_EQ(registry->RegisterHatchHandler(handler.get()), kOk);
  for (int i = 0; i < 2; ++i) {
    HatchDefinitionHdr* def = nullptr;
    registry->AllocHatchDef(0, &def);
    registry->AddHatchDef(handler.get(), def, nullptr);
  }
  Fundal::StdClassFree(registry);
  EXPECT_EQ(handler->defsWhenDropped, 0);
  EXPECT_EQ(handler->GetRefCount(), 0u); // the registry's reference is gone
}

TEST(IHatchRegistryOptions, ThereAreNone) {
  Fundal::TOwnedPtr<IHatchRegistryImp> registry(new IHatchRegistryImp);
  int32_t value = 7;
  EXPECT_EQ(registry->GetOption(0, &value), kInvalidArg);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(registry->SetOption(0, 1), kInvalidArg);
}

} // namespace
} // namespace Stripel
