/*
 * Tests command contexts in small trees under a real root: the id pool, registration and lookup,
 * kept-alive handlers, activation, tree links, the stack of suspended handlers and the dispatch of
 * application commands. The ContextTree fixture links the root to a processor that logs what it is
 * told, and tests compare that log with the expected order of calls. Contexts made by Add are
 * listed in the fixture, which frees them. Within a test, ids, registrations and activation carry
 * over from one step to the next, so the order of the steps matters.
 */
#include "Ordonna/IRootCmdContextImp.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Ordonna/ICmdProcessorImp.h"
#include "Ordonna/testing/TScriptedCmdHandler.h"

namespace Ordonna {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using OrdonnaTesting::TCallLog;
using OrdonnaTesting::TCmdHandlerScript;
using OrdonnaTesting::TScriptedCmdHandler;

// A processor that logs what the root tells it.
class TSpyProcessor : public ICmdProcessorImp {
public:
  explicit TSpyProcessor(TCallLog* log) : log_(log) {}
  // Logs before running the base method, so the call is on record ahead of anything the base sets
  // off.
  int32_t CmdCtxActivated(ICmdContext* ctx) override {
    log_->push_back("Activated(" + NameOf(ctx) + ")");
    return ICmdProcessorImp::CmdCtxActivated(ctx);
  }
  int32_t CmdCtxDeactivated(ICmdContext* ctx) override {
    log_->push_back("Deactivated(" + NameOf(ctx) + ")");
    return ICmdProcessorImp::CmdCtxDeactivated(ctx);
  }
  // Doesn't call the base class; 42 lets the dispatch test see that the answer came from here. The
  // data has to be terminated text, since it is appended as a string.
  int32_t ExecAppCmd(uint32_t code, void* data) override {
    log_->push_back("ExecAppCmd(" + std::to_string(code) + "|" + static_cast<const char*>(data) + ")");
    return 42;
  }
  static std::string NameOf(ICmdContext* ctx) {
    // Has the full name size, because GetName isn't told how much room there is.
    char name[kCmdCtxNameSize];
    ctx->GetName(name, nullptr);
    return name;
  }

private:
  TCallLog* log_;
};

// A root with a spying processor and named contexts below it, torn down as the program does.
class ContextTree : public testing::Test {
protected:
  ContextTree() : root(new IRootCmdContextImp()), processor(new TSpyProcessor(&log)) {
    root->SetName("root");
    root->SetCmdProcessor(processor);
    processor->SetRootCtx(root);
  }
  ~ContextTree() override {
    // Newest first, so a child goes before a parent that was added earlier. Each context
    // unregisters its commands while it still has a parent, because their ids go back to the
    // root's pool through the tree.
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) {
      (*it)->UnregisterAllCmds();
      (*it)->SetSuperCtx(nullptr);
      Fundal::StdClassFree(*it);
    }
    root->UnregisterAllCmds();
    // The root lets go of the processor before it is freed on the next line.
    root->SetCmdProcessor(nullptr);
    Fundal::StdClassFree(processor);
    Fundal::StdClassFree(root);
  }
  // A null parent makes a context outside the tree, which the teardown still frees.
  ICmdContext* Add(const char* name, ICmdContext* parent) {
    auto* ctx = new ICmdContextImp();
    ctx->SetName(name);
    ctx->SetSuperCtx(parent);
    contexts.push_back(ctx);
    return ctx;
  }
  uint16_t Register(ICmdContext* ctx, const char* definition, TCmdHandlerScript* script = nullptr) {
    uint16_t id = 0;
    // EXPECT_EQ doesn't end the test, so after a failed registration the caller goes on with the
    // id that was written.
    EXPECT_EQ(ctx->RegisterCmd(definition, TScriptedCmdHandler::CreateHandler, script, 7, &id), kOk) << definition;
    return id;
  }
  static std::vector<TCmdCtxRegEntry> Entries(ICmdContext* ctx) {
    std::vector<TCmdCtxRegEntry> entries;
    // The callback answers 0 so that the walk reaches the end. Whole entries are copied, so the
    // result can still be read after the commands are unregistered.
    ctx->EnumCmds(
        [](const TCmdCtxRegEntry* e, void* user) {
          static_cast<std::vector<TCmdCtxRegEntry>*>(user)->push_back(*e);
          return 0;
        },
        &entries);
    return entries;
  }

