/*
 * Keeps a record per window, each with two link-data blocks of which one is current, and mirrors
 * the active window's current block in the main form's combos, text boxes, property grid and
 * tables. Setters change a record and hand their refresh flag on, while UpdateMainForm reads the
 * block back and pushes it into widgets looked up by name. The ComboPosition functions turn a kind
 * and value into a list position. The ApplyLinkData functions go the other way, writing a block's
 * colour, line style, width or layer to a vector, an entity or both. A null window stands for the
 * active one, and a null block for its current block.
 */
#include "shell/TMainFormDataLinker.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "Autrel/ACADColors.h"
#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntity.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "Vcl/SysUtils.h"
#include "shell/AppMessages.h"
#include "shell/DataTableViews.h"
#include "shell/ObjPropsLists.h"
#include "shell/ObjPropsToolBar.h"
#include "shell/TDKGUIMainForm.h"
#include "shell/TQvPropertyGrid.h"

namespace Vantor {

namespace {

// The text behind this number takes three counts in a fixed order: objects selected, properties
// with values, properties common to all.
constexpr uint32_t kMsgSelectionCounts = 16000;

// The result is null when no child has both this name and this type, so callers test it before
// use. Asking for QWidget matches a child widget of whatever kind.
template <class T>
T* Child(TDKGUIMainForm& form, const char* name) {
  return form.findChild<T*>(QString::fromLatin1(name));
}

void SetShown(QWidget* widget, bool shown) {
  if (widget != nullptr) widget->setVisible(shown);
}

// A grid and its back panel ("<grid>BackPanel", the text saying there is nothing to list) take turns:
// the text never stands beside a grid that lists something.
void SetGridShown(TDKGUIMainForm& form, const char* grid, bool shown) {
  SetShown(Child<QWidget>(form, grid), shown);
  SetShown(Child<QWidget>(form, (std::string(grid) + "BackPanel").c_str()), !shown);
}

// kKeepPosition leaves the user's choice as it stands, whereas -1 goes through to Qt and empties
// the selection.
void SetPosition(QComboBox* combo, int position) {
  if (combo != nullptr && position != kKeepPosition) combo->setCurrentIndex(position);
}

// Ends the busy state however the refresh ends.
class TBusyScope {
public:
  explicit TBusyScope(TDKGUIMainForm& form) : form_(form) { form_.BeginBusy(); }
  ~TBusyScope() { form_.EndBusy(); }
  // A copy would call EndBusy a second time for a single BeginBusy.
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

private:
  TDKGUIMainForm& form_;
};

void HideTables(TDKGUIMainForm& form) {
  for (const char* name : {"PointsDrawGrid", "MeasuresDrawGrid", "VectorsDrawGrid"}) SetGridShown(form, name, false);
}

void HidePropertyPanel(TDKGUIMainForm& form) {
  SetGridShown(form, "PropertyGrid", false);
  SetShown(Child<QWidget>(form, "PropsMoreInfosPanel"), false);
}

// Shows the table with `count` rows (its headings are in the header view) and repaints it, or hides it
// when there is nothing to list.
QTableWidget* ShowTable(TDKGUIMainForm& form, const char* name, uint32_t count) {
  auto* table = Child<QTableWidget>(form, name);
  if (table == nullptr) return nullptr;
  // The null result also tells the caller that there are no rows to select.
  if (count == 0) {
    SetGridShown(form, name, false);
    return nullptr;
  }
  // The row count is an int in Qt, so a larger unsigned count is capped instead of turning
  // negative.
  table->setRowCount(static_cast<int>(std::min<uint32_t>(count, INT32_MAX)));
  SetGridShown(form, name, true);
  table->viewport()->update();
  return table;
}

// Calls a getter that reports through an out parameter and a result code. A null object and a
// failed call both count as 0, which makes ShowTable hide the table.
uint32_t Count(auto* object, int32_t (std::remove_pointer_t<decltype(object)>::*get)(uint32_t*)) {
  uint32_t count = 0;
  if (object == nullptr || (object->*get)(&count) != Fundal::kOk) return 0;
  return count;
}

void RefreshTables(TDKGUIMainForm& form, const TMnFormLinkData& block) {
  // Without an image all three tables go, the vectors included, even if the block carries a
  // drawing.
  if (block.srcImage == nullptr && block.rectifiedImage == nullptr) {
    HideTables(form);
    return;
  }
  using VantorLib::IVantorRectifiedImage;
  using VantorLib::IVantorSrcImage;
  // The rectified image wins when the block has both; the source image is asked only in its
  // absence.
  const uint32_t points = block.rectifiedImage != nullptr
                              ? Count(block.rectifiedImage, &IVantorRectifiedImage::GetGCPointCount)
                              : Count(block.srcImage, &IVantorSrcImage::GetGCPointCount);
  ShowTable(form, "PointsDrawGrid", points);
  // Known and computed measures share one table, so its row count is their sum. With only a source
  // image both counts are 0 and the table is hidden.
  const uint32_t measures = Count(block.rectifiedImage, &IVantorRectifiedImage::GetKnownMeasureCount) +
                            Count(block.rectifiedImage, &IVantorRectifiedImage::GetComputedMeasureCount);
  ShowTable(form, "MeasuresDrawGrid", measures);
  if (QTableWidget* vectors =
          ShowTable(form, "VectorsDrawGrid", Count(block.drawing, &Planora::ICADDrawing::GetEntityCount))) {
    // currentRow is -1 while no row is current, so the first row is taken then. The selection runs
    // from column 0 to the last one, and the inner max keeps the right edge from becoming -1 in a
    // table without columns.
    const int row = std::max(vectors->currentRow(), 0);
    vectors->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, std::max(vectors->columnCount() - 1, 0)),
                              true);
  }
  FollowImageUnit(form, block);
}

