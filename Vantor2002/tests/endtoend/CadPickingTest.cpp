// What the user points at on a rectified image, and what a figure takes from the points given: texts
// picked by their letters, their insertion point or a window like every other figure, then edited; and
// figures judged by the precision of their points (typed coordinates to their rounding, clicks to a screen
// pixel) at every drawing command and at a grip, each result read back from the model and the DXF export.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "VantorLib/VantorVectorTypes.h"
#include "endtoend/DrawingSession.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/TMainForm.h"

namespace VantorTesting {
namespace {

using Fundal::T_POINT2D;

T_POINT2D Minus(const T_POINT2D& a, const T_POINT2D& b) { return {a.x - b.x, a.y - b.y}; }

// -- Texts ----------------------------------------------------------------------------------------------------

// The view's pixels the drawing shows in colour, within `area`: on the session's white image, the letters
// of a text drawn there alone.
std::vector<QPoint> InkWithin(TDrawingSession& s, const QRect& area) {
  const QImage shown = s.View()->grab().toImage();
  std::vector<QPoint> ink;
  for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), shown.height() - 1); ++y)
    for (int x = std::max(area.left(), 0); x <= std::min(area.right(), shown.width() - 1); ++x)
      if (qGray(shown.pixel(x, y)) < 128) ink.push_back({x, y});
  return ink;
}

QRect BoxOf(const std::vector<QPoint>& points) {
  QRect box(points.front(), points.front());
  for (const QPoint& p : points) box |= QRect(p, p);
  return box;
}

// A text is taken like every figure: a click on its letters (away from its insertion point), a click on
// its insertion point, and a window dragged around it either way; taken, it moves, copies and deletes, and
// the export holds it where the model does. Each used to leave "Nothing selected".
TEST(CadPicking, ATextIsTakenByItsLettersItsInsertionPointOrAWindow) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  const T_POINT2D insertion{100, 100}, direction{160, 100};
  s.Run(kTextCommand);
  s.session.Type("Gate");
  s.TypeAt(insertion.x, insertion.y);
  s.TypeAt(direction.x, direction.y);
  s.session.Escape();
  const TVectorFacts text = s.Last();
  ASSERT_EQ(text.kind, VantorLib::kVectorText);
  s.ZoomOn(At(120, 100), 1.0);

  const QPoint anchor = s.ClientOf(At(insertion.x, insertion.y));
  const std::vector<QPoint> ink = InkWithin(s, QRect(anchor - QPoint(20, 200), anchor + QPoint(400, 20)));
  ASSERT_FALSE(ink.empty()) << "the text is not drawn";
  const QRect letters = BoxOf(ink);
  // The ink pixel nearest the letters' middle, and at least 6 pixels from the insertion point.
  const QPoint middle = letters.center();
  QPoint onLetter = ink.front();
  for (const QPoint& p : ink) {
    if ((p - anchor).manhattanLength() < 6) continue;
    if ((p - middle).manhattanLength() < (onLetter - middle).manhattanLength()) onLetter = p;
  }
  ASSERT_GE((onLetter - anchor).manhattanLength(), 6);

  const QRect around = letters.adjusted(-12, -12, 12, 12);
  struct TPickRow {
    const char* name;
    std::function<void()> pick;
  };
  const TPickRow picks[] = {
      {"a click on a letter", [&] { s.ClickAt(onLetter); }},
      {"a click on the insertion point", [&] { s.ClickAt(anchor); }},
      {"a window dragged from its upper left", [&] { s.DragFrom(around.topLeft(), around.bottomRight()); }},
      {"a window dragged from its lower right", [&] { s.DragFrom(around.bottomRight(), around.topLeft()); }},
  };
  for (const TPickRow& row : picks) {
    SCOPED_TRACE(row.name);
    s.Reset();
    ASSERT_TRUE(s.Selection().empty());
    row.pick();
    EXPECT_EQ(s.Selection(), std::vector<uintptr_t>{text.runtimeId});
  }
  // A window that leaves out part of the letters does not take it.
  s.Reset();
  s.DragFrom(around.topLeft(), QPoint(letters.center().x(), around.bottom()));
  EXPECT_TRUE(s.Selection().empty()) << "a window through the letters";

  // Taken, it moves by typed points, copies and deletes.
  s.Reset();
  s.ClickAt(onLetter);
  ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{text.runtimeId});
  s.Run(kMoveCommand);
  s.TypeAt(insertion.x, insertion.y);
  s.TypeAt(insertion.x + 30, insertion.y + 40);
  TVectorFacts moved = s.Vectors().at(0);
  ASSERT_EQ(moved.world.size(), 2u);
  EXPECT_TRUE(Near(moved.world[0], {130, 140}));
  EXPECT_TRUE(Near(moved.world[1], {190, 140}));
  s.Reset();
  s.ClickOn(At(130, 140));
  ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{text.runtimeId}) << "taken at its new insertion point";
  s.Run(kCopyCommand);
  s.TypeAt(130, 140);
  s.TypeAt(130, 60);
  s.Reset();
  ASSERT_EQ(s.Vectors().size(), 2u);
  const TVectorFacts copy = s.Last();
  ASSERT_EQ(copy.kind, VantorLib::kVectorText);
  EXPECT_TRUE(Near(copy.world[0], {130, 60}));

  s.ClickOn(At(130, 140));
  ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{text.runtimeId});
  s.MenuItem("EditDeleteCmd");
  const std::vector<TVectorFacts> left = s.Vectors();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].runtimeId, copy.runtimeId) << "the copy is left";

  const std::vector<TDxfEntity> exported = OfType(s.Exported(), "TEXT");
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].text, "Gate");
  ASSERT_EQ(exported[0].values.size(), 3u); // its insertion point and its height
  EXPECT_TRUE(Near({exported[0].values[0], exported[0].values[1]}, {130, 60}));
}


