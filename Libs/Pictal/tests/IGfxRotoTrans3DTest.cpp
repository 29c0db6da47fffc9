// The 3D roto-translation: the similarity fit against Umeyama's closed form (Eigen), the affine fit
// against QR least squares, and the saved coefficients with their stored bytes.
#include "Pictal/IGfxRotoTrans3DImp.h"

#include "Fundal/testing/EigenSolvers.h"
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "PictalFixtures.h"

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT3D;

using TransformPtr = Fundal::TOwnedPtr<IGfxRotoTrans3DImp>;
using Map3D = std::function<Eigen::Vector3d(const Eigen::Vector3d&)>;

// Converts from Eigen's vector to the library's point, keeping the axis order.
T_POINT3D P(const Eigen::Vector3d& v) { return {v.x(), v.y(), v.z()}; }

// A transform of `mode` holding first -> map(first).
TransformPtr MakeFitted(int32_t mode, const std::vector<Eigen::Vector3d>& firsts, const Map3D& map) {
  TransformPtr t(new IGfxRotoTrans3DImp());
  // Option 0 selects the model: 0 is the similarity and 1 the affine map. Compute is left to the
  // caller, so the same helper also serves the tests in which fitting must fail.
  EXPECT_EQ(t->SetOption(0, mode), kOk);
  for (const Eigen::Vector3d& f : firsts) {
    const T_POINT3D a = P(f), b = P(map(f));
    EXPECT_EQ(t->AddRefPoint2(&a, &b, nullptr, nullptr), kOk);
  }
  return t;
}

std::vector<Eigen::Vector3d> RandomPoints3D(std::mt19937& rng, int n, double range, bool planar = false) {
  std::uniform_real_distribution<double> coord(-range, range);
  std::vector<Eigen::Vector3d> points(n);
  // A planar point gets z = 0 and draws two numbers instead of three, so the flag also changes
  // what later draws from the same generator return.
  for (auto& p : points) p = {coord(rng), coord(rng), planar ? 0.0 : coord(rng)};
  return points;
}

// The tolerance is absolute near zero and relative for large values: at 1e-9, an expected 40
// allows 4.1e-8.
void ExpectNear(const T_POINT3D& actual, const Eigen::Vector3d& expected, double tolerance) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR((&actual.x)[i], expected[i], tolerance * (1 + std::abs(expected[i]))) << "axis " << i;
}

// Checks both directions on ten points that lie off the z = 0 plane, so a fit made from planar
// points is also tested along its third axis. The generator is local, which leaves the caller's
// random sequence untouched.
void ExpectMaps(IGfxRotoTrans3D& t, const Map3D& forward, const Map3D& inverse, double tolerance) {
  std::mt19937 rng(4);
  for (const Eigen::Vector3d& p : RandomPoints3D(rng, 10, 40)) {
    const T_POINT3D in = P(p);
    T_POINT3D out{};
    EXPECT_EQ(t.ApplyRotoTrans(&in, &out), kOk);
    ExpectNear(out, forward(p), tolerance);
    // The inverse is applied to the original point, not to the result above, so matching errors in
    // the two directions cannot cancel.
    EXPECT_EQ(t.ApplyRotoTransInv(&in, &out), kOk);
    ExpectNear(out, inverse(p), tolerance);
  }
}

// The similarity first = t + s * rotation * second, both ways.
struct Similarity {
  Eigen::Matrix3d rotation;
  double scale;
  Eigen::Vector3d translation;

  // Maps second to first, the reverse of what ApplyRotoTrans does. Tests therefore pair
  // ApplyRotoTrans with SecondOf and ApplyRotoTransInv with this method.
  Eigen::Vector3d FirstOf(const Eigen::Vector3d& second) const { return translation + scale * rotation * second; }
  Eigen::Vector3d SecondOf(const Eigen::Vector3d& first) const {
    // The transpose of a rotation is its inverse, so no matrix has to be inverted. The scale must
    // not be zero.
    return rotation.transpose() * (first - translation) / scale;
  }
};

