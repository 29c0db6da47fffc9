/*
 * Sends drawing requests to HandleRubberBand and checks what they leave in a small front image, in
 * the selection box's state, in the tool preview and in the display list. A test builds a
 * TBandRig, fills a request record through one of the small builders, sends it and compares the
 * image with a copy taken before. Direct bands are drawn by exclusive or, so on the black image
 * the difference is the pen's own colour, and sending the same request again must restore the
 * picture. Expected pixels come from hand-made walks or from independent geometry, not from the
 * code under test. Spline points, the text font and the centre cross are also tested by
 * themselves.
 */
#include "imagewindows/RubberBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Penvale/CADToolRecords.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "imagewindows/IRctfdImgDrawTargetImp.h"
#include "imagewindows/IRubberBandSplinePtSource3.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/ImageWindowSeams.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/TScrollPaintBox.h"
#include "DrawTargetFixtures.h"
#include "TQuietToolOwner.h"

namespace Vantor {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using GdiCanvas::COLORREF;
using Gestra::kToolDrawFlagDraw;
using Gestra::kToolDrawFlagEmphasis;
using Gestra::ToolEventCoords;
using namespace Penvale;

// Image y runs upwards and window y downwards, so the helpers that convert between them subtract
// from this height. It must equal the base height given to the zoomer; the raster itself is only 4
// x 3.
constexpr double kImageHeight = 300;
// White and grey have equal red, green and blue bytes, so they read the same as COLORREF and as a
// QImage pixel. That is why one test can compare a raw pixel with white directly.
constexpr COLORREF kWhiteColorRef = 0xFFFFFF;
constexpr COLORREF kGrey = 0x808080;

// A base window of a 400 x 300 image at `zoom` whose scroll bars stand at 8212, so that window pixel
// (x, y) shows image point (x / zoom, 300 - y / zoom); a 96 x 80 black front image; a display list
// with secondary list 1 and the rectified draw target on drawing coordinates.
struct TBandRig {
  // Members are destroyed from the last to the first, so the target, the list and the drawing go
  // before the form that was told about them. The destructor body relies on this order and
  // detaches them first.
  double zoom;
  // A plain pointer shared with the form and the draw target; the rig itself does not release it.
  Pixora::ILTRasterImageImp* raster;
  std::unique_ptr<TBaseImageForm> form;
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing;
  Fundal::TRefPtr<IVantorDisplayList> list;
  TRctfdImgDrawTargetParms parms{};
  Fundal::TRefPtr<IRctfdImgDrawTargetImp> target;
  TSelectionBoxState box;

  // The zoom is fixed for the life of a rig, because At() divides by the stored member; a test
  // that wants another zoom builds another rig. The dpi matters only to text, whose height is
  // given in points.
  explicit TBandRig(double zoomFactor = 1, uint32_t dpi = 96) : zoom(zoomFactor) {
    raster = new Pixora::ILTRasterImageImp(nullptr);
    EXPECT_EQ(raster->CreateNew(4, 3, 24, nullptr), kOk);
    raster->SetVertDPI(dpi);
    form = std::make_unique<TBaseImageForm>(raster);
    Pictal::IGfxZoomer* zoomer = form->Zoomer();
    // The extents allowed leave room for the largest zoom used: at 32 the 400 x 300 base becomes
    // 12800 x 9600.
    zoomer->SetMaxZoomedExts(500000, 500000);
    zoomer->SetBaseExts(400, kImageHeight);
    EXPECT_EQ(zoomer->SetZoomFactor(0, zoom), kOk);
    TScrollPaintBox* box = form->PaintBox();
    // The ranges come before the values because a Qt scroll bar clamps its value to its range; set
    // the other way round, the bars could stop short of the margin and every expected pixel would
    // shift.
    box->horizontalScrollBar()->setRange(0, 20000);
    box->verticalScrollBar()->setRange(0, 20000);
    box->horizontalScrollBar()->setValue(kScrollMargin);
    box->verticalScrollBar()->setValue(kScrollMargin);
    // The front image is replaced by one of known size and format, so the tests do not depend on
    // the size the paint box would have. Black is the neutral ground of exclusive or: a pen colour
    // lands in it unchanged.
    Front() = QImage(96, 80, QImage::Format_RGB32);
    Front().fill(Qt::black);
    drawing = Fundal::TOwnedPtr<Planora::ICADDrawingImp>(new Planora::ICADDrawingImp());
    TDisplayListInitParms init{};
    init.zoomer = zoomer;
    list = Fundal::TRefPtr<IVantorDisplayList>::Adopt(new IVantorDisplayList(nullptr, &init));
    // The previews write their reference line to secondary list 1, so the list has to exist before
    // a request is sent.
    list->NewSecondaryDList(nullptr);
    parms = {nullptr, list.get(), zoomer, nullptr, form->PaintBox(), nullptr, raster, 0};
    target = Fundal::TRefPtr<IRctfdImgDrawTargetImp>::Adopt(new IRctfdImgDrawTargetImp(&parms));
    EXPECT_EQ(target->SetOption(0, 1), kOk);
    form->SetDisplayList(list.get());
    form->SetDrawing(drawing.get(), target.get());
  }
  // The form outlives the list, the drawing and the target, as the members' order has it, so it
  // must let go of them here; otherwise its own destruction could reach objects already released.
  ~TBandRig() {
    form->SetDrawing(nullptr, nullptr);
    form->SetDisplayList(nullptr);
  }