// Figures drawn over each other are taken one a click: a short line drawn along a long one, a text over a
// line. The first click takes the one drawn last, each click again at that place the next, after the last
// the first; beyond the short line the long one is alone. One click took them all, so an edit or a length
// meant for one went to both.
TEST(CadPicking, FiguresDrawnOverEachOtherAreTakenOneAClick) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.session.ClickToolButton("Snap_AllOffToolButton");
  s.Draw(kLineCommand, {At(10, 10), At(60, 10)});
  s.Draw(kLineCommand, {At(25, 10), At(45, 10)});
  s.Draw(kLineCommand, {At(90, 10), At(170, 10)});
  s.Run(kTextCommand);
  s.session.Type("Gate");
  s.TypeAt(100, 10);
  s.TypeAt(160, 10);
  s.session.Escape();
  const std::vector<TVectorFacts> made = s.Vectors();
  ASSERT_EQ(made.size(), 4u);
  const uintptr_t longLine = made[0].runtimeId, shortLine = made[1].runtimeId, underText = made[2].runtimeId,
                  text = made[3].runtimeId;
  s.ZoomOn(At(60, 10), 1.0);
  s.Reset();
  const struct {
    const char* name;
    T_POINT2D at;
    std::vector<uintptr_t> taken; // by each click in turn
  } rows[] = {{"lines that coincide", {35, 10}, {shortLine, longLine, shortLine}},
              {"the long line beyond the short one", {15, 10}, {longLine, longLine}},
              {"a text over a line, at its insertion point", {100, 10}, {text, underText, text}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    s.Reset();
    for (const uintptr_t taken : row.taken) {
      s.ClickOn(At(row.at.x, row.at.y));
      EXPECT_EQ(s.Selection(), std::vector<uintptr_t>{taken});
    }
  }
  // Taken alone, the short line moves alone.
  s.Reset();
  s.ClickOn(At(35, 10));
  ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{shortLine});
  s.Run(kMoveCommand, {At(25, 10), At(25, 20)});
  s.Reset();
  const std::vector<TVectorFacts> after = s.Vectors();
  EXPECT_TRUE(Near(after[0].world[0], {10, 10})) << "the long line stays";
  EXPECT_TRUE(Near(after[1].world[0], {25, 20})) << "the short line moved";
}