// The panel appears only for block 1, with an image present and at least one property common to
// the whole selection.
void RefreshPropertyPanel(TDKGUIMainForm& form, const TMnFormLinkData& block, uint32_t blockIndex) {
  if (blockIndex == 0 || (block.srcImage == nullptr && block.rectifiedImage == nullptr) ||
      block.props.commonToAll == 0) {
    HidePropertyPanel(form);
    return;
  }
  if (auto* grid = Child<TQvPropertyGrid>(form, "PropertyGrid")) {
    SetGridShown(form, "PropertyGrid", true);
    grid->RefreshContents(/*rebuild=*/true, ObjPropRowCount(block.props));
  }
  SetShown(Child<QWidget>(form, "PropsMoreInfosPanel"), true);
  if (auto* label = Child<QLabel>(form, "PropsMoreInfosLabel"))
    label->setText(QString::fromStdString(Toolra::FormatChecked(
        GetAppMessage(kMsgSelectionCounts), {block.selection.count, block.props.withValues, block.props.commonToAll})));
}

// Each part is touched only if its flag is set. A shared value is shown, differing values empty
// the control, and other kinds leave it alone. The font part needs both combos, so neither changes
// if one is missing.
void RefreshText(TDKGUIMainForm& form, const TMnFormLinkData& block) {
  auto* faces = Child<QComboBox>(form, "Text_FontFaceComboBox");
  auto* sizes = Child<QComboBox>(form, "Text_FontSizeComboBox");
  if ((block.flags & kLinkTextStyle) != 0 && faces != nullptr && sizes != nullptr) {
    if (block.textStyleKind == kTextSame) {
      const auto& style = block.textStyle;
      // The length is bounded because a face name may fill its array with no terminator. findText
      // gives -1 for a face that is not in the list, which leaves the combo without a choice.
      faces->setCurrentIndex(faces->findText(
          QString::fromLocal8Bit(style.faceName, static_cast<int>(strnlen(style.faceName, sizeof style.faceName))),
          Qt::MatchExactly));
      ShowTextHeight(*sizes, style.height);
    } else if (block.textStyleKind == kTextDiffers) {
      faces->setCurrentIndex(-1);
      sizes->setCurrentIndex(-1);
    }
  }
  auto* text = Child<QLineEdit>(form, "Text_TextEdit");
  if ((block.flags & kLinkTextString) != 0 && text != nullptr) {
    if (block.textStringKind == kTextSame) text->setText(QString::fromStdString(block.textString));
    else if (block.textStringKind == kTextDiffers) text->clear();
  }
}

