#include "shell/TMainForm.h"

#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/ICmdProcessor.h"
#include "Ordonna/IRootCmdContext.h"
#include "Pixora/IImgIOExpert.h"
#include "Rastrel/ILTImgIOProviderImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/TTTFontList.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppLifecycle.h"
#include "shell/AppMessages.h"
#include "shell/DataTableViews.h"
#include "shell/ExceptionBox.h"
#include "shell/MainFormControls.h"
#include "shell/MainFormTables.h"
#include "shell/ObjPropsLists.h"
#include "shell/ObjPropsPainters.h"
#include "shell/ObjPropsToolBar.h"
#include "shell/StepTrace.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/PropertyPanel.h"
#include "shell/TQvPropertyGrid.h"
#include "shell/TProjectForm.h"
#include "shell/UiGuards.h"
#include "shell/VantorGlobals.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QWindow>

namespace Vantor {

TMainForm* MainForm = nullptr;
QPointer<QWidget> ProjectForm;
TImageWindowKind (*ImageWindowOffering)(uint16_t cmdId) = nullptr;
Ordonna::ICmdProcessor* AppCmdProcessor = nullptr;
Ordonna::IRootCmdContext* AppRootCmdCtx = nullptr;
Ordonna::ICmdIOTarget* AppCmdIOTarget = nullptr;
Pixora::IImgIOProvider* AppImgIOProvider = nullptr;
Pixora::IImgIOExpert* AppImgIOExpert = nullptr;
std::string savePrjFilter;
std::string savePrjDefExt;
std::string MainForm_Text;
std::string CmdBaseDir;

namespace {

constexpr char kClassName[] = "TMainForm";
constexpr QSize kDesignedSize(768, 590);
constexpr QSize kMinimumSize(500, 400);

// Application messages the window reads besides its localisation table.
constexpr uint32_t kMsgProjectFilter = 7006;
constexpr uint32_t kMsgJpegProjectFilter = 7007;
constexpr uint32_t kMsgAllProjectsFilter = 7001;
constexpr uint32_t kMsgAllFilesFilter = 7002;
constexpr uint32_t kMsgBackupFilter = 7011;
constexpr uint32_t kMsgProjectExtension = 7010;
constexpr uint32_t kMsgDefaultFontFace = 7012;
constexpr uint32_t kMsgDefaultFontSize = 7013;
constexpr uint32_t kMsgStartupCmd = 100; // of the command tables

constexpr const char* kFontSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18",
                                      "20", "22", "24", "26", "28", "36", "48", "72"};

// The designed column widths of the tables (they are hidden until they have content).
constexpr int kPointsColumnWidths[] = {36, 48, 104, 104, 90, 90, 40};
constexpr int kMeasuresColumnWidths[] = {36, 32, 48, 104, 90, 90, 90, 90, 40};
constexpr int kTableRows = 2;

// The splitter panels, the dock each resizes and the dead band of its drag in pixels.
struct TSplitter {
  const char* panel;
  const char* dock;
  int deadBand;
};
constexpr TSplitter kSplitters[] = {
    {"ProjectDockableWndSplit", "ProjectDockableWnd", 7},
    {"DataTabsDockableWndSplit", "DataTabsDockableWnd", 7},
    {"CmdEditorDockableWndSplit", "CmdEditorDockableWnd", 6},
};
constexpr char kEditorDock[] = "CmdEditorDockableWnd";
constexpr char kProjectDock[] = "ProjectDockableWnd";

// A frame whose window has gone waits only for its own deletion, which the project window's closing
// has posted: it is no window the user still has.
int OpenChildWindowCount(const QMdiArea& area) {
  const QList<QMdiSubWindow*> frames = area.subWindowList();
  return static_cast<int>(std::count_if(frames.begin(), frames.end(),
                                        [](const QMdiSubWindow* frame) { return frame->widget() != nullptr; }));
}

void FillCombo(QComboBox& combo, const std::vector<std::string>& items, int selected) {
  combo.clear();
  for (const std::string& item : items) combo.addItem(QString::fromStdString(item));
  combo.setCurrentIndex(selected);
}

void PrepareGrid(QTableWidget& grid, std::span<const int> widths) {
  grid.hide();
  grid.setRowCount(kTableRows);
  grid.setColumnCount(static_cast<int>(widths.size()));
  for (size_t column = 0; column < widths.size(); ++column)
    grid.setColumnWidth(static_cast<int>(column), widths[column]);
  FitColumnsToHeadings(grid);
}

// Runs `work` once, on the event loop, after `window` first comes on the screen: the window manager has
// mapped it by then.
class TOnceOnScreen : public QObject {
public:
  TOnceOnScreen(QWindow& window, std::function<void()> work) : QObject(&window), work_(std::move(work)) {
    window.installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed()) return false;
    watched->removeEventFilter(this);
    QMetaObject::invokeMethod(watched, std::move(work_), Qt::QueuedConnection);
    deleteLater();
    return false;
  }

private:
  std::function<void()> work_;
};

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

