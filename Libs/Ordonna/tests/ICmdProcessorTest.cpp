#include "Ordonna/ICmdProcessorImp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Ordonna/testing/TCmdRig.h"
#include "Ordonna/testing/TMessageBoxRecorder.h"

namespace Ordonna {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using OrdonnaTesting::TCallLog;
using OrdonnaTesting::TCmdHandlerScript;
using OrdonnaTesting::TCmdRig;
using OrdonnaTesting::TRecordingCmdContext;

// The command manager as the program wires it, with one window; everything logs into `log`, so a
// test sees prompts, protocol calls, frees and context notices in the order they happened.
class ProcessorTest : public testing::Test {
protected:
  ProcessorTest() : rig(".", &log), window(rig.AddWindow()) {}

  // A script of its own for a command; handlers made from it count into `live`.
  TCmdHandlerScript* Script(uint32_t startState = kCmdRunning, bool allowTransparent = false) {
    scripts.push_back(std::make_unique<TCmdHandlerScript>());
    TCmdHandlerScript* s = scripts.back().get();
    s->log = &log;
    s->liveHandlers = &live;
    s->startState = startState;
    s->allowTransparent = allowTransparent;
    return s;
  }
  uint16_t Register(ICmdContext* ctx, const char* definition, TCmdHandlerScript* script, bool keepAlive = false) {
    const uint16_t id = rig.Register(ctx, definition, script, keepAlive);
    EXPECT_NE(id, 0) << definition;
    return id;
  }
  // What was logged since the last call.
  TCallLog Logged() { return std::exchange(log, {}); }
  bool Waits(ICmdContext* ctx) { return ctx->CanPopCmdHandler() == kOk; }

  TCallLog log;
  int live = 0;
  std::vector<std::unique_ptr<TCmdHandlerScript>> scripts;
  TCmdRig rig;
  TRecordingCmdContext* window;
};

// -- Typed lines ----------------------------------------------------------------------------

TEST_F(ProcessorTest, AnEmptyLineWithoutALastCommandShowsTheIdlePrompt) {
  EXPECT_EQ(rig.Type(""), kNo);
  EXPECT_EQ(Logged(), TCallLog{"ShowIdlePrompt"});
  EXPECT_EQ(rig.processor->HandleUserInput(nullptr), kInvalidArg);
}

TEST_F(ProcessorTest, AnEmptyLineEchoesAndRepeatsTheLastCommand) {
  Register(rig.root, "_ver;v;;;V;", Script(kCmdFinished));
  EXPECT_EQ(rig.Type("V"), kOk);
  EXPECT_EQ(Logged(), (TCallLog{"_ver:Start", "ShowIdlePrompt", "_ver:Freed"}));
  EXPECT_EQ(rig.Type(""), kOk);
  EXPECT_EQ(Logged(), (TCallLog{"PrintLine(V)", "_ver:Start", "ShowIdlePrompt", "_ver:Freed"}));
}

TEST_F(ProcessorTest, LinesGoToTheRunningHandlerAndLeaveTheRepeatBufferAlone) {
  window->Activate();
  Register(window, "_line;l;;;L;", Script());
  rig.Type("l");
  rig.Type("'10,20");
  EXPECT_EQ(Logged(), (TCallLog{"_line:Start", "_line:Input('10,20)"}));
  rig.Type("end");
  EXPECT_EQ(Logged(), (TCallLog{"_line:Input(end)", "_line:Terminate", "_line:Freed", "ShowIdlePrompt",
                                "Ended(_line|0)"}));
  rig.Type("");
  EXPECT_EQ(Logged(), (TCallLog{"PrintLine(l)", "_line:Start"}));
}

TEST_F(ProcessorTest, TheRepeatBufferKeeps767Bytes) {
  rig.Type(std::string(1000, 'x').c_str());
  EXPECT_EQ(Logged(), (TCallLog{"PrintStdMsg(1|" + std::string(1000, 'x') + ")", "ShowIdlePrompt"}));
  rig.Type("");
  const std::string kept(767, 'x');
  EXPECT_EQ(Logged(), (TCallLog{"PrintLine(" + kept + ")", "PrintStdMsg(1|" + kept + ")", "ShowIdlePrompt"}));
}

TEST_F(ProcessorTest, AnUnknownNameIsReportedWithoutItsApostrophe) {
  EXPECT_EQ(rig.Type("'nosuch"), kOk);
  EXPECT_EQ(Logged(), (TCallLog{"PrintStdMsg(1|nosuch)", "ShowIdlePrompt"}));
}

// -- Starting ------------------------------------------------------------------------------------

TEST_F(ProcessorTest, StartStatesDecideHowARunEnds) {
  struct Case {
    uint32_t state;
    TCallLog logged;
    int live;
  };
  const Case cases[] = {
      {kCmdFinished, {"_c:Start", "ShowIdlePrompt", "Ended(_c|0)", "_c:Freed"}, 0},
      {kCmdRunning, {"_c:Start"}, 1},
      {kCmdFailed, {"_c:Start", "PrintStdMsg(2|_c)", "ShowIdlePrompt", "Ended(_c|0)", "_c:Freed"}, 0},
      {kCmdFinishedToo, {"_c:Start", "ShowIdlePrompt", "Ended(_c|0)", "_c:Freed"}, 0},
      {kCmdRefused, {"_c:Start", "PrintStdMsg(7|_c)", "ShowIdlePrompt", "Ended(_c|0)", "_c:Freed"}, 0},
      {9, {"_c:Start", "PrintStdMsg(2|_c)", "ShowIdlePrompt", "Ended(_c|0)", "_c:Freed"}, 0},
  };
  window->Activate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const uint16_t id = Register(window, "_c;;;;C;", Script(c.state));
    Logged();
    EXPECT_EQ(rig.Type("_c"), kOk);
    EXPECT_EQ(Logged(), c.logged);
    EXPECT_EQ(live, c.live);
    rig.processor->DoCancel(0);
    window->UnregisterCmd(id);
  }
}

