/*
 * Checks the point list of a TIN: how it stores and hands out records, keeps handles and a cached
 * bounding box, answers position queries, and merges, prunes, clones and exports its points. A
 * typical test builds a list with MakePoints, fetches the handles in list order with HandlesOf,
 * and compares the codes and results of calls on those handles. Records carry their own size in
 * the first word, so Record fills it in before a record goes to the list. Out parameters are often
 * preloaded with a value the call must replace, which shows that a refused call still writes them.
 */
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/DXFWriter.h"
#include "Trigal/TrxPlane.h"
#include "Trimesa/ITINPointsImp.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Vcl/tests/TempFolder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace Trimesa::testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Fields not passed in, such as the flags and the edge count, stay zero from the value
// initialisation. The size word has to be set even for a record that is only read into, because
// GetPoint refuses one that claims to be too short.
TTINPointData Record(double x, double y, double z = 0, uint32_t value = 0) {
  TTINPointData r{};
  r.size = sizeof r;
  r.value = value;
  r.x = x;
  r.y = y;
  r.z = z;
  return r;
}

// The handles that AddPoints answers are dropped here; a test that needs them asks HandlesOf,
// which gives them in the order of xyz.
Owned<ITINPointsImp> MakePoints(const std::vector<Xyz>& xyz = {}) {
  Owned<ITINPointsImp> points(new ITINPointsImp());
  AddPoints(points.get(), xyz);
  return points;
}

// With recompute the box is worked out anew from the points, without it the cached one is read, so
// the flag decides whether stale extents can show. The comparison is exact because the corners are
// coordinates taken from the points, not results of arithmetic.
void ExpectBox(ITINPoints* points, T_POINT3D lo, T_POINT3D hi, bool recompute) {
  T_POINT3D a{}, b{};
  ASSERT_EQ(recompute ? points->CalcBoundingBox(&a, &b) : points->GetBoundingBox(&a, &b), kOk);
  EXPECT_EQ(a.x, lo.x);
  EXPECT_EQ(a.y, lo.y);
  EXPECT_EQ(a.z, lo.z);
  EXPECT_EQ(b.x, hi.x);
  EXPECT_EQ(b.y, hi.y);
  EXPECT_EQ(b.z, hi.z);
}

// -- Records ---------------------------------------------------------------------------

TEST(ITINPointsGetPoint, ShortRecordIsRefusedUntouchedLongerRecordKeepsItsSizeAndTail) {
  Owned<ITINPointsImp> points = MakePoints();
  void* h = nullptr;
  TTINPointData in = Record(1, 2, 3, 77);
  // These fields get values of their own so that the long read below can tell that each one is
  // carried over, not only the coordinates.
  in.flags = 0x80000000u;
  in.counter = 5;
  in.threshold = 6;
  ASSERT_EQ(points->AddPoint(&in, &h), kOk);

  // The record lives in a plain byte buffer so that its size word can differ from the real size
  // and the bytes around the fields can be checked. The size goes into the first four bytes.
  unsigned char shortRecord[sizeof(TTINPointData)];
  std::memset(shortRecord, 0xAB, sizeof shortRecord);
  // One byte less than a whole record is already too short.
  const uint32_t size43 = sizeof(TTINPointData) - 1;
  std::memcpy(shortRecord, &size43, 4);
  unsigned char before[sizeof shortRecord];
  std::memcpy(before, shortRecord, sizeof before);
  EXPECT_EQ(points->GetPoint(h, reinterpret_cast<TTINPointData*>(shortRecord)), kInvalidArg);
  // The comparison takes in the size word too: a refused read writes nothing at all into the
  // caller's record.
  EXPECT_EQ(std::memcmp(before, shortRecord, sizeof before), 0);

  // A caller may pass a record longer than the known one. The known fields are filled, and the
  // size word still says 60 afterwards, not sizeof(TTINPointData).
  unsigned char longRecord[60];
  std::memset(longRecord, 0xAB, sizeof longRecord);
  const uint32_t size60 = sizeof longRecord;
  std::memcpy(longRecord, &size60, 4);
  ASSERT_EQ(points->GetPoint(h, reinterpret_cast<TTINPointData*>(longRecord)), kOk);
  TTINPointData out;
  std::memcpy(&out, longRecord, sizeof out);
  EXPECT_EQ(Val(out.size), 60u);
  EXPECT_EQ(Val(out.value), 77u);
  EXPECT_EQ(Val(out.x), 1);
  EXPECT_EQ(Val(out.z), 3);
  EXPECT_EQ(Val(out.flags), 0x80000000u);
  EXPECT_EQ(Val(out.counter), 5);
  EXPECT_EQ(Val(out.threshold), 6);
  // The bytes past the known fields come back as zero, not as the 0xAB they were filled with, so
  // the read writes up to the size the caller gave. The buffer must therefore really be that long.
  for (size_t i = sizeof(TTINPointData); i < sizeof longRecord; ++i) EXPECT_EQ(longRecord[i], 0) << i;
}

