/*
 * Drives the layers dialog through its real controls and checks the result in two places: what the
 * widgets show and what the layer table holds. A test fills a TImageLayers, builds the dialog over
 * its drawing and vector collection, clicks or types, then reads the layers again. Grid row and
 * layer index are the same number, with the collection's own layer "0" at 0. Text loaders and
 * images are declared before the dialog that uses them, and message boxes are scripted before the
 * action that raises them. Tests that depend on focus also need the dialog shown and active.
 */
#include "dialogs/TLayersDialog.h"

#include "Autrel/ACADColors.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "IdTextLoader.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADLayers.h"
#include "TScriptedDialogService.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "Win32/MessageBox.h"
#include "DlgTestControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorLib::VantorLayerSettings;
using VantorTesting::TIdTextLoader;
using VantorTesting::TScriptedDialogService;

// The flags the tests give to an ordinary layer; the New button is expected to produce the same
// set.
constexpr uint32_t kUserLayer = VantorLib::kLayerVisible | VantorLib::kLayerPrintable | kLayerDeletable;
// Under TIdTextLoader a message reads as "#" and its number, so this checks which messages are
// joined and where the line breaks fall, whatever the language.
const std::string kRefusedDeletion = "#8125\n\n#8126\n#8127\n#8128\n#8129";

// An image's vector collection with the layers of a test, and a drawing.
struct TImageLayers {
  // The dialog is handed raw pointers to these two and keeps references to their layer tables, so
  // a TImageLayers is declared before the dialog and outlives it.
  Fundal::TOwnedPtr<VantorLib::IVantorVectors> vectors{new VantorLib::IVantorVectorsImp};
  Fundal::TOwnedPtr<Planora::ICADDrawing> drawing{new Planora::ICADDrawingImp};
  VantorLib::IVantorLayers* layers = nullptr;

  // The collection's own layer "0" first, then `names` as layers a user made.
  explicit TImageLayers(const std::vector<std::string>& names) {
    // GetLayers hands over a reference. Once it is released, `layers` is a borrowed pointer, good
    // only as long as `vectors` lives.
    vectors->GetLayers(&layers);
    layers->Release(); // the collection keeps it
    // Colours have red in the low byte, so 0x0000FF is pure red.
    for (const std::string& name : names) Add(name, kUserLayer, 0x0000FF);
  }
  void Add(const std::string& name, uint32_t flags, uint32_t color) {
    VantorLayerSettings layer{};
    layer.size = sizeof layer;
    // Copies at most one byte less than the field holds; the zeroed struct supplies the
    // terminator, and a longer name would be cut.
    std::strncpy(layer.name, name.c_str(), sizeof layer.name - 1);
    layer.flags = flags;
    layer.color = color;
    std::strcpy(layer.lineStyle, "DASHED");
    // A failing ASSERT leaves this function only; the test that called it runs on.
    ASSERT_EQ(layers->AddLayer(&layer, nullptr), Fundal::kOk);
  }
  // Gives a copy of the settings as they are now, so tests call it again after each action. The
  // check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
  // value.
  VantorLayerSettings Layer(uint32_t index) const {
    VantorLayerSettings layer{};
    layer.size = sizeof layer;
    EXPECT_EQ(layers->GetLayer(index, &layer), Fundal::kOk);
    return layer;
  }
  // Names come in table order, starting with the collection's own layer, so a test with two added
  // layers gets three names.
  std::vector<std::string> Names() const {
    uint32_t count = 0;
    layers->GetCount(&count);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.push_back(Layer(i).name);
    return names;
  }
  uint32_t Current() const {
    uint32_t current = 0;
    layers->GetCurrentLayer(&current);
    return current;
  }
  // Makes `layer` count as in use. The test's own reference is given back at the end; the deletion
  // test relies on the collection still holding the vector.
  void PutVectorOn(uint32_t layer) {
    const VantorLib::VantorVectorKind line{1, 0};
    VantorLib::IVantorVector* vector = nullptr;
    ASSERT_EQ(vectors->NewVector(&line, &vector, nullptr, nullptr), Fundal::kOk);
    vector->SetLayerIndex(layer);
    vector->Release();
  }
};

using VantorTesting::Control;
using VantorTesting::MouseClick;

QTableWidget* Grid(QDialog& dialog) { return Control<QTableWidget>(dialog, "LayersGrid"); }

