#include "imagewindows/RubberBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include <QPainter>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Penvale/CADToolRecords.h"
#include "Pictal/GfxSplinePoints.h"
#include "Pictal/IGfxPtDestination3.h"
#include "Pixora/IRasterImage.h"
#include "Planora/ICADDrawTarget.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxCircle2D.h"
#include "Trigal/TrxViewClip2D.h"
#include "imagewindows/DrawTargetShapes.h"
#include "imagewindows/IRubberBandSplinePtSource3.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/ImageWindowSeams.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Fundal::T_RECT2D;
using Gestra::kToolDrawFlagDraw;
using Gestra::kToolDrawFlagEmphasis;
using Gestra::ToolDrawRequestHdr;
using Gestra::ToolEventCoords;
using GdiCanvas::COLORREF;
using GdiCanvas::TBkMode;
using GdiCanvas::TBrushStyle;
using GdiCanvas::TGdiCanvas;
using GdiCanvas::TPenMode;
using GdiCanvas::TPenStyle;
using Penvale::ToolDrawFourPoints;
using Penvale::ToolDrawHandleDrag;
using Penvale::ToolDrawSpline;
using Penvale::ToolDrawText;
using Penvale::ToolDrawThreePoints;
using Penvale::ToolDrawTwoPoints;
using Penvale::ToolDrawTwoPointsValue;
using Penvale::ToolTextFontSettings;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kBandGrey = 0x808080;
constexpr int32_t kWidePen = 3;
constexpr double kXLineReach = 8192;
constexpr uint32_t kSplineDegree = 4; // the B-spline runs it as its highest degree, 3
constexpr uint32_t kSplineIntervals = 32;
constexpr uint32_t kReasonInvalidates = 4;
constexpr double kMsPerDay = 86400000.0;

// The pen and brush of one figure; the defaults are the common band pen.
struct TBandPen {
  COLORREF color = kWhite;
  TPenStyle style = TPenStyle::Dot;
  int32_t width = 0;
  TPenMode mode = TPenMode::Xor;
  TBrushStyle brush = TBrushStyle::Solid;
  COLORREF brushColor = kBandGrey;
  COLORREF bkColor = kBandGrey; // a solid brush's colour: the background of the pen's gaps
  TBkMode bkMode = TBkMode::Opaque;
};

constexpr TBandPen kDottedPen{};
constexpr TBandPen kSolidPen{kWhite, TPenStyle::Solid, 0, TPenMode::Xor, TBrushStyle::Clear, kBandGrey, kBandGrey,
                             TBkMode::Transparent};

void Use(TGdiCanvas& canvas, const TBandPen& pen) {
  canvas.SetPenColor(pen.color);
  canvas.SetPenStyle(pen.style);
  canvas.SetPenWidth(pen.width);
  canvas.SetPenMode(pen.mode);
  canvas.SetBrushStyle(pen.brush);
  canvas.SetBrushColor(pen.brushColor);
  canvas.SetBkColor(pen.bkColor);
  canvas.SetBkMode(pen.bkMode);
}

template <class Record>
const Record& As(const ToolDrawRequestHdr& request) {
  return *reinterpret_cast<const Record*>(&request);
}

bool Drawn(uint32_t flags) { return (flags & kToolDrawFlagDraw) != 0; }

// The event's image point. The records are packed to 4 bytes: their doubles are read one by one,
// never through a reference to the point.
T_POINT2D ImagePoint(const ToolEventCoords& at) { return {at.logic.x, at.logic.y}; }

// What every handler works on.
struct TBand {
  TBaseImageForm& window;
  TSelectionBoxState& box;
  const ToolDrawRequestHdr& request;
  TBandStyle style;
  T_RECT2D reach;     // the window's pixels and a pen's width around them
  T_RECT2D lineReach; // where lines are cut, the canvas's walk taking over within it

  T_POINT2D Device(const ToolEventCoords& at) const { return window.WindowPointAt(ImagePoint(at)); }
  T_POINT2D Device(const T_POINT2D& image) const { return window.WindowPointAt(image); }
  template <class Figure>
  void Draw(Figure&& draw) const {
    window.DrawOnWindow(draw);
  }
};

