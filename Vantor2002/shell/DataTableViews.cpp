/*
 * Shows three data tables of the main window whose cells are not stored in the table widgets: a
 * delegate asks the active window's link data for each text at every paint. A press with Shift or
 * Alt in the vectors table goes the other way and changes the selection in that data, after which
 * the views are repainted. Headings are built from message ids, some with a unit that depends on
 * the active image. InstallDataTables sets the tables up first; later calls rebuild headings when
 * the language or the unit calls for it.
 */
#include "shell/DataTableViews.h"

#include <algorithm>
#include <span>

#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "shell/AppMessages.h"
#include "shell/DataTables.h"
#include "shell/TDKGUIMDIChildForm.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {

namespace {

// Decides for a table which function supplies its texts, which images it needs and how its columns
// are aligned.
enum class TTable { kPoints, kMeasures, kVectors };

// Both fields are ids for GetAppMessage, resolved when a heading is built, so the text follows the
// language loaded at that moment.
struct THeading {
  uint32_t message;
  uint32_t unit; // 0: none
};
// The unit of the active image's lengths: pixels until it is georeferenced, then metres; and of its areas.
constexpr uint32_t kUnitOfImage = UINT32_MAX;
// Like kUnitOfImage a marker, not a message id. Both sit at the top of the number range, away from
// the ids below, and UnitOf must replace them before a text is fetched.
constexpr uint32_t kAreaUnitOfImage = UINT32_MAX - 1;
// The position in these arrays is the column number that Centred and the cell functions work with,
// so moving an entry means changing those too.
constexpr THeading kPointHeadings[] = {{1461, 0}, {1462, 0}, {1463, 0}, {1464, 0}, {1465, 0}, {1466, 0}, {1467, 0}};
// Column 3 alone follows the image's unit; columns 4 to 7 have the fixed unit message 600.
constexpr THeading kMeasureHeadings[] = {{1461, 0},   {1486, 0},   {1462, 0},   {1468, kUnitOfImage}, {1469, 600},
                                         {1470, 600}, {1471, 600}, {1472, 600}, {1477, 0}};
// Eight entries, matching the column count and the widths set in InstallDataTables.
constexpr THeading kVectorHeadings[] = {{1461, 0},   {1462, 0},   {1486, 0},   {1474, 0},
                                        {1475, kAreaUnitOfImage}, {1476, kUnitOfImage}, {1487, kUnitOfImage}, {1488, 0}};

bool Centred(TTable table, int column) {
  switch (table) {
  case TTable::kPoints: return column == 0 || column == 1 || column == 6;
  case TTable::kMeasures: return true;
  case TTable::kVectors: return column <= 5;
  }
  return false;
}

// Paints without calling the base class, so neither item texts nor Qt's own selection colours
// appear in the cells. What is highlighted is the selection in the link data.
class TCellPainter : public QStyledItemDelegate {
public:
  TCellPainter(QObject* parent, TTable table) : QStyledItemDelegate(parent), table_(table) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TMnFormLinkData block;
    // Without an active window the cell stays blank.
    if (!MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, nullptr, &block)) return;
    // Points need no image, vectors need either one and measures the rectified one. With a source
    // image alone, points and vectors are drawn and the measures table stays blank.
    if (table_ != TTable::kPoints && block.srcImage == nullptr && block.rectifiedImage == nullptr) return;
    if (table_ == TTable::kMeasures && block.rectifiedImage == nullptr) return;
    // The cell functions count from 1: model row 0 is their row 1. TSelectClicks adds the same 1,
    // so the row clicked is the row painted.
    const int row = index.row() + 1; // the headings are the header view's
    const int column = index.column();
    std::string text;
    QColor ink = option.palette.color(QPalette::Text);
    switch (table_) {
    case TTable::kPoints: text = PointsTableCell(block, column, row); break;
    case TTable::kMeasures: text = MeasuresTableCell(block, column, row); break;
    case TTable::kVectors:
      // Column 0 keeps its normal look even in a selected row.
      if (column >= 1 && VectorsTableRowSelected(block, row)) {
        painter->fillRect(option.rect, option.palette.color(QPalette::Highlight));
        ink = option.palette.color(QPalette::HighlightedText);
      }
      text = VectorsTableCell(block, column, row);
      break;
    }
    // Two pixels are kept free on each side, so a column 78 wide leaves 74 for the text; a longer
    // one is cut with an ellipsis.
    const QRect area = option.rect.adjusted(2, 2, -2, -2);
    const QString shown = option.fontMetrics.elidedText(QString::fromStdString(text), Qt::ElideRight, area.width());
    painter->setPen(ink);
    painter->drawText(area, (Centred(table_, column) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                      shown);
  }

private:
  TTable table_;
};