// Clicks the cell as a user would: the grid selects it and the click lands on it.
void ClickCell(QDialog& dialog, int row, int column) {
  QTableWidget* grid = Grid(dialog);
  // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
  // not to the table. A cell that doesn't exist has an invalid rectangle and stops here.
  const QRect cell = grid->visualRect(grid->model()->index(row, column));
  ASSERT_TRUE(cell.isValid()) << row << "," << column;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}


// Shown and active, so the name edit's focus comes and goes as it does for a user.
void ShowActive(QDialog& dialog) {
  // Qt gives a widget the keyboard focus only within the active window. Without this, setFocus
  // would not raise the focus changes on which the name edit's checks depend.
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_EQ(QApplication::activeWindow(), &dialog);
}

// -- The table ------------------------------------------------------------------------------------------------

TEST(TLayersDialog, ShowsTheTableWithTheCurrentLayerSelected) {
  const TIdTextLoader texts;
  TImageLayers image({"Walls", "Doors"});
  // Index 2 is "Doors", since "0" and "Walls" come before it. It is set before the dialog is
  // built, so the constructor has to pick it up.
  image.layers->SetCurrentLayer(2);
  TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
  EXPECT_EQ(Grid(dialog)->rowCount(), 3);
  EXPECT_EQ(Grid(dialog)->currentRow(), 2);
  EXPECT_EQ(Control<QLabel>(dialog, "CurrLayerNameLabel2")->text(), QStringLiteral("Doors"));
  EXPECT_EQ(Control<QLabel>(dialog, "NTotLayersLabel")->text(), QStringLiteral("#8116 3"));
  EXPECT_EQ(Control<QLineEdit>(dialog, "LayerNameEdit")->text(), QStringLiteral("Doors"));
  // The list holds colour indexes 1 to 255 and has no entry for 0, so an item's position is its
  // colour index less one: index 1 is item 0.
  EXPECT_EQ(Control<QComboBox>(dialog, "LayerColorCB")->count(), 255);
  EXPECT_EQ(Control<QComboBox>(dialog, "LayerColorCB")->currentIndex(),
            static_cast<int>(Autrel::FindNearestACADColor(0x0000FF)) - 1);
  EXPECT_EQ(Control<QComboBox>(dialog, "LTypeCB")->currentIndex(), 1); // DASHED
  EXPECT_EQ(Control<QComboBox>(dialog, "LTypeCB")->itemText(0), QStringLiteral("#15011"));
  // These three follow from kUserLayer, which has the visible and printable flags but not the
  // locked one.
  EXPECT_TRUE(Control<QCheckBox>(dialog, "LayerVisibleCB")->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, "LayerLockedCB")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, "LayerPrintableCB")->isChecked());
  EXPECT_EQ(Grid(dialog)->horizontalHeaderItem(4)->text(), QStringLiteral("#8135"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("#8100"));
}

TEST(TLayersDialog, WithoutAVectorCollectionShowsNoLayersAndDisablesTheDetails) {
  const TIdTextLoader texts;
  TLayersDialog dialog(nullptr, nullptr, nullptr);
  EXPECT_EQ(Grid(dialog)->rowCount(), 0);
  EXPECT_EQ(Control<QLabel>(dialog, "CurrLayerNameLabel2")->text(), QStringLiteral("#8118"));
  for (const char* name : {"DelLayerBtn", "MakeCurrLayerBtn", "LayerNameEdit", "LayerColorCB", "LTypeCB"})
    EXPECT_FALSE(Control(dialog, name)->isEnabled()) << name;
  // What matters is that New adds no row when there is no table to add to; the test leaves open
  // whether the button is enabled.
  MouseClick(dialog, "NewLayerBtn");
  EXPECT_EQ(Grid(dialog)->rowCount(), 0);
}

TEST(TLayersDialog, ReleasesBothLayerTablesItTook) {
  const TIdTextLoader texts;
  TImageLayers image({});
  Planora::ICADLayers* drawingLayers = nullptr;
  ASSERT_EQ(image.drawing->GetLayers(&drawingLayers), Fundal::kOk);
  // Both baselines are taken while the test holds its own reference to the drawing's table, so the
  // differences below are the dialog's alone.
  const uint32_t imageCount = image.layers->GetRefCount();
  const uint32_t drawingCount = drawingLayers->GetRefCount();
  {
    // The inner block ends the dialog's life, so the counts after it show what its destructor gave
    // back.
    TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
    EXPECT_EQ(image.layers->GetRefCount(), imageCount + 1);
    EXPECT_EQ(drawingLayers->GetRefCount(), drawingCount + 1);
  }
  EXPECT_EQ(image.layers->GetRefCount(), imageCount);
  EXPECT_EQ(drawingLayers->GetRefCount(), drawingCount);
  // Returns the reference that GetLayers gave the test above.
  drawingLayers->Release();
}

