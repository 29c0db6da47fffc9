/*
 * Drives the shell's main window the way a user or the program would and checks what comes out:
 * its geometry, its controls, the commands it runs and the settings it writes. A test first writes
 * the settings files it needs into an install tree, then loads the globals from that tree and only
 * then builds the form, since the form takes its start state from them. Tests of commands use a
 * recording form whose log holds entries such as "click:1309" or "change:1610". The window shares
 * globals such as MainForm, ProjectForm and AppGlobals with the tests, so one form must be gone
 * before the next load.
 */
#include "shell/TMainForm.h"

#include "Ini/tests/ConfigParser.h"
#include "ShellFixtures.h"
#include "TMainFormFixtures.h"
#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "Win32/MessageBox.h"
#include "shell/ExceptionBox.h"

#include "Fundal/AllocFailure.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessages.h"
#include "shell/MainFormControls.h"
#include "shell/MainFormTables.h"
#include "shell/TDKGUICmdSet.h"

#include <set>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>

namespace Vantor {
namespace {

using VantorTesting::TFormOverInstall;
using VantorTesting::TInstallTree;
using VantorTesting::TRecordingMainForm;

// A window that refuses to close while `refuse` is set; when it accepts, it deletes itself as the
// program's windows do. Counts the close requests it gets in `requests`.
class TRefusingWindow : public QWidget {
public:
  // The counter belongs to the test and must outlive the window, because the window may delete
  // itself while the test still reads the count.
  explicit TRefusingWindow(int& requests) : requests_(requests) { setAttribute(Qt::WA_DeleteOnClose); }
  bool refuse = true;

protected:
  // The request is counted before it is answered, so refused and accepted closes both show up.
  // Deleting the window directly sends no close event and leaves the count alone.
  void closeEvent(QCloseEvent* event) override {
    ++requests_;
    if (refuse)
      event->ignore();
    else
      event->accept();
  }

private:
  int& requests_;
};

QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

// The main window made over a settings file and given back to the caller, who closes or deletes it.
TMainForm* MainFormOver(const TInstallTree& tree, const std::string& lastSession) {
  // The three steps depend on each other: the settings must be on disk before the globals are
  // loaded, and the globals must be there when the form is constructed. An empty lastSession still
  // leaves the section header in the file, with no keys below it.
  tree.Write("Ortivex.ini", "[LastSession]\n" + lastSession);
  LoadGlobals(tree.ExePath());
  return new TMainForm;
}

// A stored rectangle is taken whole or not at all: one that is too small or reaches off the screen
// is not clipped, the window falls back to its designed size in the middle of the screen.
TEST(TMainFormLoaded, PlacesTheWindowFromTheStoredRectangleOnlyWhenItFitsTheScreen) {
  const QRect screen = ScreenRect();
  QRect designed(QPoint(), QSize(768, 590));
  designed.moveCenter(screen.center());
  // The stored X2 and Y2 are the last pixels inside the window, not one past it. On a screen 1920
  // wide the largest X2 that fits is therefore 1919.
  const int right = screen.width() - 1;
  const int bottom = screen.height() - 1;
  struct Case { const char* name; std::string stored; QRect expected; };
  // Sizes follow from inclusive edges: X 10 to 609 is 609 - 10 + 1 = 600 wide, and Y 20 to 469 is
  // 450 high. The two small cases sit just under the limits, with 409 - 10 + 1 = 400 wide and 319
  // - 20 + 1 = 300 high. The edge cases miss the screen by a single pixel. In the last case X2 -
  // X1 does not fit in 32 bits, so the check must not be fooled by a wrapped width.
  const Case cases[] = {
      {"Nothing", "", designed},
      {"Stored", "MainWindowX1=10\nMainWindowY1=20\nMainWindowX2=609\nMainWindowY2=469\n",
       QRect(10, 20, 600, 450)},
      {"WholeScreen",
       "MainWindowX1=0\nMainWindowY1=0\nMainWindowX2=" + std::to_string(right) +
           "\nMainWindowY2=" + std::to_string(bottom) + "\n",
       QRect(0, 0, right + 1, bottom + 1)},
      {"NarrowerThan401", "MainWindowX1=10\nMainWindowY1=20\nMainWindowX2=409\nMainWindowY2=469\n", designed},
      {"LowerThan301", "MainWindowX1=10\nMainWindowY1=20\nMainWindowX2=609\nMainWindowY2=319\n", designed},
      {"PastTheRightEdge",
       "MainWindowX1=100\nMainWindowY1=20\nMainWindowX2=" + std::to_string(right + 1) +
           "\nMainWindowY2=469\n",
       designed},
      {"LeftOfTheScreen", "MainWindowX1=-1\nMainWindowY1=20\nMainWindowX2=600\nMainWindowY2=469\n", designed},
      {"OverflowingNumbers",
       "MainWindowX1=-2147483648\nMainWindowY1=0\nMainWindowX2=2147483647\nMainWindowY2=469\n", designed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TInstallTree tree;
    TMainForm* form = MainFormOver(tree, c.stored);
    EXPECT_EQ(form->geometry(), c.expected);
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->minimumSize(), QSize(500, 400));
    // The form is deleted inside the loop because the next case loads the globals again and builds
    // its own window.
    delete form;
    VantorTesting::ExpectShellShutDown();
  }
}

// Follows one placement from the window to the file. With inclusive edges, x 30 and width 640 give
// X2 = 30 + 640 - 1 = 669, and y 40 and height 480 give Y2 = 519.
TEST(TMainFormClose, StoresThePlacementAndWritesItAtExit) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  form->show();
  form->setGeometry(30, 40, 640, 480);
  EXPECT_TRUE(form->close());
  // close() only schedules the form's deletion. The file is written when the program's shell
  // really ends, so the deferred deletes must run before the file is read.
  VantorTesting::ProcessDeferredDeletes();
  VantorTesting::ExpectShellShutDown();
  using Entries = std::map<std::string, std::string>;
  // The whole section is compared, so an extra key fails the test just as a missing or wrong one
  // does.
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession"),
            (Entries{{"MainWindowMaximized", "0"}, {"MainWindowX1", "30"}, {"MainWindowX2", "669"},
                     {"MainWindowY1", "40"}, {"MainWindowY2", "519"}}));
}

