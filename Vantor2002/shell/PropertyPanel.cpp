/*
 * Turns the selection aggregate of the active image window into what the property grid shows. The
 * row, editor and drawing events fetch the link data afresh, LocateObjPropRow tells whether the
 * row is a header or a property, and `order` gives the slot number that selects name, text, editor
 * and painting. Nothing is remembered between events, so a row number has meaning just for the
 * aggregate read at that moment. The colour dialog is the one path from here to a change, and it
 * goes through the toolbar's colour list.
 */
#include "shell/PropertyPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>

#include "Autrel/ACADColors.h"
#include "Toolra/CheckedFormat.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ObjPropsAggregate.h"
#include "shell/ObjPropsLists.h"
#include "shell/ObjPropsPainters.h"
#include "shell/ObjPropsToolBar.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TQvPropertyGrid.h"

namespace Vantor {

namespace {

// Stands for differing values, and also for a slot number out of range and a fill mode outside 0
// to 6.
constexpr uint32_t kMsgDiffers = 15000;
constexpr uint32_t kMsgCountFormat = 15001;
// The first of seven consecutive messages, one for each fill mode from 0 to 6.
constexpr uint32_t kMsgFirstFillMode = 15002;
constexpr uint32_t kMsgNo = 508;
constexpr uint32_t kMsgYes = 509;
// Slot names follow in slot order: slot 2 takes message 11103.
constexpr uint32_t kMsgFirstSlotName = 11101;
// Coordinates, P1 to P3, photo coordinates, P1 to P3, hatch, font.
constexpr uint32_t kMsgFirstGroupCaption = 7067;
constexpr int kRowHeight = 20;

// The result is cut at 63 characters. `format` must fit the type of `value`: it is no literal
// here, so a mismatch may pass the compiler unnoticed.
std::string Printf(const char* format, auto value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Message(uint32_t id) { return GetAppMessage(id); }

// The by-layer and by-block markers are tested first, then the named styles are translated; a name
// that is neither is shown as it is stored.
std::string StyleText(const std::string& name) {
  switch (StoredLineStyleKind(name)) {
  case kLineStyleByLayer: return Message(kMsgByLayer);
  case kLineStyleByBlock: return Message(kMsgByBlock);
  default: break;
  }
  const int style = LineStyleIndex(name);
  return style >= 0 ? Message(kMsgFirstLineStyle + static_cast<uint32_t>(style)) : name;
}

// The angle is in radians, compared with a tolerance of 1e-4: 1.5708 is close enough to pi/2 for
// message 1311, 0.00005 counts as zero and gives 1310, and 0.5 gives 1312.
std::string DirectionText(double angle) {
  if (std::fabs(angle - std::numbers::pi / 2) < 1e-4) return Message(1311);
  return Message(std::fabs(angle) >= 1e-4 ? 1312 : 1310);
}

// The common gate of the handlers: on false they return at once and leave the grid's record or
// painter as they received it.
bool ActiveBlock(TMnFormLinkData& block) { return MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, nullptr, &block); }

// The values of a group's members: the slots its rows show (a slot no selected entity has, a line's Z,
// is no member).
std::vector<std::string> GroupMembers(const TObjPropsAggregate& a, int group) {
  std::vector<std::string> members;
  // Group 10 collects no members, so its header value is a bare "()".
  for (int s = 0; s < kObjPropSlots && group != 10; ++s)
    if (ObjPropGroup(s) == group && a.Common(s)) members.push_back(FormatObjPropValue(s, a, true));
  return members;
}

// The first `shown` members in parentheses, and "…" after them where some are left out.
std::string MembersText(const std::vector<std::string>& members, size_t shown) {
  std::string text = "(";
  for (size_t k = 0; k < shown; ++k) text.append(k > 0 ? "," : "").append(members[k]);
  // With members 1, 2 and 3, `shown` 2 gives "(1,2,…)" and `shown` 0 gives "(…)"; no comma is set
  // before the mark when nothing precedes it.
  if (shown < members.size()) text.append(shown > 0 ? "," : "").append("\u2026");
  return text + ")";
}

// The header whose value `row` shows, with its group; false for any other row.
bool HeaderOfRow(const TObjPropsAggregate& aggregate, int row, int& group) {
  const TObjPropRow at = LocateObjPropRow(aggregate, row);
  if (!at.header || at.displayIndex < 0) return false;
  // A header carries no slot of its own: its display index leads through `order` to a slot, and
  // that slot's group is the header's.
  group = aggregate.values[aggregate.order[at.displayIndex]].group;
  return true;
}

// The slot a property row shows, or -1 for a header or a row beyond the list.
int SlotOfRow(const TObjPropsAggregate& aggregate, int row) {
  const TObjPropRow at = LocateObjPropRow(aggregate, row);
  return at.header || at.displayIndex < 0 ? -1 : aggregate.order[at.displayIndex];
}

// The panel takes no typed value: a value that is not chosen from a list is read-only text, so no
// field invites typing that the panel would drop (a character typed outside a field goes to the
// command line, as everywhere in the main window).
uint8_t EditorOf(int slot) {
  // The numbers are slots, the same ones FormatObjPropValue switches on; a slot added there stays
  // read-only text until it is listed here.
  switch (slot) {
  case 2: case 3: case 4: case 5: case 26: case 27: case 30: case 38: case 39: case 41: case 42: case 43: case 45:
  case 46: return kPGEditorList;
  default: return kPGEditorReadOnlyLine;
  }
}

void RowDef(int row, TQvPGRowRef& def) {
  TMnFormLinkData block;
  if (!ActiveBlock(block)) return;
  const TObjPropsAggregate& a = block.props;
  const TObjPropRow at = LocateObjPropRow(a, row);
  // Set before the row is tested, so a row beyond the list still gets a height while its other
  // fields stay untouched.
  def.height = kRowHeight;
  if (at.displayIndex < 0) return;
  const int slot = a.order[at.displayIndex];
  const int group = a.values[slot].group;
  if (at.header) {
    def.editorKind = kPGEditorReadOnlyLine;
    def.buttonKind = kPGButtonsNone;
    def.level = 0;
    def.name = QString::fromStdString(ObjPropGroupCaption(group));
    const std::vector<std::string> members = GroupMembers(a, group);
    // The record holds the full text; DrawValue shortens it to the column's width when it paints.
    def.value = QString::fromStdString(MembersText(members, members.size()));
    def.ownerDraw = kPGDrawValue; // the members that fit whole
    // All bits set, which cannot be mistaken for a slot number, the value property rows store
    // here.
    def.userData = static_cast<uint64_t>(-1);
    return;
  }
  def.name = QString::fromStdString(Message(kMsgFirstSlotName + static_cast<uint32_t>(slot)));
  def.value = QString::fromStdString(FormatObjPropValue(slot, a, true));
  def.level = at.level;
  def.editorKind = EditorOf(slot);
  def.buttonKind = slot == 2 ? kPGButtonEllipsis : slot == 26 ? kPGButtonsLeftRight : kPGButtonsNone;
  // Colour and layer rows need more than text, in the cell and in the opened list alike, so
  // DrawValue and DrawItem paint both.
  if (slot == 2 || slot == 5) def.ownerDraw = kPGDrawValue | kPGDrawItems;
  def.userData = static_cast<uint64_t>(slot);
}

void FillEditor(int row, TQvPGEditorData& data) {
  TMnFormLinkData block;
  if (!ActiveBlock(block)) return;
  const TObjPropsAggregate& a = block.props;
  const int slot = SlotOfRow(a, row);
  // Where the values differ the list is still filled, but its position becomes -1 at the end, so
  // no entry is presented as the common value.
  const bool agree = slot >= 0 && a.Agree(slot);
  int position = -1;
  switch (slot) {
  case 2: {
    FillColorEditorItems(data.items);
    const int32_t c = a.Integer(2);
    position = ColorComboPosition(StoredColorKind(c), c);
    break;
  }
  case 3: {
    FillLineStyleEditorItems(data.items, false);
    const std::string name = a.Text(3);
    position = LineStyleComboPosition(StoredLineStyleKind(name), name.c_str());
    break;
  }
  case 4: {
    FillLineWidthEditorItems(data.items);
    const int32_t w = a.Integer(4);
    // The two lowest integers mark by layer and by block and take positions 0 and 1. Other widths
    // lose their sign and move up by one: 25 and -25 both give 26. The sum is made in 64 bits and
    // capped, as INT32_MAX plus one would not fit an int.
    position = w == INT32_MIN ? 0 : w == INT32_MIN + 1 ? 1 : static_cast<int>(std::min<int64_t>(std::abs(int64_t{w}) + 1, INT32_MAX));
    break;
  }
  case 5:
    FillLayerIndexItems(data.items, block.layers);
    // The layer list has no by-layer or by-block entries in front, so the layer index is the
    // position itself.
    position = a.Integer(5);
    break;
  // Slots without items of their own, and headers (slot -1), leave the editor data as it came.
  default: return;
  }
  data.itemIndex = agree ? position : -1;
}

// A swatch of `rgb` in `rect` less the width of " 000", then the index text after it.
void ColorWithIndex(QPainter& painter, const QRect& rect, uint32_t rgb, int index, const QColor& ink) {
  // The space for the index is measured from a three-digit sample, so swatches end at the same
  // place whether the index has one digit or three.
  const int textWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral(" 000"));
  QRect swatch(rect.left(), rect.top(), std::max(rect.width() - textWidth, 0), rect.height());
  PaintSwatch(painter, swatch.adjusted(2, 2, -2, -2), rgb);
  painter.setPen(ink);
  painter.drawText(QRect(rect.right() - textWidth, rect.top(), textWidth, rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::asprintf(" %d", index));
}

// Chooses by kind of row: a header gets the members that fit, a colour its words or swatch, a
// layer its entry. For other rows nothing is painted.
void DrawValue(TQvPropertyGrid& grid, int row, const QRect& rect, QPainter& painter) {
  TMnFormLinkData block;
  if (!ActiveBlock(block)) return;
  const TObjPropsAggregate& a = block.props;
  const int slot = SlotOfRow(a, row);
  const QColor ink = grid.palette().color(QPalette::Text);
  if (int group = 0; HeaderOfRow(a, row, group)) {
    painter.setPen(grid.palette().color(QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     FittingMembersText(GroupMembers(a, group), painter.fontMetrics(), rect.width()));
  } else if (slot == 2 && a.Agree(2)) {
    const int32_t c = a.Integer(2);
    // -1 means by layer and -2 by block. They must be caught before the colour search, which would
    // otherwise mask them to plain colours: -1 would become 0xFFFFFF.
    if (c == -1 || c == -2) {
      painter.setPen(ink);
      painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::fromStdString(Message(c == -1 ? kMsgByLayer : kMsgByBlock)));
    } else {
      ColorWithIndex(painter, rect, static_cast<uint32_t>(c), static_cast<int>(Autrel::FindNearestACADColor(static_cast<uint32_t>(c) & 0xFFFFFF)), ink);
    }
  } else if (slot == 5 && block.layers != nullptr) {
    PaintLayerEntry(painter, rect.adjusted(-1, 0, 0, 0), a.Integer(5), false, true, grid.palette(), block.layers);
  }
}

void DrawItem(QComboBox& list, int row, bool selected, const QRect& rect, QPainter& painter, int item) {
  TMnFormLinkData block;
  if (!ActiveBlock(block)) return;
  const int slot = SlotOfRow(block.props, row);
  const QPalette palette = list.palette();
  // Layers are dealt with before the tests on `item`, because their entries 0 and 1 are ordinary
  // layers and not the by-layer and by-block words.
  if (slot == 5) {
    PaintLayerEntry(painter, rect, item, selected, true, palette, block.layers);
    return;
  }
  painter.fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
  const QColor ink = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  if (item == 0 || item == 1) {
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(Message(item == 0 ? kMsgByLayer : kMsgByBlock)));
  } else if (item >= 2 && item <= 256) {
    // Two words stand before the colours but the colours start at index 1, so the shift is one:
    // item 8 shows index 7, and item 256 the last, 255.
    ColorWithIndex(painter, rect, Autrel::ACADColorTable[item - 1], item - 1, ink);
  }
}

constexpr int kColorSlot = 2;

// The colour row's ellipsis: the colour dialog over the selection's first colour; its choice goes
// to the toolbar's colour list, chosen there as a user would, which applies it to the selection.
void ChooseColorInDialog(QWidget& grid, int row) {
  TMnFormLinkData block;
  if (!ActiveBlock(block) || SlotOfRow(block.props, row) != kColorSlot) return;
  const int32_t first = block.props.Integer(kColorSlot);
  TColorSelRec choice;
  // The dialog counts in palette indices, with 0 for by block and 256 for by layer. A stored RGB
  // value has no index of its own, so the nearest one is preselected.
  choice.color = first == -2   ? 0
                 : first == -1 ? 256
                               : static_cast<int32_t>(Autrel::FindNearestACADColor(static_cast<uint32_t>(first) & 0xFFFFFF));
  choice.flags = kColorSelByLayerOffered | kColorSelByBlockOffered;
  if (Dialogs().RunColorSelDialog(choice) != 1 || (choice.flags & kColorSelNoColor) != 0) return;
  auto* colors = grid.window()->findChild<QComboBox*>(QStringLiteral("ObjProps_ColorsCB"));
  // The toolbar's list is looked up by its object name in the grid's window; without it, or with a
  // choice outside 0 to 256, nothing is changed.
  if (colors == nullptr || choice.color < 0 || choice.color > 256) return;
  // Back from palette index to list position: 256 goes to 0, 0 to 1, and index 7 to 8, the same
  // order DrawItem paints.
  const int position = choice.color == 256 ? 0 : choice.color == 0 ? 1 : choice.color + 1;
  colors->setCurrentIndex(position);
  // Setting the index from code does not raise `activated`, the signal of a user's choice, so it
  // is emitted by hand; without it the list would merely show the new colour.
  emit colors->activated(position);
}

} // namespace