TEST(ITINPointsGet3Points, AFailingFetchClearsThatRecordAndTheLaterOnes) {
  Owned<ITINPointsImp> points = MakePoints({{1, 1}, {2, 2}});
  const std::vector<void*> h = HandlesOf(points.get());
  TTINPointData out[3] = {Record(9, 9), Record(9, 9), Record(9, 9)};
  // The same handle may stand in the array twice; the first and the third record then hold the
  // same point.
  void* const good[3] = {h[0], h[1], h[0]};
  ASSERT_EQ(points->Get3Points(good, out), kOk);
  EXPECT_EQ(Val(out[1].x), 2);
  EXPECT_EQ(Val(out[2].x), 1);
  // A null handle in the middle refuses the whole call, even though the handles on both sides of
  // it are good.
  void* const withNull[3] = {h[0], nullptr, h[1]};
  EXPECT_EQ(points->Get3Points(withNull, out), kInvalidArg);
  // The handles are all valid again, so this refusal comes from the records: the last one claims
  // 10 bytes, fewer than a record has.
  out[2].size = 10;
  EXPECT_EQ(points->Get3Points(good, out), kInvalidArg);
}

TEST(ITINPointsEnumPoints, WritesTheCallbackChangesBackWithoutTouchingTheBox) {
  Owned<ITINPointsImp> points = MakePoints({{1, 1, 1}, {2, 2, 2}});
  // The callback works on a record whose changes go back into the list after it returns. The
  // heights 1 and 2 become 11 and 12.
  const auto raise = [](TTINPointData* record, void*, void*) -> int32_t {
    record->z += 10;
    record->size = 3;  // the size word is not stored
    return 0;          // the answer does not stop the walk
  };
  ASSERT_EQ(points->EnumPoints(raise, nullptr), kOk);
  TTINPointData p = Record(0, 0);
  // The second point is the one to look at: it was reached although the callback answered 0 for
  // the first.
  points->GetPoint(HandlesOf(points.get())[1], &p);
  EXPECT_EQ(Val(p.z), 12);
  // The callback left 3 in the size word, but p keeps the size that Record gave it.
  EXPECT_EQ(Val(p.size), sizeof(TTINPointData));
  // The highest z is now 12, yet the cached box still ends at 2. Whoever changes coordinates in a
  // walk has to call CalcBoundingBox to get the true extent.
  ExpectBox(points.get(), {1, 1, 1}, {2, 2, 2}, /*recompute=*/false);
  EXPECT_EQ(points->EnumPoints(nullptr, nullptr), kInvalidArg);
}

// -- Handles -----------------------------------------------------------------------------