  // Declared first, so it is already built when the processor gets its address, and it is still
  // there while the destructor's body frees the contexts and the processor.
  TCallLog log;
  IRootCmdContextImp* root;
  TSpyProcessor* processor;
  std::vector<ICmdContext*> contexts;
};

// -- Command ids -------------------------------------------------------------------

TEST_F(ContextTree, FindUnusedCmdIDTakesTheLowestFreeIdAndReservesIt) {
  ICmdContext* window = Add("A", root);
  EXPECT_EQ(Register(window, "a;;;;A;"), 1);
  // The root and the window draw from one pool, so this is 2 although it is the root's first
  // command.
  EXPECT_EQ(Register(root, "b;;;;B;"), 2);
  EXPECT_EQ(window->UnregisterCmd(1), kOk);
  // Unregistering freed id 1, and the search prefers it to the untouched 3.
  EXPECT_EQ(Register(window, "c;;;;C;"), 1);
  uint16_t id = 0;
  EXPECT_EQ(window->FindUnusedCmdID(&id), kOk);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(root->CheckCmdIDIsUsed(3), kOk); // reserved by the search
  EXPECT_EQ(root->FindUnusedCmdID(nullptr), kInvalidArg);
}

TEST_F(ContextTree, AFullPoolAnswersFailedAndIdZero) {
  // ASSERT_EQ stops at the first failure instead of reporting up to 32767 of them.
  for (uint16_t id = 1; id <= kMaxCmdID; ++id) ASSERT_EQ(root->MarkCmdIDAsUsed(id), kOk);
  uint16_t id = 99;
  EXPECT_EQ(root->FindUnusedCmdID(&id), kFailed);
  EXPECT_EQ(id, 0);
  id = 99;
  EXPECT_EQ(root->RegisterCmd("a;;;;A;", TScriptedCmdHandler::CreateHandler, nullptr, 0, &id), kFailed);
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(Entries(root).empty());
  EXPECT_EQ(root->MarkCmdIDAsUnused(kMaxCmdID), kOk);
  // Only the last id is free, so the search has to pass 32766 taken ones to reach it.
  EXPECT_EQ(Register(root, "a;;;;A;"), kMaxCmdID);
}

