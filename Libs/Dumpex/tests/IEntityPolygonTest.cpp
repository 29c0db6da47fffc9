/*
 * Exercises the polygon and the vertices it keeps in a list of sub-entities. AddVertexPt makes a
 * vertex entity from a point, and the indexed calls read and move it through that same list, which
 * a caller can also fetch with GetSubEntities and change directly. The answers therefore tell
 * three cases apart: kInvalidArg for a bad index or null, kFailed for an entry that is no vertex,
 * and kOutOfMemory for a polygon that has no list.
 */
#include "Dumpex/IEntityPolygonImp.h"

#include "Dumpex/IEntityVertex.h"
#include "DumpexFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

#include <gtest/gtest.h>

namespace Dumpex {
namespace {

using namespace Testing;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT3D;

using TPolygonPtr = Fundal::TOwnedPtr<IEntityPolygonImp>;

TEST(IEntityPolygonAddVertexPt, TheVertexTakesThePolygonsStyleOfThatMoment) {
  TPolygonPtr polygon(new IEntityPolygonImp());
  polygon->SetColor(5);
  polygon->SetLineType(6);
  polygon->SetLineWidth(7);
  const T_POINT3D p{1, 2, 3};
  ASSERT_EQ(polygon->AddVertexPt(&p), kOk);
  // Changed after the vertex was made, so that a style looked up in the polygon would read 8
  // instead of 5.
  polygon->SetColor(8);
  IEntityList* list = nullptr;
  polygon->GetSubEntities(&list);
  // Adopt takes over the reference that the getter already took, so it is given back once, even if
  // an ASSERT leaves the test early.
  const auto held = Fundal::TRefPtr<IEntityList>::Adopt(list);
  IEntity* vertex = nullptr;
  ASSERT_EQ(list->GetEntityAtIdx(0, &vertex), kOk);
  const auto vertexHeld = Fundal::TRefPtr<IEntity>::Adopt(vertex);
  uint32_t color = 0, lineType = 0, width = 0;
  vertex->GetColor(&color);
  vertex->GetLineType(&lineType);
  vertex->GetLineWidth(&width);
  EXPECT_EQ(color, 5u) << "a later change of the polygon does not reach its vertices";
  EXPECT_EQ(lineType, 6u);
  EXPECT_EQ(width, 7u);
  EXPECT_EQ(vertex->GetRefCount(), 1u) << "held by the list and by this test only";
  EXPECT_EQ(polygon->AddVertexPt(nullptr), kInvalidArg);
  EXPECT_EQ(polygon->HasSubEntities(), kOk);
}

TEST(IEntityPolygonVertexPt, ReadsAndMovesByIndexAndRefusesBadOnes) {
  TPolygonPtr polygon(new IEntityPolygonImp());
  const T_POINT3D a{1, 2, 3}, b{4, 5, 6}, moved{-1, -2, -3};
  polygon->AddVertexPt(&a);
  polygon->AddVertexPt(&b);
  uint32_t count = 0;
  ASSERT_EQ(polygon->GetVertexCount(&count), kOk);
  EXPECT_EQ(count, 2u);
  T_POINT3D p{};
  ASSERT_EQ(polygon->GetVertexPt(1, &p), kOk);
  EXPECT_EQ(p.x, 4.0);
  ASSERT_EQ(polygon->SetVertexPt(0, &moved), kOk);
  polygon->GetVertexPt(0, &p);
  EXPECT_EQ(p.z, -3.0);

  p = {9, 9, 9};
  // With two vertices, index 2 is the first past the end; the output is set to the origin instead
  // of keeping the nines.
  EXPECT_EQ(polygon->GetVertexPt(2, &p), kInvalidArg);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 0.0);
  EXPECT_EQ(polygon->SetVertexPt(2, &a), kInvalidArg);
  EXPECT_EQ(polygon->SetVertexPt(0, nullptr), kInvalidArg);
  EXPECT_EQ(polygon->GetVertexPt(0, nullptr), kInvalidArg);
  EXPECT_EQ(polygon->GetVertexCount(nullptr), kInvalidArg);

  // Nothing stops a caller from putting another kind into the list; it has no point to give.
  IEntityList* list = nullptr;
  polygon->GetSubEntities(&list);
  // The line becomes entry 2, so the index that was refused with kInvalidArg above now exists and
  // answers kFailed.
  AddNew(*list, kEntityLine);
  // Gives back the reference from GetSubEntities; the polygon keeps its own hold on the list.
  list->Release();
  p = {9, 9, 9};
  EXPECT_EQ(polygon->GetVertexPt(2, &p), kFailed);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(polygon->SetVertexPt(2, &a), kFailed);
}

TEST(IEntityPolygonMakeClosed, AnyNonZeroClosesAndZeroOpens) {
  TPolygonPtr polygon(new IEntityPolygonImp());
  // A new polygon starts open, unlike the extruded polygon, which starts closed.
  EXPECT_EQ(polygon->IsClosed(), kNo);
  polygon->MakeClosed(-7);
  EXPECT_EQ(polygon->IsClosed(), kOk);
  polygon->MakeClosed(0);
  EXPECT_EQ(polygon->IsClosed(), kNo);
}

TEST(IEntityPolygonAddVertexPt, APolygonWhoseListCouldNotBeMadeAnswersOutOfMemory) {
  TAllocHookReset reset;
  Fundal::FailNthAllocation(1);
  TPolygonPtr polygon(new IEntityPolygonImp()); // a client's own construction: the list fails
  const T_POINT3D p{1, 2, 3};
  // The polygon object exists without its list, so the vertex calls must notice that and report it
  // rather than use a null list.
  EXPECT_EQ(polygon->AddVertexPt(&p), kOutOfMemory);
  uint32_t count = 0;
  EXPECT_EQ(polygon->GetVertexCount(&count), kOutOfMemory);
  T_POINT3D q{9, 9, 9};
  EXPECT_EQ(polygon->GetVertexPt(0, &q), kOutOfMemory);
  // The output is set to the origin on this path too, as it is for a bad index.
  EXPECT_EQ(q.x, 0.0);
}

} // namespace
} // namespace Dumpex
