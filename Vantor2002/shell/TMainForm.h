// The main window: an MDI frame (TDKGUIMainForm) titled with AppGlobals' AppTitle, placed from the
// settings record, with its menus, toolbars, docks and status bar made from its tables
// (MainFormTables.h), every control bound to its command id and every text taken from the application
// messages of the current language. It owns the process-wide command and image I/O objects and ends
// the run: its close stores the placement in the settings record and closes the project window, and
// its destruction writes the toolbar layout and releases everything in a fixed order, ending with
// ShutdownApp.
//
// Closing (also the quit command): the placement is stored, the project window is asked to close
// (it offers to save the project); the window closes only when afterwards no MDI child and no project
// window is left, otherwise it stays open with the placement kept for the final exit. Closing
// terminates the application and deletes the window.
//
// Keys that reach the window itself (no control took them) and its activation run command 1309, which
// moves the focus to the command line.
#pragma once

#include <string>

#include <QPointer>

#include "shell/TDKGUIMainForm.h"

class QFrame;
class TTTFontList;
class QDockWidget;

namespace Ordonna {
class ICmdIOTarget;
class ICmdProcessor;
class IRootCmdContext;
} // namespace Ordonna

namespace Pixora {
class IImgIOExpert;
class IImgIOProvider;
} // namespace Pixora

namespace Vantor {

class TMainForm : public TDKGUIMainForm {
public:
  // Placement (Loaded), then the window itself, then FormCreate. Needs AppGlobals.
  TMainForm();
  // The release order: FormDestroy; UnregisterCommands; ShutDownImgIOLib; the root context loses
  // its processor; the processor, the root context and the input/output target are freed in this
  // order; the window leaves the command-line editor; ShutdownApp (hatch registry, settings written
  // back, message loaders). Sets MainForm to null when it is this window.
  ~TMainForm() override;

  // When a project window exists: disables this window, closes the project window (`askUser`: its own
  // closing, with the save question; a project window deletes itself when it accepts) or deletes it
  // at once, processes pending events and deletions and enables this window again. True when no
  // project window is left; an exception is shown and answers false.
  bool CloseAllWindows(bool askUser);

  // Binds every control of the binding table (this window as owner; the quit item with none);
  // UnregisterCommands removes this window's registrations.
  virtual void RegisterCommands();
  virtual void UnregisterCommands();
  virtual void RegisterCheckableMenuItems() {}
  virtual void UnregisterCheckableMenuItems() {}

  // Every text of the window from the application messages of the current language; the hatch
  // registry rebuilt from "PatRegistry." + language code (no image window may be open: the registry's
  // patterns are gone); the object-property combos refilled, each keeping its position.
  void ApplyLanguage();

  // Starts the image I/O provider and takes its expert (AppImgIOProvider, AppImgIOExpert); when
  // either step fails both stay null and the program runs without image I/O, silently.
  // ShutDownImgIOLib releases the expert and frees the provider; both become null.
  void InitImgIOLib();
  void ShutDownImgIOLib();

  // The splitter drag of the docks: the size of `dock` after its panel moved by `delta` pixels
  // along its axis, or the current size when the change is within the panel's dead band.
  int SplitterDragSize(const QDockWidget& dock, int startSize, int delta) const;

  // The object-property and text toolbars' choices, then the framework's.
  bool ProcessOnClick(uint16_t cmdId) override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Placement: the stored rectangle when it is larger than 400 x 300 and both corners lie on the
  // screen, else the designed 768 x 590 centred on the screen; maximized when stored so.
  void Loaded();
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  bool FormClose();
  void FormDestroy();
  void DetachFromCmdEditor();
  void BuildLanguageMenu();
  void FillObjPropsCombos(bool keepPositions);
  void FillTextToolBar();
  void ConnectHandlers();
  void ListWindowsInMenu();
  void TickVisibleToolBars();
  void PlaceSplitters();
  // The splitter panels' mouse handling (eventFilter).
  bool SplitterEvent(QFrame& panel, QDockWidget& dock, QEvent& event);

  bool formShown_ = false;
  // The splitter drag shared by the three panels: start position on screen and dock size.
  int dragStartPos_ = 0;
  int dragStartSize_ = 0;
  QFrame* dragging_ = nullptr;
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
// The image I/O provider and its expert, null when image I/O could not start (or before the window).
extern Pixora::IImgIOProvider* AppImgIOProvider;
extern Pixora::IImgIOExpert* AppImgIOExpert;

// Static objects of the main window's unit, made before the main window and dropped after it.
extern std::string savePrjFilter;
extern std::string savePrjDefExt;
extern std::string MainForm_Text;
extern std::string CmdBaseDir;
void CreateMainFormStatics();
// The TrueType font catalogue, refilled when the main window is created.
TTTFontList& TTFontList();
void DestroyMainFormStatics();

} // namespace Vantor
