// The construction line: the line's handles and move, rotate, mirror and offset, and what an infinite line
// does not do: keep a box, scale, stretch or bound a hatch.
#include "Planora/ICADEntityXLineImp.h"
#include "PlanoraFixtures.h"

#include <gtest/gtest.h>
#include <numbers>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Exercises a construction line, which is stored as two points but treated as endless. Handle
// drags, rotation and offset move the points as they would for a plain line. Scaling and
// stretching report success without changing anything, the box stays empty, and a hatch boundary
// is refused, so a caller must not take kOk as proof that the entity changed.
TEST(ICADEntityXLineHandleMoved, TheMiddleHandleMovesBothPoints) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef xline = AddShape(*drawing, kCADKindXLine, {{0, 0}, {2, 2}});
  uint32_t count = 0;
  EXPECT_EQ(xline->GetNumHandles(&count), kOk);
  EXPECT_EQ(count, 3u);
  CADEntityHandleInfo info = HandleAt(0, {});
  ASSERT_EQ(xline->GetHandleInfo(1, &info), kOk);
  EXPECT_EQ(info.position, (T_POINT2D{1, 1}));
  EXPECT_EQ(info.type, kCADHandleMidpoint);
  const CADEntityHandleInfo drag = HandleAt(1, {5, 1});
  EXPECT_EQ(xline->HandleMoved(&drag), kOk);
  EXPECT_EQ(PointsOf(xline.get(), 2), (Points{{4, 0}, {6, 2}}));
  const CADEntityHandleInfo beyond = HandleAt(3, {5, 1});
  EXPECT_EQ(xline->HandleMoved(&beyond), kInvalidArg);
}

TEST(ICADEntityXLineTransformations, RotatesAndOffsetsButNeverScalesOrStretches) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef xline = AddShape(*drawing, kCADKindXLine, {{1, 0}, {2, 0}});
  const T_POINT2D origin{0, 0};
  EXPECT_EQ(xline->ApplyRotation(&origin, std::numbers::pi / 2), kOk);
  // The quarter turn takes (1,0) to (0,1) and (2,0) to (0,2). The cosine of the rounded pi / 2 is
  // not exactly zero, hence a tolerance instead of equality.
  EXPECT_TRUE(Near(PointsOf(xline.get(), 2), {{0, 1}, {0, 2}}, 1e-15));
  // The rotation was a real change, so the mark is cleared here to let the later check speak for
  // scaling and stretching alone.
  xline->SetModified(0);
  const T_POINT2D factor{2, 2}, c1{-5, -5}, c2{5, 5}, delta{1, 1};
  EXPECT_EQ(xline->ApplyScaling(&origin, &factor), kOk);
  EXPECT_EQ(xline->ApplyScaling(nullptr, nullptr), kOk) << "its arguments are not looked at";
  // The window covers both points, so their staying put is not a matter of missing the window.
  // Unlike scaling, stretching still checks its arguments and refuses a null corner.
  EXPECT_EQ(xline->ApplyStretch(&c1, &c2, &delta), kOk);
  EXPECT_EQ(xline->ApplyStretch(&c1, nullptr, &delta), kInvalidArg);
  EXPECT_TRUE(Near(PointsOf(xline.get(), 2), {{0, 1}, {0, 2}}, 1e-15));
  EXPECT_NE(xline->CheckModified(), kOk);
  EntityRef level = AddShape(*drawing, kCADKindXLine, {{0, 0}, {10, 0}});
  const T_POINT2D distance{2, 0}, side{5, -7};
  EXPECT_EQ(level->ApplyOffset(&distance, &side, 1), kOk);
  EXPECT_EQ(PointsOf(level.get(), 2), (Points{{0, -2}, {10, -2}}));
}

TEST(ICADEntityXLineCalcBBox, KeepsNoBox) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef xline = AddShape(*drawing, kCADKindXLine, {{3, 4}, {5, 6}});
  EXPECT_EQ(xline->CalcBBox(), kOk);
  EXPECT_TRUE(RecordOf(xline.get())->BBox.empty);
  // The nines show that GetBBox really writes zeros for an empty box and does not merely return
  // kOk with the caller's values untouched.
  T_POINT3D min{9, 9, 9}, max{9, 9, 9};
  EXPECT_EQ(xline->GetBBox(&min, &max), kOk);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 0}));
  EXPECT_EQ(max, (T_POINT3D{0, 0, 0}));
  // This line is the sole entity added to the drawing; had its points counted, the maximum would
  // have reached (5,6).
  EXPECT_EQ(drawing->GetBBox(&min, &max), kOk);
  EXPECT_EQ(max, (T_POINT3D{0, 0, 0})) << "the drawing's box does not grow by a construction line";
}

TEST(ICADEntityXLineAddBoundaryToHatch, GivesNoBoundary) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef xline = NewEntity(*drawing, kCADKindXLine);
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  // The refusal comes before any vertex is passed on, so the hatch is left without a partial path.
  EXPECT_EQ(xline->AddBoundaryToHatch(hatch.get()), kNotImplemented);
  EXPECT_TRUE(hatch->vertices.empty());
  uint32_t count = 0;
  EXPECT_EQ(xline->GetPtCount(&count), kNotImplemented);
}

} // namespace
} // namespace Planora::Testing