// Shift or Alt on a press in the entity table changes the window's selection.
class TSelectClicks : public QObject {
public:
  // The table is the parent, so the filter is destroyed with it and does not outlive the reference
  // it holds.
  TSelectClicks(QTableWidget& table, QMainWindow& window) : QObject(&table), table_(table), window_(window) {}

  // Answers false on every path, so the table still handles the press itself, for its current row
  // and the focus.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    // The filter sits on the viewport, so the event's position is already in the coordinates rowAt
    // expects. Below the last row it gives -1, and the press changes nothing.
    const int row = table_.rowAt(press->position().toPoint().y());
    TMnFormLinkData block;
    if (row < 0 || !MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, nullptr, &block)) return false;
    const Qt::KeyboardModifiers keys = press->modifiers();
    if (!VectorsTableSelect(block, row + 1, keys.testFlag(Qt::ShiftModifier), keys.testFlag(Qt::AltModifier)))
      return false;
    // The window's own selection handling is not run: the property panel keeps its contents.
    if (auto* area = qobject_cast<QMdiArea*>(window_.centralWidget()); area != nullptr && area->currentSubWindow())
      if (auto* child = dynamic_cast<TDKGUIMDIChildForm*>(area->currentSubWindow()->widget())) {
        // The selection was changed behind the child window's back, so it has to be told to
        // repaint and to invalidate its command states.
        child->update();
        child->InvalidateCmdStates(false);
      }
    // The whole viewport, because the highlight can change in rows other than the one pressed.
    table_.viewport()->update();
    return false;
  }

private:
  QTableWidget& table_;
  QMainWindow& window_;
};

// A fixed unit passes through as it is, and so does 0, which HeadingText takes as no unit.
uint32_t UnitOf(const THeading& heading, uint32_t imageUnit) {
  switch (heading.unit) {
  case kUnitOfImage: return imageUnit;
  case kAreaUnitOfImage: return AreaUnitOf(imageUnit);
  default: return heading.unit;
  }
}

// Gives "name [unit]", or the name alone. FollowImageUnit compares headings on screen with this
// same result, so both uses must go through here.
QString HeadingText(const THeading& heading, uint32_t imageUnit) {
  std::string text = GetAppMessage(heading.message);
  const uint32_t unit = UnitOf(heading, imageUnit);
  if (unit != 0) text += " [" + GetAppMessage(unit) + "]";
  return QString::fromStdString(text);
}

// The order matters: labels go only to columns that exist, and the fitting measures the labels
// just set.
void Headings(QTableWidget& table, std::span<const THeading> headings, uint32_t imageUnit) {
  QStringList labels;
  for (const THeading& h : headings) labels.append(HeadingText(h, imageUnit));
  table.setColumnCount(static_cast<int>(headings.size()));
  table.setHorizontalHeaderLabels(labels);
  FitColumnsToHeadings(table);
}

uint32_t ActiveImageUnit() {
  TMnFormLinkData block; // left empty without an active window: the unit of no image, pixels
  MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, nullptr, &block);
  return MeasuresLengthUnit(block);
}