TEST_F(ContextTree, IdsOutsideThePoolAreInvalid) {
  // The value below the range, the first one above it, and the largest that 16 bits can hold.
  for (uint16_t id : {uint16_t{0}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(root->CheckCmdIDIsUsed(id), kInvalidArg);
    EXPECT_EQ(root->MarkCmdIDAsUsed(id), kInvalidArg);
    EXPECT_EQ(root->MarkCmdIDAsUnused(id), kInvalidArg);
  }
  // The upper limit itself is a valid id: kNo says it is free, where the ids above were refused.
  EXPECT_EQ(root->CheckCmdIDIsUsed(kMaxCmdID), kNo);
}

TEST_F(ContextTree, AContextWithoutParentHasNoIdPool) {
  ICmdContext* loose = Add("loose", nullptr);
  // Not 0 beforehand, so the check below shows that the failed search wrote to it.
  uint16_t id = 5;
  EXPECT_EQ(loose->FindUnusedCmdID(&id), kFailed);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(loose->CheckCmdIDIsUsed(1), kFailed);
  EXPECT_EQ(loose->MarkCmdIDAsUsed(1), kFailed);
  EXPECT_EQ(loose->MarkCmdIDAsUnused(1), kFailed);
  EXPECT_EQ(loose->RegisterCmd("a;;;;A;", TScriptedCmdHandler::CreateHandler, nullptr, 0, &id), kFailed);
  IRootCmdContext* itsRoot = nullptr;
  EXPECT_EQ(loose->GetRootCtx(&itsRoot), kFailed);
  EXPECT_EQ(itsRoot, nullptr);
}

// -- Registrations -------------------------------------------------------------------

TEST_F(ContextTree, RegisterCmdSplitsDefinitionsIntoFiveFields) {
  // The longest texts that fit fields of 32 and 12 bytes with a terminator. The cases that add an
  // x are one character too long.
  const std::string name31(31, 'n'), short11(11, 's');
  struct Case {
    std::string text;
    int32_t code;
    std::vector<std::string> fields;
  };
  // A definition needs five semicolons, one after each field: ";;;;;" gives five empty fields,
  // while ";;;;" fails, as does a text whose last field isn't closed. Spaces stay part of a field.
  const Case cases[] = {
      {"_line;l;linea;li;LINE;", kOk, {"_line", "l", "linea", "li", "LINE"}},
      {";;;;;", kOk, {"", "", "", "", ""}},
      {" a ; b;c ;d ; e ;", kOk, {" a ", " b", "c ", "d ", " e "}},
      {"a;b;c;d;e;ignored after the fifth", kOk, {"a", "b", "c", "d", "e"}},
      {name31 + ";" + short11 + ";" + name31 + ";" + short11 + ";" + name31 + ";", kOk,
       {name31, short11, name31, short11, name31}},
      {"_line;l;linea;li;LINE", kFailed, {}},
      {";;;;", kFailed, {}},
      {"", kFailed, {}},
      {name31 + "x;l;;;L;", kFailed, {}},
      {"a;" + short11 + "x;;;L;", kFailed, {}},
      {"a;;b;" + short11 + "x;L;", kFailed, {}},
      {"a;;;;" + name31 + "x;", kFailed, {}},
  };
  TCmdHandlerScript script;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint16_t id = 99;
    EXPECT_EQ(root->RegisterCmd(c.text.c_str(), TScriptedCmdHandler::CreateHandler, &script, 5300, &id), c.code);
    const std::vector<TCmdCtxRegEntry> entries = Entries(root);
    if (c.code != kOk) {
      EXPECT_EQ(id, 0);
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_EQ(entries.size(), 1u);
    const TCmdCtxRegEntry& e = entries[0];
    EXPECT_EQ(std::vector<std::string>({std::string(FieldText(e.name1)), std::string(FieldText(e.shortName1)),
                                        std::string(FieldText(e.name2)), std::string(FieldText(e.shortName2)),
                                        std::string(FieldText(e.msgListName))}),
              c.fields);
    EXPECT_EQ(e.cmdID, id);
    EXPECT_EQ(e.ownerCtx, static_cast<ICmdContext*>(root));
    EXPECT_EQ(e.createHandler, &TScriptedCmdHandler::CreateHandler);
    EXPECT_EQ(e.userPointer, &script);
    EXPECT_EQ(e.userValue, 5300u);
    EXPECT_EQ(e.keptAliveHandler, nullptr);
    // Empties the root again, so the next case can expect exactly one entry or none.
    EXPECT_EQ(root->UnregisterCmd(id), kOk);
  }
  uint16_t id = 99;
  EXPECT_EQ(root->RegisterCmd(nullptr, TScriptedCmdHandler::CreateHandler, nullptr, 0, &id), kInvalidArg);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(root->RegisterCmd("a;;;;A;", nullptr, nullptr, 0, &id), kInvalidArg);
}

TEST_F(ContextTree, RegisterCmdByEntryFillsTheCallersEntry) {
  ICmdContext* window = Add("A", root);
  TCmdCtxRegEntry entry{};
  std::memset(entry.name1, 'x', sizeof entry.name1); // no terminator: read up to the field's end
  // Not null beforehand, so the check below shows that registering clears the field.
  entry.keptAliveHandler = reinterpret_cast<ICmdHandler*>(0x1);
  entry.createHandler = TScriptedCmdHandler::CreateHandler;
  ASSERT_EQ(window->RegisterCmd(&entry), kOk);
  EXPECT_EQ(entry.cmdID, 1);
  EXPECT_EQ(entry.ownerCtx, window);
  EXPECT_EQ(entry.keptAliveHandler, nullptr);
  ICmdContext* found = nullptr;
  TCmdCtxRegEntry copy{};
  // The search from the root goes down through active children, so the window has to be active to
  // be reached.
  window->Activate();
  // All 32 bytes count as the name, so 32 letters match it in either case and 33 don't.
  EXPECT_EQ(root->FindCmd(std::string(32, 'X').c_str(), &found, &copy), kOk);
  EXPECT_EQ(found, window);
  EXPECT_EQ(root->FindCmd(std::string(33, 'x').c_str(), &found, &copy), kNo);
  EXPECT_EQ(window->RegisterCmd(static_cast<TCmdCtxRegEntry*>(nullptr)), kInvalidArg);
}

TEST_F(ContextTree, FindCmdMatchesAnyNameWithoutRegardToCase) {
  Register(root, "LINE;L;linea;li;LINE;");
  Register(root, "trail ;;;;T;");
  Register(root, ";e;;;E;");
  Register(root, "line;;;;SECOND;");
  struct Case {
    const char* typed;
    int32_t code;
    const char* list;
  };
  // "line" finds LINE and not SECOND because LINE was registered earlier. The empty text finds T:
  // LINE has all four names filled in, while the next command has three empty ones that compare
  // equal to it. Spaces count, so "trail" doesn't match "trail ".
  const Case cases[] = {{"line", kOk, "LINE"},      {"LiNe", kOk, "LINE"},  {"l", kOk, "LINE"},
                        {"LINEA", kOk, "LINE"},     {"Li", kOk, "LINE"},    {"trail ", kOk, "T"},
                        {"trail", kNo, ""},         {" line", kNo, ""},     {"", kOk, "T"},
                        {"E", kOk, "E"},            {"linee", kNo, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Both outputs start with something in them, so the failing cases show that they are cleared.
    ICmdContext* ctx = reinterpret_cast<ICmdContext*>(0x1);
    TCmdCtxRegEntry entry{};
    entry.cmdID = 77;
    EXPECT_EQ(root->FindCmd(c.typed, &ctx, &entry), c.code);
    if (c.code == kOk) {
      EXPECT_EQ(ctx, static_cast<ICmdContext*>(root));
      EXPECT_EQ(FieldText(entry.msgListName), c.list);
    } else {
      EXPECT_EQ(ctx, nullptr);
      EXPECT_EQ(entry.cmdID, 0);
    }
  }
  ICmdContext* ctx = nullptr;
  TCmdCtxRegEntry entry{};
  EXPECT_EQ(root->FindCmd(nullptr, &ctx, &entry), kInvalidArg);
  EXPECT_EQ(root->FindCmd("line", nullptr, &entry), kInvalidArg);
  EXPECT_EQ(root->FindCmd("line", &ctx, nullptr), kInvalidArg);
}

TEST_F(ContextTree, FindCmdSearchesTheDeepestActiveContextFirst) {
  ICmdContext* a = Add("A", root);
  ICmdContext* b = Add("B", root);
  ICmdContext* a1 = Add("A1", a);
  Register(root, "zoom;;;;ROOT;");
  Register(a, "zoom;;;;A;");
  Register(b, "zoom;;;;B;");
  Register(a1, "zoom;;;;A1;");
  // Looks in capitals for a name that all four contexts have registered, so the list name tells
  // which context answered.
  const auto listFound = [&]() {
    ICmdContext* ctx = nullptr;
    TCmdCtxRegEntry entry{};
    EXPECT_EQ(root->FindCmd("ZOOM", &ctx, &entry), kOk);
    EXPECT_EQ(entry.ownerCtx, ctx);
    return std::string(FieldText(entry.msgListName));
  };
  EXPECT_EQ(listFound(), "ROOT");
  a->Activate();
  EXPECT_EQ(listFound(), "A");
  a1->Activate();
  EXPECT_EQ(listFound(), "A1");
  // Activating B takes the active branch away from A, so A1's command is no longer the one found.
  b->Activate();
  EXPECT_EQ(listFound(), "B");
  // Deactivating B doesn't bring A back, so the root's own command answers.
  b->Deactivate();
  EXPECT_EQ(listFound(), "ROOT");
}

TEST_F(ContextTree, EnumCmdsStopsWhenTheCallbackAnswersNonzero) {
  Register(root, "a;;;;A;");
  Register(root, "b;;;;B;");
  Register(root, "c;;;;C;");
  struct Walk {
    int calls = 0;
    int stopAt = 0;
  };
  // Answers 1 on the call whose number is stopAt. With stopAt 0 the count, which is at least 1
  // when compared, never matches and the walk runs to its end.
  const auto proc = [](const TCmdCtxRegEntry*, void* user) {
    auto* walk = static_cast<Walk*>(user);
    return ++walk->calls == walk->stopAt ? 1 : 0;
  };
  Walk stopping{0, 2};
  EXPECT_EQ(root->EnumCmds(proc, &stopping), kOk);
  EXPECT_EQ(stopping.calls, 2);
  Walk all{0, 0};
  // kNo says that no callback stopped the walk, where kOk above says that one did.
  EXPECT_EQ(root->EnumCmds(proc, &all), kNo);
  EXPECT_EQ(all.calls, 3);
  EXPECT_EQ(root->EnumCmds(nullptr, nullptr), kInvalidArg);

  // A callback may unregister what it is shown: the walk runs over a copy.
  int visited = 0;
  struct Unregistering {
    ICmdContext* ctx;
    int* visited;
  } unregistering{root, &visited};
  EXPECT_EQ(root->EnumCmds(
                [](const TCmdCtxRegEntry* e, void* user) {
                  auto* u = static_cast<Unregistering*>(user);
                  ++*u->visited;
                  u->ctx->UnregisterAllCmds();
                  // An entry whose id had been cleared would stop the walk. Three visits and kNo
                  // show that the copies stay whole although the first call already empties the
                  // root.
                  return e->cmdID == 0 ? 1 : 0;
                },
                &unregistering),
            kNo);
  EXPECT_EQ(visited, 3);
  EXPECT_TRUE(Entries(root).empty());
}

// Memory running out while a registration, a child or a suspended handler is stored answers 30 with
// nothing half done: a registration that could not be stored gives its id back.
TEST_F(ContextTree, OutOfMemoryStoresNothingAndGivesTheIdBack) {
  ICmdContext* window = Add("A", root);
  uint16_t id = 0;
  Fundal::Testing::ExpectFailureAnswersWhenNewFails(
      [&] { return window->RegisterCmd("a;;;;A;", TScriptedCmdHandler::CreateHandler, nullptr, 0, &id); });
  // Had a failed attempt kept its id, the one that succeeded would have been given a higher
  // number.
  EXPECT_EQ(id, 1);
  EXPECT_EQ(Entries(window).size(), 1u);
  EXPECT_EQ(root->CheckCmdIDIsUsed(2), kNo);

  auto* child = new ICmdContextImp();
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] { return window->AddChildCtx(child); });
  // The one counted reference is the window's; the test's own hold as first holder isn't part of
  // the count.
  EXPECT_EQ(child->GetRefCount(), 1u);
  window->RemoveChildCtx(child); // drops the window's reference, the first holder frees it
  Fundal::StdClassFree(child);

  // The pointer is only stored and handed back here, and no handler is called through it.
  const TWaitingCmdHandlerInfo info{reinterpret_cast<ICmdHandler*>(0x10), 0};
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] { return window->PushCmdHandler(&info); });
  TWaitingCmdHandlerInfo out{};
  EXPECT_EQ(window->PopCmdHandler(&out), kOk);
  // A second entry would mean that a failed push had left something on the stack.
  EXPECT_EQ(window->PopCmdHandler(&out), kFailed);

  // The walk copies the registrations, so it can run out of memory too. A failing value of 0 marks
  // the run in which no allocation failed, and that one ends with kNo.
  Fundal::Testing::ForEveryNewFailure(
      [&] { return window->EnumCmds([](const TCmdCtxRegEntry*, void*) { return 0; }, nullptr); },
      [](int32_t code, uint32_t failing) { EXPECT_EQ(code, failing != 0 ? Fundal::kOutOfMemory : kNo); });
}

