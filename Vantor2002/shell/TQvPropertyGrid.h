// The property grid: a two-column list of rows (label and value) with collapsible groups, a vertical
// scroll bar, a divider the user drags between the columns and one in-place editor at a time on the
// current row (a read-only or editable line, a memo, a drop-down list or a combo, with up to four
// buttons beside it). It holds no data: its owner gives the rows, may paint labels, values and list
// items, fills the editors and decides whether an edited value is accepted, all through the On...
// events. Rows are addressed by their index in the row list; visible rows are those whose groups are
// all open.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QFrame;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QToolButton;

namespace Vantor {

// Editor kinds of a row.
enum : uint8_t {
  kPGEditorNone = 0,
  kPGEditorReadOnlyLine = 1,
  kPGEditorLine = 2,
  kPGEditorMemoWrapped = 3, // vertical scroll bar, word wrap
  kPGEditorMemo = 4,        // both scroll bars, no wrap
  kPGEditorList = 5,        // drop-down list
  kPGEditorCombo = 6,       // drop-down list with an edit field
};

// Button kinds of a row: 1 to 4 that many numbered buttons, then the kinds with drawn glyphs.
enum : uint8_t {
  kPGButtonsNone = 0,
  kPGButtonEllipsis = 5,
  kPGButtonsUpDown = 6,
  kPGButtonsLeftRight = 7,
  kPGButtonsLessPlus = 8,
  kPGButtonsOpenSave = 9,
  kPGButtonsOpenSaveClear = 10,
  kPGButtonMenu = 11,
};

// Owner-draw flags of a row.
enum : uint8_t { kPGDrawLabel = 1, kPGDrawValue = 2, kPGDrawItems = 4 };
// State bits of a row, kept by the grid.
enum : uint8_t { kPGRowVisible = 1, kPGRowHasChildren = 2, kPGRowOpen = 4 };

// One row, made by the grid with these defaults and completed by the owner in OnGetRowDef.
struct TQvPGRowRef {
  int32_t level = 0; // nesting depth; a row followed by a deeper one is a group
  QString name;      // "(Name of row # n)" until the owner sets it
  QString value;     // "(Value of row # n)"
  uint8_t editorKind = kPGEditorLine;
  int32_t maxLength = 0;      // negative or 0: no limit
  int16_t cursor = 0;         // a screen cursor id; 0 the editor's usual one
  int32_t dropDownCount = 16; // at least 2 is used
  uint8_t buttonKind = kPGButtonsNone;
  std::array<QPixmap, 4> buttonGlyphs; // for the numbered buttons; null shows the number
  std::array<int16_t, 4> buttonCursors{-21, -21, -21, -21};
  uint8_t ownerDraw = 0; // kPGDraw... bits
  int32_t height = 18;   // pixels
  uint64_t userData = 0;
  uint8_t state = 0; // kPGRow... bits
};

// What OnFillEditor fills: preset to the row's value, no item, no items, empty hints.
struct TQvPGEditorData {
  QString text;
  int32_t itemIndex = -1;
  QStringList items;
  QString hint;
  std::array<QString, 4> buttonHints;
};

// An edited value given to OnEditorChange; a memo's lines are its items.
struct TQvPGEditorDataRes {
  QString text;
  int32_t itemIndex = -1;
  QStringList items;
};

class TQvPropertyGrid : public QAbstractScrollArea {
public:
  explicit TQvPropertyGrid(QWidget* parent = nullptr);
  ~TQvPropertyGrid() override;

  // -- Events -------------------------------------------------------------------------------------
  std::function<int(TQvPropertyGrid* grid)> OnGetNumRows;
  // Completes `def`; `previous` is the row before (null for the first).
  std::function<void(TQvPropertyGrid* grid, int row, TQvPGRowRef* def, const TQvPGRowRef* previous)> OnGetRowDef;
  // Paint the label or value into `rect`; the painter is clipped to it.
  std::function<void(TQvPropertyGrid* grid, int row, const QRect& rect, QPainter* painter, const TQvPGRowRef& def)>
      OnDrawLabel;
  std::function<void(TQvPropertyGrid* grid, int row, const QRect& rect, QPainter* painter, const TQvPGRowRef& def)>
      OnDrawValue;
  // Paints item `item` of the list editor; `selected` for the highlighted one.
  std::function<void(QComboBox* list, int row, bool selected, const QRect& rect, QPainter* painter,
                     const TQvPGRowRef& def, int item)>
      OnDrawItem;
  std::function<void(TQvPropertyGrid* grid, int row, TQvPGEditorData* data, const TQvPGRowRef& def)> OnFillEditor;
  // True accepts the edited value.
  std::function<bool(TQvPropertyGrid* grid, int row, const TQvPGEditorDataRes& data, const TQvPGRowRef& def)>
      OnEditorChange;
  // `showAgain` starts true; left true, the editor is rebuilt afterwards.
  std::function<void(QToolButton* button, int row, bool* showAgain, const TQvPGRowRef& def, int buttonIndex)>
      OnButtonClick;