// Finds the table by its object name at any depth in the window. Null when there is none, which
// callers must check.
QTableWidget* Table(QMainWindow& window, const char* name) { return window.findChild<QTableWidget*>(QString::fromLatin1(name)); }

} // namespace

// Meant to run once for a window: a second run would add another TSelectClicks, and one press
// would then change the selection twice.
void InstallDataTables(QMainWindow& window) {
  const std::pair<const char*, TTable> tables[] = {
      {"PointsDrawGrid", TTable::kPoints}, {"MeasuresDrawGrid", TTable::kMeasures}, {"VectorsDrawGrid", TTable::kVectors}};
  for (const auto& [name, kind] : tables)
    if (QTableWidget* table = Table(window, name)) {
      // setItemDelegate does not take ownership; the delegate is freed as a child of the table.
      table->setItemDelegate(new TCellPainter(table, kind));
      table->setEditTriggers(QAbstractItemView::NoEditTriggers);
      table->setSelectionBehavior(QAbstractItemView::SelectRows);
      table->setFocusPolicy(Qt::ClickFocus);
      table->verticalHeader()->setDefaultSectionSize(18);
      // Mouse presses over the cells arrive at the viewport, not at the table widget, so a filter
      // on the table would miss them.
      if (kind == TTable::kVectors) table->viewport()->installEventFilter(new TSelectClicks(*table, window));
    }
  if (QTableWidget* vectors = Table(window, "VectorsDrawGrid")) {
    constexpr int kWidths[] = {28, 78, 81, 72, 79, 78, 64, 64};
    // The columns must exist before they get widths, and the widths come before the headings,
    // which may then widen them.
    vectors->setColumnCount(8);
    for (int c = 0; c < 8; ++c) vectors->setColumnWidth(c, kWidths[c]);
  }
  ApplyDataTableHeadings(window);
}

// Columns grow but do not shrink: with a width of 64, a heading that needs 90 makes it 90, and one
// that needs 50 leaves 64. A width the user has enlarged is kept too.
void FitColumnsToHeadings(QTableWidget& table) {
  const QHeaderView& header = *table.horizontalHeader();
  for (int column = 0; column < table.columnCount(); ++column)
    table.setColumnWidth(column, std::max(table.columnWidth(column), header.sectionSizeHint(column)));
}

// Needs the message loaders running, since every label comes from GetAppMessage, which answers
// empty texts without them.
void ApplyDataTableHeadings(QMainWindow& window) {
  const uint32_t unit = ActiveImageUnit();
  if (QTableWidget* t = Table(window, "PointsDrawGrid")) Headings(*t, kPointHeadings, unit);
  if (QTableWidget* t = Table(window, "MeasuresDrawGrid")) Headings(*t, kMeasureHeadings, unit);
  if (QTableWidget* t = Table(window, "VectorsDrawGrid")) Headings(*t, kVectorHeadings, unit);
}

void FollowImageUnit(QMainWindow& window, const TMnFormLinkData& block) {
  const uint32_t unit = MeasuresLengthUnit(block);
  // The points table is left out because none of its headings has a unit.
  const std::pair<const char*, std::span<const THeading>> tables[] = {{"MeasuresDrawGrid", kMeasureHeadings},
                                                                      {"VectorsDrawGrid", kVectorHeadings}};
  for (const auto& [name, headings] : tables) {
    QTableWidget* table = Table(window, name);
    if (table == nullptr) continue;
    // Compares the texts on screen, so no last unit has to be remembered. A column without a
    // heading item counts as not shown.
    const auto shown = [&](size_t column) {
      const QTableWidgetItem* item = table->horizontalHeaderItem(static_cast<int>(column));
      return item != nullptr && item->text() == HeadingText(headings[column], unit);
    };
    for (size_t column = 0; column < headings.size(); ++column)
      if (!shown(column)) {
        // One differing heading rebuilds the whole row of them, so the search can stop there. With
        // the unit unchanged nothing is set, which makes repeated calls cheap.
        Headings(*table, headings, unit);
        break;
      }
  }
}

} // namespace Vantor
