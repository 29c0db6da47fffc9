// Figures far larger than the view and reaching far beyond it, as the model may hold them (points up to
// 1e15 pixels), drawn through the rectified-image target at zooms 1/64 to 32 onto every output it has:
// the window's display list replayed into its back buffer, and a page. Each output draws what the view
// shows where an oracle in long double puts the figure, to the rounding of the figure's own coordinates,
// and the list records a count of operations bounded by the view, not by the figure: a circle of radius
// 1e15 walked whole took 486 million segments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "DrawTargetFixtures.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "HatchRegistryFixture.h"
#include "Planora/ICADEntity.h"
#include "Stripel/HatchRecords.h"
#include "Stripel/IHatchRegistry.h"
#include "Vistara/IDisplayList.h"
#include "Vistara/IDisplayListRender.h"
#include "shell/AppHatchRegistry.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::TRctfdRig;

constexpr long double kLongPi = std::numbers::pi_v<long double>;
constexpr int kViewWidth = 300, kViewHeight = 200;
// The view shows the image around this point (the 400 x 300 image of the rig).
constexpr T_POINT2D kAt{200.3, 150.7};

struct TLong {
  long double x, y;
};

// What a figure is, in image pixels: the oracle's and the drawing's one description.
struct TShape {
  enum Kind { kSegment, kCircle, kArc, kPolygon, kDisk, kText } kind;
  std::vector<T_POINT2D> points; // segment ends; circle or disk centre; arc start, end, middle; polygon
  double radius = 0;             // circle, disk
};

// The frame of one case: image point -> device pixel of the view.
struct TView {
  long double zoom, zoomedHeight, left, top;

  TLong Device(const T_POINT2D& p) const {
    return {p.x * zoom - left, zoomedHeight - p.y * zoom - top};
  }
};

