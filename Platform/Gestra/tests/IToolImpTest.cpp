/*
 * Checks a single tool's side of the work: how HandleEvent validates a record, offers it to the
 * friends around the tool's own handler and picks that handler by type, how phases, requests and
 * queries reach the owner, and what the base class answers. ActiveProbe supplies a running tool
 * with emptied logs, so a test sees just the calls it causes. The shared journal proves the order
 * between friend, tool and owner, while the owner's and friend's own lists give the details of a
 * call. Tools built without a bench cover the answers given when no manager is linked.
 */
#include "Fundal/ResultCodes.h"
#include "Gestra/IToolImp.h"
#include "GestraFixtures.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace Gestra::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using GestraTesting::TJournal;
using GestraTesting::TRecordingFriend;

using Strings = std::vector<std::string>;

// The bench's tool "a", active, with one recording friend; the calls of the activation are cleared.
struct ActiveProbe {
  ActiveProbe() : tool(bench.Add("a")), friendTool(bench.Friend("friend")) {
    bench.manager->AddFriendTool(tool, friendTool, 0);
    bench.manager->ActivateTool(tool, 0);
    // The journal, the owner and the friend keep separate logs. Clearing only one would leave the
    // activation's notifications, codes 0 and 2, in the others.
    bench.journal.clear();
    bench.owner.ClearCalls();
    friendTool->ClearCalls();
  }
  // Stays ahead of the two pointers: members are built in declaration order, and both initializers
  // call into the bench.
  TBench bench;
  TProbeTool* tool;
  TRecordingFriend* friendTool;
};