TEST(CloseBtnClick, EndsWithOneAndClosingTheWindowWithTwo) {
  const TIdTextLoader texts;
  TImageLayers image({});
  TLayersDialog closed(nullptr, image.drawing.get(), image.vectors.get());
  MouseClick(closed, "CloseBtn");
  // The dialog sets its own results: a plain QDialog would end with 0 on Escape, not 2.
  EXPECT_EQ(closed.result(), 1);
  TLayersDialog escaped(nullptr, image.drawing.get(), image.vectors.get());
  QTest::keyClick(&escaped, Qt::Key_Escape);
  EXPECT_EQ(escaped.result(), 2);
}

// -- New and delete -----------------------------------------------------------------------------------------

TEST(NewLayerBtnClick, TakesTheSmallestFreeNumberAndSelectsTheNewLayer) {
  const TIdTextLoader texts;
  // Numbers 1 and 2 are taken, so the first new layer must get 3.
  TImageLayers image({"#8119 1", "#8119 2"});
  TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
  MouseClick(dialog, "NewLayerBtn");
  EXPECT_EQ(image.Names(), (std::vector<std::string>{"0", "#8119 1", "#8119 2", "#8119 3"}));
  EXPECT_EQ(Grid(dialog)->currentRow(), 3);
  EXPECT_EQ(Control<QLineEdit>(dialog, "LayerNameEdit")->text(), QStringLiteral("#8119 3"));
  EXPECT_EQ(Control<QLabel>(dialog, "NTotLayersLabel")->text(), QStringLiteral("#8116 4"));
  const VantorLayerSettings made = image.Layer(3);
  // A new layer has its own defaults, unlike the red DASHED layers that Add makes.
  EXPECT_EQ(made.flags, kUserLayer);
  EXPECT_EQ(made.color, 0u);
  EXPECT_STREQ(made.lineStyle, "CONTINUOUS");
  EXPECT_EQ(made.lineStyleScale, 1.0);
  EXPECT_EQ(made.lineWidth, 1);

  // Deleting row 1 frees number 1. The next new layer takes that number but still goes to the end
  // of the table: the number decides the name, not the position.
  ClickCell(dialog, 1, 0);
  MouseClick(dialog, "DelLayerBtn");
  MouseClick(dialog, "NewLayerBtn");
  EXPECT_EQ(image.Names(), (std::vector<std::string>{"0", "#8119 2", "#8119 3", "#8119 1"}));
}

TEST(DelLayerBtnClick, DeletesOnlyAFreeUnusedLayerThatIsNeitherFirstNorCurrent) {
  // Rows are layer indexes: 0 is the collection's own layer, then "Current", "Fixed", "Used" and
  // "Free". Rows 1 to 3 each break one condition, so a check that is lost shows up in its own
  // case.
  struct TCase {
    const char* name;
    int row;
    bool deleted;
  } const cases[] = {{"FirstLayer", 0, false},     {"CurrentLayer", 1, false}, {"NotDeletable", 2, false},
                     {"HoldsAVector", 3, false},   {"FreeLayer", 4, true}};
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TImageLayers image({"Current"});
    // Lacks kLayerDeletable, which is its one difference in flags from the layers that follow.
    image.Add("Fixed", VantorLib::kLayerVisible, 0);
    image.Add("Used", kUserLayer, 0);
    image.Add("Free", kUserLayer, 0);
    image.layers->SetCurrentLayer(1);
    image.PutVectorOn(3);
    TScriptedDialogService dialogs;
    // The answer must be queued before the click, because the box is raised and answered inside
    // it.
    if (!c.deleted) dialogs.ExpectMessageBox(Win32::IDOK);
    TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
    ClickCell(dialog, c.row, 0);
    MouseClick(dialog, "DelLayerBtn");
    // There are five layers to begin with, counting the collection's own, so a deletion leaves
    // four.
    EXPECT_EQ(image.Names().size(), c.deleted ? 4u : 5u);
    EXPECT_EQ(Grid(dialog)->rowCount(), c.deleted ? 4 : 5);
    if (!c.deleted) {
      ASSERT_EQ(dialogs.Calls().size(), 1u);
      EXPECT_EQ(dialogs.Calls()[0].text, kRefusedDeletion);
      EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
    }
  }
}

