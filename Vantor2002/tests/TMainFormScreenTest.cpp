// The main window as the user sees it: what is on the screen after a step (visibility, enabled state,
// widths against the font metrics of the texts shown), not only what the model holds.
#include "shell/TMainForm.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Ini/TIniFile.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "TMainFormFixtures.h"
#include "TProjectFormFixtures.h"
#include "VisibleTexts.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorProjectFixtures.h"
#include "Win32/MessageBox.h"
#include "dialogs/TProjectFormImp.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/TScrollPaintBox.h"
#include "shell/MainFormControls.h"
#include "shell/SelectionProps.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TQvPropertyGrid.h"

namespace Vantor {
namespace {

using VantorTesting::TFormOverInstall;
using VantorTesting::TProjectWindowRig;

// The project of the rig reopened through the main window, shown, with one photograph added and saved.
void OpenProjectWithPhoto(TProjectWindowRig& rig) {
  rig.ReopenThroughMainWindow();
  rig.Main().show();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 8, 8));
  rig.Window().SavePrj(false);
  QApplication::processEvents();
}

// Quitting (typed "quit", File > Quit or Alt+F4 all close the main window) with a saved project and
// its image window open: nothing is refused, so the first close ends the program. It used to close
// only the project, the image window's frame still waiting to be deleted when the windows were counted.
TEST(TMainFormQuit, OneQuitWithAnImageWindowOpenEndsTheProgram) {
  TProjectWindowRig rig;
  OpenProjectWithPhoto(rig);
  ASSERT_NE(rig.Window().OpenSrcImageForm(1), nullptr);
  ASSERT_EQ(rig.Main().MDIClient()->subWindowList().size(), 1);
  QCloseEvent quit;
  QApplication::sendEvent(&rig.Main(), &quit);
  EXPECT_TRUE(quit.isAccepted());
  EXPECT_TRUE(ProjectForm.isNull());
}

// Where a node's text ends, from the tree's left edge, when it is drawn whole: its cell starts after
// the indentation, then come its icon and the text.
int NodeTextEnd(const QTreeWidget& tree, const QTreeWidgetItem& node) {
  const int icon = node.icon(0).isNull() ? 0 : tree.iconSize().isValid() ? tree.iconSize().width() : 16;
  return tree.visualItemRect(&node).left() + icon + tree.fontMetrics().horizontalAdvance(node.text(0));
}

// The nodes the tree shows: the top level and the children of expanded nodes.
std::vector<const QTreeWidgetItem*> ShownNodes(const QTreeWidget& tree) {
  std::vector<const QTreeWidgetItem*> shown;
  const std::function<void(const QTreeWidgetItem&)> walk = [&](const QTreeWidgetItem& node) {
    shown.push_back(&node);
    if (node.isExpanded())
      for (int k = 0; k < node.childCount(); ++k) walk(*node.child(k));
  };
  for (int k = 0; k < tree.topLevelItemCount(); ++k) walk(*tree.topLevelItem(k));
  return shown;
}

// Every node the tree shows has its text whole in its cell and in view without scrolling.
void ExpectEveryShownNodeWhole(const QTreeWidget& tree) {
  for (const QTreeWidgetItem* node : ShownNodes(tree)) {
    SCOPED_TRACE(node->text(0).toStdString());
    EXPECT_GE(tree.visualItemRect(node).right() + 1, NodeTextEnd(tree, *node));
    EXPECT_LE(NodeTextEnd(tree, *node), tree.viewport()->width());
  }
}

void ProcessEventsAFewTimes() {
  for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
}

// The project toolbar over the tree, which with its tab strip fills the rest of the dock (the top used
// to stay empty).
TEST(TMainFormProjectDock, TheTreeFillsTheDockBelowItsToolbarAndGoesWithTheProject) {
  TProjectWindowRig rig;
  OpenProjectWithPhoto(rig);
  QDockWidget& dock = Vantor::Control<QDockWidget>(rig.Main(), "ProjectDockableWnd");
  const auto& pages = *dock.findChild<QTabWidget*>("PrjPageControl");
  ASSERT_TRUE(dock.isVisible());
  const QWidget& contents = *dock.widget();
  const QWidget& bar = Vantor::Control<QWidget>(rig.Main(), "ToolBar_Project");
  const int barBottom = bar.mapTo(&contents, QPoint(0, bar.height())).y();
  EXPECT_LE(barBottom, contents.height() / 4);
  EXPECT_LE(pages.mapTo(&contents, QPoint(0, 0)).y(), barBottom + 4);
  EXPECT_GE(pages.height(), (contents.height() - barBottom) * 9 / 10);
  // Closed by its own command: the dock, empty now, goes too.
  rig.Main().InvalidateCmdStates(/*now=*/true);
  ASSERT_TRUE(rig.Main().ExecuteCmd(115));
  // The window deletes itself later, as the event loop would.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_TRUE(ProjectForm.isNull());
  EXPECT_FALSE(dock.isVisible());
}

