// Drawing and editing on a rectified image as a surveyor does it: commands typed into the command line,
// points typed or picked with the mouse under the object snaps, the selection made by clicks and the
// modify commands run from their menu items; each result checked on the image's vectors against the
// geometry the input implies (to 1e-9 of the drawing's size), and on the DXF export read back by ezdxf.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Toolra/CheckedFormat.h"
#include "ShapelySplit.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "endtoend/DrawingSession.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/TCmdEditorFrameType.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/TProjectFormImp.h"
#include "VantorLib/IVantorProject.h"
#include "DlgTestControls.h"

namespace VantorTesting {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

// -- Object snaps -----------------------------------------------------------------------------------------

// The figures of the snap test, relative to the origin: a line A, a line B across it, a circle and a
// slanting line D whose foot from the reference point lies inside it.
const T_POINT2D kA1{100, 100}, kA2{300, 100}, kB1{250, 40}, kB2{250, 220}, kCentre{150, 250}, kOnCircle{190, 250},
    kD1{350, 150}, kD2{450, 250}, kReference{350, 250};

struct TSnapRow {
  const char* mode;
  const char* button;
  T_POINT2D target;   // where the mode puts the point (relative to the origin)
  QPoint offset;      // the cursor, this many pixels from the target's pixel
  bool secondPoint;   // the snapped point is the line's second, after the reference point
};

// The image as a rectification leaves it has no roto-translation: its world points are its pixels, and
// a snapped point's world point is the snapped pixel as well.
TEST(CadEditing, SnapsPlaceThePointsTheyMarkAtEveryZoom) {
  for (const TImageFrame& frame : {kNationalGrid, kNotGeoreferenced}) {
    SCOPED_TRACE(frame.name);
    TDrawingSession s(frame);
    ASSERT_NE(s.window, nullptr);
    s.Draw(kLineCommand, {At(kA1.x, kA1.y), At(kA2.x, kA2.y)});
    s.Draw(kLineCommand, {At(kB1.x, kB1.y), At(kB2.x, kB2.y)});
    s.Draw(kCircleCommand, {At(kCentre.x, kCentre.y), At(kOnCircle.x, kOnCircle.y)});
    s.Draw(kLineCommand, {At(kD1.x, kD1.y), At(kD2.x, kD2.y)});
    // The perpendicular foot of the reference point on D: (350, 150) + (50, 50).
    const TSnapRow rows[] = {
        {"end point", "Snap_EndPointToolButton", kA2, {-3, 2}, false},
        {"midpoint", "Snap_MidToolButton", {200, 100}, {3, 2}, false},
        {"intersection", "Snap_IntersectionToolButton", {250, 100}, {3, -2}, false},
        {"centre", "Snap_CenterToolButton", kCentre, {2, 3}, false},
        {"perpendicular", "Snap_PerpendicularToolButton", {400, 200}, {2, -3}, true},
    };
    const T_POINT2D elsewhere{600, 380};
    for (const double zoom : {0.5, 1.0, 2.5}) {
      for (const TSnapRow& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " at zoom " + std::to_string(zoom));
        s.SnapOnly(row.button);
        s.ZoomOn(At(row.target.x, row.target.y), zoom);
        s.Run(kLineCommand);
        if (row.secondPoint) s.TypeAt(kReference.x, kReference.y);
        const QPoint cursor = s.ClientOf(At(row.target.x, row.target.y)) + row.offset;
        s.MoveTo(cursor);
        ASSERT_GT(s.window->SnapResult().Head.Count, 0u) << "no snap is marked";
        const T_POINT2D marked = s.window->SnapResult().Results[0].Pt;
        EXPECT_TRUE(Near(WorldOfImage(marked), At(row.target.x, row.target.y))) << "the mark";
        QTest::mouseClick(s.View(), Qt::LeftButton, {}, cursor);
        s.session.Settle();
        if (!row.secondPoint) s.TypeAt(elsewhere.x, elsewhere.y);
        s.session.Escape();
        const TVectorFacts made = s.Last();
        ASSERT_EQ(made.kind, VantorLib::kVectorLine);
        ASSERT_EQ(made.image.size(), 2u);
        const size_t snapped = row.secondPoint ? 1 : 0;
        EXPECT_TRUE(Near(made.image[snapped], marked, kTolerance / gFrame.metresPerPixel)) << "the line's point";
        EXPECT_TRUE(Near(made.world[snapped], row.target)) << "the line's world point";
        EXPECT_TRUE(Near(made.world[1 - snapped], row.secondPoint ? kReference : elsewhere));
      }
    }
    // Each snapped line is in the export where the marker was.
    const std::vector<TDxfEntity> exported = s.Exported();
    for (const TSnapRow& row : rows) {
      SCOPED_TRACE(row.mode);
      const size_t lines = row.secondPoint ? DxfLinesBetween(exported, kReference, row.target)
                                           : DxfLinesBetween(exported, row.target, elsewhere);
      EXPECT_EQ(lines, 3u) << "one line at each zoom";
    }
  }
}

// A point typed while the mouse rests by a marked snap point is the point typed: the marker belongs to
// the mouse, not to the keyboard.
TEST(CadEditing, TypedPointsStayWhereTheyAreTypedWhileASnapIsMarked) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Draw(kLineCommand, {At(kA1.x, kA1.y), At(kA2.x, kA2.y)});
  s.SnapOnly("Snap_EndPointToolButton");
  const T_POINT2D typed[] = {{500, 400}, {600, 380}};
  // The test library drops a move to where the pointer already is: each point has a pixel of its own.
  const QPoint offsets[] = {{-3, 2}, {-2, 3}};
  s.Run(kLineCommand);
  for (size_t k = 0; k < std::size(typed); ++k) {
    s.MoveTo(s.ClientOf(At(kA2.x, kA2.y)) + offsets[k]);
    ASSERT_GT(s.window->SnapResult().Head.Count, 0u) << "no snap is marked";
    s.TypeAt(typed[k].x, typed[k].y);
  }
  s.session.Escape();
  const TVectorFacts made = s.Last();
  ASSERT_EQ(made.kind, VantorLib::kVectorLine);
  ASSERT_EQ(made.world.size(), 2u);
  EXPECT_TRUE(Near(made.world[0], typed[0]));
  EXPECT_TRUE(Near(made.world[1], typed[1]));
}

