// The main window's own commands: which shell ids are enabled, what the window does with the ids it
// handles, the first idle moment, projects (new, open, recent, dropped), windows, help and languages.
#include "shell/TMainForm.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdProcessor.h"
#include "Toolra/CheckedFormat.h"
#include "Toolra/FileNames.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Toolra/TMRUFileList.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorProjectLoaderImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorProjectRecords.h"
#include "Vcl/SysUtils.h"
#include "Win32/MessageBox.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/MainFormControls.h"
#include "shell/MainFormTables.h"
#include "shell/ObjPropsToolBar.h"
#include "shell/TAboutBoxForm_Aurevia.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TProjectForm.h"
#include "shell/VantorGlobals.h"

namespace Vantor {

namespace {

constexpr char kClassName[] = "TMainForm";
constexpr uint32_t kCurrentPrjVersion = 0x30000;
constexpr int kMaxRecentItems = 10;

enum : uint16_t {
  kCmdFileNew = 101, kCmdFileOpen = 102, kCmdFirstRecent = 103, kCmdLastRecent = 112,
  kCmdFileSave = 113, kCmdFileSaveAs = 114, kCmdFileClose = 115, kCmdQuit = 200,
  kCmdFirstOrtho = 823, kCmdLastOrtho = 827,
  kCmdSelNext = 1301, kCmdSelPrev = 1302, kCmdTileVert = 1303, kCmdTileHorz = 1304, kCmdCascade = 1305,
  kCmdArrangeMin = 1306, kCmdCloseCurrent = 1307, kCmdCloseAll = 1308, kCmdFocusEditor = 1309,
  kCmdDataTabs = 1310, kCmdHideEditor = 1311, kCmdHelp = 1401, kCmdAbout = 1402,
  kCmdFirstLanguage = kLanguageCmdBase + 1, kCmdLastLanguage = kLanguageCmdBase + kMaxLanguageItems,
  kCmdFirstTextStyle = 1601, kCmdLastTextStyle = 1609, kCmdTextStyle = 5111,
};

// The ortho drop-down items whose picture the ortho button takes.
constexpr std::pair<uint16_t, const char*> kOrthoItems[] = {
    {823, "Snap_StdOrthoToolButton"}, {824, "Snap_HOrthoToolButton"}, {825, "Snap_VOrthoToolButton"},
    {826, "Snap_45OrthoToolButton"},  {827, "Snap_5OrthoToolButton"},
};

VantorLib::IVantorProject* NewProjectImp(Pixora::IImgIOExpert* expert) {
  Toolra::TMakeAllocSafe guard;
  auto* project = Toolra::NewNoThrow<VantorLib::IVantorProjectImp>(expert);
  return project;
}

bool IsProjectFile(const std::string& path) { return VantorLib::CheckIsVantorPrjFile(path.c_str()) == 1; }

bool IsJpegFile(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return Vcl::SameText(extension, ".JPG") || Vcl::SameText(extension, ".JPEG") || Vcl::SameText(extension, ".JIF");
}

// A typed command whose id is not enabled: "%s" the command's name (and the active window's title).
constexpr uint32_t kMsgCmdRefusedNoProject = 7040, kMsgCmdRefusedNoImageWindow = 7041, kMsgCmdRefusedInWindow = 7042;
// The same with no image window active, for a command that only a photograph's (rectified image's)
// window offers.
constexpr uint32_t kMsgCmdNeedsRectifiedWindow = 22803, kMsgCmdNeedsPhotoWindow = 22804;
constexpr uint32_t kMsgProjectFileMissing = 22628; // "%s": the whole path of a project file that is not there
// "%s" the new language's name, "%d" the image windows open: whether to close them and switch.
constexpr uint32_t kMsgLanguageClosesWindows = 22800;
constexpr uint32_t kMsgNoRegularFile = 22836;      // a file to open that is a named pipe, a device or a folder
constexpr uint32_t kMsgBackupBeside = 22970;        // "%s": the whole path of a refused project's backup copy
constexpr uint32_t kMsgImagePathTooLong = 23055;  // an image to open as a project whose path no record holds


std::string Message(uint32_t id) { return GetAppMessage(id); }
std::string Message(uint32_t id, const std::string& argument) { return Toolra::FormatChecked(Message(id), {argument}); }

// The line of a refused project file naming the backup copy beside it (the save's), where there is one.
std::string BackupLine(const std::string& file) {
  const std::string backup = Toolra::BackupNameOf(file);
  std::error_code error;
  if (backup.empty() || file == backup || !std::filesystem::is_regular_file(backup, error)) return {};
  return "\n\n" + Message(kMsgBackupBeside, backup);
}

int32_t Box(const std::string& text, uint32_t type) {
  return Win32::MessageBoxA(text.c_str(), AppGlobals->AppTitle.c_str(), type);
}

// The project window as the window this code knows, or null (also for any other window that took the
// place of one).
TProjectForm* Project() { return dynamic_cast<TProjectForm*>(ProjectForm.data()); }

bool ProjectWindowHidden() { return Project() != nullptr && Project()->isHidden(); }

// The width the tree's widest shown node takes from the tree's left edge: its indentation, icon,
// margins and text, as the tree's one column measures it to fit its contents.
int TreeNodesWidth(QTreeWidget& tree) {
  tree.header()->resizeSections(QHeaderView::ResizeToContents);
  return tree.header()->sectionSize(0);
}

void ProcessPendingEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string NoImageWindowRefusal(uint16_t cmdId, const std::string& name) {
  switch (ImageWindowOffering != nullptr ? ImageWindowOffering(cmdId) : TImageWindowKind::kEither) {
  case TImageWindowKind::kPhoto: return Message(kMsgCmdNeedsPhotoWindow, name);
  case TImageWindowKind::kRectified: return Message(kMsgCmdNeedsRectifiedWindow, name);
  case TImageWindowKind::kEither: break;
  }
  return Message(kMsgCmdRefusedNoImageWindow, name);
}

} // namespace

std::string CommandLineProject;
VantorLib::IVantorProject* (*NewAppProject)(Pixora::IImgIOExpert* expert) = &NewProjectImp;
bool (*IsAppProjectFile)(const std::string& path) = &IsProjectFile;

void UpdateMRUFileListMenu() {
  if (MainForm != nullptr) MainForm->UpdateMRUFileListMenu();
}

void TMainForm::EnableCommands(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) {
  const bool project = !ProjectForm.isNull();
  enabled.Add(kCmdFileNew);
  enabled.Add(kCmdFileOpen);
  if (project)
    for (uint16_t id : {kCmdFileSave, kCmdFileSaveAs, kCmdFileClose}) enabled.Add(id);
  enabled.Add(kCmdQuit);
  QMenu& reopen = Control<QMenu>(*this, "FileReopenMenu");
  reopen.menuAction()->setEnabled(!reopen.actions().isEmpty());
  const uint32_t recent = std::min<uint32_t>(AppGlobals->MRUFileList.Count(), kMaxRecentItems);
  for (uint32_t k = 0; k < recent; ++k) enabled.Add(static_cast<uint16_t>(kCmdFirstRecent + k));
  for (const char* name : {"PrjAquireImgCmd", "PrjAquireSelImgSrcCmd"}) Control<QAction>(*this, name).setEnabled(project);
  const qsizetype children = MDIClient()->subWindowList().size();
  if (children > 1)
    for (uint16_t id : {kCmdSelNext, kCmdSelPrev}) enabled.Add(id);
  if (children > 0)
    for (uint16_t id : {kCmdTileVert, kCmdTileHorz, kCmdCascade, kCmdArrangeMin, kCmdCloseAll, kCmdCloseCurrent})
      enabled.Add(id);
  for (uint16_t id : {kCmdFocusEditor, kCmdDataTabs, kCmdHideEditor, kCmdHelp, kCmdAbout}) enabled.Add(id);
  for (uint16_t id = kCmdFirstLanguage; id <= kCmdLastLanguage; ++id) enabled.Add(id);
  // The language menu marks the language in use.
  if (const int32_t current = kLanguageCmdBase + AppGlobals->Language;
      current >= kCmdFirstLanguage && current <= kCmdLastLanguage)
    checked.Add(static_cast<uint16_t>(current));
  if (ProjectWindowHidden()) Project()->UpdateSets(enabled, checked);
  TDKGUIMainForm::EnableCommands(enabled, checked);
}

std::string TMainForm::CmdRefusal(uint16_t cmdId, const std::string& name) {
  if (IsBusy() || IsCmdEnabled(cmdId)) return {};
  if (ProjectForm.isNull()) return Message(kMsgCmdRefusedNoProject, name);
  const TDKGUIMDIChildForm* child = ActiveMDIChild();
  if (child == nullptr || child == ProjectForm.data()) return NoImageWindowRefusal(cmdId, name);
  if (std::string own = child->CmdRefusal(cmdId, name); !own.empty()) return own;
  return Toolra::FormatChecked(Message(kMsgCmdRefusedInWindow), {name, child->windowTitle().toStdString()});
}

bool TMainForm::ProcessOnClick(uint16_t cmdId) {
  bool handled = false;
  const bool ran = RunGuarded(kClassName, "ProcessOnClick", [&] {
    handled = TDKGUIMainForm::ProcessOnClick(cmdId);
    if (!handled && ProjectWindowHidden()) handled = Project()->ProcessOnClick(cmdId);
    if (handled) return;
    handled = true;
    QMdiArea& area = *MDIClient();
    if (cmdId >= kCmdFirstRecent && cmdId <= kCmdLastRecent) return DoCmd_FileOpen({}, cmdId - kCmdFirstRecent);
    if (cmdId >= kCmdFirstOrtho && cmdId <= kCmdLastOrtho) return ChooseOrthoMode(cmdId);
    if (cmdId >= kCmdFirstLanguage && cmdId <= kCmdLastLanguage) return DoCmd_SwitchLanguage(cmdId);
    // The object-property and text toolbars' choices go into the active window's block first.
    if (ProcessObjPropsClick(*this, cmdId)) return;
    if (cmdId >= kCmdFirstTextStyle && cmdId <= kCmdLastTextStyle) return void(ExecuteCmd(kCmdTextStyle));
    switch (cmdId) {
    case kCmdFileNew: return DoCmd_FileNew();
    case kCmdFileOpen: return DoCmd_FileOpen({}, -1);
    case kCmdFileSave: return DoCmd_FileSave(false);
    case kCmdFileSaveAs: return DoCmd_FileSave(true);
    case kCmdQuit: return void(close());
    case kCmdSelNext: return area.activateNextSubWindow();
    case kCmdSelPrev: return area.activatePreviousSubWindow();
    case kCmdTileVert: return TileChildren(/*sideBySide=*/true);
    case kCmdTileHorz: return TileChildren(/*sideBySide=*/false);
    case kCmdCascade: return area.cascadeSubWindows();
    case kCmdArrangeMin: return ArrangeMinimizedChildren();
    case kCmdCloseCurrent:
      if (QMdiSubWindow* current = area.currentSubWindow()) {
        const TCmdLineFocusKeeper keys; // Ctrl+F4 pressed in the command line
        current->close();
      }
      return;
    case kCmdCloseAll: return void(CloseAllWindows(true));
    case kCmdFocusEditor:
      if (!Destroying() && !Control<QDockWidget>(*this, "CmdEditorDockableWnd").isHidden() && AppCmdEditor != nullptr)
        AppCmdEditor->CmdRE().setFocus();
      return;
    case kCmdDataTabs: {
      QDockWidget& tables = Control<QDockWidget>(*this, "DataTabsDockableWnd");
      return tables.setVisible(tables.isHidden());
    }
    case kCmdHideEditor:
      if (!Destroying()) {
        QDockWidget& editor = Control<QDockWidget>(*this, "CmdEditorDockableWnd");
        editor.setVisible(editor.isHidden());
      }
      return;
    case kCmdHelp: return DoCmd_HelpOpenHelp();
    case kCmdAbout: return DoCmd_HelpAbout();
    default:
      handled = AppCmdProcessor != nullptr && AppCmdProcessor->DispatchAppCmd(cmdId, nullptr) == Fundal::kOk;
    }
  });
  return ran && handled;
}

void TMainForm::ChooseOrthoMode(uint16_t cmdId) {
  QAction& ortho = Control<QAction>(*this, "Snap_OrthoToolButton");
  UnregisterCmd(&ortho);
  RegisterCmd(&ortho, cmdId, this);
  for (const auto& [id, item] : kOrthoItems)
    if (id == cmdId) ortho.setIcon(Control<QAction>(*this, item).icon());
}

void TMainForm::TileChildren(bool sideBySide) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* window : MDIClient()->subWindowList())
    if (window->isVisible() && !window->isMinimized()) windows.push_back(window);
  if (windows.isEmpty()) return;
  const QRect area = MDIClient()->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    windows[i]->showNormal();
    if (sideBySide)
      windows[i]->setGeometry(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n, area.height());
    else
      windows[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() * (i + 1) / n - area.height() * i / n);
  }
}

