/*
 * Reads heights off a triangulation at single points and along polylines, sorts triangles by
 * height, and intersects single triangles and whole surfaces. The height tests mostly use points
 * from one sloping plane: interpolation in a triangle is linear, so the expected height follows
 * from x and y whichever way the lattice was triangulated. The pair tests work on plain corner
 * arrays, and the last test runs two whole surfaces against each other and counts the entries in
 * the file that results.
 */
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TriTriIntersection.h"
#include "Trimesa/testing/TinFixtures.h"
#include "Vcl/tests/TempFolder.h"

#include <cmath>
#include <filesystem>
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
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// For example (1.3, 2.7) gives 2.6 + 8.1 + 1 = 11.7. Heights that are not on this plane must come
// from somewhere else, which the profile tests use to tell sources apart.
double Plane(double x, double y) { return 2 * x + 3 * y + 1; }

// The lattice 0..4 x 0..4 on the plane z = 2x + 3y + 1.
BuiltTin PlaneTin() {
  std::vector<Xyz> xyz;
  for (int i = 0; i <= 4; ++i) {
    // The four corners of a lattice square lie on one circle, so either diagonal may appear. Tests
    // on this lattice may not rely on which one it is.
    for (int j = 0; j <= 4; ++j) xyz.push_back({double(i), double(j), Plane(i, j)});
  }
  return BuildTin(xyz);
}

TEST(ITINTrgListGetQuota, InterpolatesOnThePlaneOfTheHoldingTriangle) {
  BuiltTin b = PlaneTin();
  ASSERT_EQ(b.result, kOk);
  struct Case {
    const char* name;
    T_POINT2D at;
    int32_t code;
    double z;
  } cases[] = {
      {"Inside", {1.3, 2.7}, kOk, Plane(1.3, 2.7)},   {"OnAVertex", {2, 3}, kOk, Plane(2, 3)},
      {"OnTheBoxEdge", {4, 1.5}, kOk, Plane(4, 1.5)}, {"OnTheBoxCorner", {0, 0}, kOk, Plane(0, 0)},
      {"OutsideTheBox", {4.0001, 1}, kNo, 0.0},       {"FarAway", {-100, 50}, kNo, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at -1 so that the cases answering kNo show that the height is really set to 0 and not
    // just left alone.
    double z = -1;
    EXPECT_EQ(b.tin.trgs->GetQuota(&c.at, &z), c.code);
    EXPECT_NEAR(z, c.z, 1e-9);
  }
  double z = 0;
  EXPECT_EQ(b.tin.trgs->GetQuota(nullptr, &z), kInvalidArg);
}

TEST(ITINTrgListGetQuota, InsideTheBoxButOutsideTheTinAnswersNoWithZeroHeight) {
  BuiltTin b = BuildTin({{0, 0, 5}, {4, 0, 5}, {0, 4, 5}});
  ASSERT_EQ(b.result, kOk);
  // The triangle ends at the line x + y = 4. The point (3, 3) has the sum 6 and lies beyond it,
  // although the box reaches to (4, 4).
  const T_POINT2D corner{3, 3};
  double z = -1;
  EXPECT_EQ(b.tin.trgs->GetQuota(&corner, &z), kNo);
  EXPECT_EQ(z, 0.0);
}

std::vector<TTINProfilePtData> Profile(ITINTrgList* trgs, const std::vector<T_POINT3D>& line) {
  Owned<Contara::IRecList> polyline(Contara::NewRecordList(sizeof(T_POINT3D)));
  for (const T_POINT3D& v : line) polyline->Append(&v, nullptr);
  Contara::IRecList* profile = nullptr;
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_EQ(trgs->GetProfileQuota(polyline.get(), &profile), kOk);
  // The records are copied out first, because the list is the caller's to free and is gone after
  // the next line.
  std::vector<TTINProfilePtData> records = Contara::RecordsOf<TTINProfilePtData>(profile);
  Fundal::StdClassFree(profile);
  return records;
}

TEST(ITINTrgListGetProfileQuota, CrossingsCarryHeightsInterpolatedAlongTheEdges) {
  BuiltTin b = PlaneTin();
  // The polyline has height 0 throughout, so heights on the plane can only have been taken from
  // the triangulation.
  const std::vector<TTINProfilePtData> p = Profile(b.tin.trgs.get(), {{0.5, 0.25, 0}, {3.5, 3.75, 0}});
  ASSERT_GT(p.size(), 4u);
  EXPECT_EQ(p.front().flags, kTINProfileVertex | kTINProfileHeightKnown);
  EXPECT_EQ(p.back().flags, kTINProfileVertex | kTINProfileHeightKnown);
  // Inner records carry the number of the segment they lie on. The closing vertex comes after
  // segment 0 and gets the number 1.
  EXPECT_EQ(p.back().segment, 1u);
  double last = -1;
  // The last record is left out, as it already counts as segment 1 and was checked above.
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p[i].segment, 0u);
    // Strictly rising distances mean that the crossings come in walking order and that none is
    // reported twice.
    EXPECT_GT(Val(p[i].distance2), last);
    last = p[i].distance2;
    EXPECT_NEAR(p[i].z, Plane(p[i].x, p[i].y), 1e-9);
    if (i > 0) {
      EXPECT_EQ(p[i].flags, kTINProfileHeightKnown);
    }
  }
}