// -- Kept-alive handlers and unregistration -----------------------------------------

TEST_F(ContextTree, KeptAliveHandlersAreMadeOnceAndFreedWithTheirRegistration) {
  ICmdContext* window = Add("A", root);
  int live = 0;
  TCmdHandlerScript script;
  script.liveHandlers = &live;
  const uint16_t id = Register(window, "zoom;;;;Z;", &script);
  EXPECT_EQ(window->CreateAndKeepAlive(processor, id), kOk);
  // The handler is already there, so the second call succeeds without making another, and live
  // stays at 1.
  EXPECT_EQ(window->CreateAndKeepAlive(processor, id), kOk);
  EXPECT_EQ(live, 1);
  ASSERT_NE(Entries(window)[0].keptAliveHandler, nullptr);
  EXPECT_EQ(root->CreateAndKeepAlive(processor, id), kOk); // not the root's registration: nothing made
  EXPECT_EQ(live, 1);
  EXPECT_EQ(window->CreateAndKeepAlive(processor, 900), kInvalidArg);
  EXPECT_EQ(window->UnregisterCmd(id), kOk);
  // The handler's destructor lowers the count, so 0 shows that it was really freed with its
  // registration.
  EXPECT_EQ(live, 0);
  EXPECT_EQ(root->CheckCmdIDIsUsed(id), kNo);

  TCmdHandlerScript failing;
  failing.factoryFails = true;
  const uint16_t other = Register(window, "pan;;;;P;", &failing);
  // A factory that answers null is not an error for the caller: the command stays registered,
  // without a kept-alive handler.
  EXPECT_EQ(window->CreateAndKeepAlive(processor, other), kOk);
  EXPECT_EQ(Entries(window)[0].keptAliveHandler, nullptr);
}

