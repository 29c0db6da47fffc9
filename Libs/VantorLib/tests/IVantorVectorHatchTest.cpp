// Hatch vectors: pattern settings, path order, the outlines of boundary vectors, associativity and
// the failures that leave the hatch as it was.
#include "Fundal/AllocFailure.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLibFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Testing::AddVector;
using Testing::MakeVectors;
using Testing::UniqueIdOf;
using Testing::VectorRef;

using HatchRef = Testing::TRef<IVantorVectorHatch>;

HatchRef NewHatch(IVantorVectors& vectors) {
  VectorRef vector = AddVector(vectors, kVectorHatch, {});
  IVantorVectorHatch* hatch = Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(vector.get());
  // This cannot be an ASSERT, because those return without a value and so only fit functions that
  // return void.
  EXPECT_NE(hatch, nullptr);
  return HatchRef(hatch);  // a reference of its own: `vector` lets go of its hold
}

VantorHatchPathVertex PathVertex(uint32_t path, const T_POINT2D& p, uint16_t segmentKind = 0,
                                 uint16_t second = 0) {
  // The first field holds the record's size, which the hatch checks before it uses a record. The
  // world point is derived from the image point, so callers give only the latter.
  return {sizeof(VantorHatchPathVertex), p, Testing::WorldOf(p), path, segmentKind, second};
}

std::vector<VantorHatchPathVertex> PathVertices(IVantorVectorHatch& hatch) {
  uint32_t n = 0;
  EXPECT_EQ(hatch.GetPathVertexCount(&n), kOk);
  std::vector<VantorHatchPathVertex> vertices(n);
  for (uint32_t i = 0; i < n; ++i) {
    // The size has to be set in each record before the call, even though the record is only filled
    // here: GetPathVertex refuses one whose size is too small.
    vertices[i].size = sizeof(VantorHatchPathVertex);
    EXPECT_EQ(hatch.GetPathVertex(i, &vertices[i]), kOk);
  }
  return vertices;
}

uint32_t PathCount(IVantorVectorHatch& hatch) {
  // The start value 99 makes a call that answers kOk without writing the count show up in the
  // checks that expect 0.
  uint32_t n = 99;
  EXPECT_EQ(hatch.GetPathCount(&n), kOk);
  return n;
}

std::vector<VantorVectorUniqueID_Dymmy> BoundaryIds(IVantorVectorHatch& hatch) {
  uint32_t n = 0;
  hatch.GetPathVectorCount(&n);
  std::vector<VantorVectorUniqueID_Dymmy> ids(n);
  for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(hatch.GetPathVectorID(i, &ids[i]), kOk);
  return ids;
}

TEST(IVantorVectorHatch, NewHatchIsSolidNonAssociativeAndEmpty) {
  auto vectors = MakeVectors();
  HatchRef hatch = NewHatch(*vectors);
  EXPECT_EQ(hatch->IsSolidFill(), kOk);
  EXPECT_EQ(hatch->IsAssociative(), kNo);
  EXPECT_EQ(PathCount(*hatch), 0u);
  // These start values differ from the expected defaults 1, 0 and 0, so a getter that writes
  // nothing cannot pass.
  double scale = 0, angle = 1;
  uint32_t mode = 7;
  hatch->GetHatchScaleFactor(&scale);
  hatch->GetHatchAngle(&angle);
  hatch->GetHatchFillMode(&mode);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(mode, 0u);
}