QString FittingMembersText(const std::vector<std::string>& members, const QFontMetrics& metrics, int width) {
  // Tries all members first and drops one from the end per round. The loop needs no end test: at
  // zero it returns "(…)" even if that is too wide, before the unsigned counter could wrap.
  for (size_t shown = members.size();; --shown) {
    const QString text = QString::fromStdString(MembersText(members, shown));
    if (shown == 0 || metrics.horizontalAdvance(text) <= width) return text;
  }
}

std::string ObjPropGroupCaption(int group) {
  // Captions are consecutive, counted from group 1: group 1 takes message 7067, group 10 message
  // 7076.
  if (group < 1 || group > kObjPropGroupCaptions) return "(Label)";
  return Message(kMsgFirstGroupCaption + static_cast<uint32_t>(group - 1));
}

// Makes the text for property rows and, through GroupMembers, for the headers, so both show a
// value alike. The slot range is tested first because `values` is indexed with it.
std::string FormatObjPropValue(int slot, const TObjPropsAggregate& a, bool onlyWhenAllAgree) {
  if (slot < 0 || slot >= kObjPropSlots) return Message(kMsgDiffers);
  if (onlyWhenAllAgree && a.values[slot].equalCount != a.values[slot].count) return Message(kMsgDiffers);
  switch (slot) {
  case 0: case 1: case 27: return a.Text(slot);
  // Eight hexadecimal digits after the prefix: 255 becomes "0X000000FF". Zero gets no prefix and
  // reads "00000000".
  case 2: return Printf("%#0.8X", static_cast<unsigned>(a.Integer(2)));
  case 3: return StyleText(a.Text(3));
  case 4: {
    const int32_t w = a.Integer(4);
    if (w == INT32_MIN) return Message(kMsgByLayer);
    if (w == INT32_MIN + 1) return Message(kMsgByBlock);
    return Printf("%lld", static_cast<long long>(std::llabs(w)));
  }
  case 5: case 45: return Printf("%ld", static_cast<long>(a.Integer(slot)));
  case 26: return Toolra::FormatChecked(Message(kMsgCountFormat), {a.Integer(26)});
  case 30: {
    const int32_t mode = a.Integer(30);
    return mode >= 0 && mode <= 6 ? Message(kMsgFirstFillMode + static_cast<uint32_t>(mode)) : Message(kMsgDiffers);
  }
  case 38: return DirectionText(a.Double(38));
  case 39: case 41: case 42: case 43: case 46: return Message(a.Integer(slot) != 0 ? kMsgYes : kMsgNo);
  // A fraction shown as a percentage and held within 0 to 100: 0.256 gives "25.6", 1.2 gives
  // "100.0".
  case 40: return Printf("%0.1lf", std::clamp(a.Double(40) * 100.0, 0.0, 100.0));
  // Held in radians, shown in degrees: pi/2 gives "90.00".
  case 44: return Printf("%0.2lf", a.Double(44) * 180.0 / std::numbers::pi);
  // A hatch's angle in degrees, as its dialog takes it (the hatch holds radians).
  case 28: return Printf("%0.4lf", a.Double(28) * 180.0 / std::numbers::pi);
  case 47: case 48: case 49: return {};
  // The remaining slots are read as floating-point numbers, so a new slot of another type needs a
  // case of its own above.
  default: return Printf("%0.4lf", a.Double(slot));
  }
}

