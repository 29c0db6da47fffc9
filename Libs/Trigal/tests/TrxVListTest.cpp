// Behaviour the two vertex lists share, checked on both through one adapter.
#include "Trigal/TrxVList2D.h"
#include "Trigal/TrxVList3D.h"

#include <initializer_list>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "Contara/IRecList.h"
#include "Fundal/AllocFailure.h"

namespace Trigal {
namespace {

struct XY {
  double x, y;
};

// Only declared here: a list type without its own specialisation fails to compile, so a further
// list needs its four functions written out first.
template <class List>
struct Twin;

template <>
struct Twin<T_V2DLIST> {
  static void Add(T_V2DLIST& l, double x, double y) { l.Add(x, y); }
  // The plane list has no closing operation of its own: a list is closed by assignment.
  static void Close(T_V2DLIST& l) {
    // The vertices make a round trip through a 3D list at height 0, because SetClosed is called
    // there. The flag has to be set before the assignment back, which is what carries it into l.
    T_V3DLIST closed;
    closed.Assign(&l, 0.0);
    closed.SetClosed(1);
    l.Assign(&closed);
  }
  static bool SelfInt(const T_V2DLIST& l) { return l.SelfIntCheck(); }
  static bool Intersects(const T_V2DLIST& l, T_V2DLIST& o) { return l.IntersectsOther(&o); }
};

template <>
struct Twin<T_V3DLIST> {
  // The height is the same 7.0 for each vertex, so plane results don't depend on it;
  // DeleteByProxIncludesTheTolerance builds its probe point at this height too and must change
  // together with it.
  static void Add(T_V3DLIST& l, double x, double y) { l.Add(x, y, 7.0); }
  static void Close(T_V3DLIST& l) { l.SetClosed(1); }
  static bool SelfInt(const T_V3DLIST& l) { return l.SelfIntCheck2D(); }
  static bool Intersects(const T_V3DLIST& l, T_V3DLIST& o) { return l.IntersectsOther2D(&o); }
};

template <class List>
void Fill(List& l, std::initializer_list<XY> pts, bool closed = false) {
  // Clearing first lets one list serve several cases. With closed false nothing here touches the
  // flag, so an open figure filled after a closed one relies on Clear to drop it.
  l.Clear();
  for (const XY& p : pts) Twin<List>::Add(l, p.x, p.y);
  if (closed) Twin<List>::Close(l);
}

std::vector<XY> PointsOf(const T_V2DLIST* l) {
  std::vector<XY> out;
  for (unsigned i = 0; l != nullptr && i < l->GetCount(); ++i) out.push_back({l->GetVertex(i)->x, l->GetVertex(i)->y});
  return out;
}

template <class List>
class VList : public testing::Test {};
using VListTypes = testing::Types<T_V2DLIST, T_V3DLIST>;
TYPED_TEST_SUITE(VList, VListTypes);

// Side i runs from vertex i to the next, so side 0 is the bottom, 1 the right, 2 the top and the
// closing side the left.
constexpr std::initializer_list<XY> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
constexpr std::initializer_list<XY> kSquareReversed = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
constexpr std::initializer_list<XY> kBowTie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};

// The border belongs to the figure on the top and right, not on the bottom and left. Of two unit
// squares sharing the side x = 1, the point (1, 0.5) is thus inside the left one alone. The
// winding order makes no difference.
TYPED_TEST(VList, PtInsideCheckCountsTopAndRightSidesAsInside) {
  struct Case {
    XY p;
    bool inside;
  };
  const Case cases[] = {{{0.5, 0.5}, true},   {{0.5, 1}, true},   {{1, 0.5}, true},  {{1, 1}, true},
                        {{0.5, 0}, false},    {{0, 0.5}, false},  {{0, 0}, false},   {{1, 0}, false},
                        {{0, 1}, false},      {{1.5, 0.5}, false}, {{-0.5, 0.5}, false}, {{0.5, 2}, false},
                        {{0.5, -1}, false}};
  TypeParam list;
  for (const auto& order : {kSquare, kSquareReversed}) {
    // The ring is closed for the test whatever the flag says.
    Fill(list, order);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
      const T_VECTOR2D p(c.p.x, c.p.y);
      EXPECT_EQ(list.PtInsideCheck(&p), c.inside);
    }
  }
  Fill(list, {{0, 0}, {1, 0}});
  const T_VECTOR2D mid(0.5, 0.0);
  EXPECT_FALSE(list.PtInsideCheck(&mid));
}