// A start that fails or is refused names the command by its second name, the one the command tables give
// in the user's language (the first is the same in every language: "_line" showed where "linea" was
// typed); a command without one by its first.
TEST_F(ProcessorTest, AStartThatFailsNamesTheCommandByItsSecondName) {
  struct Case {
    const char* definition;
    const char* typed;
    uint32_t state;
    const char* said;
  };
  const Case cases[] = {{"_c;_c1;linea;li;C;", "li", kCmdFailed, "PrintStdMsg(2|linea)"},
                        {"_c;_c1;linea;li;C;", "_c", kCmdRefused, "PrintStdMsg(7|linea)"},
                        {"_c;_c1;;;C;", "_c1", kCmdFailed, "PrintStdMsg(2|_c)"}};
  window->Activate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    const uint16_t id = Register(window, c.definition, Script(c.state));
    Logged();
    rig.Type(c.typed);
    const TCallLog logged = Logged();
    EXPECT_NE(std::find(logged.begin(), logged.end(), c.said), logged.end());
    window->UnregisterCmd(id);
  }
}

TEST_F(ProcessorTest, AKeptAliveHandlerThatFinishesAtOnceIsNotFreed) {
  window->Activate();
  Register(window, "_k;;;;K;", Script(kCmdFinished), /*keepAlive=*/true);
  for (int run = 0; run < 2; ++run) {
    rig.Type("_k");
    EXPECT_EQ(Logged(), (TCallLog{"_k:Start", "ShowIdlePrompt", "Ended(_k|0)"}));
    EXPECT_EQ(live, 1);
  }
}

TEST_F(ProcessorTest, AFactoryWithoutHandlerFailsTheStartWithOutOfMemory) {
  TCmdHandlerScript* script = Script();
  script->factoryFails = true;
  window->Activate();
  const uint16_t id = Register(window, "_n;;;;N;", script);
  EXPECT_EQ(rig.Type("_n"), kOk); // a typed command answers kOk whatever ran
  EXPECT_EQ(Logged(), (TCallLog{"PrintStdMsg(2|_n)", "ShowIdlePrompt"}));
  TCmdCtxRegEntry entry{};
  std::strcpy(entry.name1, "_n");
  entry.cmdID = id;
  entry.createHandler = OrdonnaTesting::TScriptedCmdHandler::CreateHandler;
  entry.userPointer = script;
  EXPECT_EQ(rig.processor->RunCmd(window, &entry), kOutOfMemory);
  EXPECT_EQ(rig.processor->RunCmd(window, nullptr), kInvalidArg);
  EXPECT_EQ(rig.processor->RunCmd(nullptr, &entry), kInvalidArg);
}

