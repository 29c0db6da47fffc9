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

#include <map>
#include <stdexcept>

#include <QApplication>
#include <QTimer>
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
