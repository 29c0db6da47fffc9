/*
 * Edits an image's layer table through a grid and a group of detail controls, storing a change in
 * the table as soon as it is made. The grid holds no copy of the layers: its painter asks
 * ReadLayer for the record whenever a cell is drawn. An edit follows one path: find the selected
 * row, read that layer's whole record, change a field, and pass the record to WriteLayer, which
 * stores it and refreshes widths, row and current-layer label. The flag updating_ marks the
 * stretches in which code, not the user, changes the controls, and handlers that test it then
 * return at once.
 */
#include "dialogs/TLayersDialog.h"

#include "Autrel/ACADColors.h"
#include "Fundal/ResultCodes.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADLayers.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectors.h"
#include "dialogs/DlgShared.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/ObjPropsLists.h"
#include "shell/ObjPropsPainters.h"
#include "shell/ObjPropsToolBar.h"
#include "shell/UiGuards.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace Vantor {

namespace {

using VantorLib::VantorLayerSettings;

// Column numbers double as offsets into the heading messages: column c is headed by message
// kFirstHeaderMsg + c, so kLockedColumn, 2, takes 8133. Moving a column therefore also moves its
// heading message and the cases in the painter and the click handler.
constexpr int kNameColumn = 0;
constexpr int kVisibleColumn = 1;
constexpr int kLockedColumn = 2;
constexpr int kLineStyleColumn = 3;
constexpr int kColorColumn = 4;
constexpr int kPrintableColumn = 5;
constexpr int kColumns = 6;
constexpr uint32_t kFirstHeaderMsg = 8131;
// Counted in bytes of the UTF-8 text that toStdString gives, not in characters, so a name with
// accented letters reaches the limit sooner.
constexpr size_t kMaxNameBytes = 255;
constexpr int kLeastGridWidth = 520;
// A name is drawn 2 pixels in from either side of its cell.
constexpr int kNameInsets = 4;

void StoreName(VantorLayerSettings& layer, const std::string& name) { VantorLib::FillField(layer.name, name); }

void StoreLineStyle(VantorLayerSettings& layer, const char* name) { VantorLib::FillField(layer.lineStyle, name); }

// Value-initialised, so a field the caller leaves alone is zero; the size member is filled in here
// so that no caller has to remember it before handing the record to the layer table.
VantorLayerSettings EmptyLayer() {
  VantorLayerSettings layer{};
  layer.size = sizeof layer;
  return layer;
}

// The grid's cells, read afresh from the layer table for every cell.
class TLayerCellPainter : public QStyledItemDelegate {
public:
  // The dialog becomes the delegate's parent and thereby deletes it; a view does not take
  // ownership of the delegate it is given.
  explicit TLayerCellPainter(TLayersDialog& dialog) : QStyledItemDelegate(&dialog), dialog_(dialog) {}

  // The table has rows but no cell items, so what is drawn comes from the layer record of the row,
  // and a repaint is enough to show a change. The background is filled before the read, which
  // leaves a plain blank cell when the layer cannot be read.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    VantorLayerSettings layer = EmptyLayer();
    if (!dialog_.ReadLayer(index.row(), layer)) return;
    const QRect inside = option.rect.adjusted(2, 2, -2, -2);
    switch (index.column()) {
    // The picture numbers for LayerIcon go in pairs, the even one for a cleared flag and the odd
    // one for a set flag: 0 and 1 for visible, 4 and 5 for locked, 6 and 7 for printable.
    case kVisibleColumn: return DrawPicture(*painter, option.rect, (layer.flags & VantorLib::kLayerVisible) != 0 ? 1 : 0);
    case kLockedColumn: return DrawPicture(*painter, option.rect, (layer.flags & VantorLib::kLayerLocked) != 0 ? 5 : 4);
    case kPrintableColumn:
      return DrawPicture(*painter, option.rect, (layer.flags & VantorLib::kLayerPrintable) != 0 ? 7 : 6);
    case kColorColumn:
      painter->setPen(palette.color(QPalette::Text));
      // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
      // hence the extra 1 taken off at the right and bottom. The text-coloured frame so lies on
      // the edge of `inside`, the base-coloured one a pixel further in, and the fill starts 2
      // pixels in without touching either.
      painter->drawRect(inside.adjusted(0, 0, -1, -1));
      painter->setPen(palette.color(QPalette::Base));
      painter->drawRect(inside.adjusted(1, 1, -2, -2));
      FillLayerColor(*painter, inside.adjusted(2, 2, -2, -2), layer.color);
      return;
    default: {
      // The name and line-style columns share this case. Text wider than the cell is cut with an
      // ellipsis at the right.
      const QString text = index.column() == kNameColumn ? TextOfField(layer.name)
                                                         : TextOfField(layer.lineStyle);
      painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter->drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        option.fontMetrics.elidedText(text, Qt::ElideRight, inside.width()));
    }
    }
  }

