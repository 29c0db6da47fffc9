/*
 * Checks how the manager switches between one active and one waiting tool, passes events,
 * notifications and requests on to tool, friends and owner, and copes with tools and friends that
 * leave in the middle of a call. Each test builds its own bench and reads the journal for the
 * order of calls. OnScreen counts what the owner's exclusive-or has left visible: a missing or
 * doubled show or hide turns up as a wrong count.
 */
#include "Fundal/ResultCodes.h"
#include "Gestra/IToolManagerImp.h"
#include "GestraFixtures.h"

#include <gtest/gtest.h>

namespace Gestra::testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using GestraTesting::TFriendCall;
using GestraTesting::TOwnerCall;
using GestraTesting::TRecordingFriend;

using Strings = std::vector<std::string>;

// The probe request of the tool on screen: the owner keys requests by their bytes, and every probe
// posts the same one, so the set holds at most one entry.
size_t OnScreen(const TBench& bench) { return bench.owner.Visible().size(); }

// Returns the pointer for comparison only. GetActiveTool hands out a reference, which is released
// at once so that the reference counts stay as they were.
ITool* Active(IToolManager* manager) {
  ITool* tool = nullptr;
  manager->GetActiveTool(&tool);
  if (tool != nullptr) tool->Release();
  return tool;
}

TEST(IToolManagerActivateTool, DeactivatesTheActiveToolBeforeActivating) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  TProbeTool* b = bench.Add("b");
  bench.manager->ActivateTool(a, 0);
  bench.journal.clear();
  EXPECT_EQ(bench.manager->ActivateTool(b, 0), kOk);
  // The first three entries are a's end: deactivated, request hidden, phase back to 0. The last
  // three are b's start: activated, phase 1, request shown. No friend is attached, so only the
  // owner appears.
  EXPECT_EQ(bench.journal, (Strings{"owner N1", "owner D1", "owner N2", "owner N0", "owner N2", "owner D1"}));
  EXPECT_EQ(Active(bench.manager.get()), b);
  EXPECT_FALSE(a->IsActive());
  // Both tools post identical bytes. Had a not hidden its request, b's show would have toggled it
  // off and left 0.
  EXPECT_EQ(OnScreen(bench), 1u);
}

TEST(IToolManagerActivateTool, ActiveToolChosenAgainStartsAfresh) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  bench.manager->ActivateTool(a, 0);
  bench.owner.ClearCalls();
  EXPECT_EQ(bench.manager->ActivateTool(a, 0), kOk);
  // Choosing the active tool again is no shortcut: it is deactivated (1, 2) and then activated (0,
  // 2) like any other.
  EXPECT_EQ(bench.owner.NotificationCodes(), (std::vector<uint32_t>{1, 2, 0, 2}));
  EXPECT_EQ(bench.manager->IsActiveTool(a), kOk);
}

