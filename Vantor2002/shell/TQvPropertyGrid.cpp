// Coordinates are the viewport's (the client area less the frame and the scroll bar). Painting follows
// the control it stands in for: rows are painted top-down from the first visible row not scrolled
// off, the current row last, with a sunken frame; the divider is two one-pixel lines.
#include "shell/TQvPropertyGrid.h"

#include "shell/PropertyGridGlyphs.h"
#include "shell/ScreenCursors.h"
#include "shell/UiGuards.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>

namespace Vantor {

namespace {

constexpr int kMinColumnWidth = 16; // the divider keeps this far from either edge
constexpr int kDividerGrip = 2;     // pixels either side of the divider that grab it
// One indent step. A row's group glyph starts at its own level's step and its name one step
// further: at level 2 the glyph is at x 24 and the name at 37, which includes the label's
// one-pixel margin.
constexpr int kLevelIndent = 12;
// Wider than an indent step, so a click that lands slightly past the glyph, at the start of the
// name, still opens or closes the group.
constexpr int kGlyphHitWidth = 15;

// Button glyphs by button kind (kinds 1 to 4 are numbered and have none).
struct TButtonSet {
  uint8_t kind;
  // In the order the buttons stand, left to right.
  std::vector<const char*> glyphs;
};
const TButtonSet kButtonSets[] = {
    {kPGButtonEllipsis, {"QVPG_ELLIPSIS"}},
    {kPGButtonsUpDown, {"QVPG_UP", "QVPG_DOWN"}},
    {kPGButtonsLeftRight, {"QVPG_LEFT", "QVPG_RIGHT"}},
    {kPGButtonsLessPlus, {"QVPG_LESS", "QVPG_PLUS"}},
    {kPGButtonsOpenSave, {"QVPG_OPEN", "QVPG_SAVE"}},
    {kPGButtonsOpenSaveClear, {"QVPG_OPEN", "QVPG_SAVE", "QVPG_CLEAR"}},
    {kPGButtonMenu, {"QVPG_MENU"}},
};

// For kinds 1 to 4 the kind is itself the number of buttons, and the null names tell CreateButtons
// to use the row's own pixmaps or a number. An unknown kind gives no buttons. No result is longer
// than four, the number of slots EditorButton accepts.
std::vector<const char*> ButtonGlyphs(uint8_t kind) {
  if (kind >= 1 && kind <= 4) return std::vector<const char*>(kind, nullptr);
  for (const TButtonSet& set : kButtonSets)
    if (set.kind == kind) return set.glyphs;
  return {};
}

// The list editor's items painted by the owner.
class TOwnerDrawnItems final : public QStyledItemDelegate {
public:
  // The combo box is the parent, so the delegate goes with it. The row is fixed here: the editor
  // is made anew for each row.
  TOwnerDrawnItems(QComboBox* list, TQvPropertyGrid* grid, int row, int itemHeight)
      : QStyledItemDelegate(list), list_(list), grid_(grid), row_(row), itemHeight_(itemHeight) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Looked up on each paint rather than kept, since a refresh may replace the rows while the
    // combo box still waits for its deferred deletion. Without a row or a handler the items are
    // drawn the standard way.
    const TQvPGRowRef* def = grid_->RowDef(row_);
    if (def == nullptr || !grid_->OnDrawItem) return QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    // The clip keeps the owner's drawing inside its item, and the save and restore around it undo
    // whatever the handler does to the painter.
    painter->setClipRect(option.rect);
    grid_->OnDrawItem(list_, row_, (option.state & QStyle::State_Selected) != 0, option.rect, painter, *def,
                      index.row());
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), itemHeight_};
  }

private:
  QComboBox* list_;
  TQvPropertyGrid* grid_;
  int row_;
  int itemHeight_;
};

QColor GridColor(const QWidget* w) { return w->palette().color(QPalette::Button); }
QColor WindowColor(const QWidget* w) { return w->palette().color(QPalette::Base); }
QColor ShadowColor(const QWidget* w) { return w->palette().color(QPalette::Dark); }
QColor HighlightColor(const QWidget* w) { return w->palette().color(QPalette::Light); }

} // namespace

TQvPropertyGrid::TQvPropertyGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Using the scroll bar must not take the focus out of the row's editor.
  verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  // Nothing to scroll until AdjustScrollBar knows the rows.
  verticalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setEnabled(false);
  // Qt no longer clears the viewport before a paint, so paintEvent has to cover every pixel
  // itself, including the area below the last row.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a button pressed are needed to change the cursor over the divider.
  viewport()->setMouseTracking(true);
}

TQvPropertyGrid::~TQvPropertyGrid() = default;

// The pointer leads into rows_ and holds only until the next rebuild. Any number outside the rows,
// such as the -1 of no current row, gives null.
const TQvPGRowRef* TQvPropertyGrid::RowDef(int row) const {
  return row >= 0 && row < RowCount() ? &rows_[static_cast<size_t>(row)] : nullptr;
}

