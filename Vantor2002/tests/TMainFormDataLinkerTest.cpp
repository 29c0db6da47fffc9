/*
 * Checks how the data linker keeps link blocks per window, brings the current block of the active
 * window onto the controls of the main form, and takes toolbar choices back into it. Most tests
 * share the process-wide linker through a fixture that adds two windows and removes them
 * afterwards, since a leftover record would reach the next test. Data goes in by SetLinkData, a
 * block and a window are made current, and the refresh or a toolbar command then acts on that
 * block. The ApplyLinkData tests instead pass a block straight to a vector and an entity and read
 * the values back.
 */
#include "shell/TMainFormDataLinker.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "Autrel/ACADColors.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorVectorTypes.h"
#include "IdTextLoader.h"
#include "TScriptedDialogService.h"
#include "VantorProjectFixtures.h"
#include "Win32/MessageBox.h"
#include "shell/MainFormControls.h"
#include "shell/ObjPropsLists.h"
#include "shell/ObjPropsToolBar.h"
#include "shell/TDKGUIMainForm.h"

namespace {

using namespace Vantor;
using Fundal::kOk;

// A main window with the real controls that records the commands it is asked to run and whether a
// combo changed while it was busy.
class TLinkedForm : public TDKGUIMainForm {
public:
  // The combos are filled before currentIndexChanged is connected, because the first item added to
  // an empty combo already moves its index from -1 to 0 and would set changedWhileIdle. Only then
  // does the linker learn of the form.
  TLinkedForm() : TDKGUIMainForm(/*mdiFrame=*/true) {
    BuildMainFormControls(*this);
    Fill("ObjProps_ColorsCB", ColorItems());
    Fill("ObjProps_LnStyleCB", LineStyleItems(false));
    Fill("ObjProps_LnWidthCB", LineWidthItems());
    Fill("Text_FontFaceComboBox", {"Arial", "DejaVu Sans"});
    Fill("Text_FontSizeComboBox", {"8", "10.5", "12"});
    for (QComboBox* combo : findChildren<QComboBox*>())
      connect(combo, &QComboBox::currentIndexChanged, this, [this] { changedWhileIdle |= !IsBusy(); });
    MainFormDataLinker().SetMainForm(this);
  }
  // The linker outlives the form, so it must let go of the pointer before the controls are
  // destroyed.
  ~TLinkedForm() override { MainFormDataLinker().SetMainForm(nullptr); }

  // Records the id and runs nothing, so a test can check which commands were asked for, and how
  // often, without their effects.
  bool ExecuteCmd(uint16_t cmdId) override {
    executed.push_back(cmdId);
    return true;
  }
  // The name must belong to a child of type T, as the result of findChild is dereferenced without
  // a check.
  template <class T = QComboBox>
  T& Get(const char* name) {
    return *findChild<T*>(QString::fromLatin1(name));
  }
  // Reads the widget's own hidden state. isVisible would also depend on the parents being shown,
  // and no test here shows the form.
  bool Shown(const char* name) { return !Get<QWidget>(name).isHidden(); }

  std::vector<uint16_t> executed;
  bool changedWhileIdle = false;

private:
  void Fill(const char* name, const std::vector<std::string>& items) {
    for (const std::string& item : items) Get(name).addItem(QString::fromStdString(item));
  }
};

// Records of two windows removed again at the end of each test (the linker is the process's one).
class LinkerTest : public ::testing::Test {
protected:
  // Each added window has blocks 0 and 1; the tests below expect index 2 to be refused.
  void SetUp() override {
    ASSERT_TRUE(linker.AddForm(&first));
    ASSERT_TRUE(linker.AddForm(&second));
  }
  void TearDown() override {
    // RemoveForm returns false once the window has no record left, so the loop copes both with a
    // test that already removed the window and with one that added it again.
    while (linker.RemoveForm(&first)) {}
    while (linker.RemoveForm(&second)) {}
  }
  // Number and string carry the same value, Block(2) giving colour 2 and "text 2", so a test can
  // tell which block came back and that its string came along.
  TMnFormLinkData Block(int32_t colorValue) {
    TMnFormLinkData block;
    block.flags = kLinkColor;
    block.colorKind = kColorIndex;
    block.colorValue = colorValue;
    block.textString = "text " + std::to_string(colorValue);
    return block;
  }

