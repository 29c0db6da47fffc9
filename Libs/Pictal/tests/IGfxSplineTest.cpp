// The B-spline against an independent evaluation by the Cox-de Boor basis sum, and the parameter
// rules of the three curve computers.
#include "Pictal/IGfxBSplineImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxCubicSplineImp.h"
#include "Pictal/IGfxLWSmoothingCutImp.h"
#include "Pictal/IGfxPtDestination3Imp.h"
#include "PictalFixtures.h"

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

using BufferPtr = Fundal::TOwnedPtr<IGfxPtDestination3Imp>;
using SplinePtr = Fundal::TOwnedPtr<IGfxBSplineImp>;

// The closed flag is set after the points and is the sole difference between an open and a
// periodic curve over the same control points. The buffer starts empty, so it holds just the
// points listed.
BufferPtr MakePlaneBuffer(const std::vector<T_POINT2D>& points, bool closed = false) {
  BufferPtr b(new IGfxPtDestination3Imp(0));
  for (const T_POINT2D& p : points) {
    // A nonzero z makes a stray copy visible: AgreesWithTheBasisSum expects every curve point to
    // have z 0.
    const T_POINT3D q{p.x, p.y, 5.0}; // z is ignored by the curve
    b->AddPoint(&q);
  }
  b->SetFlag(kGfxPtClosed, closed ? 1 : 0);
  return b;
}

using Testing::PointsOf;

// Computes the curve of `control` into a new buffer.
std::vector<T_POINT3D> Curve(const std::vector<T_POINT2D>& control, bool closed, uint32_t degree, uint32_t intervals,
                             int32_t* answer = nullptr) {
  BufferPtr source = MakePlaneBuffer(control, closed);
  BufferPtr destination(new IGfxPtDestination3Imp(0));
  SplinePtr spline(new IGfxBSplineImp());
  spline->SetPtSource(source.get());
  spline->SetPtDestination(destination.get());
  // Both setters must accept their values, so callers have to pass a degree of 2 or 3 and at least
  // 2 intervals. A smaller control set is not refused here; Compute deals with it.
  EXPECT_EQ(spline->SetDegree(degree), kOk);
  EXPECT_EQ(spline->SetIntervals(intervals), kOk);
  const int32_t result = spline->Compute();
  if (answer != nullptr) *answer = result;
  else EXPECT_EQ(result, kOk);
  // Compute carries the closed flag of the source over to the destination. GetFlag answers kOk for
  // a set flag and 1 for a clear one.
  EXPECT_EQ(destination->GetFlag(kGfxPtClosed), closed ? kOk : 1);
  return PointsOf(*destination);
}

// Cox-de Boor: N(i, 0) is 1 on [t_i, t_i+1); N(i, p) blends N(i, p-1) and N(i+1, p-1).
double BSplineBasis(const std::vector<double>& t, size_t i, uint32_t p, double u) {
  // The interval is half open, so neighbouring spans never both claim a knot. At the very last
  // knot of a clamped vector no span claims u and the whole sum is 0, which is why the end of the
  // curve is sampled slightly early.
  if (p == 0) return t[i] <= u && u < t[i + 1] ? 1.0 : 0.0;
  double value = 0.0;
  // Repeated knots make the divisor 0, and such a term counts as 0. With knots 0 0 0 1 1 1, i = 0
  // and p = 2, this term drops out and the next one leaves (1 - u) squared, or 0.25 at u = 0.5.
  if (t[i + p] != t[i]) value += (u - t[i]) / (t[i + p] - t[i]) * BSplineBasis(t, i, p - 1, u);
  if (t[i + p + 1] != t[i + 1]) value += (t[i + p + 1] - u) / (t[i + p + 1] - t[i + 1]) * BSplineBasis(t, i + 1, p - 1, u);
  return value;
}

// The curve as a basis sum: open curves on the clamped uniform knot vector over the control
// points, closed ones on t(j) = j over the points repeated cyclically.
struct Reference {
  std::vector<T_POINT2D> control;
  bool closed;
  uint32_t degree;