// A polygon closed by giving its first point again, typed or clicked on its screen pixel, keeps that point
// once: its closing side runs back to the first point, in the model and in the export. It kept it twice, a
// closing side of no size. A point a screen pixel from the first is a vertex of its own.
TEST(CadPicking, APolygonClosedOnItsFirstPointKeepsItOnce) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.session.ClickToolButton("Snap_AllOffToolButton");
  const std::vector<T_POINT2D> corners{{20, 20}, {60, 20}, {60, 50}};
  // Typed: the first point again, then Close.
  s.Run(kPolygonCommand);
  for (const T_POINT2D& p : corners) s.TypeAt(p.x, p.y);
  s.TypeAt(corners[0].x, corners[0].y);
  s.session.Type("C");
  s.Reset();
  TVectorFacts typed = s.Last();
  ASSERT_EQ(typed.kind, VantorLib::kVectorPolygon);
  ASSERT_EQ(typed.world.size(), 3u) << "typed";
  // Clicked: the first point's screen pixel again, then a pixel beside it; each closed with C.
  s.ZoomOn(At(140, 35), 1.0);
  for (const int beside : {0, 1}) {
    SCOPED_TRACE(beside);
    s.Run(kPolygonCommand);
    for (const T_POINT2D& p : corners) s.ClickOn(At(p.x + 100, p.y));
    s.ClickAt(s.ClientOf(At(corners[0].x + 100, corners[0].y)) + QPoint(beside, 0));
    s.session.Type("C");
    s.Reset();
    const TVectorFacts clicked = s.Last();
    ASSERT_EQ(clicked.kind, VantorLib::kVectorPolygon);
    EXPECT_EQ(clicked.world.size(), beside == 0 ? 3u : 4u);
  }
  const std::vector<TDxfEntity> polylines = OfType(s.Exported(), "POLYLINE");
  ASSERT_EQ(polylines.size(), 3u);
  EXPECT_EQ(polylines[0].values.size(), 1 + 2 * 3u) << "three vertices";
  EXPECT_EQ(polylines[1].values.size(), 1 + 2 * 3u);
  EXPECT_EQ(polylines[2].values.size(), 1 + 2 * 4u);
}

// -- Figures judged by the precision of their points ------------------------------------------------------------

// An image georeferenced on a national grid at 2 cm a pixel: an orthophoto's resolution, where survey details
// of a centimetre are half a pixel.
constexpr TImageFrame kTwoCentimetrePixels{"national grid, 2 cm pixels", {500000, 5000000}, 0.02, true};

// A drawing command given points in steps of the giving's size: the points whose last one leaves the figure
// without size (refused with the command's message, nothing made), and points one step apart, half an
// image pixel or less, that make the figure.
struct TFigureRow {
  const char* name;
  uint32_t command;
  const char* list;
  uint32_t message;
  std::vector<T_POINT2D> refused;
  std::vector<T_POINT2D> made;
  const char* finish; // typed after the made points ("" for none)
  int32_t kind;       // of the vector made
};

const TFigureRow kFigureRows[] = {
    {"line", kLineCommand, "LINE", 1005, {{0, 0}, {0, 0}}, {{0, 0}, {1, 0}}, "", VantorLib::kVectorLine},
    {"two-point circle", kCircleCommand, "CIRCLE2P", 1005, {{0, 0}, {0, 0}}, {{0, 0}, {1, 0}}, "",
     VantorLib::kVectorCircle},
    {"three-point circle", kCircle3PCommand, "CIRCLE3P", 1007, {{0, 0}, {0, 0}}, {{0, 0}, {2, 0}, {1, 1}}, "",
     VantorLib::kVectorCircle},
    {"rectangle", kRectangleCommand, "RECT", 1007, {{0, 0}, {2, 0}}, {{0, 0}, {2, 1}}, "",
     VantorLib::kVectorRectangle},
    {"square", kSquareCommand, "SQUARE", 1007, {{0, 0}, {0, 2}}, {{0, 0}, {1, 1}}, "", VantorLib::kVectorSquare},
    {"polyline", kPolylineCommand, "PLINE", 1007, {{0, 0}, {2, 0}, {2, 0}}, {{0, 0}, {2, 0}, {2, 1}}, "F",
     VantorLib::kVectorPolyline},
    {"polygon", kPolygonCommand, "PGON", 1006, {{0, 0}, {2, 0}, {2, 0}}, {{0, 0}, {2, 0}, {2, 1}}, "C",
     VantorLib::kVectorPolygon},
    {"spline", kSplineCommand, "SPLINE", 1006, {{0, 0}, {2, 0}, {2, 0}}, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, "F",
     VantorLib::kVectorSpline},
    {"arc", kArcCommand, "ARC3P", 1007, {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1, 1}, {2, 0}}, "",
     VantorLib::kVectorArc},
    {"construction line", kXLineCommand, "XLINE", 2006, {{0, 0}, {0, 0}}, {{0, 0}, {2, 1}}, "",
     VantorLib::kVectorConstructionLine},
};