// Any turn about z with tilts about x and y of up to half a radian, as between a rectified
// image's plane (the first points, z = 0) and the world: the fit estimates only the turn about z
// before it iterates.
Similarity RandomSimilarity(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1, 1);
  const Eigen::Matrix3d rotation = (Eigen::AngleAxisd(3.1 * u(rng), Eigen::Vector3d::UnitZ()) *
                                    Eigen::AngleAxisd(0.5 * u(rng), Eigen::Vector3d::UnitY()) *
                                    Eigen::AngleAxisd(0.5 * u(rng), Eigen::Vector3d::UnitX()))
                                       .toRotationMatrix();
  // The scale lies between 0.5 and 2.5, so the division in SecondOf is well defined.
  return {rotation, 1.5 + u(rng), {100 * u(rng), 100 * u(rng), 10 * u(rng)}};
}

// The size has to be filled in before the call, because a record with another size is refused.
// Passing a different expected answer lets a test check that saving fails.
GfxRotoTrans3DStreamableCoeffs Saved(IGfxRotoTrans3D& t, int32_t expected = kOk) {
  GfxRotoTrans3DStreamableCoeffs rec;
  std::memset(&rec, 0, sizeof rec);
  rec.size = sizeof rec;
  EXPECT_EQ(t.GetStreamableCoeffs(&rec), expected);
  return rec;
}

// -- Similarity ----------------------------------------------------------------------------

TEST(IGfxRotoTrans3DMonoscale, APureTranslationNeedsOnePass) {
  // Wrapping the sum in Eigen::Vector3d evaluates it at once. Without this the lambda would return
  // an unevaluated expression that refers to temporaries already destroyed.
  const Map3D shift = [](const Eigen::Vector3d& p) { return Eigen::Vector3d(p + Eigen::Vector3d(-4, 2.5, 8)); };
  TransformPtr t = MakeFitted(0, {{0, 0, 0}, {2, 0, 1}, {0.5, 3, -2}, {4, 4, 4}}, shift);
  ASSERT_EQ(t->Compute(), kOk);
  EXPECT_EQ(t->CheckRotoTransValid(), kOk);
  // Expected result: 1 - 4 = -3, 2 + 2.5 = 4.5 and 3 + 8 = 11.
  const T_POINT3D in{1, 2, 3};
  T_POINT3D out{};
  ASSERT_EQ(t->ApplyRotoTrans(&in, &out), kOk);
  EXPECT_EQ(out.x, -3.0); // rotation, scale and translation come out exact
  EXPECT_EQ(out.y, 4.5);
  EXPECT_EQ(out.z, 11.0);
  // The 9s show that the zeros are really written. Either output may be null as long as the other
  // is given.
  T_POINT3D direct{9, 9, 9};
  EXPECT_EQ(t->GetRTErrors(&direct, nullptr), kOk); // the similarity reports no errors
  EXPECT_EQ(direct.x, 0.0);
}

// The first points lie in the plane z = 0 and the second points are computed from them without
// noise, so the fit has to reproduce the known similarity up to rounding, in both directions.
TEST(IGfxRotoTrans3DMonoscale, RecoversASimilarityExactly) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    const Similarity truth = RandomSimilarity(rng);
    TransformPtr t =
        MakeFitted(0, RandomPoints3D(rng, 6, 50, /*planar=*/true), [&](const Eigen::Vector3d& f) { return truth.SecondOf(f); });
    ASSERT_EQ(t->Compute(), kOk);
    ExpectMaps(*t, [&](const Eigen::Vector3d& p) { return truth.SecondOf(p); },
               [&](const Eigen::Vector3d& p) { return truth.FirstOf(p); }, 1e-9);
  }
}

