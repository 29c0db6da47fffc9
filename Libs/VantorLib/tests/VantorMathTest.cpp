// Camera record, point conversions and the orientation searches: the matrix against Eigen's
// elementary rotations, the conversions against an independent ray-plane projection, and the grid
// search on the exact segments of the synthetic facade.
#include "VantorLib/VantorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "RectifyFixtures.h"
#include "VantorLibTestValues.h"

namespace VantorLib {
namespace {

using namespace Fundal;
using Testing::Facade;
using Testing::MakeCamera;

constexpr double kPi = std::numbers::pi;

// -- Camera record ------------------------------------------------------------------------------

TEST(VantorCalcCameraMtx, MatchesTheProductOfElementaryRotations) {
  // A fixed seed repeats the same draws from run to run, so a failing triple of angles can be
  // reproduced; the row and column streamed on a mismatch name the matrix element.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  for (int i = 0; i < 50; ++i) {
    const double omega = angle(random), fi = angle(random), kappa = angle(random);
    const TVantorMathCameraCalibration cc = MakeCamera(0.05, omega, fi, kappa);
    EXPECT_EQ(cc.valid, 1u);
    const Eigen::Matrix3d expected = Testing::RotationOf(omega, fi, kappa);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(cc.mtx[r][c], expected(r, c), 1e-15) << r << c;
  }
  // With all angles 0 the sines are exactly 0 and the cosines exactly 1, so the products carry no
  // rounding and the identity is compared with EXPECT_EQ instead of the 1e-15 tolerance used
  // above.
  const TVantorMathCameraCalibration zero = MakeCamera(0.05, 0, 0, 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(zero.mtx[r][c], r == c ? 1.0 : 0.0);
}

TEST(VantorCalcCameraMtx, NonFiniteAngleClearsValidAndFails) {
  for (const double bad : {kNaN, kInf, -kInf}) {
    for (int which = 0; which < 3; ++which) {
      // The record is rebuilt in each round so that a single angle is bad at a time: three bad
      // values in three places give nine cases.
      TVantorMathCameraCalibration cc = MakeCamera(0.05, 0.1, 0.2, 0.3);
      // This element comes from the good angles 0.1, 0.2, 0.3. Finding it unchanged after the
      // failure shows that the old matrix is left standing, so a caller has to look at valid,
      // which is cleared, and not at the matrix.
      const double before = cc.mtx[0][1];
      (which == 0 ? cc.omega : which == 1 ? cc.fi : cc.kappa) = bad;
      EXPECT_EQ(VantorCalcCameraMtx(&cc), kFailed);
      EXPECT_EQ(cc.valid, 0u);
      EXPECT_EQ(cc.mtx[0][1], before);
    }
  }
}

TEST(VantorCalcOmFiKaFromCameraMtx, GivesTheAnglesBackForPhiInsideAQuarterTurn) {
  std::mt19937 random(11);
  // Phi stays inside a quarter turn because its sine cannot tell phi from pi - phi, and at exactly
  // a quarter turn omega and kappa merge into one rotation. The margin of 1e-3 also keeps omega
  // and kappa away from +-pi, where the same rotation could come back as the other sign, 2 pi away
  // from the expected value.
  std::uniform_real_distribution<double> angle(-kPi + 1e-3, kPi - 1e-3), phi(-kPi / 2 + 1e-3, kPi / 2 - 1e-3);
  for (int i = 0; i < 50; ++i) {
    const double omega = angle(random), fi = phi(random), kappa = angle(random);
    TVantorMathCameraCalibration cc = MakeCamera(0.05, omega, fi, kappa);
    // Clearing the angles that MakeCamera stored proves that the values checked below are
    // recovered from the matrix and are not leftovers of the input.
    cc.omega = cc.fi = cc.kappa = 0;
    ASSERT_EQ(VantorCalcOmFiKaFromCameraMtx(&cc), kOk);
    EXPECT_NEAR(cc.omega, omega, 1e-12);
    EXPECT_NEAR(cc.fi, fi, 1e-12);
    EXPECT_NEAR(cc.kappa, kappa, 1e-12);
  }
}

TEST(VantorCalcOmFiKaFromCameraMtx, RefusesWhatHasNoAngles) {
  struct Case {
    const char* name;
    uint32_t valid;
    double m20;
    double m10;
  };
  // Each row breaks one thing. NotValid has a usable sine of 0.1, so only the cleared flag can
  // cause its refusal. 1.0000001 lies just 1e-7 past the range of a sine and must still be
  // refused, so rounding a matrix element outside [-1, 1] is not forgiven.
  const Case cases[] = {{"NotValid", 0, 0.1, 0.0},
                        {"SineAboveOne", 1, 1.0000001, 0.0},
                        {"SineBelowMinusOne", 1, -1.5, 0.0},
                        {"NaNSine", 1, kNaN, 0.0},
                        {"NaNKappa", 1, 0.2, kNaN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVantorMathCameraCalibration cc = MakeCamera(0.05, 0.1, 0.2, 0.3);
    // These are overwritten after MakeCamera, which sets valid and the matrix itself; the angles
    // 0.1, 0.2 and 0.3 stay in the record and must survive the refusal unchanged.
    cc.valid = c.valid, cc.mtx[2][0] = c.m20, cc.mtx[1][0] = c.m10;
    EXPECT_EQ(VantorCalcOmFiKaFromCameraMtx(&cc), kFailed);
    EXPECT_EQ(cc.omega, 0.1);
    EXPECT_EQ(cc.fi, 0.2);
    EXPECT_EQ(cc.kappa, 0.3);
  }
}

TEST(VantorCopyCC, CopiesEveryFieldAfterTheSizeAndKeepsTheDestinationSize) {
  const TVantorMathCameraCalibration source = MakeCamera(0.07, 0.1, 0.2, 0.3);
  // Stands for a caller whose record has grown: the camera comes first and a newer field follows
  // it. The copy has to stop at the size of the source, so extra keeps its 5.0 although cbSize
  // says the destination could take more.
  struct Wider {
    TVantorMathCameraCalibration cc;
    double extra;
  } wide{};
  wide.cc.cbSize = sizeof(wide);
  wide.extra = 5.0;
  ASSERT_EQ(VantorCopyCC(&source, &wide.cc), kOk);
  EXPECT_EQ(wide.cc.cbSize, sizeof(wide));
  EXPECT_EQ(wide.cc.valid, 1u);
  EXPECT_EQ(wide.cc.focalDist, 0.07);
  EXPECT_EQ(wide.cc.kappa, 0.3);
  EXPECT_EQ(wide.cc.mtx[1][2], source.mtx[1][2]);
  EXPECT_EQ(wide.extra, 5.0);

  struct Case {
    const char* name;
    uint32_t sourceSize;
    uint32_t destinationSize;
  };
  const uint32_t size = sizeof(TVantorMathCameraCalibration);
  // The first row claims a source 8 bytes shorter than the record, the second a source 8 bytes
  // longer than its destination. In the second row those 8 bytes do not exist behind the local
  // record, so the sizes must be judged before anything is read.
  for (const Case& c : {Case{"ShortSource", size - 8, size}, Case{"DestinationSmallerThanSource", size + 8, size}}) {
    SCOPED_TRACE(c.name);
    // The destination starts zeroed, so a focal distance and a valid flag that are still 0
    // afterwards show that a refused copy wrote neither of them.
    TVantorMathCameraCalibration from = source, to{};
    from.cbSize = c.sourceSize;
    to.cbSize = c.destinationSize;
    EXPECT_EQ(VantorCopyCC(&from, &to), kInvalidArg);
    EXPECT_EQ(to.focalDist, 0.0);
    EXPECT_EQ(to.valid, 0u);
  }
  EXPECT_EQ(VantorCopyCC(nullptr, &wide.cc), kInvalidArg);
  EXPECT_EQ(VantorCopyCC(&source, nullptr), kInvalidArg);
}

// -- Point conversions --------------------------------------------------------------------------

TEST(VantorPhoto2Rectified, IsTheFacadeScaledToTheFocalDistance) {
  const Testing::TFacade& facade = Facade();
  const TVantorMathCameraCalibration cc = MakeCamera(facade.kFocal, facade.omega, facade.fi, facade.kappa);
  // By similar triangles a facade point x metres from the origin lies x * focal / distance from it
  // on the parallel plane at the focal distance. The conversion therefore yields the facade's true
  // shape at this one scale, the same for both axes.
  const double scale = facade.kFocal / facade.kDistance;
  for (const double x : {-3.0, 0.0, 2.5})
    for (const double y : {-2.0, 0.5, 1.7}) {
      const T_POINT2D photo = facade.Photo(x, y);
      T_POINT2D plane;
      ASSERT_EQ(VantorPhoto2Rectified(&photo, &plane, &cc), kOk);
      EXPECT_NEAR(plane.x, x * scale, 1e-15);
      EXPECT_NEAR(plane.y, y * scale, 1e-15);
      T_POINT2D back;
      ASSERT_EQ(VantorRectified2Photo(&plane, &back, &cc), kOk);
      EXPECT_NEAR(back.x, photo.x, 1e-15);
      EXPECT_NEAR(back.y, photo.y, 1e-15);
    }
}

TEST(VantorPhoto2Rectified, RoundTripsThroughAnyOrthonormalMatrix) {
  std::mt19937 random(3);
  // With a focal distance of 0.01 a coordinate of 0.02 is a ray of slope 2, about 63 degrees, and
  // a tilt of up to 0.6 radians comes on top. Some points thus land far out on the plane, and the
  // round trip is held to 1e-12 where the gentler facade test asks for 1e-15.
  std::uniform_real_distribution<double> angle(-0.6, 0.6), coordinate(-0.02, 0.02), focal(0.01, 0.2);
  for (int i = 0; i < 200; ++i) {
    // C++ does not fix the order in which function arguments are evaluated, so the same seed can
    // give other cameras under another compiler. The test may rely on the ranges of the draws but
    // not on particular values.
    const TVantorMathCameraCalibration cc = MakeCamera(focal(random), angle(random), angle(random), angle(random));
    const T_POINT2D photo{coordinate(random), coordinate(random)};
    T_POINT2D plane, back;
    ASSERT_EQ(VantorPhoto2Rectified(&photo, &plane, &cc), kOk);
    ASSERT_EQ(VantorRectified2Photo(&plane, &back, &cc), kOk);
    EXPECT_NEAR(back.x, photo.x, 1e-12);
    EXPECT_NEAR(back.y, photo.y, 1e-12);
  }
}

TEST(VantorPhoto2AbsTanDir, IsTheSameMapOnTangents) {
  const TVantorMathCameraCalibration cc = MakeCamera(0.04, 0.2, -0.3, 0.1);
  const T_POINT2D photo{0.003, -0.007};
  T_POINT2D plane, tangent, back;
  VantorPhoto2Rectified(&photo, &plane, &cc);
  // A tangent is the coordinate divided by minus the focal distance: 0.003 / 0.04 gives -0.075 for
  // x, and -0.007 / 0.04 gives 0.175 for y. The rectified point is brought to tangents with the
  // same sign and divisor below, so both routes can be compared directly.
  const T_POINT2D scaled{-photo.x / cc.focalDist, -photo.y / cc.focalDist};
  ASSERT_EQ(VantorPhoto2AbsTanDir(&scaled, &tangent, &cc), kOk);
  EXPECT_NEAR(tangent.x, -plane.x / cc.focalDist, 1e-14);
  EXPECT_NEAR(tangent.y, -plane.y / cc.focalDist, 1e-14);
  ASSERT_EQ(VantorAbs2PhotoTanDir(&tangent, &back, &cc), kOk);
  EXPECT_NEAR(back.x, scaled.x, 1e-14);
  EXPECT_NEAR(back.y, scaled.y, 1e-14);
}

TEST(VantorPhoto2Rectified, VanishingLineGivesNoFinitePointButSucceeds) {
  // Turned exactly a quarter about y, the plane's vanishing line is the photo's centre column.
  TVantorMathCameraCalibration cc = MakeCamera(0.05, 0.0, 0.0, 0.0);
  // The matrix is written out because a cosine computed from pi / 2 is about 6e-17 and not 0; the
  // ray would then miss being parallel to the plane by a hair and give a huge but finite point.
  const double quarterTurn[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
  std::copy(&quarterTurn[0][0], &quarterTurn[0][0] + 9, &cc.mtx[0][0]);
  const T_POINT2D photo{0.0, 0.01};
  T_POINT2D plane;
  EXPECT_EQ(VantorPhoto2Rectified(&photo, &plane, &cc), kOk);
  // One coordinate that is infinite or NaN is enough to pass. Since the conversion still answers
  // kOk here, callers that may meet the vanishing line have to test the coordinates themselves.
  EXPECT_FALSE(std::isfinite(plane.x) && std::isfinite(plane.y));
}

TEST(VantorPhoto2Rectified, ShortRecordOrNullAnswersInvalidArg) {
  using Conversion = int32_t (*)(const T_POINT2D*, T_POINT2D*, const TVantorMathCameraCalibration*);
  TVantorMathCameraCalibration shortRecord = MakeCamera(0.05, 0, 0, 0);
  shortRecord.cbSize = sizeof(shortRecord) - 1;
  const TVantorMathCameraCalibration good = MakeCamera(0.05, 0, 0, 0);
  // The four conversions share one signature, so a single loop holds them to the same contract.
  // The 7 preset in the output shows that none of the refusals wrote to its x.
  for (const Conversion convert : {&VantorPhoto2Rectified, &VantorRectified2Photo, &VantorPhoto2AbsTanDir, &VantorAbs2PhotoTanDir}) {
    const T_POINT2D in{1, 2};
    T_POINT2D out{7, 7};
    EXPECT_EQ(convert(&in, &out, &shortRecord), kInvalidArg);
    EXPECT_EQ(convert(&in, &out, nullptr), kInvalidArg);
    EXPECT_EQ(convert(nullptr, &out, &good), kInvalidArg);
    EXPECT_EQ(convert(&in, nullptr, &good), kInvalidArg);
    EXPECT_EQ(out.x, 7.0);
  }
}

// -- Error sum ----------------------------------------------------------------------------------

// Four segments on the plane of an identity camera (photo = plane), each with its target.
struct TErrorCase {
  const char* name;
  T_POINT2D a, b;
  // Direction the segment should have on the plane, in radians from the y axis towards the x axis:
  // 0 is along y, pi / 2 along x, and pi / 4 fits the segment from (0, 0) to (d, d).
  double target;
  double deviation; // expected, radians
};

TEST(VantorCalcCadentiErrorSum, MeasuresTheDeviationWhateverTheSense) {
  const double d = 0.01;
  // A segment has no sense of direction, so the reversed rows expect the same deviation as the
  // forward ones. SlightlyTiltedIsMeasured deviates by atan(5e-7 / 0.01), about 5e-5 radians,
  // which makes an error of 5e-9: far above the tolerance of 1e-12, so treating the segment as
  // flat would fail. AlmostFlat deviates by 5e-13, whose square vanishes beside that tolerance.
  const TErrorCase cases[] = {
      {"AlongYTargetY", {0, 0}, {0, d}, 0.0, 0.0},
      {"AlongYReversed", {0, d}, {0, 0}, 0.0, 0.0},
      {"AlongXTargetX", {0, 0}, {d, 0}, kPi / 2, 0.0},
      {"AlongXReversed", {d, 0}, {0, 0}, kPi / 2, 0.0},
      {"AlongXTargetY", {0, 0}, {d, 0}, 0.0, kPi / 2},
      {"ThirtyDegreesFromY", {0, 0}, {d * std::sin(kPi / 6), d * std::cos(kPi / 6)}, 0.0, kPi / 6},
      {"ThirtyDegreesReversed", {d * std::sin(kPi / 6), d * std::cos(kPi / 6)}, {0, 0}, 0.0, kPi / 6},
      {"AlmostFlatUsesTheQuarterTurn", {0, 0}, {d, 5e-15}, kPi / 2, 0.0},
      // A dead zone of 1e-6 plane units once took this segment for flat: two cameras scored 0 on it.
      {"SlightlyTiltedIsMeasured", {0, 0}, {d, 5e-7}, kPi / 2, std::atan(5e-7 / d)},
      {"OtherTarget", {0, 0}, {d, d}, kPi / 4, 0.0},
      {"OtherTargetReversedSegment", {d, d}, {0, 0}, kPi / 4 + kPi, 0.0},
  };
  const TVantorMathCameraCalibration cc = MakeCamera(0.05, 0, 0, 0);
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TVantorMathCadente> segments(4);
    for (TVantorMathCadente& s : segments) {
      s.cbSize = sizeof(s);
      s.p1 = c.a, s.p2 = c.b, s.targetAngle = c.target, s.weight = 2.0;
    }
    auto pointers = Testing::Pointers(segments);
    TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    double error = -5;
    ASSERT_EQ(VantorCalcCadentiErrorSum(&p, &cc, &error), kOk);
    // Four equal segments of weight 2 would add up to 8 times the squared deviation; the expected
    // factor of 2 means that the weighted sum is divided by the number of segments but not by
    // their weights. For thirty degrees this is 2 * 0.5236^2, about 0.548.
    EXPECT_NEAR(error, 2.0 * c.deviation * c.deviation, 1e-12);
    EXPECT_NEAR(segments[0].r2.x, c.b.x, 1e-15); // identity camera: the plane is the photo
    EXPECT_NEAR(segments[0].r2.y, c.b.y, 1e-15);
  }
}

TEST(VantorCalcCadentiErrorSum, RefusesWhatItCannotJudge) {
  std::vector<TVantorMathCadente> segments(4);
  for (TVantorMathCadente& s : segments) s = TVantorMathCadente{sizeof(s), {0, 0}, {0, 1}, {}, {}, 0, 1};
  const TVantorMathCameraCalibration cc = MakeCamera(0.05, 0, 0, 0);
  struct Case {
    const char* name;
    void (*spoil)(TVantorMathRectifCalcParms&, TVantorMathCameraCalibration&);
  };
  const Case cases[] = {
      {"ThreeSegments", [](TVantorMathRectifCalcParms& p, TVantorMathCameraCalibration&) { p.cadentiCount = 3; }},
      {"ShortParameters", [](TVantorMathRectifCalcParms& p, TVantorMathCameraCalibration&) { --p.cbSize; }},
      {"ShortCamera", [](TVantorMathRectifCalcParms&, TVantorMathCameraCalibration& c) { --c.cbSize; }},
      {"NullSegmentArray", [](TVantorMathRectifCalcParms& p, TVantorMathCameraCalibration&) { p.cadenti = nullptr; }},
      {"NullSegment", [](TVantorMathRectifCalcParms& p, TVantorMathCameraCalibration&) { p.cadenti[2] = nullptr; }},
      {"ShortSegment", [](TVantorMathRectifCalcParms& p, TVantorMathCameraCalibration&) { p.cadenti[1]->cbSize = 80; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer array is rebuilt for each case because NullSegment writes a null into it through
    // p.cadenti; a shared array would carry that null into the next case.
    auto pointers = Testing::Pointers(segments);
    TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
    TVantorMathCameraCalibration camera = cc;
    c.spoil(p, camera);
    double error = 5.0;
    EXPECT_EQ(VantorCalcCadentiErrorSum(&p, &camera, &error), kInvalidArg);
    EXPECT_EQ(error, 5.0);
    // ShortSegment changes the segment itself, which outlives the round, so its size is put back
    // here. Without this, later calls would be refused for the wrong reason.
    segments[1].cbSize = sizeof(TVantorMathCadente);
  }
  auto pointers = Testing::Pointers(segments);
  TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  EXPECT_EQ(VantorCalcCadentiErrorSum(&p, &cc, nullptr), kInvalidArg);
}

// -- Grid search --------------------------------------------------------------------------------

TEST(VantorCalcOmFiKaFromCadentiOld, FindsTheFacadeCameraWithDefaultParameters) {
  const Testing::TFacade& facade = Facade();
  std::vector<TVantorMathCadente> segments = facade.Segments();
  auto pointers = Testing::Pointers(segments);
  TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  ASSERT_EQ(VantorCalcOmFiKaFromCadentiOld(&p), kOk);
  EXPECT_EQ(p.result.valid, 1u);
  EXPECT_NEAR(p.result.focalDist / facade.kFocal, 1.0, 1e-3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p.result.mtx[r][c], facade.cameraFromFacade(r, c), 5e-4) << r << c;
}

// The four edges of a 6 m x 4 m facade seen from 8 m by a camera of focal length 1400 pixels at
// 96 dpi, turned 8, -25 and -3 degrees. The error of these exact segments lies in a long bent valley
// where the grid's narrowing alone once stopped 7 % off the focal distance, with a rectangle 1 % off
// its aspect.
TEST(VantorCalcOmFiKaFromCadentiOld, EndsOnTheExactCameraOfExactEdges) {
  const TVantorMathCameraCalibration truth = MakeCamera(1400 * 0.0254 / 96, 8 * kDegree, -25 * kDegree, -3 * kDegree);
  // The point (0, 0) of the photo is where the optical axis leaves it. Rectifying it gives the
  // spot where the axis meets the plane, and the rectangle is laid around that spot so that the
  // facade sits in the middle of the view.
  T_POINT2D centre{};
  const T_POINT2D axis{0, 0};
  ASSERT_EQ(VantorPhoto2Rectified(&axis, &centre, &truth), kOk);
  // The 8 m run along the tilted axis; the perpendicular distance to the facade is 8 * cos 8 * cos
  // 25, about 7.18 m. With a focal distance of 0.3704 m the width is 6 * 0.3704 / 7.18 = 0.3095
  // and the height two thirds of it.
  const double w = 0.30954, h = 0.20636; // the facade on the plane at the focal distance
  const T_POINT2D plane[4] = {{centre.x - w / 2, centre.y - h / 2}, {centre.x + w / 2, centre.y - h / 2},
                              {centre.x + w / 2, centre.y + h / 2}, {centre.x - w / 2, centre.y + h / 2}};
  T_POINT2D photo[4];
  for (int k = 0; k < 4; ++k) ASSERT_EQ(VantorRectified2Photo(&plane[k], &photo[k], &truth), kOk);
  std::vector<TVantorMathCadente> edges;
  // Corners are numbered round the rectangle from the one with the smallest x and y. Edges 0-3 and
  // 1-2 therefore run along y with target 0, and edges 0-1 and 3-2 along x with target pi / 2.
  for (const auto& [a, b, target] : {std::tuple{0, 3, 0.0}, {1, 2, 0.0}, {0, 1, kPi / 2}, {3, 2, kPi / 2}})
    edges.push_back({sizeof(TVantorMathCadente), photo[a], photo[b], {}, {}, target, 1.0});
  auto pointers = Testing::Pointers(edges);
  TVantorMathRectifCalcParms p = Testing::DefaultSearchParms(pointers);
  ASSERT_EQ(VantorCalcOmFiKaFromCadentiOld(&p), kOk);
  EXPECT_NEAR(p.result.focalDist / truth.focalDist, 1.0, 1e-5);
  EXPECT_NEAR(p.result.omega, truth.omega, 1e-5);
  EXPECT_NEAR(p.result.fi, truth.fi, 1e-5);
  EXPECT_NEAR(p.result.kappa, truth.kappa, 1e-5);
  double error = 1.0;
  ASSERT_EQ(VantorCalcCadentiErrorSum(&p, &p.result, &error), kOk);
  // With weights of 1 the error is a mean square, so 1e-16 stands for an RMS deviation under 1e-8
  // radians. Starting error at 1 keeps an unwritten output from passing.
  EXPECT_LT(error, 1e-16);
}

// The facade's segments with the default parameters, changed by `change`.
struct TSearch {
  // The order of the members matters: they are initialised as declared, pointers holds the
  // addresses of the segments and parms refers to the array inside pointers. A copied TSearch
  // would still point into the original, so each test builds its own.
  std::vector<TVantorMathCadente> segments = Facade().Segments();
  std::vector<TVantorMathCadente*> pointers = Testing::Pointers(segments);
  TVantorMathRectifCalcParms parms = Testing::DefaultSearchParms(pointers);
};

TEST(VantorCalcOmFiKaFromCadentiOld, NeverConvergesWithinFiftyOneCycles) {
  // 1 and 51 are the ends of the failing range, and the 52 below is the first count that may
  // converge. Presetting valid to 1 shows that the search clears it and does not merely leave it
  // alone.
  for (const uint32_t cycles : {1u, 51u}) {
    SCOPED_TRACE(cycles);
    TSearch s;
    s.parms.cycles = cycles;
    s.parms.result.valid = 1;
    EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kFailed);
    EXPECT_EQ(s.parms.result.valid, 0u);
    EXPECT_GT(s.parms.result.focalDist, 0.0); // the best point of the last cycle
  }
  TSearch s;
  s.parms.cycles = 52;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kOk);
  EXPECT_EQ(s.parms.result.valid, 1u);
}

TEST(VantorCalcOmFiKaFromCadentiOld, FixedFocalDistanceSearchesTheAnglesOnly) {
  TSearch s;
  // Equal bounds with a step of 0 make the focal window a single value. The result is compared
  // exactly, since that value has to pass through the search unchanged.
  s.parms.focalMin = s.parms.focalMax = Testing::TFacade::kFocal;
  s.parms.focalStep = 0.0;
  ASSERT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kOk);
  EXPECT_EQ(s.parms.result.focalDist, Testing::TFacade::kFocal);
  EXPECT_NEAR(s.parms.result.omega, Facade().omega, 1e-4);
  EXPECT_NEAR(s.parms.result.fi, Facade().fi, 1e-4);
  EXPECT_NEAR(s.parms.result.kappa, Facade().kappa, 1e-4);
}

TEST(VantorCalcOmFiKaFromCadentiOld, FewerThanFourSegmentsStopAtTheFirstPoint) {
  for (const uint32_t count : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(count);
    TSearch s;
    s.parms.cadentiCount = count;
    s.parms.result.valid = 1;
    EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kInvalidArg);
    // Counts 0 and 1 fail the check of the parameters, which leaves the preset valid flag at 1.
    // Counts 2 and 3 get past it, so the search has already cleared the flag when the error sum
    // refuses fewer than four segments.
    EXPECT_EQ(s.parms.result.valid, count < 2 ? 1u : 0u); // the record is refused before anything
  }
}

TEST(VantorCalcOmFiKaFromCadentiOld, ShortResultRecordEndsWithInvalidArgAtTheLastStep) {
  TSearch s;
  // The size of the result is not judged with the other parameters but after the search has run.
  // The focal distance found is then already in the record, and the cleared valid flag is what
  // tells the caller not to use it.
  s.parms.result.cbSize = sizeof(TVantorMathCameraCalibration) - 8;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kInvalidArg);
  EXPECT_NEAR(s.parms.result.focalDist / Testing::TFacade::kFocal, 1.0, 1e-3); // the search itself ran
  EXPECT_EQ(s.parms.result.valid, 0u);
}

