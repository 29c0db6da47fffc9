// The hatch: pattern settings, boundary vertices and paths, circles in the box and under dragged
// handles, transformations, and boundary entities kept by runtime id (resolved while their records live,
// dropped from every hatch when a record is deleted).
#include "Fundal/AllocFailure.h"
#include "Planora/ICADEntityHatchImp.h"
#include "PlanoraFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The entity is created in the drawing, and hatch and record are then taken from the entity, so
// these members must stay in this order. Both are plain pointers that can be used as long as the
// entity lives.
struct HatchFixture {
  DrawingPtr drawing = MakeDrawing();
  EntityRef entity = NewEntity(*drawing, kCADKindHatch);
  ICADEntityHatch* hatch = static_cast<ICADEntityHatch*>(entity->CastTo(&ICADEntityHatchImp::ClassID));
  CADEntityData_Hatch* record = &KindOf<CADEntityData_Hatch>(entity.get());

  HatchFixture() { entity->SetModified(0); }
  bool Marked() { return entity->CheckModified() == kOk; }
  // Fills in the size that AddPathVertex checks and leaves the flag at 0. The answer is handed
  // back, so a test can expect a refusal as well.
  int32_t Add(uint32_t path, uint16_t kind, T_POINT2D p) {
    const CADEntityHatchPathVertex v{sizeof v, kind, 0, path, p};
    return hatch->AddPathVertex(&v, nullptr);
  }
  uint32_t PathCount() {
    uint32_t count = 0;
    EXPECT_EQ(hatch->GetPathCount(&count), kOk);
    return count;
  }
  uint32_t EntityCount() {
    uint32_t count = 0;
    EXPECT_EQ(hatch->GetPathEntityCount(&count), kOk);
    return count;
  }
  T_POINT2D Vertex(uint32_t index) {
    CADEntityHatchPathVertex v{};
    // GetPathVertex refuses a record whose size is too small, so the size must be set before the
    // call.
    v.size = sizeof v;
    EXPECT_EQ(hatch->GetPathVertex(index, &v), kOk);
    return v.point;
  }
  // Reads the box as the last call left it, without CalcBBox, so tests can tell whether an edit
  // kept it up to date.
  std::pair<T_POINT3D, T_POINT3D> Box() {
    std::pair<T_POINT3D, T_POINT3D> box;
    entity->GetBBox(&box.first, &box.second);
    return box;
  }
};

// -- Settings ---------------------------------------------------------------------------------------

