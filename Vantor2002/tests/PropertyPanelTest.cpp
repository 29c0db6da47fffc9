#include "shell/PropertyPanel.h"

#include <cstring>
#include <map>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "Autrel/ACADColors.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "IdTextLoader.h"
#include "TScriptedDialogService.h"
#include "VisibleTexts.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ObjPropsAggregate.h"
#include "shell/ObjPropsLists.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TQtDialogService.h"
#include "shell/TQvPropertyGrid.h"

namespace {

using namespace Vantor;

TObjPropsAggregate One(void (*add)(TObjPropsAggregate&)) {
  TObjPropsAggregate a;
  a.Clear();
  a.total = 1;
  add(a);
  a.Finish();
  return a;
}

// Adds `window` to the linker with `block` as its block 1 and current block, and makes it active.
void ShowSelection(QWidget& window, const TMnFormLinkData& block) {
  TMainFormDataLinker& linker = MainFormDataLinker();
  ASSERT_TRUE(linker.AddForm(&window));
  ASSERT_TRUE(linker.SetLinkData(&window, 1, block));
  ASSERT_TRUE(linker.SetCurrentBlock(&window, 1, false));
  ASSERT_TRUE(linker.SetActiveForm(&window, false));
}

TEST(FormatObjPropValue, TextsFollowTheSlotsType) {
  struct {
    int slot;
    void (*add)(TObjPropsAggregate&);
    std::string text;
  } const cases[] = {
      {2, [](TObjPropsAggregate& a) { a.Add(2, int32_t{0x00FF00}); }, "0X0000FF00"},
      {3, [](TObjPropsAggregate& a) { a.Add(3, std::string("HIDDEN2")); }, "HIDDEN2"},
      {4, [](TObjPropsAggregate& a) { a.Add(4, int32_t{-3}); }, "3"},
      {4, [](TObjPropsAggregate& a) { a.Add(4, int32_t{25}); }, "25"},
      {6, [](TObjPropsAggregate& a) { a.Add(6, 1.23456); }, "1.2346"},
      {40, [](TObjPropsAggregate& a) { a.Add(40, 1.7); }, "100.0"},
      {40, [](TObjPropsAggregate& a) { a.Add(40, 0.255); }, "25.5"},
      {44, [](TObjPropsAggregate& a) { a.Add(44, 3.14159265358979); }, "180.00"},
      // A hatch's angle in degrees, as typed in its dialog (30 and -22.5 held as the dialog stores them);
      // it was shown in radians.
      {28, [](TObjPropsAggregate& a) { a.Add(28, 30 * 3.141592653589793 * 0.005555555555555556); }, "30.0000"},
      {28, [](TObjPropsAggregate& a) { a.Add(28, -22.5 * 3.141592653589793 * 0.005555555555555556); }, "-22.5000"},
      {28, [](TObjPropsAggregate& a) { a.Add(28, 0.25); }, "14.3239"},
      {45, [](TObjPropsAggregate& a) { a.Add(45, int32_t{3}); }, "3"},
      {48, [](TObjPropsAggregate& a) { a.Add(48, int32_t{120}); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(FormatObjPropValue(c.slot, One(c.add), true), c.text);
  }
}

TEST(FormatObjPropValue, DifferingValuesAndBadSlotsGiveTheDiffersText) {
  TObjPropsAggregate a;
  a.Clear();
  a.total = 2;
  a.Add(6, 1.0);
  a.Add(6, 2.0);
  a.Finish();
  EXPECT_EQ(FormatObjPropValue(6, a, true), GetAppMessage(15000));
  EXPECT_EQ(FormatObjPropValue(6, a, false), "1.0000") << "the first value";
  EXPECT_EQ(FormatObjPropValue(50, a, false), GetAppMessage(15000));
}

// The group headers used to read "Coodinate foto P1" and "Retino" in both languages, and "(Label)" over
// a text's font.
TEST(ObjPropGroupCaption, EachGroupIsCaptionedInTheCurrentLanguage) {
  struct Case {
    const char* language;
    std::vector<std::string> captions; // groups 1 to 10
  };
  const Case cases[] = {
      {"ENG",
       {"Coordinates", "Coordinates P1", "Coordinates P2", "Coordinates P3", "Photo coordinates",
        "Photo coordinates P1", "Photo coordinates P2", "Photo coordinates P3", "Hatch", "Font"}},
      {"ITA",
       {"Coordinate", "Coordinate P1", "Coordinate P2", "Coordinate P3", "Coordinate foto", "Coordinate foto P1",
        "Coordinate foto P2", "Coordinate foto P3", "Retino", "Carattere"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const VantorTesting::TShippedMessages messages(c.language);
    std::vector<std::string> captions;
    for (int group = 1; group <= kObjPropGroupCaptions; ++group) captions.push_back(ObjPropGroupCaption(group));
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(ObjPropGroupCaption(11), "(Label)");
  }
}

// The grid over the active window's selection: headers with their members' values, levels, editors.
TEST(PropertyGridGetRowDef, RowsComeFromTheActiveWindowsAggregate) {
  const VantorTesting::TShippedMessages messages("ENG");
  QWidget window;
  TMainFormDataLinker& linker = MainFormDataLinker();
  TMnFormLinkData block;
  block.props.Clear();
  block.props.total = 1;
  block.props.Add(2, int32_t{-1});
  block.props.Add(6, 1.5);
  block.props.Add(7, 2.5);
  block.props.Finish();
  ShowSelection(window, block);
  TQvPropertyGrid grid;
  ConnectPropertyPanel(grid);
  grid.RefreshContents(true, ObjPropRowCount(block.props));
  ASSERT_EQ(grid.RowCount(), 4);
  const TQvPGRowRef& colour = *grid.RowDef(0);
  EXPECT_EQ(colour.editorKind, kPGEditorList);
  EXPECT_EQ(colour.buttonKind, kPGButtonEllipsis);
  EXPECT_EQ(colour.ownerDraw, kPGDrawValue | kPGDrawItems);
  EXPECT_EQ(colour.height, 20);
  const TQvPGRowRef& header = *grid.RowDef(1);
  EXPECT_EQ(header.name, "Coordinates");
  // Z is no member: the selection has none (it used to show as 0.0000).
  EXPECT_EQ(header.value, "(1.5000,2.5000)");
  EXPECT_EQ(header.editorKind, kPGEditorReadOnlyLine);
  EXPECT_EQ(header.ownerDraw, kPGDrawValue); // painted with the members that fit whole
  EXPECT_EQ(grid.RowDef(2)->level, 1);
  EXPECT_EQ(grid.RowDef(2)->value, "1.5000");
  EXPECT_EQ(grid.RowDef(3)->editorKind, kPGEditorReadOnlyLine); // the panel takes no typed value
  EXPECT_TRUE(linker.RemoveForm(&window));
}

// A group header shows its members whole: at survey coordinates a column narrower than the pair once cut
// the second ("(500000.0418,5000000.01" read as another number). Every width from none to more than the
// whole: the text fits (or is the bare "(…)"), its members are the first ones whole, and one more would
// not fit.
TEST(FittingMembersText, MembersAreShownWholeOrLeftOut) {
  const QFontMetrics metrics(QFont(QStringLiteral("Courier New"), 9));
  const std::vector<std::vector<std::string>> groups = {
      {"500000.0418", "5000000.0100"},
      {"500000.0418", "5000000.0100", "12.3456"},
      {"1.5000", "2.5000"},
      {"-0.0010"},
      {},
  };
  const QString ellipsis = QStringLiteral("\u2026");
  for (const std::vector<std::string>& members : groups) {
    QStringList all;
    for (const std::string& member : members) all << QString::fromStdString(member);
    const QString whole = "(" + all.join(',') + ")";
    SCOPED_TRACE(whole.toStdString());
    const int wholeWidth = metrics.horizontalAdvance(whole);
    for (int width = 0; width <= wholeWidth + 10; ++width) {
      const QString shown = FittingMembersText(members, metrics, width);
      ASSERT_TRUE(shown.startsWith('(') && shown.endsWith(')')) << shown.toStdString();
      QStringList parts = shown.mid(1, shown.size() - 2).split(',', Qt::SkipEmptyParts);
      const bool cut = !parts.isEmpty() && parts.back() == ellipsis;
      if (cut) parts.removeLast();
      ASSERT_EQ(parts, all.mid(0, parts.size())) << width;
      EXPECT_EQ(cut, parts.size() < all.size()) << width;
      if (width >= wholeWidth) {
        EXPECT_EQ(shown, whole);
      }
      if (parts.isEmpty()) continue;
      EXPECT_LE(metrics.horizontalAdvance(shown), width);
      if (cut) {
        const QString more = "(" + all.mid(0, parts.size() + 1).join(',') +
                             (parts.size() + 1 < all.size() ? "," + ellipsis : QString()) + ")";
        EXPECT_GT(metrics.horizontalAdvance(more), width) << width;
      }
    }
  }
}

// The panel takes no typed value, so no row offers a field to type in: a value is read-only text or a
// list. The given length of a vanishing line offered one, whose typing went to the command line
// ("Unknown command") and left the length as it was.
TEST(PropertyGridGetRowDef, NoRowOffersAFieldToTypeIn) {
  QWidget window;
  TMainFormDataLinker& linker = MainFormDataLinker();
  TMnFormLinkData block;
  block.props.Clear();
  block.props.total = 1;
  for (int slot = 0; slot < kObjPropSlots; ++slot) block.props.Add(slot, 1.0);
  block.props.Finish();
  ShowSelection(window, block);
  TQvPropertyGrid grid;
  ConnectPropertyPanel(grid);
  grid.RefreshContents(true, ObjPropRowCount(block.props));
  ASSERT_GT(grid.RowCount(), 40);
  for (int row = 0; row < grid.RowCount(); ++row) {
    SCOPED_TRACE(grid.RowDef(row)->name.toStdString());
    EXPECT_NE(grid.RowDef(row)->editorKind, kPGEditorLine);
    ASSERT_TRUE(grid.ChangeCurrentRow(row, true, false));
    if (auto* edit = qobject_cast<QLineEdit*>(grid.Editor())) {
      EXPECT_TRUE(edit->isReadOnly());
      // Grey like the cell, not white like a field to type in.
      EXPECT_EQ(edit->palette().color(QPalette::Base), grid.palette().color(QPalette::Button));
    }
  }
  EXPECT_TRUE(linker.RemoveForm(&window));
}

// Several entities selected, as a desktop CAD program shows them: every row named, a value where all
// agree and the text that the values differ where they do not, in the rows and in their group's
// header, whose members are the rows shown (the header of two lines used to read "(400.0000,,0.0000)":
// the differing text was missing and a Z no line has was listed).
TEST(PropertyGridGetRowDef, SeveralEntitiesShowCommonValuesAndTheDiffersText) {
  const VantorTesting::TIdTextLoader texts;
  QWidget window;
  TMnFormLinkData block;
  block.props.Clear();
  block.props.total = 2;
  for (const double x : {400.0, 400.0}) block.props.Add(11, x); // the first points agree in X
  for (const double y : {0.0, 25.0}) block.props.Add(12, y);    // and differ in Y
  for (const double x : {500.0, 600.0}) block.props.Add(14, x);
  for (const double y : {7.0, 7.0}) block.props.Add(15, y);
  for (const char* code : {"L1", "L2"}) block.props.Add(0, std::string(code));
  block.props.Finish();
  ShowSelection(window, block);
  TQvPropertyGrid grid;
  ConnectPropertyPanel(grid);
  grid.RefreshContents(true, ObjPropRowCount(block.props));
  const std::string differs = GetAppMessage(15000);
  ASSERT_FALSE(differs.empty());
  std::map<std::string, std::string> values;
  for (int row = 0; row < grid.RowCount(); ++row) {
    const TQvPGRowRef& def = *grid.RowDef(row);
    EXPECT_FALSE(def.name.isEmpty()) << row;
    const std::string key = std::to_string(def.level) + " " + def.name.toStdString();
    if (!values.contains(key)) values[key] = def.value.toStdString();
  }
  EXPECT_EQ(values["0 " + ObjPropGroupCaption(2)], "(400.0000," + differs + ")");
  EXPECT_EQ(values["0 " + ObjPropGroupCaption(3)], "(" + differs + ",7.0000)");
  EXPECT_EQ(values["0 " + GetAppMessage(11101)], differs);
  EXPECT_EQ(grid.RowCount(), 7);
  EXPECT_TRUE(MainFormDataLinker().RemoveForm(&window));
}

// The colour row's ellipsis in a window with the toolbar's colour list: the dialog starts from the
// selection's first colour with both logical colours offered; its choice is chosen in the list.
class TColorButtonWindow {
public:
  explicit TColorButtonWindow(int32_t firstColor) {
    colors = new QComboBox(&window);
    colors->setObjectName(QStringLiteral("ObjProps_ColorsCB"));
    for (int i = 0; i < 257; ++i) colors->addItem(QString::number(i));
    colors->setCurrentIndex(5);
    QObject::connect(colors, &QComboBox::activated, [this](int index) { chosen.push_back(index); });
    grid = new TQvPropertyGrid(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(colors);
    layout->addWidget(grid);
    window.resize(300, 200);
    EXPECT_TRUE(MainFormDataLinker().AddForm(&imageWindow));
    TMnFormLinkData block;
    block.props.Clear();
    block.props.total = 2;
    block.props.Add(2, firstColor);
    block.props.Add(2, int32_t{0x00FF00});
    block.props.Finish();
    EXPECT_TRUE(MainFormDataLinker().SetLinkData(&imageWindow, 1, block));
    EXPECT_TRUE(MainFormDataLinker().SetCurrentBlock(&imageWindow, 1, false));
    EXPECT_TRUE(MainFormDataLinker().SetActiveForm(&imageWindow, false));
    ConnectPropertyPanel(*grid);
    window.show();
    grid->RefreshContents(true, ObjPropRowCount(block.props));
    EXPECT_TRUE(grid->ChangeCurrentRow(0, true, false));
  }
  ~TColorButtonWindow() { MainFormDataLinker().RemoveForm(&imageWindow); }

  void ClickEllipsis() {
    auto* button = grid->EditorHost() != nullptr ? grid->EditorHost()->findChild<QToolButton*>() : nullptr;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QWidget window;
  QWidget imageWindow;
  QComboBox* colors = nullptr;
  TQvPropertyGrid* grid = nullptr;
  std::vector<int> chosen;
};

TEST(PropertyGridButtonClick, EllipsisOpensTheColourDialogOverTheFirstColour) {
  struct TCase {
    int32_t first;
    int32_t dialogColor;
  } const cases[] = {{-1, 256}, {-2, 0}, {0x0000FF, static_cast<int32_t>(Autrel::FindNearestACADColor(0x0000FF))}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.first);
    TColorButtonWindow w(c.first);
    VantorTesting::TScriptedDialogService dialogs;
    TColorSelRec seen;
    dialogs.ExpectColorSelDialog([&](TColorSelRec& choice) {
      seen = choice;
      choice.color = 7;
      return 0; // cancelled after a change: the record is not used
    });
    w.ClickEllipsis();
    EXPECT_EQ(seen.color, c.dialogColor);
    EXPECT_EQ(seen.flags, kColorSelByLayerOffered | kColorSelByBlockOffered);
    EXPECT_EQ(w.colors->currentIndex(), 5);
    EXPECT_TRUE(w.chosen.empty());
  }
}

TEST(PropertyGridButtonClick, AnAcceptedColourIsChosenInTheToolbarsList) {
  struct TCase {
    int32_t color;
    uint8_t flags;
    int position; // -1: nothing chosen
  } const cases[] = {{256, 0, 0}, {0, 0, 1}, {7, 0, 8}, {255, 0, 256}, {7, kColorSelNoColor, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.color);
    TColorButtonWindow w(0x0000FF);
    VantorTesting::TScriptedDialogService dialogs;
    dialogs.ExpectColorSelDialog([&](TColorSelRec& choice) {
      choice.color = c.color;
      choice.flags |= c.flags;
      return 1;
    });
    w.ClickEllipsis();
    if (c.position < 0) {
      EXPECT_EQ(w.colors->currentIndex(), 5);
      EXPECT_TRUE(w.chosen.empty());
    } else {
      EXPECT_EQ(w.colors->currentIndex(), c.position);
      EXPECT_EQ(w.chosen, std::vector<int>{c.position});
    }
  }
}

// Without an installed colour dialog the program's service answers Cancel and leaves the record as it was.
TEST(RunColorSelDialog, TheProgramsServiceAnswersCancelForNow) {
  TQtDialogService dialogs;
  TColorSelRec choice{42, kColorSelByLayerOffered};
  EXPECT_EQ(dialogs.RunColorSelDialog(choice), 0);
  EXPECT_EQ(choice.color, 42);
  EXPECT_EQ(choice.flags, kColorSelByLayerOffered);
}

// The count row: a list with the left and right buttons, which change nothing in the selection (the
// panel only shows) and open no dialog; the editor is rebuilt after each click.
TEST(PropertyGridButtonClick, TheCountRowsLeftAndRightButtonsChangeNothing) {
  QWidget window;
  QWidget imageWindow;
  TMainFormDataLinker& linker = MainFormDataLinker();
  TMnFormLinkData block;
  block.props.Clear();
  block.props.total = 1;
  block.props.Add(26, int32_t{3});
  block.props.Finish();
  ShowSelection(imageWindow, block);
  auto* grid = new TQvPropertyGrid(&window);
  grid->resize(300, 100);
  ConnectPropertyPanel(*grid);
  window.show();
  grid->RefreshContents(true, ObjPropRowCount(block.props));
  ASSERT_EQ(grid->RowCount(), 1);
  const TQvPGRowRef& count = *grid->RowDef(0);
  EXPECT_EQ(count.editorKind, kPGEditorList);
  EXPECT_EQ(count.buttonKind, kPGButtonsLeftRight);
  EXPECT_EQ(count.value.toStdString(), FormatObjPropValue(26, block.props, true));
  ASSERT_TRUE(grid->ChangeCurrentRow(0, true, false));
  VantorTesting::TScriptedDialogService dialogs; // no dialog expected
  for (int index : {0, 1}) {
    QWidget* editor = grid->Editor();
    ASSERT_NE(grid->EditorButton(index), nullptr);
    QTest::mouseClick(grid->EditorButton(index), Qt::LeftButton);
    EXPECT_NE(grid->Editor(), editor) << "rebuilt after button " << index;
  }
  EXPECT_EQ(grid->EditorButton(2), nullptr);
  TMnFormLinkData after;
  ASSERT_TRUE(linker.GetLinkData(&imageWindow, 1, after));
  EXPECT_EQ(after.props.Integer(26), 3);
  EXPECT_EQ(after.props.values[26].count, 1);
  EXPECT_TRUE(linker.RemoveForm(&imageWindow));
}

// The editor lists replace what the list held: 257 colours, 9 widths, 7 or 5 line styles.
TEST(FillEditorItems, ReplaceTheListWithTheToolbarsVocabulary) {
  const QString byLayer = QString::fromStdString(GetAppMessage(kMsgByLayer));
  const QString byBlock = QString::fromStdString(GetAppMessage(kMsgByBlock));
  const QString continuous = QString::fromStdString(GetAppMessage(kMsgFirstLineStyle));
  const QString dashDotDot = QString::fromStdString(GetAppMessage(kMsgFirstLineStyle + 4));
  struct TCase {
    const char* name;
    void (*fill)(QStringList&);
    QStringList expectedStart;
    qsizetype count;
    QString last;
  } const cases[] = {
      {"colour", &FillColorEditorItems, {"BYLAYER", "BYBLOCK", "1", "2"}, 257, "255"},
      {"width", &FillLineWidthEditorItems, {byLayer, byBlock, "1 pt"}, 9, "7 pt"},
      {"style", [](QStringList& l) { FillLineStyleEditorItems(l, false); }, {byLayer, byBlock, continuous}, 7, dashDotDot},
      {"style without logical entries", [](QStringList& l) { FillLineStyleEditorItems(l, true); }, {continuous}, 5,
       dashDotDot},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList items{"old", "entries"};
    c.fill(items);
    ASSERT_EQ(items.size(), c.count);
    EXPECT_EQ(items.mid(0, c.expectedStart.size()), c.expectedStart);
    EXPECT_EQ(items.last(), c.last);
  }
}

// A vector collection's layer table with the default layer and the named ones added.
struct TLayerTable {
  explicit TLayerTable(std::initializer_list<const char*> names) {
    VantorLib::IVantorLayers* made = nullptr;
    EXPECT_EQ(vectors->GetLayers(&made), Fundal::kOk);
    layers = Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(made);
    VantorLib::VantorLayerSettings settings{};
    settings.size = sizeof settings;
    for (const char* name : names) {
      std::strcpy(settings.name, name);
      EXPECT_EQ(layers->AddLayer(&settings, nullptr), Fundal::kOk);
    }
    EXPECT_EQ(layers->GetCount(&count), Fundal::kOk);
  }
  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Fundal::TRefPtr<VantorLib::IVantorLayers> layers;
  uint32_t count = 0;
};

TEST(FillLayerIndexItems, TheLayerNumbersOfTheTableOrNone) {
  const TLayerTable table{"Walls", "Doors"};
  ASSERT_GE(table.count, 2u);
  QStringList items{"old"};
  FillLayerIndexItems(items, table.layers.get());
  QStringList expected;
  for (uint32_t i = 0; i < table.count; ++i) expected << QString::number(i);
  EXPECT_EQ(items, expected);
  FillLayerIndexItems(items, nullptr);
  EXPECT_TRUE(items.isEmpty());
}

// The grid's list editors over the selection: the colour list on the nearest index, the layer list of
// the block's table on the layer, a differing width on no entry.
TEST(PropertyGridFillEditor, ListsAndPositionsOfTheColourLayerAndWidthRows) {
  const TLayerTable table{"Walls"};
  VantorLib::IVantorLayers* layers = table.layers.get();
  const uint32_t layerCount = table.count;
  QWidget imageWindow;
  TMainFormDataLinker& linker = MainFormDataLinker();
  TMnFormLinkData block;
  block.layers = layers;
  block.props.Clear();
  block.props.total = 2;
  for (int32_t width : {-3, -4}) block.props.Add(4, width);
  for (int i = 0; i < 2; ++i) block.props.Add(2, int32_t{0x0000FF}), block.props.Add(5, static_cast<int32_t>(layerCount - 1));
  block.props.Finish();
  ShowSelection(imageWindow, block);
  TQvPropertyGrid grid;
  grid.resize(300, 200);
  ConnectPropertyPanel(grid);
  grid.show();
  grid.RefreshContents(true, ObjPropRowCount(block.props));
  std::map<int, TQvPGEditorData> lists; // by slot
  for (int row = 0; row < grid.RowCount(); ++row) {
    const TQvPGRowRef& def = *grid.RowDef(row);
    TQvPGEditorData data;
    grid.OnFillEditor(&grid, row, &data, def);
    lists[static_cast<int>(def.userData)] = data;
  }
  ASSERT_EQ(lists.count(2), 1u);
  EXPECT_EQ(lists[2].items.size(), 257);
  EXPECT_EQ(lists[2].itemIndex, static_cast<int>(Autrel::FindNearestACADColor(0x0000FF)) + 1);
  QStringList layerItems;
  FillLayerIndexItems(layerItems, layers);
  EXPECT_EQ(lists[5].items, layerItems);
  EXPECT_EQ(lists[5].itemIndex, static_cast<int>(layerCount - 1));
  EXPECT_EQ(lists[4].items.size(), 9);
  EXPECT_EQ(lists[4].itemIndex, -1) << "widths differ";
  EXPECT_TRUE(linker.RemoveForm(&imageWindow));
}

} // namespace