TYPED_TEST(VList, FormCheckTellsConvexConcaveAndCollinear) {
  TypeParam list;
  Fill(list, kSquare);
  EXPECT_EQ(list.FormCheck(), 1);
  // An L shape: at (1, 1) the path turns from (-1, 0) to (0, 1), a right turn with cross product
  // -1, while the other corners turn left. That one opposite turn makes the answer -1.
  Fill(list, {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  EXPECT_EQ(list.FormCheck(), -1);
  Fill(list, {{0, 0}, {1, 1}, {2, 2}});
  EXPECT_EQ(list.FormCheck(), 0);
  Fill(list, {{0, 0}, {1, 1}});
  EXPECT_EQ(list.FormCheck(), 0);
}

TYPED_TEST(VList, SelfIntersectionFindsTheCrossingOfTheBowTie) {
  TypeParam list;
  Fill(list, kBowTie);
  EXPECT_TRUE(Twin<TypeParam>::SelfInt(list));
  for (const int closed : {0, 1}) {
    SCOPED_TRACE(closed);
    Contara::IRecList* sides = list.SelfIntGetSidesList(closed);
    ASSERT_NE(sides, nullptr);
    uint32_t count = 0;
    sides->GetCount(&count);
    ASSERT_EQ(count, 1u);
    T_SELFINT_SIDES record{};
    sides->CopyData(0, &record);
    // Sides 0 from (0,0) to (1,1) and 2 from (1,0) to (0,1) cross at (0.5, 0.5). The closing side
    // meets its neighbours at shared vertices alone, so both values of closed give this same
    // single record.
    EXPECT_EQ(record.side1, 0u);
    EXPECT_EQ(record.side1Next, 1u);
    EXPECT_EQ(record.side2, 2u);
    EXPECT_EQ(record.side2Next, 3u);
    EXPECT_EQ(record.pt.x, 0.5);
    EXPECT_EQ(record.pt.y, 0.5);
    list.FreeSelfIntSidesList(sides);
  }
  // The closing side of a closed figure counts: (0,0) (2,0) (2,1) (1,-1) crosses only through it.
  Fill(list, {{1, -1}, {0, 0}, {2, 0}, {2, 1}});
  // Closing adds the side from (2,1) to (1,-1), which passes y = 0 at x = 1.5 and so cuts the side
  // from (0,0) to (2,0). The same vertices therefore give false while open and true once closed.
  EXPECT_FALSE(Twin<TypeParam>::SelfInt(list));
  Twin<TypeParam>::Close(list);
  EXPECT_TRUE(Twin<TypeParam>::SelfInt(list));

  for (const auto& pts : {kSquare, std::initializer_list<XY>{{0, 0}, {1, 0}, {0, 1}}}) {
    Fill(list, pts, /*closed=*/true);
    EXPECT_FALSE(Twin<TypeParam>::SelfInt(list));
    Contara::IRecList* sides = list.SelfIntGetSidesList(1);
    ASSERT_NE(sides, nullptr);
    EXPECT_EQ(sides->IsEmpty(), 0);
    list.FreeSelfIntSidesList(sides);
  }
  list.FreeSelfIntSidesList(nullptr);
}

TYPED_TEST(VList, FindIntersectionsWithLineSkipsVerticesAndEnds) {
  struct Case {
    const char* name;
    bool closed;
    XY a, b;
    int isDir;
    std::vector<XY> points;
  };
  // Points come in the order of the sides, not along the line: from x = -1 the left side is met
  // first, yet (1, 0.5) on the right is listed before it. With isDir 1 the second argument is a
  // direction, so (-1, 0.5) plus (3, 0) reaches the same (2, 0.5). A corner, or an end lying on a
  // side, gives no point.
  const Case cases[] = {{"OpenSquare", false, {-1, 0.5}, {2, 0.5}, 0, {{1, 0.5}}},
                        {"ClosedSquare", true, {-1, 0.5}, {2, 0.5}, 0, {{1, 0.5}, {0, 0.5}}},
                        {"AsDirection", true, {-1, 0.5}, {3, 0}, 1, {{1, 0.5}, {0, 0.5}}},
                        {"ThroughCorner", true, {0.5, 1.5}, {1.5, 0.5}, 0, {}},
                        {"EndOnSide", true, {0.5, 0.5}, {2, 0.5}, 0, {{1, 0.5}}},
                        {"StopsOnSide", true, {-1, 0.5}, {1, 0.5}, 0, {{0, 0.5}}},
                        {"Outside", true, {3, 3}, {4, 5}, 0, {}},
                        {"NoSegment", true, {0.5, -1}, {0.5, -1}, 0, {}}};
  TypeParam list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(list, kSquare, c.closed);
    const T_VECTOR2D a(c.a.x, c.a.y), b(c.b.x, c.b.y);
    T_V2DLIST* found = list.FindIntersectionsWithLine(&a, &b, c.isDir);
    const std::vector<XY> got = PointsOf(found);
    ASSERT_EQ(got.size(), c.points.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].x, c.points[k].x);
      EXPECT_EQ(got[k].y, c.points[k].y);
    }
    // No hit is reported as null, not as an empty list; otherwise the caller owns the result and
    // deletes it. The check without a list has to agree with the search.
    EXPECT_EQ(found == nullptr, c.points.empty());
    EXPECT_EQ(list.CheckHasIntersectionsWithLine(&a, &b, c.isDir), !c.points.empty());
    delete found;
  }
  TypeParam empty;
  const T_VECTOR2D a(-1, 0.5), b(2, 0.5);
  EXPECT_EQ(empty.FindIntersectionsWithLine(&a, &b, 0), nullptr);
}