TEST(ITINTrgListGetProfileQuota, ASegmentAlongAnEdgeKeepsThePolylinesOwnEndAndHeight) {
  BuiltTin b = PlaneTin();
  // (1,1)-(2,1) is a lattice edge of every triangulation of the lattice.
  const std::vector<TTINProfilePtData> p = Profile(b.tin.trgs.get(), {{1, 1, 100}, {2, 1, 200}});
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].flags, kTINProfileVertex | kTINProfileHeightKnown);
  // The start takes the surface height, 2 + 3 + 1 = 6, and not the 100 given in the polyline.
  EXPECT_DOUBLE_EQ(p[0].z, Plane(1, 1));
  EXPECT_EQ(p[1].flags, kTINProfileVertex | kTINProfileHeightKnown | kTINProfileAlongEdge);
  EXPECT_EQ(p[1].segment, 0u);
  EXPECT_DOUBLE_EQ(p[1].distance2, 1.0);
  // The end reached along an edge keeps the polyline's 200, where the surface would give 8. It
  // also stays on segment 0, unlike an end reached across triangles.
  EXPECT_DOUBLE_EQ(p[1].z, 200.0);
}

TEST(ITINTrgListGetProfileQuota, VerticesOffTheTinHaveNoHeight) {
  BuiltTin b = PlaneTin();
  const std::vector<TTINProfilePtData> p = Profile(b.tin.trgs.get(), {{2.5, 2.25, 0}, {9, 2.25, 0}});
  // At least the start, the crossing of the hull and the end outside must be there. Crossings of
  // inner edges come on top.
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p.back().flags, kTINProfileVertex);
  EXPECT_EQ(Val(p.back().z), 0.0);
  EXPECT_EQ(Val(p.back().x), 9.0);
  // The last crossing is the hull edge at x = 4.
  EXPECT_DOUBLE_EQ(p[p.size() - 2].x, 4.0);
  // The surface still has a height on its border: 8 + 6.75 + 1 = 15.75.
  EXPECT_NEAR(p[p.size() - 2].z, Plane(4, 2.25), 1e-9);
  // A non-null start value shows that the output is cleared even when the polyline is refused.
  Contara::IRecList* out = reinterpret_cast<Contara::IRecList*>(1);
  EXPECT_EQ(b.tin.trgs->GetProfileQuota(nullptr, &out), kInvalidArg);
  EXPECT_EQ(out, nullptr);
}

TEST(ITINTrgListSortTrgByZMin, OrdersTrianglesByTheirLowestVertex) {
  BuiltTin b = PlaneTin();
  ASSERT_EQ(b.tin.trgs->SortTrgByZMin(), kOk);
  double last = -1e300;
  for (void* t : HandlesOf(b.tin.trgs.get())) {
    double lowest = 1e300;
    for (void* p : b.tin.trgs->Core(t)->pts) lowest = std::min(lowest, b.tin.points->Core(p)->z);
    // Equal values are allowed, because neighbouring triangles often share their lowest vertex:
    // the lattice has 32 triangles but only 25 points.
    EXPECT_GE(lowest, last);
    last = lowest;
  }
}

// -- Triangle pairs -------------------------------------------------------------------------------

struct PairCase {
  const char* name;
  std::vector<T_POINT3D> second;
  // 2 stands for a crossing segment, 1 for triangles in one plane and 0 for no crossing.
  int32_t code;
  T_POINT3D from, to;  // the reported segment, in either direction
};