// A dock layout saved narrower than the tree's root text (a width Qt takes), restored as at start-up,
// then a project opened: the dock is widened so that the root text shows whole.
TEST(TMainFormProjectDock, ADockRestoredNarrowerThanTheRootTextIsWidenedWhenTheProjectOpens) {
  TProjectWindowRig rig;
  rig.ReopenThroughMainWindow();
  rig.Main().show();
  // A project whose name makes the root text wider than the narrowest dock Qt allows.
  const std::string named = rig.PrjFolder() + "north_facade_survey.vpj";
  std::filesystem::copy_file(rig.PrjFolder() + "site.vpj", named);
  ASSERT_TRUE(rig.Main().CloseAllWindows(/*askUser=*/false));
  rig.Main().DoCmd_FileOpen(named, -1);
  ProcessEventsAFewTimes();
  QDockWidget& dock = Vantor::Control<QDockWidget>(rig.Main(), "ProjectDockableWnd");
  const auto& tree = *dock.findChild<QTreeWidget*>("PrjTV");
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  const int narrow = dock.minimumSizeHint().width() + 10;
  rig.Main().resizeDocks({&dock}, {narrow}, Qt::Horizontal);
  QApplication::processEvents();
  ASSERT_EQ(dock.width(), narrow) << "Qt took the narrow width";
  ASSERT_GT(NodeTextEnd(tree, *tree.topLevelItem(0)), tree.viewport()->width()) << "narrower than the root text";
  Ini::TIniFile layout(rig.Path("toolbars.ini"));
  SaveToolbarLayout(rig.Main(), layout);
  // Closed, the layout restored as the next start-up does, and the project opened again.
  ASSERT_TRUE(rig.Main().CloseAllWindows(/*askUser=*/false));
  ASSERT_TRUE(RestoreToolbarLayout(rig.Main(), layout));
  rig.Main().DoCmd_FileOpen(named, -1);
  ProcessEventsAFewTimes();
  const auto& reopened = *dock.findChild<QTreeWidget*>("PrjTV");
  ASSERT_EQ(reopened.topLevelItemCount(), 1);
  EXPECT_NE(reopened.topLevelItem(0)->text(0).indexOf("north_facade_survey"), -1);
  EXPECT_LE(NodeTextEnd(reopened, *reopened.topLevelItem(0)), reopened.viewport()->width());
  EXPECT_LE(dock.width(), dock.maximumWidth());
}

// With images whose names are longer than the default dock holds, every node the tree shows is whole
// (a child's name used to be cut with an ellipsis, only the root being looked after); a name no dock
// of the maximum width holds is not cut either: the tree scrolls to it.
TEST(TMainFormProjectDock, EveryShownNodeIsWholeAndAWiderNameScrolls) {
  TProjectWindowRig rig;
  rig.ReopenThroughMainWindow();
  rig.Main().show();
  QApplication::processEvents();
  QDockWidget& dock = Vantor::Control<QDockWidget>(rig.Main(), "ProjectDockableWnd");
  const int before = dock.width();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "north_facade_elevation.bmp", 8, 8));
  rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "north_facade_rectified.bmp", 8, 8));
  ProcessEventsAFewTimes();
  const auto& tree = *dock.findChild<QTreeWidget*>("PrjTV");
  ASSERT_EQ(ShownNodes(tree).size(), 3u);
  EXPECT_GT(dock.width(), before) << "the names are wider than the dock at first";
  ExpectEveryShownNodeWhole(tree);
  const std::string wide = "a_source_image_whose_name_no_dock_of_the_largest_width_can_hold_whole.bmp";
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + wide, 8, 8));
  ProcessEventsAFewTimes();
  EXPECT_LE(dock.width(), dock.maximumWidth());
  const QTreeWidgetItem& last = *tree.topLevelItem(0)->child(1);
  ASSERT_NE(last.text(0).indexOf(QString::fromStdString(wide)), -1);
  const int end = NodeTextEnd(tree, last);
  ASSERT_GT(end, tree.viewport()->width()) << "wider than the dock at its widest";
  EXPECT_GE(tree.visualItemRect(&last).right() + 1, end) << "whole in its cell";
  EXPECT_GE(tree.horizontalScrollBar()->maximum(), end - tree.viewport()->width()) << "the tree scrolls to its end";
}

