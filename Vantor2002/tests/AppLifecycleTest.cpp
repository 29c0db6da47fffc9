#include "shell/AppLifecycle.h"

#include "Handrex/AppTitle.h"
#include "Ini/tests/ConfigParser.h"
#include "ShellFixtures.h"
#include "Stripel/IHatchRegistry.h"
#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "Win32/MessageBox.h"
#include "shell/AppHatchRegistry.h"
#include "shell/ScreenCursors.h"
#include "shell/SnapMarkers.h"
#include "shell/StepTrace.h"
#include "shell/TAboutBoxForm_Aurevia.h"
#include "shell/TMainForm.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TInstallTree;

TEST(StartProgram, RunsTheStartUpAndShutDownStepsInOrder) {
  const TInstallTree tree;
  const VantorTesting::TStepRecorder recorder;
  VantorTesting::ClickStartupWindowSoon();
  StartProgram(tree.ExePath());
  ASSERT_NE(MainForm, nullptr);
  EXPECT_TRUE(MainForm->isVisible());
  EXPECT_EQ(MainForm->windowTitle(), "ORTIVEX 2003");
  EXPECT_STREQ(Handrex::AppTitle(), "ORTIVEX 2003");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "ORTIVEX 2003");
  EXPECT_EQ(StartupWindow, nullptr);
  EXPECT_FALSE(SnapMarkerImage(12).isNull());
  EXPECT_EQ(ScreenCursor(19).shape(), Qt::BitmapCursor);
  uint32_t handlers = 0;
  AppHatchRegistry->GetHatchHandlerCount(&handlers);
  EXPECT_EQ(handlers, 1u);

  MainForm->close();
  VantorTesting::ProcessDeferredDeletes();
  EXPECT_EQ(MainForm, nullptr);
  FinishProgram();

  const std::vector<std::string> expected = {
      "LoadGlobals",     "LoadSnapMarkerBitmaps", "BuildHatchRegistry",   "ShowStartupWindow",
      "CreateMainFormStatics", "LoadCustomCursors", "CreateMainForm",   "Loaded",
      "FormCreate",      "InitImgIOLib",          "RegisterCommands",     "CreateAppCmdObjects", "ApplyLanguage",
      "ShowMainForm",    "FormShow",              "FormCloseQuery",       "FormClose",
      "FormDestroy",     "UnregisterCommands",    "ShutDownImgIOLib",     "FreeCmdObjects",
      "DetachFromCmdEditor", "ShutdownApp",       "FreeHatchRegistry",    "SaveGlobals",
      "FinishProgram",   "DestroyMainFormStatics", "FreeCustomCursors"};
  EXPECT_EQ(recorder.Steps(), expected);
  VantorTesting::ExpectShellShutDown();
  EXPECT_EQ(ScreenCursor(19).shape(), Qt::ArrowCursor);
  const auto session = OrtivexTest::ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->at("MainWindowMaximized"), "0");
  EXPECT_EQ(std::stoi(session->at("MainWindowX2")) - std::stoi(session->at("MainWindowX1")), 768 - 1);
  EXPECT_EQ(std::stoi(session->at("MainWindowY2")) - std::stoi(session->at("MainWindowY1")), 590 - 1);
}

// The main window waits disabled for the start-up window at its first idle moment. A click, a key or a
// close request (Alt+F4 through a window manager) that reaches the main window instead, because the
// start-up window lay behind it or the input came early, closes the start-up window: it used to be lost
// and the program waited for a second click.
TEST(StartProgram, TheFirstClickKeyOrCloseOnTheWaitingMainWindowEndsTheStartUpWindow) {
  const std::pair<const char*, std::function<void(QWidget&)>> inputs[] = {
      {"click", [](QWidget& window) { QTest::mouseClick(&window, Qt::LeftButton, {}, window.rect().center()); }},
      {"key", [](QWidget& window) { QTest::keyClick(&window, Qt::Key_A); }},
      {"close", [](QWidget& window) { window.close(); }},
  };
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    const TInstallTree tree;
    StartProgram(tree.ExePath()); // the start-up window's own wait ends after its second
    ASSERT_NE(MainForm, nullptr);
    ASSERT_NE(StartupWindow, nullptr);
    // The first idle moment waits for the start-up window; the input arrives during that wait, and the
    // loop ends once the wait is over (or, failing, after a bound).
    bool aimed = false;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!aimed && MainForm != nullptr && !MainForm->isEnabled()) {
        aimed = true;
        input(*MainForm);
      } else if (aimed && MainForm != nullptr && MainForm->isEnabled()) {
        loop.quit();
      }
    });
    poll.start(10);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    VantorTesting::ProcessDeferredDeletes();
    EXPECT_TRUE(aimed);
    EXPECT_EQ(StartupWindow, nullptr);
    ASSERT_NE(MainForm, nullptr);
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(MainForm->isEnabled());
    MainForm->close();
    VantorTesting::ProcessDeferredDeletes();
    FinishProgram();
  }
}

TEST(RunProgram, AnExceptionFromAStepIsShownAndTheRunStillShutsDown) {
  const TInstallTree tree;
  VantorTesting::TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  SetStepTracer(
      [](const char* step, void*) {
        if (std::string(step) == "CreateMainForm") throw std::runtime_error("the disk went away");
      },
      nullptr);
  VantorTesting::ClickStartupWindowSoon();
  EXPECT_EQ(RunProgram(static_cast<QApplication&>(*QCoreApplication::instance()), tree.ExePath()), 0);
  SetStepTracer(nullptr, nullptr);
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "the disk went away");
  EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
  VantorTesting::ExpectShellShutDown();
  EXPECT_TRUE(OrtivexTest::ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession"));
}

} // namespace
} // namespace Vantor
