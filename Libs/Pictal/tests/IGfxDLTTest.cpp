// The direct linear transforms, plane to plane and space to plane, on known homographies.
#include "Pictal/IGfxDLT2DImp.h"
#include "Pictal/IGfxDLT3DImp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// A homography with h33 = 1 and its inverse, both as plane maps.
struct Homography {
  // Stored row by row: the first two rows give the numerators of x and y, the last row the common
  // denominator.
  double h[9];
  T_POINT2D operator()(const T_POINT2D& p) const {
    // The shared denominator must not be zero at the points used; the map has no value there.
    const double w = h[6] * p.x + h[7] * p.y + h[8];
    return {(h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w};
  }
  Homography Inverse() const { // adjugate, scaled to h33 = 1
    const double a[9] = {h[4] * h[8] - h[5] * h[7], h[2] * h[7] - h[1] * h[8], h[1] * h[5] - h[2] * h[4],
                         h[5] * h[6] - h[3] * h[8], h[0] * h[8] - h[2] * h[6], h[2] * h[3] - h[0] * h[5],
                         h[3] * h[7] - h[4] * h[6], h[1] * h[6] - h[0] * h[7], h[0] * h[4] - h[1] * h[3]};
    // Dividing by the last adjugate entry needs h0 * h4 - h1 * h3 to be non-zero. For kHomography
    // it is 3 + 0.125 = 3.125.
    Homography inv{};
    for (int i = 0; i < 9; ++i) inv.h[i] = a[i] / a[8];
    return inv;
  }
};

// Takes (0, 0) to (10, 4). For coordinates from -10 to 10 the denominator 0.01 x - 0.02 y + 1
// stays between 0.7 and 1.3, so the sample points keep well clear of the line where it vanishes.
const Homography kHomography{{1.5, 0.25, 10, -0.5, 2, 4, 0.01, -0.02, 1}};

// The two overloads let a shared test pass the first point of either class to the plane
// homography.
T_POINT2D Plane(const T_POINT2D& p) { return p; }
T_POINT2D Plane(const T_POINT3D& p) { return {p.x, p.y}; }

// Each class with a way to make its first points from plane points and a z.
struct Dlt2D {
  using Imp = IGfxDLT2DImp;
  using Point = GfxDLT2DPoint;
  using First = T_POINT2D;
  // Accepts a z and drops it, so that the shared tests can build first points with one call for
  // both classes.
  static First MakeFirst(double x, double y, double) { return {x, y}; }
};
struct Dlt3D {
  using Imp = IGfxDLT3DImp;
  using Point = GfxDLT3DPoint;
  using First = T_POINT3D;
  static First MakeFirst(double x, double y, double z) { return {x, y, z}; }
};

// Instantiated once for each entry in Classes, with a new object per test. Because the base class
// depends on the type parameter, test bodies have to reach its members through this->.
template <class T>
class DLT : public ::testing::Test {
protected:
  using First = typename T::First;

  DLT() : t_(new typename T::Imp()) {}

  void Add(const First& first, const T_POINT2D& second) {
    // The ASSERT only leaves this helper; the calling test carries on with one point fewer.
    ASSERT_EQ(t_->AddRefPoint2(&first, &second, "pt", nullptr), kOk);
  }
  // Points of the homography at integer grid places, with a z that the fit must ignore.
  void AddHomographyPoints(int n) {
    for (int i = 0; i < n; ++i) {
      // Four columns at x = -10, -3, 4 and 11, and rows from y = -3 in steps of 5. Point 9, for
      // example, lies at (-3, 7). Up to four points share the row y = -3 and cannot fix a
      // homography, so a test that needs a fit has to ask for more.
      const double x = i % 4 * 7 - 10, y = i / 4 * 5 - 3;
      Add(T::MakeFirst(x, y, i % 3), kHomography({x, y}));
    }
  }