  // One object for the whole process: active window, records and main form persist from test to
  // test unless they are undone.
  TMainFormDataLinker& linker = MainFormDataLinker();
  QWidget first;
  QWidget second;
  // Never added to the linker, it stands for a window without a record.
  QWidget stranger;
};

TEST_F(LinkerTest, EachWindowKeepsItsOwnBlocksAndTheActiveOneAnswersForNull) {
  ASSERT_TRUE(linker.SetLinkData(&first, 0, Block(1)));
  ASSERT_TRUE(linker.SetLinkData(&first, 1, Block(2)));
  ASSERT_TRUE(linker.SetLinkData(&second, 0, Block(3)));
  ASSERT_TRUE(linker.SetActiveForm(&second, false));
  TMnFormLinkData block;
  ASSERT_TRUE(linker.GetLinkData(&first, 1, block));
  EXPECT_EQ(block.colorValue, 2);
  EXPECT_EQ(block.textString, "text 2");
  int32_t index = 7;
  QWidget* window = nullptr;
  // The second window must stay active through this call: the read below, again with null, finds
  // block 0 of that window with colour 3.
  EXPECT_TRUE(linker.SetActiveForm(nullptr, false)) << "null names the active window";
  ASSERT_TRUE(linker.GetCurrentLinkData(nullptr, &index, &window, &block));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(window, &second);
  EXPECT_EQ(block.colorValue, 3);
  // The current index belongs to the window, so it can be set for the first one while the second
  // is active.
  ASSERT_TRUE(linker.SetCurrentBlock(&first, 1, false));
  ASSERT_TRUE(linker.GetCurrentLinkData(&first, &index, nullptr, &block));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(block.colorValue, 2);
  // Goes to block 1, the current one, and replaces colour 2 by 9. The read by explicit index that
  // follows proves where it was stored.
  ASSERT_TRUE(linker.SetCurrentLinkData(&first, Block(9), false));
  ASSERT_TRUE(linker.GetLinkDataEx(&first, 1, &window, &block));
  EXPECT_EQ(block.colorValue, 9);
  EXPECT_EQ(window, &first);
}

TEST_F(LinkerTest, AWindowWithoutRecordOrABadIndexGivesZeroedOutputsAndChangesNothing) {
  ASSERT_TRUE(linker.SetLinkData(&first, 0, Block(4)));
  ASSERT_TRUE(linker.SetActiveForm(&first, false));
  EXPECT_FALSE(linker.SetLinkData(&first, 2, Block(5)));
  EXPECT_FALSE(linker.SetLinkDataEx(&stranger, 0, false, Block(5)));
  EXPECT_FALSE(linker.SetCurrentBlock(&first, 2, false));
  EXPECT_FALSE(linker.SetCurrentLinkData(&stranger, Block(5), false));
  // The outputs start with values other than the expected ones (colour 6, index 7, a real window),
  // so the checks show that a failed read overwrites them.
  TMnFormLinkData block = Block(6);
  EXPECT_FALSE(linker.GetLinkData(&first, 2, block));
  EXPECT_EQ(block.colorValue, 0);
  EXPECT_TRUE(block.textString.empty());
  int32_t index = 7;
  QWidget* window = &first;
  block = Block(6);
  EXPECT_FALSE(linker.GetCurrentLinkData(&stranger, &index, &window, &block));
  // A failed read gives -1, since 0 is a valid block index.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(block.flags, 0u);
  // None of the refused writes above may have touched block 0 or the active window, so colour 4 is
  // still found through null.
  ASSERT_TRUE(linker.GetCurrentLinkData(nullptr, &index, nullptr, &block));
  EXPECT_EQ(block.colorValue, 4);
  // An unknown window leaves none active.
  EXPECT_FALSE(linker.SetActiveForm(&stranger, false));
  EXPECT_FALSE(linker.GetCurrentLinkData(nullptr, &index, nullptr, nullptr));
  EXPECT_FALSE(linker.RemoveForm(&stranger));
}

TEST_F(LinkerTest, RemovingTheActiveWindowHidesThePanelAndTheTables) {
  TLinkedForm form;
  Planora::ICADDrawingImp drawing;
  Planora::ICADEntity* entity = nullptr;
  ASSERT_EQ(drawing.NewEntity(Planora::kCADKindLine, 0, &entity, 0), kOk);
  // Adopt takes over the reference that NewEntity handed out, and the temporary drops it at the
  // end of the statement; the entity stays in the drawing.
  Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
  TMnFormLinkData block;
  VantorLib::Testing::TRectifiedRig rig;
  block.srcImage = rig.source.get();
  block.rectifiedImage = rig.rectified;
  block.drawing = &drawing;
  // The property list is built in a fixed order: Clear, the total, the entries, then Finish. The
  // selection count is set apart from it and has to agree with the total.
  block.props.Clear();
  block.props.total = 1;
  block.props.Add(0, std::string("V1"));
  block.props.Finish();
  block.selection.count = 1;
  ASSERT_TRUE(linker.SetLinkData(&first, 1, block));
  // The property panel shows only while block 1 is current; with block 0 current, at the end of
  // this test, it is hidden. The false leaves the form alone until SetActiveForm passes true.
  ASSERT_TRUE(linker.SetCurrentBlock(&first, 1, false));
  ASSERT_TRUE(linker.SetActiveForm(&first, true));
  EXPECT_TRUE(form.Shown("PropertyGrid"));
  EXPECT_TRUE(form.Shown("PropsMoreInfosPanel"));
  EXPECT_TRUE(form.Shown("VectorsDrawGrid"));
  EXPECT_EQ(form.Get<QTableWidget>("VectorsDrawGrid").rowCount(), 1);
  EXPECT_FALSE(form.Shown("PointsDrawGrid")) << "no control points";
  // No refresh is asked for here: removing the active window has to clear the panel and the tables
  // by itself.
  ASSERT_TRUE(linker.RemoveForm(&first));
  for (const char* name : {"PropertyGrid", "PropsMoreInfosPanel", "PointsDrawGrid", "MeasuresDrawGrid",
                           "VectorsDrawGrid"})
    EXPECT_FALSE(form.Shown(name)) << name;
  // Block 0 current: the panel is hidden, the tables stay.
  linker.AddForm(&first);
  // The removal dropped the window's blocks along with its record, so the data is stored afresh,
  // this time in block 0, which a newly added window has as its current one.
  ASSERT_TRUE(linker.SetLinkData(&first, 0, block));
  ASSERT_TRUE(linker.SetActiveForm(&first, true));
  EXPECT_FALSE(form.Shown("PropertyGrid"));
  EXPECT_TRUE(form.Shown("VectorsDrawGrid"));
}

// The text that nothing is selected (or listed) and the grid that lists a selection take turns: the
// text never stands above a footer that counts selected entities.
TEST_F(LinkerTest, TheNothingSelectedTextsFollowEverySelectionChange) {
  TLinkedForm form;
  Planora::ICADDrawingImp drawing;
  for (int i = 0; i < 2; ++i) {
    Planora::ICADEntity* entity = nullptr;
    ASSERT_EQ(drawing.NewEntity(Planora::kCADKindLine, 0, &entity, 0), kOk);
    Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
  }
  VantorLib::Testing::TRectifiedRig rig;
  TMnFormLinkData selected;
  selected.srcImage = rig.source.get();
  selected.rectifiedImage = rig.rectified;
  selected.drawing = &drawing;
  selected.props.Clear();
  selected.props.total = 2;
  for (int i = 0; i < 2; ++i) selected.props.Add(0, std::string("V1"));
  selected.props.Finish();
  selected.selection.count = 2;
  // Copied from the full block so that images and drawing stay the same and only the property list
  // and the count differ; a change in what is shown then comes from the selection.
  TMnFormLinkData nothing = selected;
  nothing.props.Clear();
  nothing.props.Finish();
  nothing.selection.count = 0;
  auto shown = [&form](const char* name) { return form.Shown(name); };
  // The second round starts from the empty selection, so it also checks that the grid returns and
  // the text goes away again. One round would test only the way from selected to nothing.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(linker.SetLinkData(&first, 1, selected));
    ASSERT_TRUE(linker.SetCurrentBlock(&first, 1, false));
    ASSERT_TRUE(linker.SetActiveForm(&first, true));
    // The footer label has to carry the selection count, 2 here.
    EXPECT_TRUE(form.Get<QLabel>("PropsMoreInfosLabel").text().contains('2'));
    EXPECT_TRUE(shown("PropertyGrid"));
    EXPECT_FALSE(shown("PropertyGridBackPanel"));
    EXPECT_TRUE(shown("VectorsDrawGrid"));
    EXPECT_FALSE(shown("VectorsDrawGridBackPanel"));
    EXPECT_TRUE(shown("PointsDrawGridBackPanel")) << "no control points";
    ASSERT_TRUE(linker.SetLinkData(&first, 1, nothing));
    // The window is active already; passing true again is what brings the changed block onto the
    // form.
    ASSERT_TRUE(linker.SetActiveForm(&first, true));
    EXPECT_FALSE(shown("PropertyGrid"));
    EXPECT_FALSE(shown("PropsMoreInfosPanel"));
    EXPECT_TRUE(shown("PropertyGridBackPanel"));
  }
}

