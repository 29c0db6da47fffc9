/*
 * Exercises single shapes through their C interface: measures, point location, orientation, flags,
 * cloning and vertex access. Shapes come from MakeShape, whose second argument closes the outline,
 * and are held by an owning TShape. Calls answer with a code and write their result through a
 * pointer, so many checks preload that variable with a wrong value to show that it really is
 * written, on refusal too.
 */
#include "Polyrex/PrxShape.h"

#include "Fundal/AllocFailure.h"
#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace Polyrex {
namespace {

using testing::Describe;
using testing::MakeShape;
using testing::TShape;

const std::vector<PRX_XY> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(PrxShpCalcArea, TheUnitSquareClosedOrNot) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed);
    const TShape square = MakeShape(kUnitSquare, closed);
    double area = 0;
    EXPECT_EQ(PrxShpCalcArea(square.get(), &area), kPrxOk);
    EXPECT_EQ(area, 1.0);
    double perimeter = 0;
    EXPECT_EQ(PrxShpCalcPerimeter(square.get(), &perimeter, 1), kPrxOk);
    // The area counts an open outline as if it were closed, but the perimeter does not: without
    // the edge from (0,1) back to (0,0) only three sides are left.
    EXPECT_EQ(perimeter, closed ? 4.0 : 3.0);
  }
  const TShape two = MakeShape({{0, 0}, {1, 1}}, true);
  // Two vertices enclose nothing; that is an area of zero with kPrxOk, not an error, and the 5
  // must be overwritten.
  double area = 5;
  EXPECT_EQ(PrxShpCalcArea(two.get(), &area), kPrxOk);
  EXPECT_EQ(area, 0.0);
}

TEST(PrxShpCalcPerimeter, ThreeDimensionalUnlessPlanar) {
  const TShape shape = MakeShape({{0, 0}, {3, 0}}, false);
  // The last edge runs from (3,0,0) to (3,3,4): its length is sqrt(9 + 16) = 5 in space but 3 in
  // the plane, which the last argument 1 asks for.
  const PRX_POINT raised{3, 3, 4, 0};
  PrxShpAddVtx(shape.get(), &raised, nullptr, nullptr);
  double length = 0;
  EXPECT_EQ(PrxShpCalcPerimeter(shape.get(), &length, 0), kPrxOk);
  EXPECT_EQ(length, 3.0 + 5.0);
  EXPECT_EQ(PrxShpCalcPerimeter(shape.get(), &length, 1), kPrxOk);
  EXPECT_EQ(length, 3.0 + 3.0);
}

TEST(PrxShpCalcAreaXRng, ThePartBetweenTwoAbscissas) {
  struct Case {
    double lo;
    double hi;
    int32_t code;
    double area;
  };
  // A range reaching beyond the shape counts only the part inside, so -1 to 0.5 gives 0.5, and a
  // range beside it gives zero with kPrxOk. An empty or reversed range is refused, and the area is
  // still set to zero.
  const Case cases[] = {
      {0.25, 0.75, kPrxOk, 0.5}, {-1, 0.5, kPrxOk, 0.5},          {-5, 5, kPrxOk, 1.0},
      {2, 3, kPrxOk, 0.0},       {0.5, 0.5, kPrxInvalidArg, 0.0}, {0.7, 0.2, kPrxInvalidArg, 0.0}};
  const TShape square = MakeShape(kUnitSquare, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    double area = -1;
    EXPECT_EQ(PrxShpCalcAreaXRng(square.get(), c.lo, c.hi, &area), c.code);
    EXPECT_DOUBLE_EQ(area, c.area);
  }
  // Measured from the lowest y: a triangle resting higher up is still measured right.
  const TShape triangle = MakeShape({{0, 5}, {2, 5}, {0, 7}}, true);
  double area = 0;
  EXPECT_EQ(PrxShpCalcAreaXRng(triangle.get(), 0, 1, &area), kPrxOk);
  // At x the triangle is 2 - x high, so from 0 to 1 the area is 2 - 0.5 = 1.5; the 5 units below
  // it do not count.
  EXPECT_DOUBLE_EQ(area, 1.5);
}