  // This is the number of basis functions in the sum, not of curve pieces; the pieces number
  // Spans() - degree. Four points at degree 3 give 1 piece when open and 7 - 3 = 4 when closed.
  size_t Spans() const { return closed ? control.size() + degree : control.size(); } // m
  std::vector<double> Knots() const {
    const size_t m = Spans();
    // The recursion in BSplineBasis reads up to t[i + p + 1], so the last function, i = m - 1,
    // needs m + degree + 1 knots.
    std::vector<double> t(m + degree + 1);
    // Open, four points at degree 2 give 0 0 0 1 2 2 2. The repeated ends make the curve start at
    // the first control point and run to the last.
    for (size_t j = 0; j < t.size(); ++j)
      t[j] = closed ? double(j) : j <= degree ? 0.0 : j <= m ? double(j - degree) : double(m - degree);
    return t;
  }
  // A closed curve starts at knot number degree, the first place where degree + 1 functions
  // overlap and the weights add up to 1. It then runs for one unit span per control point.
  double Start() const { return closed ? degree : 0.0; }
  double End() const { return Knots()[Spans()]; }
  T_POINT2D At(double u) const {
    const std::vector<double> t = Knots();
    T_POINT2D sum{0, 0};
    for (size_t i = 0; i < Spans(); ++i) {
      const double b = BSplineBasis(t, i, degree, u);
      // The wrap matters for closed curves, where i runs past the points: with 4 points and degree
      // 3, i = 4, 5 and 6 use points 0, 1 and 2 again. Open curves never reach it.
      sum.x += b * control[i % control.size()].x;
      sum.y += b * control[i % control.size()].y;
    }
    return sum;
  }
};

TEST(IGfxBSplineCompute, AgreesWithTheBasisSum) {
  // The fixed seed gives the same control points on each run, so a failing combination can be
  // repeated.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> coord(-100, 100);
  for (const bool closed : {false, true}) {
    for (const uint32_t degree : {2u, 3u}) {
      for (const uint32_t intervals : {2u, 3u, 4u, 7u}) {
        // The smallest count is 4 because an open curve with 3 points is cut to degree 2 and would
        // no longer match a reference of degree 3.
        for (const size_t n : {size_t{4}, size_t{6}, size_t{11}}) {
          SCOPED_TRACE(::testing::Message() << "closed " << closed << " degree " << degree << " intervals "
                                            << intervals << " points " << n);
          Reference ref{std::vector<T_POINT2D>(n), closed, degree};
          for (T_POINT2D& p : ref.control) p = {coord(rng), coord(rng)};
          const std::vector<T_POINT3D> curve = Curve(ref.control, closed, degree, intervals);
          // Each piece gives one sample per interval and the curve adds one closing point. Open
          // with 6 points, degree 3 and 4 intervals, that is (6 - 3) * 4 + 1 = 13 points.
          const size_t samples = (ref.Spans() - degree) * intervals;
          ASSERT_EQ(curve.size(), samples + 1);
          for (size_t k = 0; k <= samples; ++k) {
            // Knots are one apart, so a step in u is 1 / intervals. The closing point is taken
            // 1e-5 before the end, and the reference must use the same offset because 1e-10 is the
            // tolerance.
            const double u = k < samples ? ref.Start() + double(k) / intervals : ref.End() - 1e-5;
            const T_POINT2D want = ref.At(u);
            EXPECT_NEAR(curve[k].x, want.x, 1e-12 * 100) << k;
            EXPECT_NEAR(curve[k].y, want.y, 1e-12 * 100) << k;
            EXPECT_EQ(curve[k].z, 0.0);
          }
        }
      }
    }
  }
}

