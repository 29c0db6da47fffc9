// The property grid driven as a user drives it: mouse events on its viewport, keys on its editors.
#include "shell/TQvPropertyGrid.h"
#include "shell/PropertyGridGlyphs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Vantor {
namespace {

struct TRow {
  int level = 0;
  uint8_t editorKind = kPGEditorLine;
  int height = 18;
  const char* name = nullptr; // null: the grid's own "(Name of row # n)"
};

// A shown grid of `width` x `height` client pixels over `rows`, loaded.
std::unique_ptr<TQvPropertyGrid> MakeGrid(std::vector<TRow> rows, int width = 300, int height = 200) {
  auto grid = std::make_unique<TQvPropertyGrid>();
  grid->OnGetNumRows = [rows](TQvPropertyGrid*) { return static_cast<int>(rows.size()); };
  grid->OnGetRowDef = [rows](TQvPropertyGrid*, int row, TQvPGRowRef* def, const TQvPGRowRef*) {
    const TRow& r = rows[static_cast<size_t>(row)];
    def->level = r.level;
    def->editorKind = r.editorKind;
    def->height = r.height;
    if (r.name != nullptr) def->name = QString::fromLatin1(r.name);
  };
  const int frame = 2 * grid->frameWidth();
  grid->resize(width + frame, height + frame);
  grid->show();
  grid->Loaded();
  return grid;
}

std::vector<TRow> Flat(int count) { return std::vector<TRow>(static_cast<size_t>(count)); }

void Mouse(TQvPropertyGrid& grid, QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), grid.viewport()->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(grid.viewport(), &event);
}