void TMainForm::ArrangeMinimizedChildren() {
  int x = 0;
  const int bottom = MDIClient()->viewport()->height();
  for (QMdiSubWindow* window : MDIClient()->subWindowList()) {
    if (!window->isMinimized()) continue;
    window->move(x, bottom - window->height());
    x += window->width();
  }
}

void TMainForm::AppIdle(bool& done) {
  if (Destroying()) return;
  if (firstIdle_) {
    RunGuarded(kClassName, "AppIdle", [&] {
      if (!commandLineOpened_) {
        commandLineOpened_ = true;
        if (!CommandLineProject.empty()) DoCmd_FileOpen(CommandLineProject, -1);
      }
      if (StartupWindow == nullptr) {
        firstIdle_ = false;
        InvalidateCmdStates(/*now=*/true);
        return;
      }
      if (QGuiApplication::applicationState() == Qt::ApplicationActive && !StartupWindow->isActiveWindow())
        StartupWindow->raise();
      setEnabled(false);
      {
        const TStartupWindowCloser closer(*this);
        while (StartupWindow != nullptr) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      setEnabled(true);
      show();
    });
  }
  TDKGUIMainForm::AppIdle(done);
}

bool TMainForm::CloseProject() {
  if (ProjectForm.isNull()) return true;
  ExecuteCmd(kCmdFileClose);
  ProcessPendingEvents();
  return ProjectForm.isNull();
}

void TMainForm::ShowProjectDock() {
  QDockWidget& dock = Control<QDockWidget>(*this, "ProjectDockableWnd");
  if (ProjectForm.isNull()) return dock.hide();
  // The dock's width comes from the image windows' area, not from the data dock beside it, as long as
  // the area keeps an image window's room.
  QDockWidget& tables = Control<QDockWidget>(*this, "DataTabsDockableWnd");
  const bool keepTables = dock.isHidden() && tables.isVisible() && !tables.isFloating();
  const int tablesWidth = tables.width();
  dock.show();
  if (keepTables) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    resizeDocks({&tables}, {tablesWidth}, Qt::Horizontal);
  }
  KeepImageAreaLater();
  QWidget& target = Control<QWidget>(*this, "ProjectDockableWndBottomPanel");
  QWidget* panel = Project() != nullptr ? Project()->BottomPanel() : nullptr;
  if (panel != nullptr && panel->parentWidget() != &target) {
    panel->setParent(&target);
    static_cast<QBoxLayout*>(target.layout())->addWidget(panel, 1);
    panel->show();
    // However the project goes (its close command, New, Open, closing the dock), the empty dock
    // goes with it; not when the project goes with this window, whose own destructor has run by then.
    connect(ProjectForm.data(), &QObject::destroyed, this, [this] {
      if (MainForm == this && !Destroying()) Control<QDockWidget>(*this, "ProjectDockableWnd").hide();
    });
    // A node added or renamed later may need more width than the dock has.
    auto* tree = panel->findChild<QTreeWidget*>();
    if (tree != nullptr) {
      const auto widenLater = [this] {
        if (widenQueued_) return;
        widenQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
          widenQueued_ = false;
          if (!Destroying() && !ProjectForm.isNull())
            WidenProjectDockForTree(Control<QDockWidget>(*this, "ProjectDockableWnd"));
        }, Qt::QueuedConnection);
      };
      connect(tree->model(), &QAbstractItemModel::rowsInserted, this, widenLater);
      connect(tree->model(), &QAbstractItemModel::dataChanged, this, widenLater);
      connect(tree, &QTreeView::expanded, this, widenLater);
    }
  }
  WidenProjectDockForTree(dock);
}