TEST(IGfxRotoTrans3DMonoscale, NoisyFitsAgreeWithUmeyama) {
  std::mt19937 rng(32);
  std::normal_distribution<double> noise(0, 0.02);
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    const Similarity truth = RandomSimilarity(rng);
    const std::vector<Eigen::Vector3d> firsts = RandomPoints3D(rng, 8, 30, /*planar=*/true);
    // The seconds are the source and the firsts the target, because the fit minimises the error of
    // first = t + s * R * second. With noisy points, swapping them would measure the error in the
    // other system and give a different optimum.
    Eigen::Matrix3Xd src(3, firsts.size()), dst(3, firsts.size());
    TransformPtr t(new IGfxRotoTrans3DImp());
    for (size_t k = 0; k < firsts.size(); ++k) {
      const Eigen::Vector3d second = truth.SecondOf(firsts[k]) + Eigen::Vector3d(noise(rng), noise(rng), noise(rng));
      src.col(k) = second;
      dst.col(k) = firsts[k];
      const T_POINT3D a = P(firsts[k]), b = P(second);
      t->AddRefPoint2(&a, &b, "p", nullptr);
    }
    ASSERT_EQ(t->Compute(), kOk);
    const Eigen::Matrix4d umeyama = Eigen::umeyama(src, dst, true);
    // The upper block is s * R and det R = 1, so its determinant is s cubed: a scale of 2 gives 8,
    // and the cube root returns 2. Dividing the block by s then leaves the pure rotation that
    // SecondOf needs.
    const double scale = std::cbrt(umeyama.topLeftCorner<3, 3>().determinant());
    const Similarity best{umeyama.topLeftCorner<3, 3>() / scale, scale, umeyama.topRightCorner<3, 1>()};
    // Both directions are compared with one similarity, since this model's inverse is the exact
    // inverse of its direct map. The affine model fits each direction separately.
    ExpectMaps(*t, [&](const Eigen::Vector3d& p) { return best.SecondOf(p); },
               [&](const Eigen::Vector3d& p) { return best.FirstOf(p); }, 1e-9);
  }
}

TEST(IGfxRotoTrans3DMonoscale, CoplanarPointsFitButNotAffinely) {
  std::mt19937 rng(33);
  const Similarity truth = RandomSimilarity(rng);
  const std::vector<Eigen::Vector3d> firsts = RandomPoints3D(rng, 6, 20, /*planar=*/true);
  TransformPtr t = MakeFitted(0, firsts, [&](const Eigen::Vector3d& f) { return truth.SecondOf(f); });
  ASSERT_EQ(t->Compute(), kOk);
  ExpectMaps(*t, [&](const Eigen::Vector3d& p) { return truth.SecondOf(p); },
             [&](const Eigen::Vector3d& p) { return truth.FirstOf(p); }, 1e-9);
  Saved(*t, kFailed); // only the affine model is saved

  // Changing the model drops the computed result but keeps the reference points, so Compute can be
  // called again without adding them anew.
  EXPECT_EQ(t->SetOption(0, 1), kOk);
  EXPECT_EQ(t->CheckRotoTransValid(), kNo);
  uint32_t n = 0;
  t->GetNumRefPoints(&n);
  EXPECT_EQ(n, 6u);
  // Clears the modified mark so that the check at the end shows what the failed Compute does to
  // it.
  t->SetModified(0);
  // The first points all have z = 0, so nothing determines how an affine map treats z. The
  // similarity fits the same points because its rotation fixes the third axis.
  EXPECT_EQ(t->Compute(), kFailed);
  EXPECT_EQ(t->CheckRotoTransValid(), kNo);
  // This failure comes after the work has begun, and the transform counts as modified. A refusal
  // for too few points leaves the mark clear.
  EXPECT_EQ(t->CheckModified(), kOk);
}

// Two points are too few for either model, and Compute refuses them before it changes anything.
TEST(IGfxRotoTrans3DCompute, NeedsThreePointsAndAKnownModel) {
  for (const int32_t mode : {0, 1}) {
    TransformPtr t = MakeFitted(mode, {{0, 0, 0}, {1, 0, 0}}, [](const Eigen::Vector3d& p) { return p; });
    t->SetModified(0);
    EXPECT_EQ(t->Compute(), kFailed);
    EXPECT_EQ(t->CheckModified(), kNo);
  }
  // SetOption stores the unknown model 2 without complaint, and GetOption returns it; it is
  // Compute that refuses it. An unknown option id is refused at once.
  TransformPtr t = MakeFitted(2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, [](const Eigen::Vector3d& p) { return p; });
  EXPECT_EQ(t->Compute(), kFailed);
  int32_t mode = 0;
  EXPECT_EQ(t->GetOption(0, &mode), kOk);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(t->GetOption(1, &mode), kInvalidArg);
  EXPECT_EQ(t->SetOption(1, 0), kInvalidArg);
}

// -- Affine -----------------------------------------------------------------------------------

