// Handlers living through the command manager and real tools in fake image windows: started typed and
// from the tool, suspended by transparent commands and resumed, cancelled, ended and restarted inside
// their own start, ended by their tools, by a toolbar choice that frees them and by closing the window,
// and running without a message list or a tool.
#include "Contara/ITaggedValSetImp.h"
#include "Fundal/ResultCodes.h"
#include "Handrex/AppTitle.h"
#include "Handrex/DrawingCmdHandlers.h"
#include "Handrex/PhotoCmdHandlers.h"
#include "Handrex/TraceCmdHandlers.h"
#include "HandrexFixtures.h"
#include "Ordonna/testing/TMessageBoxRecorder.h"
#include "Ordonna/testing/TRecordingCmdContext.h"
#include "Win32/MessageBox.h"

#include <gtest/gtest.h>

namespace Handrex {
namespace {

using HandrexTesting::TFakeImageWindow;
using HandrexTesting::THandrexRig;

const std::string kTestLists = ORTIVEX_TEST_DATA;

TEST(HandlerLifecycle, TypedLineDrawsThroughItsTool) {
  THandrexRig rig(kCmdsDir, "ENG");
  rig.Open(TWindowKind::kRectifiedImage);
  rig.Journal();
  rig.Type("_line");
  rig.Type("0,0");
  rig.Type("10,0");
  ExpectJournal(rig, {"Select(_v_line)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003",
                      "Click(d=10,0 l=10,0 r=10,0,0|1)", "Done(_v_line|A[0,0 10,0])", "P1001"});
}

// A command of the same window or of the application typed with an apostrophe cannot run over the
// line: the line is cancelled, its window falls back to "_select", and the other command runs.
TEST(HandlerLifecycle, TransparentZoomAndApplicationCommandCancelTheLine) {
  THandrexRig rig(kCmdsDir, "ENG");
  OrdonnaTesting::TCmdHandlerScript script;
  script.log = &rig.log;
  script.startState = Ordonna::kCmdFinished;
  rig.cmd.Register(rig.cmd.root, "_ver;;;;VER.ENG;", &script);
  rig.Open(TWindowKind::kRectifiedImage);
  rig.Type("_line");
  rig.Type("0,0");
  rig.Journal();
  rig.cmd.processor->RunCmd("'_zoomin");
  ExpectJournal(rig, {"S0", "Idle", "Select(_zoomin)", "P2001"}, "'_zoomin");
  rig.Type("_line");
  rig.Type("0,0");
  rig.Journal();
  rig.cmd.processor->RunCmd("'_ver");
  ExpectJournal(rig, {"S0", "Idle", "_ver:Start", "Idle", "_ver:Freed"}, "'_ver");
}

// A command of a context below the window's runs over the line, which waits and prompts again when
// that command ends.
TEST(HandlerLifecycle, ChildContextCommandSuspendsTheLine) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  auto* child = new OrdonnaTesting::TRecordingCmdContext(&rig.log);
  child->SetSuperCtx(window->ctx.get());
  child->Activate();
  OrdonnaTesting::TCmdHandlerScript script;
  script.log = &rig.log;
  rig.cmd.Register(child, "_name;n;;;VER.ENG;", &script);
  rig.Type("_line");
  rig.Type("0,0");
  rig.Journal();
  rig.cmd.processor->RunCmd("'_name");
  rig.Type("end");
  rig.Type("10,0");
  ExpectJournal(
      rig, {"_name:Start", "_name:Input(end)", "_name:Terminate", "_name:Freed", "P1003", "Ended(_name|1)",
            "Click(d=10,0 l=10,0 r=10,0,0|1)", "Done(_v_line|A[0,0 10,0])", "P1001"});
  child->UnregisterAllCmds();
  child->SetSuperCtx(nullptr);
  Fundal::StdClassFree(child);
}

// A toolbar choice while the PN prompt waits deactivates "*dummy*": the handler ends inside its own
// notification and the processor frees it there; nothing of it is touched afterwards.
TEST(HandlerLifecycle, ToolbarChoiceDuringPNPromptFreesTheHandlerSafely) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  rig.Type("_setpn");
  rig.Journal();
  window->owner.SelectToolByName("_v_line");
  rig.Type("0,0");
  ExpectJournal(rig, {"Select(_v_line)", "Idle", "ShowPrompt()", "L(line)", "P1001",
                      "Click(d=0,0 l=0,0 r=0,0,0|1)", "P1003"});
  EXPECT_EQ(window->SettingInt(5), 1);
}