// The read-out gives the point a click takes: the snap point, in red, from the move that finds it on,
// and the mouse's point again from the move that leaves it. An end point is found while the cursor lies
// alongside its segment, and past the segment's end too while within the aperture of the end.
TEST(CadEditing, ReadOutGivesThePointTheClickTakes) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Draw(kLineCommand, {At(kA1.x, kA1.y), At(kA2.x, kA2.y)});
  s.SnapOnly("Snap_EndPointToolButton");
  s.ZoomOn(At(kA2.x, kA2.y), 1.0);
  const QPoint end = s.ClientOf(At(kA2.x, kA2.y));
  // Two pixels alongside the end: the test library drops a move to where the pointer already is.
  const QPoint alongside = end + QPoint(-3, 2), alongside2 = end + QPoint(-2, 3), past = end + QPoint(4, 2),
               away = end + QPoint(-60, 60);
  // The displayed digits: four decimals.
  constexpr double kShown = 5e-5;
  struct TStep {
    const char* name;
    QPoint from, to;
    bool snapped;
  };
  // The lines drawn run from the end away from `past`, so that none of them passes by it.
  const TStep steps[] = {
      {"onto the end from away", away, alongside, true},
      {"alongside from past the end", past, alongside, true},
      {"past the end from alongside it", alongside2, past, true},
      {"away from past the end", past, away, false},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.name);
    s.Run(kLineCommand);
    s.MoveTo(step.from);
    s.MoveTo(step.to);
    EXPECT_EQ(s.window->SnapResult().Head.Count > 0, step.snapped) << "the marker";
    const TDrawingSession::TReadOut shown = s.ReadOut();
    EXPECT_EQ(shown.snapped, step.snapped) << "the read-out's colour";
    if (step.snapped) {
      EXPECT_TRUE(Near(shown.at, At(kA2.x, kA2.y), kShown));
    }
    QTest::mouseClick(s.View(), Qt::LeftButton, {}, step.to);
    s.session.Settle();
    s.TypeAt(100, 300);
    s.session.Escape();
    const TVectorFacts made = s.Last();
    ASSERT_EQ(made.world.size(), 2u);
    EXPECT_TRUE(Near(At(made.world[0].x, made.world[0].y), shown.at, kShown)) << "the read-out is the point taken";
  }
}

// -- Three-point arc ---------------------------------------------------------------------------------------

double DegreesOf(const T_POINT2D& centre, const T_POINT2D& p) {
  double a = std::atan2(p.y - centre.y, p.x - centre.x) * 180 / std::numbers::pi;
  return a < 0 ? a + 360 : a;
}
// The counter-clockwise turn from `from` to `to`, in [0, 360).
double CcwDegrees(double from, double to) { return std::fmod(to - from + 720.0, 360.0); }

TEST(CadEditing, ArcRunsFromItsStartThroughItsPointToItsEnd) {
  struct TArcRow {
    const char* name;
    T_POINT2D start, on, end;
    double sweepDeg;  // of the arc the prompts describe
    bool clockwise;
  };
  // Points of the circle about (800, 100) with radius 50.
  const T_POINT2D centre{800, 100};
  const TArcRow rows[] = {
      {"upper half, clockwise", {750, 100}, {800, 150}, {850, 100}, 180, true},
      {"upper half, counter-clockwise", {850, 100}, {800, 150}, {750, 100}, 180, false},
      {"three quarters, counter-clockwise", {850, 100}, {750, 100}, {800, 50}, 270, false},
      {"three quarters, clockwise", {800, 50}, {750, 100}, {850, 100}, 270, true},
  };
  for (const TImageFrame& grid : kGrids) {
    SCOPED_TRACE(grid.name);
    TDrawingSession s(grid);
    ASSERT_NE(s.window, nullptr);
    for (const TArcRow& row : rows) {
      SCOPED_TRACE(row.name);
      s.Draw(kArcCommand, {At(row.start.x, row.start.y), At(row.on.x, row.on.y), At(row.end.x, row.end.y)});
      const TVectorFacts arc = s.Last();
      ASSERT_EQ(arc.kind, VantorLib::kVectorArc);
      // The vector holds the arc's start, its end and a point of it between them.
      ASSERT_EQ(arc.world.size(), 3u);
      EXPECT_TRUE(Near(arc.world[0], row.start));
      EXPECT_TRUE(Near(arc.world[1], row.end));
      EXPECT_TRUE(Near(arc.world[2], row.on));
    }
    // ezdxf's arcs run counter-clockwise from their start angle to their end angle.
    const std::vector<TDxfEntity> arcs = OfType(s.Exported(), "ARC");
    ASSERT_EQ(arcs.size(), std::size(rows));
    for (size_t k = 0; k < arcs.size(); ++k) {
      const TArcRow& row = rows[k];
      SCOPED_TRACE(row.name);
      const std::vector<double>& v = arcs[k].values;
      ASSERT_EQ(v.size(), 5u);
      EXPECT_TRUE(Near({v[0], v[1]}, centre));
      EXPECT_NEAR(v[2], 50, kTolerance);
      const double from = DegreesOf(centre, row.clockwise ? row.end : row.start);
      const double to = DegreesOf(centre, row.clockwise ? row.start : row.end);
      EXPECT_NEAR(std::remainder(v[3] - from, 360.0), 0, 1e-9) << "start angle " << v[3];
      EXPECT_NEAR(std::remainder(v[4] - to, 360.0), 0, 1e-9) << "end angle " << v[4];
      EXPECT_NEAR(CcwDegrees(v[3], v[4]), row.sweepDeg, 1e-9);
      EXPECT_LT(CcwDegrees(v[3], DegreesOf(centre, row.on)), CcwDegrees(v[3], v[4])) << "the arc passes its point";
    }
  }
}

// -- Align ---------------------------------------------------------------------------------------------------

TEST(CadEditing, AlignBringsTheSourcePointsOntoTheTargets) {
  for (const TImageFrame& grid : kGrids) {
    SCOPED_TRACE(grid.name);
    TDrawingSession s(grid);
    ASSERT_NE(s.window, nullptr);
    s.Draw(kLineCommand, {At(100, 170), At(100, 270)});
    s.ClickOn(At(100, 230));
    ASSERT_EQ(s.Selection().size(), 1u);
    // The points in the order the prompts ask for them.
    const std::size_t from = s.HistorySize();
    s.Run(kAlignCommand, {At(100, 170), At(300, 300), At(100, 270), At(400, 300)});
    const std::vector<std::string> history = s.HistorySince(from);
    std::vector<std::string> prompts;
    for (uint32_t id : {1000, 1002, 1004, 1006}) prompts.push_back(Prompt(s.session, "ALIGN", id));
    size_t next = 0;
    for (const std::string& line : history)
      if (next < prompts.size() && line.starts_with(prompts[next])) ++next;
    EXPECT_EQ(next, prompts.size()) << "the four prompts in order";
    EXPECT_NE(prompts[1].find("target"), std::string::npos) << "the second point asked for is the first target";

    const TVectorFacts line = s.Last();
    ASSERT_EQ(line.world.size(), 2u);
    EXPECT_TRUE(Near(line.world[0], {300, 300}));
    EXPECT_TRUE(Near(line.world[1], {400, 300}));
    EXPECT_EQ(DxfLinesBetween(s.Exported(), {300, 300}, {400, 300}), 1u);
  }
}

// -- Scale ----------------------------------------------------------------------------------------------------