TMainForm::TMainForm() : TDKGUIMainForm(/*mdiFrame=*/true) {
  setAttribute(Qt::WA_DeleteOnClose);
  RunGuarded(kClassName, "TMainForm", [&] {
    BuildMainFormControls(*this);
    InstallDataTables(*this);
    InstallObjPropsPainters(Control<QComboBox>(*this, "ObjProps_ColorsCB"), Control<QComboBox>(*this, "ObjProps_LayersCB"));
    // The object-property combos are not reached by tabbing.
    for (const char* name : {"ObjProps_LayersCB", "ObjProps_ColorsCB", "ObjProps_LnStyleCB", "ObjProps_LnWidthCB"})
      Control<QComboBox>(*this, name).setFocusPolicy(Qt::ClickFocus);
    ConnectHandlers();
    QDockWidget& project = Control<QDockWidget>(*this, "ProjectDockableWnd");
    project.setMinimumWidth(50);
    project.setMaximumWidth(400);
    QDockWidget& tables = Control<QDockWidget>(*this, "DataTabsDockableWnd");
    tables.setMinimumWidth(44);
    tables.setMaximumWidth(600);
    // The command line's own height: a one-line field.
    QDockWidget& editor = Control<QDockWidget>(*this, kEditorDock);
    editor.setMinimumHeight(QLineEdit().sizeHint().height() + 6);
    editor.setMaximumHeight(400);
  });
  RunGuarded(kClassName, "Loaded", [&] { Loaded(); });
  MainForm = this;
  MainFormDataLinker().SetMainForm(this);
  RunGuarded(kClassName, "FormCreate", [&] { FormCreate(); });
}