  // -- Operations ---------------------------------------------------------------------------------
  // Once the owner has set the events and the grid has its size: the first divider position, then a
  // rebuild with the count from OnGetNumRows. The divider is placed so again at every later size until
  // the user drags it.
  void Loaded();
  // Hides the editor; with `rebuild` asks the rows again (`rowCount` of them, or OnGetNumRows' count
  // when negative; none without OnGetRowDef) with every group closed. The current row stays, clamped
  // to the rows (0 when there was none, -1 without rows); no editor is shown.
  void RefreshContents(bool rebuild, int rowCount = -1);
  // Opens or closes the group `row` (`toggle`, or to `open`); nothing for a row that is no group.
  void OpenCloseGroup(int row, bool toggle, bool open);
  void RefreshRow(int row);
  // Makes `row` current (relative: `row` < 0 the previous, > 0 the next visible row, staying put at
  // either end; absolute: an index outside the rows means none) and shows its editor when asked.
  // The shown editor's value is validated first; false, with the row and editor kept, when the owner
  // refuses it. While the grid builds an editor only the index is recorded.
  bool ChangeCurrentRow(int row, bool showEditor, bool relative);
  // The painted area: the client area less the scroll bar.
  QRect CalcGridRect() const;
  // The row's rectangle, or its value cell; empty when the row is not shown.
  QRect CalcRowRect(int row, bool valuePart) const;
  void ShowEditor(bool focus);
  void HideEditor();

  int CurrentRow() const { return currentRow_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const TQvPGRowRef* RowDef(int row) const;
  int LabelWidth() const { return labelWidth_; }
  // The narrowest client width at which the divider rule gives the name column `labelWidth` pixels.
  static int ClientWidthForLabel(int labelWidth);
  // The name column that shows a name `textWidth` pixels wide whole on a row of `level`, also on the
  // current row.
  static int LabelWidthFor(int level, int textWidth);
  // The visible rows in order.
  const std::vector<int>& VisibleRows() const { return visibleRows_; }
  uint8_t EditorKind() const { return editorKind_; }
  // The shown editor: a QLineEdit, QPlainTextEdit or QComboBox; null when none is shown.
  QWidget* Editor() const;
  // The editor's panel, null when none; hidden when the current row has no cell on screen.
  QWidget* EditorHost() const { return host_; }
  // Button `index` of the shown editor, null when it has none.
  QToolButton* EditorButton(int index) const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TQvPGRowRef NewRow(int row) const;
  void AdjustGroups();
  void AdjustScrollBar();
  void AdjustEditorBounds();
  void FillEditor();
  bool ValidateEditorData();
  void ControlClick();
  void ButtonClickHook(int index);
  void CreateButtons(const TQvPGRowRef& def);
  void CreateEditorWidget(const TQvPGRowRef& def);
  void ClampLabelWidth();
  void ScrollToRow(int row);

  // Calls `visit` for each row on screen, top-down, until it answers true; answers where the rows
  // before the one it stopped at (all of them when it never stopped) end.
  int WalkShownRows(const std::function<bool(int row, const QRect& rect)>& visit) const;
  int RowAt(int y) const;
  int FirstShown() const;
  int PaintedBottom() const;
  bool NearDivider(const QPoint& at) const;
  // The first divider position for the client width the grid has now: the rule's, or wider where the
  // rows' names need it, up to two thirds of the viewport. Until the user drags the divider, every
  // resize and every rebuild of the rows places it again.
  void PlaceDividerForWidth();
  // The name column every row's name needs (LabelWidthFor); 0 without rows.
  int NamesWidth() const;
  void Press(QMouseEvent* event, bool doubleClick);
  void PaintRow(QPainter& painter, int row, const QRect& rect, bool current);
  void PaintText(QPainter& painter, int row, const QRect& rect, bool value, const TQvPGRowRef& def);

  std::vector<TQvPGRowRef> rows_;
  std::vector<int> visibleRows_;
  int labelWidth_ = 16;
  int dragOrigin_ = 0;
  bool dragging_ = false;
  bool dividerPlacedByUser_ = false;
  int currentRow_ = -1;
  uint8_t editorKind_ = kPGEditorNone;
  QPointer<QFrame> host_;
  QWidget* inner_ = nullptr;
  std::array<QToolButton*, 4> buttons_{};
  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QComboBox* combo_ = nullptr;
  int listInitialIndex_ = -1;
  bool busy_ = false;
};

} // namespace Vantor