TEST(IGfxBSplineCompute, ThreePointsOpenCutTheDegreeToTwo) {
  const std::vector<T_POINT3D> curve = Curve({{0, 0}, {1, 1}, {2, 0}}, false, 3, 4);
  // With 3 points the degree 3 asked for becomes 2, which leaves a single piece: 1 * 4 + 1 = 5
  // points.
  ASSERT_EQ(curve.size(), 5u);
  EXPECT_EQ(curve[0].x, 0.0);
  EXPECT_EQ(curve[0].y, 0.0);
  // Sample 2 lies at u = 0.5, where the weights are 0.25, 0.5 and 0.25: x = 0.5 * 1 + 0.25 * 2 = 1
  // and y = 0.5 * 1 = 0.5.
  EXPECT_EQ(curve[2].x, 1.0);
  EXPECT_EQ(curve[2].y, 0.5);
  // At u = 1 - 1e-5 the point is about (1.99998, 0.00002), close to the last control point without
  // reaching it.
  EXPECT_NEAR(curve[4].x, 2.0, 1e-4);
  EXPECT_NEAR(curve[4].y, 0.0, 1e-4);
  EXPECT_NE(curve[4].x, 2.0); // just before the end
}

TEST(IGfxBSplineCompute, ThreePointsClosedGoAround) {
  const std::vector<T_POINT3D> curve = Curve({{0, 0}, {1, 1}, {2, 0}}, true, 3, 4);
  // A closed curve has one piece per control point whatever its degree, so 3 * 4 + 1 = 13 points.
  // The last one lies just short of a full turn, hence near the first and not equal to it.
  ASSERT_EQ(curve.size(), 13u);
  EXPECT_NEAR(curve[12].x, curve[0].x, 1e-4);
  EXPECT_NEAR(curve[12].y, curve[0].y, 1e-4);
}

TEST(IGfxBSplineCompute, TwoPointsGiveAStraightSegment) {
  const std::vector<T_POINT3D> curve = Curve({{0, 0}, {8, 4}}, false, 3, 4);
  ASSERT_EQ(curve.size(), 5u);
  // Four intervals split (8, 4) into steps of (2, 1). The fifth point is left out of the exact
  // comparison because the closing sample falls just short of the end.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(curve[k].x, 2.0 * k);
    EXPECT_DOUBLE_EQ(curve[k].y, 1.0 * k);
  }
}

TEST(IGfxBSplineCompute, AppendsToWhatTheDestinationHolds) {
  BufferPtr source = MakePlaneBuffer({{0, 0}, {8, 4}});
  BufferPtr destination(new IGfxPtDestination3Imp(2));
  SplinePtr spline(new IGfxBSplineImp());
  spline->SetPtSource(source.get());
  spline->SetPtDestination(destination.get());
  ASSERT_EQ(spline->Compute(), kOk);
  ASSERT_EQ(spline->Compute(), kOk);
  // The 2 points the buffer was made with stay, and each Compute adds 5 at the default of 4
  // intervals. A caller that wants a fresh curve must empty the destination first.
  EXPECT_EQ(PointsOf(*destination).size(), 2u + 5u + 5u);
}

TEST(IGfxBSplineCompute, RefusesWhatItCannotCompute) {
  SplinePtr spline(new IGfxBSplineImp());
  EXPECT_EQ(spline->Compute(), kFailed); // nothing set
  BufferPtr one = MakePlaneBuffer({{1, 1}});
  BufferPtr destination(new IGfxPtDestination3Imp(0));
  spline->SetPtSource(one.get());
  EXPECT_EQ(spline->Compute(), kFailed); // no destination
  spline->SetPtDestination(destination.get());
  EXPECT_EQ(spline->Compute(), kFailed); // one point
  EXPECT_TRUE(PointsOf(*destination).empty());
}

// A destination that cannot grow, and a source whose third point cannot be read.
class FixedDestination : public IGfxPtDestination3Imp {
public:
  FixedDestination() : IGfxPtDestination3Imp(0) {}
  // An answer of 1 means no, so both Compute and Grow have to refuse with kFailed.
  int32_t IsDynamic() override { return 1; }
};

