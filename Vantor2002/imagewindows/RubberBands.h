// The rubber bands and previews an image window's tools ask for while they collect points: each
// draw request is drawn by one handler of its kind. Direct kinds draw onto the paint box's front
// image in exclusive-or mode (the text outline in "not" mode), so the same request drawn twice leaves
// the picture as it was; the selection previews (90, 120 to 123) go into the window's tool preview
// and secondary display list 1.
//
// Image points become window pixels through the window's zoomer and scroll position, truncated, after
// every figure is cut in doubles to the window and a pen around it: a band from a point far off draws
// what the window shows of it, in its direction, at the window's cost.
// The common pen is dotted white, one pixel wide, exclusive-or, on an opaque background of 0x808080:
// as on the system the windows come from, a solid brush gives the background colour, so the dots
// invert the picture and the gaps flip its high bits.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "Gestra/ToolRecords.h"

namespace Gestra {
class ITool;
}
namespace Penvale {
struct ToolDrawSpline;
struct ToolTextFontSettings;
} // namespace Penvale

namespace Vantor {

class TBaseImageForm;

// The running selection box of "_select", kept by the tool owner so that the window's idle handler
// can make it blink: the last box request (empty: none), its colour phase (0 white on black, 1 black
// on white) and when it was last drawn (the window clock's time in days).
struct TSelectionBoxState {
  std::vector<uint8_t> request;
  int32_t colorPhase = 0;
  double drawnAt = 0;
  // Forgets the stored box (phase back to 0).
  void Forget() {
    request.clear();
    colorPhase = 0;
  }
};

// Request kind 21: a rectangle in a colour of its own, no tool of the library sends it.
inline constexpr uint32_t kToolDrawColorRect = 21;
// Request kind 200: drawn as nothing.
inline constexpr uint32_t kToolDrawNothing = 200;
// Flags bit 1 of kind 21: filled.
inline constexpr uint32_t kColorRectFilled = 2;

#pragma pack(push, 4)
struct ToolDrawColorRect {
  Gestra::ToolDrawRequestHdr hdr;
  Gestra::ToolEventCoords p1;
  Gestra::ToolEventCoords p2;
  uint32_t color; // 0x00BBGGRR
  uint32_t flags; // kToolDrawFlagDraw, kColorRectFilled
};
#pragma pack(pop)
static_assert(sizeof(ToolDrawColorRect) == 132);

// How a window draws two of the kinds: the rectified window's lines may be thick (flags bit 1) and
// its grip drag of a segment's middle shows the moved segment; the source window draws every line
// with the dotted pen and every grip as lines to its neighbours.
enum class TBandStyle : uint8_t { Full, Plain };

// Draws `request` (kinds 0, 10, 20, 21, 30, 31, 40, 50, 90, 120 to 123, 200, 300, 400, 500) for
// `tool` (not read); kind 0 keeps its copy and the time in `box` and draws in the box's colour phase.
// Answers 0; 1 for another kind; 10 for a null request or one shorter than its kind's record; 2 for
// three points with no circle through them (31, 40), a window without draw target (previews) or
// drawing (300), or a spline of fewer than two points; the drawing's code when the grip's entity
// or handle cannot be read. Flags bit 0 clear draws nothing (kind 0 and the previews ignore it).
int32_t HandleRubberBand(TBaseImageForm& window, TSelectionBoxState& box, Gestra::ITool* tool,
                         Gestra::ToolDrawRequestHdr* request, TBandStyle style = TBandStyle::Full);

// The blink: draws the stored box once in its current colour phase (a second call erases it).
// Nothing without a stored box.
void DrawStoredSelectionBox(TBaseImageForm& window, TSelectionBoxState& box);

// -- The parts the handlers are made of -----------------------------------------------------------
// Half the length of the centre cross of a circle of device radius `radius`: a tenth of it, kept
// between 1 and 8 and rounded down.
int32_t CentreCrossHalfLength(double radius);

// The font of a text band: height -(size in points x zoom x dpi / 72) truncated (the record holds
// tenths of a point), dpi raised to 10, escapement (pi - angleRad) in degrees x -10 truncated, weight
// 700 with the bold flag, italic and underline from their flags, the face cut to 31 characters.
GdiCanvas::TFontSpec TextBandFont(const Penvale::ToolTextFontSettings& font, double angleRad, double zoom,
                                  uint32_t dpi);

// The image points of a spline band: the open B-spline of degree 3 at 32 samples per span through
// the request's vertices and its current position. kFailed for fewer than two points; kOutOfMemory.
int32_t SplineBandPoints(const Penvale::ToolDrawSpline& request, std::vector<Fundal::T_POINT3D>& out);

} // namespace Vantor