// At most one of the three is set, because ShowEditor clears them all before CreateEditorWidget
// makes one.
QWidget* TQvPropertyGrid::Editor() const {
  if (edit_ != nullptr) return edit_;
  if (memo_ != nullptr) return memo_;
  return combo_;
}

QToolButton* TQvPropertyGrid::EditorButton(int index) const {
  return index >= 0 && index < 4 ? buttons_[static_cast<size_t>(index)] : nullptr;
}

// -- Rows ----------------------------------------------------------------------------------------------

TQvPGRowRef TQvPropertyGrid::NewRow(int row) const {
  // Placeholders that stay visible where the owner's OnGetRowDef leaves the name or value unset.
  TQvPGRowRef def;
  def.name = QStringLiteral("(Name of row # %1)").arg(row);
  def.value = QStringLiteral("(Value of row # %1)").arg(row);
  return def;
}

// The first placement ignores a divider the user has dragged and still measures the old names.
// RefreshContents places it again with the new names, unless the user has placed it.
void TQvPropertyGrid::Loaded() {
  PlaceDividerForWidth();
  RefreshContents(true, -1);
}

void TQvPropertyGrid::PlaceDividerForWidth() {
  const int client = contentsRect().width();
  const int start = client / 2 - kMinColumnWidth;
  const int lowest = (30 * client - 480) / 100;
  // A client width of 300 gives start 134 and lowest 85, so the rule is 85, a little under a
  // third. At 60 the start is 14, not above the minimum, and is taken as it is.
  const int rule = start <= kMinColumnWidth || start <= lowest ? start : std::max(lowest, kMinColumnWidth);
  // A name cut short says nothing: the names widen the column as far as two thirds of the grid, the
  // values keep the rest.
  labelWidth_ = std::max(rule, std::min(NamesWidth(), 2 * viewport()->width() / 3));
}

// Rows inside closed groups count too, so opening a group never needs a wider column. The font
// must be the one paintEvent sets, or the measured widths would not match the drawn ones.
int TQvPropertyGrid::NamesWidth() const {
  const QFontMetrics metrics(font());
  int widest = 0;
  for (const TQvPGRowRef& row : rows_)
    if (!row.name.isEmpty())
      widest = std::max(widest, LabelWidthFor(std::max(row.level, 0), metrics.horizontalAdvance(row.name)));
  return widest;
}

// Must agree with the rectangles in PaintRow. Level 1 with a text of 50 gives 1 + 24 + 50 + 4 =
// 79; the current row's text area then runs from x 25 to 75, which is 51 pixels and just holds the
// text uncut.
int TQvPropertyGrid::LabelWidthFor(int level, int textWidth) {
  // The text starts a pixel and an indent per level and one more in; it ends two pixels before the
  // divider, two more on the current row.
  return 1 + kLevelIndent * (level + 1) + textWidth + 4;
}

// The inverse of the rule in PlaceDividerForWidth: for a label of 85 the first bound is 9009 / 30
// = 300 and the second 202, and a client width of 300 gives 85 back. Adding 29 before dividing by
// 30 rounds up.
int TQvPropertyGrid::ClientWidthForLabel(int labelWidth) {
  // The rule's two bounds, each solved for the client width (rounded up).
  return std::max((100 * labelWidth + 480 + 29) / 30, 2 * (labelWidth + kMinColumnWidth));
}

// A `rowCount` of 0 or more is taken as the number of rows, a negative one asks OnGetNumRows.
// Without `rebuild` the rows stay and the editor is dropped. The editor goes without
// ValidateEditorData, so text not yet handed to the owner is lost.
void TQvPropertyGrid::RefreshContents(bool rebuild, int rowCount) {
  if (currentRow_ >= RowCount()) currentRow_ = -1;
  HideEditor();
  const int previous = currentRow_;
  if (rebuild) {
    rows_.clear();
    if ((rowCount >= 0 || OnGetNumRows) && OnGetRowDef) {
      const int count = rowCount >= 0 ? rowCount : OnGetNumRows(this);
      // A negative count from the owner is treated as no rows; cast unchecked to size_t it would
      // ask for an enormous reserve.
      rows_.reserve(static_cast<size_t>(std::max(count, 0)));
      for (int i = 0; i < count; ++i) {
        TQvPGRowRef def = NewRow(i);
        // The last argument is the finished row before this one, null for the first, so that the
        // owner can build on it. It is valid during the call only.
        OnGetRowDef(this, i, &def, rows_.empty() ? nullptr : &rows_.back());
        // The state belongs to the grid: whatever the owner wrote is discarded, and every group
        // starts closed after a rebuild. AdjustGroups sets the other bits.
        def.state = 0;
        rows_.push_back(std::move(def));
      }
    }
    // The order matters: AdjustGroups fills visibleRows_, from which AdjustScrollBar takes the
    // range.
    AdjustGroups();
    AdjustScrollBar();
    if (!dividerPlacedByUser_) PlaceDividerForWidth();
  }
  // The current row is kept by number. With 5 new rows a previous 7 becomes 4, and a previous -1
  // becomes 0, so a grid with rows always leaves here with a current row, though without an
  // editor.
  currentRow_ = rows_.empty() ? -1 : std::min(std::max(previous, 0), RowCount() - 1);
  viewport()->update();
}