// Undo, redo, cut, copy and paste are handled by no window yet: their items are disabled, as every
// item nothing enables.
TEST(TMainFormEnableCommands, EditItemsThatNothingHandlesAreDisabled) {
  TFormOverInstall<TMainForm> over;
  TMainForm& form = *over.form;
  form.InvalidateCmdStates(/*now=*/true);
  for (const char* item : {"EditUndoCmd", "EditRedoCmd", "EditCutCmd", "EditCopyCmd", "EditPasteCmd"})
    EXPECT_FALSE(Vantor::Control<QAction>(form, item).isEnabled()) << item;
  for (uint16_t id = 201; id <= 205; ++id) EXPECT_FALSE(form.ExecuteCmd(id)) << id;
  EXPECT_TRUE(Vantor::Control<QAction>(form, "FileNewCmd").isEnabled());
}

// Two selected lines of an image window, as the window hands them to the window data linker.
class TTwoSelectedLines {
public:
  TTwoSelectedLines() {
    block.vectors = vectors.get();
    block.drawing = &drawing;
    block.srcImage = rig.source.get();
    block.rectifiedImage = rig.rectified;
    for (int i = 0; i < 2; ++i) AddLine(i);
    AddPointAndMeasures();
    CollectSelectedEntityProps(block);
    block.selection.count = 2;
    EXPECT_TRUE(MainFormDataLinker().AddForm(&window));
    EXPECT_TRUE(MainFormDataLinker().SetLinkData(&window, 1, block));
    EXPECT_TRUE(MainFormDataLinker().SetCurrentBlock(&window, 1, false));
    EXPECT_TRUE(MainFormDataLinker().SetActiveForm(&window, true));
  }
  ~TTwoSelectedLines() { MainFormDataLinker().RemoveForm(&window); }

private:
  // A control point and a known and a computed measure with survey-sized values, for the tables.
  void AddPointAndMeasures() {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    std::snprintf(point.code, sizeof point.code, "P1");
    point.photoPt = {12345.6789, 2345.6789};
    point.objPt = {512345.6789, 5012345.6789, 0};
    EXPECT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
    VantorLib::VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    measure.id = 0xFFFFFFFF;
    std::snprintf(measure.code, sizeof measure.code, "K1");
    measure.p1 = {12345.6789, 2345.6789};
    measure.p2 = {13345.6789, 2345.6789};
    measure.length = 12.5;
    EXPECT_EQ(rig.rectified->AddKnownMeasure(&measure, nullptr), Fundal::kOk);
    std::snprintf(measure.code, sizeof measure.code, "C1");
    EXPECT_EQ(rig.rectified->AddComputedMeasure(&measure, nullptr), Fundal::kOk);
  }

  void AddLine(int i) {
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), Fundal::kOk);
    held.push_back(Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made));
    for (double x : {0.0, 3.0 + i}) {
      const VantorLib::VantorVectorVertex vertex{sizeof(VantorLib::VantorVectorVertex), {x, 4}, {x, 4, 0}};
      EXPECT_EQ(made->AddVtx(&vertex, nullptr), Fundal::kOk);
    }
    VantorLib::VantorVectorRuntimeID_Dymmy id = 0;
    EXPECT_EQ(made->GetRuntimeID(&id), Fundal::kOk);
    Planora::ICADEntity* entity = nullptr;
    ASSERT_EQ(drawing.NewEntity(Planora::kCADKindLine, 5003, &entity, 0), Fundal::kOk);
    auto hold = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    EXPECT_EQ(entity->SetAppData(0, id, 0), Fundal::kOk);
    EXPECT_EQ(entity->Select(0), Fundal::kOk);
  }

  VantorLib::Testing::TRectifiedRig rig;
  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Planora::ICADDrawingImp drawing;
  std::vector<Fundal::TRefPtr<VantorLib::IVantorVector>> held;
  TMnFormLinkData block;
  QWidget window;
};