// Parameters that would make the search run forever, never end a loop, or blow its grid up.
TEST(VantorCalcOmFiKaFromCadentiOld, RefusesParametersThatCannotEnd) {
  struct Case {
    const char* name;
    void (*spoil)(TVantorMathRectifCalcParms&);
  };
  // Each case spoils one field of otherwise good defaults. NaN needs rows of its own because it
  // compares false with everything, so a plain test for a negative value lets it pass. For
  // GridOfBillions, a range of just 1 radian at a step of 0.001 gives a thousand values per angle
  // and a billion for the three angles, before the focal distance is counted.
  const Case cases[] = {
      {"ShortRecord", [](TVantorMathRectifCalcParms& p) { --p.cbSize; }},
      {"NullSegments", [](TVantorMathRectifCalcParms& p) { p.cadenti = nullptr; }},
      {"NegativeFocalStep", [](TVantorMathRectifCalcParms& p) { p.focalStep = -0.1; }},
      {"NegativeAngleStep", [](TVantorMathRectifCalcParms& p) { p.angleStep = -0.1; }},
      {"NaNAngleStep", [](TVantorMathRectifCalcParms& p) { p.angleStep = kNaN; }},
      {"InfiniteFocalStep", [](TVantorMathRectifCalcParms& p) { p.focalStep = kInf; }},
      {"NegativeFocalTolerance", [](TVantorMathRectifCalcParms& p) { p.focalTol = -1e-5; }},
      {"NaNAngleTolerance", [](TVantorMathRectifCalcParms& p) { p.angleTol = kNaN; }},
      {"NegativeRange", [](TVantorMathRectifCalcParms& p) { p.kappaRange = -0.5; }},
      {"InfiniteRange", [](TVantorMathRectifCalcParms& p) { p.omegaRange = kInf; }},
      {"NaNFocalBound", [](TVantorMathRectifCalcParms& p) { p.focalMax = kNaN; }},
      {"InfiniteFocalBound", [](TVantorMathRectifCalcParms& p) { p.focalMin = -kInf; }},
      {"NegativeWindowFactor", [](TVantorMathRectifCalcParms& p) { p.windowFactor = -1.4; }},
      {"ZeroStepDivisor", [](TVantorMathRectifCalcParms& p) { p.stepDivisor = 0.0; }},
      {"NegativeStepDivisor", [](TVantorMathRectifCalcParms& p) { p.stepDivisor = -1.5; }},
      {"GridOfBillions", [](TVantorMathRectifCalcParms& p) { p.angleStep = 1e-3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSearch s;
    c.spoil(s.parms);
    s.parms.result.valid = 1;
    s.parms.result.focalDist = 7.0;
    EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kInvalidArg);
    EXPECT_EQ(s.parms.result.focalDist, 7.0); // refused before the first cycle
  }
}

// A step too small to move its value would keep a plain loop at one point for ever; the pass ends.
TEST(VantorCalcOmFiKaFromCadentiOld, StepTooSmallToMoveEndsThePass) {
  TSearch s;
  s.parms.focalMin = s.parms.focalMax = Testing::TFacade::kFocal;
  // Doubles near 0.05 lie about 7e-18 apart, so adding 1e-30 leaves such a focal distance exactly
  // as it was. The step is nevertheless positive and finite and therefore passes the check of the
  // parameters.
  s.parms.focalStep = 1e-30;
  s.parms.cycles = 60;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kOk);
  EXPECT_EQ(s.parms.result.focalDist, Testing::TFacade::kFocal);
}