// One pass is enough because a group comes before its rows. For levels 0, 1, 1, 0 row 1 makes row
// 0 a group, row 2 stays in it and row 3 empties the chain; with row 0 closed, visibleRows_ holds
// 0 and 3.
void TQvPropertyGrid::AdjustGroups() {
  std::vector<int> chain; // the groups enclosing the row, outermost first
  visibleRows_.clear();
  for (int i = 0; i < RowCount(); ++i) {
    TQvPGRowRef& row = rows_[static_cast<size_t>(i)];
    // The open bit survives, so a group inside a closed one shows up again as the user left it.
    row.state &= static_cast<uint8_t>(~(kPGRowVisible | kPGRowHasChildren));
    const size_t level = static_cast<size_t>(std::max(row.level, 0));
    // A jump of several levels makes the row before a group all the same.
    if (i > 0 && level > chain.size()) {
      rows_[static_cast<size_t>(i - 1)].state |= kPGRowHasChildren;
      chain.push_back(i - 1);
    } else if (level < chain.size()) {
      chain.resize(level);
    }
    // Asking the innermost group is sufficient: its visible bit already says that all groups
    // around it are open.
    const uint8_t shown = kPGRowVisible | kPGRowOpen;
    if (chain.empty() || (rows_[static_cast<size_t>(chain.back())].state & shown) == shown) {
      row.state |= kPGRowVisible;
      visibleRows_.push_back(i);
    }
  }
}

// `open` counts only when `toggle` is false. Rows without children are left alone.
void TQvPropertyGrid::OpenCloseGroup(int row, bool toggle, bool open) {
  if (row < 0 || row >= RowCount()) return;
  TQvPGRowRef& def = rows_[static_cast<size_t>(row)];
  if ((def.state & kPGRowHasChildren) == 0) return;
  const bool opened = toggle ? (def.state & kPGRowOpen) == 0 : open;
  def.state = static_cast<uint8_t>(opened ? def.state | kPGRowOpen : def.state & ~kPGRowOpen);
  AdjustGroups();
  AdjustScrollBar();
  // The current row may have moved or vanished into the closed group. Its editor then follows it
  // or is hidden, but is not destroyed, and the row stays current.
  AdjustEditorBounds();
  viewport()->update();
}

// The whole viewport is repainted, so the row may be hidden or scrolled off.
void TQvPropertyGrid::RefreshRow(int) { viewport()->update(); }

// -- Geometry ------------------------------------------------------------------------------------------

void TQvPropertyGrid::AdjustScrollBar() {
  // The bar counts visible rows, not pixels. Counting from the last row upwards finds how many
  // fill the final page: with a height of 100 and 8 rows of 20, five fit, the sixth would make
  // 120, so the maximum is 3 and the page step 5.
  const int height = viewport()->height();
  int fitting = 0;
  for (int used = 0, i = static_cast<int>(visibleRows_.size()) - 1; i >= 0; --i, ++fitting) {
    used += rows_[static_cast<size_t>(visibleRows_[static_cast<size_t>(i)])].height;
    if (used > height) break;
  }
  QScrollBar* bar = verticalScrollBar();
  const int maximum = std::max(0, static_cast<int>(visibleRows_.size()) - fitting);
  bar->setRange(0, maximum);
  bar->setPageStep(std::max(fitting, 1));
  bar->setEnabled(maximum > 0);
}

// A position in visibleRows_, not a row number.
int TQvPropertyGrid::FirstShown() const { return verticalScrollBar()->value(); }

QRect TQvPropertyGrid::CalcGridRect() const { return viewport()->rect(); }

// Painting, hit testing and the row rectangles all go through this walk, so they cannot disagree.
// `visit` returns true to stop. The result is the y below the last row walked, or the top of the
// row at which it stopped.
int TQvPropertyGrid::WalkShownRows(const std::function<bool(int row, const QRect& rect)>& visit) const {
  int y = 0;
  for (size_t at = static_cast<size_t>(FirstShown()); at < visibleRows_.size() && y < viewport()->height(); ++at) {
    const int row = visibleRows_[at];
    const QRect rect(0, y, viewport()->width() + 1, rows_[static_cast<size_t>(row)].height);
    if (visit(row, rect)) break;
    y = rect.bottom() + 1;
  }
  return y;
}

