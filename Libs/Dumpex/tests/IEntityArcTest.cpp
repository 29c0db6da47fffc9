/*
 * Exercises arcs through the IEntityArc interface: the state of a new arc, the circle through
 * three points, and the refusals of FromCRNA. StateOf reads the full state through the four
 * getters, and ExpectUnitCircle compares it with that of a new arc, which is how the tests of
 * refused calls show that nothing was stored. A circle object goes through the same interface and
 * differs from an arc in the sweep it reports after From3Pts.
 */
#include "Dumpex/IEntityArcImp.h"

#include "Dumpex/IEntityCircleImp.h"
#include "DumpexFixtures.h"
#include "Fundal/ResultCodes.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace Dumpex {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT3D;

// Starts at zero, so a getter that answered kOk without writing would show up as a radius of 0 or
// a zero basis vector in the comparisons.
struct TArcState {
  T_POINT3D centre{}, basis[3]{};
  double radius = 0, angle = 0;
};

// Uses EXPECT rather than ASSERT because a fatal GoogleTest assertion can stand only in a function
// that returns void.
TArcState StateOf(IEntityArc& arc) {
  TArcState s;
  EXPECT_EQ(arc.GetCenter(&s.centre), kOk);
  EXPECT_EQ(arc.GetRadius(&s.radius), kOk);
  EXPECT_EQ(arc.GetOrthonormalBasis(s.basis), kOk);
  EXPECT_EQ(arc.GetArcLength(&s.angle), kOk);
  return s;
}

void ExpectNear(const T_POINT3D& p, double x, double y, double z) {
  // The tolerance is absolute, about four and a half steps of a double near 1.0, so this helper
  // suits coordinates of size 1 or less.
  EXPECT_NEAR(p.x, x, 1e-15);
  EXPECT_NEAR(p.y, y, 1e-15);
  EXPECT_NEAR(p.z, z, 1e-15);
}

// Radius and angle are compared exactly, so the caller must pass the very double that the object
// holds; the vectors go through the tolerance of ExpectNear.
void ExpectUnitCircle(IEntityArc& arc, double angle) {
  const TArcState s = StateOf(arc);
  ExpectNear(s.centre, 0, 0, 0);
  EXPECT_EQ(s.radius, 1.0);
  ExpectNear(s.basis[0], 1, 0, 0);
  ExpectNear(s.basis[1], 0, 1, 0);
  ExpectNear(s.basis[2], 0, 0, 1);
  EXPECT_EQ(s.angle, angle);
}

TEST(IEntityArcDefaults, ANewArcIsTheFullUnitCircleInThePlaneZ0) {
  Fundal::TOwnedPtr<IEntityArcImp> arc(new IEntityArcImp());
  ExpectUnitCircle(*arc, 2 * std::numbers::pi);
  EXPECT_EQ(arc->GetCenter(nullptr), kInvalidArg);
  EXPECT_EQ(arc->GetRadius(nullptr), kInvalidArg);
  EXPECT_EQ(arc->GetOrthonormalBasis(nullptr), kInvalidArg);
  EXPECT_EQ(arc->GetArcLength(nullptr), kInvalidArg);
}