// -- Editing the selected layer -------------------------------------------------------------------------------

TEST(LayersGridSelectCell, AClickOnAStatePictureTogglesThatState) {
  // Ties a picture column to the flag it toggles and to the check box that must show the same
  // state.
  struct TCase {
    int column;
    uint32_t flag;
    const char* checkBox;
  } const cases[] = {{1, VantorLib::kLayerVisible, "LayerVisibleCB"},
                     {2, VantorLib::kLayerLocked, "LayerLockedCB"},
                     {5, VantorLib::kLayerPrintable, "LayerPrintableCB"}};
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.checkBox);
    TImageLayers image({"A", "B"});
    TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
    const uint32_t before = image.Layer(2).flags;
    // A single click both selects the row and toggles the flag. Visible starts set, so its first
    // click clears it; locked starts clear, so its first click sets it.
    ClickCell(dialog, 2, c.column);
    EXPECT_EQ(image.Layer(2).flags, before ^ c.flag);
    EXPECT_EQ(Control<QCheckBox>(dialog, c.checkBox)->isChecked(), (before & c.flag) == 0);
    // The row is already selected now, so this shows that a click on the current cell still
    // toggles and that two clicks restore the flags.
    ClickCell(dialog, 2, c.column);
    EXPECT_EQ(image.Layer(2).flags, before);
    ClickCell(dialog, 2, 0);
    EXPECT_EQ(image.Layer(2).flags, before) << "the name column toggles nothing";
    // The neighbouring layer keeps its flags throughout.
    EXPECT_EQ(image.Layer(1).flags, kUserLayer);
  }
}

TEST(LayerVisibleCBClick, TheCheckBoxesWriteTheirFlag) {
  const TIdTextLoader texts;
  TImageLayers image({"A"});
  TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
  ClickCell(dialog, 1, 0);
  MouseClick(dialog, "LayerLockedCB");
  EXPECT_EQ(image.Layer(1).flags, kUserLayer | VantorLib::kLayerLocked);
  MouseClick(dialog, "LayerVisibleCB");
  MouseClick(dialog, "LayerPrintableCB");
  // Two flags are cleared while the locked flag from the first click and the deletable flag stay:
  // a check box changes its own bit and leaves the others.
  EXPECT_EQ(image.Layer(1).flags, kLayerDeletable | VantorLib::kLayerLocked);
}

TEST(LayerColorCBClick, ThePickedItemGivesTheLayerItsTableColour) {
  const TIdTextLoader texts;
  TImageLayers image({"A"});
  TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
  ClickCell(dialog, 1, 0);
  auto* colors = Control<QComboBox>(dialog, "LayerColorCB");
  const int item = colors->currentIndex();
  // The Down key moves one item on and counts as the user's pick, without opening the list.
  QTest::keyClick(colors, Qt::Key_Down);
  // The new item is `item + 1`, and its colour index is one more again. From item 0 the pick is
  // item 1, which is table entry 2.
  EXPECT_EQ(image.Layer(1).color, Autrel::ACADColorTable[item + 2]);
  auto* styles = Control<QComboBox>(dialog, "LTypeCB");
  QTest::keyClick(styles, Qt::Key_Down); // DASHED -> DOTTED
  EXPECT_STREQ(image.Layer(1).lineStyle, "DOTTED");
}

// Just the first case may change the layer. The others leave it red: the dialog ended with 2, the
// choice carries the no-colour flag, or the index lies beyond the 255 listed colours.
TEST(ShowColorsDlgBtnClick, TheColourDialogChoosesAnIndexColourForTheLayer) {
  struct TCase {
    int result;
    int32_t color;
    uint8_t flags;
    uint32_t layerColor; // after
  } const cases[] = {{1, 5, 0, Autrel::MapACADColorToRGB(5)},
                     {2, 5, 0, 0x0000FF},
                     {1, 5, kColorSelNoColor, 0x0000FF},
                     {1, 256, 0, 0x0000FF}};
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.result);
    TImageLayers image({"A"});
    TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
    ClickCell(dialog, 1, 0);
    TScriptedDialogService dialogs;
    // Starts with values that the checks below reject, so the test fails if the callback never
    // runs.
    TColorSelRec seen{-1, 0xFF};
    dialogs.ExpectColorSelDialog([&](TColorSelRec& choice) {
      // Keeps what the layers dialog passed in before the scripted choice overwrites it.
      seen = choice;
      choice.color = c.color;
      choice.flags |= c.flags;
      return c.result;
    });
    MouseClick(dialog, "ShowColorsDlgBtn");
    EXPECT_EQ(seen.color, static_cast<int32_t>(Autrel::FindNearestACADColor(0x0000FF)));
    EXPECT_EQ(seen.flags, 0) << "neither logical colour is offered";
    EXPECT_EQ(image.Layer(1).color, c.layerColor);
    // The list must agree with the layer in the refused cases too, so a choice that wasn't taken
    // must not show there.
    EXPECT_EQ(Control<QComboBox>(dialog, "LayerColorCB")->currentIndex(),
              static_cast<int>(Autrel::FindNearestACADColor(c.layerColor)) - 1);
  }
}