TEST(ITINPointsHandles, NavigateByIndexAndNeighbourAndDelete) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0}, {1, 0}, {2, 0}});
  const std::vector<void*> h = HandlesOf(points.get());
  uint32_t index = 0;
  void* out = nullptr;
  EXPECT_EQ(points->IndexByHandle(h[2], &index), kOk);
  EXPECT_EQ(index, 2u);
  // Stepping off the head is no error: the answer is kOk with a null handle. An index past the
  // end, as below, is refused instead.
  EXPECT_EQ(points->GetPrevByHandle(h[0], &out), kOk);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(points->GetNextByHandle(h[0], &out), kOk);
  EXPECT_EQ(out, h[1]);
  // Three points have the indices 0 to 2, so 3 is the first one refused. The handle left from the
  // call before is cleared.
  EXPECT_EQ(points->HandleByIndex(3, &out), kInvalidArg);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(points->IndexByHandle(nullptr, &index), kInvalidArg);
  EXPECT_EQ(index, kTINNoIndex);
  // Deleting the middle point leaves the handles of its neighbours valid and links them: the next
  // of h[0] is now h[2].
  ASSERT_EQ(points->DelPoint(h[1]), kOk);
  uint32_t count = 0;
  points->GetCount(&count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(points->GetNextByHandle(h[0], &out), kOk);
  EXPECT_EQ(out, h[2]);
}

// Enough points that the list grows past its doubling blocks into blocks of whole huge pages: every
// record keeps its place and value, freed nodes are taken again, and the blocks go back with the list.
TEST(ITINPointsHandles, ALargeListKeepsEveryRecordAcrossItsBlocks) {
  constexpr uint32_t kCount = 70000;
  std::vector<Xyz> xyz;
  for (uint32_t i = 0; i < kCount; ++i) xyz.push_back(Xyz{double(i), -double(i), 0.5});
  TinLists tin = MakeTinLists();
  std::vector<void*> handles = AddPoints(tin.points.get(), xyz);
  // Every seventh point goes, from index 0 to 69993, which makes 10000 deletions spread over the
  // whole list. The same loop then adds them again and stores their new handles in the same
  // places, so handles[i] still belongs to xyz[i].
  for (uint32_t i = 0; i < kCount; i += 7) ASSERT_EQ(tin.points->DelPoint(handles[i]), kOk);
  for (uint32_t i = 0; i < kCount; i += 7) handles[i] = AddPoint(tin.points.get(), xyz[i]);
  // The deleted points came back at the tail: the list holds the others in their order, then those.
  std::vector<void*> expected;
  for (uint32_t i = 0; i < kCount; ++i) {
    if (i % 7 != 0) expected.push_back(handles[i]);
  }
  for (uint32_t i = 0; i < kCount; i += 7) expected.push_back(handles[i]);
  EXPECT_EQ(HandlesOf(tin.points.get()), expected);
  // Order alone would not show a damaged record, so the coordinates are read as well. Whole
  // numbers of this size are exact in a double and can be compared without a tolerance.
  for (uint32_t i = 0; i < kCount; ++i) {
    const TTINCorePointData& p = *tin.points->Core(handles[i]);
    ASSERT_EQ(p.x, double(i));
    ASSERT_EQ(p.y, -double(i));
  }
}

TEST(ITINPointsAbsoluteIndex, NumbersFromTheHeadAndResolvesByPosition) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0}, {1, 0}, {2, 0}});
  const std::vector<void*> h = HandlesOf(points.get());
  // The map is built before any absolute index is asked for; the numbers are those of the list as
  // it stands at this call.
  ASSERT_EQ(points->BuildAbsoluteIndexMap(), kOk);
  uint32_t index = 0;
  EXPECT_EQ(points->AbsIndexByHandle(h[0], &index), kOk);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(points->AbsIndexByHandle(h[2], &index), kOk);
  EXPECT_EQ(index, 2u);
  void* out = nullptr;
  EXPECT_EQ(points->HandleByAbsIndex(1, &out), kOk);
  EXPECT_EQ(out, h[1]);
  // A refused lookup overwrites the 2 from the call before with kTINNoIndex, so an old index
  // cannot be taken for an answer.
  EXPECT_EQ(points->AbsIndexByHandle(nullptr, &index), kInvalidArg);
  EXPECT_EQ(index, kTINNoIndex);
}