TEST(IToolManagerSuspend, SuspendedToolKeepsItsStateAndResumesBalanced) {
  TBench bench;
  TProbeTool* line = bench.Add("line");
  TProbeTool* zoom = bench.Add("zoom");
  bench.manager->ActivateTool(line, 0);
  ASSERT_EQ(OnScreen(bench), 1u);
  bench.owner.ClearCalls();

  // Suspending sends the line a display event that takes its request off, count 1 to 0, and the
  // zoom's activation then shows its own, 0 to 1.
  EXPECT_EQ(bench.manager->ActivateTool(zoom, 1), kOk);
  // The line only hears that the view goes away: no deactivation, its request is off screen.
  EXPECT_EQ(line->Handled(), Strings{"display"});
  EXPECT_TRUE(line->IsActive());
  // Only the zoom's activation and phase change. A 1 in this list would mean that the line had
  // been deactivated instead of suspended.
  EXPECT_EQ(bench.owner.NotificationCodes(), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(bench.manager->HasSuspendedTool(), kOk);
  EXPECT_EQ(bench.manager->IsSuspendedTool(line), kOk);
  EXPECT_EQ(bench.manager->IsActiveTool(zoom), kOk);
  EXPECT_EQ(OnScreen(bench), 1u);  // the zoom's request

  bench.owner.ClearCalls();
  // Works in reverse: the zoom is deactivated and hides its request, then the line gets a second
  // display event that makes it draw again.
  EXPECT_EQ(bench.manager->ResumeSuspendedTool(), kOk);
  EXPECT_EQ(bench.owner.NotificationCodes(), (std::vector<uint32_t>{1, 2}));  // the zoom's deactivation
  EXPECT_EQ(line->Handled(), (Strings{"display", "display"}));
  EXPECT_EQ(bench.manager->IsActiveTool(line), kOk);
  EXPECT_EQ(bench.manager->HasSuspendedTool(), kNo);
  EXPECT_EQ(OnScreen(bench), 1u);  // the line's request is back
  // The final hide brings the count to 0 only if the earlier shows and hides were balanced.
  bench.manager->DeactivateTool();
  EXPECT_EQ(OnScreen(bench), 0u);
}

TEST(IToolManagerResumeSuspendedTool, AnswersNoWhenNoneWaitsAfterDeactivating) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  bench.manager->ActivateTool(a, 0);
  // kNo says that no tool was waiting, not that nothing happened: the active tool has been
  // deactivated by then.
  EXPECT_EQ(bench.manager->ResumeSuspendedTool(), kNo);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(Active(bench.manager.get()), nullptr);
  EXPECT_EQ(OnScreen(bench), 0u);
}

TEST(IToolManagerDeactivateTool, LeavesASuspendedToolWaiting) {
  TBench bench;
  TProbeTool* line = bench.Add("line");
  TProbeTool* pan = bench.Add("pan");
  bench.manager->ActivateTool(line, 0);
  bench.manager->ActivateTool(pan, 1);
  // Ends the temporary tool without bringing the waiting one back. That takes an explicit
  // ResumeSuspendedTool, which also works while no tool is active.
  EXPECT_EQ(bench.manager->DeactivateTool(), kOk);
  EXPECT_EQ(Active(bench.manager.get()), nullptr);
  EXPECT_EQ(bench.manager->IsSuspendedTool(line), kOk);
  EXPECT_EQ(bench.manager->DeactivateTool(), kOk);  // nothing active: nothing to do
  EXPECT_EQ(bench.manager->ResumeSuspendedTool(), kOk);
  EXPECT_EQ(bench.manager->IsActiveTool(line), kOk);
}

TEST(IToolManagerSuspend, ASecondTemporaryToolReplacesTheFirstAndKeepsTheWaitingOne) {
  TBench bench;
  TProbeTool* line = bench.Add("line");
  TProbeTool* zoom = bench.Add("zoom");
  TProbeTool* pan = bench.Add("pan");
  bench.manager->ActivateTool(line, 0);
  bench.manager->ActivateTool(zoom, 1);
  // Only one tool can wait. With the line already there, the zoom is deactivated rather than
  // suspended, and the line keeps its place.
  EXPECT_EQ(bench.manager->ActivateTool(pan, 1), kOk);
  EXPECT_FALSE(zoom->IsActive());
  EXPECT_EQ(bench.manager->IsSuspendedTool(line), kOk);
  EXPECT_EQ(bench.manager->IsActiveTool(pan), kOk);
  EXPECT_EQ(OnScreen(bench), 1u);
}

TEST(IToolManagerActivateTool, WithoutSuspendEndsTheWaitingToolToo) {
  TBench bench;
  TProbeTool* line = bench.Add("line");
  TProbeTool* zoom = bench.Add("zoom");
  TProbeTool* rect = bench.Add("rect");
  bench.manager->ActivateTool(line, 0);
  bench.manager->ActivateTool(zoom, 1);
  // A zero second argument ends both the active and the waiting tool. The line's request is
  // already hidden, so its Deactivate must not post again, or the count below would be off.
  EXPECT_EQ(bench.manager->ActivateTool(rect, 0), kOk);
  EXPECT_FALSE(line->IsActive());
  EXPECT_FALSE(zoom->IsActive());
  EXPECT_EQ(bench.manager->HasSuspendedTool(), kNo);
  EXPECT_EQ(OnScreen(bench), 1u);
}

