/*
 * Draws figures, texts, hatches and handles over a rectified image, either recorded in a display
 * list or put straight on a canvas; the shared parameters decide which on each call. A point in
 * space goes through the inverse transform to drawing coordinates, then through the zoomer or a
 * page's map to the device, and ToDevice runs that chain. Figures are cut to the reach, the device
 * area worth drawing, before they are rounded to integer pixels. Colour, width and line style
 * persist between calls and affect what is drawn afterwards. A hatch has to come as BeginHatch,
 * its vertices, then EndHatch.
 */
#include "imagewindows/IRctfdImgDrawTargetImp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>
#include <utility>

#include <QSize>

#include "Fundal/ResultCodes.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxZoomer.h"
#include "Pixora/IBaseImage.h"
#include "Trigal/TrxCircle2D.h"
#include "Trigal/TrxViewClip2D.h"
#include "imagewindows/DrawTargetShapes.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/AppHatchRegistry.h"

namespace Vantor {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOutOfMemory;
using Fundal::kOk;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;
using GdiCanvas::TGdiCanvas;

// Identity is the address of this member, which CastTo compares; the text plays no part in the
// match.
const char* const IRctfdImgDrawTargetImp::ClassID = "IRctfdImgDrawTargetImp";

namespace {

// The draw mode is the low three bits of a figure's flags and is compared as a number, so
// highlighting is mode 1 exactly: flags ending in binary 011 are mode 3 and draw normally.
constexpr uint32_t kDrawModeMask = 0x7;
constexpr uint32_t kDrawHighlighted = 1;
// Asks CanvasText to leave out the plain line it otherwise draws where a text is too small to
// read.
constexpr uint32_t kTextNoLineInPlace = 1u << 28;
// A COLORREF keeps blue in the high byte and red in the low one, the reverse of the usual RGB
// notation: 0xFF0000 is blue, 0x00FFFF yellow and 0x0000FF red.
constexpr GdiCanvas::COLORREF kHandleBlue = 0xFF0000;
constexpr GdiCanvas::COLORREF kHandleYellow = 0x00FFFF;
constexpr GdiCanvas::COLORREF kTextBoxRed = 0x0000FF;
constexpr int32_t kHighlightWidth = 2;
constexpr int32_t kSmallestFont = 3;

// The canvas pen width of a kept line width (negative widths are points: drawn as their size).
int32_t CanvasWidth(int32_t width) { return static_cast<int32_t>(std::min<int64_t>(std::llabs(width), 32767)); }

// Restores copy mode when a canvas operation ends, however it ends.
struct TCopyModeAfter {
  TGdiCanvas& canvas;
  ~TCopyModeAfter() { canvas.SetPenMode(GdiCanvas::TPenMode::Copy); }
};

} // namespace

// Only the pointer is kept and its fields are read anew by each operation, so the parameters have
// to outlive the target, and a changed canvas, list or zoomer takes effect at the next call.
IRctfdImgDrawTargetImp::IRctfdImgDrawTargetImp(const TRctfdImgDrawTargetParms* parms) : parms_(parms) {}

void* IRctfdImgDrawTargetImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return TImageWindowDrawTarget::CastTo(classId);
}

// -- Helpers ------------------------------------------------------------------------------------------

Vistara::IDisplayList* IRctfdImgDrawTargetImp::List() const {
  // Null means there is no recording and the canvas is used. The drawing methods branch on this
  // answer, and a list takes precedence even when a canvas is set as well.
  if (parms_->displayList == nullptr) return nullptr;
  return static_cast<Vistara::IDisplayListImp*>(parms_->displayList);
}

const TPageFromImage* IRctfdImgDrawTargetImp::Page() const {
  // The list records zoomed points whatever else is set (its replay adds the window's origin), and a
  // paint box is a window.
  if (parms_->displayList != nullptr || parms_->paintBox != nullptr) return nullptr;
  // Non-null only when drawing to a page, with neither list nor paint box. Zoom, TextLook and the
  // device conversions all branch on it, so they agree about which map is in force.
  return parms_->page;
}

double IRctfdImgDrawTargetImp::Zoom() const {
  if (const TPageFromImage* page = Page()) return page->SymbolScale();
  double zoom = 1;
  if (parms_->zoomer != nullptr) parms_->zoomer->GetZoomFactor(&zoom);
  return zoom;
}

int16_t IRctfdImgDrawTargetImp::FontHeight(const Pictal::GfxDrawTargetText2PFontSettings& font, double zoom) const {
  uint32_t dpi = 0;
  // The dpi stays 0 without a raster image, and TextHeight is called with that.
  if (parms_->rasterImage != nullptr) parms_->rasterImage->GetVertDPI(&dpi);
  return RecordedTextHeight(TextHeight(font, zoom, dpi));
}

int32_t IRctfdImgDrawTargetImp::TextLook(const T_POINT2D& p1, const T_POINT2D& p2, TTextLook* out) {
  const TPageFromImage* page = Page();
  if (page == nullptr) {
    *out = {TextAngle(p1, p2), Zoom()};
    return kOk;
  }
  // A page whose axes differ in scale turns and squeezes the text's band as it does the photo under it.
  T_POINT2D d1{}, d2{};
  // The text's direction has to be taken in drawing coordinates, since the page's map works on
  // those; VectorOf then turns the vector as the page turns the image. The vector runs from the
  // second point to the first, and the angle is measured in that sense.
  if (const int32_t answer = ToDrawing(&p1, &d1); answer != kOk) return answer;
  if (const int32_t answer = ToDrawing(&p2, &d2); answer != kOk) return answer;
  const T_POINT2D along{d1.x - d2.x, d1.y - d2.y};
  *out = {TextAngle(page->VectorOf(along), {0, 0}), page->ScaleAcross(along)};
  return kOk;
}