TEST_F(LinkerTest, RefreshPositionsTheCombosWhileBusy) {
  TLinkedForm form;
  TMnFormLinkData block;
  block.flags = kLinkColor | kLinkLineStyle | kLinkLineWidth | kLinkTextStyle | kLinkTextString;
  block.colorKind = kColorTrue;
  // The low byte is red, so the nearest table colour is 1. Two entries, by layer and by block,
  // come before colour 1, which puts it at position 2.
  block.colorValue = 0x0000F0; // near red, in no table entry
  block.lineStyleKind = kLineStyleNamed;
  std::strcpy(block.lineStyleName, "dash-dot");
  block.widthKind = kWidthPoints;
  block.widthValue = 0;
  block.textStyleKind = kTextSame;
  std::strcpy(block.textStyle.faceName, "DejaVu Sans");
  // Heights are kept in tenths of a point: 105 selects the entry "10.5".
  block.textStyle.height = 105;
  block.textStringKind = kTextSame;
  block.textString = "Wall";
  ASSERT_TRUE(linker.SetLinkData(&first, 0, block));
  ASSERT_TRUE(linker.SetActiveForm(&first, true));
  EXPECT_EQ(form.Get("ObjProps_ColorsCB").currentIndex(), 2) << "colour 1, red";
  // The name was given in lower case here, while the position test below passes "Dash-Dot-Dot" in
  // mixed case; both have to be found.
  EXPECT_EQ(form.Get("ObjProps_LnStyleCB").currentIndex(), 5);
  // The stored width is 0 points, yet the combo is expected to stand on "1 pt".
  EXPECT_EQ(form.Get("ObjProps_LnWidthCB").currentText(), "1 pt");
  EXPECT_EQ(form.Get("Text_FontFaceComboBox").currentText(), "DejaVu Sans");
  EXPECT_EQ(form.Get("Text_FontSizeComboBox").currentText(), "10.5");
  EXPECT_EQ(form.Get<QLineEdit>("Text_TextEdit").text(), "Wall");
  // Each index change during the refresh has to happen while the form is busy; that is how a
  // handler can tell a refresh from a choice by the user. The busy state must also end with the
  // refresh.
  EXPECT_FALSE(form.changedWhileIdle);
  EXPECT_FALSE(form.IsBusy());
  // Differing values leave no entry; a clear bit leaves the combo as it is.
  block.flags &= ~kLinkLineStyle;
  block.colorKind = kColorDiffers;
  block.widthKind = kWidthDiffers;
  block.textStyleKind = kTextDiffers;
  block.textStringKind = kTextDiffers;
  // Null stands for the active window, and the true refreshes the form at once, without another
  // SetActiveForm.
  ASSERT_TRUE(linker.SetCurrentLinkData(nullptr, block, true));
  EXPECT_EQ(form.Get("ObjProps_ColorsCB").currentIndex(), -1);
  // The line style bit was cleared, so position 5 from the first refresh remains, while the kinds
  // that differ go to -1.
  EXPECT_EQ(form.Get("ObjProps_LnStyleCB").currentIndex(), 5);
  EXPECT_EQ(form.Get("ObjProps_LnWidthCB").currentIndex(), -1);
  EXPECT_EQ(form.Get("Text_FontSizeComboBox").currentIndex(), -1);
  EXPECT_TRUE(form.Get<QLineEdit>("Text_TextEdit").text().isEmpty());
}