TEST(IToolManagerActivateTool, FailedActivationResumesTheToolItSuspended) {
  TBench bench;
  TProbeTool* line = bench.Add("line");
  TProbeTool* zoom = bench.Add("zoom");
  // The probe returns this answer at the end of Activate, after it has changed phase and drawn, so
  // the manager meets a late failure.
  zoom->activateAnswer = kFailed;
  bench.manager->ActivateTool(line, 0);
  EXPECT_EQ(bench.manager->ActivateTool(zoom, 1), kFailed);
  EXPECT_EQ(bench.manager->IsActiveTool(line), kOk);
  EXPECT_EQ(bench.manager->HasSuspendedTool(), kNo);
  // One display event from being suspended and one from being resumed: the failed switch gives the
  // line its place back.
  EXPECT_EQ(line->Handled(), (Strings{"display", "display"}));
}

TEST(IToolManagerActivateTool, RefusesToolsItDoesNotManage) {
  TBench bench;
  Owned<TProbeTool> loose(new TProbeTool());
  // A tool without a manager and, further down, a tool registered with another bench's manager are
  // refused alike, and the foreign one is left inactive.
  EXPECT_EQ(bench.manager->ActivateTool(loose.get(), 0), kInvalidArg);
  EXPECT_EQ(bench.manager->ActivateTool(nullptr, 0), kInvalidArg);
  TBench other;
  TProbeTool* foreign = other.Add("foreign");
  EXPECT_EQ(bench.manager->ActivateTool(foreign, 0), kInvalidArg);
  EXPECT_FALSE(foreign->IsActive());
}

TEST(IToolManagerIsActiveTool, ByToolAndByName) {
  TBench bench;
  TProbeTool* a = bench.Add("_select");
  TProbeTool* b = bench.Add("b");
  bench.manager->ActivateTool(a, 0);
  EXPECT_EQ(bench.manager->IsActiveTool(a), kOk);
  EXPECT_EQ(bench.manager->IsActiveTool(b), kNo);
  EXPECT_EQ(bench.manager->IsActiveTool(nullptr), kInvalidArg);
  EXPECT_EQ(bench.manager->IsActiveToolByName("_select"), kOk);
  EXPECT_EQ(bench.manager->IsActiveToolByName("_SELECT"), kNo);
  EXPECT_EQ(bench.manager->IsActiveToolByName(nullptr), kInvalidArg);
  // An active tool does not count as suspended; the two states are answered separately.
  EXPECT_EQ(bench.manager->IsSuspendedTool(a), kNo);
  EXPECT_EQ(bench.manager->IsSuspendedTool(nullptr), kInvalidArg);
}

TEST(IToolManagerQueryAfterCommand, ZeroDuringASwitchOrWithSelectActive) {
  TBench bench;
  TProbeTool* select = bench.Add("_select");
  TProbeTool* line = bench.Add("_v_line");
  EXPECT_EQ(bench.manager->QueryAfterCommand(), 1);
  bench.manager->ActivateTool(line, 0);
  EXPECT_EQ(bench.manager->QueryAfterCommand(), 1);
  // A list rather than a flag, so the check also proves that the owner heard exactly one
  // deactivation.
  std::vector<int32_t> duringSwitch;
  // Asks in the middle of the switch, when the line is being deactivated. The line alone gives 1,
  // as checked above, so the 0 comes from the switch in progress.
  bench.owner.onCall = [&](TOwnerCall& call) {
    if (call.kind == TOwnerCall::Kind::kNotification && call.code == kToolNotifyDeactivated) {
      duringSwitch.push_back(bench.manager->QueryAfterCommand());
    }
  };
  bench.manager->ActivateTool(select, 0);
  // Has to be cleared before the test ends: the bench's destructor deactivates the select tool and
  // would call this back, after duringSwitch, declared later than the bench, is already gone.
  bench.owner.onCall = nullptr;
  EXPECT_EQ(duringSwitch, std::vector<int32_t>{0});
  EXPECT_EQ(bench.manager->QueryAfterCommand(), 0);
}

