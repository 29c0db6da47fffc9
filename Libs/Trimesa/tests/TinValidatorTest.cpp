// The validator that every mutating test relies on must itself see each kind of broken TIN.
#include "Fundal/ResultCodes.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace Trimesa::testing {
namespace {

// The quadrilateral (0,0) (10,0) `corner` (0,10) in two triangles over the diagonal (10,0)-(0,10);
// with the corner at (10,10) it is a valid Delaunay TIN.
struct ValidatedSquare {
  TinLists tin = MakeTinLists();
  std::vector<void*> p;
  void *t1 = nullptr, *t2 = nullptr;
  explicit ValidatedSquare(Xyz corner = {10, 10}) {
    // The tests use p by this order: p[2] is the variable corner, and p[1]-p[3] is the diagonal
    // both triangles share.
    p = AddPoints(tin.points.get(), {{0, 0}, {10, 0}, corner, {0, 10}});
    tin.trgs->AddTrgBy3P(p[0], p[1], p[3], &t1);
    tin.trgs->AddTrgBy3P(p[1], p[2], p[3], &t2);
  }
  TTINPointData Point(int i) {
    TTINPointData d{};
    d.size = sizeof d;
    tin.points->GetPoint(p[i], &d);
    return d;
  }
};

// A case is broken either by its corner alone, with an empty breakIt, or by breakIt after both
// triangles exist. The report is a fragment of the message expected from the validator.
struct BrokenCase {
  const char* name;
  Xyz corner;
  std::function<void(ValidatedSquare&)> breakIt;
  const char* report;
};

TEST(ValidateTin, ReportsEachKindOfBrokenTin) {
  const BrokenCase cases[] = {
      {"Clockwise",
       {10, 10},
       [](ValidatedSquare& s) {
         // With p[0] moved to (20,20), twice the signed area of the first triangle goes from 10 *
         // 10 = 100 to (-10)(-10) - (-20)(-20) = -300, so its turn is reversed.
         TTINPointData d = s.Point(0);
         d.x = 20;  // (20,0) (10,0) (0,10) turns clockwise
         d.y = 20;
         s.tin.points->SetPoint(s.p[0], &d);
       },
       "counter-clockwise"},
      {"MissingLink",
       {10, 10},
       [](ValidatedSquare& s) {
         void* e = nullptr;
         // The side p[0]-p[1] borders the first triangle only. Clearing both slots leaves that
         // triangle in place with an edge that no longer names it.
         s.tin.edges->FindEdgeWith2P(s.p[0], s.p[1], &e);
         TTINEdgeData d{};
         d.size = sizeof d;
         s.tin.edges->GetEdge(e, &d);
         d.trgs[0] = nullptr;
         d.trgs[1] = nullptr;
         s.tin.edges->SetEdge(e, &d);
       },
       "does not name its triangle"},
      {"WrongEdgeCount",
       {10, 10},
       [](ValidatedSquare& s) {
         // Only the stored count changes, so it is one more than the edges that really end at the
         // corner.
         TTINPointData d = s.Point(2);
         d.edgeCount += 1;
         s.tin.points->SetPoint(s.p[2], &d);
       },
       "edge ends"},
      {"DanglingEdge",
       {10, 10},
       [](ValidatedSquare& s) {
         // The other diagonal, p[0]-p[2], goes in with both triangle slots left null by the zeroed
         // record.
         TTINEdgeData d{};
         d.size = sizeof d;
         d.pts[0] = s.p[0];
         d.pts[1] = s.p[2];
         s.tin.edges->AddEdge(&d, nullptr, 0);
       },
       "has no triangle"},
      {"Fold", {2, 2}, [](ValidatedSquare&) {}, "on one side"},  // the second triangle lies over the first
      {"DoubleCover",
       {10, 10},
       [](ValidatedSquare& s) {
         // A second triangle over the first one's points. The sound square gives V - E + T = 4 - 5
         // + 2 = 1.
         s.tin.trgs->AddTrgBy3PEx(s.p[0], s.p[1], s.p[3], nullptr, nullptr, /*noSearch=*/1, nullptr);
       },
       "V - E + T"},
      // (6,6) lies inside the circle through (0,0) (10,0) (0,10).
      {"NotDelaunay", {6, 6}, [](ValidatedSquare&) {}, "not locally Delaunay"},
  };
  {
    // The untouched square must pass, or the failures below would prove nothing.
    ValidatedSquare s;
    EXPECT_TRUE(ValidateTin(s.tin.trgs.get()));
  }
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ValidatedSquare s(c.corner);
    c.breakIt(s);
    const ::testing::AssertionResult result = ValidateTin(s.tin.trgs.get());
    EXPECT_FALSE(result);
    // Failing is not enough: the message must name the expected fault, so that a case cannot pass
    // because some other check fired.
    EXPECT_NE(std::string(result.message()).find(c.report), std::string::npos) << result.message();
  }
}

TEST(ValidateTin, TheEmptyCircleRuleCanBeLeftOut) {
  // The circle has its centre at (5,5) and squared radius 50; the corner's squared distance is 2,
  // so only the empty circle rule is broken.
  ValidatedSquare s({6, 6});
  EXPECT_TRUE(ValidateTin(s.tin.trgs.get(), {.delaunay = false}));
}

} // namespace
} // namespace Trimesa::testing
