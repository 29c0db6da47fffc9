// The finished tool cycles both image windows handle alike: the selection by box and by pick, the
// three zoom tools and the crop rectangle. `W` is the window (TRectifiedImageForm, TSourceImageForm);
// it supplies its drawing, its tool owner, HandleSelectionChange and CropImage.
#pragma once

#include <cstdint>

#include "Gestra/ToolRecords.h"

namespace Vantor {

class IImageToolOwner;
class TBaseImageForm;

// The window's refresh after its records changed: the display list rebuilt when there is one, the
// paint box invalidated, the selection shown to the rest of the program.
template <class W>
void RefreshWindow(W& window);

// "_select" finished a box (pick flag 0): its entities join the selection, or leave it when Shift was
// held at the release. Answers 0 when the selection changed, 1 when not (also for a pick).
template <class W>
int32_t SelectByBox(W& window, const Gestra::ToolNotificationHdr& hdr);

// "_select" picked (pick flag set): the entity under the press joins the selection (leaves it with
// Shift). A press held on an entity of an unchanged selection turns into "_dragmove". Answers 0 when
// the selection changed, 1 when not.
template <class W>
int32_t SelectByPick(W& window, const Gestra::ToolNotificationHdr& hdr);

// Whether a finished drag copies: "_dragcopy" ends it, or anything but "_dragmove" is active. Without a
// tool manager to ask, a move, which loses nothing.
bool DragCopies(IImageToolOwner* tools);

// The zoom tools' points: zoom in or out at the point, or to the window.
int32_t ZoomInByTool(TBaseImageForm& window, const Gestra::ToolNotificationHdr& hdr);
int32_t ZoomOutByTool(TBaseImageForm& window, const Gestra::ToolNotificationHdr& hdr);
int32_t ZoomWindowByTool(TBaseImageForm& window, const Gestra::ToolNotificationHdr& hdr);

// The crop rectangle in whole pixels from the top, into the window's CropImage. Answers 0.
template <class W>
int32_t CropByTool(W& window, const Gestra::ToolNotificationHdr& hdr);

} // namespace Vantor