TEST(VantorCalcOmFiKaFromCadentiOld, NoFiniteErrorAnswersFailed) {
  // Such a weight makes the error NaN or infinite at the points of the grid, so none can become
  // the best. Weights are not part of the parameter check, hence kFailed and not kInvalidArg.
  for (const double weight : {kNaN, kInf}) {
    SCOPED_TRACE(weight);
    TSearch s;
    for (TVantorMathCadente& segment : s.segments) segment.weight = weight;
    EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kFailed);
    EXPECT_EQ(s.parms.result.valid, 0u);
  }
  TSearch empty; // a focal window without a single point
  // Both bounds are finite, so they are accepted one by one; the minimum above the maximum leaves
  // the focal loop without a value to try.
  empty.parms.focalMin = 0.5, empty.parms.focalMax = 0.4;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&empty.parms), kFailed);
}

// Zero steps or tolerances take the log of 0 or of 0 / 0 in the cycle count; the search still ends.
TEST(VantorCalcOmFiKaFromCadentiOld, ZeroToleranceStillEnds) {
  TSearch s;
  s.parms.focalMin = s.parms.focalMax = Testing::TFacade::kFocal;
  s.parms.focalStep = 0.0;
  s.parms.focalTol = 0.0;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiOld(&s.parms), kOk);
  EXPECT_NEAR(s.parms.result.kappa, Facade().kappa, 1e-4);
}