TEST(MakeCurrLayerBtnClick, MakesTheSelectedLayerCurrent) {
  const TIdTextLoader texts;
  TImageLayers image({"A", "B"});
  TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
  ClickCell(dialog, 2, 0);
  MouseClick(dialog, "MakeCurrLayerBtn");
  EXPECT_EQ(image.Current(), 2u);
  EXPECT_EQ(Control<QLabel>(dialog, "CurrLayerNameLabel2")->text(), QStringLiteral("B"));
}

// -- Renaming -------------------------------------------------------------------------------------------------

TEST(LayerNameEditChange, EveryKeystrokeRenamesTheLayerAndMakesItCurrent) {
  const TIdTextLoader texts;
  TImageLayers image({"A", "B"});
  TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
  ClickCell(dialog, 1, 0);
  auto* edit = Control<QLineEdit>(dialog, "LayerNameEdit");
  edit->selectAll();
  // The first key replaces the selected "A" with a single blank; after the last one the layer is
  // called "Ro", without that blank. No focus change is needed for the name to reach the table.
  QTest::keyClicks(edit, QStringLiteral(" Ro"));
  EXPECT_EQ(image.Layer(1).name, std::string("Ro"));
  // Layer 1 became current by the typing alone; the Make Current button was not used.
  EXPECT_EQ(image.Current(), 1u);
  EXPECT_EQ(Control<QLabel>(dialog, "CurrLayerNameLabel2")->text(), QStringLiteral("Ro")) << "the label follows";
}