void Click(TQvPropertyGrid& grid, QPoint at) {
  Mouse(grid, QEvent::MouseButtonPress, at);
  Mouse(grid, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

int Middle(const TQvPropertyGrid& grid, int row) { return grid.CalcRowRect(row, false).center().y(); }

TEST(TQvPropertyGridRefreshContents, NoRowsWithoutTheRowEvent) {
  TQvPropertyGrid grid;
  grid.OnGetNumRows = [](TQvPropertyGrid*) { return 5; };
  grid.RefreshContents(true, -1);
  EXPECT_EQ(grid.RowCount(), 0);
  grid.RefreshContents(true, 3);
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_EQ(grid.CurrentRow(), -1);
}

TEST(TQvPropertyGridRefreshContents, RowsStartWithDefaultsAndSeeThePreviousRow) {
  TQvPropertyGrid grid;
  std::vector<QString> previousNames;
  grid.OnGetRowDef = [&](TQvPropertyGrid*, int row, TQvPGRowRef* def, const TQvPGRowRef* previous) {
    previousNames.push_back(previous != nullptr ? previous->name : QString("none"));
    if (row == 1) def->name = "Set";
  };
  grid.RefreshContents(true, 3);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(previousNames, (std::vector<QString>{"none", "(Name of row # 0)", "Set"}));
  const TQvPGRowRef& last = *grid.RowDef(2);
  EXPECT_EQ(last.value, "(Value of row # 2)");
  EXPECT_EQ(last.editorKind, kPGEditorLine);
  EXPECT_EQ(last.height, 18);
  EXPECT_EQ(last.dropDownCount, 16);
  EXPECT_EQ(last.buttonCursors[3], -21);
  EXPECT_EQ(grid.CurrentRow(), 0);
}

TEST(TQvPropertyGridRefreshContents, CurrentRowIsClampedToTheNewRows) {
  auto grid = MakeGrid(Flat(6));
  ASSERT_TRUE(grid->ChangeCurrentRow(5, true, false));
  grid->RefreshContents(true, 3);
  EXPECT_EQ(grid->CurrentRow(), 2);
  EXPECT_EQ(grid->Editor(), nullptr);
  grid->RefreshContents(true, 0);
  EXPECT_EQ(grid->CurrentRow(), -1);
}

TEST(TQvPropertyGridGroups, ClosedAfterRebuildAndOpenedOneLevelAtATime) {
  // Row 3 jumps to level 3: it counts as one level below row 2, which becomes its group.
  auto grid = MakeGrid({{0}, {1}, {1}, {3}, {4}, {0}});
  EXPECT_EQ(grid->VisibleRows(), (std::vector<int>{0, 5}));
  struct TStep {
    int row;
    std::vector<int> visible;
  };
  const TStep steps[] = {{0, {0, 1, 2, 5}}, {2, {0, 1, 2, 3, 5}}, {3, {0, 1, 2, 3, 4, 5}}, {0, {0, 5}},
                         {0, {0, 1, 2, 3, 4, 5}}, {4, {0, 1, 2, 3, 4, 5}}};
  for (const TStep& step : steps) {
    grid->OpenCloseGroup(step.row, /*toggle=*/true, false);
    EXPECT_EQ(grid->VisibleRows(), step.visible) << "after toggling row " << step.row;
  }
  EXPECT_EQ(grid->RowDef(4)->state & kPGRowHasChildren, 0) << "row 4 has no deeper row after it";
  grid->RefreshContents(true, -1);
  EXPECT_EQ(grid->VisibleRows(), (std::vector<int>{0, 5}));
}

TEST(TQvPropertyGridGroups, GlyphClickAndDoubleClickLeftOfTheDividerToggle) {
  auto grid = MakeGrid({{0}, {1}, {0}});
  const int y = Middle(*grid, 0);
  Click(*grid, {5, y});
  EXPECT_EQ(grid->VisibleRows().size(), 3u);
  Click(*grid, {grid->LabelWidth() - 10, y});
  EXPECT_EQ(grid->VisibleRows().size(), 3u) << "a single click beside the glyph does not toggle";
  Mouse(*grid, QEvent::MouseButtonDblClick, {grid->LabelWidth() - 10, y});
  EXPECT_EQ(grid->VisibleRows().size(), 2u);
  Mouse(*grid, QEvent::MouseButtonDblClick, {grid->LabelWidth() + 20, y});
  EXPECT_EQ(grid->VisibleRows().size(), 2u) << "a double click in the value column does not toggle";
}

TEST(TQvPropertyGridGroups, ClosingTheCurrentRowsGroupHidesItsEditor) {
  auto grid = MakeGrid({{0}, {1}, {0}});
  grid->OpenCloseGroup(0, false, /*open=*/true);
  ASSERT_TRUE(grid->ChangeCurrentRow(1, true, false));
  ASSERT_NE(grid->EditorHost(), nullptr);
  EXPECT_TRUE(grid->EditorHost()->isVisible());
  grid->OpenCloseGroup(0, false, /*open=*/false);
  EXPECT_EQ(grid->CurrentRow(), 1);
  EXPECT_TRUE(grid->CalcRowRect(1, true).isEmpty());
  EXPECT_FALSE(grid->EditorHost()->isVisible());
}

TEST(TQvPropertyGridScrollBar, MaximumLeavesTheRowsFittingBackFromTheLast) {
  struct TCase {
    std::vector<int> heights;
    int clientHeight;
    int maximum;
  };
  const TCase cases[] = {{{18, 18, 18, 18, 18}, 100, 0},
                         {{18, 18, 18, 18, 18, 18, 18}, 100, 2},
                         {{40, 18, 18, 18, 40, 18}, 100, 2}, // back from the last: 18 + 40 + 18 + 18 fit
                         {{18, 18, 18}, 10, 3}};
  for (const TCase& c : cases) {
    std::vector<TRow> rows;
    for (int h : c.heights) rows.push_back({0, kPGEditorLine, h});
    auto grid = MakeGrid(rows, 300, c.clientHeight);
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), c.maximum) << c.clientHeight;
    EXPECT_EQ(grid->verticalScrollBar()->isEnabled(), c.maximum > 0);
  }
}