long double SegmentDistance(TLong p, TLong a, TLong b) {
  const long double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  long double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp<long double>(t, 0, 1);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The arc's centre, radius and its angles (device frame) from its three points, in long double.
struct TLongArc {
  TLong c;
  long double r, from, sweep; // counter-clockwise in the device's frame from `from` over `sweep`
};

TLongArc ArcOf(TLong a, TLong b, TLong m) {
  // About the middle point: the points lie far from the origin, close to each other.
  const TLong p{a.x - m.x, a.y - m.y}, q{b.x - m.x, b.y - m.y};
  const long double d = 2 * (p.x * q.y - p.y * q.x);
  const long double p2 = p.x * p.x + p.y * p.y, q2 = q.x * q.x + q.y * q.y;
  const TLong c{m.x + (q.y * p2 - p.y * q2) / d, m.y + (p.x * q2 - q.x * p2) / d};
  const auto angle = [&](TLong v) { return std::atan2(v.y - c.y, v.x - c.x); };
  const auto turn = [](long double v) { return v - 2 * kLongPi * std::floor(v / (2 * kLongPi)); };
  long double sweep = turn(angle(b) - angle(a));
  if (turn(angle(m) - angle(a)) > sweep) sweep -= 2 * kLongPi; // the other way round passes the middle
  return {c, std::hypot(a.x - c.x, a.y - c.y), angle(a), sweep};
}

bool InsidePolygon(const std::vector<TLong>& ring, TLong p) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const TLong a = ring[i], b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// The shape in the device pixels of the view, as the oracle measures it.
struct TDeviceShape {
  TShape::Kind kind;
  std::vector<TLong> points;
  long double radius; // circle, disk
  TLongArc arc;       // arc
};

TDeviceShape DeviceShape(const TShape& shape, const TView& view) {
  TDeviceShape device{shape.kind, {}, shape.radius * view.zoom, {}};
  for (const T_POINT2D& q : shape.points) device.points.push_back(view.Device(q));
  if (shape.kind == TShape::kArc) device.arc = ArcOf(device.points[0], device.points[1], device.points[2]);
  if (shape.kind == TShape::kCircle) device.arc = {device.points[0], device.radius, 0, 2 * kLongPi};
  return device;
}

// Whether the device angle lies on the arc.
bool OnArc(const TLongArc& arc, long double angle) {
  long double off = angle - arc.from;
  off = arc.sweep >= 0 ? off - 2 * kLongPi * std::floor(off / (2 * kLongPi)) : off + 2 * kLongPi * std::floor(-off / (2 * kLongPi));
  return std::fabs(off) <= std::fabs(arc.sweep);
}

// How far the device pixel centre p lies from what the shape draws (0 inside a filled one).
long double DistanceFrom(const TDeviceShape& shape, TLong p) {
  const std::vector<TLong>& d = shape.points;
  switch (shape.kind) {
  case TShape::kSegment: return SegmentDistance(p, d[0], d[1]);
  case TShape::kCircle: return std::fabs(std::hypot(p.x - d[0].x, p.y - d[0].y) - shape.radius);
  case TShape::kDisk: return std::max<long double>(0, std::hypot(p.x - d[0].x, p.y - d[0].y) - shape.radius);
  case TShape::kArc:
    if (OnArc(shape.arc, std::atan2(p.y - shape.arc.c.y, p.x - shape.arc.c.x)))
      return std::fabs(std::hypot(p.x - shape.arc.c.x, p.y - shape.arc.c.y) - shape.arc.r);
    return std::min(std::hypot(p.x - d[0].x, p.y - d[0].y), std::hypot(p.x - d[1].x, p.y - d[1].y));
  case TShape::kPolygon: {
    if (InsidePolygon(d, p)) return 0;
    long double best = INFINITY;
    for (std::size_t i = 0; i < d.size(); ++i) best = std::min(best, SegmentDistance(p, d[i], d[(i + 1) % d.size()]));
    return best;
  }
  case TShape::kText: return std::hypot(p.x - d[0].x, p.y - d[0].y); // the text lies about its anchor
  }
  return INFINITY;
}

// Points of the shape's outline (or inside, filled) that the view shows, away from its edges.
std::vector<TLong> ShownPoints(const TDeviceShape& shape, long double margin) {
  std::vector<TLong> points;
  const auto take = [&](TLong p) {
    if (p.x >= margin && p.x <= kViewWidth - 1 - margin && p.y >= margin && p.y <= kViewHeight - 1 - margin)
      points.push_back(p);
  };
  const std::vector<TLong>& d = shape.points;
  if (shape.kind == TShape::kSegment) {
    // Along the line, by where it passes the view's middle.
    const TLong mid{kViewWidth / 2.0L, kViewHeight / 2.0L};
    const long double dx = d[1].x - d[0].x, dy = d[1].y - d[0].y, length = std::hypot(dx, dy);
    const long double t = ((mid.x - d[0].x) * dx + (mid.y - d[0].y) * dy) / length;
    for (int k = -400; k <= 400; k += 2) {
      const long double s = std::clamp<long double>(t + k, 0, length);
      take({d[0].x + dx * s / length, d[0].y + dy * s / length});
    }
  } else if (shape.kind == TShape::kCircle || shape.kind == TShape::kArc) {
    // The angles about the view's middle, as far as the view reaches.
    const TLongArc& arc = shape.arc;
    const long double towards = std::atan2(kViewHeight / 2.0L - arc.c.y, kViewWidth / 2.0L - arc.c.x);
    const long double reach = std::min<long double>(kLongPi, 400 / arc.r);
    for (int k = -400; k <= 400; ++k) {
      const long double angle = towards + reach * k / 400;
      if (OnArc(arc, angle)) take({arc.c.x + arc.r * std::cos(angle), arc.c.y + arc.r * std::sin(angle)});
    }
  } else if (shape.kind == TShape::kPolygon || shape.kind == TShape::kDisk) {
    // Well inside only: a margin's distance in each direction is inside too.
    for (int y = 0; y < kViewHeight; y += 13)
      for (int x = 0; x < kViewWidth; x += 13) {
        const TLong p{x + 0.5L, y + 0.5L};
        bool deep = DistanceFrom(shape, p) == 0;
        for (const TLong off : {TLong{margin, 0}, TLong{-margin, 0}, TLong{0, margin}, TLong{0, -margin}})
          deep = deep && DistanceFrom(shape, {p.x + off.x, p.y + off.y}) == 0;
        if (deep) take(p);
      }
  } else {
    take(d[0]);
  }
  return points;
}

// Draws the shape through the target as the CAD renderer draws its kind.
void Draw(IRctfdImgDrawTargetImp& target, const TShape& shape, double zoom) {
  const std::vector<T_POINT2D>& p = shape.points;
  switch (shape.kind) {
  case TShape::kSegment: EXPECT_EQ(target.Line(&p[0], &p[1], 0), kOk); break;
  case TShape::kCircle: EXPECT_EQ(target.Circle(&p[0], shape.radius, 0), kOk); break;
  case TShape::kArc: EXPECT_EQ(target.Arc3P(&p[0], &p[1], &p[2], 0), kOk); break;
  case TShape::kPolygon:
  case TShape::kDisk: {
    Stripel::HatchID_Dummy* solid = nullptr;
    ASSERT_NE(AppHatchRegistry, nullptr);
    ASSERT_EQ(AppHatchRegistry->GetHatchDefByName("SOLID", nullptr, &solid), kOk);
    EXPECT_EQ(target.BeginHatch(solid, Stripel::kHatchFillEvenOdd, 1, 0), kOk);
    if (shape.kind == TShape::kDisk) {
      const T_POINT2D rim{p[0].x + shape.radius, p[0].y};
      EXPECT_EQ(target.HatchVertex(0, Stripel::kHatchPtCircleCentre, 0, p[0].x, p[0].y), kOk);
      EXPECT_EQ(target.HatchVertex(0, Stripel::kHatchPtVertex, 0, rim.x, rim.y), kOk);
    } else {
      for (const T_POINT2D& v : p) EXPECT_EQ(target.HatchVertex(0, Stripel::kHatchPtVertex, 0, v.x, v.y), kOk);
    }
    EXPECT_EQ(target.EndHatch(), kOk);
    break;
  }
  case TShape::kText: {
    Pictal::GfxDrawTargetText2PFontSettings font{};
    font.size = sizeof font;
    std::snprintf(font.faceName, sizeof font.faceName, "%s", "DejaVu Sans");
    // 14 device pixels high at every zoom: tenths of image pixels.
    font.height = static_cast<int32_t>(std::lround(140 / zoom));
    font.flags = 2 | Pictal::kText2PTenthsOfDrawingUnits;
    EXPECT_EQ(target.Text2P(&p[0], &p[1], "Ortivex", &font, 0), kOk);
    break;
  }
  }
}

// The figures of one size: each passes through or near kAt, its other points `size` pixels away.
std::vector<std::pair<std::string, TShape>> Figures(double size) {
  const double a = 0.7; // the direction the far points lie in
  const T_POINT2D far{kAt.x + size * std::cos(a), kAt.y + size * std::sin(a)};
  const T_POINT2D back{kAt.x - size * std::cos(a), kAt.y - size * std::sin(a)};
  const T_POINT2D centre = far; // a circle through kAt
  const auto onCircle = [&](double turn) {
    return T_POINT2D{centre.x + size * std::cos(a + std::numbers::pi + turn), centre.y + size * std::sin(a + std::numbers::pi + turn)};
  };
  const double shortTurn = 40 / size; // an arc 80 pixels long
  return {
      {"LineFromFarOff", {TShape::kSegment, {far, {kAt.x - 20, kAt.y - 10}}}},
      {"LineFromFarToFar", {TShape::kSegment, {far, back}}},
      {"LineFarOutside", {TShape::kSegment, {{kAt.x + size, kAt.y - size}, {kAt.x + size, kAt.y + size}}}},
      {"CircleThroughTheView", {TShape::kCircle, {centre}, size}},
      {"CircleAroundTheView", {TShape::kCircle, {kAt}, size}},
      {"ArcWithFarEnds", {TShape::kArc, {onCircle(-0.3), onCircle(0.3), onCircle(0)}}},
      {"ShortArcOfAHugeCircle", {TShape::kArc, {onCircle(-shortTurn), onCircle(shortTurn), onCircle(0)}}},
      {"TextWithAFarDirection", {TShape::kText, {kAt, far}}},
      {"HatchFromFarOff", {TShape::kPolygon, {far, {far.x, kAt.y - 60}, {kAt.x - 30, kAt.y - 40}}}},
      {"HatchedDiskThroughTheView", {TShape::kDisk, {centre}, size}},
  };
}

// Counts what a replay over all the integers draws: the segments, points and texts the list recorded.
class TCountingRenderer : public Vistara::IDisplayListRender, public virtual Fundal::IStdInterfaceImp {
public:
  std::size_t drawn = 0;

  int32_t CheckBreak() override { return 0; }
  int32_t BeginRender() override { return 0; }
  int32_t EndRender() override { return 0; }
  int32_t BeginGroup(const Vistara::TVistaraOpInfo*, uint32_t, const Vistara::TVistaraExecuteParms*) override { return 0; }
  int32_t EndGroup(const Vistara::TVistaraOpInfo*, const Vistara::TVistaraExecuteParms*) override { return 0; }
  int32_t GetPenColor(uint32_t*) override { return 0; }
  int32_t SetPenColor(uint32_t) override { return 0; }
  int32_t GetPenWidth(int32_t*) override { return 0; }
  int32_t SetPenWidth(int32_t) override { return 0; }
  int32_t GetPenStyle(uint32_t*) override { return 0; }
  int32_t SetPenStyle(uint32_t) override { return 0; }
  int32_t GetCurPos(int32_t*, int32_t*) override { return 0; }
  int32_t SetCurPos(int32_t, int32_t) override { return 0; }
  int32_t Point(int32_t, int32_t) override { return ++drawn, 0; }
  int32_t Line(int32_t, int32_t, int32_t, int32_t, const int32_t*) override { return ++drawn, 0; }
  int32_t Text2P(int32_t, int32_t, int32_t, int32_t, const char*, const Vistara::DLFontDef*) override { return ++drawn, 0; }
  int32_t CvtPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) override {
    *outX = x, *outY = y;
    return 0;
  }
};