void RefreshObjProps(TDKGUIMainForm& form, const TMnFormLinkData& block) {
  if ((block.flags & kLinkColor) != 0)
    SetPosition(Child<QComboBox>(form, "ObjProps_ColorsCB"), ColorComboPosition(block.colorKind, block.colorValue));
  if ((block.flags & kLinkLineStyle) != 0)
    SetPosition(Child<QComboBox>(form, "ObjProps_LnStyleCB"),
                LineStyleComboPosition(block.lineStyleKind, block.lineStyleName));
  if ((block.flags & kLinkLineWidth) != 0)
    SetPosition(Child<QComboBox>(form, "ObjProps_LnWidthCB"),
                LineWidthComboPosition(block.widthKind, block.widthValue));
  auto* layers = Child<QComboBox>(form, "ObjProps_LayersCB");
  if ((block.flags & kLinkLayer) == 0 || layers == nullptr) return;
  // The list is refilled before the index is set, since clear() discards the current choice. A
  // null layer list keeps the items already there, and the index then refers to those.
  if (block.layers != nullptr) {
    QStringList items;
    FillLayerIndexItems(items, block.layers);
    layers->clear();
    layers->addItems(items);
  }
  if (block.layerKind == kLayerIndexKind) layers->setCurrentIndex(block.layerIndex);
  else if (block.layerKind == kLayerDiffers) layers->setCurrentIndex(-1);
}

// A copy of the active window's current block when `block` is null; null when there is no active window.
const TMnFormLinkData* Resolve(const TMnFormLinkData* block, TMnFormLinkData& copy) {
  // The copy belongs to the caller because the returned pointer may point into it, so it has to
  // live as long as that pointer is used.
  if (block != nullptr) return block;
  return MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, nullptr, &copy) ? &copy : nullptr;
}

} // namespace

// -- Positions of the combos --------------------------------------------------------------------------

int ColorComboPosition(int32_t kind, int32_t value) {
  // Positions 0 and 1 are by layer and by block, so colour index n sits at n + 1: index 1 is at
  // position 2. A true colour loses its top byte and takes the place of the nearest indexed
  // colour, so a nearest index of 7 gives position 8.
  switch (kind) {
  case kColorByLayer: return 0;
  case kColorByBlock: return 1;
  case kColorIndex: return value + 1;
  case kColorTrue: return static_cast<int>(Autrel::FindNearestACADColor(static_cast<uint32_t>(value) & 0xFFFFFF)) + 1;
  case kColorDiffers: return -1;
  default: return kKeepPosition;
  }
}

int LineStyleComboPosition(int32_t kind, const char* name) {
  switch (kind) {
  case kLineStyleByLayer: return 0;
  case kLineStyleByBlock: return 1;
  case kLineStyleNamed: {
    // Named styles follow the two fixed entries: style 0 is at position 2. A name that is not
    // found gives -1 and so an empty selection, not a wrong style.
    const int style = LineStyleIndex(std::string_view(name, strnlen(name, 256)));
    return style >= 0 ? style + 2 : -1;
  }
  case kLineStyleDiffers: return -1;
  default: return kKeepPosition;
  }
}