TEST(TQvPropertyGridScrollBar, ScrollingMovesRowsAndTheEditor) {
  auto grid = MakeGrid(Flat(20), 300, 100);
  ASSERT_TRUE(grid->ChangeCurrentRow(3, true, false));
  const QRect before = grid->EditorHost()->geometry();
  grid->verticalScrollBar()->setValue(2);
  EXPECT_EQ(grid->CalcRowRect(2, false).top(), 0);
  EXPECT_EQ(grid->EditorHost()->geometry(), before.translated(0, -36));
  grid->verticalScrollBar()->setValue(4);
  EXPECT_TRUE(grid->CalcRowRect(3, false).isEmpty());
  EXPECT_FALSE(grid->EditorHost()->isVisible());
}

TEST(TQvPropertyGridDivider, StartsFromTheClientWidth) {
  struct TCase {
    int clientWidth;
    int labelWidth;
  };
  // Half the width less 16, lowered to (30 w - 480) / 100 but not below 16, for names that need less.
  const TCase cases[] = {{400, 115}, {200, 55}, {100, 25}, {80, 19}, {60, 14}};
  for (const TCase& c : cases) {
    auto grid = MakeGrid({{0, kPGEditorLine, 18, ""}, {0, kPGEditorLine, 18, ""}}, c.clientWidth, 100);
    EXPECT_EQ(grid->LabelWidth(), c.labelWidth) << c.clientWidth;
  }
}

// Names the rule's column would cut widen it, as far as two thirds of the grid, at the first rows, at
// a rebuild with longer names and at a resize; a divider the user placed stays where it is.
TEST(TQvPropertyGridDivider, WidensForTheNamesUpToTwoThirdsOfTheGrid) {
  const std::vector<TRow> rows = {{0, kPGEditorLine, 18, "Coordinates of the photo"}, {1, kPGEditorLine, 18, "Given length"}};
  auto grid = MakeGrid(rows, 400, 100);
  const QFontMetrics metrics(grid->font());
  const int needed = std::max(TQvPropertyGrid::LabelWidthFor(0, metrics.horizontalAdvance("Coordinates of the photo")),
                              TQvPropertyGrid::LabelWidthFor(1, metrics.horizontalAdvance("Given length")));
  ASSERT_GT(needed, 115) << "wider than the rule's column";
  EXPECT_EQ(grid->LabelWidth(), needed);
  // Too narrow a grid: two thirds of it, the rest for the values.
  const int frame = 2 * grid->frameWidth();
  grid->resize(needed + frame, 100 + frame);
  EXPECT_EQ(grid->LabelWidth(), 2 * grid->viewport()->width() / 3);
  grid->resize(400 + frame, 100 + frame);
  EXPECT_EQ(grid->LabelWidth(), needed);
  // The user's divider stays, through rebuilds and resizes.
  Mouse(*grid, QEvent::MouseButtonPress, {needed, Middle(*grid, 0)});
  Mouse(*grid, QEvent::MouseMove, {needed - 40, Middle(*grid, 0)});
  Mouse(*grid, QEvent::MouseButtonRelease, {needed - 40, Middle(*grid, 0)}, Qt::NoButton);
  grid->RefreshContents(true, -1);
  grid->resize(420 + frame, 100 + frame);
  EXPECT_EQ(grid->LabelWidth(), needed - 40);
}