// Null for a row in a closed group or outside the shown part; ShowEditor and AdjustEditorBounds
// rely on that. With a viewport 200 wide and the divider at 80, the value part starts at 81 and is
// 118 wide.
QRect TQvPropertyGrid::CalcRowRect(int row, bool valuePart) const {
  QRect found;
  WalkShownRows([&](int shown, const QRect& rect) {
    if (shown != row) return false;
    found = rect;
    return true;
  });
  if (!valuePart || found.isNull()) return found;
  const int left = labelWidth_ + 1;
  const int right = viewport()->width() - 1; // exclusive
  return right > left ? QRect(left, found.top(), right - left, found.height()) : QRect();
}

// -1 below the last row. The x of 0 lies in every row, so y alone decides.
int TQvPropertyGrid::RowAt(int y) const {
  int found = -1;
  WalkShownRows([&](int row, const QRect& rect) {
    if (!rect.contains(0, y)) return false;
    found = row;
    return true;
  });
  return found;
}

int TQvPropertyGrid::PaintedBottom() const {
  return WalkShownRows([](int, const QRect&) { return false; });
}

// In a viewport too narrow for both columns the minimum of the label column wins.
void TQvPropertyGrid::ClampLabelWidth() {
  labelWidth_ = std::max(kMinColumnWidth, std::min(labelWidth_, viewport()->width() - kMinColumnWidth));
}

void TQvPropertyGrid::ScrollToRow(int row) {
  // The bar's value is a position among the visible rows, so the row number has to be translated
  // first. Row -1 and rows in closed groups are not found and leave the bar alone.
  const auto at = std::find(visibleRows_.begin(), visibleRows_.end(), row);
  if (at == visibleRows_.end()) return;
  const int position = static_cast<int>(at - visibleRows_.begin());
  QScrollBar* bar = verticalScrollBar();
  if (position < bar->value()) bar->setValue(position);
  while (bar->value() < bar->maximum() && CalcRowRect(row, false).bottom() >= viewport()->height())
    bar->setValue(bar->value() + 1);
  while (bar->value() < bar->maximum() && CalcRowRect(row, false).isEmpty()) bar->setValue(bar->value() + 1);
}

void TQvPropertyGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The owner's Loaded may come before the grid is laid out in its window, when its width is still a
  // made-up one: until the user places the divider, it follows the width the grid really has.
  if (!dividerPlacedByUser_) PlaceDividerForWidth();
  // Also needed for a divider the user placed, which a narrower viewport could leave beyond its
  // edge. The editor is laid out last because its cell depends on the divider and the scroll
  // position.
  ClampLabelWidth();
  AdjustScrollBar();
  AdjustEditorBounds();
}

// The editor is a child of the viewport and has to be moved by hand. Scrolled out of view it is
// hidden with its text intact, and it comes back when its row does.
void TQvPropertyGrid::scrollContentsBy(int, int) {
  AdjustEditorBounds();
  viewport()->update();
}

// -- Painting ------------------------------------------------------------------------------------------

void TQvPropertyGrid::paintEvent(QPaintEvent* event) {
  if (event->rect().isEmpty()) return;
  QPainter painter(viewport());
  painter.setFont(font());
  QRect currentRect;
  const int y = WalkShownRows([&](int row, const QRect& rect) {
    painter.fillRect(rect, GridColor(this));
    // Held back until the divider is drawn, since the current row's frame lines run across it.
    if (row == currentRow_) currentRect = rect;
    else PaintRow(painter, row, rect, false);
    return false;
  });
  painter.setPen(ShadowColor(this));
  painter.drawLine(labelWidth_ - 1, 0, labelWidth_ - 1, y - 1);
  painter.setPen(HighlightColor(this));
  painter.drawLine(labelWidth_, 0, labelWidth_, y - 1);
  if (!currentRect.isNull()) PaintRow(painter, currentRow_, currentRect, true);
  // Covers what the rows leave free; nothing else clears it.
  if (y < viewport()->height()) painter.fillRect(0, y, viewport()->width(), viewport()->height() - y, GridColor(this));
}