TEST(IVantorVectorHatch, PatternNameAngleScaleAndMode) {
  auto vectors = MakeVectors();
  HatchRef hatch = NewHatch(*vectors);
  ASSERT_EQ(hatch->SetHatchName("ANSI31"), kOk);
  EXPECT_EQ(hatch->IsSolidFill(), kNo);
  // The name is longer than the 64-byte buffer below. What comes back is 63 characters and the
  // closing zero, and the reported length does not count that zero.
  const std::string seventy(70, 'p');
  hatch->SetHatchName(seventy.c_str());
  char name[64];
  uint32_t length = 0;
  ASSERT_EQ(hatch->GetHatchName(name, &length), kOk);
  EXPECT_EQ(std::string(name), std::string(63, 'p'));
  EXPECT_EQ(length, 63u);
  EXPECT_EQ(hatch->GetHatchName(nullptr, nullptr), kInvalidArg);
  ASSERT_EQ(hatch->SetHatchName(""), kOk);
  EXPECT_EQ(hatch->IsSolidFill(), kOk);
  // A real name is set in between so that the hatch is no longer solid; otherwise the null name
  // could pass on what the empty name left behind.
  hatch->SetHatchName("X");
  ASSERT_EQ(hatch->SetHatchName(nullptr), kOk);
  EXPECT_EQ(hatch->IsSolidFill(), kOk);
  // The hatch is already solid at this point, and setting the same state again must not mark it as
  // modified.
  hatch->SetModified(0);
  EXPECT_EQ(hatch->SetSolidFill(), kOk);
  EXPECT_EQ(hatch->CheckModified(), kNo);

  // Angles are reduced to less than one full turn but keep their sign: 7 becomes about 0.717 and
  // -7 about -0.717, while -1 stays -1 and is not turned into 5.283.
  const double twoPi = 6.283185307179586;
  for (const auto& [given, kept] :
       {std::pair{7.0, 7.0 - twoPi}, {-7.0, -7.0 + twoPi}, {1.0, 1.0}, {-1.0, -1.0}}) {
    hatch->SetHatchAngle(given);
    double angle = 0;
    hatch->GetHatchAngle(&angle);
    EXPECT_DOUBLE_EQ(angle, kept) << given;
  }
  hatch->SetHatchScaleFactor(-2.5);
  double scale = 0;
  hatch->GetHatchScaleFactor(&scale);
  EXPECT_EQ(scale, -2.5);
  hatch->SetModified(0);
  // The mode is still the 0 of a new hatch, so this sets an equal value and leaves no mark. The 3
  // that follows is a change and does.
  hatch->SetHatchFillMode(0);
  EXPECT_EQ(hatch->CheckModified(), kNo);
  hatch->SetHatchFillMode(3);
  EXPECT_EQ(hatch->CheckModified(), kOk);
  for (const int32_t answer : {hatch->GetHatchAngle(nullptr), hatch->GetHatchScaleFactor(nullptr),
                               hatch->GetHatchFillMode(nullptr), hatch->GetPathCount(nullptr)})
    EXPECT_EQ(answer, kInvalidArg);
}

