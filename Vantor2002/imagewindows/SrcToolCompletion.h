// What a finished tool cycle of a source-image window makes: the optical axis, a vanishing line or a
// control point of the photograph with its entity (in its class colour from the start), a
// construction line, a move or copy of the selection, a grip drag, a selection change, a zoom or a
// crop. The photograph's world points are its image points: moves shift image points only, and a
// control point's X and Y follow its photo point.
#pragma once

#include <cstdint>

#include "Gestra/ToolRecords.h"

namespace Gestra {
class ITool;
}

namespace Vantor {

class TSourceImageForm;

// An action-done notification (code 3) of `tool`; the command states are marked dirty whatever the
// handler answered. Answers as the tool manager reads an action's answer (0 or 1 go on, 2 and above
// refuse), 10 for a record shorter than the tool's payload, 1 for a tool without a completion.
int32_t SrcToolActionDone(TSourceImageForm& window, Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification);

} // namespace Vantor