private:
  static void DrawPicture(QPainter& painter, const QRect& cell, int picture) {
    const QPixmap icon = LayerIcon(picture);
    painter.drawPixmap(cell.center() - QPoint(icon.width() / 2, icon.height() / 2), icon);
  }

  TLayersDialog& dialog_;
};

// The colour list's items "1" to "255": a framed swatch of each AutoCAD colour.
class TColorItemPainter : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Row 0 stands for colour 1, hence the row plus one as the table index: the last row, 254, gives
  // 255. The mask keeps the index inside a table of 256 entries.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const QRect frame = option.rect.adjusted(2, 2, -2, -2);
    painter->fillRect(frame, Qt::black);
    FillLayerColor(*painter, frame.adjusted(2, 2, -2, -2), Autrel::ACADColorTable[(index.row() + 1) & 0xFF]);
  }
};

} // namespace

void FillLayerColor(QPainter& painter, const QRect& rect, uint32_t colorRef) {
  // The top byte is dropped before the comparison, so a value such as 0xFF000000 also counts as
  // black.
  const uint32_t rgb = colorRef & 0xFFFFFF;
  if (rgb != 0 && rgb != 0xFFFFFF) {
    painter.fillRect(rect, ColorOfRef(rgb));
    return;
  }
  // An odd width gives its spare pixel to the white half: 15 pixels become 7 black and 8 white.
  const int half = rect.width() / 2;
  painter.fillRect(QRect(rect.left(), rect.top(), half, rect.height()), Qt::black);
  painter.fillRect(QRect(rect.left() + half, rect.top(), rect.width() - half, rect.height()), Qt::white);
}

// -- Construction -----------------------------------------------------------------------------------------

TLayersDialog::TLayersDialog(QWidget* owner, Planora::ICADDrawing* drawing, VantorLib::IVantorVectors* vectors)
    : TVantorDialog(owner), vectors_(vectors) {
  // Adopt takes over the reference that GetLayers hands out. If the call fails, layers_ stays
  // empty; ReadLayer then returns false and SelectedLayer gives -1, which is how the handlers do
  // without a table.
  if (vectors != nullptr) {
    VantorLib::IVantorLayers* layers = nullptr;
    if (vectors->GetLayers(&layers) == Fundal::kOk) layers_ = Fundal::TRefPtr<VantorLib::IVantorLayers>::Adopt(layers);
  }
  if (drawing != nullptr) {
    Planora::ICADLayers* layers = nullptr;
    if (drawing->GetLayers(&layers) == Fundal::kOk)
      drawingLayers_ = Fundal::TRefPtr<Planora::ICADLayers>::Adopt(layers);
  }
  // The order matters: captions and layers go into controls that must exist by then, and
  // UpdateDetailControls asks the grid for the row that FillLayers selects. The selection handler
  // cannot do this last step, because FillLayers holds updating_ while it sets the current cell.
  BuildControls();
  SetCaptions();
  FillLayers();
  UpdateDetailControls();
}

// The edit's last focus change comes while the children go: the handlers must not see it.
TLayersDialog::~TLayersDialog() { nameEdit_->removeEventFilter(this); }