TEST_F(ProcessorTest, WithoutARootNothingRuns) {
  Fundal::TOwnedPtr<ICmdProcessorImp> bare(new ICmdProcessorImp());
  EXPECT_EQ(bare->RunCmd("x"), kFailed);
  EXPECT_EQ(bare->RunCmd(nullptr), kInvalidArg);
  TCmdCtxRegEntry entry{};
  EXPECT_EQ(bare->RunCmd(window, &entry), kFailed);
  EXPECT_EQ(bare->DispatchAppCmd(1, nullptr), kNo);
  EXPECT_EQ(bare->ExecAppCmd(1, nullptr), kNotImplemented);
  EXPECT_EQ(bare->CmdCtxActivated(nullptr), kInvalidArg);
  EXPECT_EQ(bare->CmdCtxDeactivated(nullptr), kInvalidArg);
  EXPECT_EQ(bare->KeepAliveCmdHandlerStarted(nullptr), kInvalidArg);
  EXPECT_EQ(bare->CmdHandlerTerminated(nullptr), kInvalidArg);
  EXPECT_EQ(bare->GetIOTarget(nullptr), kInvalidArg);
}

// -- Transparent runs ---------------------------------------------------------------------------

TEST_F(ProcessorTest, AnApostropheWhileNothingRunsRunsTheCommandNormally) {
  window->Activate();
  Register(window, "_a;;;;A;", Script());
  rig.Type("'_a");
  EXPECT_EQ(Logged(), TCallLog{"_a:Start"});
}

TEST_F(ProcessorTest, ACommandOfTheSameContextIsRefusedByTheBaseAndCancelsTheRunningOne) {
  window->Activate();
  Register(window, "_a;;;;A;", Script());
  Register(window, "_b;;;;B;", Script());
  rig.Type("_a");
  Logged();
  rig.processor->RunCmd("'_b");
  EXPECT_EQ(Logged(), (TCallLog{"_a:Terminate", "_a:Freed", "PrintStdMsg(0)", "ShowIdlePrompt", "_b:Start"}));
  EXPECT_EQ(live, 1);
}

TEST_F(ProcessorTest, ATransparentRunSuspendsAndThenResumesTheRunningHandler) {
  window->Activate();
  Register(window, "_a;;;;A;", Script(kCmdRunning, /*allowTransparent=*/true));
  Register(window, "_b;;;;B;", Script());
  rig.Type("_a");
  rig.processor->RunCmd("'_b");
  EXPECT_EQ(Logged(), (TCallLog{"_a:Start", "_b:Start"}));
  EXPECT_TRUE(Waits(window));
  EXPECT_EQ(rig.processor->CmdHandlerRunningTrasparently(), kOk);
  rig.Type("end");
  EXPECT_EQ(Logged(), (TCallLog{"_b:Input(end)", "_b:Terminate", "_b:Freed", "_a:Step", "Ended(_b|1)"}));
  EXPECT_FALSE(Waits(window));
  EXPECT_EQ(rig.processor->CmdHandlerRunningTrasparently(), kNo);
  rig.Type("x");
  EXPECT_EQ(Logged(), TCallLog{"_a:Input(x)"});
}

TEST_F(ProcessorTest, InspectorsTellTheRunningAndTheWaitingHandler) {
  window->Activate();
  const uint16_t a = Register(window, "_a;;;;A;", Script(kCmdRunning, /*allowTransparent=*/true), true);
  const uint16_t b = Register(window, "_b;;;;B;", Script(), true);
  ICmdHandler* first = rig.KeptAlive(window, a);
  ICmdHandler* second = rig.KeptAlive(window, b);
  EXPECT_EQ(rig.processor->ActiveCmdHandler(), nullptr);
  rig.Type("_a");
  EXPECT_EQ(rig.processor->ActiveCmdHandler(), first);
  EXPECT_FALSE(window->IsWaiting(first));
  rig.processor->RunCmd("'_b");
  EXPECT_EQ(rig.processor->ActiveCmdHandler(), second);
  EXPECT_TRUE(window->IsWaiting(first));
  EXPECT_FALSE(window->IsWaiting(second));
}