T_POINT2D IRctfdImgDrawTargetImp::DeviceOffset() const {
  // A list records zoomed points (its replay adds the window's origin); a page has its own map.
  if (parms_->displayList == nullptr && parms_->paintBox != nullptr) return ZoomedOrigin(*parms_->paintBox);
  return {0, 0};
}

int32_t IRctfdImgDrawTargetImp::DeviceToDrawing(const T_POINT2D& device, T_POINT2D* drawing) {
  // Inverse of the last step of CvtDrawing2Device: the offset added there is taken off here before
  // the zoomer is undone. Both have to use the same DeviceOffset, or the corners GetText2PBox
  // returns would land beside the text when drawn again.
  if (const TPageFromImage* page = Page()) {
    *drawing = page->DrawingOf(device);
    return kOk;
  }
  if (parms_->zoomer == nullptr) return kFailed;
  const T_POINT2D offset = DeviceOffset();
  return ZoomedToDrawing(*parms_->zoomer, {device.x - offset.x, device.y - offset.y}, drawing);
}

int32_t IRctfdImgDrawTargetImp::ToDrawing(const T_POINT2D* in, T_POINT2D* out) {
  // Option 0 names the coordinates callers pass in: 0 is space, 1 is drawing coordinates and any
  // other value fails. The mode starts at 0, so space is assumed if GetOption leaves it untouched.
  int32_t mode = 0;
  GetOption(0, &mode);
  if (mode == 0) return CvtSpace2Drawing(in, out);
  if (mode != 1) return kFailed;
  *out = *in;
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::ToDevice(const T_POINT2D* in, T_POINT2D* out) {
  int32_t mode = 0;
  GetOption(0, &mode);
  const int32_t answer = mode == 0 ? CvtSpace2Device(in, out) : mode == 1 ? CvtDrawing2Device(in, out) : kFailed;
  if (answer != kOk) return answer;
  // A transform can answer kOk and still give an infinity or NaN. Stopping it here matters because
  // callers go on to round these values to integers, which is undefined for such numbers.
  return std::isfinite(out->x) && std::isfinite(out->y) ? kOk : kFailed;
}

int32_t IRctfdImgDrawTargetImp::ToPixel(const T_POINT2D* in, T_IPOINT2D* out) {
  T_POINT2D device{};
  if (const int32_t answer = ToDevice(in, &device); answer != kOk) return answer;
  ToDevicePixel(device, out);
  return kOk;
}

void IRctfdImgDrawTargetImp::PreparePen(TGdiCanvas& canvas, uint32_t flags, bool point) const {
  const bool highlighted = (flags & kDrawModeMask) == kDrawHighlighted;
  canvas.SetPenColor(color_);
  canvas.SetPenStyle(static_cast<GdiCanvas::TPenStyle>(canvasPenStyle_));
  // Highlighting overrides the kept width with 2 and point crosses use 0. Otherwise the sign is
  // dropped and the size capped: -5 gives 5, and 40000 gives 32767.
  canvas.SetPenWidth(highlighted ? kHighlightWidth : point ? 0 : CanvasWidth(lineWidth_));
  // Not mode inverts the pixels under the pen, so drawing the same highlight a second time
  // restores them. Print output is not redrawn that way, so it uses Copy.
  canvas.SetPenMode(highlighted && !Printing() ? GdiCanvas::TPenMode::Not : GdiCanvas::TPenMode::Copy);
}

int32_t IRctfdImgDrawTargetImp::DrawFigure(const T_IPOINT2D* points, std::size_t count, uint32_t flags) {
  // Flags are not recorded: highlighting affects the canvas branch only. The guard in that branch
  // is set up before PreparePen may switch to Not mode, so later drawing starts from Copy again.
  if (Vistara::IDisplayList* list = List()) return RecordFigure(*list, points, count);
  if (parms_->canvas == nullptr) return kFailed;
  TCopyModeAfter restore{*parms_->canvas};
  PreparePen(*parms_->canvas, flags, false);
  CanvasFigure(*parms_->canvas, points, count);
  return kOk;
}

T_RECT2D IRctfdImgDrawTargetImp::Reach(double around) const {
  // A list is limited by the zoomer's whole extent, not by the part now in view, and takes no
  // notice of the margin. A canvas is limited by its target size in pixels, widened by the margin.
  // With nothing to measure, the rectangle is all zeros.
  if (parms_->displayList != nullptr) return parms_->zoomer != nullptr ? ZoomedReach(*parms_->zoomer) : T_RECT2D{};
  if (parms_->canvas == nullptr) return {};
  const QSize size = parms_->canvas->TargetSize();
  return PixelsReach(size.width(), size.height(), around);
}

int32_t IRctfdImgDrawTargetImp::DrawInReach(const T_POINT2D* points, std::size_t count, uint32_t flags) {
  // Checked up front because a figure with no part in the reach never gets to DrawFigure, and a
  // missing target would then pass as success.
  if (List() == nullptr && parms_->canvas == nullptr) return kFailed;
  const T_RECT2D reach = Reach(kLineReach);
  // A figure wholly in the reach, as every figure is at zoom to extents, is drawn as it stands.
  T_IPOINT2D pixels[kFewPoints];
  // The short path needs both a small count, since the pixels go into a fixed array on the stack,
  // and all points in the reach. Otherwise the figure is split into runs, each drawn as a figure
  // of its own.
  if (count <= kFewPoints && PixelsInReach(points, count, reach, pixels)) return DrawFigure(pixels, count, flags);
  return DrawRunsInReach(points, count, reach,
                         [&](const T_IPOINT2D* run, std::size_t n) { return DrawFigure(run, n, flags); });
}

// Pen-up moves to the box's corners: a figure cut to the reach keeps in its group's box what of it lies
// there (a circle's inside, where its centre grip is drawn and picks look for it).
void IRctfdImgDrawTargetImp::WidenGroup(const T_RECT2D& figureBox) {
  Vistara::IDisplayList* list = List();
  // The box is cut to the reach first, so a huge circle does not stretch the group beyond the area
  // that can be drawn. If the two do not meet, the cut box is inverted and nothing is recorded.
  const T_RECT2D box = Trigal::RectMeet(figureBox, Reach());
  if (list == nullptr || !(box.xMin <= box.xMax && box.yMin <= box.yMax)) return;
  for (const T_POINT2D corner : {T_POINT2D{box.xMin, box.yMin}, T_POINT2D{box.xMax, box.yMax}}) {
    T_IPOINT2D pixel{};
    ToDevicePixel(corner, &pixel);
    list->PenUp();
    list->MoveTo(pixel.x, pixel.y);
  }
}

// -- Options and conversions ----------------------------------------------------------------------------

int32_t IRctfdImgDrawTargetImp::CvtSpace2Drawing(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  // The image's transform leads from drawing to space, so this direction applies the inverse.
  // Without a transform the two coordinate systems coincide and the point is copied.
  if (parms_->transform != nullptr) return parms_->transform->ApplyRotoTransInv(in, out);
  *out = *in;
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::CvtDrawing2Space(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  if (parms_->transform != nullptr) return parms_->transform->ApplyRotoTrans(in, out);
  *out = *in;
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::CvtDrawing2Device(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  if (const TPageFromImage* page = Page()) {
    *out = page->DeviceOf(*in);
    return kOk;
  }
  if (parms_->zoomer == nullptr) return kFailed;
  T_POINT2D zoomed{};
  if (const int32_t answer = DrawingToZoomed(*parms_->zoomer, *in, &zoomed); answer != kOk) return answer;
  const T_POINT2D offset = DeviceOffset();
  *out = {zoomed.x + offset.x, zoomed.y + offset.y};
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::CvtDevice2Drawing(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  // Unlike DeviceToDrawing, the window's origin is taken off here even when a list is set, because
  // the input is a position in the window and not one of the list's recorded points. With a paint
  // box origin of (10, 20), window point (110, 70) becomes zoomed point (100, 50).
  if (parms_->paintBox == nullptr) return DeviceToDrawing(*in, out);
  // A window point (a mouse position), also where the list records zoomed points.
  if (parms_->zoomer == nullptr) return kFailed;
  const T_POINT2D origin = ZoomedOrigin(*parms_->paintBox);
  return ZoomedToDrawing(*parms_->zoomer, {in->x - origin.x, in->y - origin.y}, out);
}

int32_t IRctfdImgDrawTargetImp::CvtSpace2Device(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  T_POINT2D drawing{};
  if (const int32_t answer = CvtSpace2Drawing(in, &drawing); answer != kOk) return answer;
  return CvtDrawing2Device(&drawing, out);
}

int32_t IRctfdImgDrawTargetImp::CvtDevice2Space(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  T_POINT2D drawing{};
  if (const int32_t answer = CvtDevice2Drawing(in, &drawing); answer != kOk) return answer;
  return CvtDrawing2Space(&drawing, out);
}

// -- Groups, colour, width ------------------------------------------------------------------------------

int32_t IRctfdImgDrawTargetImp::GetColor(uint32_t* color) {
  if (color == nullptr) return kInvalidArg;
  if (List() == nullptr) *color = color_;
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::SetColor(uint32_t color) {
  color_ = color;
  Vistara::IDisplayList* list = List();
  return list == nullptr ? kOk : list->PenColor(color);
}

int32_t IRctfdImgDrawTargetImp::GetLineWidth(int32_t* width) {
  if (width == nullptr) return kInvalidArg;
  *width = lineWidth_;
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::SetLineWidth(int32_t width) {
  // Width 0 is kept as -1, so GetLineWidth answers -1 afterwards and the canvas pen becomes 1
  // wide, while the list is given the 0 as passed.
  lineWidth_ = width == 0 ? -1 : width;
  Vistara::IDisplayList* list = List();
  return list == nullptr ? kOk : list->PenWidth(width);
}

// -- Figures --------------------------------------------------------------------------------------------

int32_t IRctfdImgDrawTargetImp::Point(const T_POINT2D* p, uint32_t flags) {
  if (p == nullptr) return kInvalidArg;
  T_POINT2D device{};
  if (const int32_t answer = ToDevice(p, &device); answer != kOk) return answer;
  // Tested before the reach, so that a missing target is reported even for a point that would not
  // be visible.
  if (List() == nullptr && parms_->canvas == nullptr) return kFailed;
  const int32_t n = CrossHalfSize(Zoom());
  // A cross is as far from its point as its half size: beyond that from the reach it cannot be seen.
  const T_RECT2D reach = Reach();
  // The far sides get one more than the half size so that the cross's last pixel counts. With half
  // size 3 at (100, 50), the box tested runs from (97, 47) to (104, 54).
  if (!Trigal::RectsMeet({device.x - n, device.y - n, device.x + n + 1, device.y + n + 1}, reach)) return kOk;
  T_IPOINT2D at{};
  ToDevicePixel(device, &at);
  if (Vistara::IDisplayList* list = List()) return RecordCross(*list, at, n);
  TCopyModeAfter restore{*parms_->canvas};
  PreparePen(*parms_->canvas, flags, true);
  CanvasCross(*parms_->canvas, at, n);
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::Line(const T_POINT2D* p1, const T_POINT2D* p2, uint32_t flags) {
  if (p1 == nullptr || p2 == nullptr) return kInvalidArg;
  T_POINT2D ends[2];
  if (const int32_t answer = ToDevice(p1, &ends[0]); answer != kOk) return answer;
  if (const int32_t answer = ToDevice(p2, &ends[1]); answer != kOk) return answer;
  return DrawInReach(ends, 2, flags);
}

int32_t IRctfdImgDrawTargetImp::DeviceRadius(const T_POINT2D& centre, double radius, double* out) {
  T_POINT2D c{}, corner{};
  // One diagonal step covers both axes, and dividing by the square root of 2 turns its length back
  // into a radius. Radius 10 at a uniform scale of 2 moves the corner by (20, 20), about 28.28
  // long, which gives 20. With unequal axis scales the result is a mean of the two, good enough
  // for choosing a step count.
  const T_POINT2D offCentre{centre.x + radius, centre.y + radius};
  if (const int32_t answer = ToDevice(&centre, &c); answer != kOk) return answer;
  if (const int32_t answer = ToDevice(&offCentre, &corner); answer != kOk) return answer;
  *out = std::hypot(corner.x - c.x, corner.y - c.y) / std::numbers::sqrt2;
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::WalkArc(const T_POINT2D& centre, double radius, double startRad, double sweepRad,
                                        int32_t n) {
  // Fills slots 0 to n-1 and leaves slot n to the caller, who closes the figure exactly: a circle
  // copies its first pixel, an arc converts its true end point. With n = 4 over a full turn, the
  // walk gives 0, 90, 180 and 270 degrees. The buffer is shared, so its contents last only until
  // the next walk.
  scratch_.resize(static_cast<std::size_t>(n) + 1);
  for (int32_t k = 0; k < n; ++k) {
    const double angle = startRad + sweepRad * k / n;
    const T_POINT2D p{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    if (const int32_t answer = ToPixel(&p, &scratch_[static_cast<std::size_t>(k)]); answer != kOk) return answer;
  }
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::DeviceArc(const T_POINT2D& centre, double radius, TDeviceArc* out) {
  T_POINT2D c{}, alongX{}, alongY{};
  // The images of the x and y radii are enough to describe the arc on the device as an ellipse, c
  // + u cos + v sin, even where the map rotates, mirrors or scales the axes differently.
  const T_POINT2D onX{centre.x + radius, centre.y}, onY{centre.x, centre.y + radius};
  if (const int32_t answer = ToDevice(&centre, &c); answer != kOk) return answer;
  if (const int32_t answer = ToDevice(&onX, &alongX); answer != kOk) return answer;
  if (const int32_t answer = ToDevice(&onY, &alongY); answer != kOk) return answer;
  *out = {centre, radius, c, {alongX.x - c.x, alongX.y - c.y}, {alongY.x - c.x, alongY.y - c.y}};
  return kOk;
}

bool IRctfdImgDrawTargetImp::ArcInReach(const TDeviceArc& arc, double startRad, double sweepRad, T_RECT2D& box) const {
  const T_RECT2D reach = Reach();
  // The whole ellipse is tried first, as it needs no angles. Only when that does not fit is the
  // box of the arc itself computed, so callers may read box only after a false answer.
  if (Trigal::RectInside(Trigal::EllipseBound(arc.c, arc.u, arc.v), reach)) return true;
  box = Trigal::ArcBox(arc.c, arc.u, arc.v, startRad, sweepRad);
  return Trigal::RectInside(box, reach);
}

// Only the stretches of the arc in the reach are walked, each in steps of at most `step` from where it
// comes in to where it goes out, its points converted one by one as the whole walk converts them; the
// arc's end at `last` (when given) is the end point exactly.
int32_t IRctfdImgDrawTargetImp::WalkStretches(const TDeviceArc& arc, double startRad, double sweepRad, double step,
                                              const T_POINT2D* last, uint32_t flags) {
  Trigal::TArcSpan spans[Trigal::kMaxArcSpans];
  const int count = Trigal::ArcSpansInRect(arc.c, arc.u, arc.v, startRad, sweepRad, Reach(), spans);
  // Offsets are distances along the sweep and never carry its sign. With a start of 1.0 and a
  // sweep of -0.5, offset 0.2 stands for the angle 0.8.
  const double direction = sweepRad < 0 ? -1.0 : 1.0;
  std::vector<double> offsets;
  std::vector<T_POINT2D> points;
  for (int i = 0; i < count; ++i) {
    StretchOffsets(spans[i], step, offsets);
    points.resize(offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      const double angle = startRad + direction * offsets[k];
      T_POINT2D p{arc.centre.x + arc.radius * std::cos(angle), arc.centre.y + arc.radius * std::sin(angle)};
      // Cosine and sine would miss the given end point by a rounding error, which could show as a
      // gap where the next figure joins. Only the offset equal to the full sweep is replaced; a
      // stretch that leaves the reach earlier keeps its computed point.
      if (last != nullptr && offsets[k] == std::fabs(sweepRad)) p = *last;
      if (const int32_t answer = ToDevice(&p, &points[k]); answer != kOk) return answer;
    }
    if (const int32_t answer = DrawInReach(points.data(), points.size(), flags); answer != kOk) return answer;
  }
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::Circle(const T_POINT2D* centre, double radius, uint32_t flags) {
  if (centre == nullptr) return kInvalidArg;
  double deviceRadius = 0;
  if (const int32_t answer = DeviceRadius(*centre, radius, &deviceRadius); answer != kOk) return answer;
  TDeviceArc arc{};
  if (const int32_t answer = DeviceArc(*centre, radius, &arc); answer != kOk) return answer;
  const bool list = List() != nullptr;
  T_RECT2D box{};
  // A circle that fits is walked whole and closed; one that does not is drawn only where it
  // crosses the reach, so a very large circle does not cost segments that nobody sees. WidenGroup
  // has an effect only with a list.
  if (!ArcInReach(arc, 0, 2 * std::numbers::pi, box)) {
    const double step = list ? ListCircleStep(deviceRadius) : CanvasCircleStep(deviceRadius);
    if (const int32_t answer = WalkStretches(arc, 0, 2 * std::numbers::pi, step, nullptr, flags); answer != kOk)
      return answer;
    WidenGroup(box);
    return kOk;
  }
  const int32_t n = list ? ListCircleSegments(deviceRadius) : CanvasCircleSegments(deviceRadius);
  if (const int32_t answer = WalkArc(*centre, radius, 0, 2 * std::numbers::pi, n); answer != kOk) return answer;
  // Repeating the first pixel closes the circle exactly, where a point computed at a full turn
  // might round to the neighbouring pixel.
  scratch_[static_cast<std::size_t>(n)] = scratch_[0];
  return DrawFigure(scratch_.data(), scratch_.size(), flags);
}

int32_t IRctfdImgDrawTargetImp::Arc3P(const T_POINT2D* start, const T_POINT2D* end, const T_POINT2D* onArc,
                                      uint32_t flags) {
  if (start == nullptr || end == nullptr || onArc == nullptr) return kInvalidArg;
  const TPageFromImage* page = Page();
  // The canvas draws a circular arc from a square box. A page that scales its axes differently
  // makes an ellipse of it, possibly a slanted one, so such an arc is walked point by point, as it
  // is for a list.
  const bool circular = page == nullptr || page->KeepsCircles();
  return List() == nullptr && circular ? CanvasArc(*start, *end, *onArc, flags)
                                       : WalkedArc(*start, *end, *onArc, flags);
}

int32_t IRctfdImgDrawTargetImp::WalkedArc(const T_POINT2D& start, const T_POINT2D& end, const T_POINT2D& onArc,
                                          uint32_t flags) {
  const Trigal::T_ARC3P2D arc(start, onArc, end);
  // Points that do not determine an arc fail here, before the radius and angles are used.
  if (!arc.Valid) return kFailed;
  const double radius = static_cast<double>(arc.R);
  double deviceRadius = 0;
  if (const int32_t answer = DeviceRadius(arc.Center, radius, &deviceRadius); answer != kOk) return answer;
  const double sweep = arc.EndAngle - arc.StartAngle;
  // The walk starts at the end whose angle is the start angle and ends exactly on the other one.
  const T_POINT2D& last = arc.Direction == 1.0 ? end : start;
  TDeviceArc device{};
  if (const int32_t answer = DeviceArc(arc.Center, radius, &device); answer != kOk) return answer;
  T_RECT2D box{};
  if (!ArcInReach(device, arc.StartAngle, sweep, box)) {
    const double step = ListArcStep(sweep, radius, Zoom(), deviceRadius);
    if (const int32_t answer = WalkStretches(device, arc.StartAngle, sweep, step, &last, flags); answer != kOk)
      return answer;
    WidenGroup(box);
    return kOk;
  }
  const int32_t n = ListArcSegments(sweep, radius, Zoom(), deviceRadius);
  if (const int32_t answer = WalkArc(arc.Center, radius, arc.StartAngle, sweep, n); answer != kOk) return answer;
  // Fills the slot WalkArc left open, so the arc ends on the pixel of the point the caller gave.
  if (const int32_t answer = ToPixel(&last, &scratch_[static_cast<std::size_t>(n)]); answer != kOk) return answer;
  return DrawFigure(scratch_.data(), scratch_.size(), flags);
}

int32_t IRctfdImgDrawTargetImp::CanvasArc(const T_POINT2D& start, const T_POINT2D& end, const T_POINT2D& onArc,
                                          uint32_t flags) {
  T_POINT2D s{}, e{}, m{};
  for (auto [in, out] : {std::pair{&start, &s}, std::pair{&end, &e}, std::pair{&onArc, &m}})
    if (const int32_t answer = ToDevice(in, out); answer != kOk) return answer;
  // The canvas runs arcs counter-clockwise as seen on the page (y down): start and end are swapped
  // when start, middle, end turn the other way, so that the arc drawn passes through the middle.
  if ((s.x - m.x) * (e.y - m.y) - (s.y - m.y) * (e.x - m.x) < 0) std::swap(s, e);
  const Trigal::T_CIRCLE2D circle(s, m, e);
  if (!circle.Valid || parms_->canvas == nullptr) return kFailed;
  const double r = static_cast<double>(circle.R);
  // The full circle has to fit, not just the arc, because the canvas is given the circle's box. A
  // nearly straight arc may be short and yet belong to a circle with a radius of a million pixels.
  // The unswapped points are passed on, as the walk finds its own direction.
  if (!Trigal::RectInside({circle.Center.x - r, circle.Center.y - r, circle.Center.x + r, circle.Center.y + r},
                          Reach()))
    return CanvasArcInReach(start, end, onArc, r, flags);
  T_IPOINT2D box[2], ends[2];
  ToDevicePixel({circle.Center.x - r, circle.Center.y - r}, &box[0]);
  ToDevicePixel({circle.Center.x + r, circle.Center.y + r}, &box[1]);
  ToDevicePixel(s, &ends[0]);
  ToDevicePixel(e, &ends[1]);
  TCopyModeAfter restore{*parms_->canvas};
  PreparePen(*parms_->canvas, flags, false);
  parms_->canvas->Arc(box[0].x, box[0].y, box[1].x, box[1].y, ends[0].x, ends[0].y, ends[1].x, ends[1].y);
  return kOk;
}

// An arc larger than the page is walked as the list walks it, its stretches on the page in the canvas's
// steps, rather than handed to the canvas whole.
int32_t IRctfdImgDrawTargetImp::CanvasArcInReach(const T_POINT2D& start, const T_POINT2D& end,
                                                 const T_POINT2D& onArc, double deviceRadius, uint32_t flags) {
  const Trigal::T_ARC3P2D arc(start, onArc, end);
  if (!arc.Valid) return kFailed;
  TDeviceArc device{};
  if (const int32_t answer = DeviceArc(arc.Center, static_cast<double>(arc.R), &device); answer != kOk)
    return answer;
  // As in WalkedArc, the angles may run from the caller's end point back to its start, so the
  // point that closes the walk depends on the direction.
  const T_POINT2D& last = arc.Direction == 1.0 ? end : start;
  return WalkStretches(device, arc.StartAngle, arc.EndAngle - arc.StartAngle, CanvasCircleStep(deviceRadius), &last,
                       flags);
}

// -- Texts ----------------------------------------------------------------------------------------------

namespace {

// The values used here are 1 for centred between the two points and 2 for ending at the second;
// anything else starts at the first.
uint32_t AlignmentOf(uint32_t settingsFlags) {
  return (settingsFlags & Pictal::kText2PAlignMask) >> Pictal::kText2PAlignShift;
}

} // namespace

int32_t IRctfdImgDrawTargetImp::Text2P(const T_POINT2D* p1, const T_POINT2D* p2, const char* text,
                                       const Pictal::GfxDrawTargetText2PFontSettings* font, uint32_t flags) {
  if (p1 == nullptr || p2 == nullptr || text == nullptr || font == nullptr) return kInvalidArg;
  // An empty text succeeds without drawing, before its points are converted, so points that cannot
  // be converted do no harm here.
  if (text[0] == '\0') return kOk;
  T_POINT2D device1{}, device2{};
  if (const int32_t answer = ToDevice(p1, &device1); answer != kOk) return answer;
  if (const int32_t answer = ToDevice(p2, &device2); answer != kOk) return answer;
  if (!TextPointsInReach(device1, device2, AlignmentOf(font->flags), Reach())) return kOk;
  T_IPOINT2D d1{}, d2{};
  ToDevicePixel(device1, &d1);
  ToDevicePixel(device2, &d2);
  Vistara::IDisplayList* list = List();
  if (list == nullptr) return CanvasText(p1, p2, d1, d2, text, *font, flags);
  const Vistara::DLFontDef def = DLFontOf(*font, FontHeight(*font, Zoom()));
  // The list takes a text's first point from the current pen position and only the second as an
  // argument. The pen is lifted first so that the move leaves no line.
  list->PenUp();
  if (const int32_t answer = list->MoveTo(d1.x, d1.y); answer != kOk) return answer;
  return list->Text2P(d2.x, d2.y, text, &def);
}

int32_t IRctfdImgDrawTargetImp::CanvasText(const T_POINT2D* p1, const T_POINT2D* p2, const T_IPOINT2D& d1,
                                           const T_IPOINT2D& d2, const char* text,
                                           const Pictal::GfxDrawTargetText2PFontSettings& font, uint32_t flags) {
  TGdiCanvas* canvas = parms_->canvas;
  if (canvas == nullptr) return kFailed;
  TTextLook look{};
  if (const int32_t answer = TextLook(*p1, *p2, &look); answer != kOk) return answer;
  const int16_t height = FontHeight(font, look.zoom);
  // The height may be negative, so its size is compared. At 3 or less the text is replaced by a
  // line between its points, or by nothing when the flag asks for that.
  if (std::abs(height) <= kSmallestFont) {
    if ((flags & kTextNoLineInPlace) != 0) return kOk;
    const T_IPOINT2D ends[] = {d1, d2};
    TCopyModeAfter restore{*canvas};
    PreparePen(*canvas, flags, false);
    canvas->SetPenStyle(GdiCanvas::TPenStyle::Solid);
    CanvasFigure(*canvas, ends, 2);
    return kOk;
  }
  // The escapement is in tenths of a degree. Because the look's angle points from the second point
  // to the first, pi means unturned text and gives 0, while three halves of pi gives 900, a
  // quarter turn counter-clockwise.
  const auto escapement =
      static_cast<int32_t>(std::lround(-(std::numbers::pi - look.angleRad) * 1800.0 / std::numbers::pi));
  if ((flags & kDrawModeMask) == kDrawHighlighted) {
    T_POINT2D corners[4];
    // The box is measured on the same canvas as the text; it is missing only where the text cannot
    // be drawn either.
    if (GetText2PBox(p1, p2, text, &font, corners) == kOk) {
      T_IPOINT2D box[5];
      for (int k = 0; k < 4; ++k) {
        T_POINT2D device{};
        // The corners come back in drawing coordinates whatever option 0 says, so they go through
        // CvtDrawing2Device; ToDevice would run them through the transform once more in mode 0.
        if (CvtDrawing2Device(&corners[k], &device) != kOk || !ToDevicePixel(device, &box[k])) return kFailed;
      }
      box[4] = box[0];
      TCopyModeAfter restore{*canvas};
      canvas->SetPenColor(kTextBoxRed);
      canvas->SetPenStyle(GdiCanvas::TPenStyle::Dot);
      canvas->SetPenWidth(kHighlightWidth);
      canvas->SetPenMode(Printing() ? GdiCanvas::TPenMode::Copy : GdiCanvas::TPenMode::Not);
      CanvasFigure(*canvas, box, 5);
    }
  }
  canvas->SetFont(CanvasFontOf(DLFontOf(font, height), escapement));
  canvas->SetPenColor(color_);
  // The text itself is in Copy mode even when highlighted; only the box around it is inverted.
  canvas->SetPenMode(GdiCanvas::TPenMode::Copy);
  switch (AlignmentOf(font.flags)) {
  case 1:
    // Added in 64 bits, since two coordinates of 2000000000 would overflow a 32-bit sum before
    // being halved.
    canvas->TextOut(static_cast<int32_t>((int64_t{d1.x} + d2.x) / 2), static_cast<int32_t>((int64_t{d1.y} + d2.y) / 2),
                    text, GdiCanvas::TTextAlign::Centre);
    break;
  case 2: canvas->TextOut(d2.x, d2.y, text, GdiCanvas::TTextAlign::Right); break;
  default: canvas->TextOut(d1.x, d1.y, text, GdiCanvas::TTextAlign::Left); break;
  }
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::GetText2PBox(const T_POINT2D* p1, const T_POINT2D* p2, const char* text,
                                             const Pictal::GfxDrawTargetText2PFontSettings* font,
                                             T_POINT2D* corners) {
  if (p1 == nullptr || p2 == nullptr || font == nullptr || corners == nullptr) return kInvalidArg;
  T_POINT2D d1{}, d2{};
  if (const int32_t answer = ToDevice(p1, &d1); answer != kOk) return answer;
  if (const int32_t answer = ToDevice(p2, &d2); answer != kOk) return answer;
  // The DeviceToDrawing calls at the end go unchecked, so the one case in which they would fail
  // for lack of a map is ruled out here.
  if (parms_->zoomer == nullptr && Page() == nullptr) return kFailed;
  TTextLook look{};
  if (const int32_t answer = TextLook(*p1, *p2, &look); answer != kOk) return answer;
  // Measured without the canvas: the window's target draws into its display list and has none, and a text
  // is as wide on the screen as on any page.
  const std::string measured = text == nullptr || text[0] == '\0' ? "|g" : text;
  const GdiCanvas::TTextMetrics metrics =
      GdiCanvas::MeasureText(CanvasFontOf(DLFontOf(*font, FontHeight(*font, look.zoom)), 0), measured);
  const double w = metrics.extent.width, h = metrics.extent.height, d = metrics.descent;
  // The text runs at phi counter-clockwise as seen on the device (y down).
  const double phi = look.angleRad - std::numbers::pi;
  const double c = std::cos(phi), s = std::sin(phi);
  // The anchor is where the base line starts. Text runs along (c, -s) on the device, so centred
  // text steps back half its width from the midpoint, and right-aligned text its whole width from
  // the second point.
  T_POINT2D anchor = d1;
  switch (AlignmentOf(font->flags)) {
  case 1: anchor = {(d1.x + d2.x) / 2 - w / 2 * c, (d1.y + d2.y) / 2 + w / 2 * s}; break;
  case 2: anchor = {d2.x - w * c, d2.y + w * s}; break;
  default: break;
  }
  // From the descent below the base line up to the ascent above it, as the display list frames a selected
  // text.
  const T_POINT2D box[4] = {{0, d}, {w, d}, {w, d - h}, {0, d - h}};
  // Back through CvtDrawing2Device's own frame, so that the corners drawn again land on the text.
  for (int k = 0; k < 4; ++k)
    DeviceToDrawing({anchor.x + box[k].x * c + box[k].y * s, anchor.y - box[k].x * s + box[k].y * c}, &corners[k]);
  return kOk;
}

// -- Hatches --------------------------------------------------------------------------------------------

// A hatch's pattern is measured and turned in world units, as the export writes it: the transform's
// linear part at the image's origin gives its spacing and angle in image pixels, the frame that the
// list and the page scale by the zoom.
void IRctfdImgDrawTargetImp::DrawingHatchLook(double scale, double angleRad, double* drawingScale,
                                              double* drawingAngleRad) {
  *drawingScale = scale;
  *drawingAngleRad = angleRad;
  if (parms_->transform == nullptr) return;
  const T_POINT2D origin{0, 0};
  T_POINT2D world{}, from{}, to{};
  if (CvtDrawing2Space(&origin, &world) != kOk || CvtSpace2Drawing(&world, &from) != kOk) return;
  // One world unit along the pattern's direction is carried back to the image, and its length and
  // direction there give the factors. If a unit spans 2 image pixels, scale 3 becomes 6; if the
  // transform flips y, an angle of 30 degrees becomes -30. When any step fails, the values set at
  // the top stand.
  const T_POINT2D along{world.x + std::cos(angleRad), world.y + std::sin(angleRad)};
  if (CvtSpace2Drawing(&along, &to) != kOk) return;
  const double pixelsPerUnit = std::hypot(to.x - from.x, to.y - from.y);
  if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0) return;
  *drawingScale = scale * pixelsPerUnit;
  *drawingAngleRad = std::atan2(to.y - from.y, to.x - from.x);
}

int32_t IRctfdImgDrawTargetImp::BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                                           double angleRad) {
  double drawingScale = scale, drawingAngle = angleRad;
  DrawingHatchLook(scale, angleRad, &drawingScale, &drawingAngle);
  Vistara::IDisplayList* list = List();
  if (list == nullptr && parms_->canvas == nullptr) return kFailed;
  // The page is hatched as the list's replay hatches the window: in device pixels, the pattern's
  // direction carried through the page's map like the figure's points.
  hatch_ = {pattern, fillMode, drawingScale * Zoom(), drawingAngle, {}, Reach()};
  if (const TPageFromImage* page = Page()) {
    const T_POINT2D along{std::cos(drawingAngle), std::sin(drawingAngle)};
    const T_POINT2D onPage = page->VectorOf(along);
    // Taken along the pattern's own direction, since a page with unequal axes changes the spacing
    // differently for each angle.
    hatch_.scale = drawingScale * page->ScaleAlong(along);
    hatch_.angleRad = std::atan2(onPage.y, onPage.x);
  }
  return list != nullptr ? list->BeginHatch(pattern, fillMode, drawingScale, drawingAngle) : kOk;
}

// The vertices are collected in doubles until the hatch ends: its paths are cut to the reach as a whole
// before a list takes them as integers.
int32_t IRctfdImgDrawTargetImp::HatchVertex(uint32_t path, uint16_t value, uint16_t secondValue, double x,
                                            double y) {
  if (List() == nullptr && parms_->canvas == nullptr) return kFailed;
  const T_POINT2D p{x, y};
  T_POINT2D at{};
  if (const int32_t answer = ToDevice(&p, &at); answer != kOk) return answer;
  try {
    // The second value is kept as signed and cast back to unsigned in EndHatch, so the list
    // receives the bits the caller passed.
    hatch_.points.push_back({path, value, static_cast<int16_t>(secondValue), at.x, at.y});
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::EndHatch() {
  // Taking the hatch out of the member empties it on each way out, including errors, so no
  // vertices leak into the next hatch.
  THatchOnCanvas hatch = std::exchange(hatch_, {});
  if (Vistara::IDisplayList* list = List()) {
    try {
      // Cutting has to come before the rounding below: far outside the reach, a coordinate may not
      // fit an integer.
      HatchPathsInReach(hatch.points, hatch.reach);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
    for (const Stripel::HatchFigurePt& p : hatch.points) {
      T_IPOINT2D at{};
      ToDevicePixel({p.x, p.y}, &at);
      if (const int32_t answer = list->HatchVertex(p.path, p.kind, static_cast<uint16_t>(p.flag), at.x, at.y);
          answer != kOk)
        return answer;
    }
    return list->EndHatch();
  }
  if (parms_->canvas == nullptr) return kFailed;
  // Fewer than two vertices, or no pattern registry, leaves nothing to draw and counts as success.
  if (hatch.points.size() < 2 || AppHatchRegistry == nullptr) return kOk;
  TCopyModeAfter restore{*parms_->canvas};
  PreparePen(*parms_->canvas, 0, false);
  return HatchOnCanvas(*AppHatchRegistry, *parms_->canvas, hatch);
}

// -- Handles and line styles ----------------------------------------------------------------------------

int32_t IRctfdImgDrawTargetImp::DrawHandle(const T_POINT2D* p) {
  if (p == nullptr) return kInvalidArg;
  T_IPOINT2D at{};
  if (const int32_t answer = ToPixel(p, &at); answer != kOk) return answer;
  // Handles are not recorded in the list. The point is converted first all the same, so a bad one
  // is still reported.
  if (List() != nullptr) return kOk;
  TGdiCanvas* canvas = parms_->canvas;
  if (canvas == nullptr) return kFailed;
  T_POINT2D device{};
  ToDevice(p, &device);
  // The test uses the same extents as the rectangle drawn below, so a handle partly in the reach
  // still appears.
  if (!Trigal::RectsMeet({device.x - 3, device.y - 3, device.x + 4, device.y + 4}, Reach())) return kOk;
  TCopyModeAfter restore{*canvas};
  canvas->SetPenColor(kHandleBlue);
  canvas->SetPenStyle(GdiCanvas::TPenStyle::Solid);
  canvas->SetPenWidth(0);
  // Xor lets the same handle be drawn again to take it off the screen; in print it would only
  // distort the colours.
  canvas->SetPenMode(Printing() ? GdiCanvas::TPenMode::Copy : GdiCanvas::TPenMode::Xor);
  canvas->SetBrushStyle(GdiCanvas::TBrushStyle::Solid);
  canvas->SetBrushColor(kHandleYellow);
  canvas->Rectangle(at.x - 3, at.y - 3, at.x + 4, at.y + 4);
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::GetLineStyle(char* buffer, uint32_t* length) {
  if (buffer == nullptr) return kInvalidArg;
  // The whole fixed-size field is copied, not just the name, so the buffer must hold at least as
  // many bytes as lineStyle_. The length is only written, never read as a limit.
  std::memcpy(buffer, lineStyle_, sizeof lineStyle_);
  if (length != nullptr) *length = static_cast<uint32_t>(std::strlen(lineStyle_));
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::SetLineStyle(const char* name) {
  if (name == nullptr) return kInvalidArg;
  // A longer name is cut to the field and stays terminated, but the style code is looked up from
  // the full name. With a list set, only the list gets the code and the canvas style stays as it
  // was.
  std::snprintf(lineStyle_, sizeof lineStyle_, "%s", name);
  const uint32_t code = LineStyleCode(name);
  if (Vistara::IDisplayList* list = List()) return list->PenStyle(code);
  canvasPenStyle_ = static_cast<uint8_t>(code);
  return kOk;
}

int32_t IRctfdImgDrawTargetImp::IsScreenTarget() { return Printing() ? 0 : 1; }

} // namespace Vantor