TEST_F(LinkerTest, TheLayerComboListsTheLayerTable) {
  TLinkedForm form;
  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors(new VantorLib::IVantorVectorsImp());
  VantorLib::IVantorLayers* layers = nullptr;
  ASSERT_EQ(vectors->GetLayers(&layers), kOk);
  // Holds the reference obtained from GetLayers for the rest of the test, as the block is given
  // only a raw pointer.
  Fundal::TRefPtr<VantorLib::IVantorLayers> hold = Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(layers);
  VantorLib::VantorLayerSettings settings{};
  // The structure states its own size, which is filled in before it is passed to AddLayer.
  settings.size = sizeof settings;
  std::strcpy(settings.name, "Walls");
  ASSERT_EQ(layers->AddLayer(&settings, nullptr), kOk);
  uint32_t count = 0;
  // The count is asked for rather than assumed, because a new vectors object may already hold
  // layers of its own. Index 1 used below needs at least two.
  ASSERT_EQ(layers->GetCount(&count), kOk);
  TMnFormLinkData block;
  block.flags = kLinkLayer;
  block.layers = layers;
  block.layerKind = kLayerIndexKind;
  block.layerIndex = 1;
  ASSERT_TRUE(linker.SetLinkData(&first, 0, block));
  ASSERT_TRUE(linker.SetActiveForm(&first, true));
  QComboBox& combo = form.Get("ObjProps_LayersCB");
  ASSERT_EQ(combo.count(), static_cast<int>(count));
  // The entries are labelled with the layer index, so the last of them reads count - 1, not the
  // layer's name.
  EXPECT_EQ(combo.itemText(static_cast<int>(count) - 1), QString::number(count - 1));
  EXPECT_EQ(combo.currentIndex(), 1);
}

// One kind number serves both combos: color and width are the positions expected when the same
// kind and value go to the colour and to the width function.
struct TPositionCase {
  int32_t kind;
  int32_t value;
  int color;
  int width;
};

TEST(ObjPropsComboPosition, KindsGiveTheirEntries) {
  // Kind 3 with value 7 gives colour position 8, one past the index because two fixed entries
  // precede colour 1, but width position 2. Kind 4 with value 3 gives width position 4. Kind 5
  // selects no entry (-1), whereas kind 0 gives kKeepPosition, which leaves the combo untouched.
  const TPositionCase cases[] = {
      {1, 0, 0, 0},
      {2, 0, 1, 1},
      {3, 7, 8, 2},
      {4, 3, static_cast<int>(Autrel::FindNearestACADColor(3)) + 1, 4},
      {5, 0, -1, -1},
      {0, 9, kKeepPosition, kKeepPosition},
  };
  for (const TPositionCase& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(ColorComboPosition(c.kind, c.value), c.color);
    EXPECT_EQ(LineWidthComboPosition(c.kind, c.value), c.width);
  }
  // A true colour's upper byte is not part of the colour.
  EXPECT_EQ(ColorComboPosition(kColorTrue, 0x7F0000FF), ColorComboPosition(kColorTrue, 0xFF));
  EXPECT_EQ(LineStyleComboPosition(kLineStyleNamed, "Dash-Dot-Dot"), 6);
  // A name that the list does not hold gives -1, the same as differing styles.
  EXPECT_EQ(LineStyleComboPosition(kLineStyleNamed, "HIDDEN"), -1);
  EXPECT_EQ(LineStyleComboPosition(kLineStyleDiffers, ""), -1);
}