// Hatches are left out: they are laid at each replay over what it shows, not recorded.
std::size_t RecordedDrawing(Vistara::IDisplayList& list) {
  list.SetOption(Vistara::kDLOptionHatchReplay, 0);
  auto counter = Fundal::TRefPtr<TCountingRenderer>::Adopt(new TCountingRenderer());
  Vistara::TVistaraExecuteParms parms{};
  parms.size = sizeof parms;
  parms.clipRect = {-2147483648.0, -2147483648.0, 2147483647.0, 2147483647.0};
  parms.hatchScale = 1;
  parms.renderer = counter.get();
  EXPECT_EQ(list.Execute(&parms), kOk);
  list.SetOption(Vistara::kDLOptionHatchReplay, 1);
  return counter->drawn;
}

struct TCaseResult {
  int wrongPixels = 0;
  int missed = 0;
  std::size_t ops = 0;
};

// Draws `shape` on the output and checks the pixels: `page` false through the list and its back buffer.
TCaseResult DrawAndCheck(const TShape& shape, double zoom, bool page, std::string& fault) {
  TRctfdRig rig(zoom, 1);
  double zw = 0, zh = 0;
  rig.zoomer->GetZoomedExts(&zw, &zh);
  const TView view{zoom, zh, std::floor(kAt.x * zoom) - kViewWidth / 2, std::floor(zh - kAt.y * zoom) - kViewHeight / 2};
  TCaseResult result;
  QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (page) {
    GdiCanvas::TGdiCanvas canvas(image);
    // The page shows the view at the zoom: the image's corner where the view's is off it.
    const TPageFromImage map{-static_cast<double>(view.left), -static_cast<double>(view.top), zoom, zoom, zh / zoom};
    TRctfdImgDrawTargetParms parms = rig.parms;
    parms.displayList = nullptr;
    parms.canvas = &canvas;
    parms.page = &map;
    parms.flags = kDrawTargetPrinting;
    auto target = Fundal::TRefPtr<IRctfdImgDrawTargetImp>::Adopt(new IRctfdImgDrawTargetImp(&parms));
    target->SetOption(0, 1);
    target->SetColor(0);
    Draw(*target.get(), shape, zoom);
  } else {
    rig.list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(AppHatchRegistry, &rig.init));
    rig.parms.displayList = rig.list.get();
    EXPECT_EQ(rig.target->BeginVistaraGroup(rig.entity.get(), 0), kOk);
    rig.target->SetColor(0);
    Draw(*rig.target.get(), shape, zoom);
    EXPECT_EQ(rig.target->EndVistaraGroup(rig.entity.get()), kOk);
    result.ops = RecordedDrawing(rig.List());
    EXPECT_EQ(rig.list->CreateBackBuffer(kViewWidth, kViewHeight), kOk);
    TDisplayListRenderParms parms{};
    parms.originX = -static_cast<double>(view.left);
    parms.originY = -static_cast<double>(view.top);
    parms.clip = {static_cast<double>(view.left), static_cast<double>(view.top),
                  static_cast<double>(view.left) + kViewWidth, static_cast<double>(view.top) + kViewHeight};
    parms.zoom = zoom;
    EXPECT_EQ(rig.list->SetRenderParms(&parms), kOk);
    image = rig.list->BackBuffer().copy(0, 0, kViewWidth, kViewHeight);
  }
  const TDeviceShape device = DeviceShape(shape, view);
  // The rounding the figure's own points carry (their spacing of doubles, four of them, at the zoom),
  // a pixel of truncation and a pixel of the line's width.
  double magnitude = 0;
  for (const T_POINT2D& p : shape.points) magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
  magnitude = std::max(magnitude, 2 * shape.radius);
  const long double tolerance =
      2.5L + zoom * 4 * (std::nextafter(magnitude, INFINITY) - magnitude) + (shape.kind == TShape::kText ? 120 : 0);
  for (int y = 0; y < kViewHeight; ++y) {
    for (int x = 0; x < kViewWidth; ++x) {
      if (image.pixel(x, y) == 0xFFFFFFFFu) continue;
      if (DistanceFrom(device, {x + 0.5L, y + 0.5L}) > tolerance && result.wrongPixels++ == 0)
        fault = "pixel " + std::to_string(x) + "," + std::to_string(y) + " drawn off the figure";
    }
  }
  const auto drawnNear = [&](TLong p) {
    const int r = static_cast<int>(std::ceil(tolerance));
    for (int y = std::max(0, int(p.y) - r); y <= std::min(kViewHeight - 1, int(p.y) + r); ++y)
      for (int x = std::max(0, int(p.x) - r); x <= std::min(kViewWidth - 1, int(p.x) + r); ++x)
        if (image.pixel(x, y) != 0xFFFFFFFFu && std::hypot(x + 0.5L - p.x, y + 0.5L - p.y) <= tolerance + 1) return true;
    return false;
  };
  for (const TLong p : ShownPoints(device, tolerance + 2)) {
    if (!drawnNear(p) && result.missed++ == 0)
      fault += " nothing drawn near " + std::to_string(double(p.x)) + "," + std::to_string(double(p.y));
  }
  return result;
}