int LineWidthComboPosition(int32_t kind, int32_t value) {
  switch (kind) {
  case kWidthByLayer: return 0;
  case kWidthByBlock: return 1;
  case kWidthUnits: return 2;
  // Point widths start at position 2, so 1 gives 2 and 3 gives 4. Width 0 shares position 2 with
  // 1, because 0 + 1 would land on the by-block entry.
  case kWidthPoints: return value == 0 ? 2 : value + 1;
  case kWidthDiffers: return -1;
  default: return kKeepPosition;
  }
}

// Reverses the vector codes written by ApplyLinkDataColor, -1 for by layer and -2 for by block. An
// indexed colour is stored there as RGB, so it comes back as a true colour, not as an index.
int32_t StoredColorKind(int32_t color) {
  return color == -1 ? kColorByLayer : color == -2 ? kColorByBlock : kColorTrue;
}

// The comparison ignores case, so "ByLayer" is recognised as well as the upper-case form that
// ApplyLinkDataLineStyle writes.
int32_t StoredLineStyleKind(std::string_view name) {
  return Vcl::SameText(name, "BYLAYER")   ? kLineStyleByLayer
         : Vcl::SameText(name, "BYBLOCK") ? kLineStyleByBlock
                                          : kLineStyleNamed;
}

// -- Records ------------------------------------------------------------------------------------------

TMainFormDataLinker::TMFDSetRec* TMainFormDataLinker::Find(QWidget* window) {
  // The search lives in the const overload; the cast only takes off the const that as_const added
  // to this object.
  return const_cast<TMFDSetRec*>(std::as_const(*this).Find(window));
}

const TMainFormDataLinker::TMFDSetRec* TMainFormDataLinker::Find(QWidget* window) const {
  // Null means the active window, and with no active window there is no record. The returned
  // pointer goes into records_, so it must not be kept across AddForm or RemoveForm, which can
  // move the elements.
  if (window == nullptr) window = active_;
  if (window == nullptr) return nullptr;
  const auto found =
      std::find_if(records_.begin(), records_.end(), [window](const TMFDSetRec& r) { return r.window == window; });
  return found != records_.end() ? &*found : nullptr;
}

bool TMainFormDataLinker::AddForm(QWidget* window) {
  // Adding a window does not make it active; that takes SetActiveForm.
  records_.push_back(TMFDSetRec{window, 0, {}});
  return true;
}

bool TMainFormDataLinker::RemoveForm(QWidget* window) {
  const TMFDSetRec* record = Find(window);
  if (record == nullptr) return false;
  // The window is noted before the erase, because afterwards the record pointer no longer refers
  // to the removed element. It is taken from the record since the argument may be null.
  const QWidget* removed = record->window;
  records_.erase(records_.begin() + (record - records_.data()));
  if (removed == active_) {
    // Clearing active_ first makes UpdateMainForm find no record and hide the panels. Removing an
    // inactive window leaves the main form as it is.
    active_ = nullptr;
    UpdateMainForm();
  }
  return true;
}

bool TMainFormDataLinker::SetActiveForm(QWidget* window, bool refresh) {
  const TMFDSetRec* record = Find(window);
  // An unknown window leaves no window active and returns false. Null resolves to the window
  // already active, so it keeps that one and does not deactivate it.
  active_ = record != nullptr ? record->window : nullptr;
  Refresh(refresh);
  return record != nullptr;
}

bool TMainFormDataLinker::GetLinkData(QWidget* window, uint32_t blockIndex, TMnFormLinkData& block) const {
  return GetLinkDataEx(window, blockIndex, nullptr, &block);
}

// Each output is optional and is filled even on failure: index -1, a null window and an empty
// block. The block is a copy, so changing it does not alter the record.
bool TMainFormDataLinker::GetCurrentLinkData(QWidget* window, int32_t* blockIndex, QWidget** recordWindow,
                                             TMnFormLinkData* block) const {
  const TMFDSetRec* record = Find(window);
  if (blockIndex != nullptr) *blockIndex = record != nullptr ? static_cast<int32_t>(record->current) : -1;
  if (recordWindow != nullptr) *recordWindow = record != nullptr ? record->window : nullptr;
  if (block != nullptr) *block = record != nullptr ? record->blocks[record->current] : TMnFormLinkData{};
  return record != nullptr;
}