TEST(IVantorVectorHatchAddPathVertex, PathIndicesNeverDecrease) {
  struct Step {
    uint32_t path;
    int32_t answer;
    uint32_t index;
    uint32_t pathsAfter;
  };
  // The path count is the last path index plus one, not the number of paths that have vertices:
  // after 0, 0 and 2 it is 3. An index lower than the last is refused, even 1, which no vertex
  // uses. The vertex of path 5 then gets position 4, which shows that the refused ones took no
  // place.
  const Step steps[] = {
      {0, kOk, 0, 1},
      {0, kOk, 1, 1},
      {2, kOk, 2, 3},  // indices may jump
      {2, kOk, 3, 3},
      {0, kInvalidArg, kNoVectorIndex, 3},
      {1, kInvalidArg, kNoVectorIndex, 3},
      {5, kOk, 4, 6},
  };
  auto vectors = MakeVectors();
  HatchRef hatch = NewHatch(*vectors);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.path);
    const VantorHatchPathVertex vertex = PathVertex(s.path, {double(s.path), 1}, 1, 0xBEEF);
    uint32_t index = 77;
    EXPECT_EQ(hatch->AddPathVertex(&vertex, &index), s.answer);
    EXPECT_EQ(index, s.index);
    EXPECT_EQ(PathCount(*hatch), s.pathsAfter);
  }
  const std::vector<VantorHatchPathVertex> stored = PathVertices(*hatch);
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[4].path, 5u);
  EXPECT_EQ(stored[4].segmentKind, 1);
  EXPECT_EQ(stored[4].secondValue, 0xBEEF);
  EXPECT_EQ(stored[4].world.x, Testing::WorldOf({5, 1}).x);

  // The same record, one byte short, is given to add, get and set in turn, as each of them has to
  // check the size for itself.
  VantorHatchPathVertex shortVertex = PathVertex(9, {0, 0});
  shortVertex.size = sizeof shortVertex - 1;
  uint32_t index = 1;
  EXPECT_EQ(hatch->AddPathVertex(&shortVertex, &index), kInvalidArg);
  EXPECT_EQ(index, kNoVectorIndex);
  EXPECT_EQ(hatch->GetPathVertex(0, &shortVertex), kInvalidArg);
  EXPECT_EQ(hatch->SetPathVertex(0, &shortVertex), kInvalidArg);
  VantorHatchPathVertex out = PathVertex(0, {0, 0});
  // Five vertices are stored, so 5 is the first position past the end. The record has its full
  // size here, which leaves the position as the only reason to refuse.
  EXPECT_EQ(hatch->GetPathVertex(5, &out), kInvalidArg);
  // The last vertex is replaced, so the higher path index 7 keeps the order, and the count becomes
  // 7 + 1 = 8.
  const VantorHatchPathVertex replaced = PathVertex(7, {9, 9}, 0, 3);
  ASSERT_EQ(hatch->SetPathVertex(4, &replaced), kOk);
  EXPECT_EQ(PathCount(*hatch), 8u);  // the path index is taken too
}

TEST(IVantorVectorHatchAddPathVector, OutlinesBecomePathsInOrder) {
  auto vectors = MakeVectors();
  VectorRef rectangle = AddVector(*vectors, kVectorRectangle, {{0, 0}, {4, 0}, {4, 2}, {0, 2}});
  VectorRef circle = AddVector(*vectors, kVectorCircle, {{2, 1}, {2.5, 1}});
  VectorRef line = AddVector(*vectors, kVectorLine, {{5, 5}, {6, 6}});
  HatchRef hatch = NewHatch(*vectors);
  for (IVantorVector* boundary : {rectangle.get(), circle.get(), line.get()}) {
    uint32_t index = 99;
    ASSERT_EQ(hatch->AddPathVector(UniqueIdOf(*boundary), 0, &index), kOk);
    // The index returned is the boundary's place in the list of identifiers, not a vertex
    // position.
    EXPECT_EQ(index, BoundaryIds(*hatch).size() - 1);
  }
  EXPECT_EQ(PathCount(*hatch), 3u);
  const std::vector<VantorHatchPathVertex> stored = PathVertices(*hatch);
  // Four rectangle corners, two circle points and two line ends make eight vertices, with one path
  // for each boundary. Only the circle's vertices carry segment kind 1.
  const uint32_t expectedPaths[] = {0, 0, 0, 0, 1, 1, 2, 2};
  const uint16_t expectedKinds[] = {0, 0, 0, 0, 1, 1, 0, 0};
  ASSERT_EQ(stored.size(), 8u);
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].path, expectedPaths[i]) << i;
    EXPECT_EQ(stored[i].segmentKind, expectedKinds[i]) << i;
    EXPECT_EQ(stored[i].secondValue, 0) << i;
  }
  // The circle path: centre, then rim.
  EXPECT_EQ(stored[4].image.x, 2.0);
  EXPECT_EQ(stored[5].image.x, 2.5);
  EXPECT_EQ(stored[5].world.x, Testing::WorldOf({2.5, 1}).x);
  // The identifiers follow the order of creation, so the three boundaries have to be made before
  // the hatch for them to be 1, 2 and 3.
  EXPECT_EQ(BoundaryIds(*hatch), (std::vector<VantorVectorUniqueID_Dymmy>{1, 2, 3}));
}