// -- Applying a block to a vector and an entity --------------------------------------------------------

struct TApplyFixture {
  // Makes one line vector and one line entity and adopts the reference that each call returns.
  // EXPECT is used because a constructor cannot contain the fatal ASSERT macros.
  TApplyFixture() {
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    VantorLib::IVantorVector* made = nullptr;
    EXPECT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), kOk);
    vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    Planora::ICADEntity* line = nullptr;
    EXPECT_EQ(drawing.NewEntity(Planora::kCADKindLine, 0, &line, 0), kOk);
    entity = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(line);
  }
  uint32_t VectorColor() {
    uint32_t c = 0;
    vector->GetColor(&c);
    return c;
  }
  uint32_t EntityColor() {
    uint32_t c = 0;
    entity->GetColor(&c);
    return c;
  }
  int32_t VectorWidth() {
    int32_t w = 0;
    vector->GetLineWidth(&w);
    return w;
  }
  // Entity widths have 16 bits while vector widths have 32, so the special values differ between
  // the two.
  int16_t EntityWidth() {
    int16_t w = 0;
    entity->GetLineWidth(&w);
    return w;
  }
  // The length goes in as the size of the buffer; the zeroed buffer makes the result an empty
  // string if the call writes nothing.
  std::string VectorStyle() {
    char name[256] = {};
    uint32_t length = sizeof name;
    vector->GetLineStyleName(name, &length);
    return name;
  }
  std::string EntityStyle() {
    char name[256] = {};
    uint32_t length = sizeof name;
    entity->GetLineStyle(name, &length);
    return name;
  }

  // Members are destroyed in reverse order, so the vector and entity references are released
  // before the containers that created them.
  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Planora::ICADDrawingImp drawing;
  Fundal::TRefPtr<VantorLib::IVantorVector> vector;
  Fundal::TRefPtr<Planora::ICADEntity> entity;
};

TEST(ApplyLinkData, ColourKindsGiveTheByLayerByBlockAndRgbValues) {
  // By layer and by block are coded differently on the two sides, for example 0xFFFFFFFF on the
  // vector and 0x1000000 on the entity. Index and true colours arrive as the same RGB value on
  // both.
  struct {
    int32_t kind;
    int32_t value;
    uint32_t vector;
    uint32_t entity;
  } const cases[] = {
      {kColorByLayer, 0, 0xFFFFFFFF, 0x1000000},
      {kColorByBlock, 0, 0xFFFFFFFE, 0x2000000},
      {kColorIndex, 5, Autrel::MapACADColorToRGB(5), Autrel::MapACADColorToRGB(5)},
      {kColorTrue, 0x123456, 0x123456, 0x123456},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new pair for each case, so that no value left by the previous one can pass the check.
    TApplyFixture f;
    TMnFormLinkData block;
    block.flags = kLinkColor;
    block.colorKind = c.kind;
    block.colorValue = c.value;
    ApplyLinkDataColor(&block, f.vector.get(), f.entity.get());
    EXPECT_EQ(f.VectorColor(), c.vector);
    EXPECT_EQ(f.EntityColor(), c.entity);
  }
}