void TLayersDialog::BuildControls() {
  // The object names are needed at run time too: SetCaptions finds the labels and the group box
  // that have no member by these strings, so a name changed here must change there.
  const auto named = [](auto* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  newButton_ = named(new QPushButton(this), "NewLayerBtn");
  deleteButton_ = named(new QPushButton(this), "DelLayerBtn");
  makeCurrentButton_ = named(new QPushButton(this), "MakeCurrLayerBtn");
  top->addWidget(newButton_);
  top->addWidget(deleteButton_);
  top->addWidget(makeCurrentButton_);
  top->addSpacing(16);
  top->addWidget(named(new QLabel(this), "CurrLayerNameLabel1"));
  currentName_ = named(new QLabel(this), "CurrLayerNameLabel2");
  top->addWidget(currentName_, 1);
  layout->addLayout(top);

  grid_ = named(new QTableWidget(0, kColumns, this), "LayersGrid");
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(20);
  // The state and colour columns as wide as their headings, the line types as their names need (set
  // with the layers), the names in the rest.
  for (int column = 0; column < kColumns; ++column)
    grid_->horizontalHeader()->setSectionResizeMode(column, column == kNameColumn        ? QHeaderView::Stretch
                                                            : column == kLineStyleColumn ? QHeaderView::Fixed
                                                                                         : QHeaderView::ResizeToContents);
  grid_->setItemDelegate(new TLayerCellPainter(*this));
  grid_->setMinimumSize(kLeastGridWidth, 200);
  layout->addWidget(grid_, 1);

  auto* details = named(new QGroupBox(this), "DatailsGB");
  auto* form = new QGridLayout(details);
  nameEdit_ = named(new QLineEdit(details), "LayerNameEdit");
  // The line edit's own signals do not tell why it lost the focus; the filter sees the focus event
  // and its reason, on which eventFilter decides whether to check the name.
  nameEdit_->installEventFilter(this);
  colorList_ = named(new QComboBox(details), "LayerColorCB");
  colorList_->setItemDelegate(new TColorItemPainter(colorList_));
  colorList_->setMaxVisibleItems(16);
  colorsButton_ = named(new QPushButton(QStringLiteral("..."), details), "ShowColorsDlgBtn");
  colorsButton_->setFixedWidth(28);
  lineTypeList_ = named(new QComboBox(details), "LTypeCB");
  visibleBox_ = named(new QCheckBox(details), "LayerVisibleCB");
  lockedBox_ = named(new QCheckBox(details), "LayerLockedCB");
  printableBox_ = named(new QCheckBox(details), "LayerPrintableCB");
  form->addWidget(named(new QLabel(details), "LayerNameLabel"), 0, 0);
  form->addWidget(nameEdit_, 0, 1, 1, 2);
  form->addWidget(named(new QLabel(details), "LayerColorLabel"), 1, 0);
  form->addWidget(colorList_, 1, 1);
  form->addWidget(colorsButton_, 1, 2);
  form->addWidget(named(new QLabel(details), "LTypeLabel"), 2, 0);
  form->addWidget(lineTypeList_, 2, 1, 1, 2);
  form->addWidget(visibleBox_, 0, 3);
  form->addWidget(lockedBox_, 1, 3);
  form->addWidget(printableBox_, 2, 3);
  layout->addWidget(details);

  auto* bottom = new QHBoxLayout;
  totalLabel_ = named(new QLabel(this), "NTotLayersLabel");
  shownLabel_ = named(new QLabel(this), "NLayersShownLabel");
  // Gets its text together with the total but stays hidden: the grid lists the whole table, so
  // both labels carry the same count.
  shownLabel_->hide();
  closeButton_ = named(new QPushButton(this), "CloseBtn");
  closeButton_->setDefault(true);
  bottom->addWidget(totalLabel_);
  bottom->addWidget(shownLabel_);
  bottom->addStretch();
  bottom->addWidget(closeButton_);
  layout->addLayout(bottom);

  connect(newButton_, &QPushButton::clicked, this, [this] { NewLayerBtnClick(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { DelLayerBtnClick(); });
  connect(makeCurrentButton_, &QPushButton::clicked, this, [this] { MakeCurrLayerBtnClick(); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { MakeCurrLayerBtnClick(); });
  // A mouse click arrives here after the press has already made the cell current, so this
  // connection has to deal with the flag under the mouse; the next one deals with a new row,
  // whether mouse, keyboard or code selected it.
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    LayersGridSelectCell(row, column, /*toggleState=*/true);
  });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int previousRow, int) {
    // A move along the same row is left out, since the details shown belong to the row and not to
    // the cell.
    if (row != previousRow) LayersGridSelectCell(row, column, /*toggleState=*/false);
  });
  // textEdited, activated and clicked are raised by the user's actions and not by setText,
  // setCurrentIndex or setChecked, so ShowLayerDetails can load the controls without writing the
  // layer back. A switch to textChanged or toggled would lose that.
  connect(nameEdit_, &QLineEdit::textEdited, this, [this] { LayerNameEditChange(); });
  connect(colorList_, &QComboBox::activated, this, [this](int item) { LayerColorCBClick(item); });
  connect(lineTypeList_, &QComboBox::activated, this, [this](int item) { LTypeCBClick(item); });
  connect(visibleBox_, &QCheckBox::clicked, this, [this](bool on) { StateCheckBoxClick(VantorLib::kLayerVisible, on); });
  connect(lockedBox_, &QCheckBox::clicked, this, [this](bool on) { StateCheckBoxClick(VantorLib::kLayerLocked, on); });
  connect(printableBox_, &QCheckBox::clicked, this,
          [this](bool on) { StateCheckBoxClick(VantorLib::kLayerPrintable, on); });
  connect(colorsButton_, &QPushButton::clicked, this, [this] { ShowColorsDlgBtnClick(); });
  connect(closeButton_, &QPushButton::clicked, this, [this] { done(1); });
}