TEST(ICADEntityHatchSetHatchAngle, KeepsTheRemainderWithTheAnglesSign) {
  struct Case {
    const char* name;
    double angle;
    int32_t answer;
    double stored;
  };
  // Whole turns are taken off towards zero, so the sign survives: 7 becomes about 0.717 and -7
  // about -0.717, not 5.566. The refused values expect the 0.25 that was set before them.
  const Case cases[] = {{"SevenLosesOneTurn", 7.0, kOk, 7.0 - kTwoPi},
                        {"MinusSevenGainsOne", -7.0, kOk, -7.0 + kTwoPi},
                        {"OneTurnIsZero", kTwoPi, kOk, 0.0},
                        {"Small", 0.5, kOk, 0.5},
                        {"NaNRefused", std::numeric_limits<double>::quiet_NaN(), kInvalidArg, 0.25},
                        {"InfinityRefused", std::numeric_limits<double>::infinity(), kInvalidArg, 0.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HatchFixture f;
    // A start value that no accepted case expects, so a refused call can be seen to leave the old
    // angle in place.
    f.hatch->SetHatchAngle(0.25);
    EXPECT_EQ(f.hatch->SetHatchAngle(c.angle), c.answer);
    double angle = 0.0;
    EXPECT_EQ(f.hatch->GetHatchAngle(&angle), kOk);
    EXPECT_NEAR(angle, c.stored, 1e-15);
    // Changing the angle does not mark the entity as modified.
    EXPECT_FALSE(f.Marked());
  }
}

TEST(ICADEntityHatchSetHatchName, EmptyOrNullIsSolidLongNamesKeep63Characters) {
  HatchFixture f;
  const std::string seventy(70, 'N');
  struct Case {
    const char* name;
    const char* set;
    std::string stored;
    int32_t solid;
  };
  // IsSolidFill answers kOk for yes and kNo for no, and a hatch is solid when its name is empty.
  // The 70 characters are cut to 63, which with the closing zero fill the 64-byte buffer below.
  const Case cases[] = {{"Named", "ANSI31", "ANSI31", kNo},
                        {"Empty", "", "", kOk},
                        {"Null", nullptr, "", kOk},
                        {"Seventy", seventy.c_str(), std::string(63, 'N'), kNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts a real name in place first, so the empty and null cases must actually remove it.
    f.hatch->SetHatchName("BEFORE");
    EXPECT_EQ(f.hatch->SetHatchName(c.set), kOk);
    char buffer[64] = {};
    // A length that no case expects, so the getter has to write it. The closing zero is not
    // counted: "ANSI31" gives 6.
    uint32_t length = 99;
    EXPECT_EQ(f.hatch->GetHatchName(buffer, &length), kOk);
    EXPECT_EQ(std::string(buffer), c.stored);
    EXPECT_EQ(length, c.stored.size());
    EXPECT_EQ(f.hatch->IsSolidFill(), c.solid);
  }
  EXPECT_EQ(f.hatch->GetHatchName(nullptr, nullptr), kInvalidArg);
  // The last case left a 63-character name, so this call has a pattern to turn into a solid fill.
  EXPECT_EQ(f.hatch->SetSolidFill(), kOk);
  EXPECT_EQ(f.hatch->IsSolidFill(), kOk);
  EXPECT_FALSE(f.Marked());
}

TEST(ICADEntityHatchSettings, FreshDefaultsScaleAndFillModeStoredAsGivenNullOutsRefused) {
  HatchFixture f;
  // The start values differ from the defaults of 1, 0 and 0, so a getter that wrote nothing would
  // be noticed.
  double scale = 0.0, angle = 9.0;
  uint32_t mode = 9;
  EXPECT_EQ(f.hatch->IsAssociative(), kNo);
  EXPECT_EQ(f.hatch->IsSolidFill(), kOk);
  EXPECT_EQ(f.hatch->GetHatchScaleFactor(&scale), kOk);
  EXPECT_EQ(f.hatch->GetHatchAngle(&angle), kOk);
  EXPECT_EQ(f.hatch->GetHatchFillMode(&mode), kOk);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(mode, 0u);
  // A negative scale is accepted and comes back unchanged; the setter neither limits it nor takes
  // its absolute value.
  EXPECT_EQ(f.hatch->SetHatchScaleFactor(-2.5), kOk);
  EXPECT_EQ(f.hatch->SetHatchFillMode(6), kOk);
  f.hatch->GetHatchScaleFactor(&scale);
  f.hatch->GetHatchFillMode(&mode);
  EXPECT_EQ(scale, -2.5);
  EXPECT_EQ(mode, 6u);
  EXPECT_EQ(f.hatch->GetHatchScaleFactor(nullptr), kInvalidArg);
  EXPECT_EQ(f.hatch->GetHatchAngle(nullptr), kInvalidArg);
  EXPECT_EQ(f.hatch->GetHatchFillMode(nullptr), kInvalidArg);
  EXPECT_EQ(f.hatch->GetPathCount(nullptr), kInvalidArg);
  EXPECT_EQ(f.hatch->GetPathEntityCount(nullptr), kInvalidArg);
  EXPECT_FALSE(f.Marked());
}

TEST(ICADEntityHatchSetIsAssociative, AChangeClearsFirstTheSameStateChangesNothing) {
  HatchFixture f;
  f.hatch->SetHatchName("ANSI31");
  f.hatch->SetHatchAngle(1.0);
  f.hatch->SetHatchScaleFactor(3.0);
  f.hatch->SetHatchFillMode(6);
  f.Add(0, 0, {1, 1});
  // Going from non-associative to associative empties the hatch: the path and the box are gone,
  // the lost name makes it solid, and the scale is back at 1. Settings and boundary therefore have
  // to be given after this call, not before.
  EXPECT_EQ(f.hatch->SetIsAssociative(1), kOk);
  EXPECT_EQ(f.hatch->IsAssociative(), kOk);
  EXPECT_EQ(f.PathCount(), 0u);
  EXPECT_EQ(f.hatch->IsSolidFill(), kOk);
  double value = 0.0;
  f.hatch->GetHatchScaleFactor(&value);
  EXPECT_EQ(value, 1.0);
  EXPECT_TRUE(f.record->Hdr.BBox.empty);

  // A new vertex, so the next two calls have something they could wrongly clear.
  f.Add(0, 0, {1, 1});
  EXPECT_EQ(f.hatch->SetIsAssociative(2), kOk); // already associative: kept
  EXPECT_EQ(f.PathCount(), 1u);
  // Unlike the change made through SetIsAssociative above, this one keeps the boundary and just
  // drops the state.
  EXPECT_EQ(f.hatch->MakeNonAssociative(), kOk);
  EXPECT_EQ(f.hatch->IsAssociative(), kNo);
  EXPECT_EQ(f.PathCount(), 1u);
  EXPECT_FALSE(f.Marked());
}

// -- Boundary vertices ---------------------------------------------------------------------------------

TEST(ICADEntityHatchAddPathVertex, PathsMaySkipAheadButNeverGoBack) {
  HatchFixture f;
  struct Step {
    uint32_t path;
    int32_t answer;
    uint32_t count;
  };
  // The path count is the highest path number plus one. Path 2 after path 0 gives 3 and leaves
  // path 1 empty, and from then on path 1 is refused because vertices are added in path order. A
  // refused step leaves the count as it was.
  const Step steps[] = {{0, kOk, 1}, {0, kOk, 1},         {0, kOk, 1},
                        {2, kOk, 3}, {1, kInvalidArg, 3}, {0xFFFFFFFF, kInvalidArg, 3},
                        {2, kOk, 3}, {7, kOk, 8}};
  uint32_t stored = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.path);
    EXPECT_EQ(f.Add(s.path, 0, {double(s.path), 1}), s.answer);
    // Counts the accepted vertices, 6 in the end, while the path count reaches 8: skipped paths
    // add to the second but not to the first.
    stored += s.answer == kOk;
    EXPECT_EQ(f.PathCount(), s.count);
  }
  uint32_t count = 0;
  EXPECT_EQ(f.hatch->GetPathVertexCount(&count), kOk);
  EXPECT_EQ(count, stored);
  EXPECT_FALSE(f.Marked());
}