TMainForm::~TMainForm() {
  MarkDestroying();
  MainFormDataLinker().SetMainForm(nullptr);
  RunGuarded(kClassName, "FormDestroy", [&] { FormDestroy(); });
  RunGuarded(kClassName, "~TMainForm", [&] {
    UnregisterCommands();
    ShutDownImgIOLib();
    TraceStep("FreeCmdObjects");
    FreeAppCmdObjects();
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

// The font catalogue comes with its own code.
void TMainForm::FormCreate() {
  TraceStep("FormCreate");
  AppCmdEditor = &Control<TCmdEditorFrameType>(*this, "TCmdEditorFrameType1");
  const VantorGlobalsRec& globals = *AppGlobals;
  layoutRestored_ = RestoreToolbarLayout(*this, Ini::TIniFile(globals.ExeDir + "toolbars.ini"));
  Control<QDockWidget>(*this, "ProjectDockableWnd").hide();
  InitImgIOLib();
  MainForm_Text = Control<QLineEdit>(*this, "Text_TextEdit").text().toStdString();
  RegisterCommands();
  AppCmdEditor->AttachForm(this);
  AppCmdEditor->SelectForm(this);
  CmdBaseDir = globals.ExeDir + "Support/Cmds/";
  TraceStep("CreateAppCmdObjects");
  CreateAppCmdObjects();
  Control<QToolBar>(*this, "ToolBar_Trace").hide();
  Control<QAction>(*this, "ToolBarListPopupMenu_TraceCmd").setVisible(false);
  Control<QToolBar>(*this, "Toolbar_TraceBkColors").hide();
  BuildLanguageMenu();
  ApplyLanguage();
  QAction* trace = Control<QMenu>(*this, "TraceMenu").menuAction();
  trace->setEnabled(false);
  trace->setVisible(false);
  setWindowTitle(QString::fromStdString(globals.AppTitle));
  FillTextToolBar();
  FillObjPropsCombos(/*keepPositions=*/false);
}

TTTFontList& TTFontList() {
  static TTTFontList fonts;
  return fonts;
}

void TMainForm::FillTextToolBar() {
  QComboBox& faces = Control<QComboBox>(*this, "Text_FontFaceComboBox");
  faces.clear();
  TTTFontList& fonts = TTFontList();
  fonts.Enumerate();
  TTTFontInfo font;
  for (int i = 0; i < fonts.GetCount(); ++i)
    if (fonts.GetFont(i, &font)) {
      const QString face = QString::fromStdString(font.faceName);
      if (faces.findText(face, Qt::MatchExactly) < 0) faces.addItem(face, i);
    }
  faces.setCurrentIndex(faces.findText(QString::fromStdString(GetAppMessage(kMsgDefaultFontFace)), Qt::MatchExactly));
  QComboBox& sizes = Control<QComboBox>(*this, "Text_FontSizeComboBox");
  sizes.clear();
  for (const char* size : kFontSizes) sizes.addItem(QString::fromLatin1(size));
  // Qt's findText is case-sensitive unless asked otherwise.
  sizes.setCurrentIndex(sizes.findText(QString::fromStdString(GetAppMessage(kMsgDefaultFontSize)),
                                       Qt::MatchFixedString));
}

void TMainForm::FillObjPropsCombos(bool keepPositions) {
  QComboBox& colors = Control<QComboBox>(*this, "ObjProps_ColorsCB");
  QComboBox& styles = Control<QComboBox>(*this, "ObjProps_LnStyleCB");
  QComboBox& widths = Control<QComboBox>(*this, "ObjProps_LnWidthCB");
  // Position 8 is AutoCAD colour 7; the others start on "by layer".
  FillCombo(colors, ColorItems(), keepPositions ? colors.currentIndex() : 8);
  FillCombo(styles, LineStyleItems(/*leaveOutByLayerAndBlock=*/false), keepPositions ? styles.currentIndex() : 0);
  FillCombo(widths, LineWidthItems(), keepPositions ? widths.currentIndex() : 0);
}

void TMainForm::BuildLanguageMenu() {
  QMenu& menu = Control<QMenu>(*this, "LanguageMenu");
  if (AppGlobals->IniFile.ReadInteger("StartUp", "LanguageCount", 0) == 0) {
    menu.menuAction()->setEnabled(false);
    menu.menuAction()->setVisible(false);
    return;
  }
  menu.clear();
  for (const TLanguageItem& item : LanguageItems(AppGlobals->IniFile)) {
    auto* action = new QAction(QString::fromStdString(item.caption), &menu);
    menu.addAction(action);
    RegisterCmd(action, item.cmdId, nullptr);
  }
}

void TMainForm::ApplyLanguage() {
  RunGuarded(kClassName, "ApplyLanguage", [&] {
    TraceStep("ApplyLanguage");
    // The registry's patterns go: no image window may hold one.
    ORTIVEX_ASSERT(!ImageWindowOpen());
    const std::string code = CurrentLanguageCode(AppGlobals->IniFile);
    FreeHatchRegistry();
    BuildHatchRegistry(("." + code).c_str());
    ApplyMainFormTexts(*this, [](uint32_t id) { return GetAppMessage(id); });
    ApplyProjectFilters();
    menuBar()->update();
    update();
    FillObjPropsCombos(/*keepPositions=*/true);
    if (AppRootCmdCtx != nullptr) {
      AppRootCmdCtx->UnregisterCmds();
      AppRootCmdCtx->RegisterCmds();
    }
    ApplyDataTableHeadings(*this);
  });
}

// The project dialogs' filters are texts of the language too.
void TMainForm::ApplyProjectFilters() {
  const std::string projectFilter = GetAppMessage(kMsgProjectFilter);
  QObject& openDialog = Control<QObject>(*this, "OpenDialog");
  openDialog.setProperty("filter", QString::fromStdString(
      projectFilter + "|" + GetAppMessage(kMsgJpegProjectFilter) + "|" + GetAppMessage(kMsgAllProjectsFilter) +
      "|" + GetAppMessage(kMsgAllFilesFilter) + "|" + GetAppMessage(kMsgBackupFilter)));
  savePrjDefExt = GetAppMessage(kMsgProjectExtension);
  openDialog.setProperty("defaultExt", QString::fromStdString(savePrjDefExt));
  savePrjFilter = projectFilter + "|" + GetAppMessage(kMsgBackupFilter);
}

void TMainForm::RegisterCommands() {
  RunGuarded(kClassName, "RegisterCommands", [&] {
    TraceStep("RegisterCommands");
    for (const TCmdBinding& binding : MainFormBindings()) {
      QObject* control = MainFormControl(*this, binding.name);
      ORTIVEX_ASSERT(control != nullptr);
      RegisterCmd(control, binding.cmdId, binding.nullOwner ? nullptr : this);
    }
  });
}

void TMainForm::UnregisterCommands() {
  RunGuarded(kClassName, "UnregisterCommands", [&] {
    TraceStep("UnregisterCommands");
    UnregisterCmds(this);
  });
}

void TMainForm::InitImgIOLib() {
  RunGuarded(kClassName, "InitImgIOLib", [&] {
    TraceStep("InitImgIOLib");
    Toolra::TMakeAllocSafe guard;
    auto* provider = Toolra::NewNoThrow<Pixora::ILTImgIOProviderImp>();
    AppImgIOProvider = provider;
    if (provider == nullptr) return;
    int32_t code = provider->Initialize(AppGlobals->ExeDir.c_str());
    if (code == Fundal::kOk) code = provider->GetExpert(&AppImgIOExpert);
    if (code == Fundal::kOk) return;
    // The program runs without image I/O.
    if (AppImgIOExpert != nullptr) std::exchange(AppImgIOExpert, nullptr)->Release();
    Fundal::StdClassFree(std::exchange(AppImgIOProvider, nullptr));
  });
}

void TMainForm::ConnectHandlers() {
  Control<QDockWidget>(*this, kProjectDock).installEventFilter(this);
  QLineEdit& text = Control<QLineEdit>(*this, "Text_TextEdit");
  connect(&text, &QLineEdit::returnPressed, this, [this, &text] {
    RunGuarded(kClassName, "Text_TextEditChange", [&] {
      MainForm_Text = text.text().toStdString();
      ExecuteCmd(kCmdAcceptText);
    });
  });
  // The user's F11 (or its menu item) brings back a command line that was hidden or left off the
  // screen, before the command's focus; the window's own moves of the focus leave a hidden one hidden.
  connect(&Control<QAction>(*this, "WindowFocusCmdEditorCmd"), &QAction::triggered, this, [this] {
    RunGuarded(kClassName, "WindowFocusCmdEditorCmd", [&] { BringBackCmdEditor(); });
  });
  QMenu& toolBars = Control<QMenu>(*this, "ToolBarListPopupMenu");
  connect(&toolBars, &QMenu::aboutToShow, this, [this] { TickVisibleToolBars(); });
  for (const TToolBarListItem& item : ToolBarListItems()) {
    if (item.toolBar == nullptr) continue;
    QToolBar* bar = &Control<QToolBar>(*this, item.toolBar);
    connect(&Control<QAction>(*this, item.item), &QAction::triggered, bar, [bar] { bar->setVisible(bar->isHidden()); });
  }
  QAction* openButton = &Control<QAction>(*this, "Standard_OpenPrjToolButton");
  connect(&Control<QMenu>(*this, "MRUFilesPopupMenu"), &QMenu::aboutToShow, openButton,
          [openButton] { openButton->setChecked(false); });
  connect(&Control<QMenu>(*this, "WindowMenu"), &QMenu::aboutToShow, this, [this] { ListWindowsInMenu(); });
  for (const TSplitter& splitter : kSplitters) {
    Control<QFrame>(*this, splitter.panel).installEventFilter(this);
    QDockWidget* dock = &Control<QDockWidget>(*this, splitter.dock);
    connect(dock, &QDockWidget::dockLocationChanged, this, [this] { PlaceSplitters(); });
    connect(dock, &QDockWidget::topLevelChanged, this, [this] { PlaceSplitters(); });
  }
  PlaceSplitters();
}

void TMainForm::TickVisibleToolBars() {
  for (const TToolBarListItem& item : ToolBarListItems()) {
    if (item.toolBar == nullptr) continue;
    QAction& action = Control<QAction>(*this, item.item);
    action.setCheckable(true);
    action.setChecked(!Control<QToolBar>(*this, item.toolBar).isHidden());
  }
}

void TMainForm::ListWindowsInMenu() {
  QMenu& menu = Control<QMenu>(*this, "WindowMenu");
  for (QAction* action : menu.actions())
    if (action->property("mdiWindowItem").toBool()) delete action;
  const QList<QMdiSubWindow*> windows = MDIClient()->subWindowList();
  for (qsizetype i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows[i];
    QAction* action = i == 0 ? menu.addSeparator() : nullptr;
    if (action != nullptr) action->setProperty("mdiWindowItem", true);
    action = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()));
    action->setProperty("mdiWindowItem", true);
    action->setCheckable(true);
    action->setChecked(window == MDIClient()->currentSubWindow());
    connect(action, &QAction::triggered, window, [this, window] { MDIClient()->setActiveSubWindow(window); });
  }
}

// Along the inner edge of its dock: the right edge on the left, the left edge on the right, the bottom
// on the top, the top on the bottom; none while floating.
void TMainForm::PlaceSplitters() {
  for (const TSplitter& splitter : kSplitters) {
    QFrame& panel = Control<QFrame>(*this, splitter.panel);
    const QDockWidget& dock = Control<QDockWidget>(*this, splitter.dock);
    auto* layout = qobject_cast<QBoxLayout*>(panel.parentWidget()->layout());
    ORTIVEX_ASSERT(layout != nullptr);
    const Qt::DockWidgetArea area = dockWidgetArea(const_cast<QDockWidget*>(&dock));
    const bool first = area == Qt::RightDockWidgetArea || area == Qt::BottomDockWidgetArea;
    layout->removeWidget(&panel);
    layout->insertWidget(first ? 0 : -1, &panel);
    panel.setVisible(!dock.isFloating());
  }
}

int TMainForm::SplitterDragSize(const QDockWidget& dock, int startSize, int delta) const {
  const bool vertical = dock.objectName() == QLatin1String(kEditorDock);
  const Qt::DockWidgetArea area = dockWidgetArea(const_cast<QDockWidget*>(&dock));
  const int sign = area == (vertical ? Qt::TopDockWidgetArea : Qt::LeftDockWidgetArea) ? 1 : -1;
  int size = startSize + sign * delta;
  const int minimum = vertical ? dock.minimumHeight() : dock.minimumWidth();
  const int maximum = vertical ? dock.maximumHeight() : dock.maximumWidth();
  if (minimum != 0 && size < minimum) size = minimum;
  if (maximum != 0 && size > maximum) size = maximum;
  const int current = vertical ? dock.height() : dock.width();
  int deadBand = 0;
  for (const TSplitter& splitter : kSplitters)
    if (dock.objectName() == QLatin1String(splitter.dock)) deadBand = splitter.deadBand;
  return std::abs(size - current) > deadBand ? size : current;
}

bool TMainForm::SplitterEvent(QFrame& panel, QDockWidget& dock, QEvent& event) {
  const bool vertical = dock.objectName() == QLatin1String(kEditorDock);
  switch (event.type()) {
  case QEvent::MouseButtonPress: {
    const QPoint at = static_cast<QMouseEvent&>(event).globalPosition().toPoint();
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 0));
    panel.setPalette(palette);
    panel.setBackgroundRole(QPalette::Window);
    dragStartPos_ = vertical ? at.y() : at.x();
    dragStartSize_ = vertical ? dock.height() : dock.width();
    dragging_ = &panel;
    return true;
  }
  case QEvent::MouseMove: {
    if (dragging_ != &panel) return false;
    const QPoint at = static_cast<QMouseEvent&>(event).globalPosition().toPoint();
    const int size = SplitterDragSize(dock, dragStartSize_, (vertical ? at.y() : at.x()) - dragStartPos_);
    if (size != (vertical ? dock.height() : dock.width()))
      resizeDocks({&dock}, {size}, vertical ? Qt::Vertical : Qt::Horizontal);
    return true;
  }
  case QEvent::MouseButtonRelease:
    panel.setPalette(QPalette());
    panel.setBackgroundRole(QPalette::Dark);
    dragging_ = nullptr;
    return true;
  default: return false;
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched->objectName() == QLatin1String(kProjectDock)) {
    // Closing the project dock closes the project: the project window is asked first.
    bool mayClose = true;
    RunGuarded(kClassName, "ProjectDockableWndCloseQuery", [&] {
      if (auto* project = dynamic_cast<TProjectForm*>(ProjectForm.data())) mayClose = project->FormCloseQuery();
      if (mayClose) CloseAllWindows(/*askUser=*/false);
    });
    if (!mayClose) event->ignore();
    return !mayClose;
  }
  for (const TSplitter& splitter : kSplitters) {
    if (watched->objectName() != QLatin1String(splitter.panel)) continue;
    bool handled = false;
    RunGuarded(kClassName, "SplitterMouse", [&] {
      handled = SplitterEvent(*static_cast<QFrame*>(watched), Control<QDockWidget>(*this, splitter.dock), *event);
    });
    return handled;
  }
  return TDKGUIMainForm::eventFilter(watched, event);
}