void TLayersDialog::SetCaptions() {
  setWindowTitle(Msg(8100));
  newButton_->setText(Msg(8103));
  deleteButton_->setText(Msg(8104));
  makeCurrentButton_->setText(Msg(8105));
  // The trailing blank separates this caption from the layer name in the label beside it.
  findChild<QLabel*>(QStringLiteral("CurrLayerNameLabel1"))->setText(Msg(8108) + QLatin1Char(' '));
  findChild<QGroupBox*>(QStringLiteral("DatailsGB"))->setTitle(GroupCaption(8109));
  findChild<QLabel*>(QStringLiteral("LayerNameLabel"))->setText(Msg(8110));
  findChild<QLabel*>(QStringLiteral("LayerColorLabel"))->setText(Msg(8111));
  findChild<QLabel*>(QStringLiteral("LTypeLabel"))->setText(Msg(8112));
  visibleBox_->setText(Msg(8113));
  lockedBox_->setText(Msg(8114));
  printableBox_->setText(Msg(8115));
  closeButton_->setText(Msg(kMsgClose));
  QStringList headers;
  for (uint32_t column = 0; column < kColumns; ++column) headers << Msg(kFirstHeaderMsg + column);
  grid_->setHorizontalHeaderLabels(headers);
}

// -- Reading and writing layers ------------------------------------------------------------------------------

bool TLayersDialog::ReadLayer(int index, VantorLayerSettings& layer) const {
  // Reset first, so that a failed read leaves the caller an empty record and not the data of a
  // layer read earlier.
  layer = EmptyLayer();
  // The sign is tested before the cast, which would turn -1 into a huge index. Callers depend on
  // this: they pass on SelectedLayer's -1 untested and take the false as "no layer selected".
  return layers_ && index >= 0 && layers_->GetLayer(static_cast<uint32_t>(index), &layer) == Fundal::kOk;
}

// Stores the record and then brings the views of it into line; the label is included because the
// layer written may be the current one under a new name. Callers have read the layer beforehand,
// which shows that layers_ is set. The detail controls are left alone, so a write during typing
// does not disturb the cursor in the name edit.
void TLayersDialog::WriteLayer(int index, const VantorLayerSettings& layer) {
  layers_->SetLayer(static_cast<uint32_t>(index), &layer);
  FitColumns();
  InvalidateLayerRow(index);
  ShowCurrentLayer();
}

QString TLayersDialog::LayerName(int index) const {
  VantorLayerSettings layer;
  return ReadLayer(index, layer) ? TextOfField(layer.name) : QString();
}

// `except` is needed because the keystrokes have already stored the new name by the time
// LayerNameEditExit asks: without it the layer would find itself and look like a duplicate.
int TLayersDialog::OtherLayerNamed(const std::string& name, int except) const {
  uint32_t count = 0;
  if (!layers_ || layers_->GetCount(&count) != Fundal::kOk) return -1;
  for (int index = 0; index < static_cast<int>(count); ++index) {
    VantorLayerSettings layer;
    if (index != except && ReadLayer(index, layer) &&
        Vcl::SameText(VantorLib::FieldText(layer.name), name))
      return index;
  }
  return -1;
}