TEST(ICADEntityHatchAddPathVertex, FirstPathOfAllOnesIsRefusedItWouldWrapTheCount) {
  HatchFixture f;
  // With no vertex yet there is no earlier path to go back from, so the order rule alone would let
  // this through. The count would be 0xFFFFFFFF + 1, which is 0 in 32 bits.
  EXPECT_EQ(f.Add(0xFFFFFFFF, 0, {1, 1}), kInvalidArg);
  EXPECT_EQ(f.PathCount(), 0u);
}

TEST(ICADEntityHatchGetPathVertex, GivesBackWhatWasAddedAndClearsTheRecordOnFailure) {
  HatchFixture f;
  // The first path may be 4 as well as 0, and a kind of 7 is taken without complaint. The flag of
  // -3 is there to show that it gets lost.
  const CADEntityHatchPathVertex in{sizeof in, 7, -3, 4, {1.5, -2.25}};
  ASSERT_EQ(f.hatch->AddPathVertex(&in, nullptr), kOk);
  // Filled with nines, so each field compared below must have been written by the call, the flag
  // of 0 included.
  CADEntityHatchPathVertex out{sizeof out, 9, 9, 9, {9, 9}};
  EXPECT_EQ(f.hatch->GetPathVertex(0, &out), kOk);
  EXPECT_EQ(out.kind, 7);
  EXPECT_EQ(out.flag, 0) << "the flag is neither stored nor read";
  EXPECT_EQ(out.path, 4u);
  EXPECT_EQ(out.point, (T_POINT2D{1.5, -2.25}));
  out = {sizeof out, 9, 9, 9, {9, 9}};
  // Index 1 is one past the sole vertex. The nines must be gone afterwards, so a caller that
  // ignores the answer reads zeros and not old data.
  EXPECT_EQ(f.hatch->GetPathVertex(1, &out), kInvalidArg);
  EXPECT_EQ(out.kind, 0);
  EXPECT_EQ(out.point, (T_POINT2D{0, 0}));
  out.size = sizeof out - 1;
  EXPECT_EQ(f.hatch->GetPathVertex(0, &out), kInvalidArg);
  CADEntityHatchPathVertex shortIn = in;
  shortIn.size = sizeof in - 1;
  EXPECT_EQ(f.hatch->AddPathVertex(&shortIn, nullptr), kInvalidArg);
  EXPECT_EQ(f.hatch->AddPathVertex(nullptr, nullptr), kInvalidArg);
}