void ConnectPropertyPanel(TQvPropertyGrid& grid) {
  grid.OnGetNumRows = [](TQvPropertyGrid*) { return 0; };
  grid.OnGetRowDef = [](TQvPropertyGrid*, int row, TQvPGRowRef* def, const TQvPGRowRef*) { RowDef(row, *def); };
  grid.OnFillEditor = [](TQvPropertyGrid*, int row, TQvPGEditorData* data, const TQvPGRowRef&) { FillEditor(row, *data); };
  grid.OnDrawValue = [](TQvPropertyGrid* g, int row, const QRect& rect, QPainter* painter, const TQvPGRowRef&) {
    DrawValue(*g, row, rect, *painter);
  };
  grid.OnDrawItem = [](QComboBox* list, int row, bool selected, const QRect& rect, QPainter* painter, const TQvPGRowRef&,
                       int item) { DrawItem(*list, row, selected, rect, *painter, item); };
  // The panel shows the selection; values change through the toolbars and the windows' commands.
  grid.OnButtonClick = [&grid](QToolButton*, int row, bool*, const TQvPGRowRef& def, int) {
    // Just the ellipsis is acted on; the left and right buttons of slot 26 have no effect here.
    if (def.buttonKind == kPGButtonEllipsis) ChooseColorInDialog(grid, row);
  };
  grid.OnEditorChange = [](TQvPropertyGrid*, int, const TQvPGEditorDataRes&, const TQvPGRowRef&) {
    QApplication::beep();
    return true;
  };
}

} // namespace Vantor
