// The main window's answer to a choice on the object-property and text toolbars: the active image
// window's current block takes the chosen value (no refresh: the controls already show it) and the
// window is told by the matching command.
#pragma once

#include <cstdint>

namespace Vantor {

class TDKGUIMainForm;

// Handles 1601-1608 and 1618-1621: true when `cmdId` is one of them (also when no image window is
// active, which leaves everything as it is).
bool ProcessObjPropsClick(TDKGUIMainForm& form, uint16_t cmdId);

} // namespace Vantor