// The list records a few hundred segments for any of these figures: the view's worth.
constexpr std::size_t kMostOps = 2000;

TEST(DrawingBeyondTheView, EveryFigureKindDrawsWhatTheViewShowsWhereItBelongsOnEveryOutput) {
  const VantorTesting::THatchRegistryOf registry(VantorTesting::TPatternFiles{{"Solid", "*SOLID, Solid fill\n45, 0,0, 0,.0125\n"}});
  int cases = 0, wrong = 0;
  std::string faults;
  for (const double size : {1e9, 1e15}) {
    for (const double zoom : {1.0 / 64, 1.0, 32.0}) {
      for (const auto& [name, shape] : Figures(size)) {
        for (const bool page : {false, true}) {
          std::string fault;
          const TCaseResult result = DrawAndCheck(shape, zoom, page, fault);
          ++cases;
          const bool right = result.wrongPixels == 0 && result.missed == 0 && result.ops <= kMostOps;
          if (!right) {
            ++wrong;
            if (faults.size() < 4000)
              faults += name + (page ? " on a page" : " in the list") + ", size " + std::to_string(size) + ", zoom " +
                        std::to_string(zoom) + ": " + std::to_string(result.wrongPixels) + " off, " +
                        std::to_string(result.missed) + " missed, " + std::to_string(result.ops) + " drawn; " + fault +
                        "\n";
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << cases << "\n" << faults;
}

} // namespace
} // namespace Vantor