TEST(CadEditing, ScaleByATypedFactorOrByAPointsDistance) {
  struct TScaleRow {
    const char* name;
    std::vector<std::string> answers; // after the base point, in the prompts' order
    double factor;
    bool logic = false;               // the base point given in image coordinates
  };
  const TScaleRow rows[] = {
      {"factor 0.5", {"0.5"}, 0.5},
      {"factor 2", {"2"}, 2},
      {"factor below a pixel's size", {"0.001"}, 0.001},
      {"factor 0.25 in image coordinates", {"0.25"}, 0.25, true},
      {"a point 3 m away", {"@point 0 3"}, 3},
      {"a point a quarter metre away", {"@point 0.25 0"}, 0.25},
      {"refused factors first", {"0", "-2", "4"}, 4},
  };
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  double y = 40;
  for (const TScaleRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A line of its own, 40 m long, selected alone; the base point its start.
    const T_POINT2D a{100, y}, b{140, y};
    y += 60;
    s.Reset();
    s.Draw(kLineCommand, {At(a.x, a.y), At(b.x, b.y)});
    s.ClickOn(At(120, a.y));
    ASSERT_EQ(s.Selection().size(), 1u);
    const std::size_t from = s.HistorySize();
    // The command keeps the coordinates it was last given: each row says which it gives.
    s.Run(kScaleCommand);
    if (row.logic) {
      s.session.Type("L");
      const T_POINT2D image = ImageOfWorld(At(a.x, a.y));
      s.session.Point(image.x, image.y);
    } else {
      s.session.Type("R");
      s.TypeAt(a.x, a.y);
    }
    for (const std::string& answer : row.answers) {
      double dx = 0, dy = 0;
      if (std::sscanf(answer.c_str(), "@point %lf %lf", &dx, &dy) == 2)
        s.TypeAt(a.x + dx, a.y + dy);
      else
        s.session.Type(answer);
    }
    const TVectorFacts line = s.Last();
    ASSERT_EQ(line.world.size(), 2u);
    EXPECT_TRUE(Near(line.world[0], a));
    EXPECT_TRUE(Near(line.world[1], {a.x + 40 * row.factor, a.y}));
    if (row.answers.size() > 1) {
      const std::vector<std::string> history = s.HistorySince(from);
      const std::string format = s.CommandMessage("SCALE", 23151);
      for (const char* factor : {"0", "-2"}) {
        std::string refused = format;
        refused.replace(refused.find("%s"), 2, factor);
        EXPECT_EQ(std::count(history.begin(), history.end(), refused), 1) << "each refused factor is named";
      }
    }
  }
  // The scaled lines are exported where the model has them.
  const std::vector<TDxfEntity> exported = s.Exported();
  y = 40;
  for (const TScaleRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DxfLinesBetween(exported, {100, y}, {100 + 40 * row.factor, y}), 1u);
    y += 60;
  }
}

// -- Typed base points ----------------------------------------------------------------------------------------

// A segment of the drawing, relative to the session's origin.
struct TSegment {
  T_POINT2D a, b;
};

bool SameSegment(const TSegment& s, const T_POINT2D& a, const T_POINT2D& b) {
  return (Near(s.a, a) && Near(s.b, b)) || (Near(s.a, b) && Near(s.b, a));
}

// Every modify command given its points as a surveyor types them, the base point included, in pixels, in
// metres and on a national grid; and again with the base point clicked onto a line's end by the end-point
// snap. Each row edits a line of its own, (0, 0)-(20, 0) from the row's corner, selected alone, and names
// the lines the row's vectors are afterwards. Typing the base point of a move or copy used to end the
// command: the second point became an unknown command, and a copy lay on its original.
TEST(CadEditing, ModifyCommandsTakeATypedBasePointAndAskForTheSecond) {
  struct TModifyRow {
    const char* name;
    uint32_t command;
    std::vector<T_POINT2D> points; // in the prompts' order, from the row's corner
    size_t base;                   // the point clicked in the clicked runs: an end of the line
    std::vector<TSegment> after;   // the row's lines afterwards, from the row's corner
  };
  const TModifyRow rows[] = {
      {"move", kMoveCommand, {{0, 0}, {25, 10}}, 0, {{{25, 10}, {45, 10}}}},
      {"copy", kCopyCommand, {{20, 0}, {20, -15}}, 0, {{{0, 0}, {20, 0}}, {{0, -15}, {20, -15}}}},
      {"rotate", kRotateCommand, {{0, 0}, {0, 5}}, 0, {{{0, 0}, {0, 20}}}},
      {"scale", kScaleCommand, {{0, 0}, {2, 0}}, 0, {{{0, 0}, {40, 0}}}},
      {"mirror", kMirrorCommand, {{0, 0}, {10, 10}}, 0, {{{0, 0}, {0, 20}}}},
      {"stretch", kStretchCommand, {{15, -3}, {25, 3}, {20, 0}, {20, 10}}, 2, {{{0, 0}, {20, 10}}}},
      {"align", kAlignCommand, {{0, 0}, {10, 15}, {20, 0}, {10, 35}}, 0, {{{10, 15}, {10, 35}}}},
      {"offset", kOffsetCommand, {{0, 0}, {0, 4}, {10, 8}}, 0, {{{0, 0}, {20, 0}}, {{0, 4}, {20, 4}}}},
  };
  for (const TImageFrame& frame : {kNotGeoreferenced, kLocalGrid, kNationalGrid}) {
    SCOPED_TRACE(frame.name);
    TDrawingSession s(frame);
    ASSERT_NE(s.window, nullptr);
    s.SnapOnly("Snap_EndPointToolButton");
    // The rows typed in the left column, clicked in the right; 45 apart, within the metres' 500 x 400.
    std::vector<TSegment> expected;
    for (const bool clicked : {false, true}) {
      // The clicked base points once, on the national grid: the snap puts them where the typed ones are.
      if (clicked && frame.origin.x == 0) continue;
      for (size_t k = 0; k < std::size(rows); ++k) {
        const TModifyRow& row = rows[k];
        SCOPED_TRACE(std::string(row.name) + (clicked ? ", base point clicked" : ", base point typed"));
        const T_POINT2D corner{clicked ? 300.0 : 50.0, 30.0 + 45.0 * static_cast<double>(k)};
        const auto at = [&](const T_POINT2D& p) { return T_POINT2D{corner.x + p.x, corner.y + p.y}; };
        s.Reset();
        s.Draw(kLineCommand, {At(corner.x, corner.y), At(corner.x + 20, corner.y)});
        const TVectorFacts line = s.Last();
        const size_t before = s.Vectors().size();
        s.ClickOn(At(corner.x + 10, corner.y));
        ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{line.runtimeId});
        const std::size_t from = s.HistorySize();
        s.Run(row.command);
        for (size_t i = 0; i < row.points.size(); ++i) {
          const T_POINT2D p = at(row.points[i]);
          if (!clicked || i != row.base) {
            s.TypeAt(p.x, p.y);
            continue;
          }
          // At zoom 2 the snap's aperture holds no end of the rows beside; the cursor beside the end,
          // alongside the line: the snap finds no end past the line's end.
          s.ZoomOn(At(p.x, p.y), 2.0);
          const QPoint cursor = s.ClientOf(At(p.x, p.y)) + QPoint(row.points[i].x == 0 ? 3 : -3, 2);
          s.MoveTo(cursor);
          ASSERT_GT(s.window->SnapResult().Head.Count, 0u) << "no snap is marked at the base point";
          QTest::mouseClick(s.View(), Qt::LeftButton, {}, cursor);
          s.session.Settle();
        }
        for (const std::string& said : s.HistorySince(from))
          EXPECT_EQ(said.find("Unknown command"), std::string::npos) << said;
        // The row's lines: its own and what the command added.
        std::vector<TSegment> got;
        const std::vector<TVectorFacts> all = s.Vectors();
        for (size_t v = 0; v < all.size(); ++v) {
          if (all[v].runtimeId != line.runtimeId && v < before) continue;
          ASSERT_EQ(all[v].world.size(), 2u);
          got.push_back({all[v].world[0], all[v].world[1]});
        }
        ASSERT_EQ(got.size(), row.after.size());
        for (const TSegment& want : row.after) {
          const bool found = std::any_of(got.begin(), got.end(), [&](const TSegment& g) {
            return SameSegment(g, at(want.a), at(want.b));
          });
          std::ostringstream lines;
          for (const TSegment& g : got)
            lines << " (" << g.a.x << ", " << g.a.y << ")-(" << g.b.x << ", " << g.b.y << ")";
          EXPECT_TRUE(found) << "no line from (" << at(want.a).x << ", " << at(want.a).y << ") to (" << at(want.b).x
                             << ", " << at(want.b).y << "); the row's lines:" << lines.str();
          expected.push_back({at(want.a), at(want.b)});
        }
      }
    }
    // Every line read back from the export where the model has it.
    s.Reset();
    const std::vector<TDxfEntity> exported = s.Exported();
    for (const TSegment& line : expected)
      EXPECT_EQ(DxfLinesBetween(exported, line.a, line.b) + DxfLinesBetween(exported, line.b, line.a), 1u)
          << "(" << line.a.x << ", " << line.a.y << ") to (" << line.b.x << ", " << line.b.y << ")";
  }
}