// `check` on the main window shown at each size users meet (its designed one up to a large screen's),
// with two lines selected in an image window.
void AtEachWindowSize(const std::function<void(TMainForm&)>& check) {
  for (const QSize size : {QSize(768, 590), QSize(1024, 768), QSize(1400, 950), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    TFormOverInstall<TMainForm> over;
    const TTwoSelectedLines selection;
    over.form->resize(size);
    over.form->show();
    QApplication::processEvents();
    check(*over.form);
  }
}

// The property grid in the main window's data dock, once the window is on the screen at the sizes users
// meet: every row has a name and it fits in the name column, also on the current row (the column used
// to be about 16 pixels wide, the divider having been placed before the dock had its width, and later
// a third of the grid, which cut the group captions; the names themselves were missing from the message
// files); the text that nothing is selected is gone.
TEST(TMainFormPropertyGrid, EveryNameIsShownWholeAtEveryWindowSize) {
  AtEachWindowSize([](TMainForm& form) {
    const auto& grid = *form.findChild<TQvPropertyGrid*>("PropertyGrid");
    ASSERT_TRUE(grid.isVisible());
    ASSERT_GT(grid.RowCount(), 3);
    EXPECT_FALSE(Vantor::Control<QWidget>(form, "PropertyGridBackPanel").isVisible());
    const QFontMetrics metrics(grid.font());
    int shown = 0;
    for (int row = 0; row < grid.RowCount(); ++row) {
      const TQvPGRowRef& def = *grid.RowDef(row);
      EXPECT_FALSE(def.name.isEmpty()) << "row " << row;
      if (grid.CalcRowRect(row, /*valuePart=*/false).isEmpty()) continue;
      ++shown;
      EXPECT_GE(grid.LabelWidth(), TQvPropertyGrid::LabelWidthFor(def.level, metrics.horizontalAdvance(def.name)))
          << def.name.toStdString() << " at width " << grid.width();
    }
    EXPECT_GT(shown, 3);
  });
}

// The data dock's pages at the window sizes users meet, every tab in front in turn: every heading of the
// tables whole (they showed units only, or nothing: their messages were missing) and the counts under
// the property grid whole (cut at the dock's edge).
TEST(TMainFormDataDock, EveryTextOfEveryPageIsWholeAtEveryWindowSize) {
  AtEachWindowSize([](TMainForm& form) {
    auto& pages = Vantor::Control<QTabWidget>(form, "TablesPageControl");
    for (int page = 0; page < pages.count(); ++page) {
      SCOPED_TRACE(pages.tabText(page).toStdString());
      pages.setCurrentIndex(page);
      ProcessEventsAFewTimes();
      EXPECT_EQ(VantorTesting::CutTexts(*pages.widget(page)), std::vector<std::string>{});
      const auto tables = pages.widget(page)->findChildren<QTableWidget*>();
      for (const QTableWidget* table : tables) {
        if (!table->isVisible()) continue;
        for (int column = 0; column < table->columnCount(); ++column)
          EXPECT_FALSE(table->horizontalHeaderItem(column)->text().startsWith(' ')) << "a heading of a unit only";
      }
    }
  });
}

// A selection made in the window the panels show while another tab is in front and the main window is
// not the application's active window (a dialog or another program has the focus): opening Properties
// shows the selection, not "Nothing selected" beside the grips (the panel used to wait for the main
// window to be active).
TEST(TMainFormPropertyGrid, ASelectionShowsWhicheverWindowHasTheFocus) {
  TProjectWindowRig rig;
  const VantorTesting::TRectifiedWindows windows;
  rig.Main().resize(1024, 768);
  rig.Main().show();
  ProcessEventsAFewTimes();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 8, 8));
  const uint32_t cmp = rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade_R1.bmp", 40, 30));
  {
    // A line of the image, which its window shows as an entity.
    VantorLib::IVantorSrcImage* source = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(1, &source), Fundal::kOk);
    const auto heldSource = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(source);
    VantorLib::IVantorCmpImage* computed = nullptr;
    ASSERT_EQ(source->GetComputedImageByID(cmp, &computed), Fundal::kOk);
    const auto heldComputed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(computed);
    VantorLib::IVantorVectors* vectors = nullptr;
    ASSERT_EQ(computed->GetVectors(&vectors), Fundal::kOk);
    const auto heldVectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), Fundal::kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    for (const double x : {1.0, 20.0}) {
      const VantorLib::VantorVectorVertex vertex{sizeof vertex, {x, x / 2}, {x, x / 2, 0}};
      EXPECT_EQ(vector->AddVtx(&vertex, nullptr), Fundal::kOk);
    }
  }
  auto* window = dynamic_cast<TRectifiedImageForm*>(rig.Window().OpenCmpImageForm(1, cmp));
  ASSERT_NE(window, nullptr);
  ProcessEventsAFewTimes();
  Planora::ICADEntity* made = nullptr;
  uint32_t position = Planora::kCADPositionNone;
  ASSERT_EQ(window->Drawing()->GetEntityByType(Planora::kCADKindLine, 5003, &made, &position), Fundal::kOk);
  const auto line = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(made);
  auto& pages = Vantor::Control<QTabWidget>(rig.Main(), "TablesPageControl");
  pages.setCurrentWidget(&Vantor::Control<QWidget>(rig.Main(), "MeasuresTabSheet"));
  QWidget elsewhere;
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  ProcessEventsAFewTimes();
  ASSERT_FALSE(window->isActiveWindow());
  ASSERT_EQ(line->Select(0), Fundal::kOk);
  window->HandleSelectionChange();
  pages.setCurrentWidget(&Vantor::Control<QWidget>(rig.Main(), "PropertiesTabSheet"));
  ProcessEventsAFewTimes();
  EXPECT_TRUE(Vantor::Control<QWidget>(rig.Main(), "PropertyGrid").isVisible());
  EXPECT_FALSE(Vantor::Control<QWidget>(rig.Main(), "PropertyGridBackPanel").isVisible()) << "Nothing selected";
  EXPECT_FALSE(Vantor::Control<QLabel>(rig.Main(), "PropsMoreInfosLabel").text().isEmpty());
}