void TMainForm::WidenProjectDockForTree(QDockWidget& dock) {
  auto* tree = dock.findChild<QTreeWidget*>();
  if (tree == nullptr || tree->topLevelItemCount() == 0 || dock.isHidden()) return;
  // Laid out now, so that the tree's width is the one shown.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const int shortBy = TreeNodesWidth(*tree) - tree->viewport()->width();
  if (shortBy <= 0) return;
  const int width = std::min(dock.width() + shortBy, dock.maximumWidth());
  // The image windows' area gives what it has beyond an image window's room, the data dock the rest.
  QDockWidget& tables = Control<QDockWidget>(*this, "DataTabsDockableWnd");
  if (tables.isHidden() || tables.isFloating()) return resizeDocks({&dock}, {width}, Qt::Horizontal);
  const int fromArea = std::max(MDIClient()->width() - kImageAreaMinWidth, 0);
  const int fromTables = std::clamp(width - dock.width() - fromArea, 0, std::max(tables.width() - tables.minimumWidth(), 0));
  if (fromTables > 0) resizeDocks({&tables}, {tables.width() - fromTables}, Qt::Horizontal);
  resizeDocks({&dock}, {width}, Qt::Horizontal);
  KeepImageAreaLater();
}

void TMainForm::DoCmd_FileNew() {
  RunGuarded(kClassName, "DoCmd_FileNew", [&] {
    if (!CloseProject()) return;
    VantorLib::IVantorProject* project = NewAppProject(AppImgIOExpert);
    if (project == nullptr) return;
    TProjectForm* form = CreateProjectForm(this, project);
    if (form == nullptr) return;
    ShowProjectDock();
    if (form->SavePrj(true) == 0) {
      delete form;
      ProcessPendingEvents();
      ShowProjectDock();
    }
    InvalidateCmdStates(false);
  });
}