TYPED_TEST(VList, IntersectsOtherWalksTheOtherAsAnOpenPolyline) {
  TypeParam square, other;
  Fill(square, kSquare, /*closed=*/true);
  Fill(other, {{-1, -1}, {-1, 0.5}, {0.5, 0.5}});
  EXPECT_TRUE(Twin<TypeParam>::Intersects(square, other));
  // Only the closing side of `other`, which it does not have, would cross the square.
  Fill(other, {{-1, 0.5}, {-1, 3}, {2, 0.5}});
  EXPECT_FALSE(Twin<TypeParam>::Intersects(square, other));
  Fill(other, {{-1, -1}, {-1, 0.5}, {-0.5, 0.5}, {0.5, 0.5}});
  EXPECT_TRUE(Twin<TypeParam>::Intersects(square, other));
  Fill(other, {{-1, -1}, {-1, 2}, {2, 2}});
  EXPECT_FALSE(Twin<TypeParam>::Intersects(square, other));
  Fill(other, {{-1, 0.5}});
  EXPECT_FALSE(Twin<TypeParam>::Intersects(square, other));
}

TYPED_TEST(VList, LimitsFollowAddsAndAreRecomputedAfterRemoval) {
  TypeParam list;
  EXPECT_FALSE(list.UpdateLimits());
  EXPECT_EQ(list.Add(&list), 0);
  EXPECT_EQ(list.Add(static_cast<TypeParam*>(nullptr)), 0);
  Fill(list, {{2, 5}, {9, -1}, {4, 3}});
  EXPECT_EQ(list.GetCount(), 3u);
  EXPECT_TRUE(list.UpdateLimits());
  EXPECT_EQ(list.minPt.x, 2.0);
  EXPECT_EQ(list.maxPt.x, 9.0);
  EXPECT_EQ(list.minPt.y, -1.0);
  EXPECT_EQ(list.maxPt.y, 5.0);
  list.DeleteAt(1);  // held the maximum x and the minimum y
  EXPECT_EQ(list.GetCount(), 2u);
  list.GetLimits(nullptr, nullptr);
  EXPECT_EQ(list.maxPt.x, 4.0);
  EXPECT_EQ(list.minPt.y, 3.0);

  // A negative factor swaps the ends: the former maximum x of 4 becomes the minimum -8, and 5 in y
  // becomes -10.
  list.ScaleBy(-2);
  ASSERT_TRUE(list.UpdateLimits());
  EXPECT_EQ(list.minPt.x, -8.0);
  EXPECT_EQ(list.maxPt.x, -4.0);
  EXPECT_EQ(list.minPt.y, -10.0);
  EXPECT_EQ(list.maxPt.y, -6.0);
  if constexpr (std::is_same_v<TypeParam, T_V2DLIST>) {
    list.OffsetBy(1.0, 1.0);
  } else {
    list.OffsetBy(1.0, 1.0, 0.0);
  }
  EXPECT_EQ(list.minPt.x, -7.0);
  EXPECT_EQ(list.GetVertex(1)->x, -7.0);

  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_FALSE(list.IsClosed());
  EXPECT_EQ(list.GetVertex(0), nullptr);
}