// A second point on the base point is refused with the command's message and asked for again; the
// next point finishes the edit.
TEST(CadEditing, ASecondPointOnTheBasePointIsRefused) {
  struct TRefusalRow {
    TRefusedRun run; // after the selection, from the line's start
    T_POINT2D a, b;  // the line afterwards, from its start
  };
  const TRefusalRow rows[] = {
      {{"move", kMoveCommand, "MOVE", 2008, {"@0 0", "@0 0", "@10 5"}}, {10, 5}, {30, 5}},
      {{"move by a displacement of 0", kMoveCommand, "MOVE", 2008, {"@0 0", "D", "0,0", "0,-5"}}, {0, -5}, {20, -5}},
      {{"copy", kCopyCommand, "COPY", 2008, {"@0 0", "@0 0", "@0 0", "@0 0"}}, {0, 0}, {20, 0}},
      {{"rotate", kRotateCommand, "ROTATE", 1005, {"@0 0", "@0 0", "@0 5"}}, {0, 0}, {0, 20}},
      {{"scale", kScaleCommand, "SCALE", 1005, {"@0 0", "@0 0", "@1.5 0"}}, {0, 0}, {30, 0}},
      {{"mirror", kMirrorCommand, "MIRROR", 1006, {"@0 0", "@0 0", "@0 5"}}, {0, 0}, {-20, 0}},
  };
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  double y = 40;
  for (size_t k = 0; k < std::size(rows); ++k) {
    const TRefusalRow& row = rows[k];
    SCOPED_TRACE(row.run.name);
    s.Reset();
    s.Draw(kLineCommand, {At(100, y), At(120, y)});
    s.ClickOn(At(110, y));
    ASSERT_EQ(s.Selection().size(), 1u);
    EXPECT_TRUE(RunRefused(s, row.run, {100, y})) << "the command's message";
    // No copy lies on its original: each row has its one line.
    EXPECT_EQ(s.Vectors().size(), k + 1);
    const TVectorFacts line = s.Last();
    ASSERT_EQ(line.world.size(), 2u);
    EXPECT_TRUE(Near(line.world[0], {100 + row.a.x, y + row.a.y}));
    EXPECT_TRUE(Near(line.world[1], {100 + row.b.x, y + row.b.y}));
    y += 50;
  }
}

// -- Text ----------------------------------------------------------------------------------------------------

// The command line takes the text command's words up to 255 bytes: longer words are refused whole with the
// limit, not cut; words at the limit are kept whole, in the drawing and in the export.
TEST(CadEditing, TextWordsOverTheLimitAreRefusedAndWordsAtItKeptWhole) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  std::string words;
  for (int k = 0; words.size() < 300; ++k) words += "Wall " + std::to_string(k) + " ";
  std::string tooLong = words.substr(0, 300), atTheLimit = words.substr(0, 255);
  tooLong.back() = atTheLimit.back() = 'x';
  const std::size_t from = s.HistorySize();
  s.Run(kTextCommand);
  s.session.Type(tooLong);
  std::string refused = s.CommandMessage("TEXT", 1008);
  ASSERT_NE(refused.find("%s"), std::string::npos);
  refused.replace(refused.find("%s"), 2, "255");
  EXPECT_TRUE(s.Said(from, refused)) << "the limit is named";
  s.session.Type(atTheLimit);
  s.TypeAt(100, 100);
  s.TypeAt(150, 100);
  s.session.Escape();
  ASSERT_EQ(s.Vectors().size(), 1u) << "one text, of the words at the limit";
  VantorLib::IVantorVectors* held = nullptr;
  ASSERT_EQ(s.window->RectifiedImage()->GetVectors(&held), kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
  VantorLib::IVantorVector* text = nullptr;
  ASSERT_EQ(vectors->GetVectorByIndex(0, &text), kOk);
  const auto hold = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(text);
  uint32_t length = 0;
  ASSERT_EQ(text->GetText(nullptr, &length), kOk);
  std::string kept(length + 1, '\0');
  ASSERT_EQ(text->GetText(kept.data(), nullptr), kOk);
  kept.resize(length);
  EXPECT_EQ(kept, atTheLimit);
  const std::vector<TDxfEntity> exported = OfType(s.Exported(), "TEXT");
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].text, atTheLimit);
}

// -- Typed numbers ----------------------------------------------------------------------------------------

// `text` with its one "%s" (or its "%d"s, in order) filled.
std::string Filled(std::string text, std::initializer_list<std::string> values) {
  for (const std::string& value : values) {
    const size_t at = text.find_first_of('%');
    if (at == std::string::npos || at + 1 >= text.size()) break;
    text.replace(at, 2, value);
  }
  return text;
}