  Fundal::TOwnedPtr<typename T::Imp> t_;
};

using Classes = ::testing::Types<Dlt2D, Dlt3D>;
TYPED_TEST_SUITE(DLT, Classes);

// Four point pairs give eight equations for eight unknown coefficients, so the fit passes through
// the corners exactly and only rounding remains. That is why the tolerances and the reported
// errors can be so small.
TYPED_TEST(DLT, SquareToQuadrilateralMapsTheCornersBothWays) {
  auto& t = *this->t_;
  const T_POINT2D square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const T_POINT2D quad[4] = {{2, 1}, {7, 2}, {6, 9}, {1, 5}};
  for (int i = 0; i < 4; ++i) this->Add(TypeParam::MakeFirst(square[i].x, square[i].y, 0), quad[i]);
  // An ASSERT, since the mappings below mean nothing without a valid transform.
  ASSERT_EQ(t.Compute(), kOk);
  EXPECT_EQ(t.CheckDLTValid(), kOk);
  for (int i = 0; i < 4; ++i) {
    const auto first = TypeParam::MakeFirst(square[i].x, square[i].y, 0);
    T_POINT2D out{};
    typename TypeParam::First back{};
    EXPECT_EQ(t.ApplyDLT(&first, &out), kOk);
    EXPECT_NEAR(out.x, quad[i].x, 1e-12);
    EXPECT_NEAR(out.y, quad[i].y, 1e-12);
    EXPECT_EQ(t.ApplyDLTInv(&quad[i], &back), kOk);
    EXPECT_NEAR(back.x, square[i].x, 1e-12);
    EXPECT_NEAR(back.y, square[i].y, 1e-12);
  }
  T_POINT2D direct{9, 9};
  typename TypeParam::First inverse{};
  EXPECT_EQ(t.GetErrors(&direct, &inverse), kOk);
  EXPECT_LT(std::max({direct.x, direct.y, inverse.x, inverse.y}), 1e-13);
}

TYPED_TEST(DLT, TenPointsRecoverAHomographyAndItsInverse) {
  auto& t = *this->t_;
  this->AddHomographyPoints(10);
  ASSERT_EQ(t.Compute(), kOk);
  const Homography inverse = kHomography.Inverse();
  // The fixed seed repeats the same sample points on each run.
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> coord(-10, 10);
  for (int k = 0; k < 20; ++k) {
    const auto first = TypeParam::MakeFirst(coord(rng), coord(rng), coord(rng));
    T_POINT2D out{};
    ASSERT_EQ(t.ApplyDLT(&first, &out), kOk);
    const T_POINT2D want = kHomography(Plane(first));
    // The tolerance grows with the size of the expected value, so large coordinates are not held
    // to an absolute limit.
    EXPECT_NEAR(out.x, want.x, 1e-9 * (1 + std::abs(want.x)));
    EXPECT_NEAR(out.y, want.y, 1e-9 * (1 + std::abs(want.y)));
    typename TypeParam::First back{};
    ASSERT_EQ(t.ApplyDLTInv(&out, &back), kOk);
    // The expected inverse is taken at out, the point really passed to ApplyDLTInv, so the error
    // of the forward step does not count against the inverse.
    const T_POINT2D wantBack = inverse(out);
    EXPECT_NEAR(back.x, wantBack.x, 1e-9 * (1 + std::abs(wantBack.x)));
    EXPECT_NEAR(back.y, wantBack.y, 1e-9 * (1 + std::abs(wantBack.y)));
  }
  GfxDLTStreamableCoeffs rec{};
  // The caller has to state the record size before the call; a size that is one byte short is
  // refused.
  rec.size = sizeof rec;
  ASSERT_EQ(t.GetStreamableCoeffs(&rec), kOk);
  // Eight coefficients per direction are enough because the ninth is fixed at 1. L holds the
  // forward map and M the inverse one, which is why the reference inverse is scaled the same way.
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(rec.L[i], kHomography.h[i], 1e-12) << i;
    EXPECT_NEAR(rec.M[i], inverse.h[i], 1e-9 * (1 + std::abs(inverse.h[i]))) << i;
  }
}

// Having too few points is found before anything is touched: Compute fails, but the restored
// transform stays valid and the object is not marked as modified.
TYPED_TEST(DLT, TooFewPointsLeaveARestoredTransformInForce) {
  auto& t = *this->t_;
  GfxDLTStreamableCoeffs rec{};
  rec.size = sizeof rec;
  std::copy(kHomography.h, kHomography.h + 8, rec.L);
  ASSERT_EQ(t.InitFromStreamableCoeffs(&rec), kOk);
  this->AddHomographyPoints(3);
  ASSERT_EQ(t.InitFromStreamableCoeffs(&rec), kOk); // adding made it invalid; restored again
  // Cleared after the restore, so that a change made by Compute itself would be seen.
  t.SetModified(0);
  EXPECT_EQ(t.Compute(), kFailed);
  EXPECT_EQ(t.CheckDLTValid(), kOk);
  EXPECT_EQ(t.CheckModified(), kNo);
}