void TMainForm::DoCmd_FileOpen(const std::string& path, int recentIndex) {
  RunGuarded(kClassName, "DoCmd_FileOpen", [&] {
    std::string file = path;
    if (file.empty() && recentIndex < 0) {
      const QObject& dialog = Control<QObject>(*this, "OpenDialog");
      TFileDialogRequest request;
      request.title = dialog.property("windowTitle").toString().toStdString();
      request.filter = dialog.property("filter").toString().toStdString();
      request.defaultExt = dialog.property("defaultExt").toString().toStdString();
      request.initialDir = FileDialogFolder(Project() != nullptr ? Project()->GetPrjFileName() : std::string());
      TFileDialogAnswer answer;
      if (!Dialogs().GetOpenFileName(request, answer)) return;
      file = answer.fileName;
    } else if (file.empty()) {
      char entry[Toolra::TMRUFileList::kPathRecordSize] = {};
      AppGlobals->MRUFileList.Get(static_cast<uint32_t>(recentIndex), entry);
      file = entry;
    }
    if (file.empty()) return;
    if (!ProjectForm.isNull()) {
      if (Project() != nullptr && Toolra::SameFile(Project()->GetPrjFileName().c_str(), file.c_str())) return;
      if (!CloseProject()) return;
    }
    const bool jpeg = IsJpegFile(file);
    // The image becomes the project's computed image, whose record would cut its path and name another file.
    if (jpeg && !VantorLib::FitsImageRecord(file)) {
      const std::string name = std::filesystem::path(file).filename().string();
      Box(Message(7025, name) + "\n\n" + Message(kMsgImagePathTooLong) + "\n" + Message(7028),
          Win32::MB_OK | Win32::MB_ICONERROR);
      return;
    }
    VantorLib::IVantorProject* project = NewAppProject(AppImgIOExpert);
    if (project == nullptr) return;
    uint32_t version = 0;
    const int32_t loaded = jpeg ? project->LoadFromImgFileWithVectors(file.c_str(), &version)
                                : project->LoadFromFile(file.c_str(), &version);
    if (loaded != Fundal::kOk) {
      Fundal::StdClassFree(project);
      const std::string name = std::filesystem::path(file).filename().string();
      // A file that is not there (a name mistyped on the command line, a recent project moved) is said
      // as missing, by its whole path: it is neither damaged nor another kind of file.
      std::error_code error;
      const bool missing = !std::filesystem::exists(file, error) && !error;
      // Nor is a named pipe, a device or a folder damaged: it is said for what it is.
      const bool noFile = !missing && Toolra::NoRegularFile(file.c_str());
      const std::string text =
          missing  ? Message(7022, name) + "\n\n" + Message(kMsgProjectFileMissing, file) + "\n" + Message(7024)
          : noFile ? Message(7022, name) + "\n\n" + Message(kMsgNoRegularFile) + "\n" + Message(7024)
          : jpeg   ? Message(7025, name) + "\n\n" + Message(7026) + "\n" + Message(7027) + "\n\n" + Message(7028) +
                       "\n" + Message(7029, "ORTIVEX") + "\n" + Message(7030)
                   : Message(7022, name) + "\n\n" + Message(7023) + "\n" + Message(7024) + BackupLine(file);
      Box(text, Win32::MB_OK | Win32::MB_ICONERROR);
      return;
    }
    AppGlobals->MRUFileList.RemovePath(file.c_str());
    UpdateMRUFileListMenu();
    if (jpeg) {
      VantorLib::IVantorSrcImage* source = nullptr;
      if (project->GetSourceImage(0, &source) == Fundal::kOk && source != nullptr) {
        VantorLib::IVantorCmpImage* computed = nullptr;
        if (source->GetComputedImage(0, &computed) == Fundal::kOk && computed != nullptr) {
          computed->SetFileName(file.c_str());
          computed->Release();
        }
        source->Release();
      }
    }
    // As read; what the project window's opening changes (a photo found beside the project, a number
    // reset, a record left out) stays a change, so that a save keeps it.
    project->SetModified(0);
    TProjectForm* form = CreateProjectForm(this, project);
    if (form == nullptr) return;
    if (version != kCurrentPrjVersion) {
      setEnabled(false);
      QCoreApplication::processEvents();
      setEnabled(true);
      const bool later = version > kCurrentPrjVersion;
      const uint32_t first = later ? 7014 : 7018;
      Box(Message(first) + "\n" + Message(first + 1, "ORTIVEX") + "\n" + Message(first + 2) + "\n" + Message(first + 3),
          Win32::MB_OK | Win32::MB_ICONINFORMATION);
    }
    if (jpeg && form->SavePrj(true) == 0) {
      delete form;
      ProcessPendingEvents();
    }
    ShowProjectDock();
    InvalidateCmdStates(false);
  });
}