// A point typed on the command line is taken, or refused with why in the program's words: numbers in
// decimals up to 1e15 in size and from the smallest normal double (1e-320 is too small, in decimals as
// with an exponent), none written with an exponent, none that is not a finite number, and no line longer
// than the command line takes, which is not sent at all. A point read whole is then judged by where it
// lies: 1e15 metres east lies far off the image of a local grid.
TEST(CadEditing, TypedNumbersAreTakenOrRefusedWithWhy) {
  TDrawingSession s(kLocalGrid);
  ASSERT_NE(s.window, nullptr);
  struct TRow {
    const char* name;
    std::string line;
    std::string why;    // empty: read whole
    bool placed = true; // read whole and lying within the image's reach: the line's first point
  };
  const std::string tooSmall = " is too small: nearer to 0 than 2.2250738585072014E-308, a number is lost in the "
                               "computations. Type 0, or a larger number.";
  const TRow rows[] = {
      {"zero", "0,0", ""},
      {"ordinary", "234.5,-78.25", ""},
      {"the smallest normal double in decimals", "0." + std::string(307, '0') + "22250738585072014,0", ""},
      {"1e-320 in decimals", "0." + std::string(319, '0') + "1,0", "0." + std::string(30, '0') + "..." + tooSmall},
      {"a million billion", "1000000000000000,0", "", false},
      {"1e-320", "1e-320,0", "1e-320" + tooSmall},
      {"1e308", "1e308,0", Filled(s.English(4518), {"1e308"})},
      {"1e308 in digits", "1" + std::string(308, '0') + ",0",
       Filled(s.English(4518), {"1" + std::string(31, '0') + "..."})},
      {"NaN", "NaN,0", Filled(s.English(4517), {"NaN"})},
      {"inf", "inf,0", Filled(s.English(4517), {"inf"})},
      {"-inf", "0,-inf", Filled(s.English(4517), {"-inf"})},
      // Pasted from a spreadsheet: no-break spaces (U+00A0) are blanks.
      {"no-break spaces", "\u00A0234.5,\u00A0-78.25\u00A0", ""},
      // Decimal commas, the coordinates apart by a blank: named as the dialogs name them.
      {"decimal commas", "244,41 384,86", Filled(s.English(8203), {"244.41,384.86"})},
  };
  const std::string invalid = s.CommandMessage("LINE", 1004);
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    s.Reset();
    s.Run(kLineCommand);
    const std::size_t from = s.HistorySize();
    s.session.Type(row.line);
    const std::string prompt = Vantor::AppCmdEditor->CmdRE().text().toStdString();
    if (row.why.empty()) {
      EXPECT_FALSE(s.Said(from, invalid));
      if (!row.placed) {
        const std::vector<std::string> said = s.HistorySince(from);
        ASSERT_EQ(said.size(), 2u); // the line typed, where the point lies
        const std::string where = "The point " + row.line + ", typed in world coordinates, lies ";
        EXPECT_EQ(said[1].rfind(where, 0), 0u) << said[1];
      }
      EXPECT_EQ(prompt.rfind(row.placed ? "Line: second point" : "Line: first point", 0), 0u) << prompt;
      continue;
    }
    const std::vector<std::string> said = s.HistorySince(from);
    ASSERT_EQ(said.size(), 3u); // the line typed, the command's refusal, why
    EXPECT_EQ(said[1], invalid);
    EXPECT_EQ(said[2], row.why);
    EXPECT_EQ(prompt.rfind("Line: first point", 0), 0u) << prompt;
  }
  // Ten thousand characters, pasted: the line goes into the history with why, and nothing is sent.
  s.Reset();
  s.Run(kLineCommand);
  const std::size_t from = s.HistorySize();
  const std::string pasted = std::string(9998, '1') + ",0";
  Vantor::AppCmdEditor->CmdRE().insert(QString::fromStdString(pasted));
  QTest::keyClick(&Vantor::AppCmdEditor->CmdRE(), Qt::Key_Return);
  const std::vector<std::string> said = s.HistorySince(from);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(said[0].ends_with(": " + pasted));
  EXPECT_EQ(said[1], Filled(s.English(4520), {"10000", "1024"}));
  EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString().rfind("Line: first point", 0), 0u);
  EXPECT_TRUE(s.Vectors().empty());
}

// -- Typed answers after a figure -----------------------------------------------------------------------------

constexpr uint32_t kSetZCommand = 5616;
constexpr uint16_t kGeoReferenceCommand = 904;

// A drawing command starts again after its figure. A command name typed then ends it and runs the
// command, where the points typed after it once made a figure of the command before; Enter ends it too,
// and what is typed next is a command again.
TEST(CadEditing, ACommandNameOrEnterAfterAFigureEndsTheDrawingCommand) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  struct TRow {
    const char* name;
    uint32_t command;
    std::vector<std::string> figure; // the answers that make one figure
    std::string next;                // typed at the first point of the next one
    const char* prompt;              // the command line's prompt afterwards
  };
  const TRow rows[] = {
      {"a line after a polyline", kPolylineCommand, {"@100 100", "@120 100", "@120 110", "F"}, "l", "Line: first point"},
      {"a polyline after a line", kLineCommand, {"@100 100", "@120 100"},
       EnglishCommandName(s.session.Installation().File("Support/Cmds/CMDTABLES.ENG"), kPolylineCommand),
       "Polyline: first point"},
      {"a polyline's Enter", kPolylineCommand, {"@100 100", "@120 100", "F"}, "", "Command:"},
      {"a line's Enter", kLineCommand, {"@100 100", "@120 100"}, "", "Command:"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    s.Reset();
    const size_t before = s.Vectors().size();
    s.Run(row.command);
    // Answers from the origin of the grid (Answer places them relative to the corner it is given).
    for (const std::string& answer : row.figure) s.Answer({0, 0}, answer);
    ASSERT_EQ(s.Vectors().size(), before + 1);
    const std::size_t from = s.HistorySize();
    s.session.Type(row.next);
    const std::string prompt = Vantor::AppCmdEditor->CmdRE().text().toStdString();
    EXPECT_EQ(prompt.rfind(row.prompt, 0), 0u) << prompt;
    EXPECT_FALSE(s.Said(from, s.CommandMessage(row.command == kLineCommand ? "LINE" : "PLINE", 1004)));
    // The points typed now make the new command's figure, or, after Enter, are no command at all.
    s.TypeAt(200, 200);
    s.TypeAt(230, 200);
    const std::vector<TVectorFacts> after = s.Vectors();
    if (row.next.empty()) {
      EXPECT_EQ(after.size(), before + 1);
      continue;
    }
    if (row.command == kPolylineCommand) {
      ASSERT_EQ(after.size(), before + 2);
      EXPECT_TRUE(Near(after.back().world[0], {200, 200}));
      EXPECT_TRUE(Near(after.back().world[1], {230, 200}));
    } else {
      EXPECT_EQ(after.size(), before + 1); // the polyline goes on until finished
      EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString().rfind("Polyline: next point", 0), 0u);
    }
  }
}

