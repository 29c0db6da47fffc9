/*
 * Exercises a growable list of 3D points with a flag word: indexing, resizing, copying, bounds and
 * behaviour when memory runs out. Small builders fill a buffer and read it back whole, so most
 * checks compare complete point lists. Indices wrap around the count unless a flag refuses that,
 * and this makes a list that stayed too short dangerous for copying. Tests that inject an
 * allocation failure arm it just before the call under test and pass 0 straight afterwards, so
 * that later allocations succeed.
 */
#include "Pictal/IGfxPtDestination3Imp.h"

#include <gtest/gtest.h>

#include <vector>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "PictalFixtures.h"

namespace Fundal {
// Point equality for comparing point lists in this file; found by argument-dependent lookup.
static bool operator==(const T_POINT3D& a, const T_POINT3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
} // namespace Fundal

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT3D;

using BufferPtr = Fundal::TOwnedPtr<IGfxPtDestination3Imp>;

// Starts from a count of zero and appends, so an empty list gives an empty buffer. SetFlags
// replaces the whole word, not single bits.
BufferPtr MakeBuffer(const std::vector<T_POINT3D>& points, uint32_t flags = 0) {
  BufferPtr b(new IGfxPtDestination3Imp(0));
  for (const T_POINT3D& p : points) EXPECT_EQ(b->AddPoint(&p), kOk);
  b->SetFlags(flags);
  return b;
}

using Testing::PointsOf;

// Each x equals its index, so the x that comes back tells which slot was reached.
std::vector<T_POINT3D> FivePoints() { return {{0, 0, 0}, {1, 10, -1}, {2, 20, -2}, {3, 30, -3}, {4, 40, -4}}; }

// Wrapping takes the index modulo the count: 7 % 5 = 2, and 0xFFFFFFFF % 5 = 0. With kGfxPtNoWrap
// the first refused index is the count itself, 5, and the target keeps its -9.
TEST(IGfxPtDestination3Index, WrapsUnlessRefused) {
  struct Case {
    const char* name;
    uint32_t flags;
    uint32_t index;
    int32_t answer;
    double x; // of the point read, or of the unchanged target
  };
  const Case cases[] = {
      {"InRange", 0, 3, kOk, 3},
      {"Wrapped", 0, 7, kOk, 2},
      {"WrappedFarOut", 0, 0xFFFFFFFF, kOk, 0xFFFFFFFFu % 5},
      {"Refused", kGfxPtNoWrap, 7, kInvalidArg, -9},
      {"RefusedAtCount", kGfxPtNoWrap, 5, kInvalidArg, -9},
      {"LastWithoutWrap", kGfxPtNoWrap, 4, kOk, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BufferPtr b = MakeBuffer(FivePoints(), c.flags);
    T_POINT3D p{-9, -9, -9};
    EXPECT_EQ(b->GetPoint(c.index, &p), c.answer);
    EXPECT_EQ(p.x, c.x);
    const T_POINT3D written{100, 0, 0};
    EXPECT_EQ(b->SetPoint(c.index, &written), c.answer);
    if (c.answer == kOk) {
      // Since x equals the slot number, c.x is the wrapped index. Reading there proves that
      // SetPoint wraps the same way as GetPoint.
      b->GetPoint(static_cast<uint32_t>(c.x), &p);
      EXPECT_EQ(p.x, 100.0);
    }
  }
  BufferPtr empty = MakeBuffer({});
  T_POINT3D p{};
  // An empty buffer has no slot to wrap onto, so even index 0 is refused without the no-wrap flag.
  EXPECT_EQ(empty->GetPoint(0, &p), kInvalidArg);
  EXPECT_EQ(MakeBuffer(FivePoints())->GetPoint(0, nullptr), kInvalidArg);
  EXPECT_EQ(MakeBuffer(FivePoints())->SetPoint(0, nullptr), kInvalidArg);
  EXPECT_EQ(empty->AddPoint(nullptr), kInvalidArg);
}

TEST(IGfxPtDestination3SetCount, GrowsWithZerosAndCutsFromTheEnd) {
  BufferPtr b(new IGfxPtDestination3Imp(3));
  EXPECT_EQ(PointsOf(*b), (std::vector<T_POINT3D>(3, T_POINT3D{0, 0, 0})));
  const T_POINT3D p{7, 8, 9};
  // Marks the first slot, so that the next cut shows points leaving from the end.
  b->SetPoint(0, &p);
  EXPECT_EQ(b->SetCount(1), kOk);
  EXPECT_EQ(PointsOf(*b), (std::vector<T_POINT3D>{p}));
  // Grow adds to the current count, 1 + 2 = 3, whereas SetCount takes the final count.
  EXPECT_EQ(b->Grow(2), kOk);
  EXPECT_EQ(PointsOf(*b), (std::vector<T_POINT3D>{p, {0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(b->SetCount(0), kOk);
  EXPECT_TRUE(PointsOf(*b).empty());
  EXPECT_EQ(b->IsDynamic(), kOk);
}

TEST(IGfxPtDestination3SetCount, AFailedGrowthStillAnswersOk) {
  BufferPtr b = MakeBuffer(FivePoints());
  // Going from 5 to 9 needs four more points. The second allocation fails, so the count stops at 5
  // + 1 = 6 although the answer is kOk. A caller that depends on the size has to read it back with
  // GetCount.
  Fundal::FailNthAllocation(2);
  EXPECT_EQ(b->SetCount(9), kOk);
  Fundal::FailNthAllocation(0);
  uint32_t n = 0;
  b->GetCount(&n);
  EXPECT_EQ(n, 6u);
}

TEST(IGfxPtDestination3Flags, MasksAndWords) {
  BufferPtr b = MakeBuffer({});
  uint32_t flags = 9;
  EXPECT_EQ(b->GetFlags(&flags), kOk);
  EXPECT_EQ(flags, 0u);
  // The first argument is a mask: 5 sets bits 1 and 4. Mask 3 then fails because bit 2 is missing,
  // and clearing bit 1 leaves 4.
  EXPECT_EQ(b->SetFlag(5, 1), kOk);
  EXPECT_EQ(b->GetFlag(1), kOk);
  EXPECT_EQ(b->GetFlag(5), kOk);
  EXPECT_EQ(b->GetFlag(3), kNo); // every bit of the mask must be set
  EXPECT_EQ(b->SetFlag(1, 0), kOk);
  b->GetFlags(&flags);
  EXPECT_EQ(flags, 4u);
  EXPECT_EQ(b->GetFlags(nullptr), kInvalidArg);
}

// The result is (own & ~3) | (source & 3). OwnStrayBitStays gives 4 | 1 = 5, and BothBitsCleared
// turns 11 into 8. The old point (9, 9, 9) must be gone afterwards.
TEST(IGfxPtDestination3CopyFrom, TakesPointsAndTheTwoMeaningfulFlags) {
  struct Case {
    const char* name;
    uint32_t sourceFlags, ownFlags, after;
  };
  const Case cases[] = {
      {"ClosedAndAStrayBit", 5, 0, 1},
      {"OwnStrayBitStays", 1, 4, 5},
      {"BothBitsCleared", 0, 3 | 8, 8},
      {"NoWrapTaken", 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BufferPtr source = MakeBuffer(FivePoints(), c.sourceFlags);
    BufferPtr copy = MakeBuffer({{9, 9, 9}}, c.ownFlags);
    EXPECT_EQ(copy->CopyFrom(source.get()), kOk);
    EXPECT_EQ(PointsOf(*copy), FivePoints());
    uint32_t flags = 0;
    copy->GetFlags(&flags);
    EXPECT_EQ(flags, c.after);
  }
  EXPECT_EQ(MakeBuffer({})->CopyFrom(nullptr), kInvalidArg);
}

// A source that fails on one index: the failure is answered and the copy stops there.
class FailingSource : public IGfxPtDestination3Imp {
public:
  FailingSource() : IGfxPtDestination3Imp(4) {}
  // Works because the copy reads its source through the virtual GetPoint; indices 0 and 1 succeed
  // before the failure.
  int32_t GetPoint(uint32_t index, T_POINT3D* point) override {
    return index == 2 ? kFailed : IGfxPtDestination3Imp::GetPoint(index, point);
  }
};

TEST(IGfxPtDestination3CopyFrom, SourceFailuresAreAnswered) {
  Fundal::TOwnedPtr<FailingSource> source(new FailingSource());
  // The source has no flags set, so a completed copy would clear the closed bit. Finding it still
  // set shows that the copy ended before that step.
  BufferPtr copy = MakeBuffer({}, kGfxPtClosed);
  EXPECT_EQ(copy->CopyFrom(source.get()), kFailed);
  EXPECT_EQ(copy->GetFlag(kGfxPtClosed), kOk); // flags are taken only after the points
}

// A growth that runs out of memory must not let the copy wrap onto its first points.
TEST(IGfxPtDestination3CopyFrom, OutOfMemoryIsReported) {
  BufferPtr source = MakeBuffer(FivePoints());
  BufferPtr copy = MakeBuffer({});
  // Five points are needed but the third allocation fails. In a list of only two points, a write
  // to index 2 would land on 2 % 2 = 0 and overwrite the first.
  Fundal::FailNthAllocation(3);
  EXPECT_EQ(copy->CopyFrom(source.get()), kOutOfMemory);
  Fundal::FailNthAllocation(0);
}

TEST(IGfxPtDestination3BoundingBox, SpansAllPoints) {
  T_POINT3D min{9, 9, 9}, max{9, 9, 9};
  // An empty buffer is no error: both corners are overwritten with zeros.
  EXPECT_EQ(MakeBuffer({})->GetBoundingBox(&min, &max), kOk);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 0}));
  EXPECT_EQ(max, (T_POINT3D{0, 0, 0}));
  BufferPtr b = MakeBuffer({{1, -2, 3}, {-4, 5, 0}, {2, 0, 7}});
  EXPECT_EQ(b->GetBoundingBox(&min, &max), kOk);
  // Each axis is searched on its own, so a corner need not be one of the points: the minimum takes
  // x and z from the second point and y from the first.
  EXPECT_EQ(min, (T_POINT3D{-4, -2, 0}));
  EXPECT_EQ(max, (T_POINT3D{2, 5, 7}));
  EXPECT_EQ(b->GetBoundingBox(&min, nullptr), kInvalidArg);
}

TEST(IGfxPtDestination3Construct, WithoutItsListEveryPointOperationAnswersOutOfMemory) {
  // The failure hits the list, not the object, which is still built and can be called. GetPoint
  // differs from the other calls below: it answers kInvalidArg, as for an empty buffer.
  Fundal::FailNthAllocation(1);
  BufferPtr b(new IGfxPtDestination3Imp(3));
  Fundal::FailNthAllocation(0);
  uint32_t n = 9;
  EXPECT_EQ(b->GetCount(&n), kOutOfMemory);
  const T_POINT3D p{1, 2, 3};
  EXPECT_EQ(b->AddPoint(&p), kOutOfMemory);
  EXPECT_EQ(b->SetCount(2), kOutOfMemory);
  T_POINT3D out{};
  EXPECT_EQ(b->GetPoint(0, &out), kInvalidArg);
  BufferPtr source = MakeBuffer(FivePoints());
  EXPECT_EQ(b->CopyFrom(source.get()), kOutOfMemory);
}

TEST(IGfxPtDestination3CastTo, AnswersTheDestinationInterface) {
  BufferPtr b = MakeBuffer({});
  EXPECT_EQ(b->CastTo(&IGfxPtDestination3Imp::ClassID), static_cast<IGfxPtDestination3*>(b.get()));
}

} // namespace
} // namespace Pictal
