// What both image-window draw targets share: the segment counts of crosses, circles and arcs, the
// text height and font rules, the recording of figures into a display list and their drawing on a
// canvas, and the display-list group of one entity.
//
// Device points are doubles until they are recorded or drawn; they then become int32 by truncation
// toward zero (the display list's and the canvas's frame). A point that is not finite cannot be
// drawn: the operations that meet one answer kFailed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Stripel/HatchRecords.h"

namespace GdiCanvas {
class TGdiCanvas;
struct TFontSpec;
} // namespace GdiCanvas
namespace Pictal {
struct GfxDrawTargetText2PFontSettings;
}
namespace Stripel {
class IHatchRegistry;
}
namespace Trigal {
struct TArcSpan;
}
namespace Vistara {
class IDisplayList;
struct DLFontDef;
} // namespace Vistara

namespace Vantor {

// -- Counts -------------------------------------------------------------------------------------------
// Half size of a point's cross in device pixels: ceil(4 x zoom), at least 0.
int32_t CrossHalfSize(double zoom);
// Segments of a recorded circle of device radius `deviceRadius` (below 1 counts as 1): the count
// whose chords stay within 0.4 pixel of the circle, trunc(4 pi / acos(1 - 0.8 / R)).
int32_t ListCircleSegments(double deviceRadius);
// Segments of a circle drawn on a canvas: trunc((R + 8) / 2).
int32_t CanvasCircleSegments(double deviceRadius);
// Segments of a recorded arc: max(7, trunc((|sweep| x R / (6 pi) + 5) x zoom)) with R in entity
// units, but never more than max(7, ceil(ListCircleSegments(deviceRadius) x |sweep| / 2 pi)): the
// plain count grows with R x zoom and would record tens of thousands of segments at high zoom, where
// the circle's rule already keeps the chords within 0.4 pixel.
int32_t ListArcSegments(double sweepRad, double radius, double zoom, double deviceRadius);

// -- Texts --------------------------------------------------------------------------------------------
// The font height in device pixels before truncation, from the settings' height and unit (flags bits
// 0-1: 0 tenths of millimetres, 1 image pixels, 2 tenths of points, 3 nothing) at `zoom` and the
// image's vertical resolution `dpi` (raised to 10). kText2PTenthsOfDrawingUnits makes units 0 and 2
// tenths of image pixels.
double TextHeight(const Pictal::GfxDrawTargetText2PFontSettings& font, double zoom, uint32_t dpi);
// -trunc(height) within int16 (a recorded text keeps a 16-bit height).
int16_t RecordedTextHeight(double height);
// The settings' style bits 2-10 as the display list's font flags 0-8.
uint16_t DLFontFlagsOf(uint32_t settingsFlags);
// Face (at most 31 characters), height and flags of the recorded font.
Vistara::DLFontDef DLFontOf(const Pictal::GfxDrawTargetText2PFontSettings& font, int16_t height);
// The canvas font of a recorded font: its face (up to 32 characters), height, weight 700 when bold,
// italic, underline, and `escapement` in tenths of a degree.
GdiCanvas::TFontSpec CanvasFontOf(const Vistara::DLFontDef& font, int32_t escapement);
// The text's direction in radians from the entity points: atan2 of p1 - p2, +-pi/2 when the x
// difference is 0 (the sign of the y difference).
double TextAngle(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2);

// -- Line styles --------------------------------------------------------------------------------------
// "CONTINUOUS" 0, "DASHED" 1, "DOTTED" 2, "DASH-DOT" 3, "DASH-DOT-DOT" 4 compared without regard to
// case; any other name (null included) 0.
uint32_t LineStyleCode(const char* name);

// -- Device points ------------------------------------------------------------------------------------
// The truncated point, clamped to the int32 range; false (and nothing written) when not finite.
bool ToDevicePixel(const Fundal::T_POINT2D& p, Fundal::T_IPOINT2D* out);

// -- Cutting figures to what can be seen --------------------------------------------------------------
// A target draws into its reach (ZoomedFrame.h): what it can show and some room around it. Figures are
// cut to the reach in doubles before their points become integers, so that no integer of the drawing
// overflows and nothing walks further than the view, however large the figure or far its points.

// Draws each run of the polyline of device points that lies in `reach` with `draw` (its points
// truncated as ToDevicePixel does): a polyline wholly in the reach is one run of all its points, as it
// stands; one that leaves it and comes back is a run for each stretch inside, from where it enters to
// where it leaves. A point that is not finite: kFailed with nothing drawn. Else kOk, or the first
// failing answer of `draw`.
using TDrawRun = std::function<int32_t(const Fundal::T_IPOINT2D* points, std::size_t count)>;
int32_t DrawRunsInReach(const Fundal::T_POINT2D* points, std::size_t count, const Fundal::T_RECT2D& reach,
                        const TDrawRun& draw);
// The figure as it stands where it needs no cut: true, and `out` (room for `count`) gets its points
// truncated as ToDevicePixel does, where every point is finite and lies in `reach`; else false, `out`
// as it was. What a figure of up to kFewPoints points (a line, a segment of a polyline) is drawn from
// without DrawRunsInReach, on the stack.
inline constexpr std::size_t kFewPoints = 16;
bool PixelsInReach(const Fundal::T_POINT2D* points, std::size_t count, const Fundal::T_RECT2D& reach,
                   Fundal::T_IPOINT2D* out);

// The angle between the points of a walk around a circle or arc, by the counts above but not bound by
// the integers: a circle too large to count in 32 bits still walks in chords its rule allows.
double ListCircleStep(double deviceRadius);
double ListArcStep(double sweepRad, double radius, double zoom, double deviceRadius);
double CanvasCircleStep(double deviceRadius);

// A stretch of an arc walks its ends and the multiples of its step between them, at most this many steps:
// a longer one (no stretch in any reach is) walks in this many equal steps.
inline constexpr std::size_t kMaxStretchSteps = std::size_t{1} << 16;
// The offsets a walk of `span` visits, in order.
void StretchOffsets(const Trigal::TArcSpan& span, double step, std::vector<double>& out);

// A text's two device points made fit for the integers, or false when the text cannot reach into
// `reach`: its anchor (the first point, the midpoint or the second, by the alignment 0, 1, 2) lying
// farther outside than the longest text there is. Points farther apart than that are brought together
// along their line, the anchor staying: what is drawn of the text is its anchor and its direction.
inline constexpr double kTextReach = 16777216; // 2^24: 128 characters of the largest font
bool TextPointsInReach(Fundal::T_POINT2D& p1, Fundal::T_POINT2D& p2, uint32_t alignment,
                       const Fundal::T_RECT2D& reach);

// The device points of a hatch's paths made fit for the integers: a path wholly in `reach` stays as it
// is; a polygon path reaching out of it is cut to it, and a circle path (a centre and a point on the
// circle) reaching out of it becomes the polygon of its disk's part in the reach, walked by
// ListCircleStep and turning as the hatching takes a circle; inside the reach every point keeps its
// place inside or outside each path. A path with nothing in the reach keeps one point, so the paths keep
// their count. Paths with arcs, or circles and vertices mixed, are kept as they are.
void HatchPathsInReach(std::vector<Stripel::HatchFigurePt>& points, const Fundal::T_RECT2D& reach);

// -- Recording ----------------------------------------------------------------------------------------
// Pen up, move to the first point, pen down, move to each further point. The first failing answer.
int32_t RecordFigure(Vistara::IDisplayList& list, const Fundal::T_IPOINT2D* points, std::size_t count);
// The two strokes of a cross of half size n: (x - n, y) to (x + n + 1, y), (x, y - n) to (x, y + n + 1).
int32_t RecordCross(Vistara::IDisplayList& list, const Fundal::T_IPOINT2D& at, int32_t n);
// Opens a group for `entity` (an ICADEntity) with flags bit 0 and, once it is made, writes its block
// handle and op index into the entity's application data 1 and 2. The kernel's answer.
int32_t BeginEntityGroup(Vistara::IDisplayList& list, void* entity, uint32_t flags);
int32_t EndEntityGroup(Vistara::IDisplayList& list, void* entity);

// -- Canvas -------------------------------------------------------------------------------------------
// Move to the first point and line to the others in the canvas's current pen.
void CanvasFigure(GdiCanvas::TGdiCanvas& canvas, const Fundal::T_IPOINT2D* points, std::size_t count);
void CanvasCross(GdiCanvas::TGdiCanvas& canvas, const Fundal::T_IPOINT2D& at, int32_t n);

// A hatch to draw on a canvas: pattern, fill rule, scale in device pixels, angle counter-clockwise as
// seen on the device, the figure's device points (y down), and the canvas's reach: the hatch lines are
// laid only there.
struct THatchOnCanvas {
  Stripel::HatchID_Dummy* pattern = nullptr;
  uint32_t fillMode = 0;
  double scale = 1;
  double angleRad = 0;
  std::vector<Stripel::HatchFigurePt> points;
  Fundal::T_RECT2D reach{};
};
// Hatches the figure through the registry, every segment and dot in the canvas's current pen; as the
// display list replays a hatch, a pattern finer than a pixel fills the figure solid. The registry's
// answer (kOk for fewer than two points).
int32_t HatchOnCanvas(Stripel::IHatchRegistry& registry, GdiCanvas::TGdiCanvas& canvas, const THatchOnCanvas& hatch);

} // namespace Vantor
