/*
 * Exercises the entity list, its node handles, and the hold that a project has on its list.
 * Reference counts run through these tests: the count is 0 while there is a single holder, the
 * list takes a reference to what it stores, and a successful GetEntityAt or GetEntityAtIdx takes
 * one more that the caller must release. AddNewEntity and CloneEntityAt give the caller no such
 * reference: the new entity is held by the list alone, and the clone is in no list and must be
 * freed. The tests of allocation failure arm a counter just before the call that is meant to fail.
 */
#include "Dumpex/IEntityListImp.h"

#include "Dumpex/IEntityLineImp.h"
#include "Dumpex/IEntityPolygon.h"
#include "Dumpex/IEntityVertexImp.h"
#include "DumpexFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

#include <gtest/gtest.h>

namespace Dumpex {
namespace {

using namespace Testing;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

using TListPtr = Fundal::TOwnedPtr<IEntityListImp>;

TEST(IEntityListAddEntity, StoresTakesAReferenceAndSetsTheHandle) {
  TListPtr list(new IEntityListImp());
  EXPECT_EQ(list->IsEmpty(), kOk);
  IEntityLineImp* line = new IEntityLineImp();
  EntityListNodeType_Dummy* node = nullptr;
  // The list takes its own reference here, so the maker still has one to give back afterwards.
  ASSERT_EQ(list->AddEntity(line, &node), kOk);
  line->Release(); // the maker's hold: the list alone holds the line now
  EXPECT_EQ(line->GetRefCount(), 0u);
  EXPECT_EQ(list->IsEmpty(), kNo);
  EntityListNodeType_Dummy* handle = nullptr;
  line->GetHandle(&handle);
  // The entity's handle is the node that stores it, so a holder of the entity can find its place
  // in the list.
  EXPECT_EQ(handle, node);
  IEntity* found = nullptr;
  ASSERT_EQ(list->GetEntityAt(node, &found), kOk);
  EXPECT_EQ(found, static_cast<IEntity*>(line));
  // Two holders, the list and this test, read as a count of 1.
  EXPECT_EQ(found->GetRefCount(), 1u);
  found->Release();
  EXPECT_EQ(list->AddEntity(nullptr, &node), kInvalidArg);
  EXPECT_EQ(CountOf(*list), 1u);
}

TEST(IEntityListAddEntity, AnEntityHeldElsewhereOutlivesTheList) {
  IEntity* survivor = nullptr;
  {
    TListPtr list(new IEntityListImp());
    AddNew(*list, kEntityLine);
    // This lookup takes the reference that keeps the line alive once the block ends and the list
    // goes.
    ASSERT_EQ(list->GetEntityAtIdx(0, &survivor), kOk);
  }
  EXPECT_EQ(survivor->GetRefCount(), 0u) << "the list dropped its reference, ours is the last";
  uint32_t type = 0;
  survivor->GetTypeID(&type);
  EXPECT_EQ(type, kEntityLine);
  survivor->Release();
}

TEST(IEntityListAddNewEntity, AnswersByTypeCodeAndChangesNothingOnFailure) {
  const struct {
    uint32_t code;
    int32_t answer;
  } cases[] = {{0, kInvalidArg},  {1, kOk},  {2, kOk},          {3, kOk},          {4, kOk},
               {5, kOutOfMemory}, {6, kOk},  {7, kOk},          {8, kOk},          {9, kInvalidArg},
               {255, kInvalidArg}, {0xFFFFFFFF, kInvalidArg}};
  TListPtr list(new IEntityListImp());
  uint32_t expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The address 1 is never followed; it only differs from null, so a null afterwards proves that
    // the call cleared the output.
    IEntity* entity = reinterpret_cast<IEntity*>(1);
    EXPECT_EQ(list->AddNewEntity(c.code, &entity), c.answer);
    if (c.answer == kOk) {
      ++expected;
      ASSERT_NE(entity, nullptr);
      uint32_t type = 0;
      entity->GetTypeID(&type);
      EXPECT_EQ(type, c.code);
      EXPECT_EQ(entity->GetRefCount(), 0u) << "held by the list alone, no reference for the caller";
    } else {
      EXPECT_EQ(entity, nullptr);
    }
    EXPECT_EQ(CountOf(*list), expected);
    // The output is optional: without it the entity is still added, so an accepted code raises the
    // count by two in one pass.
    EXPECT_EQ(list->AddNewEntity(c.code, nullptr), c.answer);
    if (c.answer == kOk) ++expected;
  }
}

TEST(IEntityListAddNewEntity, EveryAllocationFailureAnswersOutOfMemory) {
  TAllocHookReset reset;
  TListPtr list(new IEntityListImp());
  // A polygon is three allocations: the object, its vertex list and the node that stores it.
  for (uint32_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    // The count starts at this call, after the list was made, so n = 1, 2 and 3 hit the three
    // allocations of the polygon in turn. Whichever fails, the list must stay empty.
    Fundal::FailNthAllocation(n);
    IEntity* entity = reinterpret_cast<IEntity*>(1);
    EXPECT_EQ(list->AddNewEntity(kEntityPolygon, &entity), kOutOfMemory);
    EXPECT_EQ(entity, nullptr);
    EXPECT_EQ(list->IsEmpty(), kOk);
  }
  // Arming the fourth allocation lets the call succeed, which shows that there are no more than
  // three.
  Fundal::FailNthAllocation(4);
  EXPECT_EQ(list->AddNewEntity(kEntityPolygon, nullptr), kOk);
}

TEST(IEntityListWalk, NodesRunInInsertionOrderAndNullEndsTheWalk) {
  TListPtr list(new IEntityListImp());
  EntityListNodeType_Dummy* node = reinterpret_cast<EntityListNodeType_Dummy*>(1);
  // An empty list is no error: the answer is kOk and the node is null.
  EXPECT_EQ(list->GetFirst(&node), kOk);
  EXPECT_EQ(node, nullptr);
  IEntity* entities[3] = {AddNew(*list, kEntityVertex), AddNew(*list, kEntityLine),
                          AddNew(*list, kEntityText)};
  EXPECT_EQ(CountOf(*list), 3u);
  ASSERT_EQ(list->GetFirst(&node), kOk);
  for (IEntity* expected : entities) {
    ASSERT_NE(node, nullptr);
    EntityListNodeType_Dummy* handle = nullptr;
    expected->GetHandle(&handle);
    EXPECT_EQ(handle, node);
    // The same variable serves as input and output. After the last node the answer is still kOk,
    // but with null, which the check below the loop relies on.
    ASSERT_EQ(list->GetNext(node, &node), kOk);
  }
  EXPECT_EQ(node, nullptr);
  ASSERT_EQ(list->GetLast(&node), kOk);
  // One step back from the last of three nodes is the middle one, index 1.
  ASSERT_EQ(list->GetPrev(node, &node), kOk);
  IEntity* middle = nullptr;
  ASSERT_EQ(list->GetEntityAt(node, &middle), kOk);
  EXPECT_EQ(middle, entities[1]);
  middle->Release();

  EXPECT_EQ(list->GetCount(nullptr), kInvalidArg);
  EXPECT_EQ(list->GetFirst(nullptr), kInvalidArg);
  EXPECT_EQ(list->GetLast(nullptr), kInvalidArg);
  // Null ends a walk but cannot continue one, so a loop must test the node before asking for the
  // next.
  EXPECT_EQ(list->GetNext(nullptr, &node), kInvalidArg);
  EXPECT_EQ(list->GetPrev(node, nullptr), kInvalidArg);
}

TEST(IEntityListGetEntityAt, BadNodesAndIndexesAnswerInvalidArgWithNull) {
  TListPtr list(new IEntityListImp());
  AddNew(*list, kEntityLine);
  IEntity* entity = reinterpret_cast<IEntity*>(1);
  EXPECT_EQ(list->GetEntityAtIdx(1, &entity), kInvalidArg); // index equal to the count
  EXPECT_EQ(entity, nullptr);
  entity = reinterpret_cast<IEntity*>(1);
  EXPECT_EQ(list->GetEntityAt(nullptr, &entity), kInvalidArg);
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(list->GetEntityAtIdx(0, nullptr), kInvalidArg);
  EXPECT_EQ(list->GetEntityAt(nullptr, nullptr), kInvalidArg);
}

TEST(IEntityListCloneEntityAt, HandsOutAFreeCloneAndNullOnFailure) {
  TListPtr list(new IEntityListImp());
  IEntity* vertex = AddNew(*list, kEntityVertex);
  const Fundal::T_POINT3D p{4, 5, 6};
  As<IEntityVertex>(vertex)->SetPoint(&p);
  EntityListNodeType_Dummy* node = nullptr;
  list->GetFirst(&node);
  IEntity* clone = nullptr;
  // The clone has a count of 0 and no list to free it, so the test frees it itself below.
  ASSERT_EQ(list->CloneEntityAt(node, &clone), kOk);
  EXPECT_NE(clone, vertex);
  EXPECT_EQ(clone->GetRefCount(), 0u);
  EXPECT_EQ(vertex->GetRefCount(), 0u) << "the fetched entity was released again";
  EXPECT_EQ(CountOf(*list), 1u) << "the clone is in no list";
  Fundal::T_POINT3D q{};
  As<IEntityVertex>(clone)->GetPoint(&q);
  EXPECT_EQ(q.y, 5.0);
  Fundal::StdClassFree(clone);

  clone = reinterpret_cast<IEntity*>(1);
  EXPECT_EQ(list->CloneEntityAt(nullptr, &clone), kInvalidArg);
  EXPECT_EQ(clone, nullptr);
  EXPECT_EQ(list->CloneEntityAt(node, nullptr), kInvalidArg);
  TAllocHookReset reset;
  // Armed only after the first clone was made, so the failure falls on the copying and not on the
  // setup.
  Fundal::FailNthAllocation(1);
  clone = reinterpret_cast<IEntity*>(1);
  EXPECT_EQ(list->CloneEntityAt(node, &clone), kOutOfMemory);
  EXPECT_EQ(clone, nullptr);
}

// -- Projects ------------------------------------------------------------------------------

TEST(IProjectGetEntities, OwnsOneListThatItFreesWithEveryEntity) {
  TProjectPtr project = MakeProject();
  EXPECT_EQ(project->GetEntities(nullptr), kInvalidArg);
  IEntityList* first = nullptr;
  ASSERT_EQ(project->GetEntities(&first), kOk);
  EXPECT_EQ(first->GetOwner(), static_cast<Fundal::IStdDataInterface*>(project.get()));
  IEntityList* second = nullptr;
  ASSERT_EQ(project->GetEntities(&second), kOk);
  EXPECT_EQ(first, second);
  // The project's own hold and the two fetched references make three holders, which read as 2.
  EXPECT_EQ(first->GetRefCount(), 2u);
  // A polygon with a vertex nests one list inside another, so the project's end has more than one
  // level to free.
  IEntity* polygon = AddNew(*first, kEntityPolygon);
  const Fundal::T_POINT3D p{1, 1, 1};
  As<IEntityPolygon>(polygon)->AddVertexPt(&p);
  first->Release();
  second->Release();
  // The project's end frees list, polygon and vertex: LeakSanitizer reports anything left.
}

TEST(IProjectGetEntities, AProjectWhoseListCouldNotBeMadeAnswersOutOfMemory) {
  TAllocHookReset reset;
  // Armed before the project is made: the list fails, yet the project itself comes out and can
  // still be asked for it.
  Fundal::FailNthAllocation(1);
  TProjectPtr project = MakeProject();
  IEntityList* list = reinterpret_cast<IEntityList*>(1);
  EXPECT_EQ(project->GetEntities(&list), kOutOfMemory);
  EXPECT_EQ(list, nullptr);
}

} // namespace
} // namespace Dumpex