// Turns the grid's current row into a layer number, checked against the table's present count and
// not the grid's. The result is -1 with no table, a failed count, no current row or a row past the
// last layer.
int TLayersDialog::SelectedLayer() const {
  uint32_t count = 0;
  if (!layers_ || layers_->GetCount(&count) != Fundal::kOk) return -1;
  const int row = grid_->currentRow();
  return row >= 0 && row < static_cast<int>(count) ? row : -1;
}

// Taken when the row is selected and not when the check fails, because LayerNameEditChange
// overwrites the stored name from the first keystroke on. With no layer selected the remembered
// name is empty.
void TLayersDialog::RememberSelectedName() { nameAtSelection_ = LayerName(SelectedLayer()).toStdString(); }

// -- Showing the table -----------------------------------------------------------------------------------------

void TLayersDialog::FillLayers() {
  // Changing the row count and the current cell raises currentCellChanged. The guard makes
  // LayersGridSelectCell ignore it, and the last two calls of this function do that work once,
  // when the rows are complete.
  const TUpdatingFlagGuard updating(updating_);
  uint32_t current = VantorLib::kNoLayer;
  uint32_t count = 0;
  if (layers_) {
    layers_->GetCurrentLayer(&current);
    layers_->GetCount(&count);
  }
  ShowCurrentLayer();
  grid_->setRowCount(static_cast<int>(count));
  FitColumns();
  const int n = static_cast<int>(count);
  totalLabel_->setText(QString::fromStdString(Toolra::FormatChecked(GetAppMessage(8116), {n})));
  shownLabel_->setText(QString::fromStdString(Toolra::FormatChecked(GetAppMessage(8117), {n})));
  colorList_->clear();
  for (int index = 1; index <= 255; ++index) colorList_->addItem(QString::number(index));
  // A current layer outside the table gives no selected row: with 3 layers, current layer 2
  // selects row 2, while a current layer of 3 or more selects none. An empty table always ends in
  // -1.
  const int row = current < count ? static_cast<int>(current) : -1;
  grid_->setCurrentCell(row, row >= 0 ? kNameColumn : -1);
  RememberSelectedName();
  ShowLayerDetails(row);
}

// The grid wide enough for its headings and for the longest name whole in the name column (a name
// used to shrink to its first letters when the headings took the width), the line-type column for the
// longest line type of the layers.
void TLayersDialog::FitColumns() {
  const QHeaderView& header = *grid_->horizontalHeader();
  // Both widths start from their headings, so that an empty table or short names still leave the
  // headings readable.
  int widest = header.sectionSizeHint(kNameColumn);
  int lineTypes = header.sectionSizeHint(kLineStyleColumn);
  for (int row = 0; row < grid_->rowCount(); ++row) {
    VantorLayerSettings layer;
    if (!ReadLayer(row, layer)) continue;
    widest = std::max(widest, grid_->fontMetrics().horizontalAdvance(TextOfField(layer.name)) + kNameInsets);
    lineTypes = std::max(lineTypes, grid_->fontMetrics().horizontalAdvance(TextOfField(layer.lineStyle)) + kNameInsets);
  }
  grid_->setColumnWidth(kLineStyleColumn, lineTypes);
  int width = widest + lineTypes;
  for (int column = 0; column < kColumns; ++column)
    if (column != kNameColumn && column != kLineStyleColumn) width += header.sectionSizeHint(column);
  // The scroll bar's width is counted even while the bar is hidden, so that its appearance does
  // not take room from the names. Because the name column stretches, the width it needs is secured
  // through the grid's minimum width and not by setting the column.
  width += 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
  grid_->setMinimumWidth(std::max(width, kLeastGridWidth));
}

// Message 8118 stands in for the name when the table reports no readable current layer.
void TLayersDialog::ShowCurrentLayer() {
  uint32_t current = VantorLib::kNoLayer;
  if (layers_) layers_->GetCurrentLayer(&current);
  VantorLayerSettings layer;
  currentName_->setText(ReadLayer(static_cast<int>(current), layer) ? TextOfField(layer.name) : Msg(8118));
}