TEST(PrxShpPtInsideCheck, InsideOnlyForClosedShapes) {
  const TShape closed = MakeShape(kUnitSquare, true);
  const TShape open = MakeShape(kUnitSquare, false);
  const PRX_XY in{0.5, 0.5};
  const PRX_XY out{1.5, 0.5};
  EXPECT_EQ(PrxShpPtInsideCheck(closed.get(), &in), kPrxOk);
  EXPECT_EQ(PrxShpPtInsideCheck(closed.get(), &out), 1);
  // The answer is kPrxOk for inside and 1 for outside; an open outline has no inside, so even its
  // middle gives 1.
  EXPECT_EQ(PrxShpPtInsideCheck(open.get(), &in), 1);
  EXPECT_EQ(PrxShpPtInsideCheck(closed.get(), nullptr), kPrxInvalidArg);
  // A concave outline: the notch of a U is outside.
  const TShape u = MakeShape({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, true);
  const PRX_XY notch{1.5, 1.5};
  const PRX_XY arm{0.5, 1.5};
  EXPECT_EQ(PrxShpPtInsideCheck(u.get(), &notch), 1);
  EXPECT_EQ(PrxShpPtInsideCheck(u.get(), &arm), kPrxOk);
}

TEST(PrxShpGetOrder, CounterclockwiseIsPlusOne) {
  const TShape ccw = MakeShape(kUnitSquare, true);
  const TShape cw = MakeShape({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true);
  // Concave, counterclockwise, with a reflex corner at the first vertex.
  const TShape reflex = MakeShape({{1, 1}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true);
  const TShape open = MakeShape(kUnitSquare, false);
  const TShape two = MakeShape({{0, 0}, {1, 0}}, true);
  int32_t order = 0;
  EXPECT_EQ(PrxShpGetOrder(ccw.get(), &order), kPrxOk);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(PrxShpGetOrder(cw.get(), &order), kPrxOk);
  EXPECT_EQ(order, -1);
  EXPECT_EQ(PrxShpGetOrder(reflex.get(), &order), kPrxOk);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(PrxShpGetOrder(open.get(), &order), kPrxNotClosed);
  EXPECT_EQ(PrxShpGetOrder(two.get(), &order), kPrxTooFewVertices);
  // The variable held 1 from the reflex shape, so zero shows that it is reset when the order
  // cannot be told.
  EXPECT_EQ(order, 0);
}

TEST(PrxShpClear, LeavesAnOpenEmptyShapeWithTheOtherFlags) {
  const TShape shape = MakeShape(kUnitSquare, true);
  PrxShpModifyFlags(shape.get(), 0x10, 1);
  EXPECT_EQ(PrxShpClear(shape.get()), kPrxOk);
  uint32_t flags = 0;
  uint32_t size = 9;
  EXPECT_EQ(PrxShpGetFlags(shape.get(), &flags), kPrxOk);
  // Clearing drops the closed flag together with the vertices, while 0x10, set by the caller,
  // survives.
  EXPECT_EQ(flags, 0x10u);
  EXPECT_EQ(PrxShpGetSize(shape.get(), &size), kPrxOk);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(PrxShpCheckFlags(shape.get(), 0x10), kPrxOk);
  // Every bit of the mask must be set: 0x10 is, 0x01 is not, so the answer is 1.
  EXPECT_EQ(PrxShpCheckFlags(shape.get(), 0x11), 1);
  EXPECT_EQ(PrxShpModifyFlags(shape.get(), 0x10, 0), kPrxOk);
  EXPECT_EQ(PrxShpGetFlags(shape.get(), &flags), kPrxOk);
  EXPECT_EQ(flags, 0u);
}

TEST(PrxShpClone, CopiesFlagsLinkAndVertices) {
  const TShape shape = MakeShape(kUnitSquare, true);
  PrxShpSetLink(shape.get(), 5);
  PRX_HSHP raw = nullptr;
  ASSERT_EQ(PrxShpClone(shape.get(), &raw), kPrxOk);
  const TShape clone(raw);
  EXPECT_EQ(Describe(clone.get(), 0), "closed 0,0 1,0 1,1 0,1");
  PRX_LINK link = 0;
  PrxShpGetLink(clone.get(), &link);
  EXPECT_EQ(link, 5u);
  // Out of memory while copying the vertices: nothing is left behind.
  Fundal::FailNthAllocation(2);
  EXPECT_EQ(PrxShpClone(shape.get(), &raw), kPrxOutOfMemory);
  // raw still held the handle that clone owns, so null shows that the failed call overwrote it.
  EXPECT_EQ(raw, nullptr);
  Fundal::FailNthAllocation(0);
}

TEST(PrxShpGetVtx, ForwardsAndZeroesOnFailure) {
  const TShape shape = MakeShape(kUnitSquare, false);
  PRX_POINT p{7, 7, 7, 7};
  // The valid indices are 0 to 3; index 4 is refused and the whole point is zeroed, its flags
  // included.
  EXPECT_EQ(PrxShpGetVtx(shape.get(), 4, &p, nullptr), kPrxInvalidArg);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.flags, 0u);
  EXPECT_EQ(PrxShpGetVtx(nullptr, 0, &p, nullptr), kPrxInvalidArg);
  uint32_t size = 5;
  EXPECT_EQ(PrxShpGetSize(nullptr, &size), kPrxInvalidArg);
  EXPECT_EQ(size, 0u);
  // Inverting reverses the vertex order and leaves the shape open.
  EXPECT_EQ(PrxShpInvert(shape.get()), kPrxOk);
  EXPECT_EQ(Describe(shape.get(), 0), "open 0,1 1,1 1,0 0,0");
}

} // namespace
} // namespace Polyrex