// At the Z prompt "1,5" is a decimal comma, not the point (1, 5) giving Z 0: it is refused, naming 1.5,
// and the Z is left; 1.5 then sets it.
TEST(CadEditing, SetZRefusesAPointWithoutItsZNamingTheDecimalPoint) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Draw(kLineCommand, {At(100, 100), At(120, 100)});
  const auto z = [&] {
    double value = -1;
    VantorLib::IVantorVectors* held = nullptr;
    if (s.window->RectifiedImage()->GetVectors(&held) != kOk || held == nullptr) return value;
    const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
    VantorLib::IVantorVector* vector = nullptr;
    if (vectors->GetVectorByIndex(0, &vector) != kOk || vector == nullptr) return value;
    const auto vectorHold = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    vector->GetZ(&value);
    return value;
  };
  const double before = z();
  s.Reset();
  s.ClickOn(At(110, 100));
  ASSERT_EQ(s.Selection().size(), 1u);
  s.Run(kSetZCommand);
  const std::size_t from = s.HistorySize();
  s.session.Type("1,5");
  const std::vector<std::string> said = s.HistorySince(from);
  ASSERT_EQ(said.size(), 3u); // the line typed, the command's refusal, why
  EXPECT_EQ(said[1], s.CommandMessage("SETZ", 1001));
  EXPECT_EQ(said[2], Filled(s.English(8203), {"1.5"}));
  EXPECT_EQ(z(), before);
  s.session.Type("1.5");
  EXPECT_EQ(z(), 1.5);
}

// -- Nothing changed, nothing to save ------------------------------------------------------------------------

// Opening the image's window and leaving the georeferencing wizard by Cancel, at its first page or after
// it computed a georeference, change nothing of the project: closing it asks nothing.
TEST(CadEditing, OpeningAWindowAndCancellingTheGeoreferencingLeaveNothingToSave) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  VantorLib::IVantorProject& project = *s.session.ProjectWindow()->Project();
  EXPECT_EQ(project.CheckModified(), Fundal::kNo);
  for (const int nexts : {0, 2}) {
    SCOPED_TRACE(nexts);
    s.session.dialogs.ExpectDialog<Vantor::TGeoRefWizardDlg>([&](Vantor::TGeoRefWizardDlg& shown) {
      for (int k = 0; k < nexts; ++k) DlgClick(shown, "NextBtn");
      DlgClick(shown, "CancelButton");
    });
    s.session.Command(kGeoReferenceCommand);
    EXPECT_EQ(project.CheckModified(), Fundal::kNo);
  }
  EXPECT_TRUE(s.session.ProjectWindow()->FormCloseQuery()); // no box is scripted: none may be shown
  // A change still asks: a line drawn.
  s.Draw(kLineCommand, {At(100, 100), At(120, 100)});
  EXPECT_EQ(project.CheckModified(), Fundal::kOk);
}

// -- Split ----------------------------------------------------------------------------------------------------

TEST(CadEditing, SplitCutsClosedAndOpenFiguresAlongTheSelectedLine) {
  struct TSplitRow {
    const char* name;
    bool closed;
    std::vector<T_POINT2D> figure; // relative to the origin
    T_POINT2D clickOnFigure, a, b, clickOnLine;
    bool typed;                    // the command typed, else its menu item
  };
  const TSplitRow rows[] = {
      {"rectangle", true, {{100, 100}, {100, 150}, {200, 150}, {200, 100}}, {100, 140}, {150, 50}, {160, 200},
       {152, 70}, false},
      {"open polyline", false, {{300, 100}, {340, 160}, {380, 100}, {420, 160}}, {310, 115}, {280, 130}, {440, 131},
       {285, 130.03125}, true},
  };
  for (const TSplitRow& row : rows) {
    SCOPED_TRACE(row.name);
    TDrawingSession s;
    ASSERT_NE(s.window, nullptr);
    if (row.closed) {
      s.Draw(kRectangleCommand, {At(row.figure[0].x, row.figure[0].y), At(row.figure[2].x, row.figure[2].y)});
    } else {
      s.Run(kPolylineCommand);
      for (const T_POINT2D& p : row.figure) s.TypeAt(p.x, p.y);
      s.session.Type("F");
      s.session.Escape();
    }
    s.Draw(kLineCommand, {At(row.a.x, row.a.y), At(row.b.x, row.b.y)});
    const std::vector<TVectorFacts> before = s.Vectors();
    ASSERT_EQ(before.size(), 2u);
    s.ClickOn(At(row.clickOnFigure.x, row.clickOnFigure.y));
    s.ClickOn(At(row.clickOnLine.x, row.clickOnLine.y));
    ASSERT_EQ(s.Selection().size(), 2u);
    if (row.typed)
      s.session.Type("split");
    else
      s.MenuItem("ModifySplitCmd");

    // The figure is replaced by its pieces; the line stays.
    const std::vector<TVectorFacts> after = s.Vectors();
    std::vector<TPiece> ours;
    bool lineKept = false;
    for (const TVectorFacts& v : after) {
      if (v.runtimeId == before[1].runtimeId) {
        lineKept = true;
        continue;
      }
      EXPECT_NE(v.runtimeId, before[0].runtimeId) << "the split figure is gone";
      EXPECT_EQ(v.kind, row.closed ? VantorLib::kVectorPolygon : VantorLib::kVectorPolyline);
      ours.push_back({0, v.world});
    }
    EXPECT_TRUE(lineKept);
    std::vector<TPiece> theirs = ShapelyPieces(row.closed, row.a, row.b, row.figure);
    ASSERT_GE(theirs.size(), 2u);
    ASSERT_EQ(ours.size(), theirs.size());
    for (TPiece& piece : theirs) piece.area = 0;
    SortPieces(ours);
    SortPieces(theirs);
    for (size_t i = 0; i < ours.size(); ++i)
      EXPECT_TRUE(SameVertexSet(ours[i].points, theirs[i].points, kTolerance))
          << "piece " << i << ": ours " << Describe(ours[i].points) << "shapely " << Describe(theirs[i].points);
    const std::vector<TDxfEntity> exported = s.Exported();
    EXPECT_EQ(OfType(exported, "POLYLINE").size(), theirs.size());
    EXPECT_EQ(DxfLinesBetween(exported, row.a, row.b), 1u);
  }
}

// -- Selection by click --------------------------------------------------------------------------------------