TEST(IVantorVectorHatchAddPathVector, RefusalsLeaveTheHatchAsItWas) {
  auto vectors = MakeVectors();
  VectorRef point = AddVector(*vectors, kVectorPoint, {{1, 1}});
  VectorRef polygon = AddVector(*vectors, kVectorPolygon, {{0, 0}, {4, 0}, {4, 2}});
  HatchRef hatch = NewHatch(*vectors);
  // One good boundary goes in first, so that each refusal below has three vertices and one
  // identifier that it could damage.
  ASSERT_EQ(hatch->AddPathVector(UniqueIdOf(*polygon), 0, nullptr), kOk);
  struct Case {
    const char* name;
    VantorVectorUniqueID_Dymmy id;
    int32_t answer;
  };
  // A vector that exists but gives no outline is answered with kNo, and an identifier that leads
  // to no vector with kInvalidArg. Both set the index to kNoVectorIndex.
  const Case cases[] = {{"PointHasNoOutline", UniqueIdOf(*point), kNo},
                        {"ItselfHasNoOutline", UniqueIdOf(*hatch), kNo},
                        {"UnknownVector", 999, kInvalidArg},
                        {"NoIdentifier", kNoVectorUniqueID, kInvalidArg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t index = 5;
    EXPECT_EQ(hatch->AddPathVector(c.id, 0, &index), c.answer);
    EXPECT_EQ(index, kNoVectorIndex);
    EXPECT_EQ(BoundaryIds(*hatch).size(), 1u);
    EXPECT_EQ(PathVertices(*hatch).size(), 3u);
  }
  // Out of memory anywhere on the way: the outline half-added goes too.
  for (uint32_t failing = 1;; ++failing) {
    Fundal::FailNthAllocation(failing);
    const int32_t answer = hatch->AddPathVector(UniqueIdOf(*polygon), 0, nullptr);
    // The failure is switched off before the checks, because they allocate memory themselves.
    Fundal::FailNthAllocation(0);
    if (answer == kOk) break;
    EXPECT_EQ(answer, kOutOfMemory);
    EXPECT_EQ(BoundaryIds(*hatch).size(), 1u);
    EXPECT_EQ(PathVertices(*hatch).size(), 3u);
  }
  // The round that succeeds adds the same polygon a second time, so its three vertices come on top
  // of the first three.
  EXPECT_EQ(PathVertices(*hatch).size(), 6u);
}

TEST(IVantorVectorHatch, AddBoundaryToHatchByKind) {
  auto vectors = MakeVectors();
  HatchRef hatch = NewHatch(*vectors);
  EXPECT_EQ(AddVector(*vectors, kVectorArc, {{0, 0}, {1, 1}, {2, 0}})->AddBoundaryToHatch(hatch.get()),
            kNotImplemented);
  EXPECT_EQ(AddVector(*vectors, kVectorSquare, {{0, 0}, {1, 0}, {1, 1}, {0, 1}})->AddBoundaryToHatch(nullptr),
            kInvalidArg);
  VectorRef polyline = AddVector(*vectors, kVectorPolyline, {{0, 0}, {1, 0}, {1, 1}});
  ASSERT_EQ(polyline->AddBoundaryToHatch(hatch.get()), kOk);
  // The same outline may be added twice and becomes a second path; duplicates are not filtered
  // out.
  ASSERT_EQ(polyline->AddBoundaryToHatch(hatch.get()), kOk);
  EXPECT_EQ(PathCount(*hatch), 2u);
  EXPECT_TRUE(BoundaryIds(*hatch).empty());  // only AddPathVector keeps identifiers
}

TEST(IVantorVectorHatch, AssociativityAndClear) {
  auto vectors = MakeVectors();
  VectorRef polygon = AddVector(*vectors, kVectorPolygon, {{0, 0}, {4, 0}, {4, 2}});
  HatchRef hatch = NewHatch(*vectors);
  // None of these settings is a default, so the reset below can be seen in each of them.
  hatch->SetHatchName("BRICK");
  hatch->SetHatchAngle(1.0);
  hatch->SetHatchScaleFactor(3.0);
  hatch->SetHatchFillMode(2);
  hatch->AddPathVector(UniqueIdOf(*polygon), 0, nullptr);

  hatch->SetModified(0);
  ASSERT_EQ(hatch->SetIsAssociative(0), kOk);  // no change: nothing cleared
  EXPECT_EQ(hatch->CheckModified(), kNo);
  EXPECT_EQ(PathCount(*hatch), 1u);

  // A real change of associativity resets the hatch: pattern name, angle, scale, mode, paths and
  // identifiers all go. Code that wants an associative hatch must therefore set this first and the
  // rest afterwards.
  ASSERT_EQ(hatch->SetIsAssociative(1), kOk);
  EXPECT_EQ(hatch->IsAssociative(), kOk);
  EXPECT_EQ(hatch->IsSolidFill(), kOk);
  EXPECT_EQ(PathCount(*hatch), 0u);
  EXPECT_TRUE(BoundaryIds(*hatch).empty());
  double angle = 9, scale = 9;
  uint32_t mode = 9;
  hatch->GetHatchAngle(&angle);
  hatch->GetHatchScaleFactor(&scale);
  hatch->GetHatchFillMode(&mode);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(mode, 0u);

  hatch->AddPathVector(UniqueIdOf(*polygon), 0, nullptr);
  // Unlike SetIsAssociative, this only cuts the link, so the path that was just added stays as
  // well.
  ASSERT_EQ(hatch->MakeNonAssociative(), kOk);
  EXPECT_EQ(hatch->IsAssociative(), kNo);
  EXPECT_EQ(BoundaryIds(*hatch).size(), 1u);  // the identifiers stay
  EXPECT_EQ(PathCount(*hatch), 1u);
  hatch->SetModified(0);
  EXPECT_EQ(hatch->MakeNonAssociative(), kOk);
  EXPECT_EQ(hatch->CheckModified(), kNo);

  // The hatch is made associative again so that Clear has a state to put back.
  hatch->SetIsAssociative(1);
  ASSERT_EQ(hatch->Clear(), kOk);
  EXPECT_EQ(hatch->IsAssociative(), kNo);
  // Clear reached through the plain vector interface is the hatch's.
  hatch->AddPathVector(UniqueIdOf(*polygon), 0, nullptr);
  hatch->SetHatchName("BRICK");
  IVantorVector* plain = hatch.get();
  ASSERT_EQ(plain->Clear(), kOk);
  EXPECT_EQ(hatch->IsSolidFill(), kOk);
  EXPECT_TRUE(BoundaryIds(*hatch).empty());

  // The hatch was just cleared, so position 0 does not exist. The output is still written, and the
  // 5 must be replaced by kNoVectorUniqueID.
  VantorVectorUniqueID_Dymmy id = 5;
  EXPECT_EQ(hatch->GetPathVectorID(0, &id), kInvalidArg);
  EXPECT_EQ(id, kNoVectorUniqueID);
  EXPECT_EQ(hatch->GetPathVectorID(0, nullptr), kInvalidArg);
}

// -- Following the boundary vectors ------------------------------------------------------------------

// An associative hatch of a triangle and a circle, with a pattern of its own.
struct TFollowingHatch {
  // This member must stay first: the others are built from it in the order of declaration, and
  // they are destroyed before it.
  Testing::VectorsPtr vectors = MakeVectors();
  VectorRef triangle = AddVector(*vectors, kVectorPolygon, {{10.5, 20}, {40, 20.25}, {25, 60}});
  VectorRef circle = AddVector(*vectors, kVectorCircle, {{100, 100}, {112.5, 100}});
  HatchRef hatch = NewHatch(*vectors);

  TFollowingHatch() {
    // This comes before the settings and boundaries because switching associativity clears them.
    EXPECT_EQ(hatch->SetIsAssociative(1), kOk);
    hatch->SetHatchName("BRICK");
    hatch->SetHatchAngle(0.5);
    hatch->SetHatchScaleFactor(2.5);
    hatch->SetHatchFillMode(3);
    EXPECT_EQ(hatch->AddPathVector(UniqueIdOf(*triangle), 0, nullptr), kOk);
    EXPECT_EQ(hatch->AddPathVector(UniqueIdOf(*circle), 0, nullptr), kOk);
  }

  // Every vertex of `vector` moved to `to(image point)`, its world point the fixtures' world of that.
  template <class To>
  void Move(IVantorVector& vector, To to) {
    // Each vertex is read, changed and written back through the public calls. A failed ASSERT
    // leaves only this function, so the test that called it goes on.
    uint32_t n = 0;
    vector.GetVtxCount(&n);
    for (uint32_t i = 0; i < n; ++i) {
      VantorVectorVertex v{sizeof v, {}, {}};
      ASSERT_EQ(vector.GetVtx(i, &v), kOk);
      v.image = to(v.image);
      v.world = Testing::WorldOf(v.image);
      ASSERT_EQ(vector.SetVtx(i, &v), kOk);
    }
  }

  // What the hatch's paths must be: each boundary's vertices in list order, as AddPathVector adds them.
  std::vector<VantorHatchPathVertex> Expected() const {
    // The result is built from the boundaries as they are at the time of the call, so it must be
    // asked for after they have been moved. The order triangle, circle has to match the order in
    // which the constructor added them.
    std::vector<VantorHatchPathVertex> out;
    uint32_t path = 0;
    for (IVantorVector* boundary : {triangle.get(), circle.get()}) {
      VantorVectorKind kind{};
      boundary->GetKind(&kind);
      uint32_t n = 0;
      boundary->GetVtxCount(&n);
      for (uint32_t i = 0; i < n; ++i) {
        VantorVectorVertex v{sizeof v, {}, {}};
        boundary->GetVtx(i, &v);
        out.push_back({sizeof(VantorHatchPathVertex), v.image, v.world, path,
                       uint16_t(kind.kind == kVectorCircle ? kHatchSegmentCircle : kHatchSegmentPolygon), 0});
      }
      ++path;
    }
    return out;
  }
};

void ExpectSamePaths(const std::vector<VantorHatchPathVertex>& got, const std::vector<VantorHatchPathVertex>& want) {
  // Different sizes stop the comparison here, as the loop uses one index for both lists. The
  // values are compared exactly, because path vertices are meant to be copies and not
  // recalculated.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].image.x, want[i].image.x);
    EXPECT_EQ(got[i].image.y, want[i].image.y);
    EXPECT_EQ(got[i].world.x, want[i].world.x);
    EXPECT_EQ(got[i].world.y, want[i].world.y);
    EXPECT_EQ(got[i].path, want[i].path);
    EXPECT_EQ(got[i].segmentKind, want[i].segmentKind);
  }
}