TEST(HandlerLifecycle, ClosingTheWindowEndsItsRunningHandler) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  rig.Type("_line");
  rig.Type("0,0");
  rig.Journal();
  rig.Close(window);
  rig.Type("10,0");
  ExpectJournal(rig, {"Idle", "Select(_select)", "S1(10,0)", "Idle"});
}

TEST(HandlerLifecycle, ClosingTheWindowEndsASuspendedHandler) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  rig.Type("_line");
  rig.Type("0,0");
  window->owner.SelectToolByName("_pan");
  rig.Journal();
  rig.Close(window);
  ExpectJournal(rig, {"P1003", "Idle", "Select(_select)"});
}

// Typed while its tool is still active (a window that does not fall back to "_select" when a command
// ends), the line is ended by the reselection of its tool and started again by the activation inside
// its own start; the pan, chosen again while active, is switched off and its start ends silently.
TEST(HandlerLifecycle, StartEndedOrRestartedInsideToolSelection) {
  const struct {
    const char* command;
    const char* toolAfter;
    Journal journal;
  } cases[] = {
      {"_line",
       "_v_line",
       {"Select(_v_line)", "Idle", "ShowPrompt()", "L(line)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0|1)",
        "P1003"}},
      {"_pan", "", {"Select(_pan)", "Idle", "S1(0,0)", "Idle"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    THandrexRig rig(kCmdsDir, "ENG");
    TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
    window->ctx->selectsAfterCommand = false;
    rig.Type(c.command);
    rig.cmd.processor->DoCancel(0);
    rig.Journal();
    rig.Type(c.command);
    rig.Type("0,0");
    ExpectJournal(rig, c.journal);
    EXPECT_EQ(window->owner.ActiveToolName(), c.toolAfter);
  }
}

// Lists the shipped tables name but that are missing: the handler reports its definition once, under
// the application's title, and runs without prompts; a typed line finds no prompt and clicks nothing.
// The PN handler refuses to start without its list.
TEST(HandlerLifecycle, MissingListsAreReportedAndNothingIsClicked) {
  struct TBox {
    std::string text;
    std::string caption;
  };
  std::vector<TBox> boxes;
  const Win32::TMessageBoxSink previous = Win32::SetMessageBoxSink(
      {[](const char* text, const char* caption, uint32_t, void* user) {
         static_cast<std::vector<TBox>*>(user)->push_back({text, caption != nullptr ? caption : "(none)"});
         return Win32::IDOK;
       },
       &boxes});
  SetAppTitle("Ortivex");
  {
    THandrexRig rig(kTestLists, "TST");
    rig.Open(TWindowKind::kRectifiedImage);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0].text,
        "ICADToolCmdHandler: message file not found!\n\rCmd def. is [_zoomin;_zi;zoomin;zi;ABSENT.TST;].");
    EXPECT_EQ(boxes[0].caption, "Ortivex");
    rig.Journal();
    rig.Type("_zoomin");
    rig.Type("1,2");
    rig.cmd.processor->DoCancel(0);
    rig.Type("_setpn");
    // The refusal names the command as the user knows it: its second name.
    ExpectJournal(rig, {"Select(_zoomin)", "S0", "Idle", "S7(setpn)", "Idle", "Select(_select)"});
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, "ICmdHandler::ParseAnswer(): no active prompt!");
    EXPECT_EQ(
        boxes[2].text,
        "ICADToolCmdHandler: message file not found!\n\rCmd def. is [_setpn;_pn;setpn;pn;MISSING.TST;].");
  }
  SetAppTitle(nullptr);
  Win32::SetMessageBoxSink(previous);
}

// Lists written for the test offer answers the shipped ones do not: I at a line's first step is
// ignored; A in a default-Z prompt is ignored; X in a PN prompt writes -1 as N does; an optical axis
// without message 1002 prints the centre alone.
TEST(HandlerLifecycle, AnswersTheShippedListsDoNotOffer) {
  THandrexRig rig(kTestLists, "TST");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  rig.Journal();
  rig.Type("_line");
  rig.Type("I");
  rig.cmd.processor->DoCancel(0);
  rig.Type("_setzdef");
  rig.Type("A");
  rig.Type("");
  rig.Type("_setpndef");
  rig.Type("X");
  ExpectJournal(rig, {"Select(_v_line)", "P1001", "S0", "Idle", "Select(_setzdef)", "P1000<0>", "Idle",
                      "Select(_select)", "Select(*dummy*)", "P1000+1002", "Idle", "Select(_select)"});
  EXPECT_EQ(window->SettingInt(4), -1);
  TFakeImageWindow* source = rig.Open(TWindowKind::kSourceImage, false, {301, 201});
  rig.Journal();
  rig.Type("_opticalaxis");
  rig.Type("A");
  ExpectJournal(
      rig, {"Select(_opticalaxis)", "P1000", "L(150.500,100.500)",
            "Click(d=150,100 l=150.5,100.5 r=150.5,100.5,0|1)", "Done(_opticalaxis|A[150,100])", "P1000"});
  (void)source;
}