TEST(IToolManagerHandleEvent, GoesToTheActiveTool) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  auto press = MakePress(1, 1);
  // A valid record with no active tool is answered kNo; kInvalidArg is kept for the short and null
  // records below.
  EXPECT_EQ(bench.manager->HandleEvent(&press.hdr), kNo);
  bench.manager->ActivateTool(a, 0);
  a->answer = 7;
  EXPECT_EQ(bench.manager->HandleEvent(&press.hdr), 7);
  EXPECT_EQ(a->Handled(), Strings{"down"});
  // Claims 4 bytes, less than its own header.
  ToolEventHdr tiny{4, 0};
  EXPECT_EQ(bench.manager->HandleEvent(&tiny), kInvalidArg);
  EXPECT_EQ(bench.manager->HandleEvent(nullptr), kInvalidArg);
}

TEST(IToolManagerToolNotify, FriendsInTheirOrderThenTheOwnersAnswer) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  TProbeTool* b = bench.Add("b");
  TRecordingFriend* first = bench.Friend("first");
  TRecordingFriend* second = bench.Friend("second");
  TRecordingFriend* ofB = bench.Friend("ofB");
  bench.manager->AddFriendTool(a, first, 0);
  // Attached between a's two friends but to the other tool: it must neither be called nor disturb
  // their order.
  bench.manager->AddFriendTool(b, ofB, 0);
  bench.manager->AddFriendTool(a, second, 0);
  bench.owner.notificationAnswers[kToolNotifyFeedback] = 9;
  ToolNotificationHdr record{sizeof(ToolNotificationHdr), kToolNotifyFeedback, 0};
  // The owner's 9 comes back, although both friends were called before it.
  EXPECT_EQ(bench.manager->ToolNotify(a, &record), 9);
  EXPECT_EQ(bench.journal, (Strings{"first N4", "second N4", "owner N4"}));
  ToolNotificationHdr shortRecord{12, kToolNotifyFeedback, 0};
  EXPECT_EQ(bench.manager->ToolNotify(a, &shortRecord), kInvalidArg);
}

TEST(IToolManagerOwnerChannel, WithoutOwnerEveryRequestAnswersFailed) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  bench.manager->SetOwner(nullptr);
  ToolNotificationHdr note{sizeof(ToolNotificationHdr), kToolNotifyFeedback, 0};
  ProbeRequest draw{{sizeof(ProbeRequest), kToolDrawReasonInput, 1}, kToolDrawFlagDraw};
  ToolMinTrackQuery query{{sizeof(ToolMinTrackQuery), kToolQueryMinTrackSize}, {1, 1, 0}};
  ToolMgrRequestHdr request{sizeof(ToolMgrRequestHdr), 0};
  EXPECT_EQ(bench.manager->ToolNotify(a, &note), kFailed);
  EXPECT_EQ(bench.manager->ToolDrawRequest(a, &draw.hdr), kFailed);
  EXPECT_EQ(bench.manager->ToolQuery(a, &query.hdr), kFailed);
  EXPECT_EQ(bench.manager->PostMgrRequest(&request), kFailed);
  // The request that just failed is answered once an owner is back, so the failure leaves nothing
  // behind. A short request is still kInvalidArg even with an owner.
  bench.manager->SetOwner(&bench.owner);
  bench.owner.mgrRequestAnswer = 1;
  EXPECT_EQ(bench.manager->PostMgrRequest(&request), 1);
  ToolMgrRequestHdr shortRequest{4, 0};
  EXPECT_EQ(bench.manager->PostMgrRequest(&shortRequest), kInvalidArg);
}

