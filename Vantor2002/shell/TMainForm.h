// The main window: an MDI frame titled with AppGlobals' AppTitle, placed from the settings record.
// It owns the process-wide command objects (null until the command manager is wired in) and ends the
// run: its close stores the placement in the settings record and closes the project window, and its
// destruction releases everything in a fixed order, ending with ShutdownApp. Menus, toolbars, docks
// and commands are added by their own code on top of this frame.
//
// Closing (also the quit command): the placement is stored, the project window is asked to close
// (it offers to save the project); the window closes only when afterwards no MDI child and no project
// window is left, otherwise it stays open with the placement kept for the final exit. Closing
// terminates the application and deletes the window.
#pragma once

#include <string>

#include <QMainWindow>
#include <QPointer>

class QMdiArea;

namespace Ordonna {
class ICmdIOTarget;
class ICmdProcessor;
class IRootCmdContext;
} // namespace Ordonna

namespace Vantor {

class TMainForm : public QMainWindow {
public:
  // Placement (Loaded), then the window itself, then FormCreate. Needs AppGlobals.
  TMainForm();
  // The release order: FormDestroy; UnregisterCommands; ShutDownImgIOLib; the root context loses
  // its processor; the processor, the root context and the input/output target are freed in this
  // order; the window leaves the command-line editor; ShutdownApp (hatch registry, settings written
  // back, message loaders). Sets MainForm to null when it is this window.
  ~TMainForm() override;

  QMdiArea* MDIClient() const { return mdiClient_; }

  // When a project window exists: disables this window, closes the project window (`askUser`: its own
  // closing, with the save question; a project window deletes itself when it accepts) or deletes it
  // at once, processes pending events and deletions and enables this window again. True when no
  // project window is left; an exception is shown and answers false.
  bool CloseAllWindows(bool askUser);

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // Placement: the stored rectangle when it is larger than 400 x 300 and both corners lie on the
  // screen, else the designed 768 x 590 centred on the screen; maximized when stored so.
  void Loaded();
  void FormCreate();
  bool FormCloseQuery();
  bool FormClose();
  void FormDestroy();
  void UnregisterCommands();
  void ShutDownImgIOLib();
  void DetachFromCmdEditor();

  QMdiArea* mdiClient_ = nullptr;
};

// The main window while it exists.
extern TMainForm* MainForm;
// The project window, null when there is none (it becomes null by itself when the window goes).
extern QPointer<QWidget> ProjectForm;
// The application's command processor, root command context and command input/output target, owned
// by the main window; null until the command manager is wired in.
extern Ordonna::ICmdProcessor* AppCmdProcessor;
extern Ordonna::IRootCmdContext* AppRootCmdCtx;
extern Ordonna::ICmdIOTarget* AppCmdIOTarget;

// Static objects of the main window's unit, made before the main window and dropped after it.
extern std::string savePrjFilter;
extern std::string savePrjDefExt;
extern std::string MainForm_Text;
extern std::string CmdBaseDir;
void CreateMainFormStatics();
void DestroyMainFormStatics();

} // namespace Vantor
