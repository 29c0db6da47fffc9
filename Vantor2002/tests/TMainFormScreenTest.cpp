// The main window as the user sees it: what is on the screen after a step (visibility, enabled state,
// widths against the font metrics of the texts shown), not only what the model holds.
#include "shell/TMainForm.h"

#include <algorithm>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFontMetrics>
#include <QMdiArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "TMainFormFixtures.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorProjectFixtures.h"
#include "Win32/MessageBox.h"
#include "dialogs/TProjectFormImp.h"
#include "shell/MainFormControls.h"
#include "shell/SelectionProps.h"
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

// The width the tree needs to show its root node's text whole: indentation, icon and text.
int RootTextNeed(const QTreeWidget& tree) {
  const QTreeWidgetItem& root = *tree.topLevelItem(0);
  const int icon = root.icon(0).isNull() ? 0 : tree.iconSize().isValid() ? tree.iconSize().width() : 16;
  return (tree.rootIsDecorated() ? tree.indentation() : 0) + icon + tree.fontMetrics().horizontalAdvance(root.text(0));
}

// The project's tree with its tab strip fills the dock (the top used to stay empty); a dock restored
// narrower than the tree's root text is widened so that the text shows whole; the dock goes with the
// project.
TEST(TMainFormProjectDock, TheTreeFillsTheDockShowsItsRootWholeAndGoesWithTheProject) {
  TProjectWindowRig rig;
  OpenProjectWithPhoto(rig);
  QDockWidget& dock = Control<QDockWidget>(rig.Main(), "ProjectDockableWnd");
  const auto& pages = *dock.findChild<QTabWidget*>("PrjPageControl");
  ASSERT_TRUE(dock.isVisible());
  const QWidget& contents = *dock.widget();
  EXPECT_LE(pages.mapTo(&contents, QPoint(0, 0)).y(), 4);
  EXPECT_GE(pages.height(), contents.height() * 9 / 10);
  // Restored narrow, as a layout saved from a narrow dock gives it back, then the project reopened.
  rig.Main().resizeDocks({&dock}, {60}, Qt::Horizontal);
  QApplication::processEvents();
  rig.ReopenThroughMainWindow();
  QApplication::processEvents();
  const auto& tree = *dock.findChild<QTreeWidget*>("PrjTV");
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  EXPECT_NE(tree.topLevelItem(0)->text(0).indexOf("site.vpj"), -1);
  EXPECT_GE(tree.viewport()->width(), RootTextNeed(tree)) << tree.topLevelItem(0)->text(0).toStdString();
  // Closed by its own command: the dock, empty now, goes too.
  rig.Main().InvalidateCmdStates(/*now=*/true);
  ASSERT_TRUE(rig.Main().ExecuteCmd(115));
  // The window deletes itself later, as the event loop would.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_TRUE(ProjectForm.isNull());
  EXPECT_FALSE(dock.isVisible());
}

// Undo, redo, cut, copy and paste are handled by no window yet: their items are disabled, as every
// item nothing enables.
TEST(TMainFormEnableCommands, EditItemsThatNothingHandlesAreDisabled) {
  TFormOverInstall<TMainForm> over;
  TMainForm& form = *over.form;
  form.InvalidateCmdStates(/*now=*/true);
  for (const char* item : {"EditUndoCmd", "EditRedoCmd", "EditCutCmd", "EditCopyCmd", "EditPasteCmd"})
    EXPECT_FALSE(Control<QAction>(form, item).isEnabled()) << item;
  for (uint16_t id = 201; id <= 205; ++id) EXPECT_FALSE(form.ExecuteCmd(id)) << id;
  EXPECT_TRUE(Control<QAction>(form, "FileNewCmd").isEnabled());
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
    CollectSelectedEntityProps(block);
    block.selection.count = 2;
    EXPECT_TRUE(MainFormDataLinker().AddForm(&window));
    EXPECT_TRUE(MainFormDataLinker().SetLinkData(&window, 1, block));
    EXPECT_TRUE(MainFormDataLinker().SetCurrentBlock(&window, 1, false));
    EXPECT_TRUE(MainFormDataLinker().SetActiveForm(&window, true));
  }
  ~TTwoSelectedLines() { MainFormDataLinker().RemoveForm(&window); }

private:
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

// The property grid in the main window's data dock, once the window is on the screen: every name it
// shows fits in the name column (which used to be about 16 pixels wide, the divider having been
// placed before the dock had its width), and the text that nothing is selected is gone.
TEST(TMainFormPropertyGrid, EveryNameShownFitsInTheNameColumn) {
  TFormOverInstall<TMainForm> over;
  TMainForm& form = *over.form;
  const TTwoSelectedLines selection;
  form.show();
  QApplication::processEvents();
  const auto& grid = *form.findChild<TQvPropertyGrid*>("PropertyGrid");
  ASSERT_TRUE(grid.isVisible());
  ASSERT_GT(grid.RowCount(), 3);
  EXPECT_FALSE(Control<QWidget>(form, "PropertyGridBackPanel").isVisible());
  const QFontMetrics metrics(grid.font());
  int shown = 0;
  for (int row = 0; row < grid.RowCount(); ++row) {
    const QRect cell = grid.CalcRowRect(row, /*valuePart=*/false);
    if (cell.isEmpty()) continue;
    ++shown;
    const TQvPGRowRef& def = *grid.RowDef(row);
    // The name starts 12 pixels per level plus 12 in and ends before the divider's two lines.
    EXPECT_GE(grid.LabelWidth() - 2, 12 * def.level + 12 + metrics.horizontalAdvance(def.name))
        << def.name.toStdString() << " at width " << grid.width();
  }
  EXPECT_GT(shown, 3);
}

} // namespace
} // namespace Vantor
