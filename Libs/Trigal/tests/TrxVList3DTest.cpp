#include "Trigal/TrxVList3D.h"

#include <vector>

#include <gtest/gtest.h>

#include "Trigal/TrxPlane.h"

namespace Trigal {
namespace {

void Fill(T_V3DLIST& list, const std::vector<T_VECTOR3D>& pts, bool closed = false) {
  list.Clear();
  for (const T_VECTOR3D& p : pts) list.Add(&p);
  list.SetClosed(closed);
}

std::vector<T_VECTOR3D> PointsOf(const T_V3DLIST& list) {
  std::vector<T_VECTOR3D> out;
  for (unsigned i = 0; i < list.GetCount(); ++i) out.push_back(*list.GetVertex(i));
  return out;
}

TEST(VListOrderCheck, PlaneListVotesAndSpaceListMeasuresArea) {
  struct Case {
    const char* name;
    std::vector<T_VECTOR2D> pts;
    int votes;  // T_V2DLIST: 1 counter-clockwise
    int area;   // T_V3DLIST: -1 counter-clockwise
  };
  const Case cases[] = {
      {"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, -1},
      {"SquareReversed", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, -1, 1},
      // A collinear vertex casts no vote.
      {"WithStraightVertex", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, 1, -1},
      {"BowTie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0, 0},
      // Counter-clockwise, but the seven right turns along its bay outvote the four corners.
      {"Bay",
       {{0, 0}, {4, 0}, {4, 4}, {3.5, 3.125}, {3, 2.5}, {2.5, 2.125}, {2, 2}, {1.5, 2.125}, {1, 2.5}, {0.5, 3.125}, {0, 4}},
       -1,
       -1},
      // Flat is relative to the figure: a millimetre-sized triangle has its orientation (an absolute
      // threshold of 1e-6 took it for flat), a sliver 1e-11 high on a base of 1 does not, nor one a
      // millionth of that at 1e-3.
      {"Tiny", {{0, 0}, {1e-3, 0}, {1e-3, 2e-3}}, 1, -1},
      {"TinyAndLow", {{0, 0}, {1e-3, 0}, {1e-3, 5e-4}}, 1, -1},
      {"Sliver", {{0, 0}, {1, 0}, {1, 1e-11}}, 1, 0},
      {"TinySliver", {{0, 0}, {1e-3, 0}, {1e-3, 1e-14}}, 1, 0},
      // The same millimetre triangle 5e6 from the origin: summed over absolute coordinates it rounded away.
      {"TinyFarOut", {{5e6, 5e6}, {5e6 + 1e-3, 5e6}, {5e6 + 1e-3, 5e6 + 2e-3}}, 1, -1},
      {"TwoPoints", {{0, 0}, {1, 1}}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_V2DLIST plane;
    T_V3DLIST space;
    for (const T_VECTOR2D& p : c.pts) plane.Add(&p);
    space.Assign(&plane, 3.0);
    EXPECT_EQ(plane.OrderCheck(), c.votes);
    EXPECT_EQ(space.OrderCheck(), c.area);
  }
}

TEST(T_V3DLISTRemoveDupedPts, RemovesDuplicatesAndDropsStaleLimits) {
  T_V3DLIST list;
  Fill(list, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(list.CountDupedPts(1), 2);
  EXPECT_EQ(list.CountDupedPts(0), 2);
  EXPECT_EQ(list.RemoveDupedPts(1, 1e-6), 2);
  EXPECT_EQ(PointsOf(list), (std::vector<T_VECTOR3D>{{0, 0, 0}, {1, 0, 0}}));

  // The removed vertex held the maximum x: the limits must not keep it.
  Fill(list, {{0, 0, 0}, {1, 0, 0}, {1.3, 0, 0}});
  ASSERT_TRUE(list.UpdateLimits());
  EXPECT_EQ(list.maxPt.x, 1.3);
  EXPECT_EQ(list.RemoveDupedPts(0, 0.5), 1);
  EXPECT_EQ(PointsOf(list), (std::vector<T_VECTOR3D>{{0, 0, 0}, {1, 0, 0}}));
  T_VECTOR3D mn, mx;
  ASSERT_TRUE(list.GetLimits(&mn, &mx));
  EXPECT_EQ(mx.x, 1.0);

  // Consecutive removal compares with the kept vertex, and never the closing pair.
  Fill(list, {{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}, {5, 0, 0}, {0, 0, 0.1}});
  EXPECT_EQ(list.RemoveDupedPts(1, 0.15), 1);
  EXPECT_EQ(PointsOf(list), (std::vector<T_VECTOR3D>{{0, 0, 0}, {0.2, 0, 0}, {5, 0, 0}, {0, 0, 0.1}}));
  EXPECT_EQ(list.RemoveDupedPts(0, 0.15), 1);
  EXPECT_EQ(PointsOf(list), (std::vector<T_VECTOR3D>{{0, 0, 0}, {0.2, 0, 0}, {5, 0, 0}}));

  Fill(list, {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}});
  EXPECT_EQ(list.CountDupedPts(0), 6);
  EXPECT_EQ(list.CountDupedPts(1), 3);
  Fill(list, {{2, 2, 2}});
  EXPECT_EQ(list.RemoveDupedPts(0, 1.0), 0);
}

TEST(T_V3DLISTAddHorzPlaneIntersections, InsertsWhereSidesCrossTheHeight) {
  struct Case {
    const char* name;
    std::vector<T_VECTOR3D> pts;
    bool closed;
    std::vector<T_VECTOR3D> after;
  };
  const Case cases[] = {
      {"OpenSegment", {{0, 0, 0}, {0, 0, 10}}, false, {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}}},
      {"ClosedTriangle",
       {{0, 0, 0}, {10, 0, 10}, {0, 10, 10}},
       true,
       {{0, 5, 5}, {0, 0, 0}, {5, 0, 5}, {10, 0, 10}, {0, 10, 10}}},
      {"VertexAtHeight", {{0, 0, 0}, {0, 0, 5}, {0, 0, 9}}, false, {{0, 0, 0}, {0, 0, 5}, {0, 0, 9}}},
      {"AllBelow", {{0, 0, 0}, {1, 0, 4}, {2, 0, 1}}, true, {{0, 0, 0}, {1, 0, 4}, {2, 0, 1}}},
      {"TooFlat", {{0, 0, 5 - 4e-7}, {1, 0, 5 + 4e-7}}, false, {{0, 0, 5 - 4e-7}, {1, 0, 5 + 4e-7}}},
      {"Zigzag", {{0, 0, 0}, {1, 0, 10}, {2, 0, 0}}, false, {{0, 0, 0}, {0.5, 0, 5}, {1, 0, 10}, {1.5, 0, 5}, {2, 0, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_V3DLIST list;
    Fill(list, c.pts, c.closed);
    list.AddHorzPlaneIntersections(5.0);
    EXPECT_EQ(PointsOf(list), c.after);
    for (unsigned i = 0; i < list.GetCount(); ++i) {
      const bool added = c.pts.size() != c.after.size() && list.GetVertex(i)->z == 5.0;
      if (added) {
        EXPECT_EQ(list.GetID(i), 0xFFFFFFFFu);
        EXPECT_EQ(list.GetFlags(i), 0u);
      }
    }
  }
}

TEST(T_V3DLISTIdentifiers, NewVerticesHaveNoneUntilNumbered) {
  T_V3DLIST list;
  EXPECT_EQ(list.GetID(0), 0xFFFFFFFFu);
  EXPECT_EQ(list.GetFlags(0), 0u);
  Fill(list, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(list.GetID(2), 0xFFFFFFFFu);
  list.AutoIDs();
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(list.GetID(i), i);
  list.ChangeID(1, 77);
  list.ChangeFlags(1, 5);
  list.ChangeID(9, 1);  // out of range: nothing
  EXPECT_EQ(list.GetID(1), 77u);
  EXPECT_EQ(list.GetFlags(1), 5u);

  // A copy keeps identifiers and flags; adding positions does not.
  T_V3DLIST copy;
  copy.Assign(&list);
  EXPECT_EQ(copy.GetID(1), 77u);
  EXPECT_EQ(copy.GetFlags(1), 5u);
  copy.Add(&list);
  EXPECT_EQ(copy.GetID(4), 0xFFFFFFFFu);
  EXPECT_EQ(copy.GetFlags(4), 0u);
  const T_VECTOR3D moved(4, 4, 4);
  copy.SetVertex(1, &moved);
  EXPECT_EQ(copy.GetID(1), 77u);

  T_V2DLIST flat;
  flat.Assign(&list);
  T_V3DLIST raised;
  raised.Assign(&flat, 2.5);
  EXPECT_EQ(raised.GetID(0), 0xFFFFFFFFu);
  EXPECT_EQ(*raised.GetVertex(2), T_VECTOR3D(2, 0, 2.5));
}

TEST(T_PLANEAllPtsOnSemiSpace, ClassifiesEveryVertex) {
  struct Case {
    const char* name;
    std::vector<T_VECTOR3D> pts;
    double tol;
    int side;
    bool onPlane;
  };
  const Case cases[] = {{"Above", {{0, 0, 2}, {1, 1, 4}}, 0.001, T_PLANE::pssrAbovePlane, false},
                        {"Below", {{0, 0, 7}}, 0.001, T_PLANE::pssrBelowPlane, false},
                        {"OnWithinBand", {{0, 0, 5.0005}, {3, 1, 4.9995}}, 0.001, T_PLANE::pssrOnPlane, true},
                        {"BandEndsIncluded", {{0, 0, 5.25}, {0, 0, 4.75}}, 0.25, T_PLANE::pssrOnPlane, true},
                        {"Mixed", {{0, 0, 2}, {0, 0, 7}}, 0.001, T_PLANE::pssrMixed, false},
                        {"AboveAndOn", {{0, 0, 2}, {0, 0, 5}}, 0.001, T_PLANE::pssrMixed, false},
                        {"Empty", {}, 0.001, T_PLANE::pssrAbovePlane, true}};
  const T_PLANE plane(5.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T_V3DLIST list;
    Fill(list, c.pts);
    EXPECT_EQ(plane.AllPtsOnSemiSpace(&list, c.tol), c.side);
    EXPECT_EQ(plane.AllPtsOnPlane(&list, c.tol), c.onPlane);
  }
  EXPECT_EQ(plane.AllPtsOnSemiSpace(nullptr, 0.001), T_PLANE::pssrAbovePlane);
  EXPECT_TRUE(plane.AllPtsOnPlane(nullptr, 0.0));
}

TEST(T_PLANERecomputeV3DListZs, PutsEveryVertexOnThePlane) {
  T_PLANE slope({0, 0, 1}, {1, 0, 3}, {0, 1, 1});  // z = 1 + 2x
  T_V3DLIST list;
  Fill(list, {{0, 0, 9}, {2, 5, -4}, {-1, 1, 0}});
  ASSERT_TRUE(list.UpdateLimits());
  slope.RecomputeV3DListZs(&list);
  EXPECT_EQ(PointsOf(list), (std::vector<T_VECTOR3D>{{0, 0, 1}, {2, 5, 5}, {-1, 1, -1}}));
  T_VECTOR3D mn, mx;
  ASSERT_TRUE(list.GetLimits(&mn, &mx));
  EXPECT_EQ(mn.z, -1.0);
  EXPECT_EQ(mx.z, 5.0);
  slope.RecomputeV3DListZs(nullptr);
}

} // namespace
} // namespace Trigal
