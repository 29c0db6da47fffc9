// The spline's own operations (degree, adding control points, the header-Z box and handles) and the point
// adapters: the source over a spline, the destination and the B-spline run between them.
#include "Fundal/AllocFailure.h"
#include "Pictal/IGfxPtDestination3.h"
#include "Planora/CADSplinePoints.h"
#include "Planora/ICADEntitySplineImp.h"
#include "PlanoraFixtures.h"

#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using SourcePtr = Fundal::TOwnedPtr<Pictal::IGfxPtSource3>;
using DestinationPtr = Fundal::TOwnedPtr<Pictal::IGfxPtDestination3>;

// CastTo answers an untyped pointer, so the cast here must name the same interface as the class
// id. The result is used without a release, and the caller's entity reference has to outlive it.
ICADEntitySpline* SplineOf(ICADEntity* entity) {
  return static_cast<ICADEntitySpline*>(entity->CastTo(&ICADEntitySplineImp::ClassID));
}

// The source comes back through an out parameter and is handed straight to an owning pointer, so
// it is freed also when a later assertion ends the test early.
SourcePtr SourceOf(ICADEntity* spline) {
  Pictal::IGfxPtSource3* source = nullptr;
  EXPECT_EQ(AllocSplinePtSrc(SplineOf(spline), &source), kOk);
  return SourcePtr(source);
}

DestinationPtr NewDestination() {
  Pictal::IGfxPtDestination3* destination = nullptr;
  EXPECT_EQ(AllocSplinePtDst(&destination), kOk);
  return DestinationPtr(destination);
}

// The curve points a destination holds.
std::vector<T_POINT3D> CurveOf(Pictal::IGfxPtDestination3* destination) {
  // The count starts at 0, so a destination that has computed nothing gives an empty vector.
  uint32_t count = 0;
  destination->GetCount(&count);
  std::vector<T_POINT3D> points(count);
  for (uint32_t i = 0; i < count; ++i) destination->GetPoint(i, &points[i]);
  return points;
}

const Points kWave = {{0, 0}, {2, 3}, {4, -1}, {6, 2}};

TEST(ICADEntitySplineSetDegree, OneToThirtyOneWithoutMarking) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef e = AddSpline(*drawing, kWave);
  e->SetModified(0);
  ICADEntitySpline* spline = SplineOf(e.get());
  uint32_t degree = 0;
  EXPECT_EQ(spline->GetDegree(&degree), kOk);
  EXPECT_EQ(degree, 4u) << "the creator's default";
  // The two refused values sit just outside the range and 31 is its upper end. As 31 is 0x1F it
  // fills the five low bits, while 32 would need bit 5.
  EXPECT_EQ(spline->SetDegree(0), kInvalidArg);
  EXPECT_EQ(spline->SetDegree(32), kInvalidArg);
  EXPECT_EQ(spline->SetDegree(31), kOk);
  EXPECT_EQ(spline->GetDegree(&degree), kOk);
  EXPECT_EQ(degree, 31u);
  EXPECT_EQ(KindOf<CADEntityData_Spline>(e.get()).Degree, 31u) << "bits 5 to 7 stay clear";
  // Setting the degree leaves the modified mark clear, unlike setters such as the one for colour.
  EXPECT_NE(e->CheckModified(), kOk);
  EXPECT_EQ(spline->GetDegree(nullptr), kInvalidArg);
}

