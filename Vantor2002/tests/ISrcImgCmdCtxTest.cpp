/*
 * Checks the command context of a photograph window: the objects and values it answers for by
 * name, its refusal of application commands, clicks simulated from typed points, and typed
 * commands that select tools. Tests that need a window put a recording main form in place, build a
 * rig around it and fetch the context through CtxOf. The typed-command tests go the longer way,
 * from AppCmdProcessor to the tool that becomes active in the window. The simulated click needs
 * its recording owner installed before the rig, because the owner is made along with the form.
 */
#include "imagewindows/ISrcImgCmdCtx.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManager.h"
#include "ImageCmdTableChecks.h"
#include "Ordonna/ICmdHandler.h"
#include "Ordonna/ICmdProcessor.h"
#include "RctfdFormRig.h"
#include "SrcToolRig.h"
#include "TMainFormFixtures.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppMessages.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT3D;
using VantorTesting::ExpectRowsOfWindowTable;
using VantorTesting::FirstName;
using VantorTesting::TFormOverInstall;
using VantorTesting::TRecordingMainForm;
using VantorTesting::TSrcToolRig;

ISrcImgCmdCtx& CtxOf(TSrcToolRig& rig) {
  // The root context is cast to the window's own interface. A function that returns a reference
  // cannot use ASSERT, so a failed cast is reported with EXPECT.
  auto* ctx = Fundal::CastTo<ISrcImgCmdCtx>(rig.form->CmdCtx());
  EXPECT_NE(ctx, nullptr) << "the window makes its context under the root";
  return *ctx;
}

// The window's owner records what it is asked; the program's owner comes back afterwards.
struct TRecordingOwnerInstall {
  // Stays null until a form is made while this object is installed, because the factory fills it
  // in.
  Testing::TRecordingTools* tools = nullptr;
  TRecordingOwnerInstall() {
    SetSrcToolOwnerFactory([this](TSourceImageForm&) { return tools = new Testing::TRecordingTools(); });
  }
  // The factory lambda captures this, so it has to be taken out before the object dies.
  ~TRecordingOwnerInstall() { SetSrcToolOwnerFactory(nullptr); }
};

TEST(SrcImgCmdTable, RowsAreTheWindowTableTheHandlersAreCheckedWith) {
  ExpectRowsOfWindowTable(SrcImgCmdTable(), HandrexTesting::TWindowKind::kSourceImage);
}