T_IPOINT2D Pixel(const T_POINT2D& device) {
  T_IPOINT2D pixel{};
  ToDevicePixel(device, &pixel); // a point that is not finite stays at the origin
  return pixel;
}

// The window's reach: what the front image shows and `around` it.
T_RECT2D ReachOf(TBaseImageForm& window, double around = kPenReach) {
  const QImage& front = window.PaintBox()->FrontImage();
  return PixelsReach(front.width(), front.height(), around);
}

bool InReach(const T_POINT2D& p, const T_RECT2D& reach) {
  return p.x >= reach.xMin && p.x <= reach.xMax && p.y >= reach.yMin && p.y <= reach.yMax;
}

// The polyline of window points cut to the reach: a band from a point far off draws what of it the
// window shows, in the direction it has, and costs the window's pixels.
void Polyline(TGdiCanvas& canvas, const T_RECT2D& reach, const T_POINT2D* points, std::size_t count) {
  DrawRunsInReach(points, count, reach, [&](const T_IPOINT2D* run, std::size_t n) {
    std::vector<int32_t> xy;
    xy.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) xy.insert(xy.end(), {run[i].x, run[i].y});
    canvas.Polyline(xy.data(), n);
    return kOk;
  });
}

void Polyline(TGdiCanvas& canvas, const T_RECT2D& reach, std::initializer_list<T_POINT2D> points) {
  Polyline(canvas, reach, points.begin(), points.size());
}

void Segment(TGdiCanvas& canvas, const T_RECT2D& reach, const T_POINT2D& a, const T_POINT2D& b) {
  Polyline(canvas, reach, {a, b});
}

// The closed outline of the box with corners a and b, each pixel once.
void Outline(TGdiCanvas& canvas, const T_RECT2D& reach, const T_POINT2D& a, const T_POINT2D& b) {
  Polyline(canvas, reach, {a, {b.x, a.y}, b, {a.x, b.y}, a});
}

// The stretches of the circle (c, r) of window points from angle `start` over `sweep` (device angles, y
// down) that lie in the reach, each a polyline in the canvas's circle steps: a band larger than the
// window draws the part the window shows.
void CurveInReach(TGdiCanvas& canvas, const T_RECT2D& reach, const T_POINT2D& c, double r, double start,
                  double sweep) {
  const T_POINT2D u{r, 0}, v{0, r};
  Trigal::TArcSpan spans[Trigal::kMaxArcSpans];
  const int count = Trigal::ArcSpansInRect(c, u, v, start, sweep, reach, spans);
  const double direction = sweep < 0 ? -1.0 : 1.0;
  std::vector<double> offsets;
  std::vector<T_POINT2D> points;
  for (int i = 0; i < count; ++i) {
    StretchOffsets(spans[i], CanvasCircleStep(r), offsets);
    points.clear();
    for (const double offset : offsets) points.push_back(Trigal::ArcPoint(c, u, v, start + direction * offset));
    Polyline(canvas, reach, points.data(), points.size());
  }
}

// Whether the square around the circle (c, r) lies in the reach, where the canvas draws it whole.
bool CircleInReach(const T_POINT2D& c, double r, const T_RECT2D& reach) {
  return InReach({c.x - r, c.y - r}, reach) && InReach({c.x + r, c.y + r}, reach);
}

// -- Direct kinds ---------------------------------------------------------------------------------------

void DrawSelectionBox(TBaseImageForm& window, const ToolDrawTwoPoints& request, int32_t phase) {
  const T_POINT2D a = window.WindowPointAt(ImagePoint(request.p1));
  const T_POINT2D b = window.WindowPointAt(ImagePoint(request.p2));
  const T_POINT2D topLeft{std::min(a.x, b.x), std::min(a.y, b.y)};
  const T_POINT2D bottomRight{std::max(a.x, b.x), std::max(a.y, b.y)};
  TBandPen pen;
  pen.color = phase == 0 ? kWhite : kBlack;
  pen.brushColor = pen.bkColor = phase == 0 ? kBlack : kWhite;
  const T_RECT2D reach = ReachOf(window, kLineReach);
  window.DrawOnWindow([&](TGdiCanvas& canvas) {
    Use(canvas, pen);
    Outline(canvas, reach, topLeft, bottomRight);
  });
}