// The known types come with sizes too small for their records. The unknown type 7 comes with a
// generous 200 bytes, so its refusal can't be blamed on the size.
TEST(IToolHandleEvent, ShortOrUnknownRecordsAnswerInvalidArgAndReachNobody) {
  struct Case {
    const char* name;
    uint32_t type;
    uint32_t size;
  };
  const Case cases[] = {{"ShorterThanHeader", kToolEventMouseDown, 7},
                        {"Press83", kToolEventMouseDown, 83},
                        {"Move79", kToolEventMouseMove, 79},
                        {"Release83", kToolEventMouseUp, 83},
                        {"Key27", kToolEventKeyDown, 27},
                        {"Display11", kToolEventDocDisplay, 11},
                        {"Action75", kToolEventDoAction, 75},
                        {"UnknownType", 7, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActiveProbe probe;
    // The buffer holds at least a full header, because one is written into it below. In the 7-byte
    // case only the size field claims 7; the memory behind it is larger.
    std::vector<uint8_t> bytes(std::max<uint32_t>(c.size, sizeof(ToolEventHdr)));
    auto* event = reinterpret_cast<ToolEventHdr*>(bytes.data());
    *event = {c.size, c.type};
    EXPECT_EQ(probe.tool->HandleEvent(event), kInvalidArg);
    EXPECT_TRUE(probe.tool->Handled().empty());
    EXPECT_TRUE(probe.friendTool->Calls().empty());
  }
  ActiveProbe probe;
  EXPECT_EQ(probe.tool->HandleEvent(nullptr), kInvalidArg);
}

TEST(IToolHandleEvent, DispatchesEachTypeToItsHandler) {
  // Indexed by event type, so the order matters: "down" is type 0 and "key" is type 4.
  const char* const handlers[] = {"down", "move", "up", "click", "key", "display", "action"};
  for (uint32_t type = 0; type < kToolEventTypeCount; ++type) {
    SCOPED_TRACE(type);
    ActiveProbe probe;
    // A value other than the usual result codes shows that HandleEvent hands back the handler's
    // own answer.
    probe.tool->answer = 5;
    std::vector<uint8_t> bytes(EventRecordSize(type));
    auto* event = reinterpret_cast<ToolEventHdr*>(bytes.data());
    *event = {EventRecordSize(type), type};
    EXPECT_EQ(probe.tool->HandleEvent(event), 5);
    EXPECT_EQ(probe.tool->Handled(), Strings{handlers[type]});
  }
}

TEST(IToolHandleEvent, FriendsSeeTheEventBeforeAndAfterTheTool) {
  ActiveProbe probe;
  TRecordingFriend* second = probe.bench.Friend("second");
  probe.bench.manager->AddFriendTool(probe.tool, second, 0);
  auto press = MakePress(1, 2);
  EXPECT_EQ(probe.tool->HandleEvent(&press.hdr), kOk);
  // In "E0.1" the first number is the event type and the second the pass. Pass 1 runs before the
  // tool and pass 0 after it, both in the order in which the friends were added.
  EXPECT_EQ(probe.bench.journal,
            (Strings{"friend E0.1", "second E0.1", "tool down", "friend E0.0", "second E0.0"}));
}

TEST(IToolHandleEvent, FirstPassAnswerSwallowsTheEvent) {
  ActiveProbe probe;
  TRecordingFriend* second = probe.bench.Friend("second");
  probe.bench.manager->AddFriendTool(probe.tool, second, 0);
  probe.friendTool->swallow = 1;
  // Tells the two answers apart: the tool would say kNo, so the kOk below shows that it was not
  // asked. The journal adds that the second friend and the whole second pass are skipped too.
  probe.tool->answer = kNo;
  auto press = MakePress(1, 2);
  EXPECT_EQ(probe.tool->HandleEvent(&press.hdr), kOk);
  EXPECT_EQ(probe.bench.journal, Strings{"friend E0.1"});
}

TEST(IToolHandleEvent, ToolFreedFromInsideItsEventLivesUntilTheEventEnds) {
  TBench bench;
  int destroyed = 0;
  // Created by hand instead of through Add, because the bench would free an added tool a second
  // time.
  auto* tool = new TProbeTool(nullptr, &destroyed);
  tool->SetName("doomed");
  bench.registry->AddTool(tool, -1);
  bench.manager->ActivateTool(tool, 0);
  TRecordingFriend* friendTool = bench.Friend("friend");
  bench.manager->AddFriendTool(tool, friendTool, 0);
  // Stays -1 if the callback never runs, which would fail the check for 0.
  int destroyedDuringEvent = -1;
  friendTool->onCall = [&](GestraTesting::TFriendCall& call) {
    // Acts in the first pass only; a second run would free the tool twice.
    if (call.pass != 1) return;
    bench.registry->RemoveTool(tool);
    // HandleEvent is still running on this tool, so the object has to outlast the callback: the
    // counter reads 0 here and 1 once HandleEvent has returned.
    Fundal::StdClassFree(tool);
    destroyedDuringEvent = destroyed;
  };
  auto press = MakePress(0, 0);
  tool->HandleEvent(&press.hdr);
  EXPECT_EQ(destroyedDuringEvent, 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(IToolActivate, SendsActivatedBeforeTheStartingPhaseAndIgnoresTheOwnersAnswer) {
  TBench bench;
  TProbeTool* tool = bench.Add("a");
  TRecordingFriend* friendTool = bench.Friend("friend");
  bench.manager->AddFriendTool(tool, friendTool, 0);
  bench.owner.notificationAnswers[kToolNotifyActivated] = kNo;
  EXPECT_EQ(bench.manager->ActivateTool(tool, 0), kOk);
  // Each notification reaches the friend before the owner, while the draw request goes to the
  // owner alone. N0 is the activation, N2 the phase change made by the probe's Activate.
  EXPECT_EQ(bench.journal, (Strings{"friend N0", "owner N0", "friend N2", "owner N2", "owner D1"}));
  EXPECT_TRUE(tool->IsActive());
  EXPECT_EQ(bench.manager->DeactivateTool(), kOk);
  EXPECT_FALSE(tool->IsActive());
  // Activation gives 0 and 2, deactivation 1 and 2. The last 2 appears because the phase really
  // goes from 1 back to 0.
  EXPECT_EQ(bench.owner.NotificationCodes(), (std::vector<uint32_t>{0, 2, 1, 2}));
}

TEST(IToolChangePhase, ReportsOnlyChangesUnlessAgain) {
  struct Case {
    const char* name;
    int32_t to;
    int32_t again;
    bool reported;
    // The previous phase expected afterwards. A reported call stores the old phase even if nothing
    // changed: from phase 1, ChangePhase(1, 1) leaves 1 here, while ChangePhase(1, 0) returns
    // early and leaves the 0 from before.
    int32_t prev;
  };
  // The tool is active in phase 1 (the probe's starting phase), its previous phase 0.
  const Case cases[] = {{"Changed", 2, 0, true, 1},
                        {"ChangedAgain", 2, 1, true, 1},
                        {"UnchangedQuiet", 1, 0, false, 0},
                        {"UnchangedAgain", 1, 1, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActiveProbe probe;
    EXPECT_EQ(probe.tool->ChangePhase(c.to, c.again), kOk);
    // Neither -1 is an expected value, so a getter that writes nothing is noticed.
    int32_t phase = -1, prev = -1;
    probe.tool->GetPhase(&phase);
    probe.tool->GetPrevPhase(&prev);
    EXPECT_EQ(phase, c.to);
    EXPECT_EQ(prev, c.prev);
    const std::vector<uint32_t> expected = c.reported ? std::vector<uint32_t>{2} : std::vector<uint32_t>{};
    EXPECT_EQ(probe.bench.owner.NotificationCodes(), expected);
    // The check also protects back(), which must not be called on an empty list.
    if (c.reported) {
      EXPECT_EQ(probe.bench.owner.Calls().back().phase, c.to);
    }
  }
}

// With no manager there is nobody to notify, yet the phase itself must still change.
TEST(IToolChangePhase, WorksWithoutManager) {
  Owned<TProbeTool> tool(new TProbeTool());
  EXPECT_EQ(tool->ChangePhase(3, 0), kOk);
  EXPECT_EQ(tool->Phase(), 3);
}

// Two results are kept apart: the return value says that the notification went out, the out
// parameter carries the verdict. An owner's kNo becomes kOk there, and the other codes pass
// through unchanged, down to a plain 30.
TEST(IToolPostActionDone, OwnerAnswersZeroAndOneLetTheToolGoOn) {
  struct Case {
    int32_t owner;
    int32_t answer;
  };
  const Case cases[] = {{kOk, kOk}, {kNo, kOk}, {kFailed, kFailed}, {kInvalidArg, kInvalidArg}, {30, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    ActiveProbe probe;
    probe.bench.owner.notificationAnswers[kToolNotifyActionDone] = c.owner;
    int32_t answer = -1;
    EXPECT_EQ(probe.tool->PostActionDone(nullptr, &answer), kOk);
    EXPECT_EQ(answer, c.answer);
    // Asserts rather than expects, since the next line indexes the first call.
    ASSERT_EQ(probe.bench.owner.Calls().size(), 1u);
    const auto& call = probe.bench.owner.Calls()[0];
    EXPECT_EQ(call.code, uint32_t{kToolNotifyActionDone});
    ASSERT_EQ(call.bytes.size(), sizeof(ToolNotificationHdr));
    ToolNotificationHdr record;
    // Copies the header out instead of casting the byte buffer, which avoids reading it through an
    // unrelated type.
    std::memcpy(&record, call.bytes.data(), sizeof record);
    // Passing a null record makes the tool send a bare header with its own ID in the third field.
    EXPECT_EQ(record.third, probe.tool->ID());
    EXPECT_EQ(probe.friendTool->Calls().size(), 1u);
  }
}

TEST(IToolPostActionDone, WithoutManagerAnswersFailed) {
  Owned<TProbeTool> tool(new TProbeTool());
  int32_t answer = 0;
  EXPECT_EQ(tool->PostActionDone(nullptr, &answer), kFailed);
  // The out parameter is written on failure too. The null pointer check below comes before the
  // manager check, hence kInvalidArg and not kFailed.
  EXPECT_EQ(answer, kFailed);
  EXPECT_EQ(tool->PostActionDone(nullptr, nullptr), kInvalidArg);
}

TEST(IToolDefaults, BaseAnswers) {
  TBench bench;
  Owned<IToolImp> tool(new IToolImp());
  tool->SetName("plain");
  bench.registry->AddTool(tool.get(), -1);
  ToolEventCoords pt;
  // Fills the point with junk, so the zeros below must have been written by GetKnownPt, although
  // it answers kNo.
  std::memset(&pt, 0xAB, sizeof pt);
  EXPECT_EQ(tool->GetKnownPt(0, &pt), kNo);
  EXPECT_EQ(pt.device.x, 0);
  EXPECT_EQ(pt.real.z, 0.0);
  EXPECT_EQ(pt.view2, 0u);
  EXPECT_EQ(tool->GetKnownPt(0, nullptr), kInvalidArg);
  EXPECT_EQ(tool->QueryAcceptPt(&pt), kNotImplemented);
  EXPECT_EQ(tool->QueryAcceptPt(nullptr), kInvalidArg);
  for (uint32_t type = 0; type < kToolEventTypeCount; ++type) {
    std::vector<uint8_t> bytes(EventRecordSize(type));
    auto* event = reinterpret_cast<ToolEventHdr*>(bytes.data());
    *event = {EventRecordSize(type), type};
    EXPECT_EQ(tool->HandleEvent(event), kNo) << type;
  }
  EXPECT_EQ(tool->IsCyclic(), kOk);
  tool->SetIsCyclic(0);
  EXPECT_EQ(tool->IsCyclic(), kNo);
  uint32_t flags = 0;
  EXPECT_EQ(tool->GetOption(0, &flags), kOk);
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(tool->GetOption(1, &flags), kInvalidArg);
  EXPECT_EQ(tool->SetOption(1, 0), kInvalidArg);
  // The tool is not the bench's and is destroyed before it, so the registry has to let go of it
  // here.
  bench.registry->RemoveTool(tool.get());
}

TEST(IToolPostDrawRequest, AnswersTheOwnersCode) {
  ActiveProbe probe;
  ProbeRequest request{{sizeof(ProbeRequest), kToolDrawReasonInput, 7}, kToolDrawFlagDraw};
  probe.bench.owner.drawAnswer = 3;
  EXPECT_EQ(probe.tool->PostDrawRequest(&request.hdr), 3);
  // A post can fail at two places: the manager has no owner, or, as with the loose tool below,
  // there is no manager. A null request is refused before either is looked at.
  probe.bench.manager->SetOwner(nullptr);
  EXPECT_EQ(probe.tool->PostDrawRequest(&request.hdr), kFailed);
  probe.bench.manager->SetOwner(&probe.bench.owner);
  Owned<TProbeTool> loose(new TProbeTool());
  EXPECT_EQ(loose->PostDrawRequest(&request.hdr), kFailed);
  EXPECT_EQ(loose->PostDrawRequest(nullptr), kInvalidArg);
}

TEST(IToolReqMinTrackSize, CopiesTheOwnersSizeBackOnlyOnSuccess) {
  ActiveProbe probe;
  probe.bench.owner.minTrack = {4.0, 5.0, 0.0};
  Fundal::T_POINT3D size{1.0, 1.0, 0.0};
  EXPECT_EQ(probe.tool->ReqMinTrackSize(&size), kOk);
  EXPECT_EQ(size.x, 4.0);
  EXPECT_EQ(size.y, 5.0);
  const auto& query = probe.bench.owner.Calls().back();
  EXPECT_EQ(query.bytes.size(), 32u);
  EXPECT_EQ(query.code, uint32_t{kToolQueryMinTrackSize});

  probe.bench.owner.queryAnswer = kNotImplemented;
  // Resets the size that the successful call changed to 4 and 5; the 1.0 below then proves that a
  // refused query copies nothing back.
  size = {1.0, 1.0, 0.0};
  EXPECT_EQ(probe.tool->ReqMinTrackSize(&size), kNotImplemented);
  EXPECT_EQ(size.x, 1.0);
  Owned<TProbeTool> loose(new TProbeTool());
  EXPECT_EQ(loose->ReqMinTrackSize(&size), kFailed);
  EXPECT_EQ(loose->ReqMinTrackSize(nullptr), kInvalidArg);
}

TEST(IToolNotifyToMgrEndOfCycle, SendsCodeSixWithTheToolID) {
  ActiveProbe probe;
  // The owner's 4 comes back as the return value itself, unlike PostActionDone, which returns kOk
  // and puts the verdict in its out parameter.
  probe.bench.owner.notificationAnswers[kToolNotifyEndOfCycle] = 4;
  EXPECT_EQ(probe.tool->NotifyToMgrEndOfCycle(), 4);
  EXPECT_EQ(probe.bench.owner.NotificationCodes(), std::vector<uint32_t>{6});
}

TEST(IToolName, ExactNameAndCopies) {
  Owned<TProbeTool> tool(new TProbeTool());
  const char* name = nullptr;
  EXPECT_EQ(tool->GetName(&name), kOk);
  // An unnamed tool answers an empty string, not null.
  EXPECT_STREQ(name, "");
  std::string given = "_v_line";
  EXPECT_EQ(tool->SetName(given.c_str()), kOk);
  // Changing the caller's string must not change the tool's name: SetName keeps its own copy.
  given = "changed";
  tool->GetName(&name);
  EXPECT_STREQ(name, "_v_line");
  EXPECT_EQ(tool->CheckName("_v_line"), kOk);
  // Names are compared with case.
  EXPECT_EQ(tool->CheckName("_V_LINE"), kNo);
  EXPECT_EQ(tool->CheckName(nullptr), kInvalidArg);
  EXPECT_EQ(tool->SetName(nullptr), kInvalidArg);
}

TEST(IToolCastTo, AnswersTheToolForItsClassID) {
  Owned<TProbeTool> tool(new TProbeTool());
  ITool* cast = Fundal::CastTo<ITool, IToolImp>(tool.get());
  EXPECT_EQ(cast, static_cast<ITool*>(tool.get()));
  // The base interface's ID is accepted as well as the tool's own, while an unrelated class ID
  // gives null.
  EXPECT_NE(tool->CastTo(&Fundal::IStdInterfaceImp::ClassID), nullptr);
  EXPECT_EQ(tool->CastTo(&IToolManagerImp::ClassID), nullptr);
}

}  // namespace
}  // namespace Gestra::testing
