#include "shell/ObjPropsPainters.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "Autrel/ACADColors.h"
#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorLayers.h"
#include "shell/AppMessages.h"
#include "shell/ObjPropsLists.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {

namespace {


// Windows colour values keep red in the low byte.
QColor FromColorRef(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

void DrawText(QPainter& painter, const QRect& rect, const QColor& color, const QString& text) {
  painter.setPen(color);
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

VantorLib::IVantorLayers* ActiveLayers() {
  TMnFormLinkData block;
  return MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, nullptr, &block) ? block.layers : nullptr;
}

void PaintEntry(const QComboBox& combo, bool layerList, QPainter& painter, const QRect& rect, int position,
                bool selected) {
  if (layerList)
    PaintLayerEntry(painter, rect, position, selected, combo.isEnabled(), combo.palette(), ActiveLayers());
  else PaintColorEntry(painter, rect, position, selected, combo.palette(), /*buttonFace=*/false);
}

// The dropped-down entries.
class TEntryDelegate : public QStyledItemDelegate {
public:
  TEntryDelegate(QComboBox& combo, bool layerList) : QStyledItemDelegate(&combo), combo_(combo), layerList_(layerList) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    PaintEntry(combo_, layerList_, *painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 15};
  }

private:
  QComboBox& combo_;
  bool layerList_;
};

// The closed combo: its frame and arrow by the style, its current entry by the painter.
class TClosedComboPainter : public QObject {
public:
  TClosedComboPainter(QComboBox& combo, bool layerList) : QObject(&combo), layerList_(layerList) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto& combo = static_cast<QComboBox&>(*watched);
    QStylePainter painter(&combo);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (combo.currentIndex() >= 0) {
      const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
      PaintEntry(combo, layerList_, painter, field, combo.currentIndex(), /*selected=*/false);
    }
    return true;
  }

private:
  bool layerList_;
};

void Install(QComboBox& combo, bool layerList) {
  combo.setItemDelegate(new TEntryDelegate(combo, layerList));
  combo.installEventFilter(new TClosedComboPainter(combo, layerList));
  combo.setMaxVisibleItems(25);
}

void DrawLayerIcon(QPainter& painter, int index, bool on) {
  const QColor ink = on ? QColor(0, 0, 0) : QColor(150, 150, 150);
  painter.setPen(QPen(ink, 1.5));
  switch (index / 2) {
  case 0: // a bulb
    painter.setBrush(on ? QColor(255, 220, 0) : QColor(90, 90, 110));
    painter.drawEllipse(QRectF(3, 1, 10, 10));
    painter.drawLine(QPointF(6, 13), QPointF(10, 13));
    break;
  case 2: // a padlock
    painter.setBrush(QColor(220, 180, 60));
    painter.drawRect(QRectF(3, 7, 10, 7));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(5, 1, 6, 10), 0, on ? 180 * 16 : 120 * 16);
    break;
  default: // a printer
    painter.setBrush(on ? QColor(240, 240, 240) : QColor(200, 200, 200));
    painter.drawRect(QRectF(2, 6, 12, 6));
    painter.drawRect(QRectF(5, 2, 6, 4));
    if (!on) painter.drawLine(QPointF(2, 14), QPointF(14, 2));
    break;
  }
}

} // namespace

void PaintSwatch(QPainter& painter, const QRect& rect, uint32_t colorRef) {
  painter.fillRect(rect, Qt::black);
  painter.fillRect(rect.adjusted(1, 1, -1, -1), FromColorRef(colorRef));
}

QPixmap LayerIcon(int index) {
  QPixmap icon(kLayerIconSize, kLayerIconSize);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawLayerIcon(painter, index, index % 2 == 1);
  return icon;
}

void PaintColorEntry(QPainter& painter, QRect rect, int position, bool selected, const QPalette& palette,
                     bool buttonFace) {
  const QColor back = selected ? palette.color(QPalette::Highlight)
                               : palette.color(buttonFace ? QPalette::Button : QPalette::Base);
  const QColor ink = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  painter.fillRect(rect, back);
  rect.adjust(1, 1, -1, -1);
  if (position == 0 || position == 1) {
    DrawText(painter, rect, ink, QString::fromStdString(GetAppMessage(position == 0 ? kMsgByLayer : kMsgByBlock)));
    return;
  }
  if (position < 2 || position > 256) return;
  PaintSwatch(painter, rect, Autrel::ACADColorTable[position - 1]);
}

void PaintLayerEntry(QPainter& painter, QRect rect, int position, bool selected, bool enabled,
                     const QPalette& palette, VantorLib::IVantorLayers* layers) {
  painter.fillRect(rect, palette.color(QPalette::Base));
  if (layers == nullptr || position < 0) return;
  VantorLib::VantorLayerSettings layer{};
  layer.size = sizeof layer;
  if (layers->GetLayer(static_cast<uint32_t>(position), &layer) != Fundal::kOk) return;
  const QRect icons(rect.left(), rect.top(), 4 * kLayerIconSize, rect.height());
  const int picks[] = {(layer.flags & VantorLib::kLayerVisible) != 0 ? 1 : 0,
                       (layer.flags & VantorLib::kLayerLocked) != 0 ? 5 : 4,
                       (layer.flags & VantorLib::kLayerPrintable) != 0 ? 7 : 6};
  for (int i = 0; i < 3; ++i) {
    const QPixmap icon = LayerIcon(picks[i]);
    const QPoint at(icons.left() + i * kLayerIconSize, rect.top() + 1);
    if (enabled) painter.drawPixmap(at, icon);
    else painter.drawPixmap(at, QIcon(icon).pixmap(icon.size(), QIcon::Disabled));
  }
  const int offset = (rect.height() - kLayerIconSize) / 2;
  const QRect cell(icons.left() + 3 * kLayerIconSize, rect.top() + offset, kLayerIconSize, kLayerIconSize);
  PaintSwatch(painter, cell.adjusted(2, 2, -2, -2), layer.color);
  QRect text(icons.right() + 1, rect.top(), rect.right() - icons.right(), rect.height());
  const QColor back = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
  const QColor ink = selected ? palette.color(QPalette::HighlightedText)
                     : enabled ? palette.color(QPalette::Text)
                               : palette.color(QPalette::Disabled, QPalette::Text);
  painter.fillRect(text, back);
  text.adjust(2, 0, -2, 0);
  DrawText(painter, text, ink, QString::fromLocal8Bit(layer.name, static_cast<int>(strnlen(layer.name, sizeof layer.name))));
}

void InstallObjPropsPainters(QComboBox& colors, QComboBox& layers) {
  Install(colors, /*layerList=*/false);
  Install(layers, /*layerList=*/true);
}

} // namespace Vantor