TEST(ApplyLinkData, WidthKindsGiveTheirVectorAndEntityValues) {
  // By layer is the smallest value of each type and by block the one above it. Units stay positive
  // (25 gives 25) and points are stored negated (3 gives -3), so the sign tells them apart.
  struct {
    int32_t kind;
    int32_t value;
    int32_t vector;
    int16_t entity;
  } const cases[] = {
      {kWidthByLayer, 0, INT32_MIN, -32768},
      {kWidthByBlock, 0, INT32_MIN + 1, -32767},
      {kWidthUnits, 25, 25, 25},
      {kWidthPoints, 3, -3, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TApplyFixture f;
    TMnFormLinkData block;
    block.flags = kLinkLineWidth;
    block.widthKind = c.kind;
    block.widthValue = c.value;
    ApplyLinkDataLineWidth(&block, f.vector.get(), f.entity.get());
    EXPECT_EQ(f.VectorWidth(), c.vector);
    EXPECT_EQ(f.EntityWidth(), c.entity);
  }
}

TEST(ApplyLinkData, StyleAndLayerReachBoth) {
  TApplyFixture f;
  TMnFormLinkData block;
  block.flags = kLinkLineStyle | kLinkLayer;
  block.lineStyleKind = kLineStyleByBlock;
  block.layerKind = kLayerIndexKind;
  block.layerIndex = 0;
  ApplyLinkDataLineStyle(&block, f.vector.get(), f.entity.get());
  EXPECT_EQ(f.VectorStyle(), "BYBLOCK");
  EXPECT_EQ(f.EntityStyle(), "BYBLOCK");
  block.lineStyleKind = kLineStyleNamed;
  std::strcpy(block.lineStyleName, "DASHED");
  // With a null entity only the vector changes; the entity keeps the BYBLOCK of the first call.
  ApplyLinkDataLineStyle(&block, f.vector.get(), nullptr);
  EXPECT_EQ(f.VectorStyle(), "DASHED");
  EXPECT_EQ(f.EntityStyle(), "BYBLOCK");
  ApplyLinkDataLayer(&block, nullptr, f.entity.get());
  // Starts at 99 so that the 0 found afterwards must have come from the getter.
  uint32_t layer = 99;
  f.entity->GetLayerIndex(&layer);
  EXPECT_EQ(layer, 0u);
}

TEST(ApplyLinkData, AClearBitOrDifferingValuesChangeNothing) {
  TApplyFixture f;
  const uint32_t color = f.VectorColor();
  const uint32_t entityColor = f.EntityColor();
  const int32_t width = f.VectorWidth();
  const std::string style = f.EntityStyle();
  // All the bits are set here but the kinds say that the values differ. The block named clear is
  // the opposite: its kinds and values would change things, but no bit is set. Each has to be
  // ignored for its own reason.
  TMnFormLinkData block;
  block.flags = kLinkColor | kLinkLineStyle | kLinkLineWidth | kLinkLayer;
  block.colorKind = kColorDiffers;
  block.lineStyleKind = kLineStyleDiffers;
  block.widthKind = kWidthDiffers;
  block.layerKind = kLayerDiffers;
  block.layerIndex = 5;
  TMnFormLinkData clear;
  clear.colorKind = kColorByBlock;
  clear.widthKind = kWidthUnits;
  clear.widthValue = 9;
  clear.lineStyleKind = kLineStyleByBlock;
  clear.layerKind = kLayerIndexKind;
  clear.layerIndex = 5;
  for (const TMnFormLinkData* b : {&block, &clear}) {
    ApplyLinkDataColor(b, f.vector.get(), f.entity.get());
    ApplyLinkDataLineStyle(b, f.vector.get(), f.entity.get());
    ApplyLinkDataLineWidth(b, f.vector.get(), f.entity.get());
    ApplyLinkDataLayer(b, f.vector.get(), f.entity.get());
  }
  // No active window: a null block applies nothing.
  ApplyLinkDataColor(nullptr, f.vector.get(), f.entity.get());
  // The null block applies nothing only because no window is active, which relies on the linker
  // tests having removed their windows.
  EXPECT_EQ(f.VectorColor(), color);
  EXPECT_EQ(f.EntityColor(), entityColor);
  EXPECT_EQ(f.VectorWidth(), width);
  EXPECT_EQ(f.EntityStyle(), style);
  uint32_t layer = 0;
  f.vector->GetLayerIndex(&layer);
  // The starting layer was not recorded, so this shows only that layer 5, named in both blocks,
  // was not applied.
  EXPECT_NE(layer, 5u);
}

TEST_F(LinkerTest, ANullBlockAppliesTheActiveWindowsCurrentBlock) {
  TApplyFixture f;
  TMnFormLinkData block;
  block.flags = kLinkColor;
  block.colorKind = kColorIndex;
  block.colorValue = 3;
  ASSERT_TRUE(linker.SetLinkData(&first, 1, block));
  ASSERT_TRUE(linker.SetCurrentBlock(&first, 1, false));
  ASSERT_TRUE(linker.SetActiveForm(&first, false));
  // The block comes from the linker: the active first window with block 1 current, hence colour 3.
  // The null entity is skipped.
  ApplyLinkDataColor(nullptr, f.vector.get(), nullptr);
  EXPECT_EQ(f.VectorColor(), Autrel::MapACADColorToRGB(3));
}

// -- Choices on the toolbars ---------------------------------------------------------------------------

TEST_F(LinkerTest, AChoiceIsStoredInTheCurrentBlockAndAnnouncedByItsCommand) {
  TLinkedForm form;
  // The order matters for the checks after the loop, as all choices go into the same block. Colour
  // position 10 stores index 9 and then -1 stores only the kind; width position 4 stores 3 points
  // and then 0 switches to by layer and leaves the 3.
  struct {
    uint16_t cmd;
    const char* combo;
    int position;
    uint16_t executed;
  } const cases[] = {
      {1619, "ObjProps_ColorsCB", 1, 5121},  {1619, "ObjProps_ColorsCB", 10, 5121},
      {1619, "ObjProps_ColorsCB", -1, 5121}, {1620, "ObjProps_LnStyleCB", 3, 5131},
      {1621, "ObjProps_LnWidthCB", 4, 5132}, {1621, "ObjProps_LnWidthCB", 0, 5132},
  };
  ASSERT_TRUE(linker.SetActiveForm(&first, false));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cmd) + " at " + std::to_string(c.position));
    form.executed.clear();
    form.Get(c.combo).setCurrentIndex(c.position);
    EXPECT_TRUE(ProcessObjPropsClick(form, c.cmd));
    // The list was cleared before the choice, so this demands exactly one command for it.
    EXPECT_EQ(form.executed, std::vector<uint16_t>{c.executed});
  }
  TMnFormLinkData block;
  ASSERT_TRUE(linker.GetCurrentLinkData(nullptr, nullptr, nullptr, &block));
  EXPECT_EQ(block.flags, kLinkColor | kLinkLineStyle | kLinkLineWidth);
  EXPECT_EQ(block.colorKind, kColorDiffers);
  EXPECT_EQ(block.colorValue, 9) << "the last index chosen stays";
  EXPECT_EQ(block.lineStyleKind, kLineStyleNamed);
  EXPECT_STREQ(block.lineStyleName, "DASHED");
  EXPECT_EQ(block.widthKind, kWidthByLayer);
  EXPECT_EQ(block.widthValue, 3);
  // No active window: nothing is stored or run.
  EXPECT_FALSE(linker.SetActiveForm(&stranger, false));
  form.executed.clear();
  // The result tells whether the command belongs to the toolbar, not whether something was stored:
  // 1619 gives true even without an active window, 1610 gives false.
  EXPECT_TRUE(ProcessObjPropsClick(form, 1619));
  EXPECT_TRUE(form.executed.empty());
  EXPECT_FALSE(ProcessObjPropsClick(form, 1610));
}