TEST(TQvPropertyGridDivider, DragStopsSixteenPixelsFromEitherEdgeAndWaitsForThePointer) {
  auto grid = MakeGrid(Flat(3), 300, 100);
  const int start = grid->LabelWidth();
  const int y = Middle(*grid, 1);
  Mouse(*grid, QEvent::MouseButtonPress, {start + 1, y});
  Mouse(*grid, QEvent::MouseMove, {start - 20, y});
  EXPECT_EQ(grid->LabelWidth(), start - 21);
  Mouse(*grid, QEvent::MouseMove, {-50, y});
  EXPECT_EQ(grid->LabelWidth(), 16);
  // The pointer holds the divider one pixel left of it, so the divider stopped with the pointer at 17.
  Mouse(*grid, QEvent::MouseMove, {17, y});
  EXPECT_EQ(grid->LabelWidth(), 16);
  Mouse(*grid, QEvent::MouseMove, {27, y});
  EXPECT_EQ(grid->LabelWidth(), 26);
  const int right = grid->viewport()->width() - 16;
  Mouse(*grid, QEvent::MouseMove, {1000, y});
  EXPECT_EQ(grid->LabelWidth(), right);
  Mouse(*grid, QEvent::MouseMove, {right - 4, y});
  EXPECT_EQ(grid->LabelWidth(), right - 5);
  Mouse(*grid, QEvent::MouseButtonRelease, {right - 4, y}, Qt::NoButton);
  Mouse(*grid, QEvent::MouseMove, {right - 50, y}, Qt::NoButton);
  EXPECT_EQ(grid->LabelWidth(), right - 5) << "the drag ended";
  EXPECT_EQ(grid->CurrentRow(), 0) << "a drag makes no row current";
}

TEST(TQvPropertyGridDivider, CursorIsTheSplitterNearTheDividerAbovePaintedRows) {
  auto grid = MakeGrid(Flat(2), 300, 100);
  const int x = grid->LabelWidth();
  struct TCase {
    QPoint at;
    bool splitter;
  };
  const TCase cases[] = {{{x - 2, 5}, true}, {{x + 2, 30}, true}, {{x + 3, 5}, false}, {{x, 36}, false}};
  for (const TCase& c : cases) {
    Mouse(*grid, QEvent::MouseMove, c.at, Qt::NoButton);
    EXPECT_EQ(grid->viewport()->cursor().shape() == Qt::SplitHCursor, c.splitter) << c.at.x() << "," << c.at.y();
  }
}

