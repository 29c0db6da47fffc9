/*
 * Exercises the points held by lines, texts and vertices, and the copy that a line makes of
 * itself. Lines and texts go through one template, CheckIndexedPoints, as both hold two points
 * addressed by index, while a vertex holds one point without an index.
 */
#include "Dumpex/IEntityLineImp.h"

#include "Dumpex/IEntityTextImp.h"
#include "Dumpex/IEntityVertexImp.h"
#include "DumpexFixtures.h"
#include "Fundal/ResultCodes.h"

#include <gtest/gtest.h>

namespace Dumpex {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT3D;

// Compares exactly, because these points are only stored and read back, never computed.
void ExpectPoint(const T_POINT3D& p, double x, double y, double z) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}

// Lines and texts share the rule for their two points.
template <class Kind>
void CheckIndexedPoints(Kind& entity) {
  // The nines differ from both default points, (0,0,0) and (100,100,100), so an output left
  // unwritten would be seen.
  T_POINT3D p{9, 9, 9};
  ASSERT_EQ(entity.GetPoint(0, &p), kOk);
  ExpectPoint(p, 0, 0, 0);
  ASSERT_EQ(entity.GetPoint(1, &p), kOk);
  ExpectPoint(p, 100, 100, 100);
  // Index 2 is the first past the end, and 0xFFFFFFFF is what -1 becomes as an unsigned number. A
  // bad index also sets the output to the origin, so the nines must vanish.
  for (uint32_t index : {2u, 0xFFFFFFFFu}) {
    p = {9, 9, 9};
    EXPECT_EQ(entity.GetPoint(index, &p), kInvalidArg);
    ExpectPoint(p, 0, 0, 0);
  }
  const T_POINT3D q{-1.5, 2.5, 1e300};
  EXPECT_EQ(entity.SetPoint(2, &q), kInvalidArg);
  EXPECT_EQ(entity.SetPoint(0, nullptr), kInvalidArg);
  EXPECT_EQ(entity.GetPoint(0, nullptr), kInvalidArg);
  ASSERT_EQ(entity.SetPoint(1, &q), kOk);
  entity.GetPoint(1, &p);
  ExpectPoint(p, -1.5, 2.5, 1e300);
  // Point 0 is read again to show that neither the refused calls nor the change of point 1 touched
  // it.
  entity.GetPoint(0, &p);
  ExpectPoint(p, 0, 0, 0);
}

TEST(IEntityLinePoints, TwoPointsAndOtherIndexesAnswerInvalidArgWithTheOrigin) {
  Fundal::TOwnedPtr<IEntityLineImp> line(new IEntityLineImp());
  // Naming the interface as the template argument makes the calls go through IEntityLine rather
  // than the implementation class.
  CheckIndexedPoints<IEntityLine>(*line);
  Fundal::TOwnedPtr<IEntityTextImp> text(new IEntityTextImp());
  CheckIndexedPoints<IEntityText>(*text);
}

TEST(IEntityVertexPoint, StartsAtTheOriginAndRefusesNull) {
  Fundal::TOwnedPtr<IEntityVertexImp> vertex(new IEntityVertexImp());
  T_POINT3D p{9, 9, 9};
  ASSERT_EQ(vertex->GetPoint(&p), kOk);
  ExpectPoint(p, 0, 0, 0);
  const T_POINT3D q{1, -2, 3};
  ASSERT_EQ(vertex->SetPoint(&q), kOk);
  vertex->GetPoint(&p);
  ExpectPoint(p, 1, -2, 3);
  EXPECT_EQ(vertex->SetPoint(nullptr), kInvalidArg);
  EXPECT_EQ(vertex->GetPoint(nullptr), kInvalidArg);
}

TEST(IEntityLineClone, CopiesBothPointsAndTheAttributes) {
  Fundal::TOwnedPtr<IEntityLineImp> line(new IEntityLineImp());
  const T_POINT3D a{1, 2, 3}, b{4, 5, 6};
  line->SetPoint(0, &a);
  line->SetPoint(1, &b);
  line->SetLineWidth(3);
  IEntity* made = nullptr;
  ASSERT_EQ(line->Clone(&made), kOk);
  // The clone belongs to the caller, so it gets an owner before the next ASSERT can leave the test
  // early.
  Fundal::TOwnedPtr<IEntity> clone(made);
  auto* cloneLine = Testing::As<IEntityLine>(made);
  ASSERT_NE(cloneLine, nullptr);
  T_POINT3D p{};
  cloneLine->GetPoint(0, &p);
  ExpectPoint(p, 1, 2, 3);
  cloneLine->GetPoint(1, &p);
  ExpectPoint(p, 4, 5, 6);
  uint32_t width = 0;
  made->GetLineWidth(&width);
  EXPECT_EQ(width, 3u);
}

} // namespace
} // namespace Dumpex