TEST(TriTriIntersection, ClosedFormPairs) {
  const T_POINT3D flat[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};  // meets the plane y = 1 for x in [0, 3]
  // In the first case the slanted sides pass z = 0 at x = 1 and x = 2, within [0, 3]. In the
  // second they pass at 2.5 and 3.5, so the segment is cut at 3. In the third they pass at 3.5 and
  // 4.5, beyond the flat triangle.
  const PairCase cases[] = {
      {"InsideTheOther", {{0.5, 1, -1}, {2.5, 1, -1}, {1.5, 1, 1}}, 2, {1, 1, 0}, {2, 1, 0}},
      {"OverlapOfBothPieces", {{2, 1, -1}, {4, 1, -1}, {3, 1, 1}}, 2, {2.5, 1, 0}, {3, 1, 0}},
      {"PiecesApart", {{3, 1, -1}, {5, 1, -1}, {4, 1, 1}}, 0, {}, {}},
      {"Coplanar", {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, 1, {}, {}},
      {"AllAbove", {{1, 1, 1}, {2, 1, 1}, {1, 2, 3}}, 0, {}, {}},
      {"SharedVertex", {{0, 0, 0}, {2, 1, -1}, {1, 1, 1}}, 0, {}, {}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    T_POINT3D segment[2] = {};
    int32_t crossing = 7;
    ASSERT_EQ(TriTriIntersection(flat, &crossing, c.second.data(), segment), c.code);
    // The separate output is 1 only for a real segment. Triangles in one plane leave it at 0
    // although the function returns 1.
    EXPECT_EQ(crossing, c.code == 2 ? 1 : 0);
    if (c.code != 2) continue;
    // The x of the first end decides the direction. This works because the two ends differ in x in
    // both cases that have a segment.
    const bool forward = std::fabs(segment[0].x - c.from.x) < 1e-9;
    const T_POINT3D& a = forward ? segment[0] : segment[1];
    const T_POINT3D& b = forward ? segment[1] : segment[0];
    for (auto [got, want] : {std::pair{a, c.from}, std::pair{b, c.to}}) {
      EXPECT_NEAR(got.x, want.x, 1e-9);
      EXPECT_NEAR(got.y, want.y, 1e-9);
      EXPECT_NEAR(got.z, want.z, 1e-9);
    }
  }
}

// -- Two TINs ------------------------------------------------------------------------------------------

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  // The search goes on one character after each find, so overlapping finds would count separately.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ITINTrgListCalcIntersectionProfiles, WritesTheCrossingPairsAndAnEmptyProfile) {
  std::vector<Xyz> flat, tilted;
  for (int i = 0; i <= 4; ++i) {
    for (int j = 0; j <= 4; ++j) {
      flat.push_back({double(i), double(j), 0.0});
      // The heights are -2.05, -1.05, -0.05, 0.95 and 1.95, so no vertex touches the flat surface.
      // The crossing runs between the columns i = 2 and i = 3, near x = 2.15.
      tilted.push_back({double(i) + 0.1, double(j) + 0.2, i - 2.05});
    }
  }
  BuiltTin a = BuildTin(flat), b = BuildTin(tilted);
  const OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("crossings.dxf");
  Contara::IPtrList* out = nullptr;
  ASSERT_EQ(a.tin.trgs->CalcIntersectionProfilesTo(b.tin.trgs.get(), &out, path.c_str()), kOk);
  const std::vector<void*> profiles = PointersOf(out);
  ASSERT_EQ(profiles.size(), 1u);
  // The output holds one list without records: the crossings themselves go to the file alone. It
  // must be read before out is freed.
  EXPECT_EQ(Contara::RecordCount(static_cast<Contara::IRecList*>(profiles[0])), 0u);
  Fundal::StdClassFree(out);
  std::stringstream text;
  // The stream is a temporary that closes at the end of this statement, so the file is no longer
  // open when it is removed.
  text << std::ifstream(path).rdbuf();
  // Removed here so that the last check can tell whether the two refused calls made the file
  // again.
  std::filesystem::remove(path);
  const int lines = CountOf(text.str(), "INTERSECTIONS");
  EXPECT_GT(lines, 4);
  // Each crossing line comes with one triangle from either surface, so the three counts must
  // agree.
  EXPECT_EQ(CountOf(text.str(), "TRGS-A"), lines);
  EXPECT_EQ(CountOf(text.str(), "TRGS-B"), lines);
  // Arguments are checked before any file is made.
  EXPECT_EQ(a.tin.trgs->CalcIntersectionProfilesTo(nullptr, &out, path.c_str()), kInvalidArg);
  EXPECT_EQ(a.tin.trgs->CalcIntersectionProfilesTo(b.tin.trgs.get(), nullptr, path.c_str()), kInvalidArg);
  EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace Trimesa::testing
