#include "shell/AppLifecycle.h"

#include "Handrex/AppTitle.h"
#include "Win32/MessageBox.h"
#include "shell/AppHatchRegistry.h"
#include "shell/DialogService.h"
#include "shell/PrinterSetup.h"
#include "shell/ScreenCursors.h"
#include "shell/SnapMarkers.h"
#include "shell/StepTrace.h"
#include "shell/TAboutBoxForm_Aurevia.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

#include <exception>

#include <QApplication>

namespace Vantor {

void LoadStartupData(const std::string& exePath) {
  TraceStep("LoadGlobals");
  LoadGlobals(exePath);
  Handrex::SetAppTitle(AppGlobals->AppTitle.c_str());
  QGuiApplication::setApplicationDisplayName(QString::fromStdString(AppGlobals->AppTitle));
  TraceStep("LoadSnapMarkerBitmaps");
  LoadSnapMarkerBitmaps();
  TraceStep("BuildHatchRegistry");
  BuildHatchRegistry(nullptr);
}

void ShutdownApp() {
  TraceStep("ShutdownApp");
  TraceStep("FreeHatchRegistry");
  FreeHatchRegistry();
  TraceStep("SaveGlobals");
  SaveGlobals();
}

void StartProgram(const std::string& exePath) {
  StartupDeadline = {};
  LoadStartupData(exePath);
  ShowStartupWindow();
  CreateMainFormStatics();
  TraceStep("LoadCustomCursors");
  LoadCustomCursors();
  TraceStep("CreateMainForm");
  auto* mainForm = new TMainForm;
  TraceStep("ShowMainForm");
  mainForm->show();
  // No window manager keeps a window on top for us everywhere: the start-up window stays in front of
  // the main window it introduces.
  if (StartupWindow != nullptr) StartupWindow->raise();
}

void FinishProgram() {
  TraceStep("FinishProgram");
  if (MainForm != nullptr)
    delete MainForm;
  else if (AppGlobals != nullptr)
    ShutdownApp();
  delete StartupWindow;
  DestroyMainFormStatics();
  TraceStep("FreeCustomCursors");
  FreeCustomCursors();
  FreeCurrentPrinter();
}

int RunProgram(QApplication& application, const std::string& exePath) {
  try {
    StartProgram(exePath);
    application.exec();
  } catch (const std::exception& caught) {
    Dialogs().MessageBox(caught.what(), "", Win32::MB_OK | Win32::MB_ICONERROR);
  } catch (...) {
    Dialogs().MessageBox("", "", Win32::MB_OK | Win32::MB_ICONERROR);
  }
  FinishProgram();
  return 0;
}

} // namespace Vantor