// How the points are given: typed (in metres, or in the image's pixels after L), or clicked at a zoom, the
// mouse a step of `pixels` screen pixels at a time; `step` is the step in metres.
struct TGiving {
  const char* name;
  double step;
  bool inPixels;
  double zoom; // 0: typed
  int pixels;
};

const TGiving kGivings[] = {
    {"typed in pixels, half a pixel a step", 0.01, true, 0, 0},
    {"typed in metres, 1 cm a step", 0.01, false, 0, 0},
    {"clicked at zoom 1, 5 screen pixels a step", 0.1, false, 1, 5},
    {"clicked at zoom 8, 5 screen pixels a step", 0.0125, false, 8, 5},
};

// The circle through three points.
T_POINT2D Circumcentre(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  return {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
          (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
}

double Distance(const T_POINT2D& a, const T_POINT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The DXF entity of a made vector (its world points relative to the origin): a LINE on its two points, a
// CIRCLE or an ARC on its centre and radius, a POLYLINE on its vertices (a spline's on its curve), an XLINE.
bool Exports(const std::vector<TDxfEntity>& entities, const TVectorFacts& v, double tolerance) {
  const auto near = [&](double a, double b) { return std::abs(a - b) <= tolerance; };
  const auto pointAt = [&](const TDxfEntity& e, size_t k, const T_POINT2D& p) {
    return e.values.size() > k + 1 && near(e.values[k], p.x) && near(e.values[k + 1], p.y);
  };
  return std::any_of(entities.begin(), entities.end(), [&](const TDxfEntity& e) {
    switch (v.kind) {
    case VantorLib::kVectorLine: return e.type == "LINE" && pointAt(e, 0, v.world[0]) && pointAt(e, 2, v.world[1]);
    case VantorLib::kVectorCircle:
      return e.type == "CIRCLE" && pointAt(e, 0, v.world[0]) && near(e.values[2], Distance(v.world[0], v.world[1]));
    case VantorLib::kVectorArc: {
      const T_POINT2D c = Circumcentre(v.world[0], v.world[1], v.world[2]);
      return e.type == "ARC" && pointAt(e, 0, c) && near(e.values[2], Distance(c, v.world[0]));
    }
    case VantorLib::kVectorRectangle:
    case VantorLib::kVectorSquare:
    case VantorLib::kVectorPolyline:
    case VantorLib::kVectorPolygon:
      if (e.type != "POLYLINE" || e.values.size() != 1 + 2 * v.world.size()) return false;
      for (size_t k = 0; k < v.world.size(); ++k)
        if (!pointAt(e, 1 + 2 * k, v.world[k])) return false;
      return true;
    case VantorLib::kVectorSpline: // its curve, from its first control point to its last
      return e.type == "POLYLINE" && e.values.size() > 4 && pointAt(e, 1, v.world.front()) &&
             pointAt(e, e.values.size() - 2, v.world.back());
    case VantorLib::kVectorConstructionLine: return e.type == "XLINE";
    default: return false;
    }
  });
}

// Every drawing command given the points of a figure of no size, then those of a figure half an image pixel
// (or a few screen pixels) across, on an image of 2 cm pixels at national-grid coordinates: typed in the
// image's pixels, typed in metres, and clicked at zoom 1 and 8. A figure has no size only where its points coincide
// (or lie on one line) within the precision they were given: a typed point's rounding, a click's screen
// pixel. The rule of whole image pixels refused every made figure here but those clicked at zoom 1 (a 1 cm
// line typed on 2 cm pixels: "a line needs a length").
TEST(CadPicking, FiguresAreJudgedByThePrecisionOfTheirPoints) {
  for (const TGiving& giving : kGivings) {
    SCOPED_TRACE(giving.name);
    TDrawingSession s(kTwoCentimetrePixels);
    ASSERT_NE(s.window, nullptr);
    s.session.ClickToolButton("Snap_AllOffToolButton");
    const bool clicked = giving.zoom > 0;
    // The world point of step p from a row's origin, and where it is clicked.
    const auto world = [&](const T_POINT2D& origin, const T_POINT2D& p) {
      return At(origin.x + giving.step * p.x, origin.y + giving.step * p.y);
    };
    const auto give = [&](const T_POINT2D& origin, const std::vector<T_POINT2D>& points) {
      const QPoint first = clicked ? s.ClientOf(world(origin, {0, 0})) : QPoint();
      for (const T_POINT2D& p : points) {
        if (!clicked) {
          const T_POINT2D w = giving.inPixels ? ImageOfWorld(world(origin, p)) : world(origin, p);
          s.session.Point(w.x, w.y);
          continue;
        }
        const QPoint at = first + QPoint(static_cast<int>(giving.pixels * p.x), -static_cast<int>(giving.pixels * p.y));
        s.MoveTo(at);
        QTest::mouseClick(s.View(), Qt::LeftButton, {}, at);
        s.session.Settle();
      }
    };
    std::vector<TVectorFacts> made;
    for (size_t k = 0; k < std::size(kFigureRows); ++k) {
      const TFigureRow& row = kFigureRows[k];
      SCOPED_TRACE(row.name);
      // Each row at a place of its own, in image pixels.
      const T_POINT2D origin = Minus(WorldOfImage({120.0 + 170.0 * static_cast<double>(k % 5),
                                                   200.0 + 300.0 * static_cast<double>(k / 5)}),
                                     gFrame.origin);
      if (clicked) s.ZoomOn(At(origin.x, origin.y), giving.zoom);
      const size_t before = s.Vectors().size();
      std::size_t from = s.HistorySize();
      const auto run = [&] {
        s.Run(row.command);
        s.session.Type(giving.inPixels ? "L" : "R");
      };
      run();
      give(origin, row.refused);
      EXPECT_TRUE(s.Said(from, s.CommandMessage(row.list, row.message))) << "the refusal";
      s.Reset();
      EXPECT_EQ(s.Vectors().size(), before) << "nothing made of the refused points";

      from = s.HistorySize();
      run();
      give(origin, row.made);
      if (row.finish[0] != '\0') s.session.Type(row.finish);
      s.Reset();
      EXPECT_FALSE(s.Said(from, s.CommandMessage(row.list, row.message))) << "refused";
      const std::vector<TVectorFacts> all = s.Vectors();
      ASSERT_EQ(all.size(), before + 1) << "the figure is made";
      const TVectorFacts v = all.back();
      EXPECT_EQ(v.kind, row.kind);
      // Typed points are kept as typed; clicked ones lie within a screen pixel of where they were aimed.
      const double tolerance = clicked ? gFrame.metresPerPixel / giving.zoom : 1e-6;
      std::vector<T_POINT2D> want;
      for (const T_POINT2D& p : row.made) want.push_back(Minus(world(origin, p), gFrame.origin));
      if (row.command == kCircle3PCommand) {
        const T_POINT2D c = Circumcentre(want[0], want[1], want[2]);
        ASSERT_EQ(v.world.size(), 2u);
        EXPECT_TRUE(Near(v.world[0], c, tolerance)) << "the centre";
        EXPECT_NEAR(Distance(v.world[0], v.world[1]), Distance(c, want[0]), 2 * tolerance) << "the radius";
      } else {
        for (const T_POINT2D& p : want) {
          const bool held = std::any_of(v.world.begin(), v.world.end(),
                                        [&](const T_POINT2D& q) { return Near(q, p, tolerance); });
          EXPECT_TRUE(held) << "no vertex at (" << p.x << ", " << p.y << ")";
        }
      }
      made.push_back(v);
    }
    // Each made figure is in the export where the model has it, at its size.
    s.Reset();
    const std::vector<TDxfEntity> exported = s.Exported();
    EXPECT_EQ(exported.size(), made.size());
    for (const TVectorFacts& v : made) {
      // A spline's curve is evaluated on the grid's coordinates: its ends land within micrometres there.
      const double tolerance = v.kind == VantorLib::kVectorSpline ? 1e-5 : 1e-6;
      EXPECT_TRUE(Exports(exported, v, tolerance)) << "vector kind " << v.kind;
    }
  }
}

// A grip dragged onto its neighbour and a stretch that would lay a line's end on its other end are refused,
// each with its message, and change nothing; dragged or stretched a centimetre short of it, on 2 cm pixels
// (the grip at zoom 8, where a screen pixel is a quarter centimetre), the line keeps that centimetre, in the
// model and in the export. Neither edit was judged at all before.
TEST(CadPicking, AGripOrAStretchThatWouldLeaveAFigureWithoutSizeIsRefused) {
  TDrawingSession s(kTwoCentimetrePixels);
  ASSERT_NE(s.window, nullptr);
  s.session.ClickToolButton("Snap_AllOffToolButton");
  const T_POINT2D a{5, 5}, b{6, 5}, c{8, 5}, d{9, 5};
  s.Draw(kLineCommand, {At(a.x, a.y), At(b.x, b.y)});
  s.Draw(kLineCommand, {At(c.x, c.y), At(d.x, d.y)});
  const std::vector<TVectorFacts> lines = s.Vectors();
  ASSERT_EQ(lines.size(), 2u);
  const std::string gripRefused = s.English(7650);
  ASSERT_FALSE(gripRefused.empty());

  // The grip: pressed on the end's square, dragged and released.
  const auto dragGrip = [&](const T_POINT2D& end, const QPoint& to) {
    s.Reset();
    s.ClickOn(At((a.x + b.x) / 2, a.y));
    ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{lines[0].runtimeId});
    s.DragFrom(s.ClientOf(At(end.x, end.y)) + QPoint(1, 1), to);
  };
  // The grip moves by the mouse's travel from the press, 1 pixel right of and below the end: the drag
  // ends 1 pixel right of and below the point it lays the end on.
  s.ZoomOn(At(5.5, 5), 1.0);
  std::size_t from = s.HistorySize();
  dragGrip(b, s.ClientOf(At(a.x, a.y)) + QPoint(1, 1));
  EXPECT_TRUE(s.Said(from, gripRefused)) << "the grip's message";
  TVectorFacts line = s.Vectors()[0];
  EXPECT_TRUE(Near(line.world[0], a) && Near(line.world[1], b)) << "the line as it was";

  s.ZoomOn(At(5.5, 5), 8.0);
  from = s.HistorySize();
  dragGrip(b, s.ClientOf(At(a.x, a.y)) + QPoint(6, 0) + QPoint(1, 1));
  EXPECT_FALSE(s.Said(from, gripRefused));
  line = s.Vectors()[0];
  const double screenPixel = kTwoCentimetrePixels.metresPerPixel / 8;
  EXPECT_TRUE(Near(line.world[0], a));
  EXPECT_TRUE(Near(line.world[1], {a.x + 6 * screenPixel, a.y}, screenPixel)) << "6 screen pixels from the start";

  // The stretch: the window around the second line's end, the displacement typed in metres.
  s.Reset();
  s.session.Type("zoomfit");
  s.ClickOn(At((c.x + d.x) / 2, c.y));
  ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{lines[1].runtimeId});
  from = s.HistorySize();
  s.Run(kStretchCommand, {At(d.x - 0.1, d.y - 0.1), At(d.x + 0.1, d.y + 0.1), At(d.x, d.y), At(c.x, c.y)});
  EXPECT_TRUE(s.Said(from, s.CommandMessage("STRETCH", 1012))) << "the stretch's message";
  EXPECT_TRUE(Near(s.Vectors()[1].world[1], d)) << "nothing stretched";
  s.TypeAt(c.x + 0.01, c.y);
  s.Reset();
  const TVectorFacts stretched = s.Vectors()[1];
  EXPECT_TRUE(Near(stretched.world[0], c));
  EXPECT_TRUE(Near(stretched.world[1], {c.x + 0.01, c.y})) << "a centimetre long";

  const std::vector<TDxfEntity> exported = s.Exported();
  EXPECT_EQ(DxfLinesBetween(exported, line.world[0], line.world[1]), 1u) << "the dragged line";
  EXPECT_EQ(DxfLinesBetween(exported, c, {c.x + 0.01, c.y}), 1u) << "the stretched line";
}

// A scale whose factor would leave a selected figure without size is refused naming the factor and
// changes nothing. On 2 cm pixels of a national grid a 1 cm line scaled by 1e-8 would be 1e-10 m long at
// coordinates of 5e6 m, whose rounding is 4e-9 m (in the image, 250 pixels from its corner, it would still
// have a size); 1e-12 lies within the rounding of the base point itself, and was refused as a second
// point on the base point. A factor of 0.5 makes it half a centimetre. Every factor above 0 was taken.
TEST(CadPicking, AScaleThatWouldLeaveAFigureWithoutSizeIsRefused) {
  TDrawingSession s(kTwoCentimetrePixels);
  ASSERT_NE(s.window, nullptr);
  s.session.ClickToolButton("Snap_AllOffToolButton");
  const T_POINT2D a{5, 5}, b{5.01, 5};
  s.Draw(kLineCommand, {At(a.x, a.y), At(b.x, b.y)});
  s.ZoomOn(At(5, 5), 8.0);
  s.ClickOn(At(5.005, 5));
  ASSERT_EQ(s.Selection().size(), 1u);
  std::size_t from = s.HistorySize();
  s.Run(kScaleCommand, {At(a.x, a.y)});
  const auto factorRefused = [&](const std::string& factor) {
    std::string text = s.CommandMessage("SCALE", 1007);
    return text.replace(text.find("%s"), 2, factor);
  };
  s.session.Type("0.00000001");
  // Named as typed: "1e-08", the form it was named back in, is one the command line refuses.
  EXPECT_TRUE(s.Said(from, factorRefused("0.00000001"))) << "the factor's refusal";
  from = s.HistorySize();
  s.session.Type("0.000000000001");
  EXPECT_TRUE(s.Said(from, factorRefused("0.000000000001"))) << "the factor's refusal, not the base point's";
  EXPECT_FALSE(s.Said(from, s.CommandMessage("SCALE", 1005)));
  TVectorFacts line = s.Vectors()[0];
  EXPECT_TRUE(Near(line.world[0], a) && Near(line.world[1], b)) << "the line as it was";
  s.session.Type("0.5");
  s.Reset();
  line = s.Vectors()[0];
  EXPECT_TRUE(Near(line.world[0], a));
  EXPECT_TRUE(Near(line.world[1], {a.x + 0.005, a.y}));
  const std::vector<TDxfEntity> exported = s.Exported();
  EXPECT_EQ(DxfLinesBetween(exported, a, {a.x + 0.005, a.y}), 1u);
}

// An arc turned half a turn (Rotate by 180 about its chord's middle) is taken by a click on either of its
// ends, in English and in Italian: one end used to take nothing, its click a rounding across the chord.
TEST(CadPicking, BothEndsOfAnArcTurnedHalfATurnAreTaken) {
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    TDrawingSession s(kNationalGrid, language);
    ASSERT_NE(s.window, nullptr);
    s.Draw(kArcCommand, {At(100, 100), At(130, 130), At(160, 100)});
    ASSERT_EQ(s.Last().kind, VantorLib::kVectorArc);
    s.ClickOn(At(130, 130));
    ASSERT_EQ(s.Selection().size(), 1u) << "the arc taken by its middle";
    s.Run(kRotateCommand, {At(130, 100)});
    s.session.Type("180");
    s.Reset();
    const TVectorFacts turned = s.Last();
    ASSERT_EQ(turned.image.size(), 3u);
    EXPECT_TRUE(Near(turned.world[1], {100, 100}, 1e-6)) << "turned half a turn (points relative to the origin)";
    for (size_t end = 0; end < 2; ++end) {
      SCOPED_TRACE(end);
      s.Reset();
      s.ClickAt(s.ClientOfPixel(turned.image[end]));
      EXPECT_EQ(s.Selection(), std::vector<uintptr_t>{turned.runtimeId}) << "taken by its end";
    }
    if (const char* folder = std::getenv("ORTIVEX_SCREENSHOTS"))
      Vantor::MainForm->grab().save(QString::fromStdString(std::string(folder) + "/arc-end-taken-" + language + ".png"));
  }
}

} // namespace
} // namespace VantorTesting
