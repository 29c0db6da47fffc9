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
#include "Vistara/IDisplayList.h"

namespace Vantor {

using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kMinDpi = 10;

// trunc(v) within [lo, hi]; v must not be NaN.
int32_t ClampedTrunc(double v, double lo, double hi) { return static_cast<int32_t>(std::clamp(std::trunc(v), lo, hi)); }

constexpr double kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();

} // namespace

// -- Counts -------------------------------------------------------------------------------------------

int32_t CrossHalfSize(double zoom) {
  if (!(zoom > 0)) return 0;
  return ClampedTrunc(std::ceil(4.0 * zoom), 0, kIntMax / 4);
}

int32_t ListCircleSegments(double deviceRadius) {
  const double r = std::isfinite(deviceRadius) ? std::max(deviceRadius, 1.0) : 1.0;
  return ClampedTrunc(4.0 * kPi / std::acos(1.0 - 0.8 / r), 3, kIntMax);
}

int32_t CanvasCircleSegments(double deviceRadius) {
  const double r = std::isfinite(deviceRadius) ? std::max(deviceRadius, 0.0) : 0.0;
  return ClampedTrunc((r + 8.0) / 2.0, 4, kIntMax);
}

int32_t ListArcSegments(double sweepRad, double radius, double zoom, double deviceRadius) {
  const double sweep = std::fabs(sweepRad);
  const double plain = std::trunc((sweep * std::fabs(radius) / (6.0 * kPi) + 5.0) * zoom);
  const double cap = std::ceil(ListCircleSegments(deviceRadius) * sweep / (2.0 * kPi));
  const double n = std::max(7.0, std::min(std::isfinite(plain) ? plain : cap, cap));
  return ClampedTrunc(n, 7, kIntMax);
}

// -- Texts --------------------------------------------------------------------------------------------

double TextHeight(const Pictal::GfxDrawTargetText2PFontSettings& font, double zoom, uint32_t dpi) {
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

int16_t RecordedTextHeight(double height) {
  if (!std::isfinite(height)) return 0;
  return static_cast<int16_t>(ClampedTrunc(-height, -32768.0, 32767.0));
}

uint16_t DLFontFlagsOf(uint32_t settingsFlags) {
  // Bold, italic, two style bits, underline, the alignment and the second byte's two-bit field sit in
  // bits 2-10 of the settings and in the same order in bits 0-8 of the recorded font.
  return static_cast<uint16_t>((settingsFlags >> 2) & 0x1FFu);
}

Vistara::DLFontDef DLFontOf(const Pictal::GfxDrawTargetText2PFontSettings& font, int16_t height) {
  Vistara::DLFontDef def{};
  const std::size_t length = strnlen(font.faceName, sizeof font.faceName);
  std::memcpy(def.faceName, font.faceName, std::min<std::size_t>(length, 31));
  def.height = height;
  def.flags = DLFontFlagsOf(font.flags);
  return def;
}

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

double TextAngle(const T_POINT2D& p1, const T_POINT2D& p2) {
  const double dx = p1.x - p2.x, dy = p1.y - p2.y;
  if (dx == 0) return dy < 0 ? -kPi / 2 : kPi / 2;
  return std::atan2(dy, dx);
}

// -- Line styles --------------------------------------------------------------------------------------

uint32_t LineStyleCode(const char* name) {
  if (name == nullptr) return 0;
  static constexpr const char* kNames[] = {"CONTINUOUS", "DASHED", "DOTTED", "DASH-DOT", "DASH-DOT-DOT"};
  for (uint32_t code = 0; code < std::size(kNames); ++code)
    if (strcasecmp(name, kNames[code]) == 0) return code;
  return 0;
}

// -- Device points ------------------------------------------------------------------------------------

bool ToDevicePixel(const T_POINT2D& p, T_IPOINT2D* out) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  *out = {ClampedTrunc(p.x, kIntMin, kIntMax), ClampedTrunc(p.y, kIntMin, kIntMax)};
  return true;
}

// -- Recording ----------------------------------------------------------------------------------------

int32_t RecordFigure(Vistara::IDisplayList& list, const T_IPOINT2D* points, std::size_t count) {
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
  if (const int32_t answer = RecordFigure(list, horizontal, 2); answer != kOk) return answer;
  return RecordFigure(list, vertical, 2);
}

int32_t BeginEntityGroup(Vistara::IDisplayList& list, void* entity, uint32_t flags) {
  if (entity == nullptr) return kInvalidArg;
  Vistara::TVistaraOpInfo info{};
  info.size = sizeof info;
  info.refs = Vistara::GroupRefsOf(entity);
  const int32_t answer = list.BeginGroup(&info, flags & 1u);
  if (answer == kOk || answer == kNotImplemented) {
    // The window finds the group again through these when the entity changes or goes.
    auto* cad = static_cast<Planora::ICADEntity*>(entity);
    cad->SetAppData(1, reinterpret_cast<uintptr_t>(info.block), 0);
    cad->SetAppData(2, info.opIndex, 0);
  }
  return answer;
}

int32_t EndEntityGroup(Vistara::IDisplayList& list, void* entity) {
  Vistara::TVistaraOpInfo info{};
  info.size = sizeof info;
  info.refs = Vistara::GroupRefsOf(entity);
  return list.EndGroup(&info);
}

// -- Canvas -------------------------------------------------------------------------------------------

void CanvasFigure(GdiCanvas::TGdiCanvas& canvas, const T_IPOINT2D* points, std::size_t count) {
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
  auto& canvas = *reinterpret_cast<GdiCanvas::TGdiCanvas*>(record->user);
  T_IPOINT2D ends[2];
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
    paths = std::max(paths, p.path + 1);
    box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x), std::max(box.yMax, p.y)};
  }
  Stripel::HatchFigureParms figure{};
  figure.size = sizeof figure;
  figure.defId = hatch.pattern;
  figure.pathCount = paths;
  figure.pointCount = static_cast<uint32_t>(hatch.points.size());
  figure.points = hatch.points.data();
  figure.drawProc = &DrawHatchOnCanvas;
  figure.drawUser = reinterpret_cast<uintptr_t>(&canvas);
  figure.fillMode = hatch.fillMode;
  figure.scale = hatch.scale;
  figure.angle = hatch.angleRad;
  // A circle path reaches beyond its points: the scan covers the whole figure's box and more.
  const double reach = std::max(box.xMax - box.xMin, box.yMax - box.yMin);
  figure.clipRect = {box.xMin - reach, box.yMin - reach, box.xMax + reach, box.yMax + reach};
  figure.minSpacing = 1.0;
  figure.minPatternLength = 1.0;
  return Stripel::HatchFigureYDown(registry, &figure);
}

} // namespace Vantor