// Step 3 (the data linker) comes with its own code.
void TMainForm::FormShow() {
  TraceStep("FormShow");
  for (const char* name : {"FileExportImgWithVectorsCmd", "FileExportVectors3DCmd"}) {
    Control<QAction>(*this, name).setEnabled(false);
    Control<QAction>(*this, name).setVisible(false);
  }
  QTabWidget& pages = Control<QTabWidget>(*this, "TablesPageControl");
  for (int i = 0; i < pages.count(); ++i)
    if (pages.isTabVisible(i)) {
      pages.setCurrentIndex(i);
      break;
    }
  Control<QWidget>(*this, "PropertyGrid").hide();
  Control<QLabel>(*this, "PropsMoreInfosLabel").clear();
  PrepareGrid(Control<QTableWidget>(*this, "PointsDrawGrid"), kPointsColumnWidths);
  PrepareGrid(Control<QTableWidget>(*this, "MeasuresDrawGrid"), kMeasuresColumnWidths);
  QTableWidget& vectors = Control<QTableWidget>(*this, "VectorsDrawGrid");
  vectors.hide();
  vectors.setRowCount(kTableRows);
  MainFormDataLinker().UpdateMainForm();
  RunStartupCommand();
  // Once shown, the command line takes the focus (command 1309, by the key's own way).
  QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier));
  InvalidateCmdStates(/*now=*/true);
}