TEST_F(ContextTree, UnregisterCmdAnswers) {
  ICmdContext* a = Add("A", root);
  ICmdContext* b = Add("B", root);
  const uint16_t idA = Register(a, "a;;;;A;");
  EXPECT_EQ(b->UnregisterCmd(idA), kNo);     // in use, but not b's
  EXPECT_EQ(a->UnregisterCmd(uint16_t{99}), kFailed); // not in use
  TCmdCtxRegEntry entry = Entries(a)[0];
  // Given an entry that isn't its own, b answers kInvalidArg, where the same command asked for by
  // id gave kNo.
  EXPECT_EQ(b->UnregisterCmd(&entry), kInvalidArg);
  EXPECT_EQ(a->UnregisterCmd(static_cast<TCmdCtxRegEntry*>(nullptr)), kInvalidArg);
  EXPECT_EQ(a->UnregisterCmd(&entry), kOk);
  // The caller's entry has its id cleared, which marks it as not registered.
  EXPECT_EQ(entry.cmdID, 0);
  EXPECT_TRUE(Entries(a).empty());
}

TEST_F(ContextTree, UnregisterAllCmdsGivesTheIdsBackAndFreesKeptAliveHandlers) {
  int live = 0;
  TCmdHandlerScript script;
  script.liveHandlers = &live;
  // The three commands share one script but each gets a handler of its own, so live reaches 3.
  for (const char* def : {"a;;;;A;", "b;;;;B;", "c;;;;C;"}) root->CreateAndKeepAlive(processor, Register(root, def, &script));
  EXPECT_EQ(live, 3);
  EXPECT_EQ(root->UnregisterAllCmds(), kOk);
  EXPECT_EQ(live, 0);
  EXPECT_TRUE(Entries(root).empty());
  // Ids 1 to 3 went back to the pool, so the lowest is handed out again.
  EXPECT_EQ(Register(root, "d;;;;D;"), 1);
}