// Here there are enough points, but they do not determine the map. Unlike the case with too few
// points, the failed fit leaves the transform invalid and marks the object as modified.
TYPED_TEST(DLT, PointsOnALineMakeTheFitSingular) {
  auto& t = *this->t_;
  // The first points all lie on the x axis, so nothing fixes how the map behaves away from it.
  for (double x : {-2.0, 0.0, 1.0, 5.0}) this->Add(TypeParam::MakeFirst(x, 0, 1), kHomography({x, 2 * x + 1}));
  t.SetModified(0);
  EXPECT_EQ(t.Compute(), kFailed);
  EXPECT_EQ(t.CheckDLTValid(), kNo);
  EXPECT_EQ(t.CheckModified(), kOk);
}

// The inverse inputs (second points) on one line: the forward fit succeeds, the inverse does not.
TYPED_TEST(DLT, AFailedInverseKeepsTheForwardCoefficients) {
  auto& t = *this->t_;
  const T_POINT2D firsts[5] = {{0, 0}, {4, 0}, {0, 4}, {4, 4}, {1, 3}};
  // Each point maps to (x + 2y, 0), so (1, 3) goes to (7, 0). The forward map exists, with first
  // coefficients 1 and 2, but many first points share the same image and no inverse can be fitted.
  for (const T_POINT2D& f : firsts) this->Add(TypeParam::MakeFirst(f.x, f.y, 0), {f.x + 2 * f.y, 0});
  EXPECT_EQ(t.Compute(), kFailed);
  EXPECT_EQ(t.CheckDLTValid(), kNo);
  GfxDLTStreamableCoeffs rec{};
  rec.size = sizeof rec;
  ASSERT_EQ(t.GetStreamableCoeffs(&rec), kOk);
  EXPECT_NEAR(rec.L[0], 1, 1e-12);
  EXPECT_NEAR(rec.L[1], 2, 1e-12);
  // The inverse coefficients are still the zeros of a new object.
  EXPECT_EQ(rec.M[0], 0.0);
}

TYPED_TEST(DLT, AZeroDenominatorCopiesTheInput) {
  auto& t = *this->t_;
  GfxDLTStreamableCoeffs rec{};
  rec.size = sizeof rec;
  const double l[8] = {1, 0, 0, 0, 1, 0, 0.5, -0.25}; // d = 0.5 x - 0.25 y + 1
  std::copy(l, l + 8, rec.L);
  // Both directions get the same coefficients, so the same denominator d applies to ApplyDLTInv
  // too.
  std::copy(l, l + 8, rec.M);
  ASSERT_EQ(t.InitFromStreamableCoeffs(&rec), kOk);
  // d = 0.5 * -2 + 1 = 0, so the division is skipped and x and y are passed through unchanged.
  const auto onLine = TypeParam::MakeFirst(-2, 0, 7);
  T_POINT2D out{9, 9};
  EXPECT_EQ(t.ApplyDLT(&onLine, &out), kFailed);
  EXPECT_EQ(out.x, -2.0);
  EXPECT_EQ(out.y, 0.0);
  // d = -0.25 * 4 + 1 = 0, the same situation for the inverse direction.
  const T_POINT2D alsoOnLine{0, 4};
  typename TypeParam::First back{};
  EXPECT_EQ(t.ApplyDLTInv(&alsoOnLine, &back), kFailed);
  EXPECT_EQ(back.y, 4.0);
  // d = 0.5 * 2 + 1 = 2, so the next call divides normally and succeeds after the earlier
  // failures.
  const auto regular = TypeParam::MakeFirst(2, 0, 7);
  EXPECT_EQ(t.ApplyDLT(&regular, &out), kOk);
  EXPECT_EQ(out.x, 1.0); // 2 / 2
}

TYPED_TEST(DLT, ANewObjectHasZeroCoefficientsAndNoErrors) {
  auto& t = *this->t_;
  GfxDLTStreamableCoeffs rec;
  // Non-zero bytes everywhere, so the zeros found below must have been written by the call. The
  // size is set afterwards because this overwrites it too.
  std::memset(&rec, 0x77, sizeof rec);
  rec.size = sizeof rec;
  EXPECT_EQ(t.GetStreamableCoeffs(&rec), kOk);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rec.L[i] + rec.M[i], 0.0);
  T_POINT2D direct{9, 9};
  typename TypeParam::First inverse{};
  inverse.x = 9;
  // GetErrors fails without a fit but still writes zeros over the nines in its outputs.
  EXPECT_EQ(t.GetErrors(&direct, &inverse), kFailed);
  EXPECT_EQ(direct.x, 0.0);
  EXPECT_EQ(inverse.x, 0.0);
  EXPECT_EQ(t.GetErrors(nullptr, nullptr), kInvalidArg);
  rec.size = sizeof rec - 1;
  EXPECT_EQ(t.GetStreamableCoeffs(&rec), kInvalidArg);
  EXPECT_EQ(t.InitFromStreamableCoeffs(&rec), kInvalidArg);
  EXPECT_EQ(t.InitFromStreamableCoeffs(nullptr), kInvalidArg);
}

