/*
 * Checks the grid search against brute force. A grid is laid over a cloud, a set is built on the
 * grid, and members are added before any query. Queries hand candidate members to a callback,
 * which returns true to stop. They may visit more members than needed but must not miss one, so
 * the tests loop over the points with the orientation predicates and require each qualifying one
 * among those visited.
 */
#include "Trigal/TrxPointGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "Trigal/TrxPredicates.h"
#include "TrxRingFixtures.h"

namespace Trigal {
namespace {

using Fundal::T_POINT2D;

// Point clouds of the awkward shapes a grid must cope with.
std::vector<std::vector<T_POINT2D>> Clouds() {
  // The fixed seed gives the same clouds on each call, so a failure can be repeated.
  std::mt19937_64 rng(9);
  std::vector<std::vector<T_POINT2D>> clouds;
  // Draws from the shared generator, x before y as the braces guarantee. Adding or reordering
  // clouds changes the points of those drawn after them.
  const auto random = [&](int n, double w, double h, double x0, double y0) {
    std::vector<T_POINT2D> pts;
    for (int k = 0; k < n; ++k)
      pts.push_back({x0 + Fixtures::UniformDouble(rng, 0, w), y0 + Fixtures::UniformDouble(rng, 0, h)});
    return pts;
  };
  clouds.push_back(random(500, 100, 100, 0, 0));
  clouds.push_back(random(300, 1e6, 1, -5e5, 0));  // long and flat
  clouds.push_back(random(200, 0, 50, 7, 0));      // one vertical line
  clouds.push_back(random(200, 50, 0, 0, -3));     // one horizontal line
  clouds.push_back(random(100, 4, 4, 1e9, -1e9));  // far from the origin
  clouds.push_back({{2, 2}});
  clouds.push_back({{1, 1}, {1, 1}, {1, 1}});
  std::vector<T_POINT2D> grid;  // many points on common lines
  for (int x = 0; x < 15; ++x)
    for (int y = 0; y < 15; ++y) grid.push_back({double(x), double(y)});
  clouds.push_back(grid);
  return clouds;
}

// The set is built from the grid beside it. Being declared second, it is destroyed first.
struct Built {
  TPointGrid grid;
  TPointSet set;
};

// A grid over the cloud holding every point.
void Fill(Built& b, const std::vector<T_POINT2D>& pts) {
  // A failed assertion leaves only this function, not the calling test. Building the set adds no
  // members, hence the loop at the end.
  ASSERT_TRUE(b.grid.Build(pts.data(), static_cast<unsigned>(pts.size()), 1.0));
  ASSERT_TRUE(b.set.Build(b.grid));
  for (unsigned k = 0; k < pts.size(); ++k) b.set.Add(k);
}

TEST(TPointSetQueries, BandVisitsEveryPointNearTheLine) {
  std::mt19937_64 rng(10);
  for (const auto& pts : Clouds()) {
    SCOPED_TRACE(pts.size());
    Built b;
    Fill(b, pts);
    for (int q = 0; q < 200; ++q) {
      // Lines through two of the points, or through one and a point nearby, with tolerances from
      // tiny to wider than the cloud.
      const T_POINT2D a = pts[rng() % pts.size()];
      T_POINT2D c = pts[rng() % pts.size()];
      if (q % 3 == 0) c = {a.x + Fixtures::UniformDouble(rng, -1, 1), a.y + Fixtures::UniformDouble(rng, -1, 1)};
      // The exponent runs from -40 to 19, so the tolerance spans about 1e-12 to 524288.
      const double tol = std::ldexp(1.0, static_cast<int>(rng() % 60) - 40);
      std::set<unsigned> visited;
      b.set.AnyNearLine(a, c, tol, [&](const TPointSet::TMember& m) {
        visited.insert(m.point);
        return false;
      });
      // Only misses are failures here. Extra visits are allowed, since callers are expected to
      // test the candidates themselves.
      for (unsigned k = 0; k < pts.size(); ++k) {
        if (std::fabs(PtOrientation(&a, &c, &pts[k])) < tol) {
          ASSERT_TRUE(visited.count(k)) << q << " " << k;
        }
      }
    }
  }
}

TEST(TPointSetQueries, TriangleVisitsEveryPointInsideOrOnItAndStopsWhenAsked) {
  std::mt19937_64 rng(11);
  for (const auto& pts : Clouds()) {
    SCOPED_TRACE(pts.size());
    Built b;
    Fill(b, pts);
    for (int q = 0; q < 300; ++q) {
      // Corners at points of the cloud: thin slivers, long fans and flat triangles included.
      const T_POINT2D a = pts[rng() % pts.size()], c = pts[rng() % pts.size()];
      T_POINT2D m = pts[rng() % pts.size()];
      // Puts the middle corner just off the midpoint of a and c to make a sliver. For a = (0, 0)
      // and c = (10, 0) it is (5, -1e-6).
      if (q % 4 == 0) m = {(a.x + c.x) / 2 + 1e-7 * (c.y - a.y), (a.y + c.y) / 2 - 1e-7 * (c.x - a.x)};
      std::set<unsigned> visited;
      EXPECT_FALSE(b.set.AnyInTriangle(a, m, c, [&](const TPointSet::TMember& member) {
        visited.insert(member.point);
        return false;
      }));
      for (unsigned k = 0; k < pts.size(); ++k) {
        const int s1 = PtOrientationSign(&a, &m, &pts[k]), s2 = PtOrientationSign(&m, &c, &pts[k]);
        const int s3 = PtOrientationSign(&c, &a, &pts[k]);
        // Either winding is accepted, as the corners are picked at random. Points on a side have a
        // zero sign and count as inside.
        const bool inside = (s1 <= 0 && s2 <= 0 && s3 <= 0) || (s1 >= 0 && s2 >= 0 && s3 >= 0);
        // In a flat triangle every point on the common line has three zero signs, however far away
        // it is. The bounding box keeps only those between the corners, and the condition below
        // excludes the rest.
        const bool onFlat = s1 == 0 && s2 == 0 && s3 == 0 &&
                            std::min({a.x, m.x, c.x}) <= pts[k].x && pts[k].x <= std::max({a.x, m.x, c.x}) &&
                            std::min({a.y, m.y, c.y}) <= pts[k].y && pts[k].y <= std::max({a.y, m.y, c.y});
        if ((inside && !(s1 == 0 && s2 == 0 && s3 == 0)) || onFlat) {
          ASSERT_TRUE(visited.count(k)) << q << " " << k;
        }
      }
      int calls = 0;
      // The callback asks to stop at its first call, so the query must return true exactly when
      // the full run above visited something, and must not call again.
      EXPECT_EQ(b.set.AnyInTriangle(a, m, c, [&](const TPointSet::TMember&) { return ++calls == 1; }),
                !visited.empty());
      EXPECT_LE(calls, 1);
    }
  }
}

TEST(TPointSetMembers, AddAndRemoveKeepExactlyTheMembers) {
  std::mt19937_64 rng(12);
  for (const auto& pts : Clouds()) {
    SCOPED_TRACE(pts.size());
    Built b;
    ASSERT_TRUE(b.grid.Build(pts.data(), static_cast<unsigned>(pts.size()), 0.5));
    ASSERT_TRUE(b.set.Build(b.grid));
    std::vector<bool> in(pts.size(), false);
    for (int step = 0; step < 2000; ++step) {
      const unsigned k = static_cast<unsigned>(rng() % pts.size());
      // Membership is compared before each flip, so the first round also proves that a newly built
      // set is empty. The flipping ensures Add never meets a present member and Remove never an
      // absent one.
      ASSERT_EQ(b.set.Contains(k), in[k]);
      if (in[k]) b.set.Remove(k);
      else b.set.Add(k);
      in[k] = !in[k];
    }
    std::vector<bool> seen(pts.size(), false);
    b.set.Any([&](const TPointSet::TMember& m) {
      // Fails if a member is reported twice, which the final comparison of seen with in could not
      // reveal.
      EXPECT_FALSE(seen[m.point]);
      EXPECT_EQ(m.x, pts[m.point].x);
      EXPECT_EQ(m.y, pts[m.point].y);
      seen[m.point] = true;
      return false;
    });
    EXPECT_EQ(seen, in);
  }
}

TEST(TPointSetQueries, GridOverPartOfThePointsVisitsEveryMemberItMust) {
  // The grid laid again over the points still wanted: its box and cells are theirs only, so the
  // other points (possibly far outside that box) must never be reached, and every member near a
  // line or inside a triangle must be.
  std::mt19937_64 rng(13);
  const auto everyOther = [](unsigned k) { return k % 2 == 0; };
  const auto firstOnly = [](unsigned k) { return k == 0; };
  const auto none = [](unsigned) { return false; };
  const auto all = [](unsigned) { return true; };
  // Works in whole numbers: for n = 500 it picks from k = 450 on. For n = 1 it picks nothing,
  // since 0 >= 9 is false.
  const auto lastTenth = [](unsigned k, unsigned n) { return 10 * k >= 9 * n; };
  for (const auto& pts : Clouds()) {
    const unsigned n = static_cast<unsigned>(pts.size());
    // Covers an even spread, a single point, an empty list, the full cloud and a run at the end.
    // Build must succeed even with a count of zero.
    const std::vector<std::function<bool(unsigned)>> picks = {
        everyOther, firstOnly, none, all, [&](unsigned k) { return lastTenth(k, n); }};
    for (size_t pick = 0; pick < picks.size(); ++pick) {
      SCOPED_TRACE(testing::Message() << n << " points, pick " << pick);
      std::vector<unsigned> only;
      for (unsigned k = 0; k < n; ++k)
        if (picks[pick](k)) only.push_back(k);
      TPointGrid grid;
      TPointSet set;
      ASSERT_TRUE(grid.Build(pts.data(), n, 0.25, only.data(), static_cast<unsigned>(only.size())));
      ASSERT_TRUE(set.Build(grid));
      // Only picked points may be added, because the grid was laid over those alone.
      for (const unsigned k : only) set.Add(k);
      const std::set<unsigned> members(only.begin(), only.end());
      for (int q = 0; q < 100; ++q) {
        // Lines and triangles through any points, members or not, so that some lie outside the box.
        const T_POINT2D a = pts[rng() % n], b = pts[rng() % n], c = pts[rng() % n];
        const double tol = std::ldexp(1.0, static_cast<int>(rng() % 60) - 40);
        std::set<unsigned> nearLine, inTriangle;
        set.AnyNearLine(a, b, tol, [&](const TPointSet::TMember& m) {
          nearLine.insert(m.point);
          return false;
        });
        set.AnyInTriangle(a, b, c, [&](const TPointSet::TMember& m) {
          inTriangle.insert(m.point);
          return false;
        });
        // Unlike the earlier tests, this also checks for wrong visits: a point left out of the
        // grid must not turn up in either query.
        for (const unsigned k : nearLine) ASSERT_TRUE(members.count(k)) << k;
        for (const unsigned k : inTriangle) ASSERT_TRUE(members.count(k)) << k;
        for (const unsigned k : only) {
          if (std::fabs(PtOrientation(&a, &b, &pts[k])) < tol) {
            ASSERT_TRUE(nearLine.count(k)) << q << " " << k;
          }
          const int s1 = PtOrientationSign(&a, &b, &pts[k]), s2 = PtOrientationSign(&b, &c, &pts[k]);
          const int s3 = PtOrientationSign(&c, &a, &pts[k]);
          // Demands only points strictly inside, in either winding. Points on a side or in a flat
          // triangle are not required here.
          const bool strictlyInside = (s1 < 0 && s2 < 0 && s3 < 0) || (s1 > 0 && s2 > 0 && s3 > 0);
          if (strictlyInside) {
            ASSERT_TRUE(inTriangle.count(k)) << q << " " << k;
          }
        }
      }
    }
  }
}

} // namespace
} // namespace Trigal