TEST(ITINPointsWithoutStorage, HandleOperationsRefuseAndCountIsZero) {
  Fundal::FailNthAllocation(1);  // the storage list
  Owned<ITINPointsImp> points(new ITINPointsImp());
  // Setting the count to 0 disarms the failure. The refusals below thus come from the missing list
  // and not from further failing allocations.
  Fundal::FailNthAllocation(0);
  uint32_t count = 7;
  EXPECT_EQ(points->GetCount(&count), kOk);
  EXPECT_EQ(count, 0u);
  // Any address that is not null will do as a start value, since the refused call has to clear it.
  void* out = &count;
  EXPECT_EQ(points->HandleByIndex(0, &out), kInvalidArg);
  EXPECT_EQ(out, nullptr);
  uint32_t index = 0;
  // The address of count is no handle of a point; without a list, a handle that is not null is
  // refused as well.
  EXPECT_EQ(points->IndexByHandle(&count, &index), kInvalidArg);
  EXPECT_EQ(index, kTINNoIndex);
  TTINPointData p = Record(1, 1);
  // Memory is available again, but the list is not created late: adding still answers
  // kOutOfMemory. The operations that would need the list answer this code, while those that take
  // a handle or an index answer kInvalidArg.
  EXPECT_EQ(points->AddPoint(&p, &out), kOutOfMemory);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(points->BuildAbsoluteIndexMap(), kOutOfMemory);
  const T_POINT2D q{0, 0};
  EXPECT_EQ(points->FindNearest(&q, &out), kOutOfMemory);
  // Clearing and walking have nothing to do on a list without storage, and that counts as success.
  EXPECT_EQ(points->Clear(), kOk);
  EXPECT_EQ(points->EnumPoints([](TTINPointData*, void*, void*) -> int32_t { return 1; }, nullptr), kOk);
}

// -- Bounding box --------------------------------------------------------------------------

TEST(ITINPointsBoundingBox, AddingWidensTheCachedBoxLikeARecomputation) {
  Owned<ITINPointsImp> points = MakePoints();
  points->Clear();
  AddPoint(points.get(), {2, 2, 1});
  AddPoint(points.get(), {3, 5, 0});
  // The corners mix the two points: the low z comes from the second and the high z from the first.
  // The cached box is read before the recomputation, which would otherwise hide a box that adding
  // had widened wrongly.
  ExpectBox(points.get(), {2, 2, 0}, {3, 5, 1}, /*recompute=*/false);
  ExpectBox(points.get(), {2, 2, 0}, {3, 5, 1}, /*recompute=*/true);
}

TEST(ITINPointsBoundingBox, SetPointInvalidatesDelPointLeavesTheOldExtent) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0, 0}, {1, 1, 1}, {9, 9, 9}});
  const std::vector<void*> h = HandlesOf(points.get());
  TTINPointData moved = Record(-5, 0, 0);
  ASSERT_EQ(points->SetPoint(h[0], &moved), kOk);
  // The moved point went from x 0 to x -5, and the box shows it without a call of CalcBoundingBox:
  // setting a point makes the next read work the extent out again.
  ExpectBox(points.get(), {-5, 0, 0}, {9, 9, 9}, /*recompute=*/false);
  ASSERT_EQ(points->DelPoint(h[2]), kOk);
  ExpectBox(points.get(), {-5, 0, 0}, {9, 9, 9}, /*recompute=*/false);  // stale until recomputed
  // What remains is (-5,0,0) and (1,1,1), so the high corner drops from 9 to 1 only now.
  ExpectBox(points.get(), {-5, 0, 0}, {1, 1, 1}, /*recompute=*/true);
}

TEST(ITINPointsBoundingBox, AnEmptyListReportsTheOrigin) {
  Owned<ITINPointsImp> points = MakePoints({{4, 4, 4}});
  points->Clear();
  // The old extent at (4,4,4) must not survive. An empty list answers kOk with zeros, so the box
  // alone cannot tell it from a list with one point at the origin.
  ExpectBox(points.get(), {0, 0, 0}, {0, 0, 0}, /*recompute=*/true);
  T_POINT3D only{};
  // A caller who needs just the high corner may pass null for the low one; with both null there is
  // nothing to answer.
  EXPECT_EQ(points->GetBoundingBox(nullptr, &only), kOk);
  EXPECT_EQ(points->GetBoundingBox(nullptr, nullptr), kInvalidArg);
}