// -- Least-squares fit --------------------------------------------------------------------------

TEST(VantorCalcOmFiKaFromCadentiNew, RefusesWhatTheGridSearchRefuses) {
  TSearch s;
  s.parms.cadentiCount = 1;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiNew(&s.parms), kInvalidArg);
  TSearch shortRecord;
  --shortRecord.parms.cbSize;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiNew(&shortRecord.parms), kInvalidArg);
  TSearch nullSegment;
  // Clearing an entry of the vector reaches the search because parms refers to this same array.
  nullSegment.pointers[3] = nullptr;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiNew(&nullSegment.parms), kInvalidArg);
}

TEST(VantorCalcOmFiKaFromCadentiNew, WithoutHorizontalSegmentsTheSystemIsSingular) {
  TSearch s;
  // Cutting the count to 4 works because the facade lists its vertical segments first. Lines of
  // one direction say nothing about a turn around that direction, so one unknown stays without an
  // equation and the solver has no unique answer.
  s.parms.cadentiCount = 4; // the four vertical segments only
  s.parms.result.valid = 1;
  EXPECT_EQ(VantorCalcOmFiKaFromCadentiNew(&s.parms), kFailed);
  EXPECT_EQ(s.parms.result.valid, 0u);
}

// How well the fit does on real data is not settled; what it answers is.
TEST(VantorCalcOmFiKaFromCadentiNew, AnswersWithAResultThatMatchesTheAnswer) {
  TSearch s;
  const int32_t code = VantorCalcOmFiKaFromCadentiNew(&s.parms);
  ASSERT_TRUE(code == kOk || code == kFailed) << ResultName(code);
  if (code == kOk) {
    EXPECT_EQ(s.parms.result.valid, 1u);
    // The focal distance must be exactly this value in an answered fit, while the angles need only
    // be finite: this test makes no claim about their accuracy.
    EXPECT_EQ(s.parms.result.focalDist, 0.05);
    EXPECT_TRUE(std::isfinite(s.parms.result.omega) && std::isfinite(s.parms.result.fi) && std::isfinite(s.parms.result.kappa));
  } else {
    EXPECT_EQ(s.parms.result.valid, 0u);
  }
}

// The matrices of an iteration run out of memory: the fit answers (no exception leaves it), out of
// memory while it builds them, failed when the solver meets it (the solver answers null either way).
TEST(VantorCalcOmFiKaFromCadentiNew, MemoryRunningOutInAnIterationAnswers) {
  for (uint32_t n = 1; n <= 45; ++n) { // the allocations of the first iteration
    SCOPED_TRACE(n);
    // The search data is built before the failure is armed, so its own allocations do not count
    // towards n.
    TSearch s;
    FailNthAllocation(n);
    const int32_t code = VantorCalcOmFiKaFromCadentiNew(&s.parms);
    // Passing 0 disarms the failure before the checks below, whose messages may allocate memory
    // themselves.
    FailNthAllocation(0);
    EXPECT_TRUE(code == kOutOfMemory || code == kFailed) << ResultName(code);
    // The very first allocation belongs to building the matrices and not to the solver, so here
    // the answer is pinned to out of memory; for later ones either code is accepted.
    if (n == 1) {
      EXPECT_EQ(code, kOutOfMemory);
    }
    EXPECT_EQ(s.parms.result.valid, 0u);
  }
}

} // namespace
} // namespace VantorLib