void TMainForm::RunStartupCommand() {
  // An empty start-up command would match an empty-named command.
  if (const std::string startup = GetCmdTableMessage(kMsgStartupCmd); !startup.empty() && AppCmdProcessor != nullptr)
    AppCmdProcessor->RunCmd(startup.c_str());
}

int TMainForm::ImageWindowCount() const { return OpenChildWindowCount(*MDIClient()); }

void TMainForm::showEvent(QShowEvent* event) {
  TDKGUIMainForm::showEvent(event);
  if (formShown_ || event->spontaneous()) return;
  formShown_ = true;
  RunGuarded(kClassName, "FormShow", [&] {
    if (!layoutRestored_) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      resizeDocks({&Control<QDockWidget>(*this, "DataTabsDockableWnd")}, {DesignedTablesWidth()}, Qt::Horizontal);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      KeepImageArea();
    }
    FormShow();
    // A command line left floating comes back on the screen, in front of this window shown after it.
    if (QDockWidget& editor = Control<QDockWidget>(*this, kEditorDock); editor.isFloating() && !editor.isHidden()) {
      KeepFloatingDockOnScreen(editor);
      editor.raise();
      // A window manager keeps a tool window above its main window only where the main window was on
      // the screen when the tool window came: the line came first, and was behind this window at every
      // start from the first click on it. Shown again once this window is there, it stays above it.
      new TOnceOnScreen(*windowHandle(), [this] {
        QDockWidget& line = Control<QDockWidget>(*this, kEditorDock);
        if (Destroying() || !line.isFloating() || line.isHidden()) return;
        line.hide();
        line.show();
        line.raise();
        // Hidden, the line gave up the focus this window's showing gave it.
        ExecuteCmd(kCmdFocusCmdEditor);
      });
    }
  });
}

