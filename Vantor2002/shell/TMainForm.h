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
#include <vector>

#include <QByteArray>
#include <QEvent>

#include <QPointer>

#include "shell/TDKGUIMainForm.h"

class QFrame;
class QKeyEvent;
class TTTFontList;
class QDockWidget;

namespace Ordonna {
class ICmdIOTarget;
class ICmdProcessor;
class IRootCmdContext;
} // namespace Ordonna

namespace VantorLib {
class IVantorProject;
}

namespace Pixora {
class IImgIOExpert;
class IImgIOProvider;
} // namespace Pixora

namespace Vantor {

class TCmdEditorFrameType;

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
  // patterns are gone); the object-property combos refilled, each keeping its position; the project
  // dialogs' filters (the open dialog's, savePrjFilter) in the language.
  void ApplyLanguage();

  // Starts the image I/O provider and takes its expert (AppImgIOProvider, AppImgIOExpert); when
  // either step fails both stay null and the program runs without image I/O, silently.
  // ShutDownImgIOLib releases the expert and frees the provider; both become null.
  void InitImgIOLib();
  void ShutDownImgIOLib();

  // -- Commands of the window itself ---------------------------------------------------------------
  // The shell's enabled ids (file, recent projects, windows by child count, help, languages), a
  // hidden project window's, then the active child's.
  void EnableCommands(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) override;
  // The base, a hidden project window, the window's own ids; every other id goes to the command
  // processor (handled when it answers kOk).
  bool ProcessOnClick(uint16_t cmdId) override;
  // Why the typed command `name` (of id `cmdId`) cannot run now: no project is open, no image window
  // is active, or the active window does not offer it; empty while the id is enabled or the window is
  // busy.
  std::string CmdRefusal(uint16_t cmdId, const std::string& name);
  // The first idle moment keeps the window disabled until the start-up window goes and opens the
  // command line's project (once).
  void AppIdle(bool& done) override;

  void DoCmd_FileNew();
  // `path`, or with an empty path the file chosen in the open dialog (`recentIndex` -1) or the recent
  // project of that index.
  void DoCmd_FileOpen(const std::string& path, int recentIndex);
  // Does nothing: the project window saves its project itself.
  void DoCmd_FileSave(bool /*saveAs*/) {}
  void DoCmd_HelpAbout();
  void DoCmd_HelpOpenHelp();
  // Closes the project's image windows (a window that stays keeps the language), restarts the message
  // loaders in the language of `cmdId`, takes every text again and greets on the command line in it.
  void DoCmd_SwitchLanguage(uint16_t cmdId);
  // Dropped files: one project file replaces the open project, every other file joins the open
  // project as a source image.
  void OnDropFiles(const std::vector<std::string>& paths);
  void UpdateMRUFileListMenu();
  void OnLanguageChanged() { ApplyLanguage(); }

