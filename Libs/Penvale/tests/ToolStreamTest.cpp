// Seeded random event streams into every tool: all event types, short records, all buttons and the
// keys the tools react to, display events in the pairs a window sends, reactivations and owners that
// refuse actions or ask for selection windows. After every event the tool's phase is one of its own,
// every action-done record has the tool's record size, and nothing is left on screen while the show
// counter says the feedback is hidden.
#include "Fundal/ResultCodes.h"
#include "PenvaleFixtures.h"
#include "ToolCatalog.h"

#include <gtest/gtest.h>
#include <random>

namespace Penvale::testing {
namespace {

using GestraTesting::TOwnerCall;

class TStream {
public:
  TStream(const TToolEntry& entry, uint32_t seed)
      : entry_(entry), tool_(entry.make()), bench_(tool_), rng_(seed) {}

  void Run(int events) {
    bench_.Send(Activate());
    for (int i = 0; i < events && !::testing::Test::HasFailure(); ++i) {
      bench_.owner.ClearCalls();
      const std::string what = SendRandom();
      SCOPED_TRACE(::testing::Message() << "event " << i << ": " << what);
      Check();
    }
  }

private:
  int32_t Pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(rng_); }

  // Points on a small grid, so that repeated and too-close points are common.
  TEvent Mouse(TEventKind kind, uint32_t arg) { return {kind, Pick(-3, 3), Pick(-3, 3), arg}; }

  std::string SendRandom() {
    ChangeOwnerAnswers();
    const uint32_t button = static_cast<uint32_t>(Pick(0, 9) < 7 ? 1 : Pick(0, 3));
    switch (Pick(0, 13)) {
      case 0:
      case 1: return Send(Mouse(TEventKind::kPress, button), "press");
      case 2: return Send(Mouse(TEventKind::kRelease, button), "release");
      case 3: return Send(Mouse(TEventKind::kClick, button), "click");
      case 4: return Send(Mouse(TEventKind::kDoubleClick, button), "double click");
      case 5: return Send(Mouse(TEventKind::kMove, 0), "move");
      case 6: return Send(Mouse(TEventKind::kDrag, static_cast<uint32_t>(Pick(0, 3))), "drag");
      case 7: {
        const uint32_t keys[] = {Gestra::kToolKeyEscape, Gestra::kToolKeySpace, Gestra::kToolKeyShift, 'A'};
        return Send(Key(keys[Pick(0, 3)]), "key");
      }
      case 8: {
        // A window redraws around an erase or a paint: the pair comes together.
        const uint32_t first = Pick(0, 1) == 0 ? Gestra::kToolDocBeforeErase : Gestra::kToolDocBeforePaint;
        bench_.Send(Display(first));
        return Send(Display(first + 1), "display pair");
      }
      case 9: return Send(FinishAction(static_cast<uint32_t>(Pick(0, 1))), "finish action");
      case 10: return SendShortRecord();
      case 11: return Send(Display(static_cast<uint32_t>(Pick(4, 9))), "unknown display code");
      case 12:
        if (Pick(0, 4) == 0) return Reactivate();
        return Send(Mouse(TEventKind::kMove, 0), "move");
      default: return Send(Mouse(TEventKind::kPress, 1), "left press");
    }
  }

  std::string Send(const TEvent& event, const char* what) {
    bench_.Send(event);
    return what;
  }

  std::string SendShortRecord() {
    const uint32_t type = static_cast<uint32_t>(Pick(0, Gestra::kToolEventTypeCount - 1));
    std::vector<uint8_t> bytes(Gestra::EventRecordSize(type), 0);
    auto* event = reinterpret_cast<Gestra::ToolEventHdr*>(bytes.data());
    *event = {static_cast<uint32_t>(Pick(sizeof(Gestra::ToolEventHdr), Gestra::EventRecordSize(type) - 1)),
              type};
    const int32_t phase = bench_.Phase();
    EXPECT_EQ(bench_.manager->HandleEvent(event), Fundal::kInvalidArg);
    EXPECT_EQ(bench_.owner.Calls().size(), 0u);
    EXPECT_EQ(bench_.Phase(), phase);
    return "short record";
  }

  std::string Reactivate() {
    bench_.Send(Deactivate());
    // The window clears its preview after tools that leave their feedback to it.
    if (entry_.leavesFeedback) bench_.owner.ClearVisible();
    EXPECT_EQ(bench_.owner.VisibleText(), "") << "left on screen by the deactivation";
    bench_.Send(Activate());
    return "reactivation";
  }

  void ChangeOwnerAnswers() {
    auto& answers = bench_.owner.notificationAnswers;
    const int32_t actionAnswers[] = {Fundal::kOk, Fundal::kNo, Fundal::kFailed};
    answers[Gestra::kToolNotifyActionDone] = actionAnswers[Pick(0, 2)];
    answers[Gestra::kToolNotifyFeedback] = Pick(0, 1);
    const double size = Pick(1, 3);
    bench_.owner.minTrack = {size, size, 0.0};
  }

  void Check() {
    EXPECT_TRUE(entry_.phases.count(bench_.Phase())) << "phase " << bench_.Phase();
    for (const TOwnerCall& call : bench_.owner.Calls()) {
      if (call.kind == TOwnerCall::Kind::kNotification && call.code == Gestra::kToolNotifyActionDone) {
        EXPECT_EQ(call.bytes.size(), entry_.actionSize);
      }
    }
    if (tool_->ShowCount() <= 0) {
      EXPECT_EQ(bench_.owner.VisibleText(), "") << "show counter " << tool_->ShowCount();
    }
  }

  const TToolEntry& entry_;
  ICADToolImp* tool_;
  TToolBench bench_;
  std::mt19937 rng_;
};

TEST(ToolStream, RandomEventsKeepEveryToolConsistent) {
  for (const TToolEntry& entry : ToolCatalog()) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(::testing::Message() << entry.name << " seed " << seed);
      TStream(entry, seed).Run(600);
    }
  }
}

}  // namespace
}  // namespace Penvale::testing
