#include "shell/ObjPropsToolBar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <QAction>
#include <QComboBox>

#include "Toolra/CheckedFormat.h"
#include "Vcl/SysUtils.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/TDKGUIMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TypedNumbers.h"

namespace Vantor {

namespace {

constexpr uint16_t kCmdApplyColor = 5121;
constexpr uint16_t kCmdApplyLineStyle = 5131;
constexpr uint16_t kCmdApplyLineWidth = 5132;
constexpr uint16_t kCmdApplyLayer = 5102;
constexpr uint16_t kCmdApplyTextStyle = 5111;
constexpr uint16_t kCmdTextSize = 1602;

// Text heights are kept in tenths of a point, in 32 bits: a size is one the record holds, a tenth of
// a point or more.
constexpr TNumberRange kTextSizeRange{0.1, std::numeric_limits<int32_t>::max() / 10.0};
constexpr uint32_t kMsgTextSizeRefused = 23062;
constexpr uint32_t kMsgTextSizeFinerThanTenth = 23090;

int Position(TDKGUIMainForm& form, const char* name) {
  auto* combo = form.findChild<QComboBox*>(QString::fromLatin1(name));
  return combo != nullptr ? combo->currentIndex() : -1;
}

bool Checked(TDKGUIMainForm& form, const char* name) {
  auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
  return action != nullptr && action->isChecked();
}

void ChooseColor(TMnFormLinkData& block, int p) {
  block.flags |= kLinkColor;
  block.colorKind = p < 0 ? kColorDiffers : p == 0 ? kColorByLayer : p == 1 ? kColorByBlock : kColorIndex;
  if (p >= 2) block.colorValue = p - 1;
}

void ChooseLineStyle(TMnFormLinkData& block, int p) {
  block.flags |= kLinkLineStyle;
  block.lineStyleKind = p < 0 ? kLineStyleDiffers : p == 0 ? kLineStyleByLayer : p == 1 ? kLineStyleByBlock : kLineStyleNamed;
  if (p < 2) return;
  std::memset(block.lineStyleName, 0, sizeof block.lineStyleName);
  // A position past the list names nothing: the cleared name stays.
  if (p - 2 < static_cast<int>(std::size(kLineStyleNames)))
    std::strcpy(block.lineStyleName, kLineStyleNames[p - 2]);
}

void ChooseLineWidth(TMnFormLinkData& block, int p) {
  block.flags |= kLinkLineWidth;
  block.widthKind = p < 0 ? kWidthDiffers : p == 0 ? kWidthByLayer : p == 1 ? kWidthByBlock : kWidthPoints;
  if (p >= 2) block.widthValue = p - 1;
}

void ChooseLayer(TMnFormLinkData& block, int p) {
  block.flags |= kLinkLayer;
  block.layerKind = p < 0 ? kLayerDiffers : kLayerIndexKind;
  if (p >= 0) block.layerIndex = p;
}

// The size field's refusal of `read`: its fault, or, read whole and in range, its digits past the tenth.
void RefuseTextSize(const TTypedNumber& read) {
  if (read.fault != TNumberFault::kNone) return RefuseNumber(GetAppMessage(kMsgTextSizeRefused), kTextSizeRange, read);
  const std::string finer =
      Toolra::FormatChecked(GetAppMessage(kMsgTextSizeFinerThanTenth), {Ordonna::ShownText(read.typed)});
  ShowInputError(GetAppMessage(kMsgTextSizeRefused) + "\n" + finer + "\n" + RangeText(kTextSizeRange));
}

// The height in the size field, in tenths of a point. Any size typed there is judged whole, on every
// command of the text toolbar, since each applies the whole style: one the record cannot hold is
// refused naming it as typed, and the field shows again the height in force (none where the selected
// texts' sizes differ). An empty field is such differing sizes on another command: the height is kept.
// A size finer than a tenth (10.04) is refused too: kept to the tenth, it would not be the size typed.
std::optional<int32_t> ChosenTextHeight(QComboBox& sizes, const TMnFormLinkData& block, uint16_t cmdId) {
  const TTypedNumber read = ReadTypedNumber(sizes.currentText().toStdString(), kTextSizeRange);
  if (read.fault == TNumberFault::kNone) {
    const auto tenths = static_cast<int32_t>(std::lround(read.value * 10));
    // Exact: a size typed in tenths reads as the double nearest to tenths / 10, which the division gives.
    if (tenths / 10.0 == read.value) return tenths;
  } else if (read.typed.empty() && cmdId != kCmdTextSize) {
    return block.textStyle.height;
  }
  RefuseTextSize(read);
  if (block.textStyleKind == kTextSame) ShowTextHeight(sizes, block.textStyle.height);
  else sizes.setCurrentIndex(-1);
  return std::nullopt;
}

// The text style from the text toolbar; false, the block left as it was, where its size is refused.
bool ChooseTextStyle(TDKGUIMainForm& form, TMnFormLinkData& block, uint16_t cmdId) {
  Pictal::GfxDrawTargetText2PFontSettings& style = block.textStyle;
  if (auto* sizes = form.findChild<QComboBox*>(QStringLiteral("Text_FontSizeComboBox"))) {
    const std::optional<int32_t> height = ChosenTextHeight(*sizes, block, cmdId);
    if (!height) return false;
    style.height = *height;
  }
  block.flags |= kLinkTextStyle;
  block.textStyleKind = kTextSame;
  style.size = sizeof style;
  const auto* faces = form.findChild<QComboBox*>(QStringLiteral("Text_FontFaceComboBox"));
  const QByteArray face = faces != nullptr ? faces->currentText().toUtf8() : QByteArray();
  std::memset(style.faceName, 0, sizeof style.faceName);
  std::memcpy(style.faceName, face.constData(), std::min<size_t>(face.size(), sizeof style.faceName - 1));
  style.secondValue = 0;
  uint32_t flags = style.flags & ~(Pictal::kText2PUnitMask | Pictal::kText2PBold | Pictal::kText2PItalic |
                                   Pictal::kText2PUnderline | Pictal::kText2PAlignMask);
  flags |= 2; // points
  if (Checked(form, "Text_BoldToolButton")) flags |= Pictal::kText2PBold;
  if (Checked(form, "Text_ItalicToolButton")) flags |= Pictal::kText2PItalic;
  if (Checked(form, "Text_UnderlineToolButton")) flags |= Pictal::kText2PUnderline;
  const uint32_t align = Checked(form, "Text_AlignCenterToolButton")  ? 1
                         : Checked(form, "Text_AlignRightToolButton") ? 2
                                                                      : 0;
  style.flags = flags | (align << Pictal::kText2PAlignShift);
  return true;
}

} // namespace

int LineStyleIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kLineStyleNames); ++i)
    if (Vcl::SameText(name, kLineStyleNames[i])) return static_cast<int>(i);
  return -1;
}