class FailingSplineSource : public IGfxPtDestination3Imp {
public:
  FailingSplineSource() : IGfxPtDestination3Imp(6) {}
  int32_t GetPoint(uint32_t index, T_POINT3D* point) override {
    // Points 0 to 3 can be read, which is enough for the first piece at the default degree of 3;
    // the next piece needs index 4.
    return index == 4 ? Fundal::kOutOfMemory : IGfxPtDestination3Imp::GetPoint(index, point);
  }
};

TEST(IGfxBSplineCompute, SourceAndDestinationFailuresAreAnswered) {
  BufferPtr source = MakePlaneBuffer({{0, 0}, {1, 1}, {2, 0}});
  Fundal::TOwnedPtr<FixedDestination> fixed(new FixedDestination());
  SplinePtr spline(new IGfxBSplineImp());
  spline->SetPtSource(source.get());
  spline->SetPtDestination(fixed.get());
  EXPECT_EQ(spline->Compute(), kFailed);
  EXPECT_EQ(fixed->Grow(2), kFailed);

  Fundal::TOwnedPtr<FailingSplineSource> failing(new FailingSplineSource());
  BufferPtr destination(new IGfxPtDestination3Imp(0));
  spline->SetPtSource(failing.get());
  spline->SetPtDestination(destination.get());
  // The code from GetPoint comes back unchanged instead of turning into kFailed. Output already
  // written is not rolled back, so a caller must expect a partial curve after an error.
  EXPECT_EQ(spline->Compute(), Fundal::kOutOfMemory);
  EXPECT_EQ(PointsOf(*destination).size(), 5u); // the first span, kept
}

TEST(IGfxSplineParameters, EachKindKeepsItsLimits) {
  struct Case {
    const char* name;
    Fundal::TOwnedPtr<IGfxSpline> spline;
    uint32_t minDegree, maxDegree, degree, intervals, maxIntervals;
  };
  Case cases[] = {
      {"BSpline", Fundal::TOwnedPtr<IGfxSpline>(new IGfxBSplineImp()), 2, 3, 3, 4, 128},
      {"Cubic", Fundal::TOwnedPtr<IGfxSpline>(new IGfxCubicSplineImp()), 2, 3, 3, 4, 128},
      {"SmoothingCut", Fundal::TOwnedPtr<IGfxSpline>(new IGfxLWSmoothingCutImp()), 0, 0, 0, 0, 7},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    IGfxSpline& s = *c.spline;
    // The starting values match no expected answer, so a getter that writes nothing is noticed.
    uint32_t min = 9, max = 9, value = 99;
    EXPECT_EQ(s.GetDegreeRange(&min, &max), kOk);
    EXPECT_EQ(min, c.minDegree);
    EXPECT_EQ(max, c.maxDegree);
    EXPECT_EQ(s.GetIntervals(&value), kOk);
    EXPECT_EQ(value, c.intervals);
    EXPECT_EQ(s.SetIntervals(c.maxIntervals), kOk);
    EXPECT_EQ(s.SetIntervals(c.maxIntervals + 1), kInvalidArg);
    s.GetIntervals(&value);
    EXPECT_EQ(value, c.maxIntervals);
    // A maximum degree of 0 marks the kind without a degree. Its range query still succeeds with 0
    // and 0, while the degree itself can be neither read nor set, and 0 intervals are allowed.
    if (c.maxDegree == 0) {
      EXPECT_EQ(s.GetDegree(&value), kNotImplemented);
      EXPECT_EQ(s.SetDegree(0), kNotImplemented);
      EXPECT_EQ(s.SetIntervals(0), kOk);
    } else {
      EXPECT_EQ(s.SetIntervals(1), kInvalidArg);
      // A bad degree answers kFailed, whereas a bad interval count answers kInvalidArg. Either way
      // the former value stays.
      EXPECT_EQ(s.SetDegree(4), kFailed);
      EXPECT_EQ(s.SetDegree(1), kFailed);
      EXPECT_EQ(s.GetDegree(&value), kOk);
      EXPECT_EQ(value, 3u);
      EXPECT_EQ(s.SetDegree(2), kOk);
    }
    EXPECT_EQ(s.GetDegreeRange(nullptr, nullptr), kInvalidArg);
    EXPECT_EQ(s.GetIntervals(nullptr), kInvalidArg);
  }
}