void TQvPropertyGrid::PaintRow(QPainter& painter, int row, const QRect& rect, bool current) {
  const TQvPGRowRef& def = rows_[static_cast<size_t>(row)];
  if (current) {
    // The frame's left and right sides fall outside the viewport, so what shows is a dark line
    // along the top and a light one near the bottom, which gives the sunken look.
    const QRect frame = rect.adjusted(-1, 0, 2, -1);
    painter.setPen(ShadowColor(this));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(HighlightColor(this));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
  } else {
    painter.setPen(ShadowColor(this));
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  }
  // The label area (0, top) to (divider, bottom - 1), one pixel in at the sides and two at top and bottom.
  QRect label(QPoint(1, rect.top() + 2), QPoint(labelWidth_ - 2, rect.bottom() - 3));
  // Up one pixel to sit inside the frame, and two pixels narrower at the right, which
  // LabelWidthFor allows for.
  if (current) label = label.adjusted(0, -1, -2, -1);
  if ((def.state & kPGRowHasChildren) != 0) {
    const QPixmap glyph = PropertyGridGlyph((def.state & kPGRowOpen) != 0 ? "QVPG_GROUPOPEN" : "QVPG_GROUPCLOSED");
    painter.save();
    // Keeps the glyph of a deeply nested group from running over the divider.
    painter.setClipRect(label);
    painter.drawPixmap(kLevelIndent * std::max(def.level, 0), label.center().y() - glyph.height() / 2, glyph);
    painter.restore();
  }
  PaintText(painter, row, label.adjusted(kLevelIndent * std::max(def.level, 0) + kLevelIndent, 0, 0, 0), false, def);
  const QRect value(QPoint(labelWidth_ + 2, rect.top() + 2), QPoint(rect.right() - 2, rect.bottom() - 3));
  // The editor shows the value itself, so only the background around it is filled. A current row
  // without an editor, as after RefreshContents, has its value painted like the others.
  if (current && Editor() != nullptr) {
    const bool readOnly = def.editorKind == kPGEditorReadOnlyLine;
    painter.fillRect(readOnly ? value : value.adjusted(1, 1, -1, -1), readOnly ? GridColor(this) : WindowColor(this));
  } else {
    PaintText(painter, row, value, true, def);
  }
}

void TQvPropertyGrid::PaintText(QPainter& painter, int row, const QRect& rect, bool value, const TQvPGRowRef& def) {
  // Happens when the indent uses up a narrow label column.
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const auto& owner = value ? OnDrawValue : OnDrawLabel;
  painter.save();
  painter.setClipRect(rect);
  // The owner draws only when the row asks for it and a handler is installed; otherwise the plain
  // text is drawn.
  if ((def.ownerDraw & (value ? kPGDrawValue : kPGDrawLabel)) != 0 && owner) {
    owner(this, row, rect, &painter, def);
  } else {
    painter.setPen(palette().color(QPalette::ButtonText));
    // A text cut at the column's edge ends in "…": a number cut there would read as another number.
    const QString text = painter.fontMetrics().elidedText(value ? def.value : def.name, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }
  painter.restore();
}

// -- Mouse ---------------------------------------------------------------------------------------------

bool TQvPropertyGrid::NearDivider(const QPoint& at) const {
  // With the divider at 80 this takes x from 78 to 82.
  return std::abs(at.x() - labelWidth_) <= kDividerGrip;
}

void TQvPropertyGrid::mousePressEvent(QMouseEvent* event) { Press(event, false); }

// Qt delivers the second press of a double click as this event instead of a press, so without it
// quick clicks on a glyph would be lost.
void TQvPropertyGrid::mouseDoubleClickEvent(QMouseEvent* event) { Press(event, true); }

void TQvPropertyGrid::Press(QMouseEvent* event, bool doubleClick) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const int row = RowAt(at.y());
  // The divider ends with the last row, so it cannot be grabbed below it either.
  if (row < 0) return;
  // Tested before the row is changed: taking hold of the divider neither moves the current row nor
  // validates the editor.
  if (NearDivider(at)) {
    dragging_ = true;
    // From here on refreshes and resizes leave the width to the user.
    dividerPlacedByUser_ = true;
    dragOrigin_ = at.x();
    return;
  }
  ChangeCurrentRow(row, true, false);
  const TQvPGRowRef& def = rows_[static_cast<size_t>(row)];
  const int glyphLeft = kLevelIndent * std::max(def.level, 0);
  const bool onGlyph = at.x() >= glyphLeft && at.x() <= glyphLeft + kGlyphHitWidth;
  // A single press toggles on the glyph alone; a double click does so anywhere in the label
  // column.
  if ((def.state & kPGRowHasChildren) != 0 && (onGlyph || (doubleClick && at.x() < labelWidth_)))
    OpenCloseGroup(row, true, false);
}

void TQvPropertyGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if ((event->buttons() & Qt::LeftButton) == 0) {
    // The same limits as in Press, so the cursor promises a drag only where one can start.
    if (NearDivider(at) && at.y() < PaintedBottom()) viewport()->setCursor(ScreenCursor(kCursorHSplit));
    else viewport()->unsetCursor();
    return;
  }
  if (dragging_) {
    // The divider keeps its offset to the pointer: past a limit it waits until the pointer comes back.
    const int width = labelWidth_ + at.x() - dragOrigin_;
    const int kept = std::max(kMinColumnWidth, std::min(width, viewport()->width() - kMinColumnWidth));
    // The origin moves by what the divider really moved. With divider and origin at 80, a pointer
    // at 10 gives a width of 10, kept at 16, and the origin becomes 16; the divider then stays
    // until the pointer passes 16 again.
    dragOrigin_ += kept - labelWidth_;
    labelWidth_ = kept;
    AdjustEditorBounds();
    viewport()->repaint();
    return;
  }
  // Dragging over the rows with the button held moves the current row along with the pointer.
  const int row = RowAt(at.y());
  if (row >= 0) ChangeCurrentRow(row, true, false);
}

void TQvPropertyGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (dragging_) {
    dragging_ = false;
    return;
  }
  const int row = RowAt(event->position().toPoint().y());
  if (row >= 0) ChangeCurrentRow(row, true, false);
}

// -- Current row and editor ----------------------------------------------------------------------------

bool TQvPropertyGrid::ChangeCurrentRow(int row, bool showEditor, bool relative) {
  // With `relative` only the sign of `row` counts and the move is one visible row, staying put at
  // either end. Otherwise `row` is the row itself, and one out of range means no current row.
  int target = row >= 0 && row < RowCount() ? row : -1;
  if (relative) {
    const auto at = std::find(visibleRows_.begin(), visibleRows_.end(), currentRow_);
    target = currentRow_;
    // The current row is inside a closed group, or there is none: down goes to the first visible
    // row, up changes nothing.
    if (at == visibleRows_.end()) {
      if (row > 0 && !visibleRows_.empty()) target = visibleRows_.front();
    } else if (row < 0 && at != visibleRows_.begin()) {
      target = *(at - 1);
    } else if (row > 0 && at + 1 != visibleRows_.end()) {
      target = *(at + 1);
    }
  }
  // ShowEditor is at work. Only the number is stored, as hiding the editor now would remove it
  // while it is being built.
  if (busy_) {
    currentRow_ = target;
    return true;
  }
  // Already there with its editor open: mouse moves within one row must not validate or rebuild
  // it. A row without an editor goes on and may get one.
  if (target == currentRow_ && (target < 0 || Editor() != nullptr)) return true;
  // The owner refused the value: row, editor and typed text all stay as they are.
  if (!ValidateEditorData()) return false;
  HideEditor();
  currentRow_ = target;
  // Before ShowEditor, which makes no editor for a row that is scrolled off.
  ScrollToRow(target);
  viewport()->update();
  if (showEditor) ShowEditor(true);
  return true;
}

// Discards the editor without asking the owner; callers that want the value kept run
// ValidateEditorData first.
void TQvPropertyGrid::HideEditor() {
  if (host_ != nullptr) {
    host_->hide();
    // Later: the editor may be inside one of its own handlers (a button click, a key).
    host_->deleteLater();
  }
  // Cleared at once although the widgets live on for a moment, so that no other method touches
  // them. They are all descendants of the host and are deleted with it.
  host_ = nullptr;
  inner_ = nullptr;
  buttons_ = {};
  edit_ = nullptr;
  memo_ = nullptr;
  combo_ = nullptr;
  editorKind_ = kPGEditorNone;
  viewport()->update();
}

void TQvPropertyGrid::ShowEditor(bool focus) {
  HideEditor();
  const TQvPGRowRef* def = RowDef(currentRow_);
  if (def == nullptr || CalcRowRect(currentRow_, true).isEmpty() || def->editorKind == kPGEditorNone) return;
  // Keeps ValidateEditorData and ChangeCurrentRow from acting on anything the new widgets trigger
  // while they are filled and laid out.
  const TUpdatingFlagGuard busy(busy_);
  host_ = new QFrame(viewport());
  host_->setFrameShape(QFrame::NoFrame);
  host_->setFocusPolicy(Qt::TabFocus);
  host_->setAutoFillBackground(true);
  host_->setPalette(QPalette(WindowColor(this)));
  inner_ = new QWidget(host_);
  inner_->setAutoFillBackground(true);
  inner_->setPalette(QPalette(def->editorKind == kPGEditorReadOnlyLine ? GridColor(this) : WindowColor(this)));
  CreateButtons(*def);
  CreateEditorWidget(*def);
  editorKind_ = def->editorKind;
  FillEditor();
  AdjustEditorBounds();
  // An editor kind CreateEditorWidget does not know leaves the host with its buttons but no
  // editor.
  if (focus && Editor() != nullptr) Editor()->setFocus();
}

void TQvPropertyGrid::CreateButtons(const TQvPGRowRef& def) {
  const std::vector<const char*> glyphs = ButtonGlyphs(def.buttonKind);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    auto* button = new QToolButton(host_);
    // A named glyph comes first, then the row's own pixmap for the numbered kinds; if that is
    // null, the button shows its number, counted from 1.
    const QPixmap glyph = glyphs[i] != nullptr ? PropertyGridGlyph(glyphs[i]) : def.buttonGlyphs[i];
    if (!glyph.isNull()) {
      button->setIcon(glyph);
    } else {
      button->setText(QString::number(i + 1));
      button->setFont(QFont(QStringLiteral("Small Fonts"), 6));
    }
    button->setCursor(ScreenCursor(def.buttonCursors[i]));
    // The focus stays in the editor when a button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, i] { ButtonClickHook(static_cast<int>(i)); });
    buttons_[i] = button;
  }
}