// -- Activation ------------------------------------------------------------------

TEST_F(ContextTree, ActivationTellsTheProcessorOnlyAtTheRootOldBeforeNew) {
  ICmdContext* a = Add("A", root);
  ICmdContext* b = Add("B", root);
  ICmdContext* a1 = Add("A1", a);
  ICmdContext* a2 = Add("A2", a);
  // What the processor must hear during the step, and the contexts that must be active after it;
  // the others must be inactive.
  struct Step {
    ICmdContext* ctx;
    bool activate;
    std::vector<std::string> told;
    std::vector<ICmdContext*> active;
  };
  // Each step starts from the state the one before it left. Activating A1 while B is active also
  // activates its parent A, and the processor hears of B's end before A's start. Deactivating A
  // takes A2 with it. The root is in every list, although no step activates it.
  const Step steps[] = {
      {a, true, {"Activated(A)"}, {root, a}},
      {b, true, {"Deactivated(A)", "Activated(B)"}, {root, b}},
      {a1, true, {"Deactivated(B)", "Activated(A)"}, {root, a, a1}},
      {a2, true, {}, {root, a, a2}}, // a sibling below the root's level: the processor is not told
      {a2, true, {}, {root, a, a2}}, // already active
      {a, false, {"Deactivated(A)"}, {root}},
      {a, false, {}, {root}},
  };
  for (const Step& s : steps) {
    log.clear();
    EXPECT_EQ(s.activate ? s.ctx->Activate() : s.ctx->Deactivate(), kOk);
    EXPECT_EQ(log, s.told);
    for (ICmdContext* ctx : {static_cast<ICmdContext*>(root), a, b, a1, a2}) {
      const bool expected = std::find(s.active.begin(), s.active.end(), ctx) != s.active.end();
      EXPECT_EQ(ctx->IsActive(), expected ? kOk : kNo) << TSpyProcessor::NameOf(ctx);
    }
  }
  EXPECT_EQ(root->ChildCtxActivated(nullptr), kInvalidArg);
  EXPECT_EQ(root->ChildCtxDeactivated(nullptr), kInvalidArg);
}