// The current-layer label kept a name the current layer no longer had ("Current layer: 0" after a
// layer was made current by its renaming). After every step a user takes it names the table's current
// layer.
TEST(TLayersDialog, TheCurrentLayerLabelNamesTheCurrentLayerAfterEveryStep) {
  const TIdTextLoader texts;
  TImageLayers image({"A", "B", "C"});
  TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
  // Needed because two of the steps move the focus into or out of the name edit.
  ShowActive(dialog);
  auto* edit = Control<QLineEdit>(dialog, "LayerNameEdit");
  TScriptedDialogService dialogs;
  // The steps share one dialog and run in order, each starting from what the one before left, so
  // their order is part of the test.
  const struct Step {
    const char* name;
    std::function<void()> take;
  } steps[] = {
      {"Shown", [] {}},
      {"MakeCurrent", [&] { ClickCell(dialog, 2, 0), MouseClick(dialog, "MakeCurrLayerBtn"); }},
      {"DoubleClickARow",
       [&] {
         QTableWidget* grid = Grid(dialog);
         const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
         // A real double click delivers a full single click first, so both are sent.
         QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
       }},
      {"RenameAnotherLayer",
       [&] {
         ClickCell(dialog, 3, 0);
         edit->setFocus(Qt::MouseFocusReason);
         edit->selectAll();
         QTest::keyClicks(edit, QStringLiteral("Roof"));
       }},
      {"RenameRefusedAndPutBack",
       [&] {
         // The edit still has the focus from the previous step. "a" matches layer "A" when case is
         // ignored, and the refusal comes when the focus moves on to the colour list.
         edit->selectAll();
         QTest::keyClicks(edit, QStringLiteral("a"));
         dialogs.ExpectMessageBox(Win32::IDOK);
         Control(dialog, "LayerColorCB")->setFocus(Qt::TabFocusReason);
       }},
      {"NewLayer", [&] { MouseClick(dialog, "NewLayerBtn"); }},
      {"MakeTheNewLayerCurrent", [&] { MouseClick(dialog, "MakeCurrLayerBtn"); }},
      {"MakeTheFirstCurrent", [&] { ClickCell(dialog, 0, 0), MouseClick(dialog, "MakeCurrLayerBtn"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.take();
    EXPECT_EQ(Control<QLabel>(dialog, "CurrLayerNameLabel2")->text().toStdString(),
              std::string(image.Layer(image.Current()).name));
  }
  // Layer 3 is "C" again, not "Roof". The focus did not leave the edit between the two typings, so
  // the refusal restored the name from before both.
  EXPECT_EQ(image.Names(), (std::vector<std::string>{"0", "A", "B", "C", "#8119 1"}));
  EXPECT_EQ(image.Current(), 0u);
}

TEST(LayerNameEditExit, ARefusedNameIsReportedAndTheLayerGetsBackItsName) {
  // Blanks are trimmed before the check, so three of them count as empty. 256 characters are too
  // many. Names are compared without regard to case and against the other layers only, so "a"
  // clashes with "A" while "B" may become "b".
  struct TCase {
    const char* name;
    std::string typed;
    const char* box; // null: accepted
  } const cases[] = {{"Empty", "   ", "#8120\n#8122"},
                     {"TooLong", std::string(256, 'x'), "#8120\n#8123"},
                     {"DuplicateOfAnEarlierLayer", "a", "#8120\n#8121"},
                     {"DuplicateOfALaterLayer", "C", "#8120\n#8121"},
                     {"OwnNameInOtherCase", "b", nullptr},
                     {"NewName", " Roof ", nullptr}};
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TImageLayers image({"A", "B", "C"});
    TLayersDialog dialog(nullptr, image.drawing.get(), image.vectors.get());
    ShowActive(dialog);
    // Layer "B" has one neighbour on either side, which lets the duplicate cases show that the
    // search covers the layers before it and those after it.
    ClickCell(dialog, 2, 0);
    auto* edit = Control<QLineEdit>(dialog, "LayerNameEdit");
    // The edit must hold the focus first, or moving it away below would not count as leaving the
    // field.
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(c.typed));
    TScriptedDialogService dialogs;
    if (c.box != nullptr) dialogs.ExpectMessageBox(Win32::IDOK);
    // Leaving the field is what triggers the check, so a box for a refused name is raised inside
    // this call.
    Control(dialog, "LayerColorCB")->setFocus(Qt::TabFocusReason);
    if (c.box != nullptr) {
      ASSERT_EQ(dialogs.Calls().size(), 1u);
      EXPECT_EQ(dialogs.Calls()[0].text, c.box);
      // Typing had already renamed the layer, so a refusal has to restore the table as well as the
      // edit, and then bring the focus back for another try.
      EXPECT_EQ(image.Layer(2).name, std::string("B"));
      EXPECT_EQ(edit->text(), QStringLiteral("B"));
      EXPECT_EQ(QApplication::focusWidget(), edit);
    } else {
      // An accepted name is stored without its outer blanks: " Roof " becomes "Roof".
      EXPECT_EQ(image.Layer(2).name, QString::fromStdString(c.typed).trimmed().toStdString());
    }
    EXPECT_EQ(image.Names().size(), 4u);
  }
}

// -- Colour swatches ------------------------------------------------------------------------------------------

TEST(FillLayerColor, BlackAndWhiteAreDrawnSplit) {
  // Red is the low byte of `colorRef`, so 0x102030 is red 0x30, green 0x20 and blue 0x10. Black
  // and white give the same swatch, black on the left and white on the right.
  struct TCase {
    uint32_t colorRef;
    QColor left;
    QColor right;
  } const cases[] = {{0x000000, Qt::black, Qt::white},
                     {0xFFFFFF, Qt::black, Qt::white},
                     {0x0000FF, QColor(255, 0, 0), QColor(255, 0, 0)},
                     {0x102030, QColor(0x30, 0x20, 0x10), QColor(0x30, 0x20, 0x10)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.colorRef);
    QImage image(10, 4, QImage::Format_RGB32);
    // Green is none of the expected colours, so a pixel left unpainted fails the test.
    image.fill(Qt::green);
    {
      // The painter ends with this block, before the pixels are read.
      QPainter painter(&image);
      FillLayerColor(painter, QRect(0, 0, 10, 4), c.colorRef);
    }
    // In a width of 10 the halves are columns 0 to 4 and 5 to 9. The four samples are opposite
    // corners of the halves, so a split that is one column off is caught.
    EXPECT_EQ(image.pixelColor(0, 0), c.left);
    EXPECT_EQ(image.pixelColor(4, 3), c.left);
    EXPECT_EQ(image.pixelColor(5, 0), c.right);
    EXPECT_EQ(image.pixelColor(9, 3), c.right);
  }
}

} // namespace
} // namespace Vantor
