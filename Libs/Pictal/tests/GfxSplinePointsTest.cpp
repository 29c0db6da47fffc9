// The two spline-point calls: the destination they hand out and the B-spline run with the parameters
// a spline record may carry.
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/GfxSplinePoints.h"
#include "Pictal/IGfxBSplineImp.h"
#include "Pictal/IGfxPtDestination3Imp.h"
#include "PictalFixtures.h"

#include <gtest/gtest.h>
#include <vector>

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT3D;

using DestinationPtr = Fundal::TOwnedPtr<IGfxPtDestination3>;

// Control points (x, y, 7) of a zig-zag, open or closed.
Fundal::TOwnedPtr<IGfxPtDestination3Imp> ZigZag(uint32_t n, bool closed) {
  // The points stay owned by the returned holder, so a test must keep it alive for as long as it
  // passes the raw pointer on.
  Fundal::TOwnedPtr<IGfxPtDestination3Imp> source(new IGfxPtDestination3Imp(0));
  for (uint32_t i = 0; i < n; ++i) {
    // y alternates between 0 and 2, giving (0, 0, 7), (1, 2, 7), (2, 0, 7) and so on; neighbouring
    // points never coincide and z stays constant.
    const T_POINT3D p{double(i), (i % 2) * 2.0, 7.0};
    source->AddPoint(&p);
  }
  source->SetFlag(kGfxPtClosed, closed ? 1 : 0);
  return source;
}

// Takes over the raw pointer that the call hands out. It starts as null, and the failure
// expectation does not end the helper, so the pointer is wrapped whatever the answer was.
DestinationPtr NewDestination() {
  IGfxPtDestination3* made = nullptr;
  EXPECT_EQ(AllocSplinePtDst(&made), kOk);
  return DestinationPtr(made);
}

using Testing::PointsOf;

// The curve CalcSplinePts makes, with its answer.
std::vector<T_POINT3D> Curve(IGfxPtSource3& source, uint32_t degree, uint32_t intervals,
                             int32_t expected = kOk) {
  // A fresh destination for each run, so the points read back come from this call alone.
  DestinationPtr destination = NewDestination();
  EXPECT_EQ(CalcSplinePts(&source, destination.get(), degree, intervals), expected);
  // Read back even when the call was expected to fail, which lets a caller check that a refusal
  // left no points behind.
  return PointsOf(*destination);
}

// The same curve from a B-spline set up by hand with its own defaults.
std::vector<T_POINT3D> DefaultCurve(IGfxPtSource3& source, uint32_t degree, uint32_t intervals) {
  Fundal::TOwnedPtr<IGfxBSplineImp> spline(new IGfxBSplineImp());
  Fundal::TOwnedPtr<IGfxPtDestination3Imp> destination(new IGfxPtDestination3Imp(0));
  // Source, destination, degree and intervals all have to be in place before Compute runs.
  spline->SetPtSource(&source);
  spline->SetPtDestination(destination.get());
  // The setters must accept what they are given here, so the used values in a case table have to
  // be ones the B-spline itself allows.
  EXPECT_EQ(spline->SetDegree(degree), kOk);
  EXPECT_EQ(spline->SetIntervals(intervals), kOk);
  EXPECT_EQ(spline->Compute(), kOk);
  return PointsOf(*destination);
}

// Compares without a tolerance, because both curves are expected to come out of the same
// arithmetic. The size check is an ASSERT: it leaves this helper before the loop could index past
// the end of the shorter list.
void ExpectSamePoints(const std::vector<T_POINT3D>& a, const std::vector<T_POINT3D>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x) << i;
    EXPECT_EQ(a[i].y, b[i].y) << i;
    EXPECT_EQ(a[i].z, b[i].z) << i;
  }
}

// Degree and intervals fall back independently of each other. Degree 31 with 8 intervals is
// computed as degree 3 and still 8 intervals, while degree 2 with 129 intervals keeps its degree
// and gets 4 intervals.
TEST(CalcSplinePts, RefusedParametersComputeWithTheBSplineDefaults) {
  struct Case {
    const char* name;
    uint32_t degree, intervals;  // asked for
    uint32_t usedDegree, usedIntervals;
  };
  const Case cases[] = {
      {"Degree4IsDegree3", 4, 32, 3, 32}, {"Degree31IsDegree3", 31, 8, 3, 8},
      {"Degree0IsDegree3", 0, 8, 3, 8},   {"Degree2Kept", 2, 8, 2, 8},
      {"OneIntervalIsFour", 3, 1, 3, 4},  {"TooManyIntervalsAreFour", 2, 129, 2, 4},
  };
  for (const bool closed : {false, true}) {
    auto source = ZigZag(7, closed);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(closed ? "closed" : "open");
      const std::vector<T_POINT3D> made = Curve(*source, c.degree, c.intervals);
      // Two empty curves would compare as equal, so the curve must have points before the
      // comparison means anything.
      EXPECT_FALSE(made.empty());
      ExpectSamePoints(made, DefaultCurve(*source, c.usedDegree, c.usedIntervals));
    }
  }
}