int32_t SelectionBox(const TBand& band) {
  const auto& r = As<ToolDrawTwoPoints>(band.request);
  DrawSelectionBox(band.window, r, band.box.colorPhase);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  band.box.request.assign(bytes, bytes + r.hdr.size);
  band.box.drawnAt = band.window.Clock().NowMs() / kMsPerDay;
  return kOk;
}

int32_t Line(const TBand& band) {
  const auto& r = As<ToolDrawTwoPoints>(band.request);
  if (!Drawn(r.flags)) return kOk;
  TBandPen pen;
  if ((r.flags & kToolDrawFlagEmphasis) != 0 && band.style == TBandStyle::Full)
    pen.style = TPenStyle::Solid, pen.width = kWidePen;
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, pen);
    Segment(canvas, band.lineReach, band.Device(r.p1), band.Device(r.p2));
  });
  return kOk;
}

int32_t Rectangle(const TBand& band) {
  const auto& r = As<ToolDrawTwoPoints>(band.request);
  if (!Drawn(r.flags)) return kOk;
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, kDottedPen);
    Outline(canvas, band.lineReach, band.Device(r.p1), band.Device(r.p2));
  });
  return kOk;
}

int32_t ColorRect(const TBand& band) {
  const auto& r = As<ToolDrawColorRect>(band.request);
  if (!Drawn(r.flags)) return kOk;
  // A filled box is filled where the window shows it: its corners are held to the reach.
  const auto held = [&](const T_POINT2D& p) {
    return Pixel({std::clamp(p.x, band.reach.xMin, band.reach.xMax), std::clamp(p.y, band.reach.yMin, band.reach.yMax)});
  };
  const T_IPOINT2D a = held(band.Device(r.p1)), b = held(band.Device(r.p2));
  band.Draw([&](TGdiCanvas& canvas) {
    if ((r.flags & kColorRectFilled) == 0) {
      TBandPen pen;
      pen.color = r.color;
      pen.brushColor = pen.bkColor = kWhite;
      Use(canvas, pen);
      Outline(canvas, band.lineReach, band.Device(r.p1), band.Device(r.p2));
      return;
    }
    // The right and bottom edges reach one pixel further: the box covers both corners' pixels. The
    // border takes the pen and the inside the brush, each pixel one of them.
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x, b.x) + 1, bottom = std::max(a.y, b.y) + 1;
    Use(canvas, kSolidPen);
    Outline(canvas, band.reach, {double(left), double(top)}, {double(right - 1), double(bottom - 1)});
    if (right - left > 2 && bottom - top > 2) {
      QPainter& painter = canvas.Painter();
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.fillRect(left + 1, top + 1, right - left - 2, bottom - top - 2,
                       QColor::fromRgb(GdiCanvas::ToQRgb(r.color)));
    }
  });
  return kOk;
}

int32_t Circle(const TBand& band) {
  const auto& r = As<ToolDrawTwoPoints>(band.request);
  if (!Drawn(r.flags)) return kOk;
  const T_POINT2D centre = band.Device(r.p1), rim = band.Device(r.p2);
  const T_IPOINT2D c = Pixel(centre);
  const double distance = std::hypot(rim.x - centre.x, rim.y - centre.y);
  const int32_t radius = Pixel({distance, 0}).x;
  TBandPen pen;
  pen.brush = TBrushStyle::Clear;
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, pen);
    if (CircleInReach(centre, distance + 1, band.reach))
      canvas.Ellipse(c.x - radius, c.y - radius, c.x + radius, c.y + radius);
    else
      CurveInReach(canvas, band.reach, centre, distance, 0, 2 * std::numbers::pi);
  });
  return kOk;
}

// The circle through three device points; false when they lie on one line.
bool CircleThrough(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, T_POINT2D& centre, double& radius) {
  const Trigal::T_CIRCLE2D circle(a, b, c);
  if (circle.Valid == 0 || !std::isfinite(static_cast<double>(circle.R))) return false;
  centre = circle.Center;
  radius = static_cast<double>(circle.R);
  return true;
}