void TMainForm::DoCmd_HelpAbout() {
  RunGuarded(kClassName, "DoCmd_HelpAbout", [&] {
    // The box deletes itself when the user closes it with a click or a key.
    QPointer<TAboutBoxForm_Aurevia> about = new TAboutBoxForm_Aurevia(this);
    about->setWindowModality(Qt::ApplicationModal);
    about->show();
    QEventLoop wait;
    connect(about.data(), &QObject::destroyed, &wait, &QEventLoop::quit);
    wait.exec();
  });
}

void TMainForm::DoCmd_HelpOpenHelp() {
  RunGuarded(kClassName, "DoCmd_HelpOpenHelp", [&] {
    const std::string name =
        AppGlobals->IniFile.ReadString("HelpSystem", std::to_string(AppGlobals->Language), "VantorEng.chm");
    const std::string path = AppGlobals->ExeDir + name;
    if (!std::filesystem::exists(path))
      Box(Message(7035, name), Win32::MB_OK | Win32::MB_ICONERROR);
    else if (!Dialogs().OpenDocument(path))
      // No web browser on the machine (or none the desktop names): the pages are there all the same.
      Box(Message(kMsgHelpNotOpened, std::filesystem::absolute(path).lexically_normal().string()),
          Win32::MB_OK | Win32::MB_ICONINFORMATION);
  });
}