// A window's command run over the application's: when it ends, the application's command resumes
// from the root, where it waited.
TEST_F(ProcessorTest, ATransparentRunOfAChildContextsCommandResumesFromTheParent) {
  window->Activate();
  Register(rig.root, "_r;;;;R;", Script());
  Register(window, "_w;;;;W;", Script());
  rig.Type("_r");
  rig.processor->RunCmd("'_w");
  EXPECT_EQ(Logged(), (TCallLog{"_r:Start", "_w:Start"}));
  EXPECT_TRUE(Waits(rig.root));
  EXPECT_EQ(rig.processor->CmdHandlerRunningTrasparently(), kOk);
  rig.Type("end");
  EXPECT_EQ(Logged(), (TCallLog{"_w:Input(end)", "_w:Terminate", "_w:Freed", "_r:Step", "Ended(_w|1)"}));
  EXPECT_FALSE(Waits(rig.root));
  rig.Type("x");
  EXPECT_EQ(Logged(), TCallLog{"_r:Input(x)"});
  ICmdContext* active = nullptr;
  rig.processor->GetActiveCmdCtx(&active);
  EXPECT_EQ(active, static_cast<ICmdContext*>(rig.root));
  active->Release();
}

TEST_F(ProcessorTest, CancellingAHandlerRunOverAnotherCancelsBoth) {
  window->Activate();
  Register(window, "_a;;;;A;", Script(kCmdRunning, true));
  Register(window, "_b;;;;B;", Script());
  rig.Type("_a");
  rig.processor->RunCmd("'_b");
  Logged();
  EXPECT_EQ(rig.processor->DoCancel(1), kOk);
  EXPECT_EQ(Logged(), (TCallLog{"_b:Terminate", "_b:Freed", "_a:Terminate", "_a:Freed", "PrintStdMsg(0)",
                                "ShowIdlePrompt"}));
  EXPECT_FALSE(Waits(window));
  rig.Type("x"); // the processor is idle: the line is a command name
  EXPECT_EQ(Logged(), (TCallLog{"PrintStdMsg(1|x)", "ShowIdlePrompt"}));

  Register(rig.root, "_r;;;;R;", Script());
  Register(window, "_w;;;;W;", Script());
  rig.Type("_r");
  rig.processor->RunCmd("'_w");
  Logged();
  rig.processor->DoCancel(0);
  EXPECT_EQ(Logged(), (TCallLog{"_w:Terminate", "_w:Freed", "_r:Terminate", "_r:Freed", "PrintStdMsg(0)",
                                "ShowIdlePrompt"}));
}

TEST_F(ProcessorTest, DoCancelWithNothingRunningOnlyPrompts) {
  EXPECT_EQ(rig.processor->DoCancel(1), kOk);
  EXPECT_EQ(Logged(), TCallLog{"ShowIdlePrompt"});
  EXPECT_EQ(rig.processor->DoCancel(0), kOk);
  EXPECT_EQ(Logged(), TCallLog{});
}

// -- Window switches ------------------------------------------------------------------------------

TEST_F(ProcessorTest, SwitchingWindowsSuspendsAndBringsBackTheirHandlersWithoutPrompts) {
  TRecordingCmdContext* other = rig.AddWindow();
  Register(window, "_a;;;;A;", Script());
  Register(other, "_b;;;;B;", Script());
  window->Activate();
  rig.Type("_a");
  other->Activate();
  EXPECT_TRUE(Waits(window));
  rig.Type("_b");
  EXPECT_EQ(Logged(), (TCallLog{"_a:Start", "_b:Start"}));
  for (int round = 0; round < 2; ++round) {
    window->Activate();
    EXPECT_TRUE(Waits(other));
    EXPECT_FALSE(Waits(window));
    rig.Type("x");
    other->Activate();
    EXPECT_TRUE(Waits(window));
    EXPECT_FALSE(Waits(other));
    rig.Type("y");
    EXPECT_EQ(Logged(), (TCallLog{"_a:Input(x)", "_b:Input(y)"}));
  }
}