void TQvPropertyGrid::CreateEditorWidget(const TQvPGRowRef& def) {
  // 0 or less means no limit.
  const int maxLength = std::max(def.maxLength, 0);
  QWidget* editor = nullptr;
  switch (def.editorKind) {
  case kPGEditorReadOnlyLine:
  case kPGEditorLine:
    edit_ = new QLineEdit(inner_);
    edit_->setFrame(false);
    edit_->setReadOnly(def.editorKind == kPGEditorReadOnlyLine);
    if (def.editorKind == kPGEditorReadOnlyLine) {
      // The field's own background is its palette's base: grey, as the cell under it, so that it does
      // not look like a field to type in.
      QPalette grey(GridColor(this));
      grey.setColor(QPalette::Base, GridColor(this));
      edit_->setPalette(grey);
    }
    if (maxLength > 0) edit_->setMaxLength(maxLength);
    editor = edit_;
    break;
  case kPGEditorMemoWrapped:
  case kPGEditorMemo: {
    memo_ = new QPlainTextEdit(inner_);
    memo_->setFrameShape(QFrame::NoFrame);
    const bool wrap = def.editorKind == kPGEditorMemoWrapped;
    memo_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    if (maxLength > 0) {
      // A plain-text editor has no length limit of its own: what was just typed or pasted past it
      // (the characters before the cursor) is taken out again.
      connect(memo_, &QPlainTextEdit::textChanged, memo_, [memo = memo_, maxLength] {
        // characterCount includes the closing paragraph separator, hence the 1. Five characters
        // with a limit of 3 give an excess of 2, and the two before the cursor go. The removal
        // raises textChanged again, which then finds no excess and returns.
        const int excess = memo->document()->characterCount() - 1 - maxLength;
        if (excess <= 0) return;
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess);
        cursor.removeSelectedText();
      });
    }
    editor = memo_;
    break;
  }
  case kPGEditorList:
  case kPGEditorCombo: {
    // Children of the host, so that their frames, set beyond the inner panel, are cut off.
    combo_ = new QComboBox(host_);
    combo_->setFont(font());
    combo_->setMaxVisibleItems(std::max(def.dropDownCount, 2));
    combo_->setEditable(def.editorKind == kPGEditorCombo);
    if (combo_->isEditable()) {
      if (maxLength > 0) combo_->lineEdit()->setMaxLength(maxLength);
      // In an editable combo box the keys go to its line edit, so the filter has to watch that as
      // well as the box.
      combo_->lineEdit()->installEventFilter(this);
    } else if ((def.ownerDraw & kPGDrawItems) != 0) {
      // Two less than the row's height, which is the height AdjustEditorBounds gives the host, so
      // the items are as high as the closed field.
      combo_->setItemDelegate(new TOwnerDrawnItems(combo_, this, currentRow_, def.height - 2));
    }
    // Qt emits `activated` for the user's choice but not for setCurrentIndex, so FillEditor does
    // not report a change.
    connect(combo_, &QComboBox::activated, this, [this] { ControlClick(); });
    editor = combo_;
    break;
  }
  default:
    return;
  }
  if (def.cursor != 0) editor->setCursor(ScreenCursor(def.cursor));
  editor->installEventFilter(this);
}

void TQvPropertyGrid::AdjustEditorBounds() {
  if (host_ == nullptr) return;
  const QRect cell = CalcRowRect(currentRow_, true);
  // Hidden, not destroyed: the editor with its text returns once the row is in view again.
  if (editorKind_ == kPGEditorNone || cell.isEmpty()) {
    host_->hide();
    return;
  }
  host_->setGeometry(cell.adjusted(0, 1, 0, -1));
  const int height = host_->height();
  // The buttons end at the cell's right end in their own order, so that pairs read as drawn
  // (left then right, up then down, 1 to 4).
  const auto buttonCount = static_cast<int>(std::count_if(buttons_.begin(), buttons_.end(), [](auto* b) { return b != nullptr; }));
  // The buttons are squares of the host's height. A host 118 wide and 16 high with two buttons
  // puts them at 86 and 102 and leaves 86 for the editor.
  const int right = host_->width() - buttonCount * height;
  int x = right;
  for (QToolButton* button : buttons_) {
    if (button == nullptr) continue;
    button->setGeometry(x, 0, height, height);
    x += height;
  }
  inner_->setGeometry(0, 0, std::max(right, 0), height);
  if (edit_ != nullptr) edit_->setGeometry(1, 0, inner_->width() - 1, height);
  if (memo_ != nullptr) memo_->setGeometry(1, 1, inner_->width() - 1, height - 1);
  if (combo_ != nullptr) combo_->setGeometry(-2, -2, inner_->width() + 4, height + 5);
  host_->show();
}