void ExpectPattern(IVantorVectorHatch& hatch) {
  char name[64] = {};
  double angle = 0, scale = 0;
  uint32_t mode = 0;
  hatch.GetHatchName(name, nullptr);
  hatch.GetHatchAngle(&angle);
  hatch.GetHatchScaleFactor(&scale);
  hatch.GetHatchFillMode(&mode);
  // These values must match what the TFollowingHatch constructor sets. Each differs from a new
  // hatch's default, so a rebuild that resets the hatch would be noticed.
  EXPECT_EQ(std::string(name), "BRICK");
  EXPECT_EQ(angle, 0.5);
  EXPECT_EQ(scale, 2.5);
  EXPECT_EQ(mode, 3u);
}

TEST(IVantorVectorHatchRebuildPaths, PathsBecomeTheBoundariesOutlinesAndThePatternStays) {
  TFollowingHatch f;
  // Each boundary is changed in its own way, so paths that were mixed up would not match. The
  // triangle corner (10.5, 20) goes to (23, 16.5), and the circle's rim (112.5, 100) goes to
  // (-100, 112.5).
  f.Move(*f.triangle, [](const T_POINT2D& p) { return T_POINT2D{p.x * 1.5 + 7.25, p.y - 3.5}; });
  f.Move(*f.circle, [](const T_POINT2D& p) { return T_POINT2D{-p.y, p.x}; });
  const std::vector<VantorVectorUniqueID_Dymmy> ids = BoundaryIds(*f.hatch);
  f.hatch->SetModified(0);
  auto& imp = static_cast<IVantorVectorHatchImp&>(*f.hatch);
  ASSERT_EQ(imp.RebuildPaths(), kOk);
  ExpectSamePaths(PathVertices(*f.hatch), f.Expected());
  EXPECT_EQ(PathCount(*f.hatch), 2u);
  EXPECT_EQ(BoundaryIds(*f.hatch), ids);
  EXPECT_EQ(f.hatch->IsAssociative(), kOk);
  EXPECT_EQ(f.hatch->CheckModified(), kOk);
  ExpectPattern(*f.hatch);
}