TYPED_TEST(VList, DeleteByProxIncludesTheTolerance) {
  TypeParam list;
  Fill(list, {{1, 1}, {1, 1}, {1, 1.5}, {3, 1}});
  auto near = [](double x, double y) {
    if constexpr (std::is_same_v<TypeParam, T_V2DLIST>) {
      return T_VECTOR2D(x, y);
    } else {
      return T_VECTOR3D(x, y, 7.0);
    }
  };
  const auto p = near(1, 1);
  // Zero tolerance still removes the two vertices equal to the point. Then (1, 1.5), exactly 0.5
  // away, goes as well, while (3, 1) at distance 2 stays; the result is the number removed.
  EXPECT_EQ(list.DeleteByProx(&p, 0.0), 2);
  EXPECT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list.DeleteByProx(&p, 0.5), 1);
  EXPECT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.GetVertex(0)->x, 3.0);
}

TYPED_TEST(VList, SortIsStableAndSkipsShortLists) {
  TypeParam list;
  int calls = 0;
  Fill(list, {{4, 0}});
  EXPECT_EQ(list.Sort([](auto*, auto*, void* user) { return ++*static_cast<int*>(user); }, &calls), 1);
  EXPECT_EQ(calls, 0);
  // The comparison answers 1 when a must come after b and 0 otherwise, ties included. Equal x keep
  // their order: y 1 and 3 for x = 1, then 0 and 2 for x = 3. Reversed, the list starts with y 2.
  Fill(list, {{3, 0}, {1, 1}, {3, 2}, {1, 3}});
  EXPECT_EQ(list.Sort([](auto* a, auto* b, void*) { return a->x > b->x ? 1 : 0; }, nullptr), 0);
  const double ys[] = {1, 3, 0, 2};
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(list.GetVertex(i)->y, ys[i]);
  list.InvertOrder();
  EXPECT_EQ(list.GetVertex(0)->y, 2.0);
  list.Swap(0, 3);
  EXPECT_EQ(list.GetVertex(0)->y, 1.0);
  list.Swap(0, 4);
  EXPECT_EQ(list.GetVertex(0)->y, 1.0);
}

TYPED_TEST(VList, CloneCopiesVerticesLimitsAndClosedFlag) {
  TypeParam list;
  Fill(list, kSquare, /*closed=*/true);
  const auto barycentre = list.CalcBarycentre();
  EXPECT_EQ(barycentre.x, 0.5);
  EXPECT_EQ(barycentre.y, 0.5);
  TypeParam* copy = list.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsClosed());
  EXPECT_EQ(copy->GetCount(), 4u);
  EXPECT_EQ(copy->GetVertex(2)->x, 1.0);
  copy->Add(copy);  // appends its own vertices once
  EXPECT_EQ(copy->GetCount(), 8u);
  delete copy;
  EXPECT_EQ(TypeParam().CalcBarycentre().x, 0.0);
}

TYPED_TEST(VList, OutOfMemoryLeavesTheListUsable) {
  TypeParam list;
  Fundal::FailNthAllocation(1);  // the record list itself
  Twin<TypeParam>::Add(list, 1, 1);
  // The failed Add leaves the list empty but able to try again: the next Add, with failures
  // switched off, stores its vertex.
  EXPECT_EQ(list.GetCount(), 0u);
  Fundal::FailNthAllocation(0);
  Twin<TypeParam>::Add(list, 1, 1);
  EXPECT_EQ(list.GetCount(), 1u);
  Fundal::FailNthAllocation(1);  // the new list object
  EXPECT_EQ(list.Clone(), nullptr);
  Fundal::FailNthAllocation(0);
}

} // namespace
} // namespace Trigal