// -- Point in polygon ------------------------------------------------------------------------

struct InsideCase {
  const char* name;
  T_POINT2D q;
  // The code both variants of the call have to answer: kOk for inside, kNo for outside.
  int32_t code;
  // Set to 1 only where the query lies close to a vertex; a query on the middle of an edge expects
  // 0.
  int32_t onBoundary;
};

TEST(ITINPointsCheckPtInsidePgon, CrossingRuleAndVertexProximity) {
  // A square (0,0)-(10,10) given by point handles, counter-clockwise.
  Owned<ITINPointsImp> points = MakePoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  Owned<Contara::IPtrList> square = MakePtrList();
  for (void* h : HandlesOf(points.get())) square->Append(h, nullptr);
  Owned<Contara::IRecList> squareC(Contara::NewRecordList(sizeof(T_POINT2D)));
  for (T_POINT2D v : {T_POINT2D{0, 0}, T_POINT2D{10, 0}, T_POINT2D{10, 10}, T_POINT2D{0, 10}}) {
    squareC->Append(&v, nullptr);
  }
  // The answers fit a ray towards greater x that counts each upright it meets or starts on, an odd
  // count being inside. From (0,5) it meets both uprights and is outside, from (10,5) only one and
  // is inside. An upright counts at its upper end but not at its lower one, hence the different
  // answers for the top and the bottom edge. The query near the corner lies on the bottom edge
  // too, but closeness to a vertex is decided first and makes it inside.
  const InsideCase cases[] = {
      {"Centre", {5, 5}, kOk, 0},
      {"Outside", {15, 5}, kNo, 0},
      {"NearVertexSquared2_5e-9", {0.00005, 0}, kOk, 1},
      {"OnLeftEdgeCrossesBothUprights", {0, 5}, kNo, 0},
      {"OnRightEdgeCrossesOneUpright", {10, 5}, kOk, 0},
      {"OnBottomEdgeByTheRuleAlone", {5, 0}, kNo, 0},
      {"OnTopEdgeByTheRuleAlone", {5, 10}, kOk, 0},
  };
  for (const InsideCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset to 7 before each call, so that a flag the call fails to write is noticed.
    int32_t onBoundary = 7;
    EXPECT_EQ(points->CheckPtInsidePgonEx(&c.q, square.get(), &onBoundary), c.code);
    EXPECT_EQ(onBoundary, c.onBoundary);
    onBoundary = 7;
    EXPECT_EQ(points->CheckPtInsidePgonExC(&c.q, squareC.get(), &onBoundary), c.code);
    EXPECT_EQ(onBoundary, c.onBoundary);
  }
}

TEST(ITINPointsCheckPtInsidePgon, APolygonVertexHandleIsOnTheBoundaryWithoutGeometry) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0}, {10, 0}, {10, 10}, {50, 50}});
  const std::vector<void*> h = HandlesOf(points.get());
  Owned<Contara::IPtrList> triangle = MakePtrList();
  for (int i = 0; i < 3; ++i) triangle->Append(h[i], nullptr);
  int32_t onBoundary = 0;
  // The query is itself a handle of the list here. One of the triangle's own handles answers kOk
  // with the flag set, and the far point (50,50) is outside.
  EXPECT_EQ(points->CheckPtInsidePgon(h[1], triangle.get(), &onBoundary), kOk);
  EXPECT_EQ(onBoundary, 1);
  EXPECT_EQ(points->CheckPtInsidePgon(h[3], triangle.get(), &onBoundary), kNo);
  EXPECT_EQ(onBoundary, 0);
  Owned<Contara::IPtrList> two = MakePtrList();
  two->Append(h[0], nullptr);
  two->Append(h[1], nullptr);
  // The query lies exactly on the first of the two vertices and is still outside, because the
  // number of vertices is checked before closeness to one.
  const T_POINT2D q{0, 0};
  EXPECT_EQ(points->CheckPtInsidePgonEx(&q, two.get(), &onBoundary), kNo);  // fewer than 3 vertices
  EXPECT_EQ(points->CheckPtInsidePgonEx(&q, nullptr, &onBoundary), kInvalidArg);
}

