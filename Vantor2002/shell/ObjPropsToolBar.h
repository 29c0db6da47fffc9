// The main window's answer to a choice on the object-property and text toolbars: the active image
// window's current block takes the chosen value (no refresh: the controls already show it) and the
// window is told by the matching command.
#pragma once

#include <cstdint>
#include <string_view>

class QComboBox;

namespace Vantor {

class TDKGUIMainForm;

// The named line styles, positions 2 to 6 of the line-style list.
inline constexpr const char* kLineStyleNames[] = {"CONTINUOUS", "DASHED", "DOTTED", "DASH-DOT", "DASH-DOT-DOT"};
// The index of `name` among them, compared without regard to case, or -1.
int LineStyleIndex(std::string_view name);

// Shows a text height in tenths of a point ("10.5") in the text toolbar's size field: on its entry,
// else (position -1) typed in a field that takes typing.
void ShowTextHeight(QComboBox& sizes, int32_t heightTenths);

// Handles 1601-1608 and 1618-1621: true when `cmdId` is one of them (also when no image window is
// active, which leaves everything as it is).
bool ProcessObjPropsClick(TDKGUIMainForm& form, uint16_t cmdId);

} // namespace Vantor