void CentreCross(TGdiCanvas& canvas, const T_RECT2D& reach, const T_POINT2D& centre, double radius) {
  if (!InReach(centre, reach)) return; // its half length is at most 8: in the pen's room
  Use(canvas, kSolidPen);
  CanvasCross(canvas, Pixel(centre), CentreCrossHalfLength(radius));
}

int32_t Circle3P(const TBand& band) {
  const auto& r = As<ToolDrawThreePoints>(band.request);
  const T_POINT2D p1 = band.Device(r.p1), p2 = band.Device(r.p2), p3 = band.Device(r.p3);
  T_POINT2D centre{};
  double radius = 0;
  if (!CircleThrough(p1, p2, p3, centre, radius)) return kFailed;
  if (!Drawn(r.flags)) return kOk;
  const T_IPOINT2D low = Pixel({centre.x - radius, centre.y - radius});
  const T_IPOINT2D high = Pixel({centre.x + radius, centre.y + radius});
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, kSolidPen);
    if (CircleInReach(centre, radius + 1, band.reach))
      canvas.Ellipse(low.x, low.y, high.x, high.y);
    else
      CurveInReach(canvas, band.reach, centre, radius, 0, 2 * std::numbers::pi);
    Use(canvas, kDottedPen);
    Polyline(canvas, band.lineReach, {p1, p2, p3});
    CentreCross(canvas, band.reach, centre, radius);
  });
  return kOk;
}

// The tool's points are the arc's start, a point on it and its end, as the arc is made of them. The arc
// runs counter-clockwise on the screen from its first end to its second; the ends are exchanged so
// that it passes the point between them.
int32_t Arc3P(const TBand& band) {
  const auto& r = As<ToolDrawThreePoints>(band.request);
  T_POINT2D first = band.Device(r.p1), second = band.Device(r.p3);
  const T_POINT2D third = band.Device(r.p2);
  const T_POINT2D a = ImagePoint(r.p1), b = ImagePoint(r.p3), c = ImagePoint(r.p2);
  if ((a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x) >= 0) std::swap(first, second);
  T_POINT2D centre{};
  double radius = 0;
  if (!CircleThrough(first, second, third, centre, radius)) return kFailed;
  if (!Drawn(r.flags)) return kOk;
  const T_IPOINT2D low = Pixel({centre.x - radius, centre.y - radius});
  const T_IPOINT2D high = Pixel({centre.x + radius, centre.y + radius});
  const T_IPOINT2D from = Pixel(first), to = Pixel(second);
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, kDottedPen);
    if (CircleInReach(centre, radius + 1, band.reach)) {
      canvas.Arc(low.x, low.y, high.x, high.y, from.x, from.y, to.x, to.y);
    } else {
      // Counter-clockwise on the screen is clockwise in the window's frame, whose y runs down.
      const double start = std::atan2(first.y - centre.y, first.x - centre.x);
      double sweep = std::fmod(start - std::atan2(second.y - centre.y, second.x - centre.x), 2 * std::numbers::pi);
      if (sweep <= 0) sweep += 2 * std::numbers::pi;
      CurveInReach(canvas, band.reach, centre, radius, start, -sweep);
    }
    Segment(canvas, band.lineReach, first, second);
    CentreCross(canvas, band.reach, centre, radius);
  });
  return kOk;
}

int32_t Text(const TBand& band) {
  const auto& r = As<ToolDrawText>(band.request);
  if (!Drawn(r.flags)) return kOk;
  const T_POINT2D p1 = band.Device(r.p1), p2 = band.Device(r.p2);
  std::string text;
  if (r.text != nullptr) text = r.text;
  uint32_t dpi = 0;
  if (Pixora::IRasterImage* raster = band.window.Raster(); raster != nullptr) raster->GetVertDPI(&dpi);
  const double zoom = band.window.ZoomFactor();
  const GdiCanvas::TFontSpec font = TextBandFont(r.font, r.angle, zoom, dpi);
  // The outline is drawn at its anchor, which must lie where a text can reach into the window.
  T_POINT2D a1 = p1, a2 = p2;
  const auto alignment = static_cast<uint32_t>(r.font.alignment);
  const bool reaches = TextPointsInReach(a1, a2, alignment, band.reach);
  T_IPOINT2D anchor = Pixel(a1);
  GdiCanvas::TTextAlign align = GdiCanvas::TTextAlign::Left;
  if (alignment == 1) {
    anchor = Pixel({(a1.x + a2.x) / 2, (a1.y + a2.y) / 2});
    align = GdiCanvas::TTextAlign::Centre;
  } else if (alignment == 2) {
    anchor = Pixel(a2);
    align = GdiCanvas::TTextAlign::Right;
  }
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, kDottedPen);
    Segment(canvas, band.lineReach, p1, p2);
    if (r.text == nullptr || !reaches) return;
    TBandPen outline = kSolidPen;
    outline.mode = TPenMode::Not;
    outline.width = static_cast<int32_t>(std::clamp(2 * zoom, 1.0, 7.0));
    Use(canvas, outline);
    canvas.SetFont(font);
    canvas.StrokeTextOutline(anchor.x, anchor.y, text, align);
  });
  return kOk;
}