// The project tree at the main window's designed size with a photo and its rectified image: every node
// whole, the root's too (it was cut at 768 x 590).
TEST(TMainFormProjectDock, EveryShownNodeIsWholeAtTheDesignedSize) {
  TProjectWindowRig rig;
  rig.Main().resize(768, 590);
  rig.Main().show();
  ProcessEventsAFewTimes();
  rig.ReopenThroughMainWindow();
  ProcessEventsAFewTimes();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 8, 8));
  rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade_R1.bmp", 8, 8));
  ProcessEventsAFewTimes();
  const auto& tree = *Vantor::Control<QDockWidget>(rig.Main(), "ProjectDockableWnd").findChild<QTreeWidget*>("PrjTV");
  ASSERT_EQ(ShownNodes(tree).size(), 3u);
  ExpectEveryShownNodeWhole(tree);
}

// The main window shown at `size` first, then the project opened, as the program does, and given a photo
// and a rectified image of it (neither window open): the rectified image's id.
uint32_t ShowAProjectWithARectifiedPhoto(TProjectWindowRig& rig, const QSize& size) {
  rig.Main().resize(size);
  rig.Main().show();
  ProcessEventsAFewTimes();
  rig.ReopenThroughMainWindow();
  ProcessEventsAFewTimes();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 400, 300));
  return rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade_R1.bmp", 400, 300));
}

// At the main window's designed size (and a large one) with a project and its rectified image open, as
// the user opens them: every text of the image window's read-out, filled with long values, is whole and
// lies inside the image windows' area as it shows; the command line shows its prompt whole under a few
// lines of history. The command line used to take so much height that the read-out's second and third
// lines fell below the area.
TEST(TMainFormDesignedSize, TheRectifiedReadOutIsWholeInTheImageAreaAndTheCommandLineKeepsItsHistory) {
  for (const QSize size : {QSize(768, 590), QSize(1280, 1024)}) {
    SCOPED_TRACE(size.width());
    TProjectWindowRig rig;
    const uint32_t cmp = ShowAProjectWithARectifiedPhoto(rig, size);
    ASSERT_EQ(rig.Main().size(), size);
    auto* window = dynamic_cast<TRectifiedImageForm*>(rig.Window().OpenCmpImageForm(1, cmp));
    ASSERT_NE(window, nullptr);
    ProcessEventsAFewTimes();
    const Fundal::T_POINT2D a{1234567.8901, -4987654.321}, b{1234500.25, -4987000.5};
    window->LiveMouseCoordsTracking(0, 0, {}, a);
    window->ShowMoreCoordsInfo(&a, &b, false);
    ProcessEventsAFewTimes();
    const QWidget& area = *rig.Main().MDIClient()->viewport();
    const QWidget& panel = *window->findChild<QWidget*>("Panel1");
    int shown = 0;
    for (const QLabel* label : panel.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      ++shown;
      SCOPED_TRACE(label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"");
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
      EXPECT_GE(label->height(), label->fontMetrics().height());
      const QRect onArea(label->mapTo(&area, QPoint(0, 0)), label->size());
      EXPECT_TRUE(area.rect().contains(onArea)) << "at " << onArea.x() << "," << onArea.y() << " in an area of "
                                                << area.width() << " x " << area.height();
    }
    EXPECT_GE(shown, 16);
    const auto& editor = Vantor::Control<TCmdEditorFrameType>(rig.Main(), "TCmdEditorFrameType1");
    const QLineEdit& line = editor.CmdRE();
    ASSERT_TRUE(line.isVisible());
    ASSERT_FALSE(line.text().isEmpty()) << "the prompt";
    EXPECT_GE(line.width(), line.fontMetrics().horizontalAdvance(line.text()));
    EXPECT_GE(line.height(), line.fontMetrics().height());
    const QPlainTextEdit& history = editor.HistoryRE();
    EXPECT_GE(history.viewport()->height(), 3 * history.fontMetrics().lineSpacing()) << "three lines of history";
  }
}