TEST(IVantorVectorHatchRebuildPaths, WhatCannotBeFollowedIsLeftOrCut) {
  {
    SCOPED_TRACE("not associative: the paths stay");
    TFollowingHatch f;
    ASSERT_EQ(f.hatch->MakeNonAssociative(), kOk);
    const auto before = PathVertices(*f.hatch);
    f.Move(*f.triangle, [](const T_POINT2D& p) { return T_POINT2D{p.x + 5, p.y}; });
    EXPECT_EQ(static_cast<IVantorVectorHatchImp&>(*f.hatch).RebuildPaths(), kNo);
    ExpectSamePaths(PathVertices(*f.hatch), before);
  }
  {
    SCOPED_TRACE("a boundary deleted: the paths stay and the link is cut");
    TFollowingHatch f;
    f.Move(*f.triangle, [](const T_POINT2D& p) { return T_POINT2D{p.x + 5, p.y}; });
    // The state is recorded after the move, so the comparison covers only what the rebuild does.
    const auto before = PathVertices(*f.hatch);
    // Only the circle is deleted. The triangle could still be followed, yet its path must stay
    // too: the paths are rebuilt together or not at all. Both identifiers remain in the list,
    // including the one that no longer leads to a vector.
    ASSERT_EQ(f.vectors->DeleteVectorByUniqueID(UniqueIdOf(*f.circle)), kOk);
    EXPECT_EQ(static_cast<IVantorVectorHatchImp&>(*f.hatch).RebuildPaths(), kFailed);
    ExpectSamePaths(PathVertices(*f.hatch), before);
    EXPECT_EQ(f.hatch->IsAssociative(), kNo);
    EXPECT_EQ(BoundaryIds(*f.hatch).size(), 2u);
    ExpectPattern(*f.hatch);
  }
}