TEST_F(LinkerTest, TheTextToolbarGivesTheTextStyle) {
  TLinkedForm form;
  TMnFormLinkData block;
  // A height that the size field does not show, so the 105 found later must come from the field.
  block.textStyle.height = 77;
  ASSERT_TRUE(linker.SetLinkData(&first, 0, block));
  ASSERT_TRUE(linker.SetActiveForm(&first, false));
  form.Get("Text_FontFaceComboBox").setCurrentIndex(1);
  form.Get("Text_FontSizeComboBox").setCurrentIndex(1);
  // Qt lets only checkable actions be checked, so this has to come before setChecked.
  form.Get<QAction>("Text_BoldToolButton").setCheckable(true);
  form.Get<QAction>("Text_BoldToolButton").setChecked(true);
  form.Get<QAction>("Text_AlignRightToolButton").setCheckable(true);
  form.Get<QAction>("Text_AlignRightToolButton").setChecked(true);
  ASSERT_TRUE(ProcessObjPropsClick(form, 1603));
  EXPECT_EQ(form.executed, std::vector<uint16_t>{5111});
  ASSERT_TRUE(linker.GetCurrentLinkData(nullptr, nullptr, nullptr, &block));
  EXPECT_EQ(block.flags, kLinkTextStyle);
  EXPECT_EQ(block.textStyleKind, kTextSame);
  EXPECT_STREQ(block.textStyle.faceName, "DejaVu Sans");
  EXPECT_EQ(block.textStyle.height, 105);
  // Right alignment is the value 2 in the alignment bits, next to the bold bit.
  EXPECT_EQ(block.textStyle.flags, 2u | Pictal::kText2PBold | (2u << Pictal::kText2PAlignShift));
}