bool TMainFormDataLinker::GetLinkDataEx(QWidget* window, uint32_t blockIndex, QWidget** recordWindow,
                                        TMnFormLinkData* block) const {
  // An index above 1 is handled like a missing record, so the outputs are reset and the result is
  // false.
  const TMFDSetRec* record = blockIndex <= 1 ? Find(window) : nullptr;
  if (recordWindow != nullptr) *recordWindow = record != nullptr ? record->window : nullptr;
  if (block != nullptr) *block = record != nullptr ? record->blocks[blockIndex] : TMnFormLinkData{};
  return record != nullptr;
}

bool TMainFormDataLinker::SetLinkData(QWidget* window, uint32_t blockIndex, const TMnFormLinkData& block) {
  return SetLinkDataEx(window, blockIndex, /*refresh=*/false, block);
}

bool TMainFormDataLinker::SetCurrentLinkData(QWidget* window, const TMnFormLinkData& block, bool refresh) {
  TMFDSetRec* record = Find(window);
  if (record == nullptr) return false;
  record->blocks[record->current] = block;
  Refresh(refresh);
  return true;
}

bool TMainFormDataLinker::SetLinkDataEx(QWidget* window, uint32_t blockIndex, bool refresh,
                                        const TMnFormLinkData& block) {
  TMFDSetRec* record = blockIndex <= 1 ? Find(window) : nullptr;
  if (record == nullptr) return false;
  // UpdateMainForm shows the current block of the active window, so data stored under the other
  // index stays unseen until SetCurrentBlock selects it.
  record->blocks[blockIndex] = block;
  Refresh(refresh);
  return true;
}

bool TMainFormDataLinker::SetCurrentBlock(QWidget* window, uint32_t blockIndex, bool refresh) {
  // This check keeps current at 0 or 1, which matters because UpdateMainForm and the current-block
  // accessors index blocks with it unchecked.
  TMFDSetRec* record = blockIndex <= 1 ? Find(window) : nullptr;
  if (record == nullptr) return false;
  record->current = blockIndex;
  Refresh(refresh);
  return true;
}

// -- Refresh ------------------------------------------------------------------------------------------

void TMainFormDataLinker::UpdateMainForm() {
  if (mainForm_ == nullptr) return;
  TDKGUIMainForm& form = *mainForm_;
  const TMFDSetRec* record = Find(nullptr);
  if (record == nullptr) {
    HidePropertyPanel(form);
    HideTables(form);
    return;
  }
  // The block is read in place, not copied, so nothing called during the refresh may add or remove
  // records.
  const TMnFormLinkData& block = record->blocks[record->current];
  // The busy state starts only after the early returns and covers all four refresh steps.
  TBusyScope busy(form);
  RefreshObjProps(form, block);
  RefreshText(form, block);
  RefreshPropertyPanel(form, block, record->current);
  RefreshTables(form, block);
}

TMainFormDataLinker& MainFormDataLinker() {
  // Created on the first call and shared by all callers, including Resolve.
  static TMainFormDataLinker linker;
  return linker;
}

// -- Applying a block ---------------------------------------------------------------------------------