// Also called with -1. The controls then show a neutral state: empty name, first colour, first
// line type, visible and printable ticked, locked clear.
void TLayersDialog::ShowLayerDetails(int index) {
  const TUpdatingFlagGuard updating(updating_);
  VantorLayerSettings layer;
  const bool read = ReadLayer(index, layer);
  nameEdit_->setText(read ? TextOfField(layer.name) : QString());
  // List item 0 is colour 1, so the index is the colour number less one: colour 7 selects item 6.
  // A layer colour outside the palette is shown as its nearest match, and the stored colour stays
  // as it is.
  colorList_->setCurrentIndex(read ? static_cast<int>(Autrel::FindNearestACADColor(layer.color)) - 1 : 0);
  lineTypeList_->clear();
  for (const std::string& item : LineStyleItems(/*leaveOutByLayerAndBlock=*/true))
    lineTypeList_->addItem(QString::fromStdString(item));
  // The stored name is looked up in kLineStyleNames and not among the list's texts, so item i must
  // stand for kLineStyleNames[i]; LTypeCBClick relies on the same match. A style that is not among
  // the names leaves -1, a list with nothing chosen, where any item would show a wrong style.
  int style = read ? -1 : 0;
  for (int i = 0; read && i < static_cast<int>(std::size(kLineStyleNames)); ++i)
    if (Vcl::SameText(kLineStyleNames[i], VantorLib::FieldText(layer.lineStyle)))
      style = i;
  lineTypeList_->setCurrentIndex(style);
  visibleBox_->setChecked(read ? (layer.flags & VantorLib::kLayerVisible) != 0 : true);
  lockedBox_->setChecked(read ? (layer.flags & VantorLib::kLayerLocked) != 0 : false);
  printableBox_->setChecked(read ? (layer.flags & VantorLib::kLayerPrintable) != 0 : true);
}

void TLayersDialog::UpdateDetailControls() {
  // The New button is left out of the list below, since adding a layer needs no selection.
  const bool layerRow = SelectedLayer() >= 0;
  for (QWidget* control : std::initializer_list<QWidget*>{makeCurrentButton_, deleteButton_, nameEdit_, colorList_,
                                                          lineTypeList_, visibleBox_, lockedBox_, printableBox_})
    control->setEnabled(layerRow);
}

// Asking for a repaint is enough, as TLayerCellPainter reads the layer again. visualRect gives
// viewport coordinates, so the update goes to the viewport and not to the grid itself.
void TLayersDialog::InvalidateLayerRow(int index) {
  for (int column = 0; column < kColumns; ++column)
    grid_->viewport()->update(grid_->visualRect(grid_->model()->index(index, column)));
}

// -- Handlers --------------------------------------------------------------------------------------------------

void TLayersDialog::LayersGridSelectCell(int row, int column, bool toggleState) {
  // Drops the selection changes that FillLayers causes while it rebuilds the rows.
  if (updating_) return;
  RunGuarded("TLayersDialog", "LayersGridSelectCell", [&] {
    const TUpdatingFlagGuard updating(updating_);
    VantorLayerSettings layer;
    if (toggleState && ReadLayer(row, layer)) {
      const uint32_t flag = column == kVisibleColumn    ? VantorLib::kLayerVisible
                            : column == kLockedColumn   ? VantorLib::kLayerLocked
                            : column == kPrintableColumn ? VantorLib::kLayerPrintable
                                                         : 0;
      // A click in the name, line-style or colour column gives flag 0 and writes nothing; a click
      // in one of the three state columns flips its flag in the record just read.
      if (flag != 0) {
        layer.flags ^= flag;
        WriteLayer(row, layer);
      }
    }
    // A change of row renews the remembered name; a click within the row must not, or it would
    // replace the name to fall back on with whatever the edit has stored since.
    if (!toggleState) RememberSelectedName();
    ShowLayerDetails(row);
    UpdateDetailControls();
  });
}

void TLayersDialog::NewLayerBtnClick() {
  RunGuarded("TLayersDialog", "NewLayerBtnClick", [this] {
    if (!layers_) return;
    uint32_t count = 0;
    layers_->GetCount(&count);
    // Of count + 1 numbered names one is free, so the search ends even when a bad translation makes
    // names collide.
    std::string name;
    bool free = false;
    // With 3 layers the numbers 1 to 4 are tried, and the first name the table does not know is
    // taken.
    for (uint32_t n = 1; !free && n <= count + 1; ++n) {
      name = Toolra::FormatChecked(GetAppMessage(8119), {static_cast<int>(n)});
      free = layers_->LayerIndexByName(name.c_str(), nullptr) == Fundal::kNo;
    }
    if (!free) return Dialogs().Beep();
    VantorLayerSettings layer = EmptyLayer();
    StoreName(layer, name);
    // Without the deletable flag DelLayerBtnClick would refuse the new layer. The colour stays at
    // the zero from EmptyLayer, black, which the grid shows as the half black, half white swatch.
    layer.flags = VantorLib::kLayerVisible | VantorLib::kLayerPrintable | kLayerDeletable;
    StoreLineStyle(layer, kLineStyleNames[0]);
    layer.lineStyleScale = 1.0;
    layer.lineWidth = 1;
    uint32_t index = 0;
    if (layers_->AddLayer(&layer, &index) != Fundal::kOk) return;
    FillLayers();
    UpdateDetailControls();
    // FillLayers selects the table's current layer, which need not be the new one. This call comes
    // after its guard has ended, so a change of row reaches LayersGridSelectCell, which loads the
    // new layer's details and remembers its name.
    grid_->setCurrentCell(static_cast<int>(index), kNameColumn);
    if (nameEdit_->isVisible()) nameEdit_->setFocus();
  });
}