void TMainForm::DoCmd_SwitchLanguage(uint16_t cmdId) {
  RunGuarded(kClassName, "DoCmd_SwitchLanguage", [&] {
    const int32_t number = cmdId - kLanguageCmdBase;
    if (number == AppGlobals->Language) return; // the language in use: nothing to switch, nothing to close
    const std::string entry = AppGlobals->IniFile.ReadString("StartUp", "Language" + std::to_string(number), "");
    if (Project() != nullptr && ImageWindowOpen()) {
      // The windows go with the language (their drawings hold the hatch patterns the switch frees, their
      // commands' prompts are the old language's): the user says first whether to close them.
      const std::string name = entry.substr(0, entry.find('|'));
      if (Box(Toolra::FormatChecked(Message(kMsgLanguageClosesWindows), {name, ImageWindowCount()}),
              Win32::MB_OKCANCEL | Win32::MB_ICONQUESTION) != Win32::IDOK)
        return;
      // A window that refused to close keeps the language: its patterns come from the hatch registry.
      if (!Project()->CloseAllImgForms()) return;
      ProcessPendingEvents(); // the frames of the closed windows go too
      if (ImageWindowOpen()) return;
    }
    if (!SwitchMessageLoaders(LanguageCodeOfEntry(entry))) return;
    AppGlobals->IniFile.WriteInteger("StartUp", "Language", number);
    AppGlobals->Language = number;
    ApplyLanguage();
    for (QWidget* control : findChildren<QWidget*>()) {
      QEvent changed(kLanguageChangedEvent);
      QCoreApplication::sendEvent(control, &changed);
    }
    for (QMdiSubWindow* child : MDIClient()->subWindowList())
      if (child->widget() != nullptr) QCoreApplication::postEvent(child->widget(), new QEvent(kLanguageChangedEvent));
    statusBar()->clearMessage(); // a hint of the old language would stay until the next hover
    // The command line greets in the new language too, below the old prompt.
    if (AppCmdEditor != nullptr) AppCmdEditor->SetPrompt(QString());
    RunStartupCommand();
  });
}