TEST(IGfxRotoTrans3DTriscale, RecoversAnAffineMapBothWays) {
  Eigen::Matrix3d a;
  // The determinant is -0.296875, so the map can be inverted for the check of the way back. Being
  // negative, it also mirrors, which a rotation with a positive scale cannot do.
  a << 1.5, 0.25, -0.5, 0.125, 2, 0.75, -1, 0.5, 0.5;
  const Eigen::Vector3d b(10, -20, 4);
  // The origin and one point on each axis are not coplanar, and with 4 * 3 = 12 equations they
  // already fix the 12 unknowns. The last two points are redundant and must agree with them.
  const std::vector<Eigen::Vector3d> firsts{{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {0, 0, 8}, {1, 1, 1}, {-2, 3, 0.5}};
  TransformPtr t = MakeFitted(1, firsts, [&](const Eigen::Vector3d& p) { return Eigen::Vector3d(a * p + b); });
  ASSERT_EQ(t->Compute(), kOk);
  ExpectMaps(*t, [&](const Eigen::Vector3d& p) { return Eigen::Vector3d(a * p + b); },
             [&](const Eigen::Vector3d& p) { return Eigen::Vector3d(a.inverse() * (p - b)); }, 1e-12);
  T_POINT3D direct{}, inverse{};
  EXPECT_EQ(t->GetRTErrors(&direct, &inverse), kOk);
  // The points fit without noise, so the errors in both directions are rounding alone.
  EXPECT_LT(std::max({direct.x, direct.y, direct.z, inverse.x, inverse.y, inverse.z}), 1e-13);
}

TEST(IGfxRotoTrans3DTriscale, NoisyFitsAgreeWithQrInEachDirection) {
  std::mt19937 rng(34);
  std::normal_distribution<double> noise(0, 0.05);
  Eigen::Matrix3d a;
  a << 0.9, 0.1, -0.3, 0.2, 1.1, 0.05, -0.1, 0.3, 0.8;
  std::vector<Eigen::Vector3d> firsts = RandomPoints3D(rng, 12, 20), seconds;
  // Adding 7 to the z noise gives the map a translation along that axis.
  for (const auto& f : firsts) seconds.push_back(a * f + Eigen::Vector3d(noise(rng), noise(rng), noise(rng) + 7));
  TransformPtr t(new IGfxRotoTrans3DImp());
  t->SetOption(0, 1);
  for (size_t k = 0; k < firsts.size(); ++k) {
    const T_POINT3D p = P(firsts[k]), q = P(seconds[k]);
    t->AddRefPoint2(&p, &q, nullptr, nullptr);
  }
  ASSERT_EQ(t->Compute(), kOk);
  // Least squares of [x y z 1] by QR, one direction at a time.
  const auto qr = [](const std::vector<Eigen::Vector3d>& from, const std::vector<Eigen::Vector3d>& to) {
    // Each point gives one row [x y z 1], and the constant column carries the translation. The
    // solution is a 4 by 3 matrix with one column for each target axis.
    Eigen::MatrixXd design(from.size(), 4), targets(from.size(), 3);
    for (size_t k = 0; k < from.size(); ++k) {
      design.row(k) << from[k].transpose(), 1;
      targets.row(k) = to[k].transpose();
    }
    const Eigen::MatrixXd x = design.householderQr().solve(targets);
    // The solution is captured by value because the returned map outlives this function call.
    return Map3D([x](const Eigen::Vector3d& p) {
      Eigen::RowVector4d row;
      row << p.transpose(), 1;
      return Eigen::Vector3d((row * x).transpose());
    });
  };
  // With noise, the least squares fit from seconds to firsts is not the matrix inverse of the
  // forward fit, so the inverse direction is compared with a fit of its own.
  ExpectMaps(*t, qr(firsts, seconds), qr(seconds, firsts), 1e-9);
}

// -- Saved coefficients -------------------------------------------------------------------

TEST(IGfxRotoTrans3DStreamableCoeffs, RestoredTransformsApplyBitForBit) {
  std::mt19937 rng(35);
  std::normal_distribution<double> noise(0, 0.1);
  TransformPtr t = MakeFitted(1, RandomPoints3D(rng, 9, 10), [&](const Eigen::Vector3d& p) {
    // The noise keeps the fit from being perfect, so the error values compared further down are
    // more than rounding.
    return Eigen::Vector3d(2 * p.y() + noise(rng), p.z() - p.x(), 3 * p.x() + 1);
  });
  ASSERT_EQ(t->Compute(), kOk);
  const GfxRotoTrans3DStreamableCoeffs rec = Saved(*t);
  EXPECT_EQ(rec.pointCount, 9u);
  EXPECT_EQ(rec.mode, 1);
  EXPECT_EQ(rec.coeffs[30], 0.0);
  uint8_t bytes[kGfxRotoTrans3DCoeffsStoredSize];
  // The record goes through its stored bytes and back, so the comparison covers writing and
  // reading as well as the restored transform.
  WriteRotoTrans3DCoeffs(rec, bytes);
  GfxRotoTrans3DStreamableCoeffs back{};
  ASSERT_EQ(ReadRotoTrans3DCoeffs(bytes, sizeof bytes, &back), kOk);
  TransformPtr restored(new IGfxRotoTrans3DImp());
  ASSERT_EQ(restored->InitFromStreamableCoeffs(&back), kOk);
  for (const Eigen::Vector3d& p : RandomPoints3D(rng, 10, 10)) {
    const T_POINT3D in = P(p);
    T_POINT3D a{}, b{};
    t->ApplyRotoTrans(&in, &a);
    restored->ApplyRotoTrans(&in, &b);
    // Comparing bytes is stricter than comparing values: it also tells 0.0 from -0.0.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    t->ApplyRotoTransInv(&in, &a);
    restored->ApplyRotoTransInv(&in, &b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  }
  T_POINT3D e1{}, e2{};
  restored->GetRTErrors(nullptr, &e1);
  t->GetRTErrors(nullptr, &e2);
  EXPECT_EQ(e1.z, e2.z);
  // The record carries the number of points but not the points themselves, so a restored transform
  // has none although pointCount is 9.
  uint32_t n = 9;
  restored->GetNumRefPoints(&n);
  EXPECT_EQ(n, 0u);
}

TEST(IGfxRotoTrans3DStreamableCoeffs, StoredBytesFollowTheFixedLayout) {
  GfxRotoTrans3DStreamableCoeffs rec;
  // Clears padding as well as fields, since the whole structs are compared byte by byte after
  // reading back.
  std::memset(&rec, 0, sizeof rec);
  rec.size = sizeof rec;
  rec.pointCount = 4;
  rec.mode = 1;
  rec.errors[5] = 0.5;
  rec.coeffs[0] = 1;
  rec.coeffs[29] = -2;
  // By hand: 324 = 0x144; 0.5 = 3FE0..., 1 = 3FF0..., -2 = C000..., little-endian.
  std::vector<uint8_t> expected = Testing::HandWrittenBytes(
      324, {{0, {0x44, 0x01}}, {8, {4}}, {12, {1}}, {16 + 5 * 8 + 6, {0xE0, 0x3F}}, {68 + 6, {0xF0, 0x3F}},
            {68 + 29 * 8 + 6, {0x00, 0xC0}}});
  // The 0xEE filling exposes bytes that the writer leaves out, because they would not read as
  // zero.
  std::vector<uint8_t> bytes(324, 0xEE);
  WriteRotoTrans3DCoeffs(rec, bytes.data());
  EXPECT_EQ(bytes, expected);
  GfxRotoTrans3DStreamableCoeffs back;
  std::memset(&back, 0, sizeof back);
  ASSERT_EQ(ReadRotoTrans3DCoeffs(expected.data(), expected.size(), &back), kOk);
  EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);
  // One byte short is enough for a refusal.
  EXPECT_EQ(ReadRotoTrans3DCoeffs(expected.data(), 323, &back), kFailed);
  // The size field now reads 0x134 = 308. The buffer is still 324 bytes long, so the refusal comes
  // from the stored size and not from the length.
  expected[0] = 0x34; // the 2D size
  EXPECT_EQ(ReadRotoTrans3DCoeffs(expected.data(), expected.size(), &back), kFailed);
}

TEST(IGfxRotoTrans3DStreamableCoeffs, InitAcceptsOnlyAffineRecordsOfVersionZero) {
  TransformPtr t = MakeFitted(0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, [](const Eigen::Vector3d& p) { return p; });
  GfxRotoTrans3DStreamableCoeffs rec{};
  rec.size = sizeof rec;
  rec.mode = 0;
  // A well-formed record of the wrong model answers kFailed, while a wrong version or size answers
  // kInvalidArg.
  EXPECT_EQ(t->InitFromStreamableCoeffs(&rec), kFailed);
  rec.mode = 1;
  rec.version = 2;
  EXPECT_EQ(t->InitFromStreamableCoeffs(&rec), kInvalidArg);
  // The version is put back before the size is spoiled, so each refusal has a single cause.
  rec.version = 0;
  rec.size = sizeof rec - 1;
  EXPECT_EQ(t->InitFromStreamableCoeffs(&rec), kInvalidArg);
  EXPECT_EQ(t->GetStreamableCoeffs(&rec), kInvalidArg);
  uint32_t n = 0;
  t->GetNumRefPoints(&n);
  // The refused records left the three reference points in place.
  EXPECT_EQ(n, 3u);
  rec.size = sizeof rec;
  // An accepted record switches the model from 0 to 1 and drops the points, which is why
  // ComputeSQMs fails afterwards.
  EXPECT_EQ(t->InitFromStreamableCoeffs(&rec), kOk);
  int32_t mode = 0;
  t->GetOption(0, &mode);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(t->ComputeSQMs(), kFailed); // no points to measure
}

// -- Points and application -----------------------------------------------------------------

TEST(IGfxRotoTrans3DAddRefPoint2, BuildsATerminatedRecord) {
  TransformPtr t(new IGfxRotoTrans3DImp());
  const T_POINT3D a{1, 2, 3}, b{4, 5, 6};
  // The name field holds 63 characters and a terminator, so the 70 given here are cut and do not
  // overrun it.
  const std::string longName(70, 'n');
  uint32_t id = 0;
  EXPECT_EQ(t->AddRefPoint2(&a, &b, longName.c_str(), &id), kOk);
  // Ids start at 1, and GetRefPoint takes the same number.
  EXPECT_EQ(id, 1u);
  GfxRotoTrans3DPoint p{};
  p.size = sizeof p;
  ASSERT_EQ(t->GetRefPoint(1, &p), kOk);
  EXPECT_EQ(std::string(p.name), longName.substr(0, 63));
  EXPECT_EQ(p.second.z, 6.0);
  EXPECT_EQ(t->AddRefPoint2(nullptr, &b, "x", nullptr), kInvalidArg);
  EXPECT_EQ(t->AddRefPoint2(&a, nullptr, "x", nullptr), kInvalidArg);
}

TEST(IGfxRotoTrans3DApply, AnInvalidTransformCopiesTheInput) {
  TransformPtr t(new IGfxRotoTrans3DImp());
  const T_POINT3D in[2] = {{1, 2, 3}, {4, 5, 6}};
  T_POINT3D out[2] = {};
  // The call fails but still writes the input to the output, so a caller that ignores the answer
  // gets the untransformed point. The array versions do the same.
  EXPECT_EQ(t->ApplyRotoTransInv(&in[1], &out[1]), kFailed);
  EXPECT_EQ(out[1].z, 6.0);
  EXPECT_EQ(t->ApplyRotoTransMulti(in, out, 2), kFailed);
  EXPECT_EQ(out[0].z, 3.0);
  // Null arguments are checked before validity: this transform is invalid, yet the answer is
  // kInvalidArg and not kFailed.
  EXPECT_EQ(t->ApplyRotoTrans(nullptr, out), kInvalidArg);
  EXPECT_EQ(t->ApplyRotoTransInvMulti(in, nullptr, 2), kInvalidArg);
  T_POINT3D e{9, 9, 9};
  EXPECT_EQ(t->GetRTErrors(&e, nullptr), kFailed);
  // The output is zeroed even on failure, so the earlier 9 does not survive.
  EXPECT_EQ(e.y, 0.0);
  EXPECT_EQ(t->GetRTErrors(nullptr, nullptr), kInvalidArg);
}

TEST(IGfxRotoTrans3DCastTo, AnswersTheInterfaceForItsClassId) {
  TransformPtr t(new IGfxRotoTrans3DImp());
  // Compares with the interface part of the object, because that is the pointer a caller of CastTo
  // goes on to use.
  EXPECT_EQ(t->CastTo(&IGfxRotoTrans3DImp::ClassID), static_cast<IGfxRotoTrans3D*>(t.get()));
}

} // namespace
} // namespace Pictal