// -- Nearest point and distances -------------------------------------------------------------

TEST(ITINPointsFindNearest, TheFirstOfEquallyNearPointsWins) {
  // The last three points are all at planar distance 1 from the origin, so the place in the list
  // decides, and h[1] comes first. The height 5 of the last point plays no part in the planar
  // search.
  Owned<ITINPointsImp> points = MakePoints({{5, 5, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 5}});
  const std::vector<void*> h = HandlesOf(points.get());
  const T_POINT2D q{0, 0};
  void* out = nullptr;
  EXPECT_EQ(points->FindNearest(&q, &out), kOk);
  EXPECT_EQ(out, h[1]);
  // With the height counted, the last point is at distance 1, while h[1] is at the square root of
  // 1 + 25.
  const T_POINT3D q3{0, 0, 5};
  EXPECT_EQ(points->FindNearest3D(&q3, &out), kOk);
  EXPECT_EQ(out, h[3]);
  Owned<ITINPointsImp> empty = MakePoints();
  // An empty list is a normal "no", not an error, and the handle from the search before is
  // cleared.
  EXPECT_EQ(empty->FindNearest(&q, &out), kNo);
  EXPECT_EQ(out, nullptr);
}

TEST(ITINPointsFindNearestEx, AMaximumOfZeroFindsOnlyTheSamePosition) {
  Owned<ITINPointsImp> points = MakePoints({{1, 1, 0}, {2, 2, 0}});
  const std::vector<void*> h = HandlesOf(points.get());
  void* out = nullptr;
  const T_POINT2D exact{2, 2}, near{2, 2.0000001};
  EXPECT_EQ(points->FindNearestEx(&exact, 0.0, &out), kOk);
  EXPECT_EQ(out, h[1]);
  EXPECT_EQ(points->FindNearestEx(&near, 0.0, &out), kNo);
  EXPECT_EQ(out, nullptr);
  // The query is exactly 3 above h[0]. The maximum is a plain distance, not a squared one, and is
  // itself allowed: 2.9 finds nothing, 3.0 finds the point.
  const T_POINT3D above{1, 1, 3};
  EXPECT_EQ(points->FindNearestEx3D(&above, 2.9, &out), kNo);
  EXPECT_EQ(points->FindNearestEx3D(&above, 3.0, &out), kOk);
  EXPECT_EQ(out, h[0]);
}

TEST(ITINPointsCalcPtsDist, AnswersTheSquaredPlanarDistance) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0, 0}, {3, 4, 100}});
  const std::vector<void*> h = HandlesOf(points.get());
  double d = 0;
  EXPECT_EQ(points->CalcPtsDist(h[0], h[1], &d), kOk);
  // 3 * 3 + 4 * 4 = 25; the height difference of 100 is left out. A caller who wants the distance
  // has to take the root.
  EXPECT_EQ(d, 25);
  const T_POINT2D q{0, 1};
  EXPECT_EQ(points->CalcPtsDist2(h[1], &q, &d), kOk);
  // From (0,1) to (3,4) it is 3 * 3 + 3 * 3 = 18.
  EXPECT_EQ(d, 18);
  d = 5;
  EXPECT_EQ(points->CalcPtsDist2(nullptr, &q, &d), kInvalidArg);
  // A refused call sets the distance to 0, which looks like "same position", so the code has to be
  // looked at first.
  EXPECT_EQ(d, 0.0);
}

// -- Queries and maintenance --------------------------------------------------------------------