TEST(ICADEntityHatchAddPathVertex, BuildsTheBoxAsCalcBBoxDoesCircleByItsSquare) {
  // A centre adds nothing until its rim comes; the rim adds the circle's square (points alone missed
  // the circle). Checked against CalcBBox after every step.
  HatchFixture f;
  f.entity->SetZ(1.0);
  f.entity->SetZElevation(2.0);
  // Clears whatever mark the two setters left, so the check at the end speaks for adding vertices
  // alone.
  f.entity->SetModified(0);
  struct Step {
    uint32_t path;
    uint16_t kind;
    T_POINT2D p;
    T_POINT3D min, max;
  };
  // Kind 0 is a plain point and kind 1 a circle's centre or rim, taken in pairs. The last circle
  // has centre (20, 0) and radius 1, so its square (19, -1)-(21, 1) stretches the box to (0,
  // -1)-(21, 8). Every z runs from 1 to 1 + 2 = 3.
  const Step steps[] = {
      {0, 0, {0, 0}, {0, 0, 1}, {0, 0, 3}},    {0, 0, {1, 1}, {0, 0, 1}, {1, 1, 3}},
      {1, 1, {5, 5}, {0, 0, 1}, {1, 1, 3}},   // centre: waits for its rim
      {1, 1, {8, 5}, {0, 0, 1}, {8, 8, 3}},   // rim: the square (2,2)-(8,8)
      {1, 1, {20, 0}, {0, 0, 1}, {8, 8, 3}}, // a second circle's centre in the same path
      {1, 1, {20, 1}, {0, -1, 1}, {21, 8, 3}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.p.x);
    ASSERT_EQ(f.Add(s.path, s.kind, s.p), kOk);
    // Must be read before CalcBBox: this is the box that grew vertex by vertex, and the full
    // calculation after it has to give the same one.
    const auto built = f.Box();
    EXPECT_EQ(built.first, s.min);
    EXPECT_EQ(built.second, s.max);
    EXPECT_EQ(f.entity->CalcBBox(), kOk);
    EXPECT_EQ(f.Box(), built);
  }
  EXPECT_FALSE(f.Marked());
}

TEST(ICADEntityHatchCalcBBox, CircleAloneAndAfterOtherPaths) {
  struct Case {
    const char* name;
    bool pathBefore;
  };
  // Centre and rim are vertices 0 and 1 in one case and 2 and 3 in the other, so the pairs have to
  // be found inside the circle's own path. The polygon from (5, 5) to (6, 6) lies within the
  // circle's square (2, 2)-(8, 8), and both cases expect the same box.
  for (const Case& c : {Case{"Alone", false}, Case{"AfterAPolygon", true}}) {
    SCOPED_TRACE(c.name);
    HatchFixture f;
    uint32_t path = 0;
    if (c.pathBefore) {
      f.Add(0, 0, {5, 5});
      f.Add(0, 0, {6, 6});
      path = 1;
    }
    f.Add(path, 1, {5, 5});
    f.Add(path, 1, {8, 5});
    EXPECT_EQ(f.entity->CalcBBox(), kOk);
    EXPECT_EQ(f.Box().first, (T_POINT3D{2, 2, 0}));
    EXPECT_EQ(f.Box().second, (T_POINT3D{8, 8, 0}));
  }
}

// -- Handles ---------------------------------------------------------------------------------------------