void TLayersDialog::DelLayerBtnClick() {
  RunGuarded("TLayersDialog", "DelLayerBtnClick", [this] {
    const int index = SelectedLayer();
    VantorLayerSettings layer;
    // Also covers the case of no selection, as -1 cannot be read. A successful read shows that
    // layers_ is set, and since layers_ comes from vectors_, the call on vectors_ below has an
    // object to work on.
    if (!ReadLayer(index, layer)) return;
    uint32_t vectorCount = 0;
    vectors_->GetVectorCountOnLayer(static_cast<uint32_t>(index), &vectorCount);
    uint32_t current = VantorLib::kNoLayer;
    layers_->GetCurrentLayer(&current);
    // Four conditions must hold together: the layer carries the deletable flag, is not layer 0,
    // has no vectors on it and is not the current layer. The refusal has the same text whichever
    // of them failed.
    if ((layer.flags & kLayerDeletable) != 0 && index != 0 && vectorCount == 0 &&
        current != static_cast<uint32_t>(index)) {
      layers_->DeleteLayer(static_cast<uint32_t>(index));
      // Grid row r stands for layer r, so the rows are filled again from the table; taking out one
      // row would leave the selection and the counts to be mended separately.
      FillLayers();
      UpdateDetailControls();
      return;
    }
    ShowInputError(GetAppMessage(8125) + "\n\n" + GetAppMessage(8126) + "\n" + GetAppMessage(8127) + "\n" +
                GetAppMessage(8128) + "\n" + GetAppMessage(8129));
  });
}

void TLayersDialog::MakeCurrLayerBtnClick() {
  RunGuarded("TLayersDialog", "MakeCurrLayerBtnClick", [this] {
    const int index = SelectedLayer();
    // Reached from the button and from a double click in the grid. An index of 0 or more implies
    // that layers_ is set, because SelectedLayer gives -1 without it.
    if (index >= 0) layers_->SetCurrentLayer(static_cast<uint32_t>(index));
    ShowCurrentLayer();
  });
}

// Every keystroke renames the layer and makes it current, and the current-layer label says so: it
// kept the former current layer's name, which the user then took for the layer new figures go on.
void TLayersDialog::LayerNameEditChange() {
  if (updating_) return;
  RunGuarded("TLayersDialog", "LayerNameEditChange", [this] {
    const int index = SelectedLayer();
    VantorLayerSettings layer;
    if (index < 0 || layers_->SetCurrentLayer(static_cast<uint32_t>(index)) != Fundal::kOk) return;
    if (!ReadLayer(index, layer)) return;
    // Trimmed for the table but not in the edit: a user typing "Road 2" passes through "Road ",
    // and the blank must stay in the edit for the 2 to follow it.
    StoreName(layer, Vcl::Trim(nameEdit_->text().toStdString()));
    WriteLayer(index, layer);
  });
}