// A photograph hands out its tool manager and has no transform; the rectified window's other
// objects are not its own, so the root answers for them.
TEST(ISrcImgCmdCtxQueryInterfaceByName, OnlyTheToolManagerIsTheWindowsObject) {
  TFormOverInstall<TRecordingMainForm> over;
  TSrcToolRig rig;
  ISrcImgCmdCtx& ctx = CtxOf(rig);
  Gestra::IToolManager* manager = nullptr;
  ASSERT_EQ(rig.owner->GetToolManager(&manager), kOk);
  // Takes over the reference GetToolManager handed out, so it is released at the end of the test
  // while manager still serves as the expected value below.
  const auto held = Fundal::TRefPtr<Gestra::IToolManager>::Adopt(manager);
  // kNo marks a name the window knows but has no object for; kNotImplemented marks one it does not
  // handle. Names are matched with case: "RotoTranslation" gets the first answer,
  // "rototranslation" the second.
  const struct {
    const char* name;
    int32_t answer;
    Fundal::IStdInterface* object;
  } cases[] = {
      {"ToolManager", kOk, manager},
      {"RotoTranslation", kNo, nullptr},
      {"rototranslation", kNotImplemented, nullptr},
      {"Drawing", kNotImplemented, nullptr},
      {"Vectors", kNotImplemented, nullptr},
      {"DocumentSettings", kNotImplemented, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a non-null address that is never a valid object here, so a null result proves the
    // call wrote null on refusal.
    Fundal::IStdInterface* out = reinterpret_cast<Fundal::IStdInterface*>(&over);
    EXPECT_EQ(ctx.QueryInterfaceByName(c.name, &out), c.answer);
    EXPECT_EQ(out, c.object);
    // A successful query hands over a reference, which is given back here.
    if (out != nullptr) out->Release();
  }
  Fundal::IStdInterface* out = reinterpret_cast<Fundal::IStdInterface*>(&over);
  EXPECT_EQ(ctx.QueryInterfaceByName(nullptr, &out), kInvalidArg);
  EXPECT_EQ(out, nullptr);
}

TEST(ISrcImgCmdCtxQueryDataValue, TheImageSizeByNameWithoutRegardToCase) {
  TFormOverInstall<TRecordingMainForm> over;
  TSrcToolRig rig;
  ISrcImgCmdCtx& ctx = CtxOf(rig);
  // The value 77 in the refused rows is the preset of the loop below: an unknown name must leave
  // the caller's variable alone.
  const struct {
    const char* name;
    int32_t answer;
    uint32_t value;
  } cases[] = {
      {"ImageWidth", kOk, 400}, {"imagewidth", kOk, 400}, {"IMAGEHEIGHT", kOk, 300},
      {"ImageSize", kNo, 77},   {"Image", kNo, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t value = 77;
    EXPECT_EQ(ctx.QueryDataValue(c.name, &value), c.answer);
    EXPECT_EQ(value, c.value);
  }
  uint32_t value = 0;
  EXPECT_EQ(ctx.QueryDataValue(nullptr, &value), kInvalidArg);
  EXPECT_EQ(ctx.QueryDataValue("ImageWidth", nullptr), kInvalidArg);
}

TEST(ISrcImgCmdCtxDispatchAppCmd, NoApplicationIdIsTheWindowsEitherWay) {
  TFormOverInstall<TRecordingMainForm> over;
  // Command 401 is enabled in the main form, so a refusal cannot be put down to a disabled
  // command.
  over.form->enabled = {401};
  over.form->InvalidateCmdStates(/*now=*/true);
  TSrcToolRig rig;
  // Cleared after the rig is built, so that just the dispatch calls could leave entries.
  over.form->log.clear();
  for (const int32_t direction : {0, 1}) EXPECT_EQ(CtxOf(rig).DispatchAppCmd(401, nullptr, direction), kNo);
  EXPECT_TRUE(over.form->log.empty()) << "nothing climbs to the main window";
}

// Without a transform the typed point is both the image and the world point, whichever the flag.
TEST(ISrcImgCmdCtxSimulateClick, TheTypedPointIsImageAndWorldPoint) {
  TFormOverInstall<TRecordingMainForm> over;
  TRecordingOwnerInstall install;
  // Must come after install: making the form runs the factory that sets install.tools.
  TSrcToolRig rig(/*programOwner=*/false);
  ASSERT_NE(install.tools, nullptr);
  for (const int32_t flag : {0, 1}) {
    SCOPED_TRACE(flag);
    install.tools->clicks.clear();
    // The fractions and the negative y tell truncation from flooring: 10.9 becomes 10 either way,
    // but -20.9 becomes -20 when truncated and -21 when floored.
    const T_POINT3D typed{10.9, -20.9, 5};
    CtxOf(rig).SimulateClick(&typed, flag);
    ASSERT_EQ(install.tools->clicks.size(), 1u);
    Gestra::ToolEventMouseClick click{};
    // The click was recorded as raw bytes, so its size must match before it is copied into the
    // typed record.
    ASSERT_EQ(install.tools->clicks[0].size(), sizeof click);
    std::memcpy(&click, install.tools->clicks[0].data(), sizeof click);
    EXPECT_EQ(click.hdr.type, Gestra::kToolEventMouseClick);
    EXPECT_EQ(click.pt.device.x, 10);
    EXPECT_EQ(click.pt.device.y, -20) << "truncated toward zero";
    EXPECT_EQ(click.pt.logic.x, 10.9);
    EXPECT_EQ(click.pt.logic.y, -20.9);
    EXPECT_EQ(click.pt.real.x, 10.9);
    EXPECT_EQ(click.pt.real.y, -20.9);
    EXPECT_EQ(click.pt.real.z, 5);
  }
  EXPECT_EQ(CtxOf(rig).SimulateClick(nullptr, 1), kInvalidArg);
}

// A typed vanishing-line command drives the window's own tool; its end brings back "_select".
TEST(ISrcImgCmdCtxCommands, ATypedCommandSelectsItsToolAndItsEndSelectsTheSelectTool) {
  TFormOverInstall<TRecordingMainForm> over;
  TSrcToolRig rig;
  // The window must be the active one for typed input to reach its context; the events are
  // processed so that the activation has taken effect before it is checked.
  rig.area->setActiveSubWindow(rig.area->subWindowList().front());
  QApplication::processEvents();
  ISrcImgCmdCtx& ctx = CtxOf(rig);
  ASSERT_EQ(ctx.IsActive(), kOk);
  const std::string name = FirstName(5403);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(AppCmdProcessor->HandleUserInput(name.c_str()), kOk);
  EXPECT_EQ(rig.ActiveName(), "_cadentev");
  Ordonna::TCmdCtxRegEntry entry{};
  Ordonna::ICmdContext* owner = nullptr;
  // The registered entry ties the typed name to the tool: userPointer holds the tool's name,
  // userValue the command number, and keptAliveHandler the handler of the running command.
  ASSERT_EQ(ctx.FindCmd(name.c_str(), &owner, &entry), kOk);
  EXPECT_STREQ(static_cast<const char*>(entry.userPointer), "_cadentev");
  EXPECT_EQ(entry.userValue, 5403u);
  ASSERT_NE(entry.keptAliveHandler, nullptr);
  entry.keptAliveHandler->Terminate();
  EXPECT_EQ(rig.ActiveName(), "_select");
}

// The command line hands Escape to the window itself (not to its paint box): the typed command
// ends there too, so the next typed command is a command and not a wrong point.
TEST(ISrcImgCmdCtxCommands, EscapeSentToTheWindowEndsTheTypedCommand) {
  TFormOverInstall<TRecordingMainForm> over;
  TSrcToolRig rig;
  rig.area->setActiveSubWindow(rig.area->subWindowList().front());
  QApplication::processEvents();
  const std::string name = FirstName(5403);
  ASSERT_EQ(AppCmdProcessor->HandleUserInput(name.c_str()), kOk);
  ASSERT_EQ(rig.ActiveName(), "_cadentev");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the active tool can be read straight away.
  QApplication::sendEvent(rig.form, &escape);
  EXPECT_EQ(rig.ActiveName(), "_select");
  const std::string other = FirstName(5402);
  EXPECT_EQ(AppCmdProcessor->HandleUserInput(other.c_str()), kOk);
  EXPECT_EQ(rig.ActiveName(), "_cadenteh");
}

} // namespace
} // namespace Vantor
