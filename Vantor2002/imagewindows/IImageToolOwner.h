// The tool owner as both image windows see it: the tool manager's owner services plus what the
// window itself needs to ask (cursor, snap results, the state of "_select", the selection box).
#pragma once

#include <cmath>
#include <cstdint>

#include "Gestra/IToolManagerOwner.h"
#include "Gestra/ToolRecords.h"

namespace Vantor {

// How a point of a finished tool was given: clicked, or typed in the image's pixels or in world
// coordinates. An edit is carried out in the frame its points were typed in.
enum class TPointFrame : uint8_t { Clicked, TypedPixels, TypedWorld };

// The factor a scale takes from its tool: the tool's own `toolFactor` (the distance of its second point
// from its base in world coordinates, the point clicked or typed at the real prompt), or for a factor
// typed at the pixel prompt (`frame`, the second point's) that distance in pixels, which scales the
// pixels.
inline double ScaleFactor(double toolFactor, const Gestra::ToolEventCoords& base,
                          const Gestra::ToolEventCoords& second, TPointFrame frame) {
  if (frame != TPointFrame::TypedPixels) return toolFactor;
  return std::hypot(second.logic.x - base.logic.x, second.logic.y - base.logic.y);
}

// What an image window asks of its tool owner besides the tool manager's owner services.
class IImageToolOwner : public Gestra::IToolManagerOwner {
public:
  // Sets the paint box's cursor from the active tool.
  virtual void UpdateToolCursor() = 0;
  // Drops the object-snap tool's and the grip mover's held results.
  virtual void ResetSnapResults() = 0;
  // Whether "_select" is the active tool, and whether it is suspended under another.
  virtual bool SelectToolActive() = 0;
  virtual bool SelectToolSuspended() = 0;
  virtual bool HasSuspendedTool() = 0;
  // True when a suspended tool was taken up again.
  virtual bool ResumeSuspendedTool() = 0;
  // The selection box of a running "_select" drag. BlinkSelectionBox erases it in the colours it was
  // drawn in, switches them and draws it again: the owner holds the one colour phase, because a new
  // box starts in the first colours and erasing in others would leave a ghost.
  virtual bool HasSelectionBox() = 0;
  virtual void BlinkSelectionBox() = 0;
  // A typed point fed as a click: where the user typed it, so neither the snap marked at the mouse
  // moves it nor the minimum track that keeps a shaky mouse from making degenerate figures refuses
  // it. RouteEvent's answer.
  virtual int32_t RouteTypedClick(Gestra::ToolEventHdr* event) { return RouteEvent(event); }
  // The point of a typed click about to be routed, and whether it was typed in world coordinates:
  // remembered for FrameOf.
  virtual void NoteTypedPoint(const Gestra::ToolEventCoords& /*point*/, bool /*inWorld*/) {}
  // How a point a tool reports was given: typed (as NoteTypedPoint was told of it, among the last few
  // typed) or else clicked.
  virtual TPointFrame FrameOf(const Gestra::ToolEventCoords& /*point*/) { return TPointFrame::Clicked; }
  // The press `press` starts the tool `toolName` as a move by the mouse: the tool takes the press at
  // once, the rest of the drag only once the mouse has travelled the platform's drag distance from the
  // press; a release before that ends the tool with nothing moved. The tool's or RouteEvent's answer.
  virtual int32_t StartMouseDrag(const char* toolName, Gestra::ToolEventMouseClick& press) {
    const int32_t code = SelectToolByName(toolName);
    return code != 0 ? code : RouteEvent(&press.hdr);
  }
  // True when the tool `toolName` works on the selected entities and none is selected.
  virtual bool SelectionMissingFor(const char* /*toolName*/) { return false; }
};

} // namespace Vantor