void ShowTextHeight(QComboBox& sizes, int32_t heightTenths) {
  char text[24];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, heightTenths / 10.0, std::chars_format::fixed, 1);
  std::string_view shown(text, static_cast<size_t>(written.ptr - text));
  if (shown.ends_with(".0")) shown.remove_suffix(2);
  const QString height = QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
  sizes.setCurrentIndex(sizes.findText(height, Qt::MatchExactly));
  if (sizes.currentIndex() < 0 && sizes.isEditable()) sizes.setEditText(height);
}

bool ProcessObjPropsClick(TDKGUIMainForm& form, uint16_t cmdId) {
  const bool text = cmdId >= 1601 && cmdId <= 1608;
  if (!text && (cmdId < 1618 || cmdId > 1621)) return false;
  TMainFormDataLinker& linker = MainFormDataLinker();
  TMnFormLinkData block;
  if (!linker.GetCurrentLinkData(nullptr, nullptr, nullptr, &block)) return true;
  uint16_t next = kCmdApplyTextStyle;
  switch (cmdId) {
  case 1618: ChooseLayer(block, Position(form, "ObjProps_LayersCB")), next = kCmdApplyLayer; break;
  case 1619: ChooseColor(block, Position(form, "ObjProps_ColorsCB")), next = kCmdApplyColor; break;
  case 1620: ChooseLineStyle(block, Position(form, "ObjProps_LnStyleCB")), next = kCmdApplyLineStyle; break;
  case 1621: ChooseLineWidth(block, Position(form, "ObjProps_LnWidthCB")), next = kCmdApplyLineWidth; break;
  default:
    if (!ChooseTextStyle(form, block, cmdId)) return true;
    break;
  }
  linker.SetCurrentLinkData(nullptr, block, /*refresh=*/false);
  form.ExecuteCmd(next);
  return true;
}

} // namespace Vantor
