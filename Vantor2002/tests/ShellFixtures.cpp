#include "ShellFixtures.h"

#include "TInstallTree.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessages.h"
#include "shell/StepTrace.h"
#include "shell/TAboutBoxForm_Aurevia.h"
#include "shell/TMainForm.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace VantorTesting {

TLoadedGlobals::TLoadedGlobals(const TInstallTree& tree) { Vantor::LoadGlobals(tree.ExePath()); }

TLoadedGlobals::~TLoadedGlobals() { Vantor::SaveGlobals(); }

TFakeGlobals::TFakeGlobals() : record_("/nowhere/Vantor2002") {
  record_.AppName = Vantor::kAppName;
  record_.AppTitle = "ORTIVEX 2003";
  record_.AppVersion = "ORTIVEX 3.0.2003 B310";
  Vantor::AppGlobals = &record_;
}

TFakeGlobals::~TFakeGlobals() { Vantor::AppGlobals = nullptr; }

TStepRecorder::TStepRecorder() {
  Vantor::SetStepTracer(
      [](const char* step, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(step); },
      &steps_);
}

TStepRecorder::~TStepRecorder() { Vantor::SetStepTracer(nullptr, nullptr); }

void ClickStartupWindowSoon() {
  QTimer::singleShot(0, [] {
    ASSERT_NE(Vantor::StartupWindow, nullptr);
    QTest::mouseClick(Vantor::StartupWindow, Qt::LeftButton, {}, QPoint(20, 200));
  });
}

void ProcessDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void ExpectShellShutDown() {
  EXPECT_EQ(Vantor::AppGlobals, nullptr);
  EXPECT_EQ(Vantor::AppMsgLoader, nullptr);
  EXPECT_EQ(Vantor::CmdTableMsgLoader, nullptr);
  EXPECT_EQ(Vantor::AppHatchRegistry, nullptr);
  EXPECT_EQ(Vantor::MainForm, nullptr);
  EXPECT_EQ(Vantor::StartupWindow, nullptr);
}

} // namespace VantorTesting
