// What the user points at on a rectified image, and what a figure takes from the points given: texts
// picked by their letters, their insertion point or a window like every other figure, then edited; and
// figures judged by the precision of their points (typed coordinates to their rounding, clicks to a screen
// pixel) at every drawing command and at a grip, each result read back from the model and the DXF export.
#include <algorithm>
#include <cmath>
#include <cstdio>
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

namespace VantorTesting {
namespace {

using Fundal::T_POINT2D;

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
  ASSERT_EQ(exported[0].values.size(), 2u);
  EXPECT_TRUE(Near({exported[0].values[0], exported[0].values[1]}, {130, 60}));
}

} // namespace
} // namespace VantorTesting