TEST(CadEditing, ClicksAddToTheSelectionAndShiftClicksTakeAwayEveryTime) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  // Lines 200 m long: a click half way between two grips is 50 m from both.
  const T_POINT2D on[3] = {{200, 100}, {200, 200}, {200, 300}};
  for (const T_POINT2D& p : on) s.Draw(kLineCommand, {At(p.x - 100, p.y), At(p.x + 100, p.y)});
  std::vector<uintptr_t> ids;
  for (const TVectorFacts& v : s.Vectors()) ids.push_back(v.runtimeId);
  ASSERT_EQ(ids.size(), 3u);
  const auto selected = [&](std::initializer_list<int> which) {
    std::vector<uintptr_t> want;
    for (int k : which) want.push_back(ids[k]);
    std::sort(want.begin(), want.end());
    return want;
  };
  const auto onLine = [&](int k) { return At(on[k].x - 50, on[k].y); };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    s.ClickOn(onLine(0));
    EXPECT_EQ(s.Selection(), selected({0}));
    s.ClickOn(onLine(1));
    EXPECT_EQ(s.Selection(), selected({0, 1}));
    s.ClickOn(onLine(1));
    EXPECT_EQ(s.Selection(), selected({0, 1})) << "a click on a selected line keeps it";
    s.ClickOn(onLine(2));
    EXPECT_EQ(s.Selection(), selected({0, 1, 2}));
    s.ClickOn(onLine(0), Qt::ShiftModifier);
    EXPECT_EQ(s.Selection(), selected({1, 2}));
    s.ClickOn(At(450, 50));
    EXPECT_EQ(s.Selection(), selected({1, 2})) << "a click on nothing changes nothing";
    // The click on nothing left a selection window open: the first Escape closes it, the second
    // empties the selection.
    s.session.Escape();
    EXPECT_EQ(s.Selection(), selected({1, 2}));
    s.session.Escape();
    EXPECT_TRUE(s.Selection().empty());
  }
  // Nothing was moved by the clicks.
  for (int k = 0; k < 3; ++k) {
    const TVectorFacts v = s.Vectors()[k];
    EXPECT_TRUE(Near(v.world[0], {on[k].x - 100, on[k].y}));
    EXPECT_TRUE(Near(v.world[1], {on[k].x + 100, on[k].y}));
  }
}

// A grip is taken where its square is drawn: a click 15 pixels beside a selected line's end picks the
// line under it, and a drag that starts on the square moves the end.
TEST(CadEditing, AClickBesideAGripPicksTheEntityUnderItAndADragOnTheGripMovesIt) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Draw(kLineCommand, {At(100, 100), At(200, 100)});
  // 7.5 m beyond the first line's end: 15 pixels at zoom 1 (half a metre a pixel).
  s.Draw(kLineCommand, {At(207.5, 60), At(207.5, 140)});
  const std::vector<TVectorFacts> lines = s.Vectors();
  ASSERT_EQ(lines.size(), 2u);
  s.ZoomOn(At(200, 100), 1.0);
  s.ClickOn(At(120, 100));
  ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{lines[0].runtimeId});
  s.ClickOn(At(207.5, 100));
  std::vector<uintptr_t> both = {lines[0].runtimeId, lines[1].runtimeId};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(s.Selection(), both);
  s.ClickOn(At(207.5, 100));
  EXPECT_EQ(s.Selection(), both);
  EXPECT_TRUE(Near(s.Vectors()[0].world[1], {200, 100})) << "no click moved the end";

  // Pressed on the end's square, dragged 20 pixels up and released: the end follows.
  const QPoint grip = s.ClientOf(At(200, 100)) + QPoint(1, 1);
  s.MoveTo(grip);
  QTest::mousePress(s.View(), Qt::LeftButton, {}, grip);
  s.session.Settle();
  s.MoveTo(grip + QPoint(0, -20));
  QTest::mouseRelease(s.View(), Qt::LeftButton, {}, grip + QPoint(0, -20));
  s.session.Settle();
  const TVectorFacts moved = s.Vectors()[0];
  EXPECT_TRUE(Near(moved.world[0], {100, 100}));
  EXPECT_NEAR(moved.world[1].y, 110, 1.0) << "20 pixels up, within the pixel the mouse points at";
}

// Every modify command typed with nothing selected, those with a tool of their own and those without
// (delete, split, set Z, properties): "Select objects first.", and nothing else. Delete said the window
// "does not offer it".
TEST(CadEditing, AModifyCommandWithNothingSelectedAsksForASelectionFirst) {
  constexpr uint32_t kDeleteCommand = 5105, kSplitCommand = 5623, kPropertiesCommand = 5600;
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Draw(kLineCommand, {At(100, 100), At(200, 100)});
  const std::string selectFirst = s.English(5378);
  ASSERT_FALSE(selectFirst.empty());
  for (const uint32_t command : {kMoveCommand, kCopyCommand, kMirrorCommand, kRotateCommand, kScaleCommand,
                                 kStretchCommand, kAlignCommand, kOffsetCommand, kDeleteCommand, kSplitCommand,
                                 kSetZCommand, kPropertiesCommand}) {
    SCOPED_TRACE(command);
    const std::size_t from = s.HistorySize();
    s.Run(command);
    const std::vector<std::string> said = s.HistorySince(from);
    EXPECT_NE(std::find(said.begin(), said.end(), selectFirst), said.end()) << "the message";
    EXPECT_TRUE(s.window->ToolOwner()->SelectToolActive()) << "no tool took over";
    // Whatever is typed now is a command again, not a point of an edit.
    s.TypeAt(150, 150);
    EXPECT_TRUE(Near(s.Last().world[0], {100, 100}));
  }
}

// Properties with nothing selected is disabled: its chord Alt+Return, pressed in the command line or on
// the image, or its name typed, says to select objects first and does nothing else. The chord used to
// reach the command line as an Enter and repeat the last command: a line started, and the next point
// typed became its first point.
TEST(CadEditing, PropertiesWithNothingSelectedSaysSoAndRepeatsNoCommand) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Draw(kLineCommand, {At(100, 100), At(200, 100)}); // the line command is the one to repeat
  const std::string selectFirst = s.English(5378);
  ASSERT_FALSE(selectFirst.empty());
  struct TRow {
    const char* name;
    std::function<void()> ask;
  };
  const TRow rows[] = {
      {"Alt+Return in the command line",
       [&] { QTest::keyClick(&Vantor::AppCmdEditor->CmdRE(), Qt::Key_Return, Qt::AltModifier); }},
      {"Alt+Return on the image", [&] { QTest::keyClick(s.View(), Qt::Key_Return, Qt::AltModifier); }},
      {"its name typed", [&] { s.session.Type("properties"); }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    s.Reset();
    const std::size_t count = s.Vectors().size();
    const std::size_t from = s.HistorySize();
    row.ask();
    s.session.Settle();
    const std::vector<std::string> said = s.HistorySince(from);
    EXPECT_NE(std::find(said.begin(), said.end(), selectFirst), said.end()) << "the message";
    EXPECT_TRUE(s.window->ToolOwner()->SelectToolActive()) << "no tool took over";
    EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString().rfind("Command:", 0), 0u);
    // The points typed now are no line's.
    s.TypeAt(150, 150);
    s.TypeAt(180, 150);
    EXPECT_EQ(s.Vectors().size(), count);
  }
}

// The text command starts again after its text, at its words: there a command's name is the words of the
// next text (it used to end the text command and run the line command), and its two points place it.
TEST(CadEditing, ACommandsNameTypedAtTheNextTextsWordsIsThatText) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Run(kTextCommand);
  s.session.Type("Gate");
  s.TypeAt(100, 100);
  s.TypeAt(200, 100);
  ASSERT_EQ(s.Vectors().size(), 1u);
  s.session.Type("line");
  EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString().rfind("Text: insertion point", 0), 0u)
      << Vantor::AppCmdEditor->CmdRE().text().toStdString();
  s.TypeAt(100, 150);
  s.TypeAt(200, 150);
  s.Reset();
  const std::vector<TVectorFacts> vectors = s.Vectors();
  ASSERT_EQ(vectors.size(), 2u);
  EXPECT_TRUE(Near(vectors.back().world[0], {100, 150}));
  const std::vector<TDxfEntity> texts = OfType(s.Exported(), "TEXT");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "line");
}