TEST_F(ContextTree, AnActiveChildThatLeavesIsDeactivatedFirst) {
  ICmdContext* a = Add("A", root);
  ICmdContext* b = Add("B", root);
  a->Activate();
  log.clear();
  EXPECT_EQ(root->RemoveChildCtx(a), kOk);
  EXPECT_EQ(log, TCallLog{"Deactivated(A)"});
  EXPECT_EQ(a->IsActive(), kNo);
  EXPECT_EQ(root->IsChildCtx(a), kNo);
  // The first removal already took A out, so there is nothing left to remove.
  EXPECT_EQ(root->RemoveChildCtx(a), kFailed);
  // Activating a sibling afterwards finds no stale active child.
  log.clear();
  b->Activate();
  EXPECT_EQ(log, TCallLog{"Activated(B)"});
  b->SetSuperCtx(a); // moving an active context deactivates it
  EXPECT_EQ(b->IsActive(), kNo);
  EXPECT_EQ(a->IsChildCtx(b), kOk);
  // Brings A, with B below it, back under the root before the fixture takes the tree apart.
  a->SetSuperCtx(root);
}

// -- Tree, names, stacks, hooks ---------------------------------------------------------------

TEST_F(ContextTree, TreeLinksHoldReferences) {
  ICmdContext* a = Add("A", root);
  ICmdContext* a1 = Add("A1", a);
  EXPECT_EQ(a->IsChildCtx(a1), kOk);
  // Only direct children count, and A1 is two levels below the root.
  EXPECT_EQ(root->IsChildCtx(a1), kNo);
  EXPECT_EQ(root->IsChildCtx(nullptr), kInvalidArg);
  ICmdContext* parent = nullptr;
  EXPECT_EQ(a1->GetSuperCtx(&parent), kOk);
  EXPECT_EQ(parent, a);
  // Read while the reference from GetSuperCtx is still held, so releasing it must lower the count
  // by exactly one.
  const uint32_t held = a->GetRefCount();
  parent->Release();
  EXPECT_EQ(a->GetRefCount(), held - 1);
  IRootCmdContext* top = nullptr;
  EXPECT_EQ(a1->GetRootCtx(&top), kOk);
  EXPECT_EQ(top, static_cast<IRootCmdContext*>(root));
  // GetRootCtx hands out a reference as well, and it has to be given back.
  top->Release();
  EXPECT_EQ(a1->GetRootCtx(nullptr), kInvalidArg);
  EXPECT_EQ(a1->GetSuperCtx(nullptr), kInvalidArg);
  EXPECT_EQ(a->AddChildCtx(nullptr), kInvalidArg);
}