// Where the image windows' frames lie: `window`'s frame within the area's viewport, and its title bar's
// right end (the close button) left of the data dock, on the main window.
void ExpectWithinTheArea(TMainForm& main, QWidget& window) {
  auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
  ASSERT_NE(sub, nullptr);
  const QWidget& area = *main.MDIClient()->viewport();
  EXPECT_TRUE(area.rect().contains(sub->geometry()))
      << "a frame at " << sub->x() << "," << sub->y() << " of " << sub->width() << " x " << sub->height()
      << " in an area of " << area.width() << " x " << area.height();
  const auto& dock = Vantor::Control<QDockWidget>(main, "DataTabsDockableWnd");
  ASSERT_TRUE(dock.isVisible());
  EXPECT_LT(sub->mapTo(&main, QPoint(sub->width() - 1, 0)).x(), dock.x()) << "the close button under the dock";
}

// The image windows as a project opens them, a photo's and then its rectified image's, with the data
// dock shown, at the main window's designed size and on a large screen; then the main window made
// smaller and larger. The data dock widens when an image window becomes active, and a window opened as
// wide as the area was left wider than the area beside the dock, its close button under the dock.
// Every window lies within the area; one that filled it fills it again; one the user put across its
// edge stays there.
TEST(TMainFormImageWindows, EveryImageWindowLiesWithinTheAreaBesideTheDataDock) {
  for (const QSize size : {QSize(768, 590), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    TProjectWindowRig rig;
    const uint32_t cmp = ShowAProjectWithARectifiedPhoto(rig, size);
    QWidget* photo = rig.Window().OpenSrcImageForm(1);
    ASSERT_NE(photo, nullptr);
    ProcessEventsAFewTimes();
    QWidget* rectified = rig.Window().OpenCmpImageForm(1, cmp);
    ASSERT_NE(rectified, nullptr);
    ProcessEventsAFewTimes();
    const QWidget& area = *rig.Main().MDIClient()->viewport();
    for (QWidget* window : {photo, rectified}) {
      ASSERT_NO_FATAL_FAILURE(ExpectWithinTheArea(rig.Main(), *window));
      EXPECT_EQ(window->parentWidget()->geometry(), area.rect()) << "the window fills the area";
    }
    // Larger from the designed size, smaller from the large one, and back: the windows that filled the
    // area follow it.
    for (const QSize other : {size.width() < 1024 ? QSize(1024, 768) : QSize(1280, 900), size}) {
      rig.Main().resize(other);
      ProcessEventsAFewTimes();
      for (QWidget* window : {photo, rectified}) {
        ASSERT_NO_FATAL_FAILURE(ExpectWithinTheArea(rig.Main(), *window));
        EXPECT_EQ(window->parentWidget()->geometry(), area.rect());
      }
    }
    // A window the user made smaller and put in the area's right part is moved back within it; one put
    // across the area's edge stays where it is.
    QWidget& inside = *photo->parentWidget();
    QWidget& across = *rectified->parentWidget();
    inside.setGeometry(area.width() / 2, 0, area.width() / 2, 200);
    across.setGeometry(area.width() - 100, 10, 260, 200);
    const QRect acrossBefore = across.geometry();
    const QSize insideSize = inside.size();
    rig.Main().resize(size - QSize(40, 0));
    ProcessEventsAFewTimes();
    ASSERT_NO_FATAL_FAILURE(ExpectWithinTheArea(rig.Main(), *photo));
    EXPECT_EQ(inside.size(), insideSize) << "moved, not made smaller";
    EXPECT_EQ(across.geometry(), acrossBefore);
  }
}

} // namespace
} // namespace Vantor