// A point typed in pixels far off the image is a slip (another image's coordinates, metres where pixels
// are asked for): it is refused naming how far off it lies and the image's size, the prompt asks again
// and nothing is drawn. Up to the image's own width and height beyond its edges a point is taken. It used
// to be taken without a word, 5 million pixels away.
TEST(CadEditing, APixelPointFarOffTheImageIsRefusedNamingHowFar) {
  struct TRow {
    const char* name;
    TImageFrame frame;
    const char* refused;  // typed in pixels
    const char* distance; // how far off the image it lies, as said
  };
  const TRow rows[] = {
      {"5 million pixels right, not georeferenced", kNotGeoreferenced, "5000000,10", "4999000"},
      {"below, not georeferenced", kNotGeoreferenced, "10,-900.5", "901"},
      {"left and above, in pixels of a georeferenced image", kNationalGrid, "-1200,1700", "1500"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TDrawingSession s(row.frame);
    ASSERT_NE(s.window, nullptr);
    s.Run(kLineCommand);
    if (row.frame.georeferenced) s.session.Type("L");
    const std::size_t from = s.HistorySize();
    s.session.Type(row.refused);
    const std::string why = Toolra::FormatChecked(s.English(22401), {row.refused, row.distance, kImageWidth, kImageHeight});
    EXPECT_TRUE(s.Said(from, why)) << why;
    EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString().rfind("Line: first point", 0), 0u);
    // One image's size beyond the corners is still taken, and the line made from there.
    s.session.Type("-1000,-800");
    s.session.Type("2000,1600");
    s.Reset();
    ASSERT_EQ(s.Vectors().size(), 1u);
    EXPECT_TRUE(Near(s.Last().image[0], {-1000, -800}, 1e-9));
    EXPECT_TRUE(Near(s.Last().image[1], {2000, 1600}, 1e-9));
  }
}

TEST(CadEditing, FirstPromptsShowNoFormatMarks) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Draw(kLineCommand, {At(100, 100), At(200, 100)});
  for (const uint32_t command : {kStretchCommand, kAlignCommand, kOffsetCommand}) {
    SCOPED_TRACE(command);
    s.Reset();
    s.ClickOn(At(120, 100));
    const std::size_t from = s.HistorySize();
    s.Run(command);
    for (const std::string& line : s.HistorySince(from)) EXPECT_EQ(line.find('%'), std::string::npos) << line;
    const std::string prompt = Vantor::AppCmdEditor != nullptr ? Vantor::AppCmdEditor->CmdRE().text().toStdString() : "";
    EXPECT_EQ(prompt.find('%'), std::string::npos) << prompt;
    EXPECT_FALSE(prompt.empty());
  }
}

// Rotate's angle is read from the whole line, as every answer: a number with an exponent, one with text
// after it, one nearer to 0 than the smallest normal double, an empty answer and a command name typed at
// a point prompt change nothing, and the command line says why and what the prompt takes; the prompt is
// asked again, and the next answer rotates.
TEST(CadEditing, RotateAnswersAreReadWholeAndARefusalSaysWhyAndWhatThePromptTakes) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  s.Draw(kLineCommand, {At(100, 100), At(120, 100)});
  const std::string tiny = "0." + std::string(399, '0') + "1";
  const std::string kTooSmall = " is too small: nearer to 0 than 2.2250738585072014E-308, a number is lost in the "
                                "computations. Type 0, or a larger number.";
  const char* const kCentrePrompt = "Rotate: centre";
  const char* const kAnglePrompt = "Rotate: point of the direction or angle";
  const std::string takesAngle = "The prompt takes a point (x,y or x,y,z), an angle in degrees (30.5) or one of the "
                                 "words Undo, I, Logic, L, Real, R.";
  struct TRow {
    const char* name;
    bool atCentre; // typed at the centre's prompt, else at the angle's
    std::string line;
    std::string why;
  };
  const TRow rows[] = {
      {"a command name for the centre", true, "line",
       "The prompt takes a point (x,y or x,y,z) or one of the words Logic, L, Real, R."},
      {"an empty centre", true, "", "Nothing was typed: the prompt takes a point (x,y or x,y,z) or one of the words "
                                    "Logic, L, Real, R."},
      {"1e2", false, "1e2", Filled(s.English(4519), {"1e2"})},
      {"1e400", false, "1e400", Filled(s.English(4518), {"1e400"})},
      {"45 junk", false, "45 junk",
       "The line goes on after the number with \"junk\", which no answer of this prompt reads: type the answer "
       "alone."},
      {"1e-400 in decimals", false, tiny, "0." + std::string(30, '0') + "..." + kTooSmall},
      // A subnormal double holds it, but divided by it gives infinities.
      {"1e-310 in decimals", false, "0." + std::string(309, '0') + "1", "0." + std::string(30, '0') + "..." + kTooSmall},
      {"an empty angle", false, "", "Nothing was typed: the " + takesAngle.substr(4)},
      {"a command name for the angle", false, "line", takesAngle},
  };
  const std::string invalid = s.CommandMessage("ROTATE", 1004);
  const std::vector<TVectorFacts> before = s.Vectors();
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    s.Reset();
    s.ClickOn(At(110, 100));
    ASSERT_EQ(s.Selection().size(), 1u);
    s.Run(kRotateCommand);
    if (!row.atCentre) s.TypeAt(100, 100);
    const std::size_t from = s.HistorySize();
    s.session.Type(row.line);
    const std::vector<std::string> said = s.HistorySince(from);
    ASSERT_EQ(said.size(), 3u); // the line typed, the command's refusal, why
    EXPECT_EQ(said[1], invalid);
    EXPECT_EQ(said[2], row.why);
    const std::string prompt = Vantor::AppCmdEditor->CmdRE().text().toStdString();
    EXPECT_EQ(prompt.rfind(row.atCentre ? kCentrePrompt : kAnglePrompt, 0), 0u) << prompt;
    ASSERT_EQ(s.Vectors().size(), before.size());
    EXPECT_TRUE(Near(s.Last().world[0], {100, 100}));
    EXPECT_TRUE(Near(s.Last().world[1], {120, 100}));
  }
  // The next try works: 90 degrees about the line's start.
  s.Reset();
  s.ClickOn(At(110, 100));
  s.Run(kRotateCommand);
  s.TypeAt(100, 100);
  s.session.Type("90");
  ASSERT_EQ(s.Vectors().size(), before.size());
  EXPECT_TRUE(Near(s.Last().world[0], {100, 100}));
  EXPECT_TRUE(Near(s.Last().world[1], {100, 120}));
}

} // namespace
} // namespace VantorTesting