// An application command that opens a window ends inside its start while the window's context
// takes over: it must end there, not wait to take the input after the next command.
TEST_F(ProcessorTest, ACommandEndingAfterItsStartActivatedAWindowDoesNotWaitOn) {
  TCmdHandlerScript* open = Script(kCmdFinished);
  open->onStart = [this] { window->Activate(); };
  Register(rig.root, "_open;;;;O;", open);
  Register(rig.root, "_save;;;;S;", Script(kCmdFinished));
  Register(rig.root, "_r;;;;R;", Script());
  rig.Type("_open");
  EXPECT_FALSE(Waits(rig.root));
  EXPECT_EQ(live, 0);
  rig.Type("_save");
  rig.Type("_r");
  Logged();
  rig.Type("x");
  EXPECT_EQ(Logged(), TCallLog{"_r:Input(x)"});
}

// The application's command goes on running when a window is left: losing it would leak it.
TEST_F(ProcessorTest, LeavingAWindowKeepsTheApplicationsRunningCommand) {
  window->Activate();
  Register(rig.root, "_r;;;;R;", Script());
  rig.Type("_r");
  window->Deactivate();
  rig.Type("x");
  EXPECT_EQ(Logged(), (TCallLog{"_r:Start", "_r:Input(x)"}));
}

// -- Kept-alive handlers ----------------------------------------------------------------------------

TEST_F(ProcessorTest, AKeptAliveHandlerStartingItselfSuspendsTheRunningOne) {
  window->Activate();
  Register(window, "_h;;;;H;", Script());
  const uint16_t k = Register(window, "_k;;;;K;", Script(), /*keepAlive=*/true);
  rig.KeptAlive(window, k)->StartItself(); // nothing runs: the name is echoed
  EXPECT_EQ(Logged(), (TCallLog{"_k:Start", "ShowPrompt()", "PrintLine(_k)"}));
  rig.Type("end");
  Logged();
  rig.Type("_h");
  rig.KeptAlive(window, k)->StartItself();
  EXPECT_EQ(Logged(), (TCallLog{"_h:Start", "_k:Start", "ShowPrompt()", "PrintStdMsg(5|_k)"}));
  rig.Type("end");
  EXPECT_EQ(Logged(), (TCallLog{"_k:Input(end)", "_k:Terminate", "_h:Step", "Ended(_k|1)"}));
  EXPECT_EQ(live, 2);
  rig.Type("x");
  EXPECT_EQ(Logged(), TCallLog{"_h:Input(x)"});
}

// A command's first name is the program's own ("_zoomin"); the user knows it by its second, which the
// command tables give in the language in use.
TEST_F(ProcessorTest, AKeptAliveHandlerStartingItselfIsEchoedByItsShownName) {
  window->Activate();
  Register(window, "_h;;;;H;", Script());
  const uint16_t k = Register(window, "_zoomin;_zi;ingrandisci;ing;K;", Script(), /*keepAlive=*/true);
  rig.KeptAlive(window, k)->StartItself();
  EXPECT_EQ(Logged(), (TCallLog{"_zoomin:Start", "ShowPrompt()", "PrintLine(ingrandisci)"}));
  rig.Type("end");
  rig.Type("_h");
  Logged();
  rig.KeptAlive(window, k)->StartItself();
  EXPECT_EQ(Logged(), (TCallLog{"_zoomin:Start", "ShowPrompt()", "PrintStdMsg(5|ingrandisci)"}));
}

TEST_F(ProcessorTest, AKeptAliveHandlerRunAgainWhileWaitingLeavesItsStack) {
  window->Activate();
  const uint16_t k = Register(window, "_k;;;;K;", Script(kCmdRunning, true), /*keepAlive=*/true);
  Register(window, "_z;;;;Z;", Script());
  rig.Type("_k");
  rig.processor->RunCmd("'_z");
  EXPECT_TRUE(Waits(window));
  rig.KeptAlive(window, k)->StartItself();
  EXPECT_EQ(Logged(), (TCallLog{"_k:Start", "_z:Start", "_k:Start", "ShowPrompt()", "PrintStdMsg(5|_k)"}));
  rig.Type("end"); // _k ends: _z, which it suspended, comes back
  EXPECT_EQ(Logged(), (TCallLog{"_k:Input(end)", "_k:Terminate", "_z:Step", "Ended(_k|1)"}));
  rig.Type("end"); // _z ends: _k does not come back a second time
  EXPECT_EQ(Logged(), (TCallLog{"_z:Input(end)", "_z:Terminate", "_z:Freed", "ShowIdlePrompt", "Ended(_z|0)"}));
  EXPECT_FALSE(Waits(window));

  // Typed again while it waits under another command: it leaves its stack and runs once.
  rig.Type("_k");
  rig.processor->RunCmd("'_z");
  rig.processor->DoCancel(0);
  Logged();
  rig.Type("_k");
  rig.processor->RunCmd("'_z");
  TCmdCtxRegEntry entry{};
  rig.KeptAlive(window, k)->GetCmdEntry(&entry);
  entry.keptAliveHandler = rig.KeptAlive(window, k);
  EXPECT_EQ(rig.processor->RunCmd(window, &entry), kOk); // cancels _z and _k, then starts _k
  EXPECT_FALSE(Waits(window));
  EXPECT_EQ(live, 1);
}