// A transform carried over through the record must act exactly like its source, while the
// receiving object keeps its own reference points.
TYPED_TEST(DLT, RestoredCoefficientsReproduceThePointsAndKeepTheirOwn) {
  auto& t = *this->t_;
  this->AddHomographyPoints(8);
  ASSERT_EQ(t.Compute(), kOk);
  GfxDLTStreamableCoeffs rec{};
  rec.size = sizeof rec;
  ASSERT_EQ(t.GetStreamableCoeffs(&rec), kOk);
  typename TypeParam::Imp other;
  const auto kept = TypeParam::MakeFirst(1, 2, 3);
  const T_POINT2D keptSecond{4, 5};
  // Added before the restore, because adding a point makes the transform invalid.
  other.AddRefPoint2(&kept, &keptSecond, nullptr, nullptr);
  ASSERT_EQ(other.InitFromStreamableCoeffs(&rec), kOk);
  EXPECT_EQ(other.CheckDLTValid(), kOk);
  uint32_t n = 0;
  other.GetNumRefPoints(&n);
  EXPECT_EQ(n, 1u);
  for (int k = 0; k < 5; ++k) {
    const auto first = TypeParam::MakeFirst(k * 1.5, -k, k);
    T_POINT2D a{}, b{};
    t.ApplyDLT(&first, &a);
    other.ApplyDLT(&first, &b);
    // Compared byte for byte: equal coefficients put through equal arithmetic must give identical
    // doubles, not merely close ones.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    typename TypeParam::First c{}, d{};
    t.ApplyDLTInv(&a, &c);
    other.ApplyDLTInv(&a, &d);
    EXPECT_EQ(std::memcmp(&c, &d, sizeof c), 0);
  }
  other.Clear();
  GfxDLTStreamableCoeffs afterClear{};
  afterClear.size = sizeof afterClear;
  other.GetStreamableCoeffs(&afterClear);
  EXPECT_EQ(afterClear.L[0], rec.L[0]); // Clear keeps the coefficients
  // Clearing drops the validity although the numbers remain, so stored coefficients alone do not
  // make a transform usable.
  EXPECT_EQ(other.CheckDLTValid(), kNo);
}

// Each index is refused, and a refused read leaves the caller's value untouched.
TYPED_TEST(DLT, HasNoOptions) {
  auto& t = *this->t_;
  int32_t value = 5;
  EXPECT_EQ(t.GetOption(0, &value), kInvalidArg);
  EXPECT_EQ(t.SetOption(0, 1), kInvalidArg);
  EXPECT_EQ(t.GetOption(3, nullptr), kInvalidArg);
  EXPECT_EQ(value, 5);
}

// Asking for the class by its own ID gives null, while the ID of its data interface base is
// answered. Code holding only an interface cannot get back to these classes this way.
TYPED_TEST(DLT, ClassIdsAreNotAnswered) {
  auto& t = *this->t_;
  EXPECT_EQ(t.CastTo(&TypeParam::Imp::ClassID), nullptr);
  EXPECT_NE(t.CastTo(&Fundal::IStdDataInterfaceImp::ClassID), nullptr);
}

TYPED_TEST(DLT, MultiPointFormsStopAtTheFirstFailure) {
  auto& t = *this->t_;
  const typename TypeParam::First in[2] = {TypeParam::MakeFirst(1, 2, 3), TypeParam::MakeFirst(4, 5, 6)};
  T_POINT2D out[2] = {};
  // Without a valid transform the answer is kFailed, yet the second output holds its input's y of
  // 5 as well, so both points were filled in.
  EXPECT_EQ(t.ApplyDLTMulti(in, out, 2), kFailed); // not valid: inputs copied
  EXPECT_EQ(out[1].y, 5.0);
  EXPECT_EQ(t.ApplyDLTMulti(in, nullptr, 2), kInvalidArg);
  // The null pointer is refused even for a count of zero.
  EXPECT_EQ(t.ApplyDLTInvMulti(out, nullptr, 0), kInvalidArg);
  this->AddHomographyPoints(6);
  ASSERT_EQ(t.Compute(), kOk);
  // With valid pointers, zero points are a successful call that does nothing.
  EXPECT_EQ(t.ApplyDLTMulti(in, out, 0), kOk);
  EXPECT_EQ(t.ApplyDLTMulti(in, out, 2), kOk);
  typename TypeParam::First back[2] = {};
  EXPECT_EQ(t.ApplyDLTInvMulti(out, back, 2), kOk);
  EXPECT_NEAR(back[1].x, 4.0, 1e-9);
}