void TMainForm::BringBackCmdEditor() {
  if (Destroying()) return;
  QDockWidget& editor = Control<QDockWidget>(*this, kEditorDock);
  editor.show();
  KeepFloatingDockOnScreen(editor);
  if (editor.isFloating()) {
    editor.raise();
    editor.activateWindow();
  }
}

void TMainForm::KeepFloatingDockOnScreen(QDockWidget& dock) const {
  if (!dock.isFloating()) return;
  // Its title bar where the user can take it: the top middle of its frame on some screen.
  const QRect frame = dock.frameGeometry();
  const QPoint grip(frame.center().x(), frame.top() + std::min(frame.height() / 2, 8));
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().contains(grip)) return;
  const QScreen* own = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const QRect area = own->availableGeometry();
  // Along the bottom of this window, as far as the screen allows.
  const QRect window = frameGeometry();
  QPoint place(window.center().x() - frame.width() / 2, window.bottom() - frame.height());
  place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
  place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
  dock.move(place);
}

int TMainForm::DesignedTablesWidth() const {
  const QFrame& grid = Control<QFrame>(*this, "PropertyGrid");
  const QFontMetrics metrics(grid.font());
  int widest = 0;
  for (int group = 1; group <= kObjPropGroupCaptions; ++group)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(ObjPropGroupCaption(group))));
  const int gridWidth =
      TQvPropertyGrid::ClientWidthForLabel(TQvPropertyGrid::LabelWidthFor(0, widest)) + 2 * grid.frameWidth();
  const QDockWidget& tables = Control<QDockWidget>(*this, "DataTabsDockableWnd");
  const QWidget& page = Control<QWidget>(*this, "PropertiesTabSheet");
  return gridWidth + tables.width() - page.width();
}