  QImage& Front() { return form->PaintBox()->FrontImage(); }
  // The event point at the centre of window pixel (x, y).
  ToolEventCoords At(double x, double y) const {
    // The half pixel keeps the point away from a pixel's edge, so truncation back to integers
    // gives the pixel asked for despite rounding. At zoom 2, pixel (10, 20) becomes image point
    // (5.25, 289.75), which maps back to (10.5, 20.5) and truncates to (10, 20). The other
    // coordinates of the event stay zero.
    ToolEventCoords at{};
    at.logic = {(x + 0.5) / zoom, kImageHeight - (y + 0.5) / zoom};
    return at;
  }
  template <class Record>
  int32_t Send(Record& record) {
    // Passes the rig's own selection box, so a test can set its colour phase before sending and
    // read the stored request afterwards. The record must begin with its header, since only the
    // header's address is handed over and the size in it tells how much follows.
    return HandleRubberBand(*form, box, nullptr, &record.hdr);
  }
  // A pattern that shows any exclusive-or colour.
  void Patterned() {
    // Products above 255 run into the channel above, which does no harm: at x = 7, 7 * 37 = 259 =
    // 0x103 leaves 0x03 in red and carries into the alpha byte, already 0xFF. What matters is that
    // neighbouring pixels differ, so a band that overwrote the picture instead of inverting it
    // could not be taken off unnoticed.
    for (int y = 0; y < Front().height(); ++y)
      for (int x = 0; x < Front().width(); ++x) Front().setPixel(x, y, 0xFF000000u | ((x * 37u) << 16) | ((y * 53u) << 8) | ((x * y) & 0xFFu));
  }
};

// Zeroes the whole record before filling the header, so fields a builder leaves alone are zero,
// the draw flag included. The size is that of the full record type; the refusal tests lower it by
// one to get kInvalidArg.
template <class Record>
Record Request(uint32_t kind) {
  Record r{};
  r.hdr.size = sizeof r;
  r.hdr.reason = Gestra::kToolDrawReasonInput;
  r.hdr.kind = kind;
  return r;
}

// The draw flag is the default because a line sent without it is answered kOk and leaves the
// picture alone. Other flags have to be combined with it by the caller.
ToolDrawTwoPoints Two(uint32_t kind, const ToolEventCoords& a, const ToolEventCoords& b,
                      uint32_t flags = kToolDrawFlagDraw) {
  auto r = Request<ToolDrawTwoPoints>(kind);
  r.p1 = a, r.p2 = b, r.flags = flags;
  return r;
}

ToolDrawThreePoints Three(uint32_t kind, const ToolEventCoords& a, const ToolEventCoords& b, const ToolEventCoords& c) {
  auto r = Request<ToolDrawThreePoints>(kind);
  r.p1 = a, r.p2 = b, r.p3 = c, r.flags = kToolDrawFlagDraw;
  return r;
}

ToolDrawColorRect ColorRect(const ToolEventCoords& a, const ToolEventCoords& b, COLORREF color, uint32_t flags) {
  auto r = Request<ToolDrawColorRect>(kToolDrawColorRect);
  r.p1 = a, r.p2 = b, r.color = color, r.flags = flags;
  return r;
}

// The record keeps the text's address, so the string must live until the request is sent; null is
// accepted and still draws the line between the points. The font height is in tenths of a point,
// and the angle of pi is the one TextBandFont turns into an escapement of 0.
ToolDrawText Text(const ToolEventCoords& a, const ToolEventCoords& b, const char* text, int32_t alignment) {
  auto r = Request<ToolDrawText>(kToolDrawText);
  r.p1 = a, r.p2 = b, r.text = text, r.flags = kToolDrawFlagDraw;
  r.font.size = sizeof r.font;
  std::strcpy(r.font.faceName, "DejaVu Sans");
  r.font.height = 120; // 12 points
  r.font.alignment = alignment;
  r.angle = std::numbers::pi; // along the window's x axis
  return r;
}

// The pixels that differ between two images, with the exclusive-or colour that turns one into the other.
using TPixels = std::map<std::pair<int, int>, COLORREF>;
// Both images must have the same size, as the loops follow the first one. Alpha is masked off, so
// only visible colour counts. A pixel inverted twice with one colour does not appear at all. The
// result is a sorted map, so two figures compare equal whatever order their pixels were drawn in.
TPixels Changed(const QImage& before, const QImage& after) {
  TPixels changed;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (const uint32_t diff = (before.pixel(x, y) ^ after.pixel(x, y)) & 0xFFFFFFu; diff != 0)
        changed[{x, y}] = GdiCanvas::FromQRgb(diff);
  return changed;
}

// The walk holds n pixels from its start and no end point, which suits a line that leaves its last
// pixel out: Run(2, 3, 1, 0, 10) covers columns 2 to 11 of a line to column 12.
std::vector<std::pair<int, int>> Run(int x0, int y0, int dx, int dy, int n) {
  std::vector<std::pair<int, int>> run;
  for (int i = 0; i < n; ++i) run.push_back({x0 + i * dx, y0 + i * dy});
  return run;
}

// A dotted one-pixel walk as the common pen draws it: three on, three off (the background).
void AddDotted(TPixels& pixels, const std::vector<std::pair<int, int>>& walk, COLORREF on, COLORREF off) {
  // The count advances on gaps as well as dots and starts afresh with each call, so one call
  // stands for one unbroken pen stroke. Ten steps give three on, three off, three on and one off.
  int step = 0;
  for (const auto& p : walk) {
    const COLORREF color = step++ % 6 < 3 ? on : off;
    // Colour 0 is left out because inverting with it changes nothing and Changed() would not
    // report the pixel. A pixel in two walks would keep the later colour rather than the
    // combination of both, so walks added to one map must not cross.
    if (color != 0) pixels[p] = color;
  }
}

// A 20 x 20 rectangle entity with corners at window pixels (10, 10), (30, 10), (30, 30), (10, 30), and
// its runtime id.
uint64_t AddRectEntity(TBandRig& rig) {
  // The corners are written straight into the entity's own record, which is how the shape gets its
  // size. The local reference ends with the function, so the returned id relies on the drawing to
  // keep the entity. Each call adds another rectangle at the same place.
  Planora::ICADEntity* made = nullptr;
  EXPECT_EQ(rig.drawing->NewEntity(Planora::kCADKindRect, 5000, &made, 0), kOk);
  const auto entity = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(made);
  Planora::CADEntityDataHdr* record = nullptr;
  EXPECT_EQ(entity->GetEntityData(&record), kOk);
  auto* rect = reinterpret_cast<Planora::CADEntityData_Rect*>(record);
  const std::pair<int, int> corners[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  for (int i = 0; i < 4; ++i) {
    const ToolEventCoords at = rig.At(corners[i].first, corners[i].second);
    rect->V[i] = {at.logic.x, at.logic.y};
  }
  Planora::CADEntityRuntimeID_Dummy* id = nullptr;
  EXPECT_EQ(entity->GetID(&id), kOk);
  return reinterpret_cast<uintptr_t>(id);
}

// The grip number picks the handle: 0 is the corner at window pixel (10, 10) and 5 the middle of
// the top edge, at (20, 10). 9 is already past the last handle and is refused.
ToolDrawHandleDrag Grip(uint64_t entity, uint32_t grip, const ToolEventCoords& to) {
  auto r = Request<ToolDrawHandleDrag>(kToolDrawGrip);
  r.point = to, r.handleRef1 = entity, r.handleRef2 = grip, r.flags = kToolDrawFlagDraw;
  return r;
}

// A spline request over `vertices` (kept alive by the caller) with the current position `at`.
struct TSplineRequest {
  // The list is handed the addresses of these elements, so the vector must not grow or be
  // reassigned after construction. It is declared before the list so that it is filled first and
  // destroyed last.
  std::vector<ToolEventCoords> points;
  Fundal::TOwnedPtr<Contara::IPtrListImp> list{new Contara::IPtrListImp()};
  // Holds the raw address of the list above, so the request is usable only while this object
  // lives.
  ToolDrawSpline request = Request<ToolDrawSpline>(kToolDrawSpline);

  TSplineRequest(std::vector<ToolEventCoords> vertices, const ToolEventCoords& at) : points(std::move(vertices)) {
    for (const ToolEventCoords& p : points) EXPECT_EQ(list->Append(&p, nullptr), kOk);
    request.vertices = list.get();
    // Without vertices the first point stays zero and the list is empty, the state of a spline
    // before its first click, which the handler refuses with kFailed.
    if (!points.empty()) request.p1 = points.front();
    request.p2 = at;
    request.flags = kToolDrawFlagDraw;
  }
};

// -- Drawing twice ------------------------------------------------------------------------------------

struct TDirectCase {
  const char* name;
  // Builds its request anew on each call, so calling it twice sends the same figure twice, as a
  // tool does to draw a band and take it off.
  std::function<int32_t(TBandRig&)> send;
};

const TDirectCase kDirectCases[] = {
    {"BoxPhase0", [](TBandRig& r) { auto q = Two(kToolDrawWindow, r.At(5, 5), r.At(40, 30)); return r.Send(q); }},
    {"BoxPhase1",
     [](TBandRig& r) {
       // The phase is set to the same value on both calls. Had it changed in between, the second
       // box would use the other colours and would not cancel the first.
       r.box.colorPhase = 1;
       auto q = Two(kToolDrawWindow, r.At(40, 30), r.At(5, 5));
       return r.Send(q);
     }},
    {"Line", [](TBandRig& r) { auto q = Two(kToolDrawLine, r.At(3, 70), r.At(90, 4)); return r.Send(q); }},
    {"WideLine",
     [](TBandRig& r) {
       auto q = Two(kToolDrawLine, r.At(3, 70), r.At(90, 4), kToolDrawFlagDraw | kToolDrawFlagEmphasis);
       return r.Send(q);
     }},
    {"Rectangle", [](TBandRig& r) { auto q = Two(kToolDrawRectangle, r.At(60, 50), r.At(8, 9)); return r.Send(q); }},
    {"FilledColorRect",
     [](TBandRig& r) {
       // The corners are given bottom right first here and top left first in the outline case, so
       // both orders of corners are covered.
       auto q = ColorRect(r.At(60, 50), r.At(8, 9), 0x3366CC, kToolDrawFlagDraw | kColorRectFilled);
       return r.Send(q);
     }},
    {"ColorRectOutline",
     [](TBandRig& r) {
       auto q = ColorRect(r.At(8, 9), r.At(60, 50), 0x3366CC, kToolDrawFlagDraw);
       return r.Send(q);
     }},
    {"Circle", [](TBandRig& r) { auto q = Two(kToolDrawCircle, r.At(40, 40), r.At(65, 52)); return r.Send(q); }},
    {"Circle3P",
     [](TBandRig& r) {
       auto q = Three(kToolDrawCircle3P, r.At(10, 40), r.At(40, 12), r.At(71, 45));
       return r.Send(q);
     }},
    {"Arc3P",
     [](TBandRig& r) {
       auto q = Three(kToolDrawArc3P, r.At(10, 40), r.At(40, 12), r.At(71, 45));
       return r.Send(q);
     }},
    {"ArcOtherWay",
     [](TBandRig& r) {
       // The middle point lies below the ends, so this arc takes the lower side of its circle,
       // where the case before it takes the upper.
       auto q = Three(kToolDrawArc3P, r.At(71, 45), r.At(40, 70), r.At(10, 40));
       return r.Send(q);
     }},
    {"TextLeft", [](TBandRig& r) { auto q = Text(r.At(10, 60), r.At(80, 60), "Wall", 0); return r.Send(q); }},
    {"TextCentred", [](TBandRig& r) { auto q = Text(r.At(10, 60), r.At(80, 40), "Wall", 1); return r.Send(q); }},
    {"TextRight", [](TBandRig& r) { auto q = Text(r.At(10, 60), r.At(80, 60), "Wall", 2); return r.Send(q); }},
    {"TextNone", [](TBandRig& r) { auto q = Text(r.At(10, 60), r.At(80, 60), nullptr, 0); return r.Send(q); }},
    {"GripMidpoint",
     [](TBandRig& r) {
       // Sending twice adds a second rectangle with a new id. The band still cancels, because both
       // rectangles have the same corners and the pixels depend only on the shape and the pull.
       auto q = Grip(AddRectEntity(r), 5, r.At(22, 3));
       return r.Send(q);
     }},
    {"GripVertex",
     [](TBandRig& r) {
       auto q = Grip(AddRectEntity(r), 0, r.At(4, 6));
       return r.Send(q);
     }},
    {"Spline",
     [](TBandRig& r) {
       TSplineRequest spline({r.At(5, 70), r.At(20, 10), r.At(50, 60)}, r.At(90, 20));
       return r.Send(spline.request);
     }},
    {"ConstructionLine",
     [](TBandRig& r) { auto q = Two(kToolDrawXLine, r.At(30, 30), r.At(33, 34)); return r.Send(q); }},
};

// Exclusive or is its own inverse, so the same request sent twice has to give back the pattern bit
// for bit. The check after the first request matters as much as the last one: without it, a kind
// that drew nothing would pass.
TEST(HandleRubberBand, EveryDirectKindDrawnTwiceLeavesTheFrontImage) {
  for (const TDirectCase& c : kDirectCases) {
    SCOPED_TRACE(c.name);
    TBandRig rig;
    rig.Patterned();
    const QImage before = rig.Front().copy();
    ASSERT_EQ(c.send(rig), kOk);
    EXPECT_NE(rig.Front(), before) << "the first request draws";
    ASSERT_EQ(c.send(rig), kOk);
    EXPECT_EQ(rig.Front(), before) << "the second one takes it off";
  }
}

// -- Bands from points far off ----------------------------------------------------------------------------
// A band from a point the model can hold, up to 1e15 pixels off, as a tool asks for it while the mouse
// moves over the window: drawn and erased at each position it leaves the picture as it was, and what it
// draws lies where an oracle in long double puts the figure, to the rounding of its far point. Before,
// such a line's ends left the integers and its walk ran 2^32 steps past its end.

struct TLongPoint {
  // At 1e15 image units and zoom 32 a window coordinate reaches 3.2e16, beyond 2^53, where a
  // double can no longer hold every integer. The oracle works in long double, which is finer where
  // the platform gives it more bits.
  long double x, y;
};

// Projects the point on the line and clamps the foot to the segment: for p = (5, 3) and a segment
// from (0, 0) to (10, 0), t = 50 / 100 = 0.5 and the distance is 3. A segment of no length would
// divide by zero, so t is 0 there and the distance is that to a.
long double SegmentDistance(TLongPoint p, TLongPoint a, TLongPoint b) {
  const long double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  const long double t = length2 > 0 ? std::clamp<long double>(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0, 1) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The corners may come in either order. The edges run a, c, b, d and back to a, so each side is
// measured once. For the box (0, 0)-(10, 10) the point (5, 5) is 5 away from the outline but 0
// from the filled box.
long double BoxDistance(TLongPoint p, TLongPoint a, TLongPoint b, bool filled) {
  const bool inside = p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
                      p.y <= std::max(a.y, b.y);
  if (filled && inside) return 0;
  const TLongPoint c{a.x, b.y}, d{b.x, a.y};
  return std::min({SegmentDistance(p, a, c), SegmentDistance(p, c, b), SegmentDistance(p, b, d), SegmentDistance(p, d, a)});
}

// Distance to the rim, from inside or outside. With a far centre this subtracts two huge, nearly
// equal numbers, so lost digits show up directly as pixels of error.
long double CircleDistance(TLongPoint p, TLongPoint c, long double r) {
  return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r);
}

// The two functions work in different spaces: send takes image points, while distance takes window
// points, already scaled by the zoom and with y running down. The test converts between them.
struct TFarBandCase {
  const char* name;
  // The request for the far image point and the cursor's image point.
  std::function<int32_t(TBandRig&, const T_POINT2D& far, const T_POINT2D& cursor)> send;
  // How far window point p lies from what the band draws, from the far point's and the cursor's window
  // points; the cursor is on the band.
  std::function<long double(TLongPoint p, TLongPoint far, TLongPoint cursor)> distance;
};

// Takes an image point as it is, without the zoom or the half pixel of TBandRig::At, so that far
// points keep all the digits the caller computed.
ToolEventCoords ImageAt(const T_POINT2D& p) {
  ToolEventCoords at{};
  at.logic = p;
  return at;
}

// Three points of the circle about `centre` through `on`, the other two a thousandth of a turn away.
std::array<T_POINT2D, 3> OnCircleAbout(const T_POINT2D& centre, const T_POINT2D& on) {
  // The neighbours are 1e-3 radian away, which is about 1e6 units at a radius of 1e9. The first
  // point returned is the given one itself, not recomputed from its angle, so the cursor stays on
  // the circle without rounding.
  const double r = std::hypot(on.x - centre.x, on.y - centre.y), a = std::atan2(on.y - centre.y, on.x - centre.x);
  return {on, T_POINT2D{centre.x + r * std::cos(a + 1e-3), centre.y + r * std::sin(a + 1e-3)},
          T_POINT2D{centre.x + r * std::cos(a - 1e-3), centre.y + r * std::sin(a - 1e-3)}};
}

// The circle through the cursor about the far centre, with the chords the three-point bands draw between
// their points (a thousandth of a turn either side of the cursor): far from the window but where the
// circle is small.
long double CircleWithChords(TLongPoint p, TLongPoint far, TLongPoint at) {
  const long double r = std::hypot(at.x - far.x, at.y - far.y), a = std::atan2(at.y - far.y, at.x - far.x);
  const TLongPoint plus{far.x + r * std::cos(a + 1e-3L), far.y + r * std::sin(a + 1e-3L)};
  const TLongPoint minus{far.x + r * std::cos(a - 1e-3L), far.y + r * std::sin(a - 1e-3L)};
  // The chord between the two neighbours passes r * (1 - cos 1e-3) from the cursor. At size 1e9
  // and zoom 1/64 the radius is about 1.56e7 pixels and that gap about 7.8, so the chord does show
  // in the window; at zoom 1 it is some 500 pixels off. The circle gets one pixel of slack for its
  // rounding.
  return std::min({CircleDistance(p, far, r) - 1, SegmentDistance(p, at, plus), SegmentDistance(p, plus, minus),
                   SegmentDistance(p, at, minus)});
}

const TFarBandCase kFarBandCases[] = {
    {"LineFromFarOff",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       auto q = Two(kToolDrawLine, ImageAt(far), ImageAt(at));
       return r.Send(q);
     },
     [](TLongPoint p, TLongPoint far, TLongPoint at) { return SegmentDistance(p, far, at); }},
    {"WideLineFromFarOff",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       auto q = Two(kToolDrawLine, ImageAt(far), ImageAt(at), kToolDrawFlagDraw | kToolDrawFlagEmphasis);
       return r.Send(q);
     },
     [](TLongPoint p, TLongPoint far, TLongPoint at) { return SegmentDistance(p, far, at) - 2; }},
    {"SelectionBoxToFarOff",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       auto q = Two(kToolDrawWindow, ImageAt(at), ImageAt(far));
       const int32_t answer = r.Send(q);
       // Drawing the box stores the request in the rig, which is shared by all the bands of one
       // zoom. Forgetting it returns the box to colour phase 0 with nothing stored, so the erasing
       // call and the next case start from the same state.
       r.box.Forget();
       return answer;
     },
     [](TLongPoint p, TLongPoint far, TLongPoint at) { return BoxDistance(p, at, far, false); }},
    {"RectangleToFarOff",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       auto q = Two(kToolDrawRectangle, ImageAt(far), ImageAt(at));
       return r.Send(q);
     },
     [](TLongPoint p, TLongPoint far, TLongPoint at) { return BoxDistance(p, at, far, false); }},
    {"FilledRectangleToFarOff",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       auto q = ColorRect(ImageAt(far), ImageAt(at), 0x3366CC, kToolDrawFlagDraw | kColorRectFilled);
       return r.Send(q);
     },
     [](TLongPoint p, TLongPoint far, TLongPoint at) { return BoxDistance(p, at, far, true) - 1; }},
    {"CircleAboutAFarCentre",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       auto q = Two(kToolDrawCircle, ImageAt(far), ImageAt(at));
       return r.Send(q);
     },
     [](TLongPoint p, TLongPoint far, TLongPoint at) {
       return CircleDistance(p, far, std::hypot(at.x - far.x, at.y - far.y));
     }},
    {"CircleThroughThreePointsAboutAFarCentre",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       const auto on = OnCircleAbout(far, at);
       auto q = Three(kToolDrawCircle3P, ImageAt(on[0]), ImageAt(on[1]), ImageAt(on[2]));
       return r.Send(q);
     },
     CircleWithChords},
    {"ArcAboutAFarCentre",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       const auto on = OnCircleAbout(far, at);
       // The cursor goes in as the middle point, between the two neighbours, so the stretch of arc
       // that is drawn passes through the window.
       auto q = Three(kToolDrawArc3P, ImageAt(on[1]), ImageAt(on[0]), ImageAt(on[2]));
       return r.Send(q);
     },
     CircleWithChords},
    {"TextTowardsFarOff",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       auto q = Text(ImageAt(at), ImageAt(far), "Wall", 0);
       return r.Send(q);
     },
     [](TLongPoint p, TLongPoint far, TLongPoint at) {
       // The letters stand around their anchor at the cursor, so pixels within 60 of it are
       // accepted besides those on the line between the two points.
       return std::min(SegmentDistance(p, far, at), std::hypot(p.x - at.x, p.y - at.y) - 60);
     }},
    {"SplineThroughAFarVertex",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       // The distance here is 0 for every pixel, so this case checks that the request is accepted
       // and taken off again, not where the curve runs.
       TSplineRequest spline({ImageAt(far), ImageAt({at.x + 1, at.y + 1})}, ImageAt(at));
       return r.Send(spline.request);
     },
     [](TLongPoint, TLongPoint, TLongPoint) { return 0.0L; }},
    {"ConstructionLineThroughAFarMiddle",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       // The band is centred on the middle of its two points. Mirroring the far point about the
       // cursor puts that middle on the cursor: with the cursor at 100 and the far point at 1100,
       // the other point is at -900.
       auto q = Two(kToolDrawXLine, ImageAt({2 * at.x - far.x, 2 * at.y - far.y}), ImageAt(far));
       return r.Send(q);
     },
     [](TLongPoint p, TLongPoint far, TLongPoint at) {
       // 8192 pixels each side of its middle, the cursor, along the far point's direction.
       const long double length = std::hypot(far.x - at.x, far.y - at.y);
       const TLongPoint along{(far.x - at.x) / length * 8192, (far.y - at.y) / length * 8192};
       return SegmentDistance(p, {at.x - along.x, at.y - along.y}, {at.x + along.x, at.y + along.y});
     }},
    {"ConstructionLineAboutAFarMiddle",
     [](TBandRig& r, const T_POINT2D& far, const T_POINT2D& at) {
       // The second point lies a millionth of the way back towards the cursor, enough to give a
       // direction: 1000 units at size 1e9. The middle stays so far off that 8192 pixels do not
       // reach the window even at zoom 1/64, so the distance of 1e30 turns each changed pixel into
       // a fault.
       auto q = Two(kToolDrawXLine, ImageAt(far), ImageAt({far.x + (at.x - far.x) * 1e-6, far.y + (at.y - far.y) * 1e-6}));
       return r.Send(q);
     },
     // 8192 pixels each side of the far point: nothing of it shows.
     [](TLongPoint, TLongPoint, TLongPoint) { return 1e30L; }},
};