// A suspended handler that ends on its own (its tool was deactivated, say) leaves its stack; the
// running handler goes on untouched.
TEST_F(ProcessorTest, ASuspendedHandlerThatEndsLeavesItsStackAndTheRunningOneGoesOn) {
  window->Activate();
  const uint16_t k = Register(window, "_k;;;;K;", Script(kCmdRunning, true), /*keepAlive=*/true);
  Register(window, "_z;;;;Z;", Script());
  rig.Type("_k");
  rig.processor->RunCmd("'_z");
  Logged();
  rig.KeptAlive(window, k)->Terminate();
  EXPECT_EQ(Logged(), (TCallLog{"_k:Terminate", "Ended(_k|1)"}));
  EXPECT_FALSE(Waits(window));
  rig.Type("x");
  rig.Type("end");
  EXPECT_EQ(Logged(), (TCallLog{"_z:Input(x)", "_z:Input(end)", "_z:Terminate", "_z:Freed", "ShowIdlePrompt",
                                "Ended(_z|0)"}));
  EXPECT_EQ(live, 1);
}

// A window's kept-alive handler started from its tool over the application's running command: when
// it ends, the application's command resumes from the root.
TEST_F(ProcessorTest, AKeptAliveHandlerStartedOverTheApplicationsCommandResumesIt) {
  window->Activate();
  Register(rig.root, "_r;;;;R;", Script());
  const uint16_t k = Register(window, "_k;;;;K;", Script(), /*keepAlive=*/true);
  rig.Type("_r");
  rig.KeptAlive(window, k)->StartItself();
  EXPECT_EQ(Logged(), (TCallLog{"_r:Start", "_k:Start", "ShowPrompt()", "PrintStdMsg(5|_k)"}));
  rig.Type("end");
  EXPECT_EQ(Logged(), (TCallLog{"_k:Input(end)", "_k:Terminate", "_r:Step", "Ended(_k|1)"}));
  rig.Type("x");
  EXPECT_EQ(Logged(), TCallLog{"_r:Input(x)"});
}

