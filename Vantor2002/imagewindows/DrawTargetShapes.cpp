/*
 * Turns figures given in device coordinates as doubles into whole pixels and puts them into a
 * display list or onto a canvas. Figures are first cut to a rectangle, the reach, because far-off
 * coordinates would otherwise be pinned to the int32 limits and bend the lines; only then are they
 * truncated and handed on as pixel runs. Circles and arcs come as a segment count or as an angle
 * step, finer for the list than for the canvas, and hatches keep their paths through the cut.
 * Results travel in return values and output arguments; the lasting mark is what BeginEntityGroup
 * stores on the entity, and EndEntityGroup must close the group with the same entity.
 */
#include "imagewindows/DrawTargetShapes.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "Fundal/ResultCodes.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Planora/ICADEntity.h"
#include "Stripel/HatchFigureYDown.h"
#include "Stripel/IHatchRegistry.h"
#include "Toolra/Units.h"
#include "Trigal/TrxClipper2D.h"
#include "Trigal/TrxViewClip2D.h"
#include "Vistara/IDisplayList.h"

namespace Vantor {

using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kFailed;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

namespace {

constexpr double kPi = std::numbers::pi;
// Floor for the resolution in TextHeight, so that a dpi of 0 does not make a text vanish.
constexpr uint32_t kMinDpi = 10;

// trunc(v) within [lo, hi]; v must not be NaN.
int32_t ClampedTrunc(double v, double lo, double hi) { return static_cast<int32_t>(std::clamp(std::trunc(v), lo, hi)); }

// Both int32 limits are exact as doubles, so a value clamped to them can be cast without overflow.
constexpr double kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();

} // namespace

// -- Counts -------------------------------------------------------------------------------------------

int32_t CrossHalfSize(double zoom) {
  // Written as a negation so that a NaN zoom also gives 0 and never reaches ClampedTrunc.
  if (!(zoom > 0)) return 0;
  // Zoom 1 gives 4 and zoom 0.3 gives ceil(1.2) = 2. An infinite zoom ends at a quarter of the
  // int32 range.
  return ClampedTrunc(std::ceil(4.0 * zoom), 0, kIntMax / 4);
}

// A segment spans about half the angle acos(1 - 0.8 / r), which keeps a chord within roughly a
// twentieth of a pixel of the circle. Radius 100 gives 12.566 / 0.12658 = 99.3, so 99 segments; a
// radius below 1 or not finite counts as 1 and gives 9. For a huge radius the acos rounds to 0,
// the quotient is infinite and the clamp answers the int32 maximum.
int32_t ListCircleSegments(double deviceRadius) {
  const double r = std::isfinite(deviceRadius) ? std::max(deviceRadius, 1.0) : 1.0;
  return ClampedTrunc(4.0 * kPi / std::acos(1.0 - 0.8 / r), 3, kIntMax);
}

// Coarser than the list's count: radius 0 gives 4 segments, radius 100 gives 108 / 2 = 54 where
// the list takes 99.
int32_t CanvasCircleSegments(double deviceRadius) {
  const double r = std::isfinite(deviceRadius) ? std::max(deviceRadius, 0.0) : 0.0;
  return ClampedTrunc((r + 8.0) / 2.0, 4, kIntMax);
}

// A quarter arc of radius 100 at zoom 1 with device radius 100 has plain = trunc(8.33 + 5) = 13
// and cap = ceil(99 / 4) = 25, so it takes 13 segments. The cap is the arc's share of a full
// circle's count; the floor of 7 wins over it for short arcs. ListArcStep follows the same rule
// and has to change with this one.
int32_t ListArcSegments(double sweepRad, double radius, double zoom, double deviceRadius) {
  const double sweep = std::fabs(sweepRad);
  const double plain = std::trunc((sweep * std::fabs(radius) / (6.0 * kPi) + 5.0) * zoom);
  const double cap = std::ceil(ListCircleSegments(deviceRadius) * sweep / (2.0 * kPi));
  // A plain count that is not finite gives way to the cap. With 7.0 as the first argument,
  // std::max also drops a NaN, which ClampedTrunc must not get.
  const double n = std::max(7.0, std::min(std::isfinite(plain) ? plain : cap, cap));
  return ClampedTrunc(n, 7, kIntMax);
}

// -- Texts --------------------------------------------------------------------------------------------

double TextHeight(const Pictal::GfxDrawTargetText2PFontSettings& font, double zoom, uint32_t dpi) {
  // The unit bits choose how the height is read, and the tenths flag makes units 0 and 2 ignore
  // the resolution. In unit 2 without that flag the height is in tenths of a point: 120 at 96 dpi
  // and zoom 1 gives 12 * 96 / 72 = 16 pixels. An unknown unit gives height 0.
  const double v = font.height;
  const double resolution = std::max(dpi, kMinDpi);
  const bool tenthsOfPixels = (font.flags & Pictal::kText2PTenthsOfDrawingUnits) != 0;
  switch (font.flags & Pictal::kText2PUnitMask) {
  case 1: return v * zoom;
  case 2: return tenthsOfPixels ? v * 0.1 * zoom : v * 0.1 * zoom * resolution / 72.0;
  case 0: return tenthsOfPixels ? v * 0.1 * zoom : v * 0.1 * Toolra::kInchesPerMm * resolution * zoom;
  default: return 0.0;
  }
}

// The recorded height is the negated one: 16.9 becomes -16. It saturates instead of wrapping, so
// 40000 becomes -32768, and a height that is not finite becomes 0.
int16_t RecordedTextHeight(double height) {
  if (!std::isfinite(height)) return 0;
  return static_cast<int16_t>(ClampedTrunc(-height, -32768.0, 32767.0));
}

uint16_t DLFontFlagsOf(uint32_t settingsFlags) {
  // Bold, italic, two style bits, underline, the alignment and the second byte's two-bit field sit in
  // bits 2-10 of the settings and in the same order in bits 0-8 of the recorded font.
  return static_cast<uint16_t>((settingsFlags >> 2) & 0x1FFu);
}

// The definition starts zeroed and takes at most 31 bytes of the name, so a zero follows the name
// within the 32 bytes CanvasFontOf looks at. strnlen keeps a name that fills its whole field from
// being read past its end.
Vistara::DLFontDef DLFontOf(const Pictal::GfxDrawTargetText2PFontSettings& font, int16_t height) {
  Vistara::DLFontDef def{};
  const std::size_t length = strnlen(font.faceName, sizeof font.faceName);
  std::memcpy(def.faceName, font.faceName, std::min<std::size_t>(length, 31));
  def.height = height;
  def.flags = DLFontFlagsOf(font.flags);
  return def;
}

// Of the recorded flags just bold, italic and underline pass to the canvas font; alignment and the
// other style bits are dropped here. The height keeps the sign RecordedTextHeight gave it.
GdiCanvas::TFontSpec CanvasFontOf(const Vistara::DLFontDef& font, int32_t escapement) {
  GdiCanvas::TFontSpec spec;
  spec.face.assign(font.faceName, strnlen(font.faceName, 32));
  spec.height = font.height;
  spec.weight = (font.flags & Vistara::kDLFontBold) != 0 ? 700 : 400;
  spec.italic = (font.flags & Vistara::kDLFontItalic) != 0;
  spec.underline = (font.flags & Vistara::kDLFontUnderline) != 0;
  spec.escapement = escapement;
  return spec;
}

// The angle of the direction from p2 to p1, not the other way: p1 (0, 0) with p2 (10, 0) gives pi.
// Coinciding points fall into the vertical case and give pi / 2, where atan2 would answer 0.
double TextAngle(const T_POINT2D& p1, const T_POINT2D& p2) {
  const double dx = p1.x - p2.x, dy = p1.y - p2.y;
  if (dx == 0) return dy < 0 ? -kPi / 2 : kPi / 2;
  return std::atan2(dy, dx);
}

// -- Line styles --------------------------------------------------------------------------------------

uint32_t LineStyleCode(const char* name) {
  // The code is the name's position in the table, so the order of the names is part of the result:
  // "dotted" in any case gives 2. A null or unknown name gives 0, the same as CONTINUOUS.
  if (name == nullptr) return 0;
  static constexpr const char* kNames[] = {"CONTINUOUS", "DASHED", "DOTTED", "DASH-DOT", "DASH-DOT-DOT"};
  for (uint32_t code = 0; code < std::size(kNames); ++code)
    if (strcasecmp(name, kNames[code]) == 0) return code;
  return 0;
}

// -- Device points ------------------------------------------------------------------------------------

bool ToDevicePixel(const T_POINT2D& p, T_IPOINT2D* out) {
  // A point that is not finite leaves `out` untouched. Otherwise each coordinate is truncated
  // toward zero, so -0.5 becomes 0, and pinned to the int32 range, so 1e12 becomes 2147483647.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  *out = {ClampedTrunc(p.x, kIntMin, kIntMax), ClampedTrunc(p.y, kIntMin, kIntMax)};
  return true;
}

// -- Cutting figures to what can be seen --------------------------------------------------------------

namespace {

bool Finite(const T_POINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The edges belong to the rectangle, and a NaN coordinate fails the comparisons and counts as
// outside.
bool InRect(const T_POINT2D& p, const T_RECT2D& r) {
  return p.x >= r.xMin && p.x <= r.xMax && p.y >= r.yMin && p.y <= r.yMax;
}

// Ignores the answer of ToDevicePixel: a point that is not finite would become (0, 0), so callers
// check their points first.
T_IPOINT2D PixelOf(const T_POINT2D& p) {
  T_IPOINT2D pixel{};
  ToDevicePixel(p, &pixel);
  return pixel;
}

} // namespace

// All or nothing: one point outside or not finite gives false with `out` unwritten. `out` must
// have room for `count` pixels; an empty figure answers true.
bool PixelsInReach(const T_POINT2D* points, std::size_t count, const T_RECT2D& reach, T_IPOINT2D* out) {
  if (!std::all_of(points, points + count, [&](const T_POINT2D& p) { return Finite(p) && InRect(p, reach); }))
    return false;
  std::transform(points, points + count, out, PixelOf);
  return true;
}

// Non-finite input is refused with kFailed before anything is drawn. Otherwise the answer is that
// of the first `draw` that failed, or kOk, also when nothing lies in the reach. An uncut figure
// goes to `draw` in one call whatever its count, even 0 or 1, while runs from a cut have at least
// two points.
int32_t DrawRunsInReach(const T_POINT2D* points, std::size_t count, const T_RECT2D& reach, const TDrawRun& draw) {
  if (!std::all_of(points, points + count, Finite)) return kFailed;
  // The figure as it stands where it needs no cut: a few points on the stack, more in memory taken only then.
  if (count <= kFewPoints) {
    T_IPOINT2D few[kFewPoints];
    if (PixelsInReach(points, count, reach, few)) return draw(few, count);
  } else if (std::all_of(points, points + count, [&](const T_POINT2D& p) { return InRect(p, reach); })) {
    std::vector<T_IPOINT2D> whole(count);
    std::transform(points, points + count, whole.begin(), PixelOf);
    return draw(whole.data(), whole.size());
  }
  // With the reach 0 to 10 both ways, the polyline (-5, 5), (5, 5), (15, 5), (5, 8) gives two
  // runs: (0, 5), (5, 5), (10, 5), which ends where the line leaves, and (10, 6), (5, 8), which
  // starts where it comes back.
  const Trigal::T_CLIPPER2D clipper{Trigal::T_CLIPPER2D::kLiangBarsky, reach};
  std::vector<T_IPOINT2D> run;
  int32_t answer = kOk;
  const auto flush = [&] {
    // After a failed draw the walk goes on but draws no more, so the first failure is the one
    // returned.
    if (run.size() >= 2 && answer == kOk) answer = draw(run.data(), run.size());
    run.clear();
  };
  for (std::size_t i = 1; i < count; ++i) {
    T_POINT2D a{}, b{};
    if (!clipper.ClipLine(points[i - 1], points[i], a, b)) {
      flush();
      continue;
    }
    // A run goes on through a vertex inside the reach; where the polyline comes back in, a new one starts.
    if (!InRect(points[i - 1], reach)) flush();
    // Inside a run the start of this segment is the end of the last one, already stored; pushing
    // it again would double the vertex.
    if (run.empty()) run.push_back(PixelOf(a));
    run.push_back(PixelOf(b));
    if (!InRect(points[i], reach)) flush();
  }
  flush();
  return answer;
}

// The angle step for the count of ListCircleSegments, kept as a double and so not capped at the
// int32 maximum: radius 100 gives 2 pi / 99. Very large circles thus keep a fine step, which
// matters as only their visible stretches are walked.
double ListCircleStep(double deviceRadius) {
  const double r = std::isfinite(deviceRadius) ? std::max(deviceRadius, 1.0) : 1.0;
  // acos(1 - 0.8 / r) as 2 asin(sqrt(0.4 / r)): the same angle, which does not round to 0 for large r.
  const double n = std::max(3.0, std::trunc(4.0 * kPi / (2.0 * std::asin(std::sqrt(0.4 / r)))));
  return 2.0 * kPi / n;
}

double ListArcStep(double sweepRad, double radius, double zoom, double deviceRadius) {
  const double sweep = std::fabs(sweepRad);
  // An empty, NaN or infinite sweep answers a full turn, so the result is always a positive step
  // that StretchOffsets can divide by.
  if (!(sweep > 0) || !std::isfinite(sweep)) return 2.0 * kPi;
  const double plain = std::trunc((sweep * std::fabs(radius) / (6.0 * kPi) + 5.0) * zoom);
  const double cap = std::ceil(2.0 * kPi / ListCircleStep(deviceRadius) * sweep / (2.0 * kPi));
  // The quarter arc that ListArcSegments gives 13 segments gets the step (pi / 2) / 13, about
  // 0.121.
  return sweep / std::max(7.0, std::min(std::isfinite(plain) ? plain : cap, cap));
}

// The step for the count of CanvasCircleSegments without its int32 limit: radius 100 gives 2 pi /
// 54.
double CanvasCircleStep(double deviceRadius) {
  const double r = std::isfinite(deviceRadius) ? std::max(deviceRadius, 0.0) : 0.0;
  return 2.0 * kPi / std::max(4.0, std::trunc((r + 8.0) / 2.0));
}

void StretchOffsets(const Trigal::TArcSpan& span, double step, std::vector<double>& out) {
  out.clear();
  const double length = span.to - span.from;
  // Equal steps of at most `step` over the stretch, counted before they are walked.
  double steps = 1;
  // A stretch from 0 to 1 with step 0.3 takes ceil(3.33) = 4 steps: 0, 0.25, 0.5, 0.75, 1. At the
  // limit kMaxStretchSteps the steps grow longer than `step` instead of more numerous. An empty
  // stretch or a step that is not positive gives the two ends alone.
  if (length > 0 && step > 0) steps = std::min(std::ceil(length / step), double(kMaxStretchSteps));
  const auto n = static_cast<std::size_t>(std::max(steps, 1.0));
  out.reserve(n + 1);
  for (std::size_t k = 0; k < n; ++k) out.push_back(span.from + length * double(k) / double(n));
  // The end is stored as given, not computed, so it carries no rounding from the steps.
  out.push_back(span.to);
}

// Decides whether a text is worth drawing and shortens an overlong baseline. The anchor, which the
// alignment picks, and the direction stay as they are, so the text keeps its place and TextAngle
// its result. On false both points are unchanged.
bool TextPointsInReach(T_POINT2D& p1, T_POINT2D& p2, uint32_t alignment, const T_RECT2D& reach) {
  // Halved before they are added, so that two huge coordinates do not overflow to infinity.
  const T_POINT2D middle{p1.x / 2 + p2.x / 2, p1.y / 2 + p2.y / 2};
  const T_POINT2D anchor = alignment == 1 ? middle : alignment == 2 ? p2 : p1;
  const T_RECT2D around{reach.xMin - kTextReach, reach.yMin - kTextReach, reach.xMax + kTextReach,
                        reach.yMax + kTextReach};
  // The margin of kTextReach lets a text anchored outside the reach still show its part inside. A
  // NaN anchor fails here as well.
  if (!InRect(anchor, around)) return false;
  const double length = std::hypot(p1.x - p2.x, p1.y - p2.y);
  if (!std::isfinite(length)) return false;
  if (length <= kTextReach) return true;
  // The unit vector points from p2 to p1, hence the plus for p1 and the minus for p2 below. A
  // p1-anchored text of twice kTextReach keeps p1 and gets p2 halfway along the old baseline.
  const T_POINT2D along{(p1.x - p2.x) / length, (p1.y - p2.y) / length};
  const double half = kTextReach / 2;
  if (alignment == 1) {
    p1 = {middle.x + along.x * half, middle.y + along.y * half};
    p2 = {middle.x - along.x * half, middle.y - along.y * half};
  } else if (alignment == 2) {
    p1 = {p2.x + along.x * kTextReach, p2.y + along.y * kTextReach};
  } else {
    p2 = {p1.x - along.x * kTextReach, p1.y - along.y * kTextReach};
  }
  return true;
}

namespace {

using Stripel::HatchFigurePt;

bool IsVertex(const HatchFigurePt& p) { return p.kind != Stripel::kHatchPtCircleCentre && p.kind != Stripel::kHatchPtArc; }

// The part of the disk (centre c, radius r) in `reach` as a polygon turning as the hatching takes a circle:
// clockwise on the device (counter-clockwise with y up). Empty where they do not meet.
std::vector<T_POINT2D> DiskInReach(const T_POINT2D& c, double r, const T_RECT2D& reach) {
  const T_POINT2D u{r, 0}, v{0, r};
  std::vector<T_POINT2D> polygon;
  Trigal::TArcSpan spans[Trigal::kMaxArcSpans];
  // The stretches of the circle that lie inside the reach. Where the circle surrounds the whole
  // reach there are none, and the four corners added below make the reach itself the polygon.
  const int count = Trigal::ArcSpansInRect(c, u, v, 0, 2 * kPi, reach, spans);
  std::vector<double> offsets;
  for (int i = 0; i < count; ++i) {
    StretchOffsets(spans[i], ListCircleStep(r), offsets);
    // A stretch's ends lie on the reach's edge to the rounding of a far circle's points: held to it.
    for (const double s : offsets) {
      const T_POINT2D p = Trigal::ArcPoint(c, u, v, s);
      polygon.push_back({std::clamp(p.x, reach.xMin, reach.xMax), std::clamp(p.y, reach.yMin, reach.yMax)});
    }
  }
  const T_POINT2D corners[] = {{reach.xMin, reach.yMin}, {reach.xMax, reach.yMin}, {reach.xMax, reach.yMax},
                               {reach.xMin, reach.yMax}};
  // The reach's corners inside the disk close the outline between the stretches; without them the
  // part would be cut off along a chord.
  for (const T_POINT2D& corner : corners)
    if (Trigal::InEllipse(c, u, v, corner)) polygon.push_back(corner);
  if (polygon.size() < 3) return {};
  // The part is convex: its points in the order of their angles about their mean go round it.
  T_POINT2D mean{0, 0};
  for (const T_POINT2D& p : polygon) mean = {mean.x + p.x, mean.y + p.y};
  mean = {mean.x / double(polygon.size()), mean.y / double(polygon.size())};
  std::sort(polygon.begin(), polygon.end(), [&](const T_POINT2D& a, const T_POINT2D& b) {
    return std::atan2(a.y - mean.y, a.x - mean.x) > std::atan2(b.y - mean.y, b.x - mean.x);
  });
  return polygon;
}

// Appends the cut of one path, [first, last) of `in`, to `out`.
void CutPath(const HatchFigurePt* first, const HatchFigurePt* last, const T_RECT2D& reach,
             std::vector<HatchFigurePt>& out) {
  // A circle path is exactly two points, the centre and one on the rim, whose distance is the
  // radius.
  const bool circle = last - first == 2 && first->kind == Stripel::kHatchPtCircleCentre;
  const bool polygon = std::all_of(first, last, IsVertex);
  const T_POINT2D c{first->x, first->y};
  const double r = circle ? std::hypot(first[1].x - c.x, first[1].y - c.y) : 0;
  // A circle is judged by its bounding box, since its two points can lie inside while its rim
  // leaves the reach.
  const bool whole = circle ? InRect({c.x - r, c.y - r}, reach) && InRect({c.x + r, c.y + r}, reach)
                            : std::all_of(first, last, [&](const HatchFigurePt& p) { return InRect({p.x, p.y}, reach); });
  // Paths with arcs, or with a centre in any other arrangement, pass uncut even where they leave
  // the reach, as neither cut below can handle them.
  if (whole || (!circle && !polygon)) {
    out.insert(out.end(), first, last);
    return;
  }
  std::vector<T_POINT2D> cut;
  if (circle) {
    cut = DiskInReach(c, r, reach);
  } else {
    std::vector<T_POINT2D> ring;
    for (const HatchFigurePt* p = first; p != last; ++p) ring.push_back({p->x, p->y});
    Trigal::ClipRingToRect(ring, reach, cut);
  }
  // A cut circle is no longer centre and rim but a polygon, so its points become plain vertices; a
  // cut polygon takes the kind of its first point throughout.
  const uint16_t kind = circle ? Stripel::kHatchPtVertex : first->kind;
  if (cut.empty()) cut.push_back({reach.xMin, reach.yMin}); // encloses nothing, keeps the path
  for (const T_POINT2D& p : cut) out.push_back({first->path, kind, first->flag, p.x, p.y});
}

} // namespace

// Cuts path by path and replaces the points at the end. The points of a path must stand next to
// each other: a path number that comes back later is cut as a separate figure.
void HatchPathsInReach(std::vector<HatchFigurePt>& points, const T_RECT2D& reach) {
  std::vector<HatchFigurePt> out;
  out.reserve(points.size());
  for (std::size_t first = 0; first < points.size();) {
    std::size_t last = first + 1;
    while (last < points.size() && points[last].path == points[first].path) ++last;
    CutPath(points.data() + first, points.data() + last, reach, out);
    first = last;
  }
  points.swap(out);
}

// -- Recording ----------------------------------------------------------------------------------------

int32_t RecordFigure(Vistara::IDisplayList& list, const T_IPOINT2D* points, std::size_t count) {
  // The pen is up for the move to the first point and down for the rest, so the figure is not
  // joined to whatever was recorded before. A single point records a move and no line. The first
  // failing move ends the recording, with the earlier moves left in the list.
  if (count == 0) return kOk;
  list.PenUp();
  if (const int32_t answer = list.MoveTo(points[0].x, points[0].y); answer != kOk) return answer;
  list.PenDown();
  for (std::size_t i = 1; i < count; ++i)
    if (const int32_t answer = list.MoveTo(points[i].x, points[i].y); answer != kOk) return answer;
  return kOk;
}

namespace {

// The two strokes of a cross, in int64 so that a cross at the edge of the int32 range stays one.
void CrossStrokes(const T_IPOINT2D& at, int32_t n, T_IPOINT2D (&horizontal)[2], T_IPOINT2D (&vertical)[2]) {
  // The far ends lie one further out because a line leaves out its last pixel: at x = 10 with n =
  // 4 the stroke runs from 6 to 15 and covers 6 to 14, centred on 10.
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  horizontal[0] = {clamp(int64_t{at.x} - n), at.y};
  horizontal[1] = {clamp(int64_t{at.x} + n + 1), at.y};
  vertical[0] = {at.x, clamp(int64_t{at.y} - n)};
  vertical[1] = {at.x, clamp(int64_t{at.y} + n + 1)};
}

} // namespace

int32_t RecordCross(Vistara::IDisplayList& list, const T_IPOINT2D& at, int32_t n) {
  T_IPOINT2D horizontal[2], vertical[2];
  CrossStrokes(at, n, horizontal, vertical);
  // If the horizontal stroke fails, the vertical one is not tried, and the list may hold part of a
  // cross.
  if (const int32_t answer = RecordFigure(list, horizontal, 2); answer != kOk) return answer;
  return RecordFigure(list, vertical, 2);
}

int32_t BeginEntityGroup(Vistara::IDisplayList& list, void* entity, uint32_t flags) {
  if (entity == nullptr) return kInvalidArg;
  // `entity` must have been turned into void* from an ICADEntity pointer, since it is cast
  // straight back to that type below. Just the lowest bit of `flags` reaches the list.
  Vistara::TVistaraOpInfo info{};
  info.size = sizeof info;
  info.refs = Vistara::GroupRefsOf(entity);
  const int32_t answer = list.BeginGroup(&info, flags & 1u);
  // The place is stored on kNotImplemented too, and that answer is still returned, so a caller
  // must not take it to mean that the entity was left untouched.
  if (answer == kOk || answer == kNotImplemented) {
    // The window finds the group again through these when the entity changes or goes.
    auto* cad = static_cast<Planora::ICADEntity*>(entity);
    // Slots 1 and 2 hold the group's block and position. Slot 0 must stay free of them:
    // BoundaryFollowing.cpp reads the vector's runtime id from it.
    cad->SetAppData(1, reinterpret_cast<uintptr_t>(info.block), 0);
    cad->SetAppData(2, info.opIndex, 0);
  }
  return answer;
}

int32_t EndEntityGroup(Vistara::IDisplayList& list, void* entity) {
  // Built from the same entity as in BeginEntityGroup, so that both ends of the group carry the
  // same references. Null is not checked here.
  Vistara::TVistaraOpInfo info{};
  info.size = sizeof info;
  info.refs = Vistara::GroupRefsOf(entity);
  return list.EndGroup(&info);
}

// -- Canvas -------------------------------------------------------------------------------------------

void CanvasFigure(GdiCanvas::TGdiCanvas& canvas, const T_IPOINT2D* points, std::size_t count) {
  // A single point moves the canvas position and draws nothing.
  if (count == 0) return;
  canvas.MoveTo(points[0].x, points[0].y);
  for (std::size_t i = 1; i < count; ++i) canvas.LineTo(points[i].x, points[i].y);
}

void CanvasCross(GdiCanvas::TGdiCanvas& canvas, const T_IPOINT2D& at, int32_t n) {
  T_IPOINT2D horizontal[2], vertical[2];
  CrossStrokes(at, n, horizontal, vertical);
  CanvasFigure(canvas, horizontal, 2);
  CanvasFigure(canvas, vertical, 2);
}

namespace {

int32_t DrawHatchOnCanvas(Stripel::HatchFigDrawProcParms* record) {
  if (record->kind != Stripel::kHatchDrawSegment) return kOk;
  // `user` is the canvas address that HatchOnCanvas put into drawUser.
  auto& canvas = *reinterpret_cast<GdiCanvas::TGdiCanvas*>(record->user);
  T_IPOINT2D ends[2];
  // A segment with an end that is not finite is skipped with kOk, so it is not reported as a
  // failure of the hatch.
  if (!ToDevicePixel(record->p1, &ends[0])) return kOk;
  // A dot is a pixel long, as the list's replay draws it.
  const bool dot = (record->segFlags & Stripel::kHatchSegmentDot) != 0;
  if (dot) ends[1] = {ends[0].x + 1, ends[0].y};
  else if (!ToDevicePixel(record->p2, &ends[1])) return kOk;
  CanvasFigure(canvas, ends, 2);
  return kOk;
}

} // namespace

int32_t HatchOnCanvas(Stripel::IHatchRegistry& registry, GdiCanvas::TGdiCanvas& canvas, const THatchOnCanvas& hatch) {
  if (hatch.points.size() < 2) return kOk;
  uint32_t paths = 0;
  Fundal::T_RECT2D box{hatch.points[0].x, hatch.points[0].y, hatch.points[0].x, hatch.points[0].y};
  for (const Stripel::HatchFigurePt& p : hatch.points) {
    // Path numbers count from 0, so the highest one plus 1 is the path count. This is why CutPath
    // leaves a point behind for a path cut away entirely.
    paths = std::max(paths, p.path + 1);
    box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x), std::max(box.yMax, p.y)};
  }
  Stripel::HatchFigureParms figure{};
  figure.size = sizeof figure;
  figure.defId = hatch.pattern;
  figure.pathCount = paths;
  figure.pointCount = static_cast<uint32_t>(hatch.points.size());
  // The points and the canvas are passed by address, so both must stay in place until
  // HatchFigureYDown returns.
  figure.points = hatch.points.data();
  figure.drawProc = &DrawHatchOnCanvas;
  figure.drawUser = reinterpret_cast<uintptr_t>(&canvas);
  figure.fillMode = hatch.fillMode;
  figure.scale = hatch.scale;
  figure.angle = hatch.angleRad;
  // A circle path reaches beyond its points: the scan covers the whole figure's box and more, but no
  // more of it than the canvas's reach, which bounds the lines it lays whatever the figure's size.
  const double around = std::max(box.xMax - box.xMin, box.yMax - box.yMin);
  figure.clipRect = Trigal::RectMeet({box.xMin - around, box.yMin - around, box.xMax + around, box.yMax + around},
                                     hatch.reach);
  // A hatch that lies wholly off the canvas's reach is done with kOk. The negated form also turns
  // away a rectangle with NaN edges.
  if (!(figure.clipRect.xMin <= figure.clipRect.xMax && figure.clipRect.yMin <= figure.clipRect.yMax)) return kOk;
  figure.minSpacing = 1.0;
  figure.minPatternLength = 1.0;
  return Stripel::HatchFigureYDown(registry, &figure);
}

} // namespace Vantor
