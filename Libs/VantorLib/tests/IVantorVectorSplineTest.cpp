// Spline vectors: degree and closed flag in their flag byte, the point source over the record and
// the curve computed through Pictal's spline-point calls.
#include "Fundal/AllocFailure.h"
#include "Pictal/GfxSplinePoints.h"
#include "Pictal/IGfxPtDestination3.h"
#include "VantorLib/IVantorVectorSplineImp.h"
#include "VantorLib/SplineVectorPoints.h"
#include "VantorLibFixtures.h"

#include <gtest/gtest.h>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Testing::AddVector;
using Testing::MakeVectors;
using Testing::VectorRef;

using SplineRef = Testing::TRef<IVantorVectorSpline>;
using SourcePtr = Fundal::TOwnedPtr<Pictal::IGfxPtSource3>;
using DestinationPtr = Fundal::TOwnedPtr<Pictal::IGfxPtDestination3>;

// Spline vectors over these five control points are checked along three routes: the spline
// interface, the raw record in the collection's table, and the point source that feeds the curve
// calculation. Degree and closed state are set through the interface and must then show in the
// record's flag byte and in a source made earlier. The helpers follow the same path: a vector is
// added, its record is looked up by index, and a source over that record is turned into points.
const std::vector<T_POINT2D> kControl = {{0, 0}, {2, 3}, {4, -1}, {7, 2}, {9, 0}};

// The downcast relies on the vector having been added with kVectorSpline.
SplineRef NewSpline(IVantorVectors& vectors, const std::vector<T_POINT2D>& control = kControl) {
  VectorRef vector = AddVector(vectors, kVectorSpline, control);
  return SplineRef(Fundal::CastTo<IVantorVectorSpline, IVantorVectorSplineImp>(vector.get()));
}

// Refers to the record inside the collection, so a write through it is seen by the vector. The
// index must be that of an existing vector, since the lookup's answer is not tested before the
// dereference.
VS_VANTORVECTOR& RecordOf(IVantorVectorsImp& vectors, uint32_t index) {
  void* record = nullptr;
  vectors.Records()->GetData(index, &record);
  return *static_cast<VS_VANTORVECTOR*>(record);
}

uint32_t Degree(IVantorVectorSpline& spline) {
  uint32_t degree = 0;
  EXPECT_EQ(spline.GetDegree(&degree), kOk);
  return degree;
}

// The curve of the spline at `index` of the collection, as an exporter computes it.
std::vector<T_POINT3D> Curve(IVantorVectorsImp& vectors, uint32_t index, uint32_t degree) {
  Pictal::IGfxPtSource3* source = nullptr;
  Pictal::IGfxPtDestination3* destination = nullptr;
  EXPECT_EQ(AllocSplinePtSrc(&RecordOf(vectors, index), &source), kOk);
  EXPECT_EQ(Pictal::AllocSplinePtDst(&destination), kOk);
  // From here the two objects are freed on return, and so the points are copied out of the
  // destination first.
  SourcePtr heldSource(source);
  DestinationPtr heldDestination(destination);
  EXPECT_EQ(Pictal::CalcSplinePts(source, destination, degree, 16), kOk);
  uint32_t n = 0;
  destination->GetCount(&n);
  std::vector<T_POINT3D> points(n);
  for (uint32_t i = 0; i < n; ++i) destination->GetPoint(i, &points[i]);
  return points;
}

// The getter for the closed state answers with kNo or kOk itself, whereas the degree comes back
// through a pointer that must not be null.
TEST(IVantorVectorSpline, NewSplineIsOpenOfDegreeFour) {
  auto vectors = MakeVectors();
  SplineRef spline = NewSpline(*vectors);
  EXPECT_EQ(Degree(*spline), 4u);
  EXPECT_EQ(spline->IsClosed(), kNo);
  EXPECT_EQ(spline->GetDegree(nullptr), kInvalidArg);
}

TEST(IVantorVectorSpline, DegreeAndClosedShareTheFlagByte) {
  struct Case {
    uint32_t degree;
    int32_t answer;
    uint32_t after;
  };
  // Accepted degrees run from 3 to 31, the largest number five bits can hold. The refused rows
  // come first, so the degree they must leave alone is still the initial 4.
  const Case cases[] = {{2, kInvalidArg, 4}, {32, kInvalidArg, 4}, {0, kInvalidArg, 4},
                        {3, kOk, 3},         {31, kOk, 31},        {17, kOk, 17}};
  auto vectors = MakeVectors();
  SplineRef spline = NewSpline(*vectors);
  // Closed is set before the degrees so that every SetDegree, refused or accepted, is seen to
  // leave it alone.
  spline->SetIsClosed(1);
  RecordOf(*vectors, 0).splineFlags |= 0xC0;  // bits nobody uses are kept
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degree);
    EXPECT_EQ(spline->SetDegree(c.degree), c.answer);
    EXPECT_EQ(Degree(*spline), c.after);
    EXPECT_EQ(spline->IsClosed(), kOk);
  }
  EXPECT_EQ(RecordOf(*vectors, 0).splineFlags & 0xC0, 0xC0);

  // With the mark cleared, closing a closed spline must not mark it, while opening it must.
  spline->SetModified(0);
  ASSERT_EQ(spline->SetIsClosed(1), kOk);
  EXPECT_EQ(spline->CheckModified(), kNo);
  ASSERT_EQ(spline->SetIsClosed(0), kOk);
  EXPECT_EQ(spline->IsClosed(), kNo);
  EXPECT_EQ(spline->CheckModified(), kOk);
  // Any non-zero value closes, and the degree is still the 17 of the last accepted row.
  ASSERT_EQ(spline->SetIsClosed(5), kOk);
  EXPECT_EQ(spline->IsClosed(), kOk);
  EXPECT_EQ(Degree(*spline), 17u);
}