  // The splitter drag of the docks: the size of `dock` after its panel moved by `delta` pixels
  // along its axis, or the current size when the change is within the panel's dead band.
  int SplitterDragSize(const QDockWidget& dock, int startSize, int delta) const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void customEvent(QEvent* event) override;

private:
  // Closes the open project (command 115) and answers whether none is left.
  bool CloseProject();
  // Shows the project dock with the project window's bottom panel, or hides it without a window.
  void ShowProjectDock();
  // Widens `dock` (within its maximum) until the text of every node the project tree shows fits in
  // it; a wider name scrolls. Runs when the project comes and after the tree's nodes change.
  void WidenProjectDockForTree(QDockWidget& dock);
  // The data dock's designed width: the property grid's group captions whole in the name column its
  // divider rule gives it.
  int DesignedTablesWidth() const;
  // Narrows the data dock (not below its minimum) until the image windows' area is kImageAreaMinWidth
  // wide: the data dock gives way to the image windows. Now, or once the docks are laid out.
  void KeepImageArea();
  void KeepImageAreaLater();
  // Shows the command-line dock, a floating one on the screen and raised (the user's F11).
  void BringBackCmdEditor();
  // Moves a floating `dock` whose title bar lies on no screen onto this window's screen, along this
  // window's bottom; a docked one, or one on a screen, stays.
  void KeepFloatingDockOnScreen(QDockWidget& dock) const;
  void TileChildren(bool sideBySide);
  void ArrangeMinimizedChildren();
  void ChooseOrthoMode(uint16_t cmdId);
  // Placement: the stored rectangle when it is larger than 400 x 300 and both corners lie on the
  // screen, else the designed 768 x 590 centred on the screen; maximized when stored so.
  void Loaded();
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  bool FormClose();
  void FormDestroy();
  void DetachFromCmdEditor();
  // A key chord (Alt or Ctrl held) of a bound menu item whose command is disabled: the command line
  // says why the command cannot run (CmdRefusal) and the answer is true; false for any other key.
  bool SayWhyChordRefused(const QKeyEvent& key);
  // Whether `key`, not a character and taken by no control, goes on to the command line of `editor`, as
  // the keys after a character do once the focus followed it there: where the line floats in a window
  // of its own and holds typed text, and neither Alt nor Ctrl is held.
  bool KeysGoOnToLine(const QKeyEvent& key, const TCmdEditorFrameType& editor) const;
  // Runs the command tables' start-up command (the greeting) through the command processor.
  void RunStartupCommand();
  // How many image windows are open in the MDI area; the frame of a closed one, waiting for its
  // deletion, is none.
  int ImageWindowCount() const;
  bool ImageWindowOpen() const { return ImageWindowCount() > 0; }
  void BuildLanguageMenu();
  void FillObjPropsCombos(bool keepPositions);
  void FillTextToolBar();
  void ApplyProjectFilters();
  void ConnectHandlers();
  void ListWindowsInMenu();
  void TickVisibleToolBars();
  void PlaceSplitters();
  // The splitter panels' mouse handling (eventFilter).
  bool SplitterEvent(QFrame& panel, QDockWidget& dock, QEvent& event);

  // About what an image window needs for its read-out: the docks leave the image windows' area this
  // wide when they come or widen.
  static constexpr int kImageAreaMinWidth = 240;

  // The toolbar and dock layout when the window's close was accepted (written at the end), or empty.
  QByteArray layoutAtClose_;
  bool formShown_ = false;
  // The docks' sizes came from the stored layout (not the designed ones).
  bool layoutRestored_ = false;
  bool firstIdle_ = true;
  bool commandLineOpened_ = false;
  // A widening of the project dock waits for the event loop (nodes come in bursts).
  bool widenQueued_ = false;
  // The splitter drag shared by the three panels: start position on screen and dock size.
  int dragStartPos_ = 0;
  int dragStartSize_ = 0;
  QFrame* dragging_ = nullptr;
};

// The main window while it exists.
extern TMainForm* MainForm;
// The project window, null when there is none (it becomes null by itself when the window goes).
extern QPointer<QWidget> ProjectForm;
// Which kind of image window offers a menu command, so that a command refused with no image window
// active names the window to open. The image windows' tables lie above the shell: the program installs
// the answer; without it every command is taken as offered by both.
enum class TImageWindowKind : uint8_t { kEither, kPhoto, kRectified };
extern TImageWindowKind (*ImageWindowOffering)(uint16_t cmdId);
// The application's command processor, root command context and command input/output target, owned
// by the main window; null until the command manager is wired in.
extern Ordonna::ICmdProcessor* AppCmdProcessor;
extern Ordonna::IRootCmdContext* AppRootCmdCtx;
extern Ordonna::ICmdIOTarget* AppCmdIOTarget;
// The image I/O provider and its expert, null when image I/O could not start (or before the window).
extern Pixora::IImgIOProvider* AppImgIOProvider;
extern Pixora::IImgIOExpert* AppImgIOExpert;

// The private event of a language switch, sent to the main window's controls and posted to every MDI
// child: each takes its texts again.
inline const QEvent::Type kLanguageChangedEvent = static_cast<QEvent::Type>(QEvent::User + 19);

// The project file named on the command line (empty: none), opened at the first idle moment.
extern std::string CommandLineProject;
// How the main window makes a new project over the image I/O expert, and recognises a project file.
extern VantorLib::IVantorProject* (*NewAppProject)(Pixora::IImgIOExpert* expert);
extern bool (*IsAppProjectFile)(const std::string& path);
// Rebuilds the main window's recent-project menus (the project window calls it).
void UpdateMRUFileListMenu();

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