TEST(TQvPropertyGridChangeCurrentRow, KeysMoveOverVisibleRowsAndStayAtTheEnds) {
  auto grid = MakeGrid({{0}, {1}, {0}, {0}});
  ASSERT_TRUE(grid->ChangeCurrentRow(0, true, false));
  QWidget* first = grid->Editor();
  ASSERT_NE(first, nullptr);
  QTest::keyClick(first, Qt::Key_Up);
  EXPECT_EQ(grid->CurrentRow(), 0);
  EXPECT_EQ(grid->Editor(), first) << "Up on the first row keeps its editor";
  QTest::keyClick(grid->Editor(), Qt::Key_Down);
  EXPECT_EQ(grid->CurrentRow(), 2) << "row 1 is in a closed group";
  QTest::keyClick(grid->Editor(), Qt::Key_Down);
  QTest::keyClick(grid->Editor(), Qt::Key_Down);
  EXPECT_EQ(grid->CurrentRow(), 3);
  QTest::keyClick(grid->Editor(), Qt::Key_Up);
  QTest::keyClick(grid->Editor(), Qt::Key_Up);
  QTest::keyClick(grid->Editor(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(grid->VisibleRows().size(), 4u);
  QTest::keyClick(grid->Editor(), Qt::Key_Down);
  EXPECT_EQ(grid->CurrentRow(), 1);
}

TEST(TQvPropertyGridChangeCurrentRow, IndexBeyondTheListMeansNone) {
  auto grid = MakeGrid(Flat(3));
  ASSERT_TRUE(grid->ChangeCurrentRow(1, true, false));
  EXPECT_TRUE(grid->ChangeCurrentRow(3, true, false));
  EXPECT_EQ(grid->CurrentRow(), -1);
  EXPECT_EQ(grid->Editor(), nullptr);
  EXPECT_TRUE(grid->ChangeCurrentRow(-1, true, false));
  EXPECT_EQ(grid->CurrentRow(), -1);
}

TEST(TQvPropertyGridChangeCurrentRow, RefusedValueKeepsTheRowAndTheEditor) {
  auto grid = MakeGrid(Flat(3));
  bool accept = false;
  std::vector<QString> offered;
  grid->OnEditorChange = [&](TQvPropertyGrid*, int, const TQvPGEditorDataRes& data, const TQvPGRowRef&) {
    offered.push_back(data.text);
    return accept;
  };
  ASSERT_TRUE(grid->ChangeCurrentRow(0, true, false));
  EXPECT_TRUE(grid->ChangeCurrentRow(1, true, false)) << "an unchanged value is not offered";
  EXPECT_TRUE(offered.empty());
  auto* edit = qobject_cast<QLineEdit*>(grid->Editor());
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "x");
  Click(*grid, {grid->LabelWidth() + 20, Middle(*grid, 2)});
  EXPECT_EQ(grid->CurrentRow(), 1);
  EXPECT_EQ(grid->Editor(), edit);
  EXPECT_EQ(edit->text(), "<None>x");
  accept = true;
  EXPECT_TRUE(grid->ChangeCurrentRow(2, true, false));
  EXPECT_EQ(grid->CurrentRow(), 2);
  // Offered at the press, at the release and at the accepted move.
  EXPECT_EQ(offered, (std::vector<QString>(3, "<None>x")));
}

TEST(TQvPropertyGridFillEditor, WithoutTheEventShowsNoneAndNoHint) {
  struct TCase {
    uint8_t kind;
    QString text;
  };
  const TCase cases[] = {{kPGEditorReadOnlyLine, "<None>"}, {kPGEditorLine, "<None>"},
                         {kPGEditorMemoWrapped, "<None>"}, {kPGEditorMemo, "<None>"},
                         {kPGEditorList, "<None>"},        {kPGEditorCombo, "<None>"}};
  for (const TCase& c : cases) {
    auto grid = MakeGrid({{0, c.kind}});
    grid->ShowEditor(false);
    ASSERT_NE(grid->Editor(), nullptr) << int(c.kind);
    EXPECT_EQ(grid->Editor()->toolTip(), "<NoHint>");
    if (auto* edit = qobject_cast<QLineEdit*>(grid->Editor())) {
      EXPECT_EQ(edit->text(), c.text);
      EXPECT_EQ(edit->isReadOnly(), c.kind == kPGEditorReadOnlyLine);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(grid->Editor())) {
      EXPECT_EQ(memo->toPlainText(), c.text);
      EXPECT_EQ(memo->lineWrapMode() == QPlainTextEdit::WidgetWidth, c.kind == kPGEditorMemoWrapped);
    } else {
      auto* combo = qobject_cast<QComboBox*>(grid->Editor());
      ASSERT_NE(combo, nullptr);
      EXPECT_EQ(combo->count(), 1);
      EXPECT_EQ(combo->currentText(), c.text);
      EXPECT_EQ(combo->isEditable(), c.kind == kPGEditorCombo);
    }
  }
}

TEST(TQvPropertyGridShowEditor, LineMemoAndComboKeepToTheMaximumLength) {
  for (const uint8_t kind : {kPGEditorLine, kPGEditorMemo, kPGEditorCombo}) {
    auto grid = MakeGrid(Flat(1));
    grid->OnGetRowDef = [kind](TQvPropertyGrid*, int, TQvPGRowRef* def, const TQvPGRowRef*) {
      def->editorKind = kind;
      def->maxLength = 8;
    };
    grid->RefreshContents(true, 1);
    grid->ShowEditor(true);
    QWidget* typed = grid->Editor();
    if (auto* combo = qobject_cast<QComboBox*>(typed)) typed = combo->lineEdit();
    ASSERT_NE(typed, nullptr);
    QTest::keyClick(typed, Qt::Key_End);
    QTest::keyClicks(typed, "abcdef");
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(typed)) text = edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(typed)) text = memo->toPlainText();
    EXPECT_EQ(text, "<None>ab") << int(kind);
  }
}

