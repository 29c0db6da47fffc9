// What each control of a dialog showed when the dialog filled it. A control shows a stored value as
// far as it can: a line edit to its decimals, a slider of hundredths a weight of 0.375 as 37, a list a
// count between its items on the item below. OK keeps the stored value wherever its control still
// shows what it was filled with, so that an OK that changed another control, or nothing, changes
// nothing else.
#pragma once

#include "shell/TypedNumbers.h"

#include <QString>
#include <map>

class QWidget;

namespace Vantor {

class TShownControls {
public:
  // Remembers what `control` shows now: a line edit's or a spin box's text, a slider's position, a
  // list's item and text. Any other control is remembered as showing nothing, and so as left as shown.
  void Remember(const QWidget& control);
  // Whether `control` still shows what Remember saw (false for a control never remembered).
  bool Unedited(const QWidget& control) const;
  // Whether OK keeps `stored` for `control` without reading it: the control shows what it was filled
  // with and the value lies in `range` (a value the control would refuse, or cannot show, is read
  // from what it shows).
  bool KeepsShown(const QWidget& control, double stored, const TNumberRange& range) const;

private:
  std::map<const QWidget*, QString> shown_;
};

} // namespace Vantor