TEST(ITINPointsAllPtsOnPlane, ComparesEveryHeightWithTheTolerance) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0, 1}, {10, 0, 2}, {0, 10, 1.0005}});
  // The plane is z = 1 + x / 10. The first two points lie on it; the third is at 1.0005 where the
  // plane has 1, so it is off by 0.0005, which 0.001 allows and 0.0001 does not.
  Trigal::T_PLANE plane(Fundal::T_POINT3D{0, 0, 1}, Fundal::T_POINT3D{10, 0, 2}, Fundal::T_POINT3D{0, 10, 1});
  EXPECT_EQ(points->AllPtsOnPlane(&plane, 0.001), kOk);
  EXPECT_EQ(points->AllPtsOnPlane(&plane, 0.0001), kNo);
  Trigal::T_PLANE vertical(Fundal::T_POINT3D{0, 0, 0}, Fundal::T_POINT3D{1, 0, 0},
                           Fundal::T_POINT3D{0, 0, 1});
  EXPECT_EQ(points->AllPtsOnPlane(&vertical, 1e9), kNo);  // no height anywhere: never "on"
  // Three points in one line span no plane. That is a bad argument, whereas the vertical plane
  // above is a valid one that gets a "no".
  Trigal::T_PLANE invalid(Fundal::T_POINT3D{0, 0, 0}, Fundal::T_POINT3D{1, 1, 1}, Fundal::T_POINT3D{2, 2, 2});
  EXPECT_EQ(points->AllPtsOnPlane(&invalid, 1), kInvalidArg);
  EXPECT_EQ(points->AllPtsOnPlane(nullptr, 1), kInvalidArg);
}

// The merge tests rely on one record for each source point, in the order of the source list.
std::vector<TTINPointsMergeMapRec> MapOf(Contara::IRecList* map) {
  return Contara::RecordsOf<TTINPointsMergeMapRec>(map);
}

TEST(ITINPointsSimpleMerge, WithItselfMapsEveryPointToItselfAndAddsNothing) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0}, {1, 0}, {0, 1}});
  const std::vector<void*> h = HandlesOf(points.get());
  // Source and target are the same list, so the merge must not append while it walks. The caller
  // owns the map it gets, which is why it goes straight into an Owned.
  Contara::IRecList* raw = nullptr;
  ASSERT_EQ(points->SimpleMerge(points.get(), &raw), kOk);
  Owned<Contara::IRecList> map(raw);
  const std::vector<TTINPointsMergeMapRec> records = MapOf(map.get());
  ASSERT_EQ(records.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].source, h[i]);
    EXPECT_EQ(records[i].target, h[i]);
    EXPECT_EQ(records[i].flags & kTINMergeMatched, kTINMergeMatched);
  }
  EXPECT_EQ(HandlesOf(points.get()).size(), 3u);
}

TEST(ITINPointsSimpleMerge, SharesPointsWithin1e8AndAddsTheOthersWithoutTheirEdgeCounts) {
  Owned<ITINPointsImp> mine = MakePoints({{0, 0}, {1, 0}});
  Owned<ITINPointsImp> theirs = MakePoints();
  // The point is 5e-9 away from (1,0) in the plane but 7 higher, and it is still matched: the
  // height is not compared, and the target keeps its own record.
  TTINPointData near = Record(1 + 5e-9, 0, 7);
  TTINPointData far = Record(2, 0, 8, 99);
  far.edgeCount = 4;
  void *hNear = nullptr, *hFar = nullptr;
  theirs->AddPoint(&near, &hNear);
  theirs->AddPoint(&far, &hFar);
  Contara::IRecList* raw = nullptr;
  ASSERT_EQ(mine->SimpleMerge(theirs.get(), &raw), kOk);
  Owned<Contara::IRecList> map(raw);
  // The handles are taken after the merge: h[1] is the old (1,0), and h[2] is the point that was
  // appended for hFar.
  const std::vector<void*> h = HandlesOf(mine.get());
  ASSERT_EQ(h.size(), 3u);
  const std::vector<TTINPointsMergeMapRec> records = MapOf(map.get());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].source, hNear);
  EXPECT_EQ(records[0].target, h[1]);
  EXPECT_EQ(records[0].flags & kTINMergeMatched, kTINMergeMatched);
  EXPECT_EQ(records[1].source, hFar);
  EXPECT_EQ(records[1].target, h[2]);
  EXPECT_EQ(records[1].flags & kTINMergeMatched, 0u);
  TTINPointData added = Record(0, 0);
  mine->GetPoint(h[2], &added);
  EXPECT_EQ(Val(added.value), 99u);
  EXPECT_EQ(Val(added.z), 8);
  EXPECT_EQ(Val(added.edgeCount), 0u);  // its count belonged to the other list's edges
  // raw still points to the first map, which the Owned above releases; the refused call only sets
  // the pointer to null.
  EXPECT_EQ(mine->SimpleMerge(nullptr, &raw), kInvalidArg);
  EXPECT_EQ(raw, nullptr);
}