TEST(IEntityArcFrom3Pts, ThreeQuarterPointsGiveTheMirroredFrameAndThreeHalvesPi) {
  Fundal::TOwnedPtr<IEntityArcImp> arc(new IEntityArcImp());
  // Here (P1 - P0) x (P2 - P0) is (-1, 1, 0) x (-2, 0, 0) = (0, 0, 2), so the arc's normal is (0,
  // 0, -1), and v = (0, 0, -1) x (1, 0, 0) = (0, -1, 0).
  const T_POINT3D pts[3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  ASSERT_EQ(arc->From3Pts(pts), kOk);
  const TArcState s = StateOf(*arc);
  ExpectNear(s.centre, 0, 0, 0);
  EXPECT_NEAR(s.radius, 1.0, 1e-15);
  ExpectNear(s.basis[0], 1, 0, 0);  // u towards the first point
  ExpectNear(s.basis[1], 0, -1, 0); // v = normal x u
  ExpectNear(s.basis[2], 0, 0, -1); // the opposite of (P1 - P0) x (P2 - P0)
  // The directions to the first two points are pi/2 apart, and 2*pi less pi/2 is 3*pi/2.
  EXPECT_DOUBLE_EQ(s.angle, 1.5 * std::numbers::pi);
}

TEST(IEntityArcFrom3Pts, AMiddlePointOnTheMinorArcStillGivesTheMajorSweep) {
  // The angle is 2*pi less the angle between the directions to the first two points, whatever side
  // the second point lies on: here 10 degrees along the minor arc gives 350 degrees.
  Fundal::TOwnedPtr<IEntityArcImp> arc(new IEntityArcImp());
  const double tenDeg = std::numbers::pi / 18;
  // The third point lies at 90 degrees, so a sweep that ended there would be 90 or 270 degrees;
  // 350 shows that it has no say in the angle.
  const T_POINT3D pts[3] = {{1, 0, 0}, {std::cos(tenDeg), std::sin(tenDeg), 0}, {0, 1, 0}};
  ASSERT_EQ(arc->From3Pts(pts), kOk);
  EXPECT_NEAR(StateOf(*arc).angle, 2 * std::numbers::pi - tenDeg, 1e-12);
}

TEST(IEntityArcFrom3Pts, TheFrameIsRightHandedAndOrthonormalInAnyPlane) {
  Fundal::TOwnedPtr<IEntityArcImp> arc(new IEntityArcImp());
  const T_POINT3D pts[3] = {{3, 1, 2}, {-1, 4, 0.5}, {2, -2, 7}};
  ASSERT_EQ(arc->From3Pts(pts), kOk);
  const TArcState s = StateOf(*arc);
  const auto dot = [](const T_POINT3D& a, const T_POINT3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(dot(s.basis[i], s.basis[i]), 1.0, 1e-14) << i;
    // The index wraps round, so the three passes cover the pairs 0-1, 1-2 and 2-0.
    EXPECT_NEAR(dot(s.basis[i], s.basis[(i + 1) % 3]), 0.0, 1e-14) << i;
  }
  // Every point lies at the radius from the centre, in the plane, and u points at the first one.
  for (const T_POINT3D& p : pts) {
    const T_POINT3D d{p.x - s.centre.x, p.y - s.centre.y, p.z - s.centre.z};
    EXPECT_NEAR(std::sqrt(dot(d, d)), s.radius, 1e-12);
    EXPECT_NEAR(dot(d, s.basis[2]), 0.0, 1e-12);
  }
  const T_POINT3D d0{pts[0].x - s.centre.x, pts[0].y - s.centre.y, pts[0].z - s.centre.z};
  // With u of length 1 and d0 as long as the radius, the dot product reaches the radius only if u
  // and d0 point the same way.
  EXPECT_NEAR(dot(d0, s.basis[0]), s.radius, 1e-12);
  // The cross product of normal and u settles the handedness: a left-handed frame would pass the
  // length and dot product checks above but give -v here.
  const T_POINT3D cross{s.basis[2].y * s.basis[0].z - s.basis[2].z * s.basis[0].y,
                        s.basis[2].z * s.basis[0].x - s.basis[2].x * s.basis[0].z,
                        s.basis[2].x * s.basis[0].y - s.basis[2].y * s.basis[0].x};
  ExpectNear(cross, s.basis[1].x, s.basis[1].y, s.basis[1].z);
}

TEST(IEntityArcFrom3Pts, PointsWithoutACircleAnswerFailedAndChangeNothing) {
  const struct {
    const char* name;
    // In the three rows (P1 - P0) x (P2 - P0) is zero, so the points fix no plane and no centre.
    // Two equal points are enough for that, even with the third elsewhere.
    T_POINT3D pts[3];
  } cases[] = {{"Collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},
               {"Coincident", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}},
               {"TwoEqual", {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new arc for each row, so that a state changed by one row could not hide in the next.
    Fundal::TOwnedPtr<IEntityArcImp> arc(new IEntityArcImp());
    EXPECT_EQ(arc->From3Pts(c.pts), kFailed);
    ExpectUnitCircle(*arc, 2 * std::numbers::pi);
  }
  Fundal::TOwnedPtr<IEntityArcImp> arc(new IEntityArcImp());
  EXPECT_EQ(arc->From3Pts(nullptr), kInvalidArg);
}

TEST(IEntityCircleFrom3Pts, ACircleKeepsTheFullTurn) {
  Fundal::TOwnedPtr<IEntityCircleImp> circle(new IEntityCircleImp());
  const T_POINT3D pts[3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  // The call goes through the arc interface with the same points that give a plain arc three
  // halves of pi.
  IEntityArc& arc = *circle;
  ASSERT_EQ(arc.From3Pts(pts), kOk);
  EXPECT_EQ(StateOf(arc).angle, kFullTurnRad);
  uint32_t type = 0;
  circle->GetTypeID(&type);
  EXPECT_EQ(type, kEntityCircle);
  const T_POINT3D line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(arc.From3Pts(line), kFailed);
}

TEST(IEntityArcFromCRNA, StoresNothingAndAnswersFailedOrInvalidArg) {
  Fundal::TOwnedPtr<IEntityArcImp> arc(new IEntityArcImp());
  Fundal::TOwnedPtr<IEntityCircleImp> circle(new IEntityCircleImp());
  const T_POINT3D centre{5, 5, 5}, normal{0, 1, 0};
  // The casts give both elements one type, which the braced list needs before the loop can run
  // over it.
  for (IEntityArc* a : {static_cast<IEntityArc*>(arc.get()), static_cast<IEntityArc*>(circle.get())}) {
    // Even complete arguments answer kFailed; a null centre or normal is told apart from that by
    // kInvalidArg.
    EXPECT_EQ(a->FromCRNA(&centre, 3.0, &normal, 0.5, 1.0), kFailed);
    EXPECT_EQ(a->FromCRNA(nullptr, 3.0, &normal, 0.5, 1.0), kInvalidArg);
    EXPECT_EQ(a->FromCRNA(&centre, 3.0, nullptr, 0.5, 1.0), kInvalidArg);
    ExpectUnitCircle(*a, 2 * std::numbers::pi);
  }
}

} // namespace
} // namespace Dumpex