// Runs two sessions over one tree: the first writes the maximized flag, the second reads it back.
TEST(TMainFormClose, AMaximizedWindowOpensMaximizedOverItsDesignedSize) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  form->showMaximized();
  EXPECT_TRUE(form->close());
  VantorTesting::ProcessDeferredDeletes();
  const auto session = OrtivexTest::ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->at("MainWindowMaximized"), "1");
  EXPECT_NE(session->at("MainWindowX2"), "-1"); // the maximized rectangle is written too

  // The second session starts from the file the first one left, not from values still in memory.
  LoadGlobals(tree.ExePath());
  form = new TMainForm;
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  // The normal geometry is what the window returns to when it is restored. It must be the designed
  // size, although the file also holds the maximized rectangle.
  EXPECT_EQ(form->normalGeometry().size(), QSize(768, 590));
  delete form;
}

// A close that is turned down halfway must leave a usable window: still the registered main form,
// visible and enabled, with the new placement kept in memory only.
TEST(TMainFormClose, AnMdiChildLeftKeepsTheWindowOpenWithThePlacementKept) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  form->show();
  int requests = 0;
  auto* child = new TRefusingWindow(requests);
  form->MDIClient()->addSubWindow(child)->show();
  form->setGeometry(30, 40, 640, 480);
  EXPECT_FALSE(form->close());
  // Running the deferred deletes here would expose a form that answered false but had scheduled
  // its own deletion all the same.
  VantorTesting::ProcessDeferredDeletes();
  ASSERT_EQ(MainForm, form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(AppGlobals->MainWindowX2, 669); // stored, written only at the final exit
  // An empty map stands for the bare section header written at the start, which shows that the
  // refused close left the file alone.
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(tree.File("Ortivex.ini"), "LastSession"),
            (std::map<std::string, std::string>{}));
  EXPECT_EQ(requests, 0); // only the project window is asked
  // The parent is the MDI subwindow that addSubWindow wrapped around the child. Deleting it takes
  // the child along without a close request, so the child's refusal does not matter and the next
  // close can succeed.
  delete child->parentWidget();
  EXPECT_TRUE(form->close());
  VantorTesting::ProcessDeferredDeletes();
  VantorTesting::ExpectShellShutDown();
}

// The project window has a veto over the program's end. Each close of the main window asks it
// exactly once, so the count goes from 1 after the refusal to 2 after the consent.
TEST(TMainFormClose, AProjectWindowThatRefusesKeepsTheProgramRunning) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  form->show();
  int requests = 0;
  auto* project = new TRefusingWindow(requests);
  ProjectForm = project;
  EXPECT_FALSE(form->close());
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(ProjectForm, project);
  EXPECT_EQ(MainForm, form);
  EXPECT_TRUE(form->isEnabled());

  project->refuse = false;
  EXPECT_TRUE(form->close());
  EXPECT_EQ(requests, 2);
  // The project pointer is already null when close() returns, before this test runs any deferred
  // deletes.
  EXPECT_TRUE(ProjectForm.isNull());
  VantorTesting::ProcessDeferredDeletes();
  VantorTesting::ExpectShellShutDown();
}

// The window would refuse if it were asked. That it is gone with no request counted shows that
// askUser=false deletes it directly instead of closing it.
TEST(TMainFormCloseAllWindows, DeletesTheProjectWindowAtOnceWhenNotAsking) {
  const TInstallTree tree;
  TMainForm* form = MainFormOver(tree, "");
  int requests = 0;
  ProjectForm = new TRefusingWindow(requests);
  EXPECT_TRUE(form->CloseAllWindows(/*askUser=*/false));
  EXPECT_TRUE(ProjectForm.isNull());
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(form->CloseAllWindows(/*askUser=*/true)); // none left
  delete form;
}