// Puts the row's value into the editor and marks it as unchanged, so that ValidateEditorData sees
// only what the user does afterwards. ControlClick uses it again to take back a refused choice.
void TQvPropertyGrid::FillEditor() {
  const TQvPGRowRef* def = RowDef(currentRow_);
  if (def == nullptr || Editor() == nullptr) return;
  const QString none = QStringLiteral("<None>");
  TQvPGEditorData data;
  if (OnFillEditor) {
    // Preset, so a handler that adds nothing still shows the row's value in a line editor.
    data.text = def->value;
    OnFillEditor(this, currentRow_, &data, *def);
  } else {
    data = {none, 0, {none}, QStringLiteral("<NoHint>"), {}};
    data.buttonHints.fill(QStringLiteral("<NoHint>"));
  }
  Editor()->setToolTip(data.hint);
  const bool validItem = data.itemIndex >= 0 && data.itemIndex < data.items.size();
  if (edit_ != nullptr) {
    edit_->setText(data.text);
    edit_->setModified(false);
  } else if (memo_ != nullptr) {
    // A memo is filled from the items, one per line; its `text` is not used.
    memo_->setPlainText(OnFillEditor ? data.items.join(QLatin1Char('\n')) : none);
    memo_->document()->setModified(false);
  } else if (combo_ != nullptr) {
    combo_->clear();
    combo_->addItems(data.items);
    combo_->setCurrentIndex(validItem ? data.itemIndex : -1);
    // An editable combo box may hold a value that is not in its list.
    if (combo_->isEditable() && !validItem) combo_->setEditText(data.text);
    // Read back from the box, as the index ValidateEditorData compares with.
    listInitialIndex_ = combo_->currentIndex();
  }
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i] != nullptr) buttons_[i]->setToolTip(data.buttonHints[i]);
}

// False only when the owner refuses a changed value; with nothing to report the answer is true. An
// accepted value is not marked as such here, so OnEditorChange can receive it again when the row
// is left.
bool TQvPropertyGrid::ValidateEditorData() {
  const TQvPGRowRef* def = RowDef(currentRow_);
  if (busy_ || !OnEditorChange || def == nullptr || Editor() == nullptr) return true;
  TQvPGEditorDataRes data;
  bool changed = true;
  if (edit_ != nullptr) {
    data.text = edit_->text();
    changed = edit_->isModified();
  } else if (memo_ != nullptr) {
    data.text = memo_->toPlainText();
    // The owner gets a memo both whole and split into lines.
    data.items = data.text.split(QLatin1Char('\n'));
    changed = memo_->document()->isModified();
  } else {
    data.text = combo_->currentText();
    data.itemIndex = combo_->currentIndex();
    for (int i = 0; i < combo_->count(); ++i) data.items << combo_->itemText(i);
    // An editable combo box is reported each time, as its typed text is not tracked. A list counts
    // as changed when its index differs: opened at 2, choosing 2 again reports nothing, choosing 3
    // does.
    changed = combo_->isEditable() || data.itemIndex != listInitialIndex_;
  }
  return !changed || OnEditorChange(this, currentRow_, data, *def);
}

// A choice from the list reaches the owner at once, not when the row is left. If refused, the
// editor goes back to the row's value, unlike in ChangeCurrentRow, which leaves the user's text
// standing.
void TQvPropertyGrid::ControlClick() {
  if (!ValidateEditorData()) FillEditor();
}

void TQvPropertyGrid::ButtonClickHook(int index) {
  const TQvPGRowRef* def = RowDef(currentRow_);
  if (def == nullptr) return;
  // Unless the handler clears this, the editor is built again after the click and so shows a value
  // the handler has changed.
  bool showAgain = true;
  if (OnButtonClick) OnButtonClick(buttons_[static_cast<size_t>(index)], currentRow_, &showAgain, *def, index);
  if (showAgain) ShowEditor(true);
}

bool TQvPropertyGrid::eventFilter(QObject* watched, QEvent* event) {
  const bool ours = watched == Editor() || (combo_ != nullptr && watched == combo_->lineEdit());
  if (!ours || event->type() != QEvent::KeyPress) return QAbstractScrollArea::eventFilter(watched, event);
  // While the drop-down list is open the arrow keys belong to it.
  if (combo_ != nullptr && combo_->view()->isVisible()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Arrow keys may carry the keypad modifier, which must not stop them from matching below.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && modifiers == Qt::NoModifier) {
    // Up and Down change rows in every kind of editor, memos and lists included. The key is
    // consumed even when the owner refuses the value and the row stays.
    ChangeCurrentRow(key->key() == Qt::Key_Up ? -1 : 1, true, true);
    return true;
  }
  // The keypad's plus and minus with Ctrl open and close the current group. The same signs on the
  // main keys lack the keypad modifier and go on to the editor.
  if ((key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus) && modifiers == Qt::ControlModifier &&
      (key->modifiers() & Qt::KeypadModifier) != 0) {
    OpenCloseGroup(currentRow_, false, key->key() == Qt::Key_Plus);
    return true;
  }
  return false;
}

} // namespace Vantor
