// What a finished tool cycle of a rectified-image window makes: a project vector with its entity, a
// control point or measure, a selection change, a zoom, a crop of the raster, a new default Z or
// elevation; and the selection tool's pick feedback, which changes the selection while the button is
// still down.
#pragma once

#include <cstdint>

#include "Gestra/ToolRecords.h"

namespace Gestra {
class ITool;
}

namespace Vantor {

class TRectifiedImageForm;

// An action-done notification (code 3) of `tool`; answers as the tool manager reads an action's
// answer (0 or 1 go on, 2 and above refuse), 10 for a record shorter than the tool's payload.
int32_t RctfdToolActionDone(TRectifiedImageForm& window, Gestra::ITool* tool,
                            Gestra::ToolNotificationHdr* notification);

// A feedback notification (codes 4 and 5) of "_select".
int32_t RctfdSelectPickFeedback(TRectifiedImageForm& window, Gestra::ITool* tool,
                                Gestra::ToolNotificationHdr* notification);

} // namespace Vantor
