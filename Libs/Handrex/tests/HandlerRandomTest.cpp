// Seeded random use of every handler of both windows: typed lines (answers, numbers far out of range,
// garbage, command names), transparent commands, toolbar picks, mouse events of every button, cancels,
// settings that are not finite, and windows closed in the middle. Under the sanitizers nothing may
// be reported; every click must be finite; and the processor and the handlers must agree on which
// handlers run: a handler runs exactly when it is the processor's running handler or waits on its
// window's stack.
#include "Fundal/ResultCodes.h"
#include "Gestra/IToolRegistry.h"
#include "HandrexFixtures.h"
#include "Ordonna/testing/TMessageBoxRecorder.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Handrex {
namespace {

using HandrexTesting::TFakeImageWindow;
using HandrexTesting::THandrexRig;

class TRandomSession {
 public:
  TRandomSession(uint32_t seed, const char* language) : random_(seed), rig_(kCmdsDir, language) { Reopen(); }

  void Step() {
    const int pick = Uniform(0, 99);
    if (pick < 40)
      rig_.Type(Line().c_str());
    else if (pick < 50)
      rig_.Type(Any(commands_).c_str());
    else if (pick < 55)
      rig_.cmd.processor->RunCmd(("'" + Any(commands_)).c_str());
    else if (pick < 65)
      window_->owner.SelectToolByName(Any(tools_).c_str());
    else if (pick < 90)
      Mouse();
    else if (pick < 94)
      rig_.cmd.processor->DoCancel(Uniform(0, 1));
    else if (pick < 98)
      Setting();
    else
      Reopen();
  }

  // Every click logged since the last check is finite; the processor and the handlers agree.
  void Check() {
    for (const std::string& entry : rig_.log) {
      if (entry.starts_with("Done(")) ++done;
      if (!entry.starts_with("Click(")) continue;
      ++clicks;
      EXPECT_EQ(entry.find("inf"), std::string::npos) << entry;
      EXPECT_EQ(entry.find("nan"), std::string::npos) << entry;
    }
    rig_.log.clear();
    Ordonna::ICmdHandler* active = rig_.cmd.processor->ActiveCmdHandler();
    if (active != nullptr) {
      EXPECT_EQ(active->IsTerminated(), Fundal::kNo);
    }
    struct TAgreement {
      Ordonna::ICmdHandler* active;
      Ordonna::ICmdContextImp* ctx;
    } agreement{active, window_->ctx.get()};
    window_->ctx->EnumCmds(
        [](const Ordonna::TCmdCtxRegEntry* entry, void* user) {
          const auto& a = *static_cast<TAgreement*>(user);
          Ordonna::ICmdHandler* handler = entry->keptAliveHandler;
          if (handler == nullptr) return 0;
          const bool running = handler->IsTerminated() == Fundal::kNo;
          EXPECT_EQ(running, handler == a.active || a.ctx->IsWaiting(handler))
              << Ordonna::FieldText(entry->name1);
          return 0;
        },
        &agreement);
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <class T>
  const T& Any(const std::vector<T>& items) {
    return items[static_cast<size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
  }

  std::string Number() {
    switch (Uniform(0, 5)) {
      case 0:
        return std::to_string(Uniform(-3, 3));
      case 1:
        return std::to_string(Uniform(-500, 500)) + "." + std::to_string(Uniform(0, 99));
      case 2:
        return std::string("1").append(static_cast<size_t>(Uniform(300, 320)),
                                       '0');  // near and past the largest double
      case 3:
        return "-0.0000" + std::to_string(Uniform(1, 9));
      default:
        return std::to_string(Uniform(-60, 60));
    }
  }

  std::string Line() {
    static const std::vector<std::string> kWords = {
        "L", "R", "I",     "D",     "C", "F", "N", "A",  "S",    "X",   "H", "V",   "P",        "Z",     "E",
        "O", "l", "logic", "Reale", "",  " ", "|", "%s", "%n%n", "1e5", ",", "10,", "\x80\xff", "'_line"};
    switch (Uniform(0, 3)) {
      case 0:
        return Any(kWords);
      case 1:
        return Number() + "," + Number();
      case 2:
        return Number() + "," + Number() + "," + Number();
      default:
        return Number();
    }
  }

  void Mouse() {
    static const uint32_t kTypes[] = {Gestra::kToolEventMouseDown, Gestra::kToolEventMouseMove,
                                      Gestra::kToolEventMouseUp};
    const uint32_t type = kTypes[Uniform(0, 2)];
    const uint32_t button = static_cast<uint32_t>(Uniform(0, 3));
    window_->Mouse(type, Uniform(-50, 450) + Uniform(0, 9) / 10.0, Uniform(-50, 350), button);
  }

  void Setting() {
    if (!window_->settings) return;
    static const double kValues[] = {0.0,
                                     1.5,
                                     -2.25,
                                     1e308,
                                     std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
    window_->settings->RepFloatValue(static_cast<uint32_t>(Uniform(1, 3)), kValues[Uniform(0, 5)]);
  }

  void Reopen() {
    if (window_ != nullptr) rig_.Close(window_);
    const bool rectified = Uniform(0, 2) != 0;
    window_ = rig_.Open(rectified ? TWindowKind::kRectifiedImage : TWindowKind::kSourceImage,
                        rectified && Uniform(0, 1) == 1, {static_cast<uint32_t>(Uniform(1, 5000)), 300});
    commands_.clear();
    window_->ctx->EnumCmds(
        [](const Ordonna::TCmdCtxRegEntry* entry, void* user) {
          static_cast<std::vector<std::string>*>(user)->emplace_back(Ordonna::FieldText(entry->name1));
          return 0;
        },
        &commands_);
    tools_.clear();
    Gestra::ITool* tool = nullptr;
    for (uint32_t i = 0; window_->owner.registry->GetToolAt(i, &tool) == Fundal::kOk; ++i) {
      tools_.push_back(HandrexTesting::ToolName(tool));
      tool->Release();
    }
  }

 public:
  int clicks = 0;  // clicks logged
  int done = 0;    // finished tools

 private:
  std::mt19937 random_;
  THandrexRig rig_;
  TFakeImageWindow* window_ = nullptr;
  std::vector<std::string> commands_;
  std::vector<std::string> tools_;
};

TEST(HandlerRandom, SeededSessionsKeepProcessorAndHandlersInAgreement) {
  OrdonnaTesting::TMessageBoxRecorder boxes;  // handlers without a prompt report typed lines in boxes
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TRandomSession session(seed, kLanguages[seed % 2]);
    for (int step = 0; step < 500; ++step) {
      session.Step();
      session.Check();
      if (testing::Test::HasFailure()) return;
    }
    // The session reached the tools: typed points were clicked and tools finished.
    EXPECT_GT(session.clicks, 20);
    EXPECT_GT(session.done, 10);
  }
}

}  // namespace
}  // namespace Handrex