TEST(ICADEntityHatchHandleMoved, CentreTakesItsRimAlongRimChangesTheRadius) {
  // Path 0 a triangle, path 1 two circles: centre (5,5) rim (8,5), centre (20,0) rim (21,0).
  struct Case {
    const char* name;
    uint32_t index;
    T_POINT2D to;
    std::vector<T_POINT2D> after; // vertices 3 to 6
    T_POINT3D max;
  };
  // A centre dragged by (1, 0) takes its rim from (8, 5) to (9, 5). A rim dropped at (5, 9) makes
  // the radius 4, so the top rises to 9, while the right edge of 21 still comes from the second
  // circle. The rim at (20, 3) makes that radius 3 and the edge 23. Moving a triangle corner
  // leaves both circles alone.
  const Case cases[] = {
      {"FirstCentre", 3, {6, 5}, {{6, 5}, {9, 5}, {20, 0}, {21, 0}}, {21, 8, 0}},
      {"FirstRim", 4, {5, 9}, {{5, 5}, {5, 9}, {20, 0}, {21, 0}}, {21, 9, 0}},
      {"SecondCentreMovesItsRimToo", 5, {30, 0}, {{5, 5}, {8, 5}, {30, 0}, {31, 0}}, {31, 8, 0}},
      {"SecondRim", 6, {20, 3}, {{5, 5}, {8, 5}, {20, 0}, {20, 3}}, {23, 8, 0}},
      {"TriangleCorner", 1, {4, 0}, {{5, 5}, {8, 5}, {20, 0}, {21, 0}}, {21, 8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HatchFixture f;
    // The triangle takes indexes 0 to 2, so the two circles are vertices 3 to 6, the ones compared
    // below.
    for (T_POINT2D p : {T_POINT2D{0, 0}, T_POINT2D{1, 0}, T_POINT2D{0, 1}}) f.Add(0, 0, p);
    for (T_POINT2D p : {T_POINT2D{5, 5}, T_POINT2D{8, 5}, T_POINT2D{20, 0}, T_POINT2D{21, 0}}) f.Add(1, 1, p);
    f.entity->SetModified(0);
    const CADEntityHandleInfo info = HandleAt(c.index, c.to);
    EXPECT_EQ(f.entity->HandleMoved(&info), kOk);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.Vertex(3 + i), c.after[i]) << i;
    EXPECT_EQ(f.Box().second, c.max);
    // A handle drag changes the vertices and the box of a hatch but does not mark it, whereas
    // ApplyScaling and ApplyStretch below do.
    EXPECT_FALSE(f.Marked());
  }
  HatchFixture f;
  f.Add(0, 0, {1, 1});
  const CADEntityHandleInfo past = HandleAt(1, {0, 0});
  EXPECT_EQ(f.entity->HandleMoved(&past), kInvalidArg);
  EXPECT_EQ(f.entity->HandleMoved(nullptr), kInvalidArg);
}

TEST(ICADEntityHatchGetHandleInfo, OneHandlePerVertexWithoutNeighbours) {
  HatchFixture f;
  f.entity->SetZ(1);
  f.entity->SetZElevation(2);
  f.Add(0, 0, {1, 2});
  // A centre whose rim has not been added yet; it gets a handle like any other vertex, of the same
  // type 0 as the plain point.
  f.Add(1, 1, {3, 4});
  ExpectHandles(f.entity.get(), 2, {{0, 0, {1, 2}, kCADHandleOfKind}, {1, 0, {3, 4}, kCADHandleOfKind}},
                {1, 2});
}

TEST(ICADEntityHatchFindShapeFirstPt, StepsBackOverTheSamePathAndKind) {
  HatchFixture f;
  // The search stops where the path or the kind changes. Vertex 3 goes back to 2, because vertex 1
  // has another kind. Vertex 4 has the kind of vertex 3 but another path, so it starts a shape
  // itself, and so does vertex 5.
  const std::pair<uint32_t, uint16_t> vertices[] = {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}};
  for (auto [path, kind] : vertices) f.Add(path, kind, {0, 0});
  auto* imp = static_cast<ICADEntityHatchImp*>(f.hatch);
  const uint32_t expected[] = {0, 0, 2, 2, 4, 5};
  for (uint32_t i = 0; i < 6; ++i) {
    uint32_t first = 99;
    EXPECT_EQ(imp->FindShapeFirstPt(i, &first), kOk);
    EXPECT_EQ(first, expected[i]) << i;
  }
  uint32_t first = 0;
  EXPECT_EQ(imp->FindShapeFirstPt(6, &first), kInvalidArg);
  // A refused index writes all ones over the 0 set above, since 0 would be a valid first vertex.
  EXPECT_EQ(first, 0xFFFFFFFFu);
  EXPECT_EQ(imp->FindShapeFirstPt(0, nullptr), kInvalidArg);
}

// -- Transformations ---------------------------------------------------------------------------------------

TEST(ICADEntityHatchApplyScaling, MovesEveryPointCircleCentreAndRimIncludedAndMarksModified) {
  HatchFixture f;
  f.Add(0, 0, {1, 1});
  f.Add(1, 1, {5, 5});
  f.Add(1, 1, {8, 5});
  // Centre and rim are scaled as two plain points, to (10, 5) and (16, 5). The radius therefore
  // doubles from 3 to 6, and the box reaches up to 5 + 6 = 11 although y is not scaled.
  const T_POINT2D base{0, 0}, factors{2, 1};
  EXPECT_EQ(f.entity->ApplyScaling(&base, &factors), kOk);
  EXPECT_EQ(f.Vertex(0), (T_POINT2D{2, 1}));
  EXPECT_EQ(f.Vertex(1), (T_POINT2D{10, 5}));
  EXPECT_EQ(f.Vertex(2), (T_POINT2D{16, 5}));
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.Box().second, (T_POINT3D{16, 11, 0}));
}

TEST(ICADEntityHatchApplyStretch, MovesThePointsInTheWindowAndMarksOnlyWhenOneMoved) {
  HatchFixture f;
  f.Add(0, 1, {5, 5});
  f.Add(0, 1, {8, 5});
  // The window holds the rim (8, 5) but not the centre (5, 5), so the radius grows from 3 to 4.
  const T_POINT2D c1{7, 4}, c2{9, 6}, delta{1, 0}, far1{50, 50}, far2{60, 60};
  // The window that catches nothing has to come first: once the other stretch has set the mark,
  // its absence could no longer be checked.
  EXPECT_EQ(f.entity->ApplyStretch(&far1, &far2, &delta), kOk);
  EXPECT_FALSE(f.Marked());
  EXPECT_EQ(f.entity->ApplyStretch(&c1, &c2, &delta), kOk);
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.Vertex(0), (T_POINT2D{5, 5})) << "a stretch moves centre and rim as two points";
  EXPECT_EQ(f.Vertex(1), (T_POINT2D{9, 5}));
}