TEST(HandlerLifecycle, OpticalAxisPrintsTheCentreLocaleFree) {
  THandrexRig rig(kCmdsDir, "ENG");
  rig.Open(TWindowKind::kSourceImage, false, {400, 300});
  rig.Type("_opticalaxis");
  rig.log.clear();
  rig.Type("A");
  ASSERT_FALSE(rig.log.empty());
  EXPECT_NE(rig.log.front().find("200.000,150.000"), std::string::npos) << rig.log.front();
}

// A window that does not know the image size: the axis goes to the centre of 100 x 100.
TEST(HandlerLifecycle, OpticalAxisWithoutImageSizeTakesAHundredSquare) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  ASSERT_NE(
      window->RegisterKeptAlive("_axis;;;;OPTAXIS.ENG;", ICHOptAxis::CreateHandler, "*dummy*", rig.processor),
      0);
  rig.Type("_axis");
  rig.Journal();
  rig.Type("A");
  ExpectJournal(rig, {"M1002", "Click(d=50,50 l=50,50 r=50,50,0|1)", "Done(*dummy*|A[50,50])", "P1000"});
}

// A handler whose tool the window does not have is attached to nothing: its typed start fails.
TEST(HandlerLifecycle, HandlerWithoutToolFailsToStart) {
  THandrexRig rig(kCmdsDir, "ENG");
  TFakeImageWindow* window = rig.Open(TWindowKind::kSourceImage);
  ASSERT_NE(
      window->RegisterKeptAlive("_noline;;;;LINE.ENG;", ICHLine::CreateHandler, "_v_line", rig.processor), 0);
  rig.Journal();
  rig.Type("_noline");
  ExpectJournal(rig, {"S2(_noline)", "Idle", "Select(_select)"});
}

// The trace handlers no shipped window registers, on tools of a rectified-image window: the manual
// trace closes the figure with C and O and deletes with E, upwards through the window's context; the
// area trace steps back with Escape.
TEST(HandlerLifecycle, TraceHandlersOnTheWindowsTools) {
  THandrexRig rig(kTestLists, "TST");
  TFakeImageWindow* window = rig.Open(TWindowKind::kRectifiedImage);
  const struct {
    const char* definition;
    Ordonna::TCmdHandlerFactory factory;
    const char* tool;
  } rows[] = {{"_tracem;;;;TRACEM.TST;", ICHTraceManual::CreateHandler, "_v_pline"},
              {"_tracea;;;;TRACEA.TST;", ICHTraceArea::CreateHandler, "_v_square"}};
  for (const auto& row : rows) {
    ASSERT_NE(window->RegisterKeptAlive(row.definition, row.factory, row.tool, rig.processor), 0);
  }
  rig.Journal();
  for (const char* line : {"_tracem", "3,4", "C", "O", "E", "x"}) rig.Type(line);
  rig.cmd.processor->DoCancel(0);
  for (const char* line : {"_tracea", "x", "0,0", "I", "0,0", "10,10"}) rig.Type(line);
  ExpectJournal(rig, {"Select(_v_pline)",
                      "P1000",
                      "Click(d=3,4 l=3,4 r=3,4,0|1)",
                      "P1000",
                      "AppCmd(668)",
                      "CloseFigure",
                      "P1000",
                      "AppCmd(668)",
                      "CloseFigure",
                      "P1000",
                      "AppCmd(207)",
                      "DeleteSelected",
                      "P1000",
                      "M1001",
                      "S13",
                      "P1000",
                      "S0",
                      "Idle",
                      "Select(_v_square)",
                      "P1000",
                      "M1002",
                      "S13",
                      "P1000",
                      "Click(d=0,0 l=0,0 r=0,0,0|1)",
                      "P1001",
                      "ToolKey(_v_square|27)",
                      "P1000",
                      "Click(d=0,0 l=0,0 r=0,0,0|1)",
                      "P1001",
                      "Click(d=10,10 l=10,10 r=10,10,0|1)",
                      "Done(_v_square|A[0,0 10,10])",
                      "P1000"});
}

}  // namespace
}  // namespace Handrex