void ApplyLinkDataColor(const TMnFormLinkData* block, VantorLib::IVantorVector* vector, Planora::ICADEntity* entity) {
  // Stays untouched when the caller passes a block. Without the colour flag, or with a kind such
  // as kColorDiffers, nothing is written, so a mixed selection keeps its own colours.
  TMnFormLinkData copy;
  block = Resolve(block, copy);
  if (block == nullptr || (block->flags & kLinkColor) == 0) return;
  uint32_t forVector = 0;
  uint32_t forEntity = 0;
  switch (block->colorKind) {
  // Vectors and entities use different codes for by layer and by block. The entity codes lie just
  // above the 24-bit RGB range, so they cannot be mistaken for a colour.
  case kColorByLayer: forVector = static_cast<uint32_t>(-1), forEntity = 0x1000000; break;
  case kColorByBlock: forVector = static_cast<uint32_t>(-2), forEntity = 0x2000000; break;
  // An index is converted to RGB first, so both targets receive the same colour value.
  case kColorIndex: forVector = forEntity = Autrel::MapACADColorToRGB(static_cast<uint32_t>(block->colorValue)); break;
  case kColorTrue: forVector = forEntity = static_cast<uint32_t>(block->colorValue); break;
  default: return;
  }
  if (vector != nullptr) vector->SetColor(forVector);
  if (entity != nullptr) entity->SetColor(forEntity);
}

void ApplyLinkDataLineStyle(const TMnFormLinkData* block, VantorLib::IVantorVector* vector,
                            Planora::ICADEntity* entity) {
  TMnFormLinkData copy;
  block = Resolve(block, copy);
  if (block == nullptr || (block->flags & kLinkLineStyle) == 0) return;
  std::string name;
  switch (block->lineStyleKind) {
  case kLineStyleByLayer: name = "BYLAYER"; break;
  case kLineStyleByBlock: name = "BYBLOCK"; break;
  // The stored name may fill its whole array, so it is copied with a bound; c_str() below then
  // supplies the terminator.
  case kLineStyleNamed: name.assign(block->lineStyleName, strnlen(block->lineStyleName, sizeof block->lineStyleName)); break;
  default: return;
  }
  if (vector != nullptr) vector->SetLineStyleName(name.c_str());
  if (entity != nullptr) entity->SetLineStyle(name.c_str());
}

void ApplyLinkDataLineWidth(const TMnFormLinkData* block, VantorLib::IVantorVector* vector,
                            Planora::ICADEntity* entity) {
  TMnFormLinkData copy;
  block = Resolve(block, copy);
  if (block == nullptr || (block->flags & kLinkLineWidth) == 0) return;
  // One signed number carries all the cases: units stay positive, points are negated, so 3 points
  // become -3, and the two lowest values mean by layer and by block. Those two need their own
  // 16-bit values, as plain narrowing would turn them into 0 and 1.
  int32_t width = 0;
  switch (block->widthKind) {
  case kWidthByLayer: width = INT32_MIN; break;
  case kWidthByBlock: width = INT32_MIN + 1; break;
  case kWidthUnits: width = block->widthValue; break;
  case kWidthPoints: width = -block->widthValue; break;
  default: return;
  }
  // Entities keep 16-bit widths, with their own by-layer and by-block values.
  const int16_t entityWidth = width == INT32_MIN       ? int16_t{-32768}
                              : width == INT32_MIN + 1 ? int16_t{-32767}
                                                       : static_cast<int16_t>(width);
  if (vector != nullptr) vector->SetLineWidth(width);
  if (entity != nullptr) entity->SetLineWidth(entityWidth);
}

void ApplyLinkDataLayer(const TMnFormLinkData* block, VantorLib::IVantorVector* vector, Planora::ICADEntity* entity) {
  TMnFormLinkData copy;
  block = Resolve(block, copy);
  // Only a definite layer index is applied; a selection with differing layers leaves the targets
  // where they are.
  if (block == nullptr || (block->flags & kLinkLayer) == 0 || block->layerKind != kLayerIndexKind) return;
  if (vector != nullptr) vector->SetLayerIndex(static_cast<uint32_t>(block->layerIndex));
  if (entity != nullptr) entity->SetLayerIndex(static_cast<uint32_t>(block->layerIndex));
}

} // namespace Vantor