// The grip's rubber lines: a midpoint grip between two neighbours moves their whole segment, any
// other grip pulls the lines to its neighbours.
int32_t GripDrag(const TBand& band) {
  const auto& r = As<ToolDrawHandleDrag>(band.request);
  Planora::ICADDrawing* drawing = band.window.CADDrawing();
  if (drawing == nullptr) return kFailed;
  Planora::ICADEntity* found = nullptr;
  auto* id = reinterpret_cast<Planora::CADEntityRuntimeID_Dummy*>(static_cast<uintptr_t>(r.handleRef1));
  if (const int32_t answer = drawing->GetEntityByID(id, &found); answer != kOk) return answer;
  const auto entity = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(found);
  if (entity.get() == nullptr) return kFailed;
  Planora::CADEntityHandleInfo info{};
  info.size = sizeof info;
  if (const int32_t answer = entity->GetHandleInfo(r.handleRef2, &info); answer != kOk) return answer;
  if (!Drawn(r.flags)) return kOk;
  const bool hasFirst = (info.flags & Planora::kCADHandleFirstNeighbour) != 0;
  const bool hasSecond = (info.flags & Planora::kCADHandleSecondNeighbour) != 0;
  const T_POINT2D grip = band.Device(info.position), dragged = band.Device(r.point);
  const T_POINT2D first = band.Device(info.firstPosition), second = band.Device(info.secondPosition);
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, kDottedPen);
    Segment(canvas, band.lineReach, grip, dragged);
    if (info.type == Planora::kCADHandleMidpoint && hasFirst && hasSecond && band.style == TBandStyle::Full) {
      const double dx = dragged.x - grip.x, dy = dragged.y - grip.y;
      Segment(canvas, band.lineReach, {first.x + dx, first.y + dy}, {second.x + dx, second.y + dy});
      return;
    }
    if (hasFirst) Segment(canvas, band.lineReach, dragged, first);
    if (hasSecond) Segment(canvas, band.lineReach, dragged, second);
  });
  return kOk;
}

int32_t Spline(const TBand& band) {
  const auto& r = As<ToolDrawSpline>(band.request);
  std::vector<T_POINT3D> points;
  if (const int32_t answer = SplineBandPoints(r, points); answer != kOk) return answer;
  if (!Drawn(r.flags)) return kOk;
  std::vector<T_POINT2D> device;
  device.reserve(points.size());
  for (const T_POINT3D& p : points) device.push_back(band.Device(T_POINT2D{p.x, p.y}));
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, kDottedPen);
    Polyline(canvas, band.lineReach, device.data(), device.size());
  });
  return kOk;
}

int32_t XLine(const TBand& band) {
  const auto& r = As<ToolDrawTwoPoints>(band.request);
  if (!Drawn(r.flags)) return kOk;
  const T_POINT2D a = band.Device(r.p1), b = band.Device(r.p2);
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  if (length == 0 || !std::isfinite(length)) return kOk;
  const double ux = (b.x - a.x) / length * kXLineReach, uy = (b.y - a.y) / length * kXLineReach;
  const T_POINT2D middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
  band.Draw([&](TGdiCanvas& canvas) {
    Use(canvas, kDottedPen);
    Segment(canvas, band.lineReach, {middle.x - ux, middle.y - uy}, {middle.x + ux, middle.y + uy});
  });
  return kOk;
}