TEST(IToolManagerFriends, ChangesMadeDuringACallTakeEffectForTheNextRecord) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  bench.manager->ActivateTool(a, 0);
  TRecordingFriend* first = bench.Friend("first");
  TRecordingFriend* removed = bench.Friend("removed");
  TRecordingFriend* added = bench.Friend("added");
  bench.manager->AddFriendTool(a, first, 0);
  bench.manager->AddFriendTool(a, removed, 0);
  // Swaps friends while the manager is walking through them, in the first pass of a key event.
  first->onCall = [&](TFriendCall&) {
    bench.manager->RemoveFriendTool(a, removed);
    bench.manager->AddFriendTool(a, added, 0);
    // Makes the swap happen once. It comes last because clearing the callback may destroy the
    // running lambda along with its captures.
    first->onCall = nullptr;
  };
  bench.journal.clear();
  auto key = MakeKey(kToolKeyEscape);
  a->HandleEvent(&key.hdr);
  // The removal counts at once, as "removed" gets no E4.1. The addition waits for the next pass:
  // "added" misses E4.1 but is there for E4.0.
  EXPECT_EQ(bench.journal, (Strings{"first E4.1", "tool key", "first E4.0", "added E4.0"}));
  bench.journal.clear();
  a->HandleEvent(&key.hdr);
  EXPECT_EQ(bench.journal, (Strings{"first E4.1", "added E4.1", "tool key", "first E4.0", "added E4.0"}));
}

TEST(IToolManagerFriends, FriendFreedDuringItsOwnCallLivesUntilTheCallEnds) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  bench.manager->ActivateTool(a, 0);
  // Not made through Friend, because it frees itself below and the bench would free it again.
  auto* leaving = new TRecordingFriend("leaving");
  TRecordingFriend* staying = bench.Friend("staying");
  bench.manager->AddFriendTool(a, leaving, 0);
  bench.manager->AddFriendTool(a, staying, 0);
  leaving->onCall = [&](TFriendCall&) {
    bench.manager->RemoveFriendTool(a, leaving);
    // Frees the friend whose callback is running, so the object must survive until that call
    // returns. The manager then still has to reach the next friend.
    Fundal::StdClassFree(leaving);
  };
  ToolNotificationHdr record{sizeof(ToolNotificationHdr), kToolNotifyFeedback, 0};
  EXPECT_EQ(bench.manager->ToolNotify(a, &record), kOk);
  EXPECT_EQ(staying->Calls().size(), 1u);
}

TEST(IToolManagerAddFriendTool, RefusesBadArgumentsAndDuplicates) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  Owned<TProbeTool> loose(new TProbeTool());
  TRecordingFriend* f = bench.Friend("friend");
  EXPECT_EQ(bench.manager->AddFriendTool(nullptr, f, 0), kInvalidArg);
  EXPECT_EQ(bench.manager->AddFriendTool(a, nullptr, 0), kInvalidArg);
  // A third argument of 1 is refused, even with a valid tool and friend.
  EXPECT_EQ(bench.manager->AddFriendTool(a, f, 1), kInvalidArg);
  EXPECT_EQ(bench.manager->AddFriendTool(loose.get(), f, 0), kInvalidArg);
  EXPECT_EQ(bench.manager->AddFriendTool(a, f, 0), kOk);
  // A duplicate is kFailed, not kInvalidArg: the arguments are fine, but the link exists. Removing
  // a link that is gone is the milder kNo.
  EXPECT_EQ(bench.manager->AddFriendTool(a, f, 0), kFailed);
  EXPECT_EQ(bench.manager->RemoveFriendTool(a, f), kOk);
  EXPECT_EQ(bench.manager->RemoveFriendTool(a, f), kNo);
  EXPECT_EQ(bench.manager->RemoveFriendTool(nullptr, f), kInvalidArg);
}

