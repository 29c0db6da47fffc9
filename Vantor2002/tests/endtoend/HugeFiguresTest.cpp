// A circle and an arc scaled by typed factors far beyond the window, as a user may make them: the window
// redraws them in operations bounded by the view at every zoom, shows their rim where it passes through
// the view, keeps a huge circle's grips where they are seen, and answers the mouse moving over the window
// while the huge figure is moved. Walked whole, the circle of radius 1e12 took 4.9 billion segments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>
#include <unistd.h>

#include "VantorLib/VantorVectorTypes.h"
#include "endtoend/DrawingSession.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/TScrollPaintBox.h"

namespace VantorTesting {
namespace {

using Fundal::T_POINT2D;

// The operations of the window's display list (the lines of its dump).
std::size_t RecordedOps(Vantor::TRectifiedImageForm& window) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("HugeFigures-" + std::to_string(getpid()) + ".txt");
  EXPECT_EQ(window.DisplayList()->DumpToFile(path.c_str()), Fundal::kOk);
  std::ifstream in(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  std::filesystem::remove(path);
  return lines;
}

// The window composed with its drawing and without it: where they differ, the drawing shows.
struct TComposed {
  QImage drawn, photo;

  explicit TComposed(TDrawingSession& s) {
    Vantor::TScrollPaintBox& box = *s.window->PaintBox();
    box.UpdateNow();
    drawn = box.FrontImage().copy();
    s.window->SetDrawingHidden(true);
    box.UpdateNow();
    photo = box.FrontImage().copy();
    s.window->SetDrawingHidden(false);
  }
  // Whether the drawing shows within `reach` of the client point.
  bool DrawnNear(const QPoint& at, int reach) const {
    for (int y = std::max(0, at.y() - reach); y <= std::min(drawn.height() - 1, at.y() + reach); ++y)
      for (int x = std::max(0, at.x() - reach); x <= std::min(drawn.width() - 1, at.x() + reach); ++x)
        if (drawn.pixel(x, y) != photo.pixel(x, y)) return true;
    return false;
  }
};

// A view's worth: a few hundred operations for these figures, at any zoom.
constexpr std::size_t kMostOps = 2000;

TEST(HugeFigures, ACircleAndAnArcScaledByTypedFactorsRedrawInAViewsWorthAtEveryZoom) {
  TDrawingSession s(kNotGeoreferenced);
  ASSERT_NE(s.window, nullptr);
  // Each figure is scaled about a point of its rim, which stays in the view.
  const T_POINT2D circleRim{510, 400}, arcMiddle{300, 200};
  s.Draw(kCircleCommand, {At(500, 400), At(circleRim.x, circleRim.y)});
  s.Draw(kArcCommand, {At(290, 200), At(arcMiddle.x, arcMiddle.y), At(300, 210)});
  ASSERT_EQ(s.Vectors().size(), 2u);
  const auto scale = [&](const T_POINT2D& on, const T_POINT2D& base, const char* factor) {
    s.Reset();
    s.ZoomOn(At(on.x, on.y), 1);
    s.ClickOn(At(on.x, on.y));
    ASSERT_EQ(s.Selection().size(), 1u);
    s.Run(kScaleCommand);
    s.TypeAt(base.x, base.y);
    s.session.Type(factor);
    s.Reset();
  };
  // A factor typed at the prompt is a point that far along x, taken up to the image's size beyond its
  // edge: the radii grow from 10 by 1000, 1000 and 100 to 1e9, then by 1000 to 1e12.
  const std::vector<std::vector<const char*>> steps = {{"1000", "1000", "100"}, {"1000"}};
  double radius = 10;
  for (const std::vector<const char*>& factors : steps) {
    for (const char* factor : factors) {
      scale(circleRim, circleRim, factor);
      scale(arcMiddle, arcMiddle, factor);
      radius *= std::stod(factor);
    }
    SCOPED_TRACE(radius);
    const std::vector<TVectorFacts> vectors = s.Vectors();
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_NEAR(vectors[0].image[0].x, circleRim.x - radius, radius * 1e-9) << "the centre went out with the scale";
    for (const double zoom : {1.0 / 16, 32.0}) {
      SCOPED_TRACE(zoom);
      s.ZoomOn(At(circleRim.x, circleRim.y), zoom);
      EXPECT_LE(RecordedOps(*s.window), kMostOps);
      const TComposed window(s);
      EXPECT_TRUE(window.DrawnNear(s.ClientOf(At(circleRim.x, circleRim.y)), 3)) << "the circle's rim";
      if (zoom <= 1) {
        EXPECT_TRUE(window.DrawnNear(s.ClientOf(At(arcMiddle.x, arcMiddle.y)), 3)) << "the arc's middle";
      }
    }
  }
  // The huge circle selected and moved with the mouse: each move is a preview of a list the view bounds.
  s.ZoomOn(At(circleRim.x, circleRim.y), 1);
  s.ClickOn(At(circleRim.x, circleRim.y));
  ASSERT_EQ(s.Selection().size(), 1u);
  EXPECT_LE(RecordedOps(*s.window), kMostOps);
  s.Run(kMoveCommand);
  s.TypeAt(circleRim.x, circleRim.y);
  const QPoint from = s.ClientOf(At(circleRim.x, circleRim.y));
  for (int step = 1; step <= 5; ++step) s.MoveTo(from + QPoint(17 * step, -11 * step));
  s.Reset();
  EXPECT_EQ(s.Vectors().size(), 2u) << "nothing made by the moves";
}

} // namespace
} // namespace VantorTesting
