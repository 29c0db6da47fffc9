/*
 * Exercises shape sets through their C interface: entries with caller data, bounds, cloning and
 * rotation. MakeSet wraps the handle in an owning TSet, and AddSquare releases each square from
 * its own owner because the set takes it over. Whole outlines are compared as text from Describe,
 * which shows vertex order and the closed flag as well as coordinates.
 */
#include "Polyrex/PrxShapeSet.h"

#include "Fundal/AllocFailure.h"
#include "PolyrexFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace Polyrex {
namespace {

using testing::Describe;
using testing::MakeShape;
using testing::TSet;

TSet MakeSet(uint32_t extraSize = 0) {
  PRX_HSHPSET set = nullptr;
  EXPECT_EQ(PrxShpSetAlloc(&set, extraSize, 8), kPrxOk);
  return TSet(set);
}

// Hands a new shape to the set.
void AddSquare(PRX_HSHPSET set, double x0, double side, const void* data = nullptr) {
  EXPECT_EQ(PrxShpSetAddShape(
                set, MakeShape({{x0, 0}, {x0 + side, 0}, {x0 + side, side}, {x0, side}}, true).release(),
                data, nullptr),
            kPrxOk);
}

TEST(PrxShpSetAddShape, EntriesKeepTheirShapesAndData) {
  const TSet set = MakeSet(sizeof(uint32_t));
  const uint32_t tags[] = {11, 22, 33};
  AddSquare(set.get(), 0, 1, &tags[0]);
  // The last tag goes in second, so that the insertion at index 1 has to move it along: 11, 33
  // becomes 11, 22, 33.
  AddSquare(set.get(), 5, 1, &tags[2]);
  PRX_HSHP middle = MakeShape({{2, 0}, {3, 0}, {3, 1}}, false).release();
  EXPECT_EQ(PrxShpSetInsShape(set.get(), 1, middle, &tags[1]), kPrxOk);
  uint32_t n = 0;
  EXPECT_EQ(PrxShpSetGetSize(set.get(), &n), kPrxOk);
  EXPECT_EQ(n, 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t tag = 0;
    EXPECT_EQ(PrxShpSetGetShape(set.get(), i, nullptr, &tag), kPrxOk);
    EXPECT_EQ(tag, tags[i]);
  }
  PRX_HSHP shape = nullptr;
  EXPECT_EQ(PrxShpSetGetShape(set.get(), 1, &shape, nullptr), kPrxOk);
  EXPECT_EQ(shape, middle);
  EXPECT_EQ(PrxShpSetDelShape(set.get(), 1), kPrxOk); // frees the shape
  EXPECT_EQ(Describe(set.get(), 0), "closed 0,0 1,0 1,1 0,1 | closed 5,0 6,0 6,1 5,1");
  // Two entries are left, so index 2 is just past the end; the refused read also replaces the old
  // handle with null.
  EXPECT_EQ(PrxShpSetGetShape(set.get(), 2, &shape, nullptr), kPrxInvalidArg);
  EXPECT_EQ(shape, nullptr);
  EXPECT_EQ(PrxShpSetDelShape(set.get(), 2), kPrxInvalidArg);
  EXPECT_EQ(PrxShpSetInsShape(set.get(), 3, middle, nullptr), kPrxInvalidArg);
  EXPECT_EQ(PrxShpSetClear(set.get()), kPrxOk);
  EXPECT_EQ(Describe(set.get()), "");
}

TEST(PrxShpSetGetBounds, UnionOfTheShapes) {
  const TSet set = MakeSet();
  // Starting from 1 shows that an empty set's bounds are written as zero, not left alone.
  PRX_XYZ lo{1, 1, 1}, hi{1, 1, 1};
  EXPECT_EQ(PrxShpSetGetBounds(set.get(), &lo, &hi), kPrxOk);
  EXPECT_EQ(lo.x, 0.0);
  EXPECT_EQ(hi.y, 0.0);
  AddSquare(set.get(), 2, 1);
  AddSquare(set.get(), 0, 10); // encloses the first
  // Either corner may be left out, but not both, as the last check shows.
  EXPECT_EQ(PrxShpSetGetBounds(set.get(), &lo, nullptr), kPrxOk);
  EXPECT_EQ(PrxShpSetGetBounds(set.get(), nullptr, &hi), kPrxOk);
  EXPECT_EQ(lo.x, 0.0);
  EXPECT_EQ(lo.y, 0.0);
  EXPECT_EQ(hi.x, 10.0);
  EXPECT_EQ(hi.y, 10.0);
  PrxShpSetAddShape(set.get(), MakeShape({}, false).release(), nullptr, nullptr); // no vertices, no extent
  EXPECT_EQ(PrxShpSetGetBounds(set.get(), &lo, &hi), kPrxOk);
  EXPECT_EQ(hi.x, 10.0);
  EXPECT_EQ(PrxShpSetGetBounds(set.get(), nullptr, nullptr), kPrxInvalidArg);
}

TEST(PrxShpSetClone, ClonesEveryShapeOrNothing) {
  const TSet set = MakeSet(4);
  AddSquare(set.get(), 0, 1);
  AddSquare(set.get(), 3, 2);
  PrxShpSetSetLink(set.get(), 9);
  PRX_HSHPSET raw = nullptr;
  ASSERT_EQ(PrxShpSetClone(set.get(), &raw), kPrxOk);
  const TSet clone(raw);
  EXPECT_EQ(Describe(clone.get()), Describe(set.get()));
  PRX_LINK link = 0;
  PrxShpSetGetLink(clone.get(), &link);
  EXPECT_EQ(link, 9u);
  int failures = 0;
  // Fails the first allocation, then the second and so on, until n exceeds what a clone needs and
  // the call succeeds.
  for (uint32_t n = 1; n < 40; ++n) {
    Fundal::FailNthAllocation(n);
    const int32_t rc = PrxShpSetClone(set.get(), &raw);
    Fundal::FailNthAllocation(0);
    if (rc == kPrxOk) {
      PrxShpSetFree(raw);
      break;
    }
    ++failures;
    EXPECT_EQ(rc, kPrxOutOfMemory);
    // On the first round raw still holds the handle that clone owns, so null proves that a failed
    // call overwrites its output.
    EXPECT_EQ(raw, nullptr);
  }
  EXPECT_GE(failures, 5); // the set, each shape, each shape's points, the entries
}

TEST(PrxShpSetRotate, TurnsEveryShape) {
  const TSet set = MakeSet();
  AddSquare(set.get(), 0, 1);
  AddSquare(set.get(), 2, 1);
  const PRX_XY centre{0, 0};
  // The angle is in radians: half a turn about the origin takes (x, y) to (-x, -y), so the corner
  // (3, 1) lands on (-3, -1).
  EXPECT_EQ(PrxShpSetRotate(set.get(), &centre, 3.141592653589793), kPrxOk);
  EXPECT_EQ(Describe(set.get(), 0), "closed 0,0 -1,0 -1,-1 0,-1 | closed -2,0 -3,0 -3,-1 -2,-1");
}

} // namespace
} // namespace Polyrex