TEST_F(ProcessorTest, PopCmdHandlerWarnsAboutAHandlerNotWaiting) {
  window->Activate();
  const uint16_t k = Register(window, "_k;;;;K;", Script(), /*keepAlive=*/true);
  OrdonnaTesting::TMessageBoxRecorder boxes;
  EXPECT_EQ(rig.processor->PopCmdHandler(rig.KeptAlive(window, k)), kNo);
  EXPECT_EQ(boxes.Texts(),
            std::vector<std::string>{"[ICmdProcessorImp::PopCmdHandler()]\n\nWarning: command handler not in queue!"});
  EXPECT_EQ(rig.processor->PopCmdHandler(nullptr), kNo); // nothing waits: no warning for "any"
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

// -- Ends of contexts and of the processor ---------------------------------------------------------

TEST_F(ProcessorTest, ClosingAWindowEndsItsRunningAndWaitingHandlers) {
  window->Activate();
  Register(window, "_a;;;;A;", Script(kCmdRunning, true));
  Register(window, "_b;;;;B;", Script());
  Register(window, "_k;;;;K;", Script(), /*keepAlive=*/true);
  rig.Type("_a");
  rig.processor->RunCmd("'_b");
  Logged();
  rig.CloseWindow(window);
  EXPECT_EQ(live, 0);
  const TCallLog logged = Logged();
  for (const char* freed : {"_a:Freed", "_b:Freed", "_k:Freed"}) {
    EXPECT_NE(std::find(logged.begin(), logged.end(), freed), logged.end()) << freed;
  }
  ICmdContext* active = reinterpret_cast<ICmdContext*>(0x1);
  rig.processor->GetActiveCmdCtx(&active);
  EXPECT_EQ(active, nullptr);
  rig.Type("_a");
  EXPECT_EQ(Logged(), (TCallLog{"PrintStdMsg(1|_a)", "ShowIdlePrompt"}));
}

// A context below a window is not reported to the processor when it is deactivated: its own end
// still aborts the handler it runs and makes the processor forget it.
TEST_F(ProcessorTest, ClosingAnInnerContextAbortsItsRunningHandler) {
  auto* inner = new TRecordingCmdContext(&log);
  inner->SetSuperCtx(window);
  inner->Activate();
  Register(inner, "_i;;;;I;", Script());
  rig.Type("_i");
  Logged();
  window->RemoveChildCtx(inner);
  Fundal::StdClassFree(inner);
  EXPECT_EQ(Logged(), (TCallLog{"_i:Terminate", "_i:Freed", "ShowIdlePrompt"}));
  ICmdContext* active = reinterpret_cast<ICmdContext*>(0x1);
  rig.processor->GetActiveCmdCtx(&active);
  EXPECT_EQ(active, nullptr);
  EXPECT_EQ(rig.Type("x"), kOk);
}

// The program frees its processor before its windows: every handler still running or waiting is
// ended by then, so none reports to the freed processor later.
TEST_F(ProcessorTest, FreeingTheProcessorFirstEndsEveryHandler) {
  window->Activate();
  Register(window, "_a;;;;A;", Script(kCmdRunning, true));
  Register(window, "_b;;;;B;", Script());
  Register(window, "_k;;;;K;", Script(), /*keepAlive=*/true);
  Register(rig.root, "_r;;;;R;", Script(kCmdRunning, true));
  TRecordingCmdContext* other = rig.AddWindow();
  Register(other, "_o;;;;O;", Script());
  other->Activate();
  rig.Type("_o");
  window->Activate(); // _o waits in the other window
  rig.Type("_r");
  rig.processor->RunCmd("'_a");
  rig.processor->RunCmd("'_b");
  EXPECT_EQ(live, 5);
  rig.root->SetCmdProcessor(nullptr);
  Fundal::StdClassFree(rig.processor);
  rig.processor = nullptr;
  EXPECT_EQ(live, 1); // the kept-alive handler stays with its registration
}

// -- Messages --------------------------------------------------------------------------------------

int32_t FillWithId(uint32_t id, char* buffer, uint32_t size) {
  if (id == 0) return 0;
  if (id == 2) {
    std::memset(buffer, 'z', size); // no terminator
    return 1;
  }
  std::snprintf(buffer, size, "message %u", id);
  return 1;
}

TEST_F(ProcessorTest, GetMsgAsksTheMessageProcedure) {
  char buffer[16] = "junk";
  EXPECT_EQ(rig.processor->GetMsg(110, buffer, sizeof buffer), kFailed);
  EXPECT_STREQ(buffer, "");
  int user = 0;
  EXPECT_EQ(rig.processor->SetGetMsgProc(FillWithId, &user), kOk);
  EXPECT_EQ(rig.processor->GetMsg(110, buffer, sizeof buffer), kOk);
  EXPECT_STREQ(buffer, "message 110");
  EXPECT_EQ(rig.processor->GetMsg(0, buffer, sizeof buffer), kNo);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(rig.processor->GetMsg(2, buffer, 4), kOk);
  EXPECT_STREQ(buffer, "zzz");
  EXPECT_EQ(rig.processor->GetMsg(110, nullptr, 4), kInvalidArg);
  EXPECT_EQ(rig.processor->GetMsg(110, buffer, 0), kInvalidArg);
  TCmdGetMsgProc proc = nullptr;
  void* stored = nullptr;
  EXPECT_EQ(rig.processor->GetGetMsgProc(&proc, &stored), kOk);
  EXPECT_EQ(proc, &FillWithId);
  EXPECT_EQ(stored, &user);
  EXPECT_EQ(rig.processor->GetGetMsgProc(nullptr, nullptr), kInvalidArg);
}

} // namespace
} // namespace Ordonna
