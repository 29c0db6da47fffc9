// The point entity: its one handle, its box from the entity-wide Z, and the transformations.
#include "Planora/ICADEntityPointImp.h"
#include "PlanoraFixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Checks a point entity by calling it through the common interface and reading its record, in
// which the single coordinate pair and the header's Z, elevation, flags and box can be seen
// directly. A fixture owns a fresh drawing with one point and clears the modified flag after
// adding it, so Marked() reflects the test's own calls. Some tests write Z values or flags
// straight into the record; such a write updates nothing else, so the box has to be recalculated
// before it is compared.
struct PointFixture {
  DrawingPtr drawing = MakeDrawing();
  EntityRef point;
  CADEntityData_Point* record = nullptr;

  explicit PointFixture(T_POINT2D p) : point(AddPoint(*drawing, p)) {
    record = &KindOf<CADEntityData_Point>(point.get());
    point->SetModified(0);
  }
  bool Marked() { return point->CheckModified() == kOk; }
};

// The Z range counts only when both bits are set. Z 2 and elevation 5 then give 2 to 2 + 5 = 7;
// with either bit missing the box lies flat at 0 and the elevation is dropped as well.
TEST(ICADEntityPointCalcBBox, FromZToZPlusElevationOnlyWithBothZBits) {
  struct Case {
    const char* name;
    uint32_t zBits;
    T_POINT3D min, max;
  };
  const Case cases[] = {{"BothBits", 0xC000, {3, 4, 2}, {3, 4, 7}},
                        {"WithoutHasZ", 0x4000, {3, 4, 0}, {3, 4, 0}},
                        {"WithoutEntityZ", 0x8000, {3, 4, 0}, {3, 4, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointFixture f({3, 4});
    f.record->Hdr.Z = 2;
    f.record->Hdr.ZElevation = 5;
    // Only the two Z bits are replaced, so the entity keeps whatever other flags it was created
    // with.
    f.record->Hdr.Flags = (f.record->Hdr.Flags & ~0xC000u) | c.zBits;
    EXPECT_EQ(f.point->CalcBBox(), kOk);
    T_POINT3D min{}, max{};
    f.point->GetBBox(&min, &max);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
    EXPECT_FALSE(f.record->Hdr.BBox.empty);
  }
}

TEST(ICADEntityPointGetHandleInfo, OneHandleWhoseZIsCopiedOnlyWithHasZ) {
  PointFixture f({3, 4});
  f.record->Hdr.Z = 2;
  f.record->Hdr.ZElevation = 5;
  uint32_t count = 0;
  EXPECT_EQ(f.point->GetNumHandles(&count), kOk);
  EXPECT_EQ(count, 1u);
  CADEntityHandleInfo info{};
  info.size = sizeof info;
  ASSERT_EQ(f.point->GetHandleInfo(0, &info), kOk);
  EXPECT_EQ(info.position, (T_POINT2D{3, 4}));
  EXPECT_EQ(info.type, kCADHandleVertex);
  EXPECT_EQ(info.flags, kCADHandleOfKind);
  EXPECT_EQ(info.Z, 2.0);
  EXPECT_EQ(info.ZElevation, 5.0);
  // The structure is reused without being cleared, so the zeros expected next prove that Z and
  // elevation are overwritten and not just left out. A line differs here: it copies both whatever
  // its flags say.
  f.record->Hdr.Flags &= ~kCADFlagHasZ;
  ASSERT_EQ(f.point->GetHandleInfo(0, &info), kOk);
  EXPECT_EQ(info.Z, 0.0);
  EXPECT_EQ(info.ZElevation, 0.0);
  EXPECT_EQ(f.point->GetHandleInfo(1, &info), kInvalidArg);
}

TEST(ICADEntityPointHandleMoved, MovesThePointMarksAndRecomputesTheBox) {
  PointFixture f({3, 4});
  CADEntityHandleInfo info{};
  info.size = sizeof info;
  // The index is still 0 from the initialisation, which is the point's one handle.
  info.position = {-1, 6};
  EXPECT_EQ(f.point->HandleMoved(&info), kOk);
  EXPECT_EQ(f.record->Pt, (T_POINT2D{-1, 6}));
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.record->Hdr.BBox.min, (T_POINT3D{-1, 6, 0}));
  info.index = 1;
  EXPECT_EQ(f.point->HandleMoved(&info), kInvalidArg);
  info.size = 8;
  EXPECT_EQ(f.point->HandleMoved(&info), kInvalidArg);
}

TEST(ICADEntityPointPoints, OnePointWhoseZIsTheEntitysZ) {
  PointFixture f({3, 4});
  uint32_t count = 0;
  EXPECT_EQ(f.point->GetPtCount(&count), kOk);
  EXPECT_EQ(count, 1u);
  T_POINT2D p{};
  EXPECT_EQ(f.point->GetPoint(1, &p), kInvalidArg);
  EXPECT_EQ(f.point->GetPoint(0, &p), kOk);
  EXPECT_EQ(p, (T_POINT2D{3, 4}));
  // A point has no Z of its own, so this sets the header's Z. The box follows without a separate
  // CalcBBox, as its upper Z of 8 shows.
  EXPECT_EQ(f.point->SetPointZ(0, 8), kOk);
  double z = 0;
  EXPECT_EQ(f.point->GetPointZ(0, &z), kOk);
  EXPECT_EQ(z, 8.0);
  EXPECT_EQ(f.record->Hdr.BBox.max.z, 8.0);
  EXPECT_EQ(f.point->SetPointNoZ(0), kOk);
  EXPECT_EQ(f.point->PointHasZ(0), kNo);
  // Removing the Z clears the has-Z bit and leaves 0x4000, so the entity-wide setting survives.
  // The mask keeps flags above bit 15 out of the comparison.
  EXPECT_EQ(f.record->Hdr.Flags & 0xFFFFu, 0x4000u) << "only bit 15 went";
  EXPECT_EQ(f.point->GetPointZ(1, &z), kInvalidArg);
  EXPECT_EQ(f.point->GetPtCount(nullptr), kInvalidArg);
}

TEST(ICADEntityPointTransformations, FamilyFormulasOnTheOnePoint) {
  struct Case {
    const char* name;
    std::function<int32_t(ICADEntity*)> apply;
    T_POINT2D want;
    // Differs from the answer: a stretch that misses the point still answers kOk but must not mark
    // the entity.
    bool marked;
  };
  const Case cases[] = {
      {"Move",
       [](ICADEntity* e) {
         const T_POINT2D d{1, -1};
         return e->ApplyDelta(&d);
       },
       {4, 3},
       true},
      {"Scale",
       [](ICADEntity* e) {
         // Per axis, base plus offset times factor: 1 + (3 - 1) * 2 = 5 and 1 + (4 - 1) * 0.5 =
         // 2.5.
         const T_POINT2D base{1, 1}, factor{2, 0.5};
         return e->ApplyScaling(&base, &factor);
       },
       {5, 2.5},
       true},
      {"Rotate",
       [](ICADEntity* e) {
         // The offset from the centre is (0, 4); a clockwise quarter turn makes it (4, 0), and
         // adding the centre gives (7, 0).
         const T_POINT2D centre{3, 0};
         return e->ApplyRotation(&centre, -std::numbers::pi / 2);
       },
       {7, 0},
       true},
      {"Mirror",
       [](ICADEntity* e) {
         // The axis is the diagonal through the origin, so mirroring swaps x and y.
         const T_POINT2D axis[2] = {{0, 0}, {1, 1}};
         return e->ApplyMirror(axis);
       },
       {4, 3},
       true},
      {"StretchInside",
       [](ICADEntity* e) {
         // The point sits exactly on the window's corner, and borders count as inside.
         const T_POINT2D c1{3, 4}, c2{5, 5}, d{1, 1};
         return e->ApplyStretch(&c1, &c2, &d);
       },
       {4, 5},
       true},
      {"StretchOutside",
       [](ICADEntity* e) {
         // The window starts at x = 3.5, just right of the point at 3.
         const T_POINT2D c1{3.5, 4}, c2{5, 5}, d{1, 1};
         return e->ApplyStretch(&c1, &c2, &d);
       },
       {3, 4},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointFixture f({3, 4});
    EXPECT_EQ(c.apply(f.point.get()), kOk);
    EXPECT_NEAR(f.record->Pt.x, c.want.x, 1e-12);
    EXPECT_NEAR(f.record->Pt.y, c.want.y, 1e-12);
    EXPECT_EQ(f.Marked(), c.marked);
  }
}

// The two refusals differ: an offset is not implemented for a point, while the hatch call answers
// kNo, meaning that a point has no boundary to give. Neither may move or mark the point.
TEST(ICADEntityPointKind, NoOffsetNoHatchBoundaryAndItsKindInterface) {
  PointFixture f({3, 4});
  const T_POINT2D p{1, 1};
  EXPECT_EQ(f.point->ApplyOffset(&p, &p, 1), kNotImplemented);
  Fundal::TOwnedPtr<TRecordingHatch> hatch(new TRecordingHatch());
  EXPECT_EQ(f.point->AddBoundaryToHatch(hatch.get()), kNo);
  EXPECT_TRUE(hatch->vertices.empty());
  EXPECT_EQ(f.record->Pt, (T_POINT2D{3, 4}));
  EXPECT_NE(f.point->CastTo(&ICADEntityPointImp::ClassID), nullptr);
  EXPECT_FALSE(f.Marked());
}

} // namespace
} // namespace Planora::Testing