TEST(ICADEntitySplineAddPoint, FullOrOutOfMemoryLeavesTheSplineAsItWas) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef e = AddSpline(*drawing, {{0, 0}, {1, 1}, {2, 0}});
  ICADEntitySpline* spline = SplineOf(e.get());
  const T_POINT2D p{3, 3};
  uint32_t index = 0;
  // Each round makes a later allocation fail, first the 1st, then the 2nd and so on, until
  // AddPoint needs fewer than n and succeeds. This visits each point at which it can run out of
  // memory, without the test knowing how many there are.
  for (uint32_t n = 1;; ++n) {
    Fundal::FailNthAllocation(n);
    const int32_t answer = spline->AddPoint(&p, &index);
    // The failure is switched off before anything is checked, because the assertions and PointsOf
    // allocate memory themselves.
    Fundal::FailNthAllocation(0);
    if (answer == kOk) break;
    EXPECT_EQ(answer, kOutOfMemory);
    // The index is overwritten on failure too, so a caller never mistakes an old value for the new
    // point's index.
    EXPECT_EQ(index, 0xFFFFFFFFu);
    EXPECT_EQ(PointsOf(e.get()).size(), 3u);
  }
  EXPECT_EQ(index, 3u);
  // The spline now holds four points, so a limit of 4 makes it full. That answers kFailed, which
  // keeps it apart from running out of memory.
  spline->SetMaxPtCount(4);
  EXPECT_EQ(spline->AddPoint(&p, &index), kFailed);
  EXPECT_EQ(index, 0xFFFFFFFFu);
  EXPECT_EQ(e->InsertPoint(0, &p), kNotImplemented);
  EXPECT_EQ(e->UnionWith(e.get(), 0), kFailed);
}

TEST(ICADEntitySplineCalcBBox, ControlPointsLieAtTheHeadersZWhateverTheFlags) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef e = AddSpline(*drawing, {{0, 0}, {4, 2}});
  // The flags and Z are written straight into the record, since SetZ would give the entity its Z
  // flag back. The box must still use Z 1, and its top is 1 + 3 = 4.
  RecordOf(e.get())->Flags &= ~(kCADFlagEntityZ | kCADFlagHasZ);
  RecordOf(e.get())->Z = 1;
  e->SetZElevation(3);
  T_POINT3D min{}, max{};
  e->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 1}));
  EXPECT_EQ(max, (T_POINT3D{4, 2, 4}));
  CADEntityHandleInfo info = HandleAt(0, {});
  ASSERT_EQ(e->GetHandleInfo(1, &info), kOk);
  EXPECT_EQ(info.Z, 1.0);
  EXPECT_EQ(info.ZElevation, 3.0);
}

TEST(ICADEntitySplineAddBoundaryToHatch, TheControlPolygonNotTheCurve) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef e = AddSpline(*drawing, {{0, 0}, {4, 0}, {2, 3}}, /*closed=*/true);
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  EXPECT_EQ(e->AddBoundaryToHatch(hatch.get()), kOk);
  // Three control points of a closed spline give four hatch vertices, the last repeating the
  // first. Points of the computed curve would give a different count.
  ASSERT_EQ(hatch->vertices.size(), 4u);
  EXPECT_EQ(hatch->vertices[3].point, (T_POINT2D{0, 0}));
}

TEST(AllocSplinePtSrc, ReadsTheSplineLive) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef e = AddSpline(*drawing, kWave, /*closed=*/true);
  SourcePtr source = SourceOf(e.get());
  EXPECT_EQ(source->GetFlag(Pictal::kGfxPtClosed), kOk);
  EXPECT_EQ(source->GetFlag(0), kNo);
  EXPECT_EQ(source->GetFlag(2), kNo);
  uint32_t flags = 0;
  // The source only offers reading of the count, the points and single flags. Writing, the whole
  // flag word and the box are not implemented.
  EXPECT_EQ(source->SetFlag(Pictal::kGfxPtClosed, 0), kNotImplemented);
  EXPECT_EQ(source->GetFlags(&flags), kNotImplemented);
  EXPECT_EQ(source->SetFlags(0), kNotImplemented);
  T_POINT3D p{7, 7, 7}, q{};
  EXPECT_EQ(source->GetBoundingBox(&p, &q), kNotImplemented);
  uint32_t count = 0;
  EXPECT_EQ(source->GetCount(&count), kOk);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(source->GetPoint(1, &p), kOk);
  EXPECT_EQ(p, (T_POINT3D{2, 3, 0}));
  // The values are set again so that a write by the failing call would show. Index 4 is the first
  // one past the four points.
  p = {7, 7, 7};
  EXPECT_EQ(source->GetPoint(4, &p), kInvalidArg);
  EXPECT_EQ(p, (T_POINT3D{7, 7, 7})) << "written only on success";
  SplineOf(e.get())->SetClosed(0);
  EXPECT_EQ(source->GetFlag(Pictal::kGfxPtClosed), kNo) << "the spline is read at each call";
  // A non-null start value shows that the failing call clears the out pointer. It is compared but
  // never dereferenced.
  Pictal::IGfxPtSource3* out = reinterpret_cast<Pictal::IGfxPtSource3*>(1);
  EXPECT_EQ(AllocSplinePtSrc(nullptr, &out), kInvalidArg);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(AllocSplinePtSrc(SplineOf(e.get()), nullptr), kInvalidArg);
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(AllocSplinePtSrc(SplineOf(e.get()), &out), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(out, nullptr);
}

