// Figures typed in world coordinates as a user types them, on an image framed with mirrored and turned
// axes (X north, Y east, as a framing by points fits one): what was typed is what the drawing holds and
// what the property panel reads back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <QPixmap>
#include <gtest/gtest.h>

#include "GeoreferenceFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "endtoend/DrawingSession.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/TMainForm.h"
#include "shell/TQvPropertyGrid.h"

namespace VantorTesting {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

// 2 cm a pixel, turned and mirrored, on the national grid.
T_POINT2D MirroredWorldOf(const T_POINT2D& p) {
  const double s = 0.02, c = std::cos(0.3), n = std::sin(0.3);
  return {5e5 + s * (n * p.x + c * p.y), 5e6 + s * (c * p.x - n * p.y)};
}

std::vector<VantorLib::VantorVectorVertex> LastVertices(Vantor::TRectifiedImageForm& window) {
  VantorLib::IVantorVectors* vectors = nullptr;
  EXPECT_EQ(window.RectifiedImage()->GetVectors(&vectors), kOk);
  const auto held = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  uint32_t count = 0;
  vectors->GetCount(&count);
  std::vector<VantorLib::VantorVectorVertex> out;
  VantorLib::IVantorVector* vector = nullptr;
  if (count == 0 || vectors->GetVectorByIndex(count - 1, &vector) != kOk) return out;
  const auto last = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
  return VantorTesting::VerticesOf(*vector);
}

std::string Fixed4(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// The image framed by an affine map fitted to `worldOf`, as the georeference command leaves it.
void FrameByTheGeoreferenceCommand(TDrawingSession& s, TPointMap worldOf, int32_t model = /*affine*/ 1) {
  const auto framing = FittedGeoreference(model, worldOf);
  s.session.dialogs.ExpectRunModal([&](QDialog& dialog) {
    EXPECT_EQ(s.window->RectifiedImage()->SetRotoTrans(framing.get()), kOk);
    dialog.done(1);
    return 1;
  });
  s.MenuItem("ComputeGeoRefCmd");
  s.session.Settle();
}

// The image framed by `worldOf`, a rectangle typed on it by its world corners `a` and `b`: its vertices.
std::vector<VantorLib::VantorVectorVertex> TypedRectangle(TDrawingSession& s, TPointMap worldOf, const T_POINT2D& a,
                                                          const T_POINT2D& b) {
  FrameByTheGeoreferenceCommand(s, worldOf);
  EXPECT_NE(s.window->Transform(), nullptr);
  s.Draw(kRectangleCommand, {a, b});
  return LastVertices(*s.window);
}

// The figure of `made` selected by a click on the middle of its first edge: whether it alone is.
bool SelectedByItsEdge(TDrawingSession& s, const std::vector<VantorLib::VantorVectorVertex>& made) {
  const T_POINT2D edge{(made[0].image.x + made[1].image.x) / 2, (made[0].image.y + made[1].image.y) / 2};
  s.session.ClickDrawingPoint(*s.window, edge);
  s.session.Settle();
  return s.Selection().size() == 1;
}

// The corners off the two typed used to be taken from the typed corners' pixels: 0.18 m off the
// framing's map here, so the window showed one shape and the panel, the file and the DXF another.
TEST(TypedFigures, ARectangleByTwoWorldCornersOnAMirroredFramingIsThoseCornersInThePanel) {
  TDrawingSession s(kNationalGrid);
  ASSERT_NE(s.window, nullptr);
  const T_POINT2D a{500004.25, 5000003.5}, b{500007.75, 5000001.125};
  const auto made = TypedRectangle(s, MirroredWorldOf, a, b);
  ASSERT_EQ(made.size(), 4u);
  const T_POINT2D corners[4] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Near({made[i].world.x, made[i].world.y}, corners[i], 1e-9)) << "the typed rectangle";
    EXPECT_TRUE(Near(MirroredWorldOf(made[i].image), corners[i], 1e-6)) << "its image point is on the framing";
  }

  // Selected by a click on its edge, the panel reads it back as typed.
  ASSERT_TRUE(SelectedByItsEdge(s, made));
  auto* grid = Vantor::MainForm->findChild<Vantor::TQvPropertyGrid*>("PropertyGrid");
  ASSERT_NE(grid, nullptr);
  std::set<std::string> shown;
  for (int row = 0; row < grid->RowCount(); ++row)
    if (const Vantor::TQvPGRowRef* def = grid->RowDef(row)) shown.insert(def->value.toStdString());
  std::string all;
  for (const std::string& value : shown) all += value + " ";
  // The panel lists a figure's first two points, its perimeter and its area.
  const double width = b.x - a.x, height = a.y - b.y;
  for (const std::string& want : {Fixed4(a.x), Fixed4(a.y), Fixed4(b.y), Fixed4(2 * (width + height)),
                                  Fixed4(width * height)})
    EXPECT_TRUE(shown.contains(want)) << want << " among " << all;
  // On a display, what the user sees: ORTIVEX_SCREENSHOTS names a folder for it.
  if (const char* folder = std::getenv("ORTIVEX_SCREENSHOTS"))
    Vantor::MainForm->grab().save(QString::fromStdString(std::string(folder) + "/typed-rectangle-mirrored.png"));
}

