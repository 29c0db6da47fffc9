#include "dialogs/TShownControls.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

namespace Vantor {

namespace {

// What `control` shows, as one text: a list's item as its position and its text, since the same text
// may stand at two positions.
QString ShownState(const QWidget& control) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit->text();
  if (const auto* box = qobject_cast<const QAbstractSpinBox*>(&control)) return box->text();
  if (const auto* slider = qobject_cast<const QAbstractSlider*>(&control)) return QString::number(slider->value());
  if (const auto* list = qobject_cast<const QComboBox*>(&control))
    return QString::number(list->currentIndex()) + QLatin1Char('\n') + list->currentText();
  return {};
}

} // namespace

void TShownControls::Remember(const QWidget& control) { shown_[&control] = ShownState(control); }

bool TShownControls::Unedited(const QWidget& control) const {
  const auto shown = shown_.find(&control);
  return shown != shown_.end() && shown->second == ShownState(control);
}

bool TShownControls::KeepsShown(const QWidget& control, double stored, const TNumberRange& range) const {
  return Unedited(control) && stored >= range.least && stored <= range.most;
}

} // namespace Vantor
