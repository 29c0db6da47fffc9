// Object snaps as a user aims them on a rectified image crowded with points: the end point under the
// cursor among others a few pixels away, an arc's end with the cursor past it beside a line, and the crossing
// under the cursor among the crossings of three polylines, at zoom 1 and 8, on an image still in pixels and on one georeferenced at survey coordinates
// (metres, 5e6 from the origin). Every line drawn from a snapped point is checked on the image's vectors
// and in the DXF export read back by ezdxf. The figures are drawn with the nearer point last, so that a
// search going by the order found takes the wrong one.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <QPoint>
#include <gtest/gtest.h>

#include "DlgTestControls.h"
#include "dialogs/THatchSetupDlg.h"
#include "endtoend/DrawingSession.h"
#include "endtoend/ProgramSession.h"
#include "imagewindows/TRectifiedImageForm.h"

namespace VantorTesting {
namespace {

using Fundal::T_POINT2D;

constexpr double kZooms[] = {1.0, 8.0};
// A pixel on the screen, in world units, at the session's frame and `zoom`.
double ScreenPixel(double zoom) { return gFrame.metresPerPixel / zoom; }

// The point offset from `p` by (dx, dy) screen pixels (y up, as the world runs).
T_POINT2D Off(const T_POINT2D& p, double dx, double dy, double px) { return {p.x + dx * px, p.y + dy * px}; }

// The vertex of `figure` nearest `p`.
T_POINT2D VertexNearest(const TVectorFacts& figure, const T_POINT2D& p) {
  T_POINT2D best{};
  double bestD = HUGE_VAL;
  for (const T_POINT2D& v : figure.world)
    if (const double d = std::hypot(v.x - p.x, v.y - p.y); d < bestD) {
      bestD = d;
      best = v;
    }
  return best;
}

// Draws a polyline through the points (relative to the origin) and ends it.
void DrawPolyline(TDrawingSession& s, const std::vector<T_POINT2D>& points) {
  s.Run(kPolylineCommand);
  for (const T_POINT2D& p : points) s.TypeAt(p.x, p.y);
  s.session.Type("F");
  s.session.Escape();
}

// Starts a line with the mouse `cursor` screen pixels (y down, as the screen runs) from the point `aim` and
// ends it at `elsewhere` typed: the marker must stand on `target` before the click. Answers the line's
// first point.
T_POINT2D SnappedLine(TDrawingSession& s, const T_POINT2D& aim, const QPoint& cursor, const T_POINT2D& target,
                      const T_POINT2D& elsewhere) {
  s.Run(kLineCommand);
  const QPoint at = s.ClientOf(At(aim.x, aim.y)) + cursor;
  // The test library drops a move to where the pointer already is: it comes from elsewhere.
  s.MoveTo(at + QPoint(60, 60));
  s.MoveTo(at);
  EXPECT_GT(s.window->SnapResult().Head.Count, 0u) << "no snap is marked";
  if (s.window->SnapResult().Head.Count > 0) {
    EXPECT_TRUE(Near(WorldOfImage(s.window->SnapResult().Results[0].Pt), At(target.x, target.y))) << "the marker";
  }
  QTest::mouseClick(s.View(), Qt::LeftButton, {}, at);
  s.session.Settle();
  s.TypeAt(elsewhere.x, elsewhere.y);
  s.session.Escape();
  const TVectorFacts line = s.Last();
  EXPECT_EQ(line.kind, VantorLib::kVectorLine);
  if (line.world.size() != 2) return {HUGE_VAL, HUGE_VAL};
  EXPECT_TRUE(Near(line.world[1], elsewhere));
  return line.world[0];
}

// One place of the end-point test: the point aimed at, where the line from it ends, and what the row is.
struct TAimed {
  std::string name;
  T_POINT2D target;
  T_POINT2D elsewhere;
};

// On an image in pixels and on one at survey coordinates, with only the snap mode of the toolbar button
// `button` on: `draw` makes the figures of one zoom, draws the lines from the snapped points and answers
// them; each must be in the DXF export once.
void OnEveryFrameAndZoom(const char* button, const std::function<std::vector<TAimed>(TDrawingSession&, double)>& draw) {
  for (const TImageFrame& frame : {kNotGeoreferenced, kNationalGrid}) {
    SCOPED_TRACE(frame.name);
    TDrawingSession s(frame);
    ASSERT_NE(s.window, nullptr);
    s.SnapOnly(button);
    std::vector<TAimed> aimed;
    for (const double zoom : kZooms) {
      SCOPED_TRACE("zoom " + std::to_string(static_cast<int>(zoom)));
      for (const TAimed& a : draw(s, zoom)) aimed.push_back(a);
    }
    const std::vector<TDxfEntity> exported = s.Exported();
    for (const TAimed& a : aimed) {
      SCOPED_TRACE(a.name);
      EXPECT_EQ(DxfLinesBetween(exported, a.target, a.elsewhere), 1u) << "the exported line";
    }
  }
}

// A square whose upper right corner lies at `corner`, hatched on a georeferenced image, and beside it a
// text whose direction point lies (dx, dy) screen pixels from the corner, drawn first. The cursor, inside the square 2.2 pixels from
// the corner, lies beside the text's baseline too: both ends are candidates, the text's 4.5 to 6.4 pixels
// away. Answers the corner as the square keeps it.
T_POINT2D HatchedSquareBesideAText(TDrawingSession& s, const T_POINT2D& corner, double dx, double dy, double px) {
  const T_POINT2D direction = Off(corner, dx, dy, px), anchor = Off(direction, -100, 0, px);
  s.Run(kTextCommand);
  s.session.Type("Wall");
  s.TypeAt(anchor.x, anchor.y);
  s.TypeAt(direction.x, direction.y);
  s.session.Escape();
  const T_POINT2D lowerLeft = Off(corner, -80, -80, px);
  s.Draw(kRectangleCommand, {At(lowerLeft.x, lowerLeft.y), At(corner.x, corner.y)});
  const TVectorFacts square = s.Last();
  EXPECT_EQ(square.kind, VantorLib::kVectorRectangle);
  // The program hatches only on a georeferenced image (it asks for the georeference first).
  if (gFrame.georeferenced) {
    const T_POINT2D leftEdge = Off(corner, -80, -40, px);
    s.ClickOn(At(leftEdge.x, leftEdge.y));
    EXPECT_EQ(s.Selection().size(), 1u) << "the square is selected";
    s.session.dialogs.ExpectDialog<Vantor::THatchSetupDlg>(
        [](Vantor::THatchSetupDlg& shown) { DlgClick(shown, "OkButton"); });
    s.MenuItem("DrawHatchCmd");
    EXPECT_EQ(s.Last().kind, VantorLib::kVectorHatch) << "the square is hatched";
    s.Reset();
  }
  return VertexNearest(square, corner);
}

// A board (a rectangle) whose upper left corner lies (dx, dy) screen pixels from `end`, drawn first, and an
// arc from `end` a quarter turn counter-clockwise about the point 60 pixels left of it. The cursor, on the
// arc 2.2 pixels from its end, lies beside the board's upper edge: the board's corner is a candidate,
// 6.4 to 7.1 pixels away. Answers the arc's start as the arc keeps it.
T_POINT2D ArcEndBesideABoard(TDrawingSession& s, const T_POINT2D& end, double dx, double dy, double px) {
  const T_POINT2D board = Off(end, dx, dy, px), boardFar = Off(board, 80, -50, px);
  s.Draw(kRectangleCommand, {At(board.x, board.y), At(boardFar.x, boardFar.y)});
  const T_POINT2D centre = Off(end, -60, 0, px);
  const T_POINT2D on = Off(centre, 60 * std::cos(std::numbers::pi / 4), 60 * std::sin(std::numbers::pi / 4), px),
                  last = Off(centre, 0, 60, px);
  s.Draw(kArcCommand, {At(end.x, end.y), At(on.x, on.y), At(last.x, last.y)});
  const TVectorFacts arc = s.Last();
  EXPECT_EQ(arc.kind, VantorLib::kVectorArc);
  return arc.world.empty() ? end : arc.world[0];
}

// Every end point within the aperture (32 pixels) was a candidate of equal standing, and the one found
// first won: the text's direction point 4 to 6 pixels off over the square's corner 2 pixels from the
// cursor, the board's corner over the arc's end. The nearest end point answers.
TEST(CadSnapping, TheEndPointNearestTheCursorAnswersAmongOthersInTheAperture) {
  OnEveryFrameAndZoom("Snap_EndPointToolButton", [](TDrawingSession& s, double zoom) {
    const double px = ScreenPixel(zoom), image = gFrame.metresPerPixel;
    struct TRow {
      const char* name;
      bool square;
      double dx, dy;  // the other point from the aimed one, in screen pixels
      QPoint cursor;  // from the aimed one, in screen pixels (y down)
    };
    const TRow rows[] = {{"hatched square's corner, the text's point 4.2 px off", true, 3, 3, {-2, 1}},
                         {"hatched square's corner, the text's point 3 px off", true, 0, 3, {-2, 1}},
                         {"arc's end, the board's corner 4.2 px off", false, -3, -3, {1, -2}},
                         {"arc's end, the board's corner 5 px off", false, -4, -3, {1, -2}}};
    std::vector<TAimed> aimed;
    for (size_t r = 0; r < std::size(rows); ++r) {
      const TRow& row = rows[r];
      const std::string name = std::string(row.name) + " at zoom " + std::to_string(static_cast<int>(zoom));
      SCOPED_TRACE(name);
      // Each row its own place of the image, the upper rows at zoom 1.
      const T_POINT2D place{(150 + 220 * static_cast<double>(r)) * image, (zoom == 1 ? 650 : 300) * image};
      s.ZoomOn(At(place.x, place.y), zoom);
      const T_POINT2D target = row.square ? HatchedSquareBesideAText(s, place, row.dx, row.dy, px)
                                          : ArcEndBesideABoard(s, place, row.dx, row.dy, px);
      const T_POINT2D elsewhere = Off(place, 20, -150, image);
      s.ZoomOn(At(target.x, target.y), zoom);
      const T_POINT2D first = SnappedLine(s, target, row.cursor, target, elsewhere);
      EXPECT_TRUE(Near(first, target)) << "the line starts on the aimed point";
      aimed.push_back({name, target, elsewhere});
    }
    return aimed;
  });
}

// An arc a quarter turn counter-clockwise from `start` about the point 60 pixels left of it, and with
// `beside`, a line passing 22 pixels from the aimed end across the way on past it, reaching 88 pixels on
// either side. Answers the aimed end (the start, or with `last` the end) as the arc keeps it.
T_POINT2D ArcEndPastALine(TDrawingSession& s, const T_POINT2D& start, bool last, bool beside, double px) {
  const T_POINT2D centre = Off(start, -60, 0, px);
  const T_POINT2D on = Off(centre, 60 * std::cos(std::numbers::pi / 4), 60 * std::sin(std::numbers::pi / 4), px),
                  end = Off(centre, 0, 60, px);
  const T_POINT2D aimed = last ? end : start;
  if (beside) {
    // Below the start (the arc leaves it upwards), left of the end (it arrives there leftwards).
    const T_POINT2D from = last ? Off(aimed, -22, -88, px) : Off(aimed, -88, -22, px);
    const T_POINT2D to = last ? Off(aimed, -22, 88, px) : Off(aimed, 88, -22, px);
    s.Draw(kLineCommand, {At(from.x, from.y), At(to.x, to.y)});
  }
  s.Draw(kArcCommand, {At(start.x, start.y), At(on.x, on.y), At(end.x, end.y)});
  const TVectorFacts arc = s.Last();
  EXPECT_EQ(arc.kind, VantorLib::kVectorArc);
  return arc.world.empty() ? aimed : VertexNearest(arc, aimed);
}

// An arc's end with the cursor 2 to 2.2 pixels past it, where the cursor's angle lies outside the arc: its
// end was offered only within the arc's range, so beside a line passing 20 pixels off the line's far end,
// 88 pixels away, answered, and beside the arc alone nothing. The arc's end answers, and the line drawn
// from it starts there on the image's vectors and in the DXF export.
TEST(CadSnapping, AnArcsEndAnswersWithTheCursorPastIt) {
  OnEveryFrameAndZoom("Snap_EndPointToolButton", [](TDrawingSession& s, double zoom) {
    const double px = ScreenPixel(zoom), image = gFrame.metresPerPixel;
    struct TRow {
      const char* name;
      bool last, beside;
      QPoint cursor; // from the aimed end, in screen pixels (y down)
    };
    const TRow rows[] = {{"the start past it, beside a line", false, true, {0, 2}},
                         {"the start past it, the arc alone", false, false, {1, 2}},
                         {"the end past it, beside a line", true, true, {-2, 0}},
                         {"the end past it, the arc alone", true, false, {-2, -1}}};
    std::vector<TAimed> aimed;
    for (size_t r = 0; r < std::size(rows); ++r) {
      const TRow& row = rows[r];
      const std::string name = std::string(row.name) + " at zoom " + std::to_string(static_cast<int>(zoom));
      SCOPED_TRACE(name);
      const T_POINT2D place{(150 + 220 * static_cast<double>(r)) * image, (zoom == 1 ? 600 : 250) * image};
      s.ZoomOn(At(place.x, place.y), zoom);
      const T_POINT2D target = ArcEndPastALine(s, place, row.last, row.beside, px);
      const T_POINT2D elsewhere = Off(place, 20, -150, image);
      s.ZoomOn(At(target.x, target.y), zoom);
      const T_POINT2D first = SnappedLine(s, target, row.cursor, target, elsewhere);
      EXPECT_TRUE(Near(first, target)) << "the line starts on the arc's end";
      aimed.push_back({name, target, elsewhere});
    }
    return aimed;
  });
}

// The crossing of the lines through a1, a2 and b1, b2 (the test's oracle; the lines are far from parallel).
T_POINT2D Crossing(const T_POINT2D& a1, const T_POINT2D& a2, const T_POINT2D& b1, const T_POINT2D& b2) {
  const long double dax = static_cast<long double>(a2.x) - a1.x, day = static_cast<long double>(a2.y) - a1.y;
  const long double dbx = static_cast<long double>(b2.x) - b1.x, dby = static_cast<long double>(b2.y) - b1.y;
  const long double t = ((static_cast<long double>(b1.x) - a1.x) * dby - (static_cast<long double>(b1.y) - a1.y) * dbx) /
                        (dax * dby - day * dbx);
  return {static_cast<double>(a1.x + t * dax), static_cast<double>(a1.y + t * day)};
}

// Three polylines near the cursor: the first along it, the second crossing the first 7.1 pixels to the
// right, the third 9.7 pixels to the left, and the second and third each other 1.3 pixels above the
// cursor. The first partner with a crossing won, so the snap answered 7.1 or 9.7 pixels away and never
// the crossing under the cursor. The line starts on the nearest crossing, as the polylines keep them.
TEST(CadSnapping, TheIntersectionNearestTheCursorAnswersAmongThreePolylines) {
  OnEveryFrameAndZoom("Snap_IntersectionToolButton", [](TDrawingSession& s, double zoom) -> std::vector<TAimed> {
    const double px = ScreenPixel(zoom), image = gFrame.metresPerPixel;
    const T_POINT2D c{500 * image, (zoom == 1 ? 600 : 250) * image};
    s.ZoomOn(At(c.x, c.y), zoom);
    // Each second and third piece runs through the two points named, ten times as far on either side.
    const T_POINT2D ab = Off(c, 7.1, 0, px), ac = Off(c, -9.7, 0, px), bc = Off(c, 0, 1.3, px);
    const auto beyond = [&](const T_POINT2D& p, const T_POINT2D& q, double k) {
      return T_POINT2D{p.x + k * (q.x - p.x), p.y + k * (q.y - p.y)};
    };
    DrawPolyline(s, {Off(c, -100, 0, px), Off(c, 100, 0, px), Off(c, 100, -60, px)});
    DrawPolyline(s, {beyond(ab, bc, -10), beyond(ab, bc, 11), Off(beyond(ab, bc, 11), 0, 60, px)});
    const TVectorFacts second = s.Last();
    DrawPolyline(s, {beyond(ac, bc, -10), beyond(ac, bc, 11), Off(beyond(ac, bc, 11), 0, 60, px)});
    const TVectorFacts third = s.Last();
    if (second.world.size() < 2 || third.world.size() < 2) {
      ADD_FAILURE() << "the polylines were not drawn";
      return {};
    }
    const T_POINT2D target = Crossing(second.world[0], second.world[1], third.world[0], third.world[1]);
    const T_POINT2D elsewhere = Off(c, 30, -150, image);
    const T_POINT2D first = SnappedLine(s, c, {0, 0}, target, elsewhere);
    EXPECT_TRUE(Near(first, target)) << "the line starts on the crossing under the cursor";
    return {{"zoom " + std::to_string(static_cast<int>(zoom)), target, elsewhere}};
  });
}

} // namespace
} // namespace VantorTesting