// Runs 12 bands at 3 cursor positions for 3 far points and 3 zooms, 324 in all, and gathers the
// faults in one text instead of stopping at the first.
TEST(HandleRubberBand, BandsFromPointsFarOffDrawWhatTheWindowShowsAsTheMouseMoves) {
  int cases = 0, wrong = 0;
  std::string faults;
  for (const double zoom : {1.0 / 64, 1.0, 32.0}) {
    // One window a zoom: each band taken off leaves it as it was for the next.
    TBandRig rig(zoom);
    rig.Patterned();
    const QImage before = rig.Front().copy();
    for (const auto& [size, direction] : {std::pair{1e9, 0.3}, std::pair{1e15, 2.5}, std::pair{1e15, -1.2}}) {
      for (const TFarBandCase& c : kFarBandCases) {
        const auto window = [&](const T_POINT2D& p) {
          return TLongPoint{p.x * static_cast<long double>(zoom), (kImageHeight - p.y) * static_cast<long double>(zoom)};
        };
        for (int step = 0; step < 3; ++step) {
          // The three steps put the cursor at window pixels (20, 15), (43, 32) and (66, 49), all
          // inside the 96 x 80 image, so a band through the cursor has something to show.
          const ToolEventCoords cursorAt = rig.At(20 + 23 * step, 15 + 17 * step);
          const T_POINT2D cursor{cursorAt.logic.x, cursorAt.logic.y};
          // The size is in image units, so the distance in the window also depends on the zoom:
          // 1e15 becomes about 1.6e13 pixels at 1/64 and 3.2e16 at 32.
          const T_POINT2D far{cursor.x + size * std::cos(direction), cursor.y + size * std::sin(direction)};
          ++cases;
          std::string fault;
          if (c.send(rig, far, cursor) != kOk) fault = "refused";
          const TPixels changed = Changed(before, rig.Front());
          // The far point's window point is known to the spacing of doubles there, at the zoom.
          const long double tolerance = 2.5L + zoom * 4 * (std::nextafter(size, INFINITY) - size);
          // Doubles near 1e15 are 0.125 apart, so the tolerance is 3 pixels at zoom 1 and 18.5 at
          // zoom 32; near 1e9 it stays at about 2.5. Only changed pixels are measured, from their
          // centres; pixels the band leaves out do not count.
          int off = 0;
          for (const auto& [at, colour] : changed)
            if (c.distance({at.first + 0.5L, at.second + 0.5L}, window(far), window(cursor)) > tolerance) ++off;
          if (off != 0) fault += " " + std::to_string(off) + " pixels off the band";
          // The second request must be accepted and restore every pixel. If it does not, the
          // picture is put back by hand, so that one fault is not reported again for all the bands
          // that follow in the same window.
          if (c.send(rig, far, cursor) != kOk || rig.Front() != before) {
            fault += " not taken off";
            rig.Front() = before.copy();
          }
          // The count goes up for each faulty band, but only the first ten are described, which
          // keeps the message readable while the total stays right.
          if (!fault.empty() && wrong++ < 10)
            faults += std::string(c.name) + " zoom " + std::to_string(zoom) + " size " + std::to_string(size) +
                      " direction " + std::to_string(direction) + ":" + fault + "\n";
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << cases << "\n" << faults;
}

// -- Golden pixels ------------------------------------------------------------------------------------

struct TGoldenCase {
  const char* name;
  std::function<int32_t(TBandRig&)> send;
  // Lists the expected pixels as changes to a black image, so each value is the pen colour itself
  // and a pixel left black must be missing from the map.
  std::function<TPixels()> golden;
};

// The closed outline of the box (2, 2)-(5, 4) walks (2,2) (3,2) (4,2) | (5,2) (5,3) | (5,4) (4,4) (3,4) |
// (2,4) (2,3): three dots, three gaps, three dots, one gap.
const std::vector<std::pair<int, int>> kBoxWalk = {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {5, 3},
                                                   {5, 4}, {4, 4}, {3, 4}, {2, 4}, {2, 3}};

const TGoldenCase kGoldenCases[] = {
    {"BoxPhase0WhiteDotsOnBlack",
     [](TBandRig& r) { auto q = Two(kToolDrawWindow, r.At(5, 4), r.At(2, 2)); return r.Send(q); },
     [] {
       TPixels p;
       // The request gives the lower right corner first, yet the dots are counted from (2, 2): the
       // walk starts at the top left whatever the order of the corners. The gaps are black and so
       // absent, which leaves steps 0 to 2 and 6 to 8, six white pixels.
       AddDotted(p, kBoxWalk, kWhiteColorRef, 0);
       return p;
     }},
    {"BoxPhase1BlackDotsOnWhite",
     [](TBandRig& r) {
       r.box.colorPhase = 1;
       auto q = Two(kToolDrawWindow, r.At(2, 4), r.At(5, 2));
       return r.Send(q);
     },
     [] {
       TPixels p;
       // Dots and gaps swap colours in phase 1, so just the four gap pixels show: (5, 2), (5, 3),
       // (5, 4) and (2, 3). Together the two phases cover the whole outline once.
       AddDotted(p, kBoxWalk, 0, kWhiteColorRef);
       return p;
     }},
    {"RectangleGreyGaps",
     [](TBandRig& r) { auto q = Two(kToolDrawRectangle, r.At(2, 2), r.At(5, 4)); return r.Send(q); },
     [] {
       TPixels p;
       AddDotted(p, kBoxWalk, kWhiteColorRef, kGrey);
       return p;
     }},
    {"LineLeavesItsEnd",
     [](TBandRig& r) { auto q = Two(kToolDrawLine, r.At(2, 3), r.At(12, 3)); return r.Send(q); },
     [] {
       TPixels p;
       // Ten pixels for a line from column 2 to column 12: 2 to 4 white, 5 to 7 grey, 8 to 10
       // white and 11 grey. The pixel at the end point is not drawn.
       AddDotted(p, Run(2, 3, 1, 0, 10), kWhiteColorRef, kGrey);
       return p;
     }},
    {"FilledColorRectReachesOneFurther",
     [](TBandRig& r) {
       auto q = ColorRect(r.At(4, 3), r.At(1, 1), 0x0000FF, kToolDrawFlagDraw | kColorRectFilled);
       return r.Send(q);
     },
     [] {
       // Corners (1, 1) and (4, 3) both covered: the white border, the red inside.
       TPixels p;
       for (int x = 1; x <= 4; ++x) p[{x, 1}] = p[{x, 3}] = kWhiteColorRef;
       p[{1, 2}] = p[{4, 2}] = kWhiteColorRef;
       // A COLORREF holds red in its low byte, so 0x0000FF is red here, while a QImage pixel would
       // hold it the other way round; Changed() converts before the comparison.
       p[{2, 2}] = p[{3, 2}] = 0x0000FF;
       return p;
     }},
    {"ColorRectOutlineInItsColourOnWhite",
     [](TBandRig& r) {
       auto q = ColorRect(r.At(2, 2), r.At(5, 4), 0x00FF00, kToolDrawFlagDraw);
       return r.Send(q);
     },
     [] {
       TPixels p;
       AddDotted(p, kBoxWalk, 0x00FF00, kWhiteColorRef);
       return p;
     }},
    {"GripMidpointMovesItsEdge",
     [](TBandRig& r) {
       auto q = Grip(AddRectEntity(r), 5, r.At(20, 5));
       return r.Send(q);
     },
     [] {
       // The grip at (20, 10) pulled up to (20, 5); the edge (10, 10)-(30, 10) moves with it.
       TPixels p;
       // The pull runs from (20, 10) to (20, 6) and stops before the new grip position, so it
       // shares no pixel with the moved edge in row 5. Each is a stroke of its own, so the dots
       // start again with the edge.
       AddDotted(p, Run(20, 10, 0, -1, 5), kWhiteColorRef, kGrey);
       AddDotted(p, Run(10, 5, 1, 0, 20), kWhiteColorRef, kGrey);
       return p;
     }},
    {"ConstructionLineCrossesTheWindow",
     [](TBandRig& r) { auto q = Two(kToolDrawXLine, r.At(10, 7), r.At(12, 7)); return r.Send(q); },
     [] {
       // From x = 11.5 - 8192, truncated to pixel -8180, to 11.5 + 8192: all of row 7, dots counted
       // from -8180.
       TPixels p;
       // The pattern is already under way at the window's left edge: 8180 % 6 = 2, so column 0 is
       // the last of three dots, columns 1 to 3 are a gap and column 4 starts the next dots.
       // Counting from the visible edge instead would shift the whole row.
       for (int x = 0; x < 96; ++x) p[{x, 7}] = (x + 8180) % 6 < 3 ? kWhiteColorRef : kGrey;
       return p;
     }},
};

TEST(HandleRubberBand, DrawsTheGoldenPixelsOfEachKind) {
  for (const TGoldenCase& c : kGoldenCases) {
    SCOPED_TRACE(c.name);
    TBandRig rig;
    const QImage before = rig.Front().copy();
    ASSERT_EQ(c.send(rig), kOk);
    EXPECT_EQ(Changed(before, rig.Front()), c.golden());
  }
}

// The columns near the two ends are left out, so the shape of the line's ends does not matter.
TEST(HandleRubberBand, EmphasisedLineIsSolidAndThreePixelsWide) {
  TBandRig rig;
  auto q = Two(kToolDrawLine, rig.At(10, 20), rig.At(60, 20), kToolDrawFlagDraw | kToolDrawFlagEmphasis);
  ASSERT_EQ(rig.Send(q), kOk);
  // Solid: every column along the line has one run of three white pixels across it.
  for (int x = 12; x < 58; ++x) {
    SCOPED_TRACE(x);
    std::vector<int> rows;
    for (int y = 14; y <= 26; ++y)
      if ((rig.Front().pixel(x, y) & 0xFFFFFFu) == kWhiteColorRef) rows.push_back(y);
    ASSERT_EQ(rows.size(), 3u);
    // The rows were collected in rising order, so three of them spanning 2 are neighbours. With
    // the next check this puts the run over row 20, without saying which side the pen widens to
    // first.
    EXPECT_EQ(rows[2] - rows[0], 2);
    EXPECT_TRUE(rows[0] <= 20 && rows[2] >= 20);
  }
}

// Every pixel of a figure lies within 1.5 pixels of the circle; each quadrant has some.
void ExpectOnCircle(const TPixels& pixels, double cx, double cy, double radius) {
  // The quadrant counts make sure the figure goes all the way round: without them a short arc, or
  // no pixel at all, would pass the distance check. The distance may differ from the given radius
  // by at most one pixel.
  int quadrants[4] = {};
  for (const auto& [at, color] : pixels) {
    const double dx = at.first - cx, dy = at.second - cy;
    EXPECT_NEAR(std::hypot(dx, dy), radius, 1.0) << at.first << "," << at.second;
    ++quadrants[(dx >= 0 ? 0 : 1) + (dy >= 0 ? 0 : 2)];
  }
  for (int count : quadrants) EXPECT_GT(count, 0);
}

TEST(HandleRubberBand, CircleIsDottedAroundTheFirstPoint) {
  TBandRig rig;
  const QImage before = rig.Front().copy();
  auto q = Two(kToolDrawCircle, rig.At(40, 40), rig.At(52, 56)); // radius 20
  ASSERT_EQ(rig.Send(q), kOk);
  const TPixels changed = Changed(before, rig.Front());
  ExpectOnCircle(changed, 39.5, 39.5, 19.5); // the box 20..60 covers pixels 20 to 59
  std::map<COLORREF, int> colours;
  for (const auto& [at, color] : changed) ++colours[color];
  EXPECT_GT(colours[kWhiteColorRef], 0);
  EXPECT_GT(colours[kGrey], 0) << "the gaps show the grey background";
  // Both colours were found above, so a size of two means that no third colour was drawn, as would
  // happen where a figure crossed itself in different colours.
  EXPECT_EQ(colours.size(), 2u);
}

TEST(HandleRubberBand, ThreePointCircleWithItsPolylineAndCentreCross) {
  TBandRig rig;
  const QImage before = rig.Front().copy();
  // On the circle of radius 30 around window point (40.5, 40.5).
  auto q = Three(kToolDrawCircle3P, rig.At(70, 40), rig.At(40, 10), rig.At(10, 40));
  ASSERT_EQ(rig.Send(q), kOk);
  TPixels changed = Changed(before, rig.Front());
  // The cross of half length 3; its centre is inverted twice.
  for (const std::pair<int, int>& at : {std::pair{37, 40}, {38, 40}, {39, 40}, {41, 40}, {42, 40}, {43, 40},
                                       {40, 37}, {40, 38}, {40, 39}, {40, 41}, {40, 42}, {40, 43}}) {
    // Looking up a missing pixel adds it with colour 0, which fails the comparison, so a gap in
    // the cross is noticed. The arm of 3 pixels follows from the radius of 30. The cross is erased
    // from the map so that the checks after it see only the circle and the polyline.
    EXPECT_EQ(changed[at], kWhiteColorRef) << at.first << "," << at.second;
    changed.erase(at);
  }
  EXPECT_EQ(changed.count({40, 40}), 0u);
  EXPECT_EQ(changed.count({36, 40}), 0u);
  EXPECT_EQ(changed.count({44, 40}), 0u);
  // The rest is the circle and the dotted polyline from (70, 40) over (40, 10) to (10, 40).
  for (const auto& [at, color] : changed) {
    // The box (10, 10)-(70, 70) covers pixels 10 to 69.
    const double dx = at.first - 39.5, dy = at.second - 39.5;
    const bool onCircle = std::abs(std::hypot(dx, dy) - 29.5) <= 1;
    // The two segments form a 45 degree roof with its top at (40, 10): each row down moves one
    // column outwards, so (55, 25) gives |15 - 15| = 0. Row 40 is where both segments end.
    const bool onPolyline = std::abs(std::abs(at.first - 40) - (at.second - 10)) <= 1 && at.second <= 40;
    EXPECT_TRUE(onCircle || onPolyline) << at.first << "," << at.second;
  }
  // The polyline stays above this part of the image, so a pixel here can only belong to the
  // circle. Dots and gaps are both coloured, so the dotted pen cannot leave the place blank by
  // chance.
  int bottom = 0;
  for (int y = 68; y <= 71; ++y) bottom += static_cast<int>(changed.count({40, y}));
  EXPECT_GT(bottom, 0) << "the circle's bottom";
}

// The arc from the first point to the third passes the second (the start, a point on the arc and the
// end, as the tool takes them), whatever the arc's sense.
TEST(HandleRubberBand, ArcRunsThroughThePointBetweenItsEnds) {
  struct TCase {
    const char* name;
    std::pair<int, int> start, on, end;
    bool upperHalf;
  };
  const TCase cases[] = {{"RightLeftOverTheTop", {70, 40}, {40, 10}, {10, 40}, true},
                         {"LeftRightOverTheTop", {10, 40}, {40, 10}, {70, 40}, true},
                         {"RightLeftUnderTheBottom", {70, 40}, {40, 70}, {10, 40}, false},
                         {"LeftRightUnderTheBottom", {10, 40}, {40, 70}, {70, 40}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBandRig rig;
    const QImage before = rig.Front().copy();
    auto q = Three(kToolDrawArc3P, rig.At(c.start.first, c.start.second), rig.At(c.on.first, c.on.second),
                   rig.At(c.end.first, c.end.second));
    ASSERT_EQ(rig.Send(q), kOk);
    // The first count wants a pixel within two of the middle point; the second counts pixels
    // across the centre row. An arc that ran the other way round its circle would fail both.
    int near = 0, wrongSide = 0;
    for (const auto& [at, color] : Changed(before, rig.Front())) {
      if (std::abs(at.first - c.on.first) <= 2 && std::abs(at.second - c.on.second) <= 2) ++near;
      if (c.upperHalf ? at.second > 43 : at.second < 37) ++wrongSide; // the cross reaches 3 pixels
    }
    EXPECT_GT(near, 0);
    EXPECT_EQ(wrongSide, 0);
  }
}

TEST(HandleRubberBand, TextOutlineStartsAtItsAlignedAnchor) {
  struct TCase {
    int32_t alignment;
    int left, right; // columns the outline must stay within
  };
  // Left alignment may start at most two columns before the first point at column 30, and right
  // alignment must end by column 61, just past the second point at 60. The centred text is only
  // held inside the image.
  for (const TCase c : {TCase{0, 28, 96}, TCase{1, 0, 96}, TCase{2, 0, 62}}) {
    SCOPED_TRACE(c.alignment);
    TBandRig rig(1, 72); // 12 points at 72 dpi: 12 pixels high
    const QImage before = rig.Front().copy();
    auto q = Text(rig.At(30, 50), rig.At(60, 50), "HHH", c.alignment);
    ASSERT_EQ(rig.Send(q), kOk);
    int outline = 0;
    for (const auto& [at, color] : Changed(before, rig.Front())) {
      // The line between the points has grey gaps, which would fail the check for white below.
      // Skipping row 50 costs the letters one row of their outline.
      if (at.second == 50) continue; // the dotted line between the points
      ++outline;
      EXPECT_EQ(color, kWhiteColorRef) << "not mode inverts";
      EXPECT_GE(at.first, c.left);
      EXPECT_LT(at.first, c.right);
      EXPECT_LE(at.second, 52) << "above the base line";
      EXPECT_GE(at.second, 50 - 14);
    }
    EXPECT_GT(outline, 0);
  }
}

// -- Parts ------------------------------------------------------------------------------------------

TEST(CentreCrossHalfLength, ATenthOfTheRadiusKeptBetweenOneAndEightRoundedDown) {
  // The pairs sit on both sides of a step: 19.9 gives 1 and 20 gives 2, 79.99 gives 7 and 80 gives
  // 8. A radius of 0 still gets an arm of one pixel.
  const std::pair<double, int32_t> cases[] = {{0, 1}, {5, 1}, {19.9, 1}, {20, 2}, {35, 3}, {79.99, 7}, {80, 8}, {500, 8}};
  for (const auto& [radius, half] : cases) EXPECT_EQ(CentreCrossHalfLength(radius), half) << radius;
}

TEST(TextBandFont, SizeZoomResolutionAngleAndStyles) {
  ToolTextFontSettings font{};
  font.size = sizeof font;
  std::strcpy(font.faceName, "Arial");
  font.height = 120; // 12 points
  struct TCase {
    const char* name;
    double angle, zoom;
    uint32_t dpi;
    int32_t height, escapement;
  };
  // The height is points x zoom x dpi / 72, cut towards zero and made negative, the sign by which
  // GDI means the height of the letters without the leading: 12 x 2.5 x 144 / 72 = 60. The
  // escapement is in tenths of a degree, counted from pi, so pi / 2 gives -900.
  const TCase cases[] = {{"AlongX", std::numbers::pi, 1, 72, -12, 0},
                         {"ResolutionZeroCountsAsTen", std::numbers::pi, 1, 0, -1, 0}, // 12 x 10 / 72
                         {"ZoomAndResolution", std::numbers::pi, 2.5, 144, -60, 0},
                         {"TenthsOfAPointCount", std::numbers::pi, 1, 720, -120, 0},
                         {"Upwards", std::numbers::pi / 2, 1, 72, -12, -900},
                         {"Downwards", 3 * std::numbers::pi / 2, 1, 72, -12, 900}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const GdiCanvas::TFontSpec spec = TextBandFont(font, c.angle, c.zoom, c.dpi);
    EXPECT_EQ(spec.height, c.height);
    EXPECT_EQ(spec.escapement, c.escapement);
    EXPECT_EQ(spec.face, "Arial");
    EXPECT_EQ(spec.weight, 400);
  }
  font.bold = 1, font.italic = 1, font.underline = 1;
  // Fills the whole field and so overwrites the terminator. The face must then stop at 31
  // characters instead of reading on into the fields behind it.
  std::memset(font.faceName, 'F', sizeof font.faceName); // not terminated
  const GdiCanvas::TFontSpec styled = TextBandFont(font, std::numbers::pi, 1, 72);
  EXPECT_EQ(styled.weight, 700);
  EXPECT_TRUE(styled.italic);
  EXPECT_TRUE(styled.underline);
  EXPECT_EQ(styled.face, std::string(31, 'F'));
}

// The open uniform B-spline of degree min(3, n - 1) with clamped knots, written as the sum of the
// control points weighted by Cox and de Boor's basis functions.
double Basis(const std::vector<double>& knots, int i, int p, double u) {
  // The span includes its start but not its end, so each u falls into one span. It also means that
  // all the functions are zero at the last knot, which is why the curves are compared just before
  // their end.
  if (p == 0) return knots[i] <= u && u < knots[i + 1] ? 1.0 : 0.0;
  double sum = 0;
  // Repeated knots at the clamped ends give spans of no length; their terms count as zero and are
  // skipped, as dividing by them would give no number.
  if (const double span = knots[i + p] - knots[i]; span != 0) sum += (u - knots[i]) / span * Basis(knots, i, p - 1, u);
  if (const double span = knots[i + p + 1] - knots[i + 1]; span != 0)
    sum += (knots[i + p + 1] - u) / span * Basis(knots, i + 1, p - 1, u);
  return sum;
}

T_POINT2D CoxDeBoor(const std::vector<T_POINT2D>& control, int degree, double u) {
  const int n = static_cast<int>(control.size());
  std::vector<double> knots;
  // Each end knot is repeated degree + 1 times, which makes the curve start at its first control
  // point. Five points of degree 3 give 0 0 0 0 1 2 2 2 2, nine knots, and a parameter running
  // from 0 to 2.
  for (int j = 0; j <= degree; ++j) knots.push_back(0);
  for (int j = 1; j < n - degree; ++j) knots.push_back(j);
  for (int j = 0; j <= degree; ++j) knots.push_back(n - degree);
  T_POINT2D sum{};
  for (int i = 0; i < n; ++i) {
    const double w = Basis(knots, i, degree, u);
    sum.x += w * control[i].x;
    sum.y += w * control[i].y;
  }
  return sum;
}

TEST(SplineBandPoints, FollowTheCubicBSplineThroughVerticesAndPosition) {
  TBandRig rig;
  TSplineRequest spline({rig.At(5, 70), rig.At(20, 10), rig.At(50, 60), rig.At(62, 33)}, rig.At(90, 20));
  std::vector<T_POINT2D> control;
  for (const ToolEventCoords& p : spline.points) control.push_back({p.logic.x, p.logic.y});
  // The current position is the last control point, after the clicked vertices, so four clicks
  // make five control points.
  control.push_back({spline.request.p2.logic.x, spline.request.p2.logic.y});
  std::vector<T_POINT3D> band;
  ASSERT_EQ(SplineBandPoints(spline.request, band), kOk);
  // Degree 3 over 5 points: two knot spans of 32 samples, then the end.
  ASSERT_EQ(band.size(), 65u);
  for (std::size_t k = 0; k < band.size(); ++k) {
    SCOPED_TRACE(k);
    // The first 64 samples step by 1/32 from 0 to 63/32. The last one is taken at 2 - 1e-5,
    // because the basis functions vanish at exactly 2 and the expected point would come out as (0,
    // 0).
    const double u = k < 64 ? k / 32.0 : 2.0 - 1e-5;
    const T_POINT2D expected = CoxDeBoor(control, 3, u);
    EXPECT_NEAR(band[k].x, expected.x, 1e-9);
    EXPECT_NEAR(band[k].y, expected.y, 1e-9);
    EXPECT_EQ(band[k].z, 0);
  }
}

// With two control points the degree drops to 1 and there is one knot span: 32 samples and the
// end, 33 points. The x runs from 5.5 to 69.5, so sample 16 lies at 37.5.
TEST(SplineBandPoints, OneClickGivesTheStraightSegmentToThePosition) {
  TBandRig rig;
  TSplineRequest spline({rig.At(5, 70)}, rig.At(69, 6));
  std::vector<T_POINT3D> band;
  ASSERT_EQ(SplineBandPoints(spline.request, band), kOk);
  ASSERT_EQ(band.size(), 33u);
  for (std::size_t k = 0; k < band.size(); ++k) {
    const double u = k < 32 ? k / 32.0 : 1.0 - 1e-5;
    EXPECT_NEAR(band[k].x, (5.5 + 64 * u), 1e-9);
  }
}

TEST(HandleRubberBand, SplineBandJoinsItsCurvePointsDotted) {
  TBandRig rig;
  TSplineRequest spline({rig.At(5, 70), rig.At(20, 10), rig.At(50, 60)}, rig.At(90, 20));
  std::vector<T_POINT3D> band;
  ASSERT_EQ(SplineBandPoints(spline.request, band), kOk);
  // Taken before the request is sent, so the expected band is drawn on the same ground as the real
  // one.
  QImage expected = rig.Front().copy();
  {
    // One dotted polyline through the window pixels of the curve points.
    std::vector<int32_t> xy;
    for (const T_POINT3D& p : band) {
      xy.push_back(static_cast<int32_t>(p.x * rig.zoom));
      xy.push_back(static_cast<int32_t>((kImageHeight - p.y) * rig.zoom));
    }
    // The canvas lives only in this block, so its painting on the expected image has ended before
    // the two images are compared.
    GdiCanvas::TGdiCanvas canvas(expected);
    canvas.SetPenColor(kWhiteColorRef);
    canvas.SetPenStyle(GdiCanvas::TPenStyle::Dot);
    canvas.SetPenMode(GdiCanvas::TPenMode::Xor);
    canvas.SetBkColor(kGrey);
    canvas.SetBkMode(GdiCanvas::TBkMode::Opaque);
    // One call for all the points, so the dots run on across the joints. Segments drawn one by one
    // would start their pattern afresh at each point and give other pixels.
    canvas.Polyline(xy.data(), band.size());
  }
  ASSERT_EQ(rig.Send(spline.request), kOk);
  EXPECT_EQ(rig.Front(), expected);
}

TEST(IRubberBandSplinePtSource3, ListedVerticesThenThePositionOnAnOpenCurve) {
  TBandRig rig;
  TSplineRequest spline({rig.At(1, 2), rig.At(3, 4)}, rig.At(5, 6));
  Fundal::TOwnedPtr<IRubberBandSplinePtSource3> source(new IRubberBandSplinePtSource3(&spline.request));
  uint32_t count = 0;
  ASSERT_EQ(source->GetCount(&count), kOk);
  EXPECT_EQ(count, 3u);
  const ToolEventCoords expected[] = {spline.points[0], spline.points[1], spline.request.p2, spline.request.p2};
  // Index 3 is one past the count of 3 and still gives the position, so reading beyond the end
  // repeats the last point. The point starts as (1, 1, 1) to show that z is really written as 0.
  for (uint32_t i = 0; i < 4; ++i) {
    T_POINT3D p{1, 1, 1};
    ASSERT_EQ(source->GetPoint(i, &p), kOk);
    EXPECT_EQ(p.x, expected[i].logic.x);
    EXPECT_EQ(p.y, expected[i].logic.y);
    EXPECT_EQ(p.z, 0);
  }
  // Each flag is answered with kNo, including one with no name here, so the curve is taken as
  // open.
  for (const uint32_t flag : {Pictal::kGfxPtClosed, Pictal::kGfxPtNoWrap, 0x80000000u}) EXPECT_EQ(source->GetFlag(flag), kNo);
  uint32_t flags = 0;
  T_POINT3D low{}, high{};
  EXPECT_EQ(source->SetFlag(Pictal::kGfxPtClosed, 1), kNotImplemented);
  EXPECT_EQ(source->GetFlags(&flags), kNotImplemented);
  EXPECT_EQ(source->SetFlags(1), kNotImplemented);
  EXPECT_EQ(source->GetBoundingBox(&low, &high), kNotImplemented);
  EXPECT_EQ(source->GetCount(nullptr), kInvalidArg);
  EXPECT_EQ(source->GetPoint(0, nullptr), kInvalidArg);
  // The source reads the request on each call instead of keeping a copy, so this later change
  // shows in the next count. The request must therefore outlive the source.
  spline.request.vertices = nullptr; // no list yet: the position alone
  ASSERT_EQ(source->GetCount(&count), kOk);
  EXPECT_EQ(count, 1u);
}

// -- Previews -----------------------------------------------------------------------------------------

// At zoom 2 the draw target's device point of window pixel (x, y)'s centre is (x + 0.5, y + 0.5).
TEST(HandleRubberBand, PreviewsFillTheToolPreviewAndTheReferenceLine) {
  struct TCase {
    const char* name;
    std::function<int32_t(TBandRig&)> send;
    TToolPreviewParms preview;
    // The lines are in device coordinates cut to integers: the point (10.5, 20.5) appears as
    // 10,20.
    std::vector<std::string> listOne; // empty: the list is not touched
  };
  const TCase cases[] = {
      {"Move",
       [](TBandRig& r) { auto q = Two(kToolDrawDisplacement, r.At(10, 20), r.At(16, 12)); return r.Send(q); },
       {3, -4, kPreviewNone, {}, {}, {}, {}},
       {}},
      {"Mirror",
       [](TBandRig& r) { auto q = Two(kToolDrawMirror, r.At(10, 20), r.At(16, 12)); return r.Send(q); },
       {0, 0, kPreviewMirror, {10.5, 20.5}, {16.5, 12.5}, {}, {}},
       {"MOVETO 10,20 [PENUP]", "MOVETO 16,12 [PENDOWN]"}},
      {"Rotate",
       [](TBandRig& r) {
         // The angle 0.25 is expected in the preview as -0.25, while the scale factor of the next
         // case is passed on with its sign and value unchanged.
         auto q = Request<ToolDrawTwoPointsValue>(kToolDrawRotation);
         q.p1 = r.At(10, 20), q.p2 = r.At(30, 24), q.value = 0.25, q.flags = kToolDrawFlagDraw;
         return r.Send(q);
       },
       {0, 0, kPreviewRotate, {10.5, 20.5}, {-0.25, 0}, {}, {}},
       {"MOVETO 10,20 [PENUP]", "MOVETO 30,24 [PENDOWN]"}},
      {"Scale",
       [](TBandRig& r) {
         auto q = Request<ToolDrawTwoPointsValue>(kToolDrawScaling);
         q.p1 = r.At(10, 20), q.p2 = r.At(30, 24), q.value = 1.5, q.flags = kToolDrawFlagDraw;
         return r.Send(q);
       },
       {0, 0, kPreviewScale, {10.5, 20.5}, {1.5, 0}, {}, {}},
       {"MOVETO 10,20 [PENUP]", "MOVETO 30,24 [PENDOWN]"}},
      {"Stretch",
       [](TBandRig& r) {
         auto q = Request<ToolDrawFourPoints>(kToolDrawStretch);
         q.p1 = r.At(1, 2), q.p2 = r.At(40, 30), q.p3 = r.At(7, 8), q.p4 = r.At(11, 5);
         q.flags = kToolDrawFlagDraw;
         return r.Send(q);
       },
       {0, 0, kPreviewStretch, {1.5, 2.5}, {40.5, 30.5}, {7.5, 8.5}, {11.5, 5.5}},
       {"MOVETO 7,8 [PENUP]", "MOVETO 11,5 [PENDOWN]"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBandRig rig(2);
    const QImage before = rig.Front().copy();
    // What an earlier preview left in list 1 goes.
    rig.list->SelectSecondaryDList(1);
    rig.list->PenUp();
    rig.list->MoveTo(90, 90);
    rig.list->SelectPrimaryDList();
    // Kept to tell a list that was left alone from one that was filled again. The primary list is
    // selected before returning, so the request meets the list in its usual state.
    const std::vector<std::string> earlier = [&] {
      rig.list->SelectSecondaryDList(1);
      auto lines = Testing::DumpLines(*rig.list.get());
      rig.list->SelectPrimaryDList();
      return lines;
    }();
    ASSERT_EQ(c.send(rig), kOk);
    ASSERT_TRUE(rig.form->ToolPreviewActive());
    const TToolPreviewParms& p = rig.form->ToolPreview();
    EXPECT_DOUBLE_EQ(p.offsetX, c.preview.offsetX);
    EXPECT_DOUBLE_EQ(p.offsetY, c.preview.offsetY);
    EXPECT_EQ(p.mode, c.preview.mode);
    for (const auto& [got, want] : {std::pair{p.a, c.preview.a}, {p.b, c.preview.b}, {p.c, c.preview.c}, {p.d, c.preview.d}}) {
      EXPECT_NEAR(got.x, want.x, 1e-9);
      EXPECT_NEAR(got.y, want.y, 1e-9);
    }
    // The move draws no reference line, so the earlier content must still be there. The other
    // previews must replace it and not add to it, which the comparison of the whole dump shows.
    rig.list->SelectSecondaryDList(1);
    EXPECT_EQ(Testing::DumpLines(*rig.list.get()), c.listOne.empty() ? earlier : c.listOne);
    rig.list->SelectPrimaryDList();
    EXPECT_EQ(rig.list->IsEmpty(), kOk) << "the primary list is selected again and untouched";
    EXPECT_EQ(rig.Front(), before) << "previews draw nothing directly";
  }
}

// A value word of 4 has the window composed again; the previews are drawn by the compose.
TEST(HandleRubberBand, PreviewWithValueFourRecomposesTheWindow) {
  struct TPaintCounter : TQuietToolOwner {
    int paints = 0;
    int32_t RouteEvent(Gestra::ToolEventHdr* event) override {
      // Counts the events announcing that a paint is about to begin, one for each time the window
      // is composed. Returning 0 lets other events pass without effect on the count.
      if (event->type == Gestra::kToolEventDocDisplay &&
          reinterpret_cast<Gestra::ToolEventDocDisplay*>(event)->code == Gestra::kToolDocBeforePaint)
        ++paints;
      return 0;
    }
  };
  QMdiArea area;
  auto* raster = new Pixora::ILTRasterImageImp(nullptr);
  ASSERT_EQ(raster->CreateNew(40, 30, 24, nullptr), kOk);
  auto* form = new TBaseImageForm(raster);
  area.resize(400, 300);
  QMdiSubWindow* sub = area.addSubWindow(form);
  area.show();
  sub->show();
  // The form is shown in a real window here, because a hidden one would get no paint events to
  // count.
  QApplication::processEvents();
  TPaintCounter counter;
  form->SetToolOwner(&counter);
  TSelectionBoxState box;
  for (const uint32_t reason : {0u, 2u, 4u}) {
    SCOPED_TRACE(reason);
    // Paints still waiting from showing the window, or from the round before, are dealt with
    // before the counter is cleared; otherwise they would be charged to this request.
    QApplication::processEvents();
    counter.paints = 0;
    auto q = Two(kToolDrawDisplacement, {}, {});
    // Replaces the reason the builder set. The request moves by nothing and the form has no draw
    // target, which a move does not need, so the answer is kOk in all three rounds and only the
    // paint count differs.
    q.hdr.reason = reason;
    ASSERT_EQ(HandleRubberBand(*form, box, nullptr, &q.hdr), kOk);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, reason == 4 ? 1 : 0);
  }
  // The counter is destroyed before the MDI area and the form inside it, so the form must drop its
  // pointer first.
  form->SetToolOwner(nullptr);
}

// -- Selection box ------------------------------------------------------------------------------------

TEST(HandleRubberBand, SelectionBoxKeepsItsRequestAndTimeForTheBlink) {
  TBandRig rig;
  auto q = Two(kToolDrawWindow, rig.At(2, 2), rig.At(5, 4), /*flags=*/0); // the box's flags are not read
  const QImage before = rig.Front().copy();
  constexpr double kMsPerDay = 86400000.0;
  // The time of drawing is kept in days, so the clock's milliseconds are divided by 86400000.
  // Reading the clock before and after the request gives bounds that hold however long the drawing
  // takes.
  const double from = SystemClock().NowMs() / kMsPerDay;
  ASSERT_EQ(rig.Send(q), kOk);
  const double to = SystemClock().NowMs() / kMsPerDay;
  ASSERT_EQ(rig.box.request.size(), sizeof q);
  // The request is kept as a copy of its bytes, so the blink can repeat it after the caller's
  // record is gone.
  EXPECT_EQ(std::memcmp(rig.box.request.data(), &q, sizeof q), 0);
  EXPECT_GE(rig.box.drawnAt, from);
  EXPECT_LE(rig.box.drawnAt, to);
  const QImage phase0 = rig.Front().copy();
  EXPECT_NE(phase0, before);
  // The blink: off in phase 0, on in phase 1, whose pixels are the gaps of phase 0.
  DrawStoredSelectionBox(*rig.form, rig.box);
  EXPECT_EQ(rig.Front(), before);
  // The phase changes only after the box of the old phase was taken off. Changed earlier, the
  // second drawing would add the gaps to the dots and leave all ten outline pixels white.
  rig.box.colorPhase = 1;
  DrawStoredSelectionBox(*rig.form, rig.box);
  TPixels expected;
  AddDotted(expected, kBoxWalk, 0, kWhiteColorRef);
  EXPECT_EQ(Changed(before, rig.Front()), expected);
  // Clears the stored request and returns the phase to 0, but leaves the picture alone, so the box
  // drawn last stays until something else removes it.
  rig.box.Forget();
  const QImage phase1 = rig.Front().copy();
  DrawStoredSelectionBox(*rig.form, rig.box);
  EXPECT_EQ(rig.Front(), phase1) << "nothing stored, nothing drawn";
  EXPECT_EQ(rig.box.colorPhase, 0);
}

// -- Refusals -----------------------------------------------------------------------------------------

TEST(HandleRubberBand, RefusalsLeaveTheFrontImage) {
  struct TCase {
    const char* name;
    std::function<int32_t(TBandRig&)> send;
    int32_t code;
  };
  // Each case gets its own copy of the record, one byte short of its type. The size drops on every
  // call, so the result is meant to be sent once, as the loop below does.
  auto shortBy = [](auto record) {
    return [record](TBandRig& r) mutable {
      record.hdr.size -= 1;
      return r.Send(record);
    };
  };
  const ToolEventCoords origin{};
  const TCase cases[] = {
      {"Null", [](TBandRig& r) { return HandleRubberBand(*r.form, r.box, nullptr, nullptr); }, kInvalidArg},
      {"ShorterThanTheHeader",
       [](TBandRig& r) {
         Gestra::ToolDrawRequestHdr q{sizeof q - 1, 0, kToolDrawNothing};
         return HandleRubberBand(*r.form, r.box, nullptr, &q);
       },
       kInvalidArg},
      {"UnknownKind", [](TBandRig& r) { auto q = Two(11, r.At(1, 1), r.At(9, 9)); return r.Send(q); }, kNo},
      {"ShortBox", shortBy(Two(kToolDrawWindow, origin, origin)), kInvalidArg},
      {"ShortLine", shortBy(Two(kToolDrawLine, origin, origin)), kInvalidArg},
      {"ShortRectangle", shortBy(Two(kToolDrawRectangle, origin, origin)), kInvalidArg},
      {"ShortColorRect", shortBy(ColorRect(origin, origin, 0, kToolDrawFlagDraw)), kInvalidArg},
      {"ShortCircle", shortBy(Two(kToolDrawCircle, origin, origin)), kInvalidArg},
      {"ShortCircle3P", shortBy(Three(kToolDrawCircle3P, origin, origin, origin)), kInvalidArg},
      {"ShortArc", shortBy(Three(kToolDrawArc3P, origin, origin, origin)), kInvalidArg},
      {"ShortText", shortBy(Text(origin, origin, nullptr, 0)), kInvalidArg},
      {"ShortMove", shortBy(Two(kToolDrawDisplacement, origin, origin)), kInvalidArg},
      {"ShortMirror", shortBy(Two(kToolDrawMirror, origin, origin)), kInvalidArg},
      {"ShortRotate", shortBy(Request<ToolDrawTwoPointsValue>(kToolDrawRotation)), kInvalidArg},
      {"ShortScale", shortBy(Request<ToolDrawTwoPointsValue>(kToolDrawScaling)), kInvalidArg},
      {"ShortStretch", shortBy(Request<ToolDrawFourPoints>(kToolDrawStretch)), kInvalidArg},
      {"ShortGrip", shortBy(Request<ToolDrawHandleDrag>(kToolDrawGrip)), kInvalidArg},
      {"ShortSpline", shortBy(Request<ToolDrawSpline>(kToolDrawSpline)), kInvalidArg},
      {"ShortConstructionLine", shortBy(Two(kToolDrawXLine, origin, origin)), kInvalidArg},
      {"Kind200DrawsNothing",
       [](TBandRig& r) {
         Gestra::ToolDrawRequestHdr q{sizeof q, 0, kToolDrawNothing};
         return HandleRubberBand(*r.form, r.box, nullptr, &q);
       },
       kOk},
      {"FlagsClear", [](TBandRig& r) { auto q = Two(kToolDrawLine, r.At(1, 1), r.At(50, 9), 0); return r.Send(q); }, kOk},
      {"CollinearCircle",
       [](TBandRig& r) { auto q = Three(kToolDrawCircle3P, r.At(10, 10), r.At(20, 20), r.At(30, 30)); return r.Send(q); },
       kFailed},
      {"CollinearArc",
       [](TBandRig& r) { auto q = Three(kToolDrawArc3P, r.At(10, 10), r.At(30, 30), r.At(20, 20)); return r.Send(q); },
       kFailed},
      {"ArcOnOnePoint",
       [](TBandRig& r) { auto q = Three(kToolDrawArc3P, r.At(10, 10), r.At(10, 10), r.At(10, 10)); return r.Send(q); },
       kFailed},
      {"CollinearCircleNotDrawnEither",
       [](TBandRig& r) {
         auto q = Three(kToolDrawCircle3P, r.At(10, 10), r.At(20, 20), r.At(30, 30));
         // The three points are checked before the draw flag is read, so points on one line are
         // refused even when nothing was to be drawn. A line with its flags clear is answered kOk
         // instead.
         q.flags = 0;
         return r.Send(q);
       },
       kFailed},
      {"ConstructionLineOnOnePoint",
       [](TBandRig& r) { auto q = Two(kToolDrawXLine, r.At(30, 30), r.At(30, 30)); return r.Send(q); },
       kOk},
      {"SplineBeforeTheFirstClick",
       [](TBandRig& r) {
         TSplineRequest spline({}, r.At(40, 40));
         return r.Send(spline.request);
       },
       kFailed},
      {"GripWithoutEntity", [](TBandRig& r) { auto q = Grip(0, 0, r.At(4, 6)); return r.Send(q); }, kInvalidArg},
      {"GripWithoutDrawing",
       [](TBandRig& r) {
         // The rectangle is added and its id taken while the drawing is still attached to the
         // form. The id is then valid in itself, and the refusal can only come from the missing
         // drawing.
         const uint64_t entity = AddRectEntity(r);
         r.form->SetDrawing(nullptr, nullptr);
         auto q = Grip(entity, 0, r.At(4, 6));
         return r.Send(q);
       },
       kFailed},
      {"GripPastTheHandles",
       [](TBandRig& r) {
         auto q = Grip(AddRectEntity(r), 9, r.At(4, 6));
         return r.Send(q);
       },
       kInvalidArg},
      {"PreviewWithoutDrawTarget",
       [](TBandRig& r) {
         r.form->SetDrawing(nullptr, nullptr);
         auto q = Two(kToolDrawMirror, r.At(1, 1), r.At(9, 9));
         const int32_t answer = r.Send(q);
         // The preview must not be switched on by a request that is then refused, or the next
         // compose would draw from its parameters.
         EXPECT_FALSE(r.form->ToolPreviewActive());
         return answer;
       },
       kFailed},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBandRig rig;
    // On the pattern a stray pixel shows whatever its colour. Some cases are answered kOk and are
    // here because they draw nothing: no kind, no draw flag, or a construction line without a
    // direction.
    rig.Patterned();
    const QImage before = rig.Front().copy();
    EXPECT_EQ(c.send(rig), c.code);
    EXPECT_EQ(rig.Front(), before);
    // A box request that is too short must not be stored either, or the blink would later draw
    // from a record with its end missing.
    EXPECT_TRUE(rig.box.request.empty());
  }
}

} // namespace
} // namespace Vantor