TEST(IVantorVectorHatchRebuildPaths, OutOfMemoryAnywhereLeavesTheHatchAsItWas) {
  TFollowingHatch f;
  f.Move(*f.triangle, [](const T_POINT2D& p) { return T_POINT2D{p.x, p.y * 2}; });
  const auto before = PathVertices(*f.hatch);
  auto& imp = static_cast<IVantorVectorHatchImp&>(*f.hatch);
  // As with AddPathVector, the failing allocation moves on by one each round until a rebuild
  // succeeds. After each failure the old paths must be complete, so the new ones may only replace
  // them once nothing can fail any more.
  for (uint32_t failing = 1;; ++failing) {
    SCOPED_TRACE(failing);
    Fundal::FailNthAllocation(failing);
    const int32_t answer = imp.RebuildPaths();
    Fundal::FailNthAllocation(0);
    if (answer == kOk) break;
    ASSERT_EQ(answer, kOutOfMemory);
    ExpectSamePaths(PathVertices(*f.hatch), before);
    // Running out of memory must not cut the link, as a deleted boundary does, because a later
    // attempt can still succeed. The last round of this loop is such an attempt.
    EXPECT_EQ(f.hatch->IsAssociative(), kOk);
  }
  ExpectSamePaths(PathVertices(*f.hatch), f.Expected());
}

}  // namespace
}  // namespace VantorLib
