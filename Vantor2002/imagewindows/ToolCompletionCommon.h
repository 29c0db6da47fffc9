// The finished tool cycles both image windows handle alike: the selection by box and by pick, the
// three zoom tools, the grip drag and the crop rectangle. `W` is the window (TRectifiedImageForm, TSourceImageForm);
// it supplies its drawing, its tool owner, HandleSelectionChange and CropImage.
#pragma once

#include <cstdint>
#include <functional>

#include "Fundal/FundalTypes.h"
#include "Gestra/ToolRecords.h"

namespace Vantor {

class IImageToolOwner;
class ISelectionEditSite;
class TSelectionEdit;
class TBaseImageForm;

// A notification as the record its code and tool make it; the caller has checked its size.
template <class Record>
const Record& As(const Gestra::ToolNotificationHdr& hdr) {
  return *reinterpret_cast<const Record*>(&hdr);
}

// The window's refresh after its records changed: the display list rebuilt when there is one, the
// paint box invalidated, the selection shown to the rest of the program.
template <class W>
void RefreshWindow(W& window);

// "_select" finished a box (pick flag 0): its entities join the selection, or leave it when Shift was
// held at the release. Answers 0 when the selection changed, 1 when not (also for a pick).
template <class W>
int32_t SelectByBox(W& window, const Gestra::ToolNotificationHdr& hdr);

// "_select" picked (pick flag set): one entity under the press joins the selection (leaves it with
// Shift), the nearest and, among those within a screen pixel of it, the one drawn last; a press again at
// that place gives it back and takes the next one there (Planora's TCADPickCycle). A press held on an
// entity of an unchanged selection, or held after such a step (undone first), turns into "_dragmove".
// Answers 0 when the selection changed or the press is on a selected entity, 1 when not: the tool then
// opens a selection window.
template <class W>
int32_t SelectByPick(W& window, const Gestra::ToolNotificationHdr& hdr);

// Whether a finished drag copies: "_dragcopy" ends it, or anything but "_dragmove" is active. Without a
// tool manager to ask, a move, which loses nothing.
bool DragCopies(IImageToolOwner* tools);

// A control point of `image` (a rectified image or a photograph) under an edit of the selection: its photo
// point takes the edit; its X and Y, what the survey measured, stay, but on a georeferenced image
// (`georeference` given) an edit other than a grip drag moves them by the georeference's travel of the
// photo point (ObjectPointAfterEdit); Z stays. Without `copy` the record is stored back; with it the
// changed record is added as a new point (id -1, a code from message `prefixMessage`) and `show` makes
// its entity, the point deleted again when that fails. Answers the first failing call.
template <class Image, class Point>
int32_t EditControlPoint(Image& image, uint32_t id, const TSelectionEdit& edit, bool copy, uint32_t prefixMessage,
                         const std::function<Fundal::T_POINT2D(const Fundal::T_POINT2D&)>* georeference,
                         const std::function<int32_t(const Point&)>& show);
// Whether the control point EditControlPoint would store for `edit` is one a project holds (UsableRecord);
// nothing changes. True for a point not found.
template <class Image, class Point>
bool ControlPointEditUsable(Image& image, uint32_t id, const TSelectionEdit& edit,
                            const std::function<Fundal::T_POINT2D(const Fundal::T_POINT2D&)>* georeference);

// Whether a new control point may go at `at` (image pixels, centres at whole numbers) of `image`: yes
// when no control point of the image lies on that pixel; else the user is asked, with the pixel and
// the code of the point there, and decides.
template <class Image, class Point>
bool ControlPointPixelAccepted(Image& image, const Fundal::T_POINT2D& at);

// A tool cycle's answer, said on the command line where it is a failure the handler has not said:
// memory running out. Answers `result`.
int32_t SayToolFailure(int32_t result);
// An edit of the selection refused (EditSelection's and OffsetSelection's kEditPastLimit and
// kEditNoImagePoint), said on the command line with its true reason: past the largest coordinate a
// project holds (kMsgEditPastLimit), or a world point without a pixel (kMsgEditNoPixel). Any other code
// says nothing. Answers whether it was a refusal.
bool SayEditRefusal(int32_t code);

// The zoom tools' points: zoom in or out at the point, or to the window.
int32_t ZoomInByTool(TBaseImageForm& window, const Gestra::ToolNotificationHdr& hdr);
int32_t ZoomOutByTool(TBaseImageForm& window, const Gestra::ToolNotificationHdr& hdr);
int32_t ZoomWindowByTool(TBaseImageForm& window, const Gestra::ToolNotificationHdr& hdr);

// "_handlemover" dropped a grip of the entity it names (MoveGrip through `site`, the window's edit site):
// the entity is shown anew; a drop that would leave its figure without size, within the window's screen
// pixel, is refused with the application message kMsgGripLeavesNoSize on the command line, one that
// would take it past what a project holds, or put a corner rebuilt in the world where the map has no
// pixel, as SayEditRefusal says it, and changes nothing. Answers 0.
template <class W>
int32_t MoveGripOfSelection(W& window, ISelectionEditSite& site, const Gestra::ToolNotificationHdr& hdr);

// The crop rectangle in whole pixels from the top, into the window's CropImage. Answers 0.
template <class W>
int32_t CropByTool(W& window, const Gestra::ToolNotificationHdr& hdr);

} // namespace Vantor
