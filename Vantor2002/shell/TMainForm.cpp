#include "shell/TMainForm.h"

#include "Fundal/IStdInterface.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/ICmdProcessor.h"
#include "Ordonna/IRootCmdContext.h"
#include "shell/AppLifecycle.h"
#include "shell/ExceptionBox.h"
#include "shell/StepTrace.h"
#include "shell/VantorGlobals.h"

#include <cstdint>
#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

namespace Vantor {

TMainForm* MainForm = nullptr;
QPointer<QWidget> ProjectForm;
Ordonna::ICmdProcessor* AppCmdProcessor = nullptr;
Ordonna::IRootCmdContext* AppRootCmdCtx = nullptr;
Ordonna::ICmdIOTarget* AppCmdIOTarget = nullptr;
std::string savePrjFilter;
std::string savePrjDefExt;
std::string MainForm_Text;
std::string CmdBaseDir;

namespace {

constexpr char kClassName[] = "TMainForm";
constexpr QSize kDesignedSize(768, 590);
constexpr QSize kMinimumSize(500, 400);

} // namespace

void CreateMainFormStatics() {
  TraceStep("CreateMainFormStatics");
  savePrjFilter.clear();
  savePrjDefExt.clear();
  MainForm_Text.clear();
  CmdBaseDir.clear();
}

void DestroyMainFormStatics() {
  TraceStep("DestroyMainFormStatics");
  std::string().swap(savePrjFilter);
  std::string().swap(savePrjDefExt);
  std::string().swap(MainForm_Text);
  std::string().swap(CmdBaseDir);
}

TMainForm::TMainForm() {
  setAttribute(Qt::WA_DeleteOnClose);
  RunGuarded(kClassName, "Loaded", [&] { Loaded(); });
  mdiClient_ = new QMdiArea(this);
  setCentralWidget(mdiClient_);
  MainForm = this;
  RunGuarded(kClassName, "FormCreate", [&] { FormCreate(); });
}

TMainForm::~TMainForm() {
  RunGuarded(kClassName, "FormDestroy", [&] { FormDestroy(); });
  RunGuarded(kClassName, "~TMainForm", [&] {
    UnregisterCommands();
    ShutDownImgIOLib();
    TraceStep("FreeCmdObjects");
    if (AppRootCmdCtx != nullptr) AppRootCmdCtx->SetCmdProcessor(nullptr);
    Fundal::StdClassFree(std::exchange(AppCmdProcessor, nullptr));
    Fundal::StdClassFree(std::exchange(AppRootCmdCtx, nullptr));
    Fundal::StdClassFree(std::exchange(AppCmdIOTarget, nullptr));
    DetachFromCmdEditor();
    ShutdownApp();
  });
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::Loaded() {
  TraceStep("Loaded");
  setMinimumSize(kMinimumSize);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QRect designed(QPoint(), kDesignedSize);
  designed.moveCenter(screen.center());
  setGeometry(designed);
  const VantorGlobalsRec& globals = *AppGlobals;
  // 64 bits: the stored numbers are whatever the file says.
  const int64_t width = int64_t{globals.MainWindowX2} + 1 - globals.MainWindowX1;
  const int64_t height = int64_t{globals.MainWindowY2} + 1 - globals.MainWindowY1;
  const QRect onScreen(0, 0, screen.width(), screen.height());
  if (width > 400 && height > 300 && onScreen.contains(globals.MainWindowX1, globals.MainWindowY1) &&
      onScreen.contains(globals.MainWindowX2, globals.MainWindowY2))
    setGeometry(globals.MainWindowX1, globals.MainWindowY1, static_cast<int>(width),
                static_cast<int>(height));
  if (globals.MainWindowMaximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::FormCreate() {
  TraceStep("FormCreate");
  setWindowTitle(QString::fromStdString(AppGlobals->AppTitle));
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool close = false;
  RunGuarded(kClassName, "FormClose", [&] { close = FormCloseQuery() && FormClose(); });
  if (!close) {
    event->ignore();
    return;
  }
  event->accept();
  QCoreApplication::quit();
}

bool TMainForm::FormCloseQuery() {
  TraceStep("FormCloseQuery");
  VantorGlobalsRec& globals = *AppGlobals;
  const QRect placement = geometry();
  globals.MainWindowMaximized = isMaximized();
  globals.MainWindowX1 = placement.left();
  globals.MainWindowY1 = placement.top();
  globals.MainWindowX2 = placement.left() + placement.width() - 1;
  globals.MainWindowY2 = placement.top() + placement.height() - 1;
  CloseAllWindows(/*askUser=*/true);
  return mdiClient_->subWindowList().isEmpty() && ProjectForm.isNull();
}

bool TMainForm::FormClose() {
  TraceStep("FormClose");
  CloseAllWindows(/*askUser=*/false);
  return mdiClient_->subWindowList().isEmpty();
}

bool TMainForm::CloseAllWindows(bool askUser) {
  bool noProjectWindow = false;
  const bool ran = RunGuarded(kClassName, "CloseAllWindows", [&] {
    if (!ProjectForm.isNull()) {
      setEnabled(false);
      if (askUser)
        ProjectForm->close();
      else
        delete ProjectForm.data();
      QCoreApplication::processEvents();
      // A window that accepted its close deletes itself later; it is gone before the answer.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      setEnabled(true);
    }
    noProjectWindow = ProjectForm.isNull();
  });
  if (!ran) setEnabled(true);
  return ran && noProjectWindow;
}

// The steps below are where the toolbar layout, the command registrations, the image I/O provider
// and the command-line editor are released once the main window has them.
void TMainForm::FormDestroy() { TraceStep("FormDestroy"); }

void TMainForm::UnregisterCommands() { TraceStep("UnregisterCommands"); }

void TMainForm::ShutDownImgIOLib() { TraceStep("ShutDownImgIOLib"); }

void TMainForm::DetachFromCmdEditor() { TraceStep("DetachFromCmdEditor"); }

} // namespace Vantor