int32_t Nothing(const TBand&) { return kOk; }

// -- Previews -------------------------------------------------------------------------------------------

// The request's points in the frame the display list records (through the window's draw target).
int32_t PreviewPoints(const TBand& band, std::initializer_list<const ToolEventCoords*> points, T_POINT2D* device) {
  Planora::ICADDrawTarget* target = band.window.CADDrawTarget();
  if (target == nullptr) return kFailed;
  for (const ToolEventCoords* at : points) {
    const T_POINT2D image = ImagePoint(*at);
    if (const int32_t answer = target->CvtDrawing2Device(&image, device++); answer != kOk) return answer;
  }
  return kOk;
}

// The reference line of a preview, alone in secondary list 1 when the window has that list.
void RecordReferenceLine(const TBand& band, const T_POINT2D& from, const T_POINT2D& to) {
  IVantorDisplayList* list = band.window.DisplayList();
  if (list == nullptr || list->HasSecondaryDList(1) != kOk) return;
  list->SelectSecondaryDList(1);
  list->Clear();
  const T_POINT2D line[2] = {from, to};
  DrawRunsInReach(line, 2, ZoomedReach(*band.window.Zoomer()), [&](const T_IPOINT2D* run, std::size_t n) {
    return RecordFigure(*list, run, n);
  });
  list->SelectPrimaryDList();
}

// Kind 90 moves by image deltas; 120 to 123 carry device points and, for rotation and scaling, the
// value in the second point's x.
int32_t Preview(const TBand& band) {
  TToolPreviewParms parms{};
  T_POINT2D device[4]{};
  const uint32_t kind = band.request.kind;
  int32_t answer = kOk;
  if (kind == Penvale::kToolDrawDisplacement) {
    const auto& r = As<ToolDrawTwoPoints>(band.request);
    parms.offsetX = r.p2.logic.x - r.p1.logic.x;
    parms.offsetY = r.p1.logic.y - r.p2.logic.y; // the image's y runs up, the zoomed image's down
    parms.mode = kPreviewNone;
  } else if (kind == Penvale::kToolDrawMirror) {
    const auto& r = As<ToolDrawTwoPoints>(band.request);
    answer = PreviewPoints(band, {&r.p1, &r.p2}, device);
    parms.mode = kPreviewMirror;
    parms.a = device[0], parms.b = device[1];
  } else if (kind == Penvale::kToolDrawRotation || kind == Penvale::kToolDrawScaling) {
    const auto& r = As<ToolDrawTwoPointsValue>(band.request);
    answer = PreviewPoints(band, {&r.p1, &r.p2}, device);
    parms.mode = kind == Penvale::kToolDrawRotation ? kPreviewRotate : kPreviewScale;
    // The zoomed image's y runs down: its turn is the other way round.
    parms.a = device[0], parms.b = {kind == Penvale::kToolDrawRotation ? -r.value : r.value, 0};
  } else {
    const auto& r = As<ToolDrawFourPoints>(band.request);
    answer = PreviewPoints(band, {&r.p1, &r.p2, &r.p3, &r.p4}, device);
    parms.mode = kPreviewStretch;
    parms.a = device[0], parms.b = device[1], parms.c = device[2], parms.d = device[3];
  }
  if (answer != kOk) return answer;
  band.window.SetToolPreview(&parms);
  if (band.request.reason == kReasonInvalidates) band.window.PaintBox()->Invalidate();
  if (kind == Penvale::kToolDrawStretch)
    RecordReferenceLine(band, device[2], device[3]);
  else if (kind != Penvale::kToolDrawDisplacement)
    RecordReferenceLine(band, device[0], device[1]);
  return kOk;
}

// -- Dispatch -------------------------------------------------------------------------------------------

struct THandlerRow {
  uint32_t kind;
  uint32_t size; // the smallest request of the kind
  int32_t (*handle)(const TBand&);
};