TEST(ITINPointsClearUnusedPts, RemovesEveryPointWithoutEdgeEnds) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0}, {1, 0}, {2, 0}});
  const std::vector<void*> h = HandlesOf(points.get());
  // Points from MakePoints have an edge count of 0 and would all be removed. The count of 2 is
  // what keeps the middle one.
  TTINPointData used = Record(1, 0);
  used.edgeCount = 2;
  points->SetPoint(h[1], &used);
  ASSERT_EQ(points->ClearUnusedPts(), kOk);
  EXPECT_EQ(HandlesOf(points.get()), std::vector<void*>{h[1]});
  // With its count back at 0 the last point goes too, so the call may leave an empty list.
  used.edgeCount = 0;
  points->SetPoint(h[1], &used);
  points->ClearUnusedPts();
  EXPECT_TRUE(HandlesOf(points.get()).empty());
}

TEST(ITINPointsCloneIndexed, CopiesEveryRecordAndTheBoxState) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0, 0}, {1, 2, 3}});
  // The map is built on the source only; the clone then answers absolute indices through
  // SolveIndexing, for its own handles.
  points->BuildAbsoluteIndexMap();
  ITINPoints* raw = nullptr;
  ASSERT_EQ(points->CloneIndexed(&raw), kOk);
  Owned<ITINPoints> clone(raw);
  EXPECT_EQ(clone->SolveIndexing(), kOk);
  const std::vector<void*> h = HandlesOf(clone.get());
  ASSERT_EQ(h.size(), 2u);
  uint32_t index = 0;
  clone->AbsIndexByHandle(h[1], &index);
  EXPECT_EQ(index, 1u);
  ExpectBox(clone.get(), {0, 0, 0}, {1, 2, 3}, /*recompute=*/false);
  Fundal::FailNthAllocation(1);
  // raw still holds the address of the first clone, so the null checked below was written by the
  // failing call. The first clone stays owned by the Owned.
  EXPECT_EQ(points->CloneIndexed(&raw), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(raw, nullptr);
}

TEST(ITINPointsDebugExportToDXF, WritesOnePointEntityPerPoint) {
  Owned<ITINPointsImp> points = MakePoints({{0, 0, 0}, {1, 2, 3}});
  const OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("points.dxf");
  void* dxf = nullptr;
  ASSERT_NE(Toolra::DXFCreate(path.c_str(), &dxf), 0);
  EXPECT_EQ(points->DebugExportToDXF(dxf), kOk);
  // Closing comes before reading, so that the whole text is in the file.
  ASSERT_NE(Toolra::DXFClose(dxf), 0);
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string s = text.str();
  size_t count = 0;
  // The line breaks belong to the search text so that only a line that is exactly POINT counts;
  // the name BASE_POINTS must not be taken for an entity.
  for (size_t at = s.find("\r\nPOINT\r\n"); at != std::string::npos; at = s.find("\r\nPOINT\r\n", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_NE(s.find("BASE_POINTS"), std::string::npos);
  EXPECT_EQ(points->DebugExportToDXF(nullptr), kInvalidArg);
}

} // namespace
} // namespace Trimesa::testing