void TMainForm::KeepImageArea() {
  QDockWidget& tables = Control<QDockWidget>(*this, "DataTabsDockableWnd");
  const int shortBy = kImageAreaMinWidth - MDIClient()->width();
  if (shortBy <= 0 || tables.isHidden() || tables.isFloating()) return;
  resizeDocks({&tables}, {std::max(tables.width() - shortBy, tables.minimumWidth())}, Qt::Horizontal);
}

void TMainForm::KeepImageAreaLater() {
  // Once the event loop has laid the docks out: their widths are known only then.
  QMetaObject::invokeMethod(this, [this] {
    if (!Destroying()) KeepImageArea();
  }, Qt::QueuedConnection);
}

bool TMainForm::KeysGoOnToLine(const QKeyEvent& key, const TCmdEditorFrameType& editor) const {
  // A line floating in a window of its own cannot take the focus from this one, which stays active once
  // its last image window is gone: the keys after the first character come here too, and Enter was lost
  // with the command typed. A chord stays here (the line hands Alt+Enter back), and so does a key typed
  // with nothing on the line (Enter in the project tree repeats no command).
  if ((key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != 0) return false;
  return editor.CmdRE().window() != this && !editor.TypedText().isEmpty();
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
  if (Destroying()) return;
  const QWidget* typedIn = QApplication::focusWidget();
  RunGuarded(kClassName, "FormKeyDown", [&] {
    if (SayWhyChordRefused(*event)) return;
    ExecuteCmd(kCmdFocusCmdEditor);
    // A character typed elsewhere (the history pane, a dock) follows the focus to the command line,
    // so the first letter of a command is not lost.
    if (AppCmdEditor == nullptr) return;
    QLineEdit& line = AppCmdEditor->CmdRE();
    if (typedIn == &line || !line.isVisible()) return;
    const QString text = event->text();
    const bool character = !text.isEmpty() && text[0].isPrint();
    if (!character && !KeysGoOnToLine(*event, *AppCmdEditor)) return;
    QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers(), text, event->isAutoRepeat(),
                   static_cast<quint16>(event->count()));
    QCoreApplication::sendEvent(&line, &copy);
  });
  event->accept();
}