TEST(CalcSplinePts, DestinationTakesTheClosedFlagOfTheSource) {
  for (const bool closed : {false, true}) {
    auto source = ZigZag(5, closed);
    DestinationPtr destination = NewDestination();
    destination->SetFlag(kGfxPtClosed, closed ? 0 : 1);  // the opposite, to see it change
    // Degree 4 is one of the refused values, so the flag has to be carried over on the fallback
    // path as well.
    EXPECT_EQ(CalcSplinePts(source.get(), destination.get(), 4, 32), kOk);
    // The flag is read as a result code, kOk for set and kNo for clear, and not as the 1 or 0 it
    // was set with.
    EXPECT_EQ(destination->GetFlag(kGfxPtClosed), closed ? kOk : kNo);
  }
}

TEST(CalcSplinePts, TooFewControlPointsAddNothing) {
  for (const uint32_t n : {0u, 1u}) {
    auto source = ZigZag(n, false);
    EXPECT_TRUE(Curve(*source, 3, 8, kFailed).empty()) << n;
  }
}

TEST(CalcSplinePts, NullsAndOutOfMemory) {
  auto source = ZigZag(4, false);
  DestinationPtr destination = NewDestination();
  EXPECT_EQ(CalcSplinePts(nullptr, destination.get(), 3, 8), kInvalidArg);
  EXPECT_EQ(CalcSplinePts(source.get(), nullptr, 3, 8), kInvalidArg);

  // Armed only after source and destination exist, since building them allocates too and would use
  // up the failure.
  Fundal::FailNthAllocation(1);  // the B-spline itself
  EXPECT_EQ(CalcSplinePts(source.get(), destination.get(), 3, 8), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  // Starts at a value other than the expected one, so the zero must have been written by GetCount.
  uint32_t count = 1;
  EXPECT_EQ(destination->GetCount(&count), kOk);
  EXPECT_EQ(count, 0u);
  // Source and destination are the caller's again: only the first holder is left on each.
  EXPECT_EQ(CalcSplinePts(source.get(), destination.get(), 3, 8), kOk);
  // A count of zero stands for a single holder. A reference left behind by the failed or the
  // successful call would show up here as 1 or more.
  EXPECT_EQ(source->GetRefCount(), 0u);
  EXPECT_EQ(destination->GetRefCount(), 0u);
}

TEST(AllocSplinePtDst, HandsOutAnEmptyGrowingDestination) {
  DestinationPtr destination = NewDestination();
  uint32_t count = 9;
  EXPECT_EQ(destination->GetCount(&count), kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(destination->IsDynamic(), kOk);
  EXPECT_EQ(destination->GetFlag(kGfxPtClosed), kNo);
  const T_POINT3D p{1.5, -2.0, 3.0};
  EXPECT_EQ(destination->AddPoint(&p), kOk);
  T_POINT3D back{};
  EXPECT_EQ(destination->GetPoint(0, &back), kOk);
  EXPECT_EQ(back.z, 3.0);
  // An index at the count is refused, not wrapped onto the first point.
  EXPECT_EQ(destination->GetPoint(1, &back), kInvalidArg);
}

TEST(AllocSplinePtDst, NullAndOutOfMemory) {
  EXPECT_EQ(AllocSplinePtDst(nullptr), kInvalidArg);
  for (const uint32_t failing : {1u, 2u}) {  // the buffer, then its point list
    // A non-null marker that is never dereferenced; it proves that a failing call writes null to
    // the output instead of leaving it alone.
    IGfxPtDestination3* made = reinterpret_cast<IGfxPtDestination3*>(0x1);
    Fundal::FailNthAllocation(failing);
    EXPECT_EQ(AllocSplinePtDst(&made), kOutOfMemory) << failing;
    // Disarmed before the next round, which counts its allocations from the start again.
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(made, nullptr);
  }
}

}  // namespace
}  // namespace Pictal