// Leaving the edit checks the name the keystrokes have stored. A refused name goes back to the one the
// layer had when its row was selected, so no empty or duplicate name stays in the table.
void TLayersDialog::LayerNameEditExit() {
  if (updating_) return;
  RunGuarded("TLayersDialog", "LayerNameEditExit", [this] {
    // The message box and the return of the focus may bring further focus events; with updating_
    // set they leave at the first line instead of starting a second check inside this one.
    const TUpdatingFlagGuard updating(updating_);
    const int index = SelectedLayer();
    if (index < 0) return;
    const std::string name = Vcl::Trim(nameEdit_->text().toStdString());
    // The first test that fails decides the message, so an empty name is reported as empty and not
    // as a duplicate. A name of 255 bytes passes the length test, and one of 256 gives 8123.
    const uint32_t reason = name.empty()                     ? 8122
                            : name.size() > kMaxNameBytes    ? 8123
                            : OtherLayerNamed(name, index) >= 0 ? 8121
                                                             : 0;
    VantorLayerSettings layer;
    if (!ReadLayer(index, layer)) return;
    // The old name is put back before the message appears, so the refused one is no longer in the
    // table while the box is open.
    StoreName(layer, reason == 0 ? name : nameAtSelection_);
    WriteLayer(index, layer);
    if (reason == 0) return;
    ShowInputError(JoinedMessages(8120, reason, "\n"));
    nameEdit_->setText(QString::fromStdString(nameAtSelection_));
    nameEdit_->setFocus();
  });
}

bool TLayersDialog::eventFilter(QObject* watched, QEvent* event) {
  // A focus loss while the dialog is not visible, as during its closing, is not checked, since a
  // message box could no longer lead the user back to the edit.
  if (watched == nameEdit_ && event->type() == QEvent::FocusOut && isVisible()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Another window or a popup, such as the edit's own context menu, borrows the focus for a
    // while; checking the name then would interrupt the user in the middle of typing.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) LayerNameEditExit();
  }
  return TVantorDialog::eventFilter(watched, event);
}

void TLayersDialog::LayerColorCBClick(int item) {
  if (updating_) return;
  RunGuarded("TLayersDialog", "LayerColorCBClick", [this, item] {
    const int index = SelectedLayer();
    VantorLayerSettings layer;
    // Items 0 to 254 stand for colours 1 to 255, so the limit here keeps the table index item + 1
    // within 255.
    if (item < 0 || item > 254 || !ReadLayer(index, layer)) return;
    layer.color = Autrel::ACADColorTable[item + 1];
    WriteLayer(index, layer);
  });
}

void TLayersDialog::LTypeCBClick(int item) {
  if (updating_) return;
  RunGuarded("TLayersDialog", "LTypeCBClick", [this, item] {
    const int index = SelectedLayer();
    VantorLayerSettings layer;
    if (item < 0 || item >= static_cast<int>(std::size(kLineStyleNames)) || !ReadLayer(index, layer)) return;
    // The name stored comes from kLineStyleNames, not from the text the list shows for the item.
    StoreLineStyle(layer, kLineStyleNames[item]);
    WriteLayer(index, layer);
  });
}

void TLayersDialog::StateCheckBoxClick(uint32_t flag, bool on) {
  if (updating_) return;
  RunGuarded("TLayersDialog", "LayerVisibleCBClick", [&] {
    const int index = SelectedLayer();
    VantorLayerSettings layer;
    if (!ReadLayer(index, layer)) return;
    // Sets or clears the flag to match the box, where a click in the grid flips it: the layer then
    // agrees with the box even if the two differed before.
    layer.flags = on ? layer.flags | flag : layer.flags & ~flag;
    WriteLayer(index, layer);
  });
}

void TLayersDialog::ShowColorsDlgBtnClick() {
  RunGuarded("TLayersDialog", "ShowColorsDlgBtnClick", [this] {
    const int index = SelectedLayer();
    VantorLayerSettings layer;
    if (!ReadLayer(index, layer)) return;
    TColorSelRec choice;
    // The colour dialog works with AutoCAD colour numbers, so it opens on the number nearest to
    // the layer's stored colour.
    choice.color = static_cast<int32_t>(Autrel::FindNearestACADColor(layer.color));
    choice.flags = 0; // a layer's colour is a colour: neither by layer nor by block
    if (Dialogs().RunColorSelDialog(choice) != 1 || (choice.flags & kColorSelNoColor) != 0) return;
    // In AutoCAD's numbering 0 means by block and 256 by layer; neither is a colour a layer can
    // have, and the range turns both away.
    if (choice.color < 1 || choice.color > 255) return;
    layer.color = Autrel::MapACADColorToRGB(static_cast<uint32_t>(choice.color));
    WriteLayer(index, layer);
    // The choice was made outside the colour list, so the details are loaded again to make the
    // list show it.
    ShowLayerDetails(index);
  });
}

} // namespace Vantor