bool TMainForm::SayWhyChordRefused(const QKeyEvent& key) {
  if ((key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == 0) return false;
  const QKeySequence chord(key.keyCombination());
  for (const TDKGUICmdControl& registration : Registrations()) {
    const auto* action = qobject_cast<const QAction*>(registration.control.data());
    if (action == nullptr || !action->shortcuts().contains(chord)) continue;
    if (IsCmdEnabled(registration.cmdId)) return false;
    // The command as its menu item names it, without its accelerator and dots.
    QString name = action->text().remove(QChar('&'));
    while (name.endsWith(QChar('.'))) name.chop(1);
    const std::string why = CmdRefusal(registration.cmdId, name.trimmed().toStdString());
    if (!why.empty() && AppCmdIOTarget != nullptr) AppCmdIOTarget->PrintLine(why.c_str());
    return true;
  }
  return false;
}

void TMainForm::changeEvent(QEvent* event) {
  TDKGUIMainForm::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Destroying())
    RunGuarded(kClassName, "FormActivate", [&] { ExecuteCmd(kCmdFocusCmdEditor); });
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  TDKGUIMainForm::resizeEvent(event);
  if (!Destroying()) InvalidateCmdStates(/*now=*/false);
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
  Control<QMenu>(*this, "ToolBarListPopupMenu").popup(event->globalPos());
  event->accept();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (RefusedWhileRectifying()) return event->ignore();
  bool close = false;
  RunGuarded(kClassName, "FormClose", [&] { close = FormCloseQuery() && FormClose(); });
  if (!close) {
    event->ignore();
    return;
  }
  // The layout as the user sees it: once the window has closed, a floating dock counts as hidden.
  layoutAtClose_ = saveState(kToolbarLayoutVersion);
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
  return !ImageWindowOpen() && ProjectForm.isNull();
}

bool TMainForm::FormClose() {
  TraceStep("FormClose");
  CloseAllWindows(/*askUser=*/false);
  return !ImageWindowOpen();
}

bool TMainForm::CloseAllWindows(bool askUser) {
  // A running rectification works on the project and its windows: nothing is closed under it.
  if (RefusedWhileRectifying()) return false;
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

void TMainForm::FormDestroy() {
  TraceStep("FormDestroy");
  Ini::TIniFile layout(AppGlobals->ExeDir + "toolbars.ini");
  if (layoutAtClose_.isEmpty())
    SaveToolbarLayout(*this, layout);
  else
    WriteToolbarLayout(layoutAtClose_, layout);
}

void TMainForm::ShutDownImgIOLib() {
  TraceStep("ShutDownImgIOLib");
  if (AppImgIOExpert != nullptr) std::exchange(AppImgIOExpert, nullptr)->Release();
  Fundal::StdClassFree(std::exchange(AppImgIOProvider, nullptr));
}

// Where the command-line editor lets the window go once the window has it.

void TMainForm::DetachFromCmdEditor() {
  TraceStep("DetachFromCmdEditor");
  if (AppCmdEditor == nullptr) return;
  AppCmdEditor->DetachForm(this);
  AppCmdEditor = nullptr;
}

} // namespace Vantor