TEST(TQvPropertyGridFillEditor, ListIndexBeyondItsItemsSelectsNothing) {
  struct TCase {
    int itemIndex;
    int shown;
  };
  const TCase cases[] = {{1, 1}, {2, -1}, {-1, -1}};
  for (const TCase& c : cases) {
    auto grid = MakeGrid({{0, kPGEditorList}});
    grid->OnFillEditor = [&](TQvPropertyGrid*, int, TQvPGEditorData* data, const TQvPGRowRef&) {
      data->items = {"a", "b"};
      data->itemIndex = c.itemIndex;
    };
    grid->ShowEditor(false);
    auto* list = qobject_cast<QComboBox*>(grid->Editor());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), c.shown) << c.itemIndex;
  }
}

TEST(TQvPropertyGridFillEditor, RefusedListChoiceIsFilledAgain) {
  auto grid = MakeGrid({{0, kPGEditorList}, {0}});
  grid->OnFillEditor = [](TQvPropertyGrid*, int, TQvPGEditorData* data, const TQvPGRowRef&) {
    data->items = {"a", "b", "c"};
    data->itemIndex = 0;
  };
  int offeredIndex = -1;
  grid->OnEditorChange = [&](TQvPropertyGrid*, int, const TQvPGEditorDataRes& data, const TQvPGRowRef&) {
    offeredIndex = data.itemIndex;
    return false;
  };
  ASSERT_TRUE(grid->ChangeCurrentRow(0, true, false));
  auto* list = qobject_cast<QComboBox*>(grid->Editor());
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(2);
  emit list->activated(2);
  EXPECT_EQ(offeredIndex, 2);
  EXPECT_EQ(list->currentIndex(), 0);
}

TEST(TQvPropertyGridButtons, KindGivesTheButtonsAndAClickRebuildsWhenAsked) {
  struct TCase {
    uint8_t kind;
    int count;
  };
  const TCase cases[] = {{kPGButtonsNone, 0},          {3, 3},         {kPGButtonEllipsis, 1},
                         {kPGButtonsUpDown, 2},        {kPGButtonsLeftRight, 2}, {kPGButtonsLessPlus, 2},
                         {kPGButtonsOpenSaveClear, 3}, {kPGButtonMenu, 1}};
  for (const TCase& c : cases) {
    auto grid = MakeGrid(Flat(1));
    const uint8_t kind = c.kind;
    grid->OnGetRowDef = [kind](TQvPropertyGrid*, int, TQvPGRowRef* def, const TQvPGRowRef*) { def->buttonKind = kind; };
    grid->RefreshContents(true, 1);
    grid->ShowEditor(false);
    int count = 0;
    while (count < 4 && grid->EditorButton(count) != nullptr) ++count;
    EXPECT_EQ(count, c.count) << int(c.kind);
    if (count == 0) continue;
    // The buttons end at the right end of the value cell in their order, each as wide as high.
    const QRect cell = grid->CalcRowRect(0, true);
    EXPECT_EQ(grid->EditorButton(count - 1)->geometry().right(), cell.width() - 1);
    for (int i = 0; i < count; ++i) {
      const QToolButton* button = grid->EditorButton(i);
      EXPECT_EQ(button->width(), button->height());
      if (i > 0) {
        EXPECT_EQ(button->x(), grid->EditorButton(i - 1)->geometry().right() + 1) << "in order";
      }
    }
  }
  auto grid = MakeGrid(Flat(1));
  grid->OnGetRowDef = [](TQvPropertyGrid*, int, TQvPGRowRef* def, const TQvPGRowRef*) { def->buttonKind = 2; };
  grid->RefreshContents(true, 1);
  grid->ShowEditor(false);
  std::vector<int> clicked;
  bool again = false;
  grid->OnButtonClick = [&](QToolButton*, int row, bool* showAgain, const TQvPGRowRef&, int index) {
    clicked.push_back(row * 10 + index);
    *showAgain = again;
  };
  QWidget* editor = grid->Editor();
  grid->EditorButton(1)->click();
  EXPECT_EQ(grid->Editor(), editor);
  again = true;
  grid->EditorButton(0)->click();
  EXPECT_NE(grid->Editor(), editor) << "rebuilt";
  EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
}