TEST(IGfxSplineCompute, OnlyTheBSplineComputes) {
  BufferPtr source = MakePlaneBuffer({{0, 0}, {1, 1}, {2, 0}});
  BufferPtr destination(new IGfxPtDestination3Imp(0));
  Fundal::TOwnedPtr<IGfxSpline> kinds[] = {Fundal::TOwnedPtr<IGfxSpline>(new IGfxCubicSplineImp()),
                                           Fundal::TOwnedPtr<IGfxSpline>(new IGfxLWSmoothingCutImp())};
  for (auto& s : kinds) {
    s->SetPtSource(source.get());
    s->SetPtDestination(destination.get());
    EXPECT_EQ(s->Compute(), kNotImplemented);
  }
  // The refusal comes before anything is written to the destination.
  EXPECT_TRUE(PointsOf(*destination).empty());
}

TEST(IGfxSplineSource, HeldByCountedReference) {
  BufferPtr source = MakePlaneBuffer({{0, 0}, {1, 1}});
  BufferPtr destination(new IGfxPtDestination3Imp(0));
  {
    SplinePtr spline(new IGfxBSplineImp());
    spline->SetPtSource(source.get());
    spline->SetPtDestination(destination.get());
    EXPECT_EQ(source->GetRefCount(), 1u);
    IGfxPtSource3* got = nullptr;
    EXPECT_EQ(spline->GetPtSource(&got), kOk);
    EXPECT_EQ(got, static_cast<IGfxPtSource3*>(source.get()));
    // GetPtSource adds a reference for the caller, who must release it, as the next step does.
    EXPECT_EQ(source->GetRefCount(), 2u);
    got->Release();
    IGfxPtDestination3* gotDestination = nullptr;
    EXPECT_EQ(spline->GetPtDestination(&gotDestination), kOk);
    gotDestination->Release();
    spline->SetPtSource(source.get()); // the same again: still one reference
    EXPECT_EQ(source->GetRefCount(), 1u);
    EXPECT_EQ(spline->GetPtSource(nullptr), kInvalidArg);
  }
  // A count of 0 does not destroy the buffer, which is still read here; its lifetime belongs to
  // the owning pointer.
  EXPECT_EQ(source->GetRefCount(), 0u); // released with the spline
  EXPECT_EQ(destination->GetRefCount(), 0u);
  SplinePtr empty(new IGfxBSplineImp());
  // Starting from a non-null pointer proves that the getter writes null when no source is set, and
  // still answers kOk.
  IGfxPtSource3* none = source.get();
  EXPECT_EQ(empty->GetPtSource(&none), kOk);
  EXPECT_EQ(none, nullptr);
}

TEST(IGfxSplineCastTo, EachAnswersItsKindInterface) {
  SplinePtr b(new IGfxBSplineImp());
  // The expected value goes through static_cast because the interface part of an object may lie at
  // a different address from the object itself.
  EXPECT_EQ(b->CastTo(&IGfxBSplineImp::ClassID), static_cast<IGfxBSpline*>(b.get()));
  EXPECT_EQ(b->CastTo(&IGfxCubicSplineImp::ClassID), nullptr);
  Fundal::TOwnedPtr<IGfxCubicSplineImp> c(new IGfxCubicSplineImp());
  EXPECT_EQ(c->CastTo(&IGfxCubicSplineImp::ClassID), static_cast<IGfxCubicSpline*>(c.get()));
  Fundal::TOwnedPtr<IGfxLWSmoothingCutImp> s(new IGfxLWSmoothingCutImp());
  EXPECT_EQ(s->CastTo(&IGfxLWSmoothingCutImp::ClassID), static_cast<IGfxLWSmoothingCut*>(s.get()));
}

} // namespace
} // namespace Pictal