// -- The window's controls ----------------------------------------------------------------------------

// Messages in which every text names its id: "T<id>" for texts, "S<id>|L<id>" for hints.
std::string IdMessages() {
  std::string file = "# test messages\n";
  // Several controls may share one message id. Only the first row with an id writes a line, so the
  // file holds no duplicates from the table, and that row's kind decides the form of the text.
  std::set<uint32_t> written;
  for (const TLocalisedText& row : MainFormTexts()) {
    if (!written.insert(row.messageId).second) continue;
    const std::string id = std::to_string(row.messageId);
    file += id + "\t" + (row.kind == TTextKind::kHint ? "S" + id + "|L" + id : "T" + id) + "\n";
  }
  // These messages are used apart from the table of localised controls, for instance in the file
  // filters and the line style list, so they have to be added by hand.
  for (uint32_t id : {1484u, 1485u, 15011u, 15012u, 15013u, 15014u, 15015u, 7001u, 7002u, 7006u, 7007u, 7010u,
                      7011u, 7012u})
    file += std::to_string(id) + "\tT" + std::to_string(id) + "\n";
  // Message 7013 gets a bare number instead of a "T" text; the language test expects the same 12
  // in the font size box.
  return file + "7013\t12\n";
}

// An unknown name and a control of another type both end as null, because qobject_cast passes null
// through. The failed expectation then names the control, which a crash later in the test would
// not do.
template <class T>
T* Find(const TMainForm& form, const char* name) {
  T* control = qobject_cast<T*>(MainFormControl(form, name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// What a control shows as its text, read the way a user sees it.
QString ShownText(const TMainForm& form, QObject* control) {
  // Each kind of control keeps its visible text in a different place, so the casts are tried in
  // turn. A page of the tables control shows its text on its tab, which only the tab widget knows;
  // whatever is left falls back to its window title.
  if (auto* menu = qobject_cast<QMenu*>(control)) return menu->title();
  if (auto* action = qobject_cast<QAction*>(control)) return action->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  auto* pages = Find<QTabWidget>(form, "TablesPageControl");
  if (auto* page = qobject_cast<QWidget*>(control); page != nullptr && pages->indexOf(page) >= 0)
    return pages->tabText(pages->indexOf(page));
  return control->property("windowTitle").toString();
}

// Because each test message spells its own id, a control that shows the wrong message is caught,
// not just one that stays empty. A hint such as "S9042|L9042" must be split at the bar: the first
// part becomes the tool tip, the second the status tip.
TEST(TMainFormApplyLanguage, EveryLocalisedControlShowsItsMessage) {
  const TInstallTree tree;
  tree.Write("Vantor2002.ENG", IdMessages());
  // Language 1 names the extension ENG, which leads to the message file Vantor2002.ENG written
  // just above.
  tree.Write("Ortivex.ini", "[StartUp]\nLanguage=1\nLanguageCount=1\nLanguage1=English|ENG\n");
  LoadGlobals(tree.ExePath());
  auto* form = new TMainForm;
  for (const TLocalisedText& row : MainFormTexts()) {
    SCOPED_TRACE(row.name);
    QObject* control = MainFormControl(*form, row.name);
    ASSERT_NE(control, nullptr);
    const QString id = QString::number(row.messageId);
    if (row.kind == TTextKind::kText) {
      EXPECT_EQ(ShownText(*form, control), "T" + id);
    } else {
      EXPECT_EQ(control->property("toolTip").toString(), "S" + id);
      EXPECT_EQ(control->property("statusTip").toString(), "L" + id);
    }
  }
  // Hovering a button shows its long hint in the status bar.
  auto* zoomIn = Find<QAction>(*form, "View_ZoomInToolButton");
  zoomIn->showStatusText(form);
  EXPECT_EQ(form->statusBar()->currentMessage(), "L9042");
  EXPECT_EQ(form->windowTitle(), "ORTIVEX 2003");
  // The dialog filter is joined from separate messages with bars between them, so both the choice
  // of the messages and their order are checked here.
  EXPECT_EQ(Find<QObject>(*form, "OpenDialog")->property("filter").toString(), "T7006|T7007|T7001|T7002|T7011");
  EXPECT_EQ(savePrjFilter, "T7006|T7011");
  EXPECT_EQ(savePrjDefExt, "T7010");
  EXPECT_EQ(Find<QComboBox>(*form, "Text_FontSizeComboBox")->currentText(), "12");
  EXPECT_EQ(Find<QComboBox>(*form, "ObjProps_ColorsCB")->currentIndex(), 8);
  EXPECT_EQ(Find<QComboBox>(*form, "ObjProps_LnStyleCB")->itemText(0), "T1484");
  EXPECT_EQ(Find<QComboBox>(*form, "ObjProps_LnWidthCB")->itemText(8), "7 pt");
  delete form;
  VantorTesting::ExpectShellShutDown();
}

TEST(TMainFormApplyLanguage, ASwitchKeepsTheComboPositionsAndRebuildsTheHatchRegistry) {
  TFormOverInstall<TMainForm> over;
  auto* form = over.form;
  auto* colors = Find<QComboBox>(*form, "ObjProps_ColorsCB");
  auto* styles = Find<QComboBox>(*form, "ObjProps_LnStyleCB");
  auto* widths = Find<QComboBox>(*form, "ObjProps_LnWidthCB");
  // The colour list starts at 8, as the test above shows. Moving it to 20 makes a refill that
  // falls back to the start position visible.
  colors->setCurrentIndex(20);
  styles->setCurrentIndex(3);
  widths->setCurrentIndex(5);
  const QString englishStyle = styles->itemText(0);
  const uint32_t generation = HatchRegistryGeneration();
  // The order matters: the new language number must be in the settings before the loaders restart,
  // and the loaders must run again before ApplyLanguage fetches the texts.
  AppGlobals->IniFile.WriteInteger("StartUp", "Language", 2); // the language switch's own steps
  StopMessageLoaders();
  StartMessageLoaders();
  form->ApplyLanguage();
  EXPECT_EQ(colors->currentIndex(), 20);
  EXPECT_EQ(styles->currentIndex(), 3);
  EXPECT_EQ(widths->currentIndex(), 5);
  // Comparing with the message alone would also pass if the language had never changed; the
  // difference from the English text rules that out.
  EXPECT_NE(styles->itemText(0), englishStyle);
  EXPECT_EQ(styles->itemText(0), QString::fromStdString(GetAppMessage(1484)));
  EXPECT_EQ(Find<QMenu>(*form, "FileMenu")->title(), QString::fromStdString(GetAppMessage(7100)));
  // A difference of exactly one means a single rebuild for the switch, neither skipped nor
  // repeated.
  EXPECT_EQ(HatchRegistryGeneration(), generation + 1);
  EXPECT_NE(AppHatchRegistry, nullptr);
}

// Fires each bound control's signal by hand and expects one log entry with the id from the binding
// table. Buttons, menu items and lists give a click, text fields give a change.
TEST(TMainFormRegisterCommands, EveryBoundControlRunsItsIdAndUnboundOnesNothing) {
  TFormOverInstall<TRecordingMainForm> over;
  auto* form = over.form;
  for (const TCmdBinding& binding : MainFormBindings()) {
    SCOPED_TRACE(binding.name);
    QObject* control = MainFormControl(*form, binding.name);
    form->log.clear();
    std::string expected = "click:" + std::to_string(binding.cmdId);
    // Emitting the signal directly reaches the handler even if the action is disabled at that
    // moment, which trigger() would not do. The test is about the binding, not about the command's
    // state.
    if (auto* action = qobject_cast<QAction*>(control)) emit action->triggered();
    else if (auto* combo = qobject_cast<QComboBox*>(control)) emit combo->activated(0);
    else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      // textEdited stands for typing by the user; setText would not send it.
      emit edit->textEdited("x");
      expected = "change:" + std::to_string(binding.cmdId);
    } else ADD_FAILURE() << "no click";
    EXPECT_EQ(form->log, std::vector<std::string>{expected});
  }
  form->log.clear();
  for (const char* unbound : {"Snap_AppIntersectionToolButton", "FileExportVectors3DCmd"})
    emit Find<QAction>(*form, unbound)->triggered();
  EXPECT_TRUE(form->log.empty());
  // The quit item and the language items stay bound when the window's own registrations go.
  form->UnregisterCommands();
  std::vector<uint16_t> left;
  for (const TDKGUICmdControl& r : form->Registrations()) left.push_back(r.cmdId);
  // The ids 1421 and 1422 are those of the installed languages 1 and 2, as a language item's id is
  // 1420 plus its number in the settings.
  EXPECT_EQ(left, (std::vector<uint16_t>{200, 1421, 1422}));
}

// The count decides, not the entries: with no count or a count of zero, a listed Language1 is not
// offered. In the third case number 2 is missing; the letters then run on without a gap, giving
// "&B" to language 3, while the command keeps the number from the settings: 1420 + 3 = 1423.
TEST(TMainFormFormCreate, WithoutLanguagesTheLanguageMenuIsHiddenAndDisabled) {
  struct Case { const char* name; std::string startUp; bool shown; QStringList items; };
  const Case cases[] = {
      {"Absent", "Language1=English|ENG\n", false, {}},
      {"Zero", "LanguageCount=0\nLanguage1=English|ENG\n", false, {}},
      {"Two", "LanguageCount=3\nLanguage1=English|ENG\nLanguage3=Italiano|ITA\n", true, {"&A: English", "&B: Italiano"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TInstallTree tree;
    tree.Write("Ortivex.ini", "[StartUp]\nLanguage=1\n" + c.startUp);
    LoadGlobals(tree.ExePath());
    auto* form = new TRecordingMainForm;
    QMenu* menu = Find<QMenu>(*form, "LanguageMenu");
    EXPECT_EQ(menu->menuAction()->isVisible(), c.shown);
    EXPECT_EQ(menu->menuAction()->isEnabled(), c.shown);
    QStringList items;
    for (QAction* item : menu->actions()) items << item->text();
    EXPECT_EQ(items, c.items);
    if (c.shown) {
      emit menu->actions()[1]->triggered();
      EXPECT_EQ(form->log, std::vector<std::string>{"click:1423"});
    }
    delete form;
  }
}

// Notes the keys pressed on the object it filters.
class TKeyRecorder : public QObject {
public:
  std::vector<int> pressed;

protected:
  // Returning false lets the key travel on to the window, so recording it does not change what the
  // window does with it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) pressed.push_back(static_cast<QKeyEvent*>(event)->key());
    return false;
  }
};

TEST(TMainFormFormShow, HidesTheExportItemsAndTheTablesAndFocusesTheCommandLine) {
  TFormOverInstall<TRecordingMainForm> over;
  auto* form = over.form;
  form->enabled = {kCmdFocusCmdEditor};
  TKeyRecorder keys;
  // The filter goes in before the window is shown, because showing it posts the key that is to be
  // recorded.
  form->installEventFilter(&keys);
  form->show();
  EXPECT_FALSE(Find<QAction>(*form, "FileExportImgWithVectorsCmd")->isVisible());
  EXPECT_FALSE(Find<QAction>(*form, "FileExportVectors3DCmd")->isEnabled());
  EXPECT_EQ(Find<QTabWidget>(*form, "TablesPageControl")->currentIndex(), 0);
  EXPECT_TRUE(Find<QWidget>(*form, "PropertyGrid")->isHidden());
  auto* points = Find<QTableWidget>(*form, "PointsDrawGrid");
  EXPECT_TRUE(points->isHidden());
  EXPECT_EQ(points->rowCount(), 2);
  // The designed widths, wider where a heading needs more.
  const auto designed = [](const QTableWidget& table, int column, int width) {
    return std::max(width, table.horizontalHeader()->sectionSizeHint(column));
  };
  const int pointWidths[] = {36, 48, 104, 104, 90, 90, 40};
  for (int column = 0; column < points->columnCount(); ++column)
    EXPECT_EQ(points->columnWidth(column), designed(*points, column, pointWidths[column])) << column;
  const auto& measures = *Find<QTableWidget>(*form, "MeasuresDrawGrid");
  EXPECT_EQ(measures.columnWidth(8), designed(measures, 8, 40));
  EXPECT_TRUE(Find<QTableWidget>(*form, "VectorsDrawGrid")->isHidden());
  EXPECT_TRUE(Find<QToolBar>(*form, "ToolBar_Trace")->isHidden());
  EXPECT_FALSE(Find<QMenu>(*form, "TraceMenu")->menuAction()->isVisible());
  EXPECT_TRUE(Find<QDockWidget>(*form, "ProjectDockableWnd")->isHidden());
  // The F11 posted to the window runs command 1309 (as its activation does).
  form->log.clear();
  // The key was posted, not sent, so it arrives only when the event loop runs.
  QCoreApplication::processEvents();
  EXPECT_EQ(keys.pressed, std::vector<int>{Qt::Key_F11});
  // The activation may log the same command as well, so the test asks for at least one entry
  // instead of an exact list.
  EXPECT_NE(std::count(form->log.begin(), form->log.end(), "click:1309"), 0);
  // So does any key that no control takes.
  form->log.clear();
  QTest::keyClick(form, Qt::Key_Q);
  EXPECT_EQ(form->log, std::vector<std::string>{"click:1309"});
}

TEST(TMainFormToolBars, TheListMenuTicksVisibleBarsAndTogglesThem) {
  TFormOverInstall<TRecordingMainForm> over;
  auto* form = over.form;
  form->show();
  auto* view = Find<QToolBar>(*form, "ToolBar_View");
  view->hide();
  QMenu* list = Find<QMenu>(*form, "ToolBarListPopupMenu");
  // The ticks are brought up to date when the menu is about to open, so hiding the bar earlier
  // shows up only after this signal.
  emit list->aboutToShow();
  EXPECT_FALSE(Find<QAction>(*form, "ToolBarListPopupMenu_ViewCmd")->isChecked());
  EXPECT_TRUE(Find<QAction>(*form, "ToolBarListPopupMenu_DrawCmd")->isChecked());
  Find<QAction>(*form, "ToolBarListPopupMenu_ViewCmd")->trigger();
  EXPECT_FALSE(view->isHidden());
  Find<QAction>(*form, "ToolBarListPopupMenu_DrawCmd")->trigger();
  EXPECT_TRUE(Find<QToolBar>(*form, "ToolBar_Draw")->isHidden());
  // The recent-project drop-down unticks its button.
  auto* open = Find<QAction>(*form, "Standard_OpenPrjToolButton");
  // An action holds a tick only if it is checkable. Without this line the final check would pass
  // whatever the handler did.
  open->setCheckable(true);
  open->setChecked(true);
  emit Find<QMenu>(*form, "MRUFilesPopupMenu")->aboutToShow();
  EXPECT_FALSE(open->isChecked());
}

// Uses three starts over one tree: one that writes a changed layout, one that restores it and one
// that meets a state it cannot use.
TEST(TMainFormToolBars, TheLayoutIsWrittenAtTheEndAndRestoredAtTheStart) {
  const TInstallTree tree;
  LoadGlobals(tree.ExePath());
  auto* form = new TMainForm;
  form->show();
  Find<QToolBar>(*form, "ToolBar_Snap")->hide();
  form->addToolBar(Qt::LeftToolBarArea, Find<QToolBar>(*form, "ToolBar_Draw"));
  delete form;
  const std::string written = tree.Read("toolbars.ini");
  // Searching backwards from position 0 only matches at the very beginning, so this tests a
  // prefix. The state behind it is left open.
  EXPECT_EQ(written.rfind("[Layout]\nState=", 0), 0u) << written;

  LoadGlobals(tree.ExePath());
  form = new TMainForm;
  EXPECT_TRUE(Find<QToolBar>(*form, "ToolBar_Snap")->isHidden());
  EXPECT_EQ(form->toolBarArea(Find<QToolBar>(*form, "ToolBar_Draw")), Qt::LeftToolBarArea);
  EXPECT_FALSE(Find<QToolBar>(*form, "ToolBar_View")->isHidden());
  delete form;

  // This must come after the second form is deleted, since a form's end writes the file and would
  // replace the text. A state that is no layout is ignored, and the bars open as designed: Snap
  // visible and Draw at the top.
  tree.Write("toolbars.ini", "[Layout]\nState=bm90IGEgbGF5b3V0\n"); // base64 of something else
  LoadGlobals(tree.ExePath());
  form = new TMainForm;
  EXPECT_FALSE(Find<QToolBar>(*form, "ToolBar_Snap")->isHidden());
  EXPECT_EQ(form->toolBarArea(Find<QToolBar>(*form, "ToolBar_Draw")), Qt::TopToolBarArea);
  delete form;
}

// A command line left floating at quit comes back floating at the next start, shown where it was, or on
// the screen where it was left off it; one docked at the top comes back there. It used to be missing at
// the next start.
TEST(TMainFormToolBars, TheCommandLineComesBackDockedOrFloatingOnTheScreen) {
  struct Case {
    const char* name;
    bool floating;
    QPoint offset; // a floating one's place from the screen's top left corner
    Qt::DockWidgetArea area;
  };
  const Case cases[] = {{"floating on the screen", true, {10, 300}, Qt::BottomDockWidgetArea},
                        {"floating off the screen", true, {-4000, 5000}, Qt::BottomDockWidgetArea},
                        {"docked at the top", false, {}, Qt::TopDockWidgetArea}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TInstallTree tree;
    LoadGlobals(tree.ExePath());
    auto* form = new TMainForm;
    form->show();
    const QRect screen = form->screen()->availableGeometry();
    auto* editor = Find<QDockWidget>(*form, "CmdEditorDockableWnd");
    form->addDockWidget(c.area, editor);
    editor->setFloating(c.floating);
    if (c.floating) editor->move(screen.topLeft() + c.offset);
    // Taken before the close, as the place that the next start is measured against.
    const QRect left = editor->frameGeometry();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->close());
    VantorTesting::ProcessDeferredDeletes();
    VantorTesting::ExpectShellShutDown();

    LoadGlobals(tree.ExePath());
    form = new TMainForm;
    form->show();
    QCoreApplication::processEvents();
    editor = Find<QDockWidget>(*form, "CmdEditorDockableWnd");
    EXPECT_FALSE(editor->isHidden());
    EXPECT_EQ(editor->isFloating(), c.floating);
    if (c.floating) {
      const QRect frame = editor->frameGeometry();
      // The point lies in the middle of the frame, 4 pixels below its top edge, where a user would
      // grab it. If that point is on the screen, the window can be dragged back.
      EXPECT_TRUE(screen.contains(QPoint(frame.center().x(), frame.top() + 4)))
          << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
      // Only a window that was wholly on the screen must return to the same spot. For one left at
      // -4000, 5000 it is enough that it can be reached.
      if (screen.contains(left)) {
        EXPECT_EQ(frame.topLeft(), left.topLeft()) << "where it was left";
      }
    } else {
      EXPECT_EQ(form->dockWidgetArea(editor), c.area);
    }
    delete form;
    VantorTesting::ExpectShellShutDown();
  }
}

// Moves shorter than 8 pixels change nothing. From 8 on the full distance counts, not just the
// part beyond the band: 8 to the left makes this right-hand dock 8 wider, 9 to the right makes it
// 9 narrower.
TEST(TMainFormSplitters, ADragResizesTheDockOnlyPastItsDeadBand) {
  TFormOverInstall<TMainForm> over;
  auto* form = over.form;
  form->show();
  auto* dock = Find<QDockWidget>(*form, "DataTabsDockableWnd"); // on the right: moving left widens
  auto* panel = Find<QFrame>(*form, "DataTabsDockableWndSplit");
  form->resizeDocks({dock}, {200}, Qt::Horizontal);
  QCoreApplication::processEvents();
  const int start = dock->width();
  const QPoint grip(2, panel->height() / 2);
  struct Case { int move; int width; };
  for (const Case c : {Case{-7, start}, Case{-8, start + 8}, Case{7, start}, Case{9, start - 9}}) {
    SCOPED_TRACE(c.move);
    // Each case starts from the same width again, as the previous drag may have changed it.
    form->resizeDocks({dock}, {start}, Qt::Horizontal);
    QCoreApplication::processEvents();
    ASSERT_EQ(dock->width(), start);
    QTest::mousePress(panel, Qt::LeftButton, {}, grip);
    // The splitter turns yellow while it is held and must lose that colour on release, even after
    // a move too short to resize anything.
    EXPECT_EQ(panel->palette().color(panel->backgroundRole()), QColor(255, 255, 0));
    QTest::mouseMove(panel, grip + QPoint(c.move, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(dock->width(), c.width);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grip + QPoint(c.move, 0));
    EXPECT_NE(panel->palette().color(panel->backgroundRole()), QColor(255, 255, 0));
  }
  // Clamped to the dock's limits, whichever the direction (Qt raises a minimum to what the contents
  // need, never lowers it).
  struct Limit { const char* dock; int startSize; int delta; bool toMaximum; int limit; };
  // The direction depends on the dock. For the data tabs a move to the left widens: 200 + 1000 =
  // 1200 is cut to 600. For the project dock a move to the right widens: 100 + 1000 = 1100 is cut
  // to 400.
  for (const Limit c : {Limit{"DataTabsDockableWnd", 200, -1000, true, 600}, Limit{"DataTabsDockableWnd", 200, 1000, false, 44},
                        Limit{"ProjectDockableWnd", 100, 1000, true, 400}, Limit{"ProjectDockableWnd", 100, -1000, false, 50}}) {
    SCOPED_TRACE(c.dock);
    const QDockWidget& limited = *Find<QDockWidget>(*form, c.dock);
    const int size = form->SplitterDragSize(limited, c.startSize, c.delta);
    if (c.toMaximum) {
      EXPECT_EQ(size, c.limit);
    } else {
      // The lower end is compared with the dock's actual minimum, since the contents may have
      // raised it above the designed 44 or 50.
      EXPECT_EQ(size, limited.minimumWidth());
      EXPECT_GE(size, c.limit);
    }
  }
}

TEST(TMainFormInitImgIOLib, TheProviderAndItsExpertLiveWithTheWindow) {
  const TInstallTree tree;
  LoadGlobals(tree.ExePath());
  auto* form = new TMainForm;
  EXPECT_NE(AppImgIOProvider, nullptr);
  EXPECT_NE(AppImgIOExpert, nullptr);
  delete form;
  EXPECT_EQ(AppImgIOProvider, nullptr);
  EXPECT_EQ(AppImgIOExpert, nullptr);
}

// Failing the second allocation is the harder case: the provider already exists by then and must
// be taken down again, so that the two globals are either both set or both null.
TEST(TMainFormInitImgIOLib, AFailureLeavesNeitherProviderNorExpertAndShowsNothing) {
  const TInstallTree tree;
  LoadGlobals(tree.ExePath());
  auto* form = new TMainForm; // the strict dialog service fails the test on any box
  // The start's first guarded allocation is the provider, the second its expert.
  for (uint32_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    // The constructor has already set up both objects, so they are removed first; each round then
    // starts with nothing there.
    form->ShutDownImgIOLib();
    Fundal::FailNthAllocation(failing);
    form->InitImgIOLib();
    // Zero ends the forced failure, so that later allocations, including the retry after the loop,
    // go through.
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(AppImgIOProvider, nullptr);
    EXPECT_EQ(AppImgIOExpert, nullptr);
  }
  form->InitImgIOLib();
  EXPECT_NE(AppImgIOExpert, nullptr);
  delete form;
}

TEST(TMainFormTextEdit, EnterStoresTheTextAndRunsTheAcceptCommand) {
  TFormOverInstall<TRecordingMainForm> over;
  auto* form = over.form;
  form->enabled = {kCmdAcceptText, 1610};
  // The states are refreshed at once because a disabled field takes no keys, and the test types
  // into it right away.
  form->InvalidateCmdStates(/*now=*/true);
  auto* edit = Find<QLineEdit>(*form, "Text_TextEdit");
  EXPECT_EQ(edit->maxLength(), 80);
  form->log.clear();
  // Setting the text from code does not count as typing, so it adds no change entry and the log
  // shows only what Enter causes.
  edit->setText("Wall A");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(MainForm_Text, "Wall A");
  // The field leaves Enter to the window, which moves the focus to the command line (1309).
  EXPECT_EQ(form->log, (std::vector<std::string>{"click:5112", "click:1309"}));
  form->log.clear();
  QTest::keyClick(edit, Qt::Key_B); // typing is a change of the field, not a command of the window
  // If the field passed the letter on, the window would also log 1309, as it does for a key that
  // no control takes.
  EXPECT_EQ(form->log, std::vector<std::string>{"change:1610"});
}

// A size typed into the text toolbar's size field is taken by Enter, as a choice of the list is, and is
// read as typed: no entry's text completes it and the list gains nothing.
TEST(TMainFormTextSize, EnterRunsTheSizeCommandWithTheTextAsTyped) {
  TFormOverInstall<TRecordingMainForm> over;
  auto* form = over.form;
  auto* sizes = Find<QComboBox>(*form, "Text_FontSizeComboBox");
  ASSERT_TRUE(sizes->isEditable());
  const int entries = sizes->count();
  // The three texts probe different shortcuts: "1" is a beginning that a completer could extend,
  // "13.5" is no whole number, and "45 junk" has a tail that must not be cut off in the field.
  for (const char* typed : {"1", "13.5", "45 junk"}) {
    SCOPED_TRACE(typed);
    sizes->clearEditText();
    form->log.clear();
    QTest::keyClicks(sizes->lineEdit(), QString::fromLatin1(typed));
    QTest::keyClick(sizes->lineEdit(), Qt::Key_Return);
    ASSERT_FALSE(form->log.empty());
    // Only the first entry is fixed; the window may log more for the same Enter, such as the move
    // of the focus.
    EXPECT_EQ(form->log.front(), "click:1602");
    EXPECT_EQ(sizes->currentText(), QString::fromLatin1(typed));
    // By default an editable combo box adds the typed text to its list on Enter, so the count
    // shows that this one does not.
    EXPECT_EQ(sizes->count(), entries);
  }
}

TEST(TMainFormWindowMenu, ListsTheOpenWindowsWhenItOpens) {
  TFormOverInstall<TMainForm> over;
  auto* form = over.form;
  form->show();
  for (const char* title : {"one", "two"}) {
    auto* child = new QWidget;
    child->setWindowTitle(title);
    form->MDIClient()->addSubWindow(child)->show();
  }
  QMenu* menu = Find<QMenu>(*form, "WindowMenu");
  // The second round would list each window twice if the items of the first opening were not
  // removed.
  for (int opening = 0; opening < 2; ++opening) { // the list is made anew at each opening
    emit menu->aboutToShow();
    QStringList listed;
    // Only items marked as window entries are collected, so the menu's fixed commands and
    // separators do not disturb the comparison.
    for (QAction* action : menu->actions())
      if (action->property("mdiWindowItem").toBool() && !action->isSeparator()) listed << action->text();
    EXPECT_EQ(listed, (QStringList{"&1 one", "&2 two"}));
  }
  // subWindowList returns a list of its own, so the windows can be deleted while it is walked.
  // They have to go because an open child keeps the main window from closing.
  for (QMdiSubWindow* window : form->MDIClient()->subWindowList()) delete window;
}

// Two answers are scripted for three calls: the guard shows one box for each thrown object and
// none when the function returns normally. A standard exception gives its text, while a thrown int
// has none, so the message ends after "Exception: ".
TEST(RunGuarded, ShowsTheExceptionWithClassAndMethodAndAnswersFalse) {
  VantorTesting::TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_FALSE(RunGuarded("TMainForm", "FormCreate", [] { throw std::runtime_error("no toolbars.ini"); }));
  EXPECT_FALSE(RunGuarded("TMainForm", "FormClose", [] { throw 42; }));
  EXPECT_TRUE(RunGuarded("TMainForm", "FormShow", [] {}));
  ASSERT_EQ(dialogs.Calls().size(), 2u);
  EXPECT_EQ(dialogs.Calls()[0].text, "[TMainForm::FormCreate()]\n\nException: no toolbars.ini");
  EXPECT_EQ(dialogs.Calls()[1].text, "[TMainForm::FormClose()]\n\nException: ");
}

} // namespace
} // namespace Vantor