TEST_F(ContextTree, NamesAreCutTo127Bytes) {
  const std::string longName(200, 'n');
  EXPECT_EQ(root->SetName(longName.c_str()), kOk);
  char name[kCmdCtxNameSize];
  uint32_t length = 0;
  EXPECT_EQ(root->GetName(name, &length), kOk);
  // The length leaves out the terminator: of 200 characters the first 127 are kept.
  EXPECT_EQ(length, 127u);
  EXPECT_EQ(std::string(name), longName.substr(0, 127));
  EXPECT_EQ(root->GetName(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(root->SetName(nullptr), kInvalidArg);
}

TEST_F(ContextTree, SuspendedHandlersFormAStack) {
  // The pointers are only compared in this test, and nothing is called through them.
  auto* const h1 = reinterpret_cast<ICmdHandler*>(0x10);
  auto* const h2 = reinterpret_cast<ICmdHandler*>(0x20);
  TWaitingCmdHandlerInfo out{};
  EXPECT_EQ(root->CanPopCmdHandler(), kNo);
  EXPECT_EQ(root->PopCmdHandler(&out), kFailed);
  // h1 goes in twice with different keptAlive values, so the pops show which of its two entries
  // came out.
  const TWaitingCmdHandlerInfo a{h1, 0}, b{h2, 1}, c{h1, 1};
  for (const auto* info : {&a, &b, &c}) EXPECT_EQ(root->PushCmdHandler(info), kOk);
  EXPECT_EQ(root->CanPopCmdHandler(), kOk);
  // From the bottom up the stack is a, b, c. Taking b out of the middle leaves a and c in their
  // order.
  EXPECT_EQ(root->PopCmdHandlerEx(h2, &out), kOk); // from the top down, the first of h2
  EXPECT_EQ(out.handler, h2);
  EXPECT_EQ(root->PopCmdHandlerEx(nullptr, &out), kOk); // the most recent
  EXPECT_EQ(out.handler, h1);
  EXPECT_EQ(out.keptAlive, 1);
  // h2 was on the stack once. The failed search leaves a in place for the next pop.
  EXPECT_EQ(root->PopCmdHandlerEx(h2, &out), kFailed);
  EXPECT_EQ(root->PopCmdHandler(&out), kOk);
  EXPECT_EQ(out.handler, h1);
  EXPECT_EQ(out.keptAlive, 0);
  EXPECT_EQ(root->PopCmdHandler(&out), kFailed);
  EXPECT_EQ(root->PushCmdHandler(nullptr), kInvalidArg);
  EXPECT_EQ(root->PopCmdHandler(nullptr), kInvalidArg);
  EXPECT_EQ(root->PopCmdHandlerEx(h1, nullptr), kInvalidArg);
}

TEST_F(ContextTree, BaseHooksAnswerNotSupported) {
  // Not null beforehand, so the checks show that the output is cleared when the request fails.
  Fundal::IStdInterface* service = reinterpret_cast<Fundal::IStdInterface*>(0x1);
  EXPECT_EQ(root->QueryInterfaceByName("ToolManager", &service), kNotImplemented);
  EXPECT_EQ(service, nullptr);
  service = reinterpret_cast<Fundal::IStdInterface*>(0x1);
  EXPECT_EQ(root->QueryInterfaceByName(nullptr, &service), kInvalidArg);
  EXPECT_EQ(service, nullptr);
  EXPECT_EQ(root->QueryInterfaceByName("x", nullptr), kInvalidArg);
  EXPECT_EQ(root->SelectTool("_line"), kNotImplemented);
  const Fundal::T_POINT3D point{1, 2, 3};
  EXPECT_EQ(root->SimulateClick(&point, 1), kNotImplemented);
  uint32_t value = 0;
  EXPECT_EQ(root->QueryDataValue("ImageWidth", &value), kNo);
  // Unlike the hooks above, this one answers kOk in the base class, even with a null entry.
  EXPECT_EQ(root->CmdHandlerTerminated(nullptr, 0), kOk);
}

TEST_F(ContextTree, DispatchAppCmdGoesDownTheActiveBranchAndUpToTheProcessor) {
  ICmdContext* a = Add("A", root);
  ICmdContext* a1 = Add("A1", a);
  char data[] = "payload";
  // A last argument of 1 sends the command up, here from A1 through A and the root to the
  // processor, whose 42 comes back unchanged. With 0 it goes down to the active child.
  EXPECT_EQ(a1->DispatchAppCmd(579, data, 1), 42);
  EXPECT_EQ(log, TCallLog{"ExecAppCmd(579|payload)"});
  EXPECT_EQ(root->DispatchAppCmd(579, data, 0), kNo); // no active child
  EXPECT_EQ(root->DispatchAppCmd(579, data, 2), kInvalidArg);
  EXPECT_EQ(processor->DispatchAppCmd(579, data), kNo);
  root->SetCmdProcessor(nullptr);
  // With no processor linked, the command finds nobody to take it at the top.
  EXPECT_EQ(a1->DispatchAppCmd(579, data, 1), kFailed);
  root->SetCmdProcessor(processor);
}

} // namespace
} // namespace Ordonna