TEST(AllocSplinePtSrc, ReadsTheRecordLive) {
  auto vectors = MakeVectors();
  SplineRef spline = NewSpline(*vectors);
  // With its own z on, vertex 1 keeps the 4.5 written below instead of taking the vector's z.
  spline->SetFlag(kVectorOwnZ, 1);
  // Image (1,1) and world (8,9) differ on purpose, so reading back x = 8 shows which of the two
  // the source hands out.
  const VantorVectorVertex raised = Testing::Vertex({1, 1}, {8, 9, 4.5});
  spline->SetVtx(1, &raised);
  Pictal::IGfxPtSource3* made = nullptr;
  ASSERT_EQ(AllocSplinePtSrc(&RecordOf(*vectors, 0), &made), kOk);
  SourcePtr source(made);
  uint32_t count = 0;
  ASSERT_EQ(source->GetCount(&count), kOk);
  EXPECT_EQ(count, 5u);
  T_POINT3D p{};
  ASSERT_EQ(source->GetPoint(1, &p), kOk);
  EXPECT_EQ(p.x, 8.0);  // world points, z included
  EXPECT_EQ(p.z, 4.5);
  // Index 5 is the first one past the five points.
  EXPECT_EQ(source->GetPoint(5, &p), kInvalidArg);
  EXPECT_EQ(source->GetPoint(0, nullptr), kInvalidArg);
  EXPECT_EQ(source->GetFlag(Pictal::kGfxPtClosed), kNo);
  spline->SetIsClosed(1);
  // The source was made while the spline was open, so this answer can only come from reading the
  // record again.
  EXPECT_EQ(source->GetFlag(Pictal::kGfxPtClosed), kOk);
  // Flags other than the closed one are answered with a plain no, unlike the calls below that are
  // not implemented at all.
  EXPECT_EQ(source->GetFlag(2), kNo);
  EXPECT_EQ(source->GetFlag(3), kNo);
  uint32_t flags = 0;
  T_POINT3D a{}, b{};
  for (const int32_t answer :
       {source->SetFlag(1, 1), source->GetFlags(&flags), source->SetFlags(0), source->GetBoundingBox(&a, &b)})
    EXPECT_EQ(answer, kNotImplemented);

  EXPECT_EQ(AllocSplinePtSrc(nullptr, &made), kInvalidArg);
  EXPECT_EQ(AllocSplinePtSrc(&RecordOf(*vectors, 0), nullptr), kInvalidArg);
  // `source` already owns the first object, so the failing call can overwrite `made` without
  // losing it.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(AllocSplinePtSrc(&RecordOf(*vectors, 0), &made), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(made, nullptr);
}

TEST(CalcSplinePts, ASplineVectorOfDegreeFourIsDrawnAsDegreeThree) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    auto vectors = MakeVectors();
    SplineRef spline = NewSpline(*vectors);
    spline->SetIsClosed(closed ? 1 : 0);
    // A new spline has degree 4, so this curve is asked for with 4 and the next one with 3.
    const std::vector<T_POINT3D> four = Curve(*vectors, 0, Degree(*spline));
    const std::vector<T_POINT3D> three = Curve(*vectors, 0, 3);
    // Two empty curves would pass the comparison below without testing anything.
    ASSERT_FALSE(four.empty());
    ASSERT_EQ(four.size(), three.size());
    for (size_t i = 0; i < four.size(); ++i) {
      // Exact equality is meant: both degrees have to lead to the same calculation, not merely to
      // similar points.
      EXPECT_EQ(four[i].x, three[i].x);
      EXPECT_EQ(four[i].y, three[i].y);
    }
    // The curve starts at the first control point's world point when open.
    if (!closed) {
      EXPECT_EQ(four.front().x, Testing::WorldOf(kControl.front()).x);
      EXPECT_EQ(four.front().y, Testing::WorldOf(kControl.front()).y);
    }
  }
}

}  // namespace
}  // namespace VantorLib