constexpr THandlerRow kHandlers[] = {
    {Penvale::kToolDrawWindow, sizeof(ToolDrawTwoPoints), SelectionBox},
    {Penvale::kToolDrawLine, sizeof(ToolDrawTwoPoints), Line},
    {Penvale::kToolDrawRectangle, sizeof(ToolDrawTwoPoints), Rectangle},
    {kToolDrawColorRect, sizeof(ToolDrawColorRect), ColorRect},
    {Penvale::kToolDrawCircle, sizeof(ToolDrawTwoPoints), Circle},
    {Penvale::kToolDrawCircle3P, sizeof(ToolDrawThreePoints), Circle3P},
    {Penvale::kToolDrawArc3P, sizeof(ToolDrawThreePoints), Arc3P},
    {Penvale::kToolDrawText, sizeof(ToolDrawText), Text},
    {Penvale::kToolDrawDisplacement, sizeof(ToolDrawTwoPoints), Preview},
    {Penvale::kToolDrawMirror, sizeof(ToolDrawTwoPoints), Preview},
    {Penvale::kToolDrawRotation, sizeof(ToolDrawTwoPointsValue), Preview},
    {Penvale::kToolDrawScaling, sizeof(ToolDrawTwoPointsValue), Preview},
    {Penvale::kToolDrawStretch, sizeof(ToolDrawFourPoints), Preview},
    {kToolDrawNothing, sizeof(ToolDrawRequestHdr), Nothing},
    {Penvale::kToolDrawGrip, sizeof(ToolDrawHandleDrag), GripDrag},
    {Penvale::kToolDrawSpline, sizeof(ToolDrawSpline), Spline},
    {Penvale::kToolDrawXLine, sizeof(ToolDrawTwoPoints), XLine},
};

} // namespace

int32_t CentreCrossHalfLength(double radius) {
  return static_cast<int32_t>(std::floor(std::clamp(radius / 10, 1.0, 8.0)));
}

GdiCanvas::TFontSpec TextBandFont(const ToolTextFontSettings& font, double angleRad, double zoom, uint32_t dpi) {
  GdiCanvas::TFontSpec spec;
  spec.face.assign(font.faceName, strnlen(font.faceName, 31));
  const double resolution = std::max<uint32_t>(dpi, 10);
  spec.height = static_cast<int32_t>(-(font.height / 10.0 * zoom * resolution / 72));
  spec.weight = font.bold != 0 ? 700 : 400;
  spec.italic = font.italic != 0;
  spec.underline = font.underline != 0;
  spec.escapement = static_cast<int32_t>((std::numbers::pi - angleRad) * 180 / std::numbers::pi * -10);
  return spec;
}

int32_t SplineBandPoints(const ToolDrawSpline& request, std::vector<T_POINT3D>& out) {
  out.clear();
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<IRubberBandSplinePtSource3> source(Toolra::NewNoThrow<IRubberBandSplinePtSource3>(&request));
  if (source == nullptr) return kOutOfMemory;
  Pictal::IGfxPtDestination3* made = nullptr;
  if (const int32_t answer = Pictal::AllocSplinePtDst(&made); answer != kOk) return answer;
  const Fundal::TOwnedPtr<Pictal::IGfxPtDestination3> destination(made);
  if (const int32_t answer = Pictal::CalcSplinePts(source.get(), made, kSplineDegree, kSplineIntervals);
      answer != kOk)
    return answer;
  uint32_t count = 0;
  destination->GetCount(&count);
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    if (const int32_t answer = destination->GetPoint(i, &out[i]); answer != kOk) return answer;
  return kOk;
}

int32_t HandleRubberBand(TBaseImageForm& window, TSelectionBoxState& box, Gestra::ITool*,
                         ToolDrawRequestHdr* request, TBandStyle style) {
  if (request == nullptr || request->size < sizeof(ToolDrawRequestHdr)) return kInvalidArg;
  const auto row = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                [&](const THandlerRow& r) { return r.kind == request->kind; });
  if (row == std::end(kHandlers)) return kNo;
  if (request->size < row->size) return kInvalidArg;
  return row->handle(TBand{window, box, *request, style, ReachOf(window), ReachOf(window, kLineReach)});
}

void DrawStoredSelectionBox(TBaseImageForm& window, TSelectionBoxState& box) {
  ToolDrawTwoPoints stored{};
  if (box.request.size() < sizeof stored) return;
  std::memcpy(&stored, box.request.data(), sizeof stored);
  DrawSelectionBox(window, stored, box.colorPhase);
}

} // namespace Vantor