// The size field takes a size typed whole, in points to a tenth, up to the largest height the record
// holds; any other text is refused in a box naming it as typed and what a size can be, the field shows
// the height in force again, and no text is changed. It used to keep the height without a word.
TEST_F(LinkerTest, ATypedTextSizeIsTakenWholeOrRefusedNamingIt) {
  // With this loader a message reads as # and the id of its text, followed by the arguments, so
  // the expected strings do not depend on wording.
  const VantorTesting::TIdTextLoader texts;
  TLinkedForm form;
  QComboBox& sizes = form.Get("Text_FontSizeComboBox");
  // setEditText works only on an editable combo.
  ASSERT_TRUE(sizes.isEditable());
  const std::string range = "#513 0.1 2.14748E8";
  // A height of 0 can mark refusal because the smallest size taken, 0.1, gives 1. The upper limit
  // is the largest int32_t: 214748364.7 gives 2147483647 and 214748364.8 is out of range. 0.04 is
  // both too small and finer than a tenth, and the range message is the one expected; 0.15 lies in
  // range and gets the message for the tenth.
  const struct {
    const char* typed;
    int32_t height;      // tenths of a point; 0 where refused
    std::string refusal; // the box's line naming the value
  } cases[] = {
      {"8", 80, ""},
      {" 10.5 ", 105, ""},
      {"10.50", 105, ""},
      {"1.05e1", 105, ""},
      {"0.1", 1, ""},
      // Finer than a tenth: these were kept to the tenth without a word (10.04 as 10).
      {"13.25", 0, "#23090 13.25"},
      {"10.04", 0, "#23090 10.04"},
      {"0.15", 0, "#23090 0.15"},
      {"214748364.65", 0, "#23090 214748364.65"},
      {"214748364.7", std::numeric_limits<int32_t>::max(), ""},
      {"0", 0, "#8202 0"},
      {"-2", 0, "#8202 -2"},
      {"0.04", 0, "#8202 0.04"},
      {"1e-12", 0, "#8202 1e-12"},
      {"1e-320", 0, "#8202 1e-320"},
      {"214748364.8", 0, "#8202 214748364.8"},
      {"1e308", 0, "#8202 1e308"},
      {"nan", 0, "#8200 nan"},
      {"inf", 0, "#8200 inf"},
      {"big", 0, "#8200 big"},
      {"45 junk", 0, "#8205 junk"},
      {"1,5", 0, "#8203 1.5"},
      {"", 0, "#8201"},
  };
  // Both kinds are tried because an accepted size makes differing texts the same, while a refusal
  // must leave the kind as it was.
  for (const bool sizesDiffer : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("\"") + c.typed + (sizesDiffer ? "\" over texts of differing sizes" : "\""));
      TMnFormLinkData block;
      block.flags = kLinkTextStyle;
      block.textStyleKind = sizesDiffer ? kTextDiffers : kTextSame;
      block.textStyle.height = 120;
      // Stored again for each case, since an accepted size has replaced the height of 120.
      ASSERT_TRUE(linker.SetLinkData(&first, 0, block));
      ASSERT_TRUE(linker.SetActiveForm(&first, false));
      VantorTesting::TScriptedDialogService dialogs;
      // One box is scripted, answered with OK, only where a refusal is due; the accepted sizes are
      // checked to show none.
      if (c.height == 0) dialogs.ExpectMessageBox(Win32::IDOK);
      form.executed.clear();
      sizes.setEditText(QString::fromUtf8(c.typed));
      ASSERT_TRUE(ProcessObjPropsClick(form, 1602));
      ASSERT_TRUE(linker.GetCurrentLinkData(nullptr, nullptr, nullptr, &block));
      if (c.height != 0) {
        EXPECT_EQ(block.textStyle.height, c.height);
        EXPECT_EQ(block.textStyleKind, kTextSame);
        EXPECT_EQ(form.executed, std::vector<uint16_t>{5111});
        EXPECT_TRUE(dialogs.Calls().empty());
        continue;
      }
      EXPECT_EQ(block.textStyle.height, 120);
      EXPECT_EQ(block.textStyleKind, sizesDiffer ? kTextDiffers : kTextSame);
      EXPECT_TRUE(form.executed.empty());
      ASSERT_EQ(dialogs.Calls().size(), 1u);
      EXPECT_EQ(dialogs.Calls()[0].text, "#23062\n" + c.refusal + "\n" + range);
      EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
      // The stored 120 tenths return as "12". With differing sizes no single height is in force,
      // so the field is left empty.
      EXPECT_EQ(sizes.currentText(), sizesDiffer ? "" : "12");
    }
  }
}

// The other buttons of the text toolbar apply the whole style with the size in the field: a size typed
// there is judged alike, and an empty field (the selected texts' sizes differ) keeps the height.
TEST_F(LinkerTest, TheTextButtonsJudgeTheSizeFieldToo) {
  const VantorTesting::TIdTextLoader texts;
  TLinkedForm form;
  QComboBox& sizes = form.Get("Text_FontSizeComboBox");
  TMnFormLinkData block;
  block.flags = kLinkTextStyle;
  block.textStyleKind = kTextDiffers;
  block.textStyle.height = 77;
  ASSERT_TRUE(linker.SetLinkData(&first, 0, block));
  ASSERT_TRUE(linker.SetActiveForm(&first, false));
  VantorTesting::TScriptedDialogService dialogs;
  // Index -1 also empties the edit text. Button 1603 accepts the empty field and keeps 77, whereas
  // the size command 1602 refuses it in the test above.
  sizes.setCurrentIndex(-1);
  ASSERT_TRUE(ProcessObjPropsClick(form, 1603));
  ASSERT_TRUE(linker.GetCurrentLinkData(nullptr, nullptr, nullptr, &block));
  EXPECT_EQ(block.textStyle.height, 77);
  EXPECT_EQ(form.executed, std::vector<uint16_t>{5111});

  form.executed.clear();
  sizes.setEditText("12 pt");
  dialogs.ExpectMessageBox(Win32::IDOK);
  ASSERT_TRUE(ProcessObjPropsClick(form, 1604));
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  // The number 12 was read, so the message names only the rest, "pt".
  EXPECT_EQ(dialogs.Calls()[0].text, "#23062\n#8205 pt\n#513 0.1 2.14748E8");
  EXPECT_TRUE(form.executed.empty());
  ASSERT_TRUE(linker.GetCurrentLinkData(nullptr, nullptr, nullptr, &block));
  EXPECT_EQ(block.textStyle.flags & Pictal::kText2PItalic, 0u);
  // The height in force, which the list does not hold, is shown typed.
  EXPECT_EQ(sizes.currentText(), "7.7");
}

} // namespace