// Glyph kinds show the program's glyphs in their order (left before right); numbered buttons their number.
TEST(TQvPropertyGridButtons, GlyphsByKindAndNumbersWithoutGlyphs) {
  struct TCase {
    uint8_t kind;
    std::vector<const char*> glyphs; // null: the button's number
  } const cases[] = {{kPGButtonsLeftRight, {"QVPG_LEFT", "QVPG_RIGHT"}},
                     {kPGButtonsUpDown, {"QVPG_UP", "QVPG_DOWN"}},
                     {kPGButtonsOpenSaveClear, {"QVPG_OPEN", "QVPG_SAVE", "QVPG_CLEAR"}},
                     {2, {nullptr, nullptr}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.kind));
    auto grid = MakeGrid(Flat(1));
    const uint8_t kind = c.kind;
    grid->OnGetRowDef = [kind](TQvPropertyGrid*, int, TQvPGRowRef* def, const TQvPGRowRef*) { def->buttonKind = kind; };
    grid->RefreshContents(true, 1);
    grid->ShowEditor(false);
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      const QToolButton* button = grid->EditorButton(static_cast<int>(i));
      ASSERT_NE(button, nullptr) << i;
      if (c.glyphs[i] == nullptr) {
        EXPECT_EQ(button->text(), QString::number(i + 1));
        EXPECT_TRUE(button->icon().isNull());
        continue;
      }
      const QPixmap glyph = PropertyGridGlyph(c.glyphs[i]);
      EXPECT_EQ(button->icon().pixmap(glyph.size()).toImage(), glyph.toImage()) << c.glyphs[i];
    }
  }
}

TEST(TQvPropertyGridPaint, OwnerPaintsValuesAndTheDividerIsDrawn) {
  auto grid = MakeGrid(Flat(2), 200, 100);
  grid->OnGetRowDef = [](TQvPropertyGrid*, int row, TQvPGRowRef* def, const TQvPGRowRef*) {
    def->ownerDraw = row == 1 ? kPGDrawValue : 0;
  };
  grid->OnDrawValue = [](TQvPropertyGrid*, int, const QRect& rect, QPainter* painter, const TQvPGRowRef&) {
    painter->fillRect(rect.adjusted(-50, -50, 50, 50), Qt::red); // clipped to the value area
  };
  grid->RefreshContents(true, 2);
  const QImage image = grid->viewport()->grab().toImage();
  const int divider = grid->LabelWidth();
  const QRect row1 = grid->CalcRowRect(1, false);
  EXPECT_EQ(image.pixelColor(divider + 20, row1.center().y()), QColor(Qt::red));
  EXPECT_NE(image.pixelColor(divider - 5, row1.center().y()), QColor(Qt::red));
  EXPECT_NE(image.pixelColor(divider + 20, row1.top()), QColor(Qt::red)) << "above the value area";
  EXPECT_NE(image.pixelColor(divider + 20, grid->CalcRowRect(0, false).center().y()), QColor(Qt::red));
  EXPECT_EQ(image.pixel(divider - 1, 70), grid->palette().color(QPalette::Button).rgb()) << "none below the rows";
  EXPECT_EQ(image.pixel(divider - 1, 5), grid->palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(divider, 5), grid->palette().color(QPalette::Light).rgb());
}

} // namespace
} // namespace Vantor
