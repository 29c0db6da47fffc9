// The triangle: handles, stretch of single vertices, the degenerate box, no offset, and the hatch path
// cut short by a refusing hatch.
#include "Planora/ICADEntityTriangleImp.h"
#include "PlanoraFixtures.h"

#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Exercises a triangle entity, mostly on this right-angled one with its corners at (0,0), (4,0)
// and (0,3). Handle drags and stretches change single vertices, while an offset is refused and
// leaves the points as they were. The hatch test passes the vertices to a recording hatch that can
// refuse one of them, showing how an error stops the path.
const Points kRightAngle = {{0, 0}, {4, 0}, {0, 3}};

TEST(ICADEntityTriangleGetHandleInfo, EachVertexJoinedToTheOtherTwo) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef triangle = AddShape(*drawing, kCADKindTriangle, kRightAngle);
  CADEntityHandleInfo info = HandleAt(0, {});
  // The last vertex shows the ring closing: handle 2 names vertex 0 as its first neighbour and
  // vertex 1 as its second.
  ASSERT_EQ(triangle->GetHandleInfo(2, &info), kOk);
  EXPECT_EQ(info.position, (T_POINT2D{0, 3}));
  EXPECT_EQ(info.flags, 0x7);
  EXPECT_EQ(info.firstIndex, 0u);
  EXPECT_EQ(info.firstPosition, (T_POINT2D{0, 0}));
  EXPECT_EQ(info.secondIndex, 1u);
  EXPECT_EQ(info.secondPosition, (T_POINT2D{4, 0}));
  EXPECT_EQ(triangle->GetHandleInfo(3, &info), Fundal::kInvalidArg);
  const CADEntityHandleInfo drag = HandleAt(1, {5, 5});
  EXPECT_EQ(triangle->HandleMoved(&drag), kOk);
  EXPECT_EQ(PointsOf(triangle.get(), 3), (Points{{0, 0}, {5, 5}, {0, 3}}));
}

TEST(ICADEntityTriangleApplyStretch, OnlyTheVerticesInsideMove) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef triangle = AddShape(*drawing, kCADKindTriangle, kRightAngle);
  // The window spans x 3 to 5 and y -1 to 1, which holds just (4,0); adding the delta gives (5,1).
  const T_POINT2D c1{3, -1}, c2{5, 1}, delta{1, 1};
  EXPECT_EQ(triangle->ApplyStretch(&c1, &c2, &delta), kOk);
  EXPECT_EQ(PointsOf(triangle.get(), 3), (Points{{0, 0}, {5, 1}, {0, 3}}));
}

TEST(ICADEntityTriangleCalcBBox, NothingRefusesADegenerateTriangle) {
  DrawingPtr drawing = MakeDrawing();
  // No vertices are supplied here, yet the box comes back as one unit either side of the origin in
  // x and y, and from 0 to the elevation 2 in z.
  EntityRef triangle = NewEntity(*drawing, kCADKindTriangle);
  triangle->SetZElevation(2); // the second vertex reaches up by the elevation
  T_POINT3D min{}, max{};
  triangle->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{-1, -1, 0}));
  EXPECT_EQ(max, (T_POINT3D{1, 1, 2}));
}

TEST(ICADEntityTriangleApplyOffset, ATriangleHasNoOffset) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef triangle = AddShape(*drawing, kCADKindTriangle, kRightAngle);
  const T_POINT2D p{1, 0}, q{9, 9};
  EXPECT_EQ(triangle->ApplyOffset(&p, &q, 1), kNotImplemented);
  EXPECT_EQ(PointsOf(triangle.get(), 3), kRightAngle);
}

TEST(ICADEntityTriangleAddBoundaryToHatch, TheFirstRefusalEndsThePath) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef triangle = AddShape(*drawing, kCADKindTriangle, kRightAngle);
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  // Vertex 0 is accepted and vertex 1 refused. The refusal comes back as kFailed, and the vertex
  // already handed over stays in the hatch.
  hatch->refuseAt = 1;
  EXPECT_EQ(triangle->AddBoundaryToHatch(hatch.get()), kFailed);
  ASSERT_EQ(hatch->vertices.size(), 1u);
  EXPECT_EQ(hatch->vertices[0].point, (T_POINT2D{0, 0}));
  hatch->vertices.clear();
  // Three vertices never reach this index, so nothing is refused; the list was cleared first
  // because the hatch keeps what it recorded.
  hatch->refuseAt = 0xFFFFFFFF;
  EXPECT_EQ(triangle->AddBoundaryToHatch(hatch.get()), kOk);
  EXPECT_EQ(hatch->vertices.size(), 3u);
  EXPECT_EQ(hatch->vertices[2].kind, kCADPathCorner);
}

} // namespace
} // namespace Planora::Testing