TEST(IToolManagerFriends, RemovedToolLosesItsFriendLinksAndTheirHold) {
  TBench bench;
  int destroyed = 0;
  auto* tool = new TProbeTool(nullptr, &destroyed);
  bench.registry->AddTool(tool, -1);
  TRecordingFriend* f = bench.Friend("friend");
  bench.manager->AddFriendTool(tool, f, 0);
  EXPECT_EQ(tool->GetRefCount(), 2u);  // the registry and the friend link
  // Removing the tool drops both holds, 2 to 0. Reaching 0 does not destroy it, since it is still
  // read and then freed by StdClassFree below.
  bench.registry->RemoveTool(tool);
  EXPECT_EQ(tool->GetRefCount(), 0u);
  Fundal::StdClassFree(tool);
  EXPECT_EQ(destroyed, 1);
}

TEST(IToolManagerDetachTool, RemovingTheActiveToolDeactivatesIt) {
  TBench bench;
  TProbeTool* a = bench.Add("a");
  TRecordingFriend* f = bench.Friend("friend");
  bench.manager->AddFriendTool(a, f, 0);
  bench.manager->ActivateTool(a, 0);
  // The order inside matters: the tool must be deactivated while it still has its manager, because
  // without one its hiding post fails and the request would stay on screen.
  EXPECT_EQ(bench.registry->RemoveTool(a), kOk);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(Active(bench.manager.get()), nullptr);
  EXPECT_EQ(OnScreen(bench), 0u);
  // kNo shows that the friend link went away together with the tool.
  EXPECT_EQ(bench.manager->RemoveFriendTool(a, f), kNo);
  IToolManager* manager = nullptr;
  a->GetToolManager(&manager);
  // The tool forgets the manager as well, so later posts from it answer kFailed.
  EXPECT_EQ(manager, nullptr);
}

TEST(IToolManagerSetToolRegistry, NullDeactivatesDropsFriendsAndUnlinks) {
  TBench bench;
  TProbeTool* line = bench.Add("line");
  TProbeTool* zoom = bench.Add("zoom");
  TRecordingFriend* f = bench.Friend("friend");
  bench.manager->AddFriendTool(line, f, 0);
  bench.manager->ActivateTool(line, 0);
  bench.manager->ActivateTool(zoom, 1);
  // One tool is active and one waiting here, and both have to be ended before the link is cut.
  EXPECT_EQ(bench.manager->SetToolRegistry(nullptr), kOk);
  EXPECT_FALSE(line->IsActive());
  EXPECT_FALSE(zoom->IsActive());
  EXPECT_EQ(OnScreen(bench), 0u);
  EXPECT_EQ(bench.manager->RemoveFriendTool(line, f), kNo);
  IToolRegistry* registry = nullptr;
  EXPECT_EQ(bench.manager->GetToolRegistry(&registry), kOk);
  EXPECT_EQ(registry, nullptr);
  // The tool is still in the registry, but this manager no longer manages it.
  EXPECT_EQ(bench.manager->ActivateTool(line, 0), kInvalidArg);
  // Linked again, the tools can be activated.
  EXPECT_EQ(bench.manager->SetToolRegistry(bench.registry.get()), kOk);
  // The tools need not be added again, since the registry kept them while it was unlinked.
  EXPECT_EQ(bench.manager->ActivateTool(line, 0), kOk);
}

TEST(IToolManagerSetToolRegistry, RegistryOfAnotherManagerIsRefused) {
  TBench bench;
  TBench other;
  // A registry belongs to one manager at a time. The refusal also leaves the bench's own registry
  // in place, as checked below.
  EXPECT_EQ(bench.manager->SetToolRegistry(other.registry.get()), kFailed);
  IToolRegistry* registry = nullptr;
  bench.manager->GetToolRegistry(&registry);
  EXPECT_EQ(registry, bench.registry.get());
  // Gives back the reference that GetToolRegistry handed out.
  registry->Release();
}

}  // namespace
}  // namespace Gestra::testing