void TMainForm::OnDropFiles(const std::vector<std::string>& paths) {
  RunGuarded(kClassName, "OnDropFiles", [&] {
    for (const std::string& path : paths) {
      if (paths.size() == 1 && IsAppProjectFile(path)) {
        if (Project() != nullptr && Project()->SavePrj(false) == 1) {
          ExecuteCmd(kCmdFileClose);
          ProcessPendingEvents();
        }
        if (ProjectForm.isNull()) DoCmd_FileOpen(path, -1);
        continue;
      }
      if (Project() != nullptr) Project()->DoCmd_AddSrcImage(path);
    }
  });
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  OnDropFiles(paths);
}

void TMainForm::customEvent(QEvent* event) {
  if (event->type() == kLanguageChangedEvent) return OnLanguageChanged();
  TDKGUIMainForm::customEvent(event);
}

void TMainForm::UpdateMRUFileListMenu() {
  RunGuarded(kClassName, "UpdateMRUFileListMenu", [&] {
    QMenu* menus[] = {&Control<QMenu>(*this, "FileReopenMenu"), &Control<QMenu>(*this, "MRUFilesPopupMenu")};
    for (QMenu* menu : menus)
      for (QAction* item : menu->actions()) {
        UnregisterCmd(item);
        delete item;
      }
    Toolra::TMRUFileList& list = AppGlobals->MRUFileList;
    const uint32_t count = std::min<uint32_t>(list.Count(), kMaxRecentItems);
    int added = 0;
    for (uint32_t i = 0; i < count; ++i) {
      char entry[Toolra::TMRUFileList::kPathRecordSize] = {};
      list.Get(i, entry);
      const QString path = QString::fromUtf8(entry).trimmed();
      if (path.isEmpty()) continue;
      QString caption = QString("&%1: %2").arg(added).arg(QString(path).replace("&", "&&"));
      for (QMenu* menu : menus) {
        auto* item = new QAction(caption, menu);
        item->setEnabled(false);
        menu->addAction(item);
        // Bound to the list's index, which is what opening uses.
        RegisterCmd(item, static_cast<uint16_t>(kCmdFirstRecent + i), nullptr);
      }
      ++added;
    }
    InvalidateCmdStates(false);
  });
}

} // namespace Vantor