TEST(CalcSplinePts, TheClosedFlagReachesTheDestination) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef e = AddSpline(*drawing, kWave, /*closed=*/true);
  SourcePtr source = SourceOf(e.get());
  DestinationPtr destination = NewDestination();
  EXPECT_EQ(destination->GetFlag(Pictal::kGfxPtClosed), kNo) << "clear until a curve is computed";
  EXPECT_EQ(CalcSplinePts(source.get(), destination.get(), 3, 32), kOk);
  EXPECT_EQ(destination->GetFlag(Pictal::kGfxPtClosed), kOk);
  uint32_t count = 0;
  destination->GetCount(&count);
  // The curve has more points than the 32 intervals asked for, and the count itself is already an
  // invalid index.
  EXPECT_GT(count, 32u);
  T_POINT3D p{};
  EXPECT_EQ(destination->GetPoint(count, &p), kInvalidArg);
}

TEST(CalcSplinePts, DegreesAndIntervalsOutsideTheBSplinesRangeFallBack) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef e = AddSpline(*drawing, kWave);
  SourcePtr source = SourceOf(e.get());
  // Each call gets a fresh destination, so points from one run can't mix with those of the next.
  // The vectors are compared exactly, since a fallback must run the very same computation as the
  // value it falls back to.
  const auto curve = [&](uint32_t degree, uint32_t intervals) {
    DestinationPtr destination = NewDestination();
    EXPECT_EQ(CalcSplinePts(source.get(), destination.get(), degree, intervals), kOk);
    return CurveOf(destination.get());
  };
  EXPECT_EQ(curve(4, 32), curve(3, 32)) << "the creator's degree 4 draws as degree 3";
  EXPECT_EQ(curve(0, 32), curve(3, 32)) << "a record's degree 0 too";
  EXPECT_EQ(curve(3, 1), curve(3, 4)) << "one interval is the B-spline's default four";
  // This guards the equalities above: if the degree were ignored, they would hold without any
  // fallback.
  EXPECT_NE(curve(2, 32), curve(3, 32));
}

TEST(CalcSplinePts, FewerThanTwoPointsAddNothing) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef e = AddSpline(*drawing, {{1, 1}});
  SourcePtr source = SourceOf(e.get());
  DestinationPtr destination = NewDestination();
  // A single point has no curve, which answers kFailed and leaves the destination empty. Missing
  // arguments answer kInvalidArg instead.
  EXPECT_EQ(CalcSplinePts(source.get(), destination.get(), 3, 32), kFailed);
  EXPECT_TRUE(CurveOf(destination.get()).empty());
  EXPECT_EQ(CalcSplinePts(nullptr, destination.get(), 3, 32), kInvalidArg);
  EXPECT_EQ(CalcSplinePts(source.get(), nullptr, 3, 32), kInvalidArg);
}

} // namespace
} // namespace Planora::Testing