// Axes of unequal scales, turned and sheared as a framing by points fits them, on the national grid.
T_POINT2D UnequalWorldOf(const T_POINT2D& p) {
  return {5e5 + 0.02 * p.x + 0.004 * p.y, 5e6 - 0.003 * p.x + 0.031 * p.y};
}

// A rectangle typed in world coordinates is a parallelogram of the pixels under such a framing. Its corner
// grip, dragged 20 x 10 screen pixels with the mouse, used to rebuild it in the pixels: the 4 x 3 m
// rectangle became a parallelogram with corners of about 81 degrees. Rebuilt in the world, it keeps its
// right angles and its sides along the world's axes.
TEST(TypedFigures, ARectangleTypedInTheWorldKeepsItsRightAnglesUnderACornerDraggedWithTheMouse) {
  TDrawingSession s(kNationalGrid);
  ASSERT_NE(s.window, nullptr);
  const T_POINT2D a{500004.25, 5000006.5}, b{500008.25, 5000003.5};
  auto made = TypedRectangle(s, UnequalWorldOf, a, b);
  ASSERT_EQ(made.size(), 4u);
  ASSERT_TRUE(SelectedByItsEdge(s, made));
  const QPoint corner = s.ClientOfPixel(made[0].image);
  s.DragFrom(corner, corner + QPoint(20, -10));
  made = LastVertices(*s.window);
  ASSERT_EQ(made.size(), 4u);
  EXPECT_FALSE(Near({made[0].world.x, made[0].world.y}, a, 1e-3)) << "the corner was dragged";
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const auto& p = made[k];
    const auto& q = made[(k + 1) % 4];
    // Sides along the world's axes: one coordinate of each side the same at both ends.
    EXPECT_LE(std::min(std::fabs(q.world.x - p.world.x), std::fabs(q.world.y - p.world.y)), 1e-8)
        << "a side along a world axis";
    EXPECT_TRUE(Near(UnequalWorldOf(p.image), {p.world.x, p.world.y}, 1e-6)) << "its pixel is on the framing";
  }
  if (const char* folder = std::getenv("ORTIVEX_SCREENSHOTS"))
    Vantor::MainForm->grab().save(
        QString::fromStdString(std::string(folder) + "/world-rectangle-corner-dragged.png"));
}

// The map Georeference's scaling page makes of a facade from a vertical and a horizontal known length:
// each image axis its own scale, 1 : 1.3.
T_POINT2D ScaledFacadeOf(const T_POINT2D& p) { return {0.002 * p.x, 0.0026 * p.y}; }

// A 0.5 m square typed in metres on a facade so scaled is right angled in the pixels too, and its side
// dragged with the mouse used to square it in the pixels: 0.38 by 0.494 m. Its equal sides tell the frame
// it was made in: it stays a square of the world, in English and in Italian.
TEST(TypedFigures, ASquareTypedInMetresOnAScaledFacadeStaysASquareOfTheWorldUnderItsSide) {
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    TDrawingSession s(kLocalGrid, language);
    ASSERT_NE(s.window, nullptr);
    FrameByTheGeoreferenceCommand(s, ScaledFacadeOf, /*scales by lengths*/ 2);
    ASSERT_NE(s.window->Transform(), nullptr);
    s.Draw(kSquareCommand, {{0.6, 0.9}, {1.1, 0.4}});
    auto made = LastVertices(*s.window);
    ASSERT_EQ(made.size(), 4u);
    ASSERT_TRUE(SelectedByItsEdge(s, made));
    const T_POINT2D side{(made[1].image.x + made[2].image.x) / 2, (made[1].image.y + made[2].image.y) / 2};
    const QPoint grip = s.ClientOfPixel(side);
    s.DragFrom(grip, grip + QPoint(18, 14));
    const auto was = made;
    made = LastVertices(*s.window);
    ASSERT_EQ(made.size(), 4u);
    double shortest = 1e300, longest = 0, pixelsShortest = 1e300, pixelsLongest = 0;
    for (size_t k = 0; k < 4; ++k) {
      const auto& p = made[k];
      const auto& q = made[(k + 1) % 4];
      const double side = std::hypot(q.world.x - p.world.x, q.world.y - p.world.y);
      shortest = std::min(shortest, side);
      longest = std::max(longest, side);
      const double pixels = std::hypot(q.image.x - p.image.x, q.image.y - p.image.y);
      pixelsShortest = std::min(pixelsShortest, pixels);
      pixelsLongest = std::max(pixelsLongest, pixels);
      EXPECT_TRUE(Near(ScaledFacadeOf(p.image), {p.world.x, p.world.y}, 1e-9)) << "its pixel is on the map";
    }
    EXPECT_GT(std::fabs(longest - 0.5), 1e-3) << "the side was dragged";
    EXPECT_LE((longest - shortest) / longest, 1e-12) << "a square of the world";
    EXPECT_NEAR(pixelsLongest / pixelsShortest, 1.3, 1e-9) << "1 : 1.3 in the pixels";
    EXPECT_NE(made[0].world.x, was[0].world.x);
    if (const char* folder = std::getenv("ORTIVEX_SCREENSHOTS"))
      Vantor::MainForm->grab().save(
          QString::fromStdString(std::string(folder) + "/square-on-scaled-facade-" + language + ".png"));
  }
}

} // namespace
} // namespace VantorTesting