// -- Boundary entities
// ----------------------------------------------------------------------------------------

struct BoundaryFixture : HatchFixture {
  // Plain record pointers, used to recognise the boundary entities after the objects made in the
  // constructor are gone. They keep nothing alive, so after a record is deleted its pointer may be
  // compared but not followed.
  CADEntityDataHdr* square = nullptr;
  CADEntityDataHdr* circle = nullptr;

  // Adds the square as entry 0 and the circle as entry 1, the order that the expected lists in the
  // tests below rely on.
  BoundaryFixture() {
    EntityRef polyline = AddPolyline(*drawing, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    EntityRef disc = AddShape(*drawing, kCADKindCircle, {{5, 5}, {7, 5}});
    square = RecordOf(polyline.get());
    circle = RecordOf(disc.get());
    uint32_t index = 99;
    EXPECT_EQ(hatch->AddPathEntity(polyline.get(), 0, &index), kOk);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(hatch->AddPathEntity(disc.get(), 0, &index), kOk);
    EXPECT_EQ(index, 1u);
  } // the objects are released here: only the records stay
};

// The records of the hatch's boundary entities, resolved through GetPathEntity.
std::vector<CADEntityDataHdr*> BoundaryRecords(ICADEntityHatch* hatch) {
  uint32_t count = 0;
  hatch->GetPathEntityCount(&count);
  std::vector<CADEntityDataHdr*> records;
  for (uint32_t i = 0; i < count; ++i) {
    ICADEntity* entity = nullptr;
    EXPECT_EQ(hatch->GetPathEntity(i, &entity), kOk);
    // GetPathEntity hands over a reference. Adopt takes charge of it, so it is released at the end
    // of each round instead of leaking.
    const EntityRef held = Adopt(entity);
    // An entry that could not be resolved becomes a null in the list, so the comparison in the
    // test fails instead of the helper crashing.
    records.push_back(entity == nullptr ? nullptr : RecordOf(entity));
  }
  return records;
}

// Hands the holder's reference to a call that takes it (DeleteThisEntity); the holder is emptied.
ICADEntity* Take(EntityRef& holder) {
  ICADEntity* entity = holder.get();
  // The extra reference must be taken before the holder is emptied; otherwise the holder might
  // release the last one and the returned pointer would be dead.
  entity->AddRef();
  holder = EntityRef();
  return entity;
}

TEST(ICADEntityHatchAddPathEntity, OutlinesBecomePathsAndTheEntitiesLiveEntitiesOfTheirRecords) {
  BoundaryFixture f;
  EXPECT_EQ(BoundaryRecords(f.hatch), (std::vector{f.square, f.circle}));
  uint32_t vertices = 0;
  f.hatch->GetPathVertexCount(&vertices);
  EXPECT_EQ(vertices, 7u) << "the closed square's 5 vertices and the circle's 2";
  EXPECT_EQ(f.PathCount(), 2u);
  EXPECT_EQ(f.Box().first, (T_POINT3D{0, 0, 0}));
  EXPECT_EQ(f.Box().second, (T_POINT3D{10, 10, 0}));
  // A made-up address that is never followed. It shows that a refused index sets the pointer to
  // null rather than leaving it alone.
  ICADEntity* past = reinterpret_cast<ICADEntity*>(1);
  EXPECT_EQ(f.hatch->GetPathEntity(2, &past), kInvalidArg);
  EXPECT_EQ(past, nullptr);
  EXPECT_TRUE(IsValid(*f.drawing, false));
}

TEST(ICADEntityHatchAddPathEntity, RefusalsLeaveTheEntityListAsItWas) {
  BoundaryFixture f;
  DrawingPtr other = MakeDrawing();
  // The line lives in another drawing, and its runtime id would mean nothing in the hatch's own.
  EntityRef foreign = AddLine(*other, {0, 0}, {1, 1});
  EntityRef text = NewEntity(*f.drawing, kCADKindText);
  EntityRef xline = AddShape(*f.drawing, kCADKindXLine, {{0, 0}, {1, 1}});
  EntityRef otherHatch = NewEntity(*f.drawing, kCADKindHatch);
  struct Case {
    const char* name;
    ICADEntity* entity;
    int32_t answer;
  };
  // Two kinds of refusal: kInvalidArg for an entity that is missing or from another drawing, kNo
  // for one of this drawing that cannot serve as a boundary.
  const Case cases[] = {{"Null", nullptr, kInvalidArg},
                        {"OfAnotherDrawing", foreign.get(), kInvalidArg},
                        {"TextHasNoBoundary", text.get(), kNo},
                        {"ConstructionLineNotSupported", xline.get(), kNo},
                        {"AHatchIsNoBoundary", otherHatch.get(), kNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A plausible index, so the call must overwrite it with all ones when it refuses.
    uint32_t index = 5;
    EXPECT_EQ(f.hatch->AddPathEntity(c.entity, 0, &index), c.answer);
    EXPECT_EQ(index, 0xFFFFFFFFu);
    // The cases share one hatch, so an entry wrongly left by one refusal would show up here at
    // once.
    EXPECT_EQ(BoundaryRecords(f.hatch), (std::vector{f.square, f.circle}));
  }
}

TEST(ICADEntityHatchAddPathEntity, FailingAllocationAnswersOutOfMemoryAndKeepsTheEntityList) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = AddLine(*drawing, {0, 0}, {4, 0});
  // Starts as kOutOfMemory to get into the loop. Each round fails one allocation later than the
  // last, until the call needs fewer than n and succeeds. The limit of 50 stops a call that never
  // does, which the check after the loop then reports.
  int32_t answer = kOutOfMemory;
  for (uint32_t n = 1; answer == kOutOfMemory && n < 50; ++n) {
    SCOPED_TRACE(n);
    EntityRef entity = NewEntity(*drawing, kCADKindHatch);
    ICADEntityHatch* hatch = HatchOf(entity.get());
    // Armed around the tested call alone and switched off before the checks, which may allocate
    // memory themselves.
    Fundal::FailNthAllocation(n);
    answer = hatch->AddPathEntity(line.get(), 0, nullptr);
    Fundal::FailNthAllocation(0);
    EXPECT_TRUE(answer == kOk || answer == kOutOfMemory) << Fundal::ResultName(answer);
    uint32_t count = 0;
    hatch->GetPathEntityCount(&count);
    // The entity is either fully added or not in the list at all.
    EXPECT_EQ(count, answer == kOk ? 1u : 0u);
    // Removes this round's hatch, so the drawing goes into the next round with just the line, and
    // the validity check at the end covers the clean-up after failures too.
    EXPECT_EQ(drawing->DeleteThisEntity(Take(entity)), kOk);
  }
  EXPECT_EQ(answer, kOk);
  EXPECT_TRUE(IsValid(*drawing, false));
}

TEST(ICADEntityHatchPathEntities, DeletingARecordDropsItsIdFromEveryHatchInThisDrawing) {
  BoundaryFixture f;
  ICADEntity* copyOut = nullptr;
  // A copy within the same drawing keeps the entity ids, so from here on two hatches name the same
  // two records.
  ASSERT_EQ(f.drawing->CloneEntity(f.entity.get(), &copyOut, 0), kOk);
  const EntityRef copy = Adopt(copyOut);
  EXPECT_EQ(BoundaryRecords(HatchOf(copy.get())), (std::vector{f.square, f.circle}));

  DrawingPtr other = MakeDrawing();
  ICADEntity* foreignOut = nullptr;
  // The ids are bound to the drawing they came from, so this copy loses the entities but keeps the
  // outline as plain vertices.
  ASSERT_EQ(other->CloneEntity(f.entity.get(), &foreignOut, 0), kOk);
  const EntityRef foreign = Adopt(foreignOut);
  EXPECT_TRUE(BoundaryRecords(HatchOf(foreign.get())).empty()) << "ids of another drawing are dropped";
  uint32_t vertices = 0;
  HatchOf(foreign.get())->GetPathVertexCount(&vertices);
  EXPECT_EQ(vertices, 7u) << "the boundary itself is copied";

  ICADEntity* squareEntity = nullptr;
  // This reference is not adopted, because DeleteThisEntity takes it over; adopting it as well
  // would release it twice.
  ASSERT_EQ(f.hatch->GetPathEntity(0, &squareEntity), kOk);
  ASSERT_EQ(f.drawing->DeleteThisEntity(squareEntity), kOk);
  EXPECT_EQ(BoundaryRecords(f.hatch), (std::vector{f.circle}));
  EXPECT_EQ(BoundaryRecords(HatchOf(copy.get())), (std::vector{f.circle}));
  // The hatch was created first, then the square, then the circle. With the square gone, the
  // circle has moved up to position 1.
  EXPECT_EQ(f.drawing->DeleteEntityAt(1), kOk); // the circle, no object held
  EXPECT_TRUE(BoundaryRecords(f.hatch).empty());
  EXPECT_TRUE(BoundaryRecords(HatchOf(copy.get())).empty());
  EXPECT_TRUE(IsValid(*f.drawing, false));
}

// Deleting a boundary visits just the hatches that name it (each deletion walked the whole drawing):
// hatches naming one boundary twice, and two hatches naming the same one, all lose exactly its entries.
TEST(ICADEntityHatchPathEntities, DeletingSelectedBoundariesLeavesTheOtherEntries) {
  DrawingPtr drawing = MakeDrawing();
  constexpr int kParcels = 10;
  std::vector<EntityRef> lines, hatches;
  for (int i = 0; i < kParcels; ++i) {
    lines.push_back(AddLine(*drawing, {double(i), 0}, {double(i), 1}));
    hatches.push_back(NewEntity(*drawing, kCADKindHatch));
    ICADEntityHatch* hatch = HatchOf(hatches.back().get());
    // Even parcels name their line twice; every parcel but the first names its neighbour's too.
    EXPECT_EQ(hatch->AddPathEntity(lines[i].get(), 0, nullptr), kOk);
    EXPECT_EQ(i % 2 == 0 ? hatch->AddPathEntity(lines[i].get(), 0, nullptr) : kOk, kOk);
    EXPECT_EQ(i > 0 ? hatch->AddPathEntity(lines[i - 1].get(), 0, nullptr) : kOk, kOk);
  }
  // Works in three steps that must keep their order: the lines are selected through their objects,
  // then those objects are released, and then the records are deleted with no object from this
  // test holding them.
  const auto deleteLines = [&](int parity) {
    for (int i = parity; i < kParcels; i += 2)
      EXPECT_EQ(drawing->SelectThisEntity(RecordOf(lines[i].get()), 0), kOk);
    for (int i = parity; i < kParcels; i += 2) lines[i] = EntityRef();
    EXPECT_EQ(drawing->DeleteSelectedEntities(), kOk);
  };
  // The odd records are noted here, while all the lines still exist, to be compared after the even
  // ones are deleted. The even places stay null and are not used.
  std::vector<CADEntityDataHdr*> odd(kParcels);
  for (int i = 1; i < kParcels; i += 2) odd[i] = RecordOf(lines[i].get());
  deleteLines(0);
  for (int i = 0; i < kParcels; ++i) {
    SCOPED_TRACE(i);
    const std::vector<CADEntityDataHdr*> expected =
        i % 2 == 1 ? std::vector{odd[i]}
                   : (i == 0 ? std::vector<CADEntityDataHdr*>{} : std::vector{odd[i - 1]});
    EXPECT_EQ(BoundaryRecords(HatchOf(hatches[i].get())), expected);
  }
  EXPECT_TRUE(IsValid(*drawing, false));
  // Now the odd lines go too, so each hatch loses the one entry it had left.
  deleteLines(1);
  for (const EntityRef& hatch : hatches) EXPECT_TRUE(BoundaryRecords(HatchOf(hatch.get())).empty());
  EXPECT_TRUE(IsValid(*drawing, false));
}

TEST(ICADEntityHatchPathEntities, ClearAndAFreedHatchGiveTheirReferencesBack) {
  // After the hatch gave its references back, deleting the boundary record must not touch the (freed
  // or cleared) hatch: ASan sees a walk into a freed hatch's list.
  BoundaryFixture f;
  EntityRef second = NewEntity(*f.drawing, kCADKindHatch);
  ICADEntity* circleEntity = nullptr;
  // Entry 1 is the circle. It has to be fetched before Clear empties the list that leads to it.
  f.hatch->GetPathEntity(1, &circleEntity);
  EntityRef circle = Adopt(circleEntity);
  EXPECT_EQ(HatchOf(second.get())->AddPathEntity(circle.get(), 0, nullptr), kOk);
  EXPECT_EQ(f.hatch->Clear(), kOk);
  EXPECT_EQ(f.EntityCount(), 0u);
  // Take empties the holder it is given, so it gets this copy; circle keeps its own reference
  // until the test ends.
  EntityRef circleHolder = circle;
  // Both hatches go before the circle, so when its record is deleted no hatch may still be
  // registered as naming it: one gave its references back through Clear, the other by being
  // deleted.
  EXPECT_EQ(f.drawing->DeleteThisEntity(Take(second)), kOk);
  // This empties the fixture's entity, so f.hatch and f.record must not be used from here on.
  EXPECT_EQ(f.drawing->DeleteThisEntity(Take(f.entity)), kOk);
  EXPECT_EQ(f.drawing->DeleteThisEntity(Take(circleHolder)), kOk);
  EXPECT_TRUE(IsValid(*f.drawing, false));
}

} // namespace
} // namespace Planora::Testing