// -- The space-to-plane class ---------------------------------------------------------------

TEST(IGfxDLT3DApply, ZIsIgnoredForwardAndZeroBackwards) {
  IGfxDLT3DImp t;
  for (int i = 0; i < 8; ++i) {
    // Two staggered rows, (0, 0), (3, 1), (6, 0), (9, 1) and the same again 2 higher, so the
    // points are not all on one line.
    const double x = i % 4 * 3.0, y = i / 4 * 2.0 + i % 2;
    const T_POINT3D first{x, y, 10.0 * i};
    const T_POINT2D second = kHomography({x, y});
    t.AddRefPoint2(&first, &second, nullptr, nullptr);
  }
  ASSERT_EQ(t.Compute(), kOk);
  const T_POINT3D a{1, 1, 0}, b{1, 1, 500};
  T_POINT2D pa{}, pb{};
  t.ApplyDLT(&a, &pa);
  t.ApplyDLT(&b, &pb);
  EXPECT_EQ(pa.x, pb.x);
  EXPECT_EQ(pa.y, pb.y);
  // Filled with sevens, so the zero z below must have been written by ApplyDLTInv.
  T_POINT3D back{7, 7, 7};
  EXPECT_EQ(t.ApplyDLTInv(&pa, &back), kOk);
  EXPECT_EQ(back.z, 0.0);
  T_POINT2D direct{};
  T_POINT3D inverse{};
  ASSERT_EQ(t.GetErrors(&direct, &inverse), kOk);
  // The inverse returns z = 0, so each point's whole z of 10 i counts as error. The squares add up
  // to 14000, and the reported value is sqrt(14000) / 8, about 14.79: the root is divided by the
  // count, rather than the sum inside it.
  double sumZ2 = 0;
  for (int i = 0; i < 8; ++i) sumZ2 += 100.0 * i * i;
  EXPECT_NEAR(inverse.z, std::sqrt(sumZ2) / 8, 1e-12);
  EXPECT_LT(inverse.x, 1e-12);
}

// Errors and the multi-point forms reach the single operations through the virtual table, and
// AddRefPoint2 and DelRefPoint go through the object's own AddRefPoint and DelRefPointAt.
class CountingDLT : public IGfxDLT2DImp {
public:
  // Each override only counts the call and passes it on, so the object behaves as usual and the
  // counts show which internal paths came through here.
  int applied = 0, added = 0, deleted = 0;
  int32_t ApplyDLT(const T_POINT2D* in, T_POINT2D* out) override {
    ++applied;
    return IGfxDLT2DImp::ApplyDLT(in, out);
  }
  int32_t AddRefPoint(const GfxDLT2DPoint* point, uint32_t* id) override {
    ++added;
    return IGfxDLT2DImp::AddRefPoint(point, id);
  }
  int32_t DelRefPointAt(uint32_t index) override {
    ++deleted;
    return IGfxDLT2DImp::DelRefPointAt(index);
  }
};

TEST(IGfxDLT2DVirtualRouting, InternalCallsReachOverrides) {
  Fundal::TOwnedPtr<CountingDLT> t(new CountingDLT());
  for (int i = 0; i < 6; ++i) {
    // The points fall on two parallel lines, y = x and y = x + 4, three on each, which is enough
    // to fix the map.
    const T_POINT2D first{double(i % 3), double(i / 3 + i)}, second = kHomography(first);
    t->AddRefPoint2(&first, &second, nullptr, nullptr);
  }
  EXPECT_EQ(t->added, 6);
  ASSERT_EQ(t->Compute(), kOk);
  // Compute calls ApplyDLT once per reference point to measure the forward errors, so an override
  // also affects the error values.
  EXPECT_EQ(t->applied, 6);
  const T_POINT2D in[3] = {};
  T_POINT2D out[3];
  t->ApplyDLTMulti(in, out, 3);
  // Six calls from Compute and three from the multi-point form.
  EXPECT_EQ(t->applied, 9);
  EXPECT_EQ(t->DelRefPoint(2), kOk);
  EXPECT_EQ(t->deleted, 1);
}

} // namespace
} // namespace Pictal
