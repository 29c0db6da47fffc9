/*
 * Checks the entity kinds through IEntity: shared defaults, attributes, class identifiers,
 * sub-entity lists and cloning. Some tests let AddNew make entities in a project's list; others
 * own a bare IEntityLineImp or IEntityImp that belongs to no list. The table kKinds drives the
 * checks common to the kinds, DataOf reads an entity's attributes in one call, and Describe turns
 * a list into a string so that a clone can be compared with its source. The tests that arm an
 * allocation failure do so after building their input, so the count starts inside the call under
 * test.
 */
#include "Dumpex/IEntityImp.h"

#include "Dumpex/IEntityArc.h"
#include "Dumpex/IEntityCircleImp.h"
#include "Dumpex/IEntityExtrudedPolygon.h"
#include "Dumpex/IEntityLineImp.h"
#include "Dumpex/IEntityPolygonImp.h"
#include "Dumpex/IEntityTextImp.h"
#include "Dumpex/IEntityVertexImp.h"
#include "DumpexFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace Dumpex {
namespace {

using namespace Testing;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// One row of expectations for a kind. The text serves as the expected class identifier and as the
// trace label, so a failing check names its kind.
struct KindCase {
  uint32_t code;
  const char* classIdText;
  bool hasList; // made with a sub-entity list
};

// The two polygon kinds are the ones made with a list. They accept vertices as sub-entities but
// not lines.
const KindCase kKinds[] = {
    {kEntityVertex, "IEntityVertex", false},   {kEntityLine, "IEntityLine", false},
    {kEntityText, "IEntityText", false},       {kEntityPolygon, "IEntityPolygon", true},
    {kEntityArc, "IEntityArc", false},         {kEntityCircle, "IEntityCircle", false},
    {kEntityExtrudedPolygon, "IEntityExtrudedPolygon", true},
};

// Casts to a reference, so an entity that is no IEntityImp throws std::bad_cast and fails the test
// instead of being read through a null pointer. The copy carries no handle and no sub-entity list,
// so the caller has nothing to release.
EntityData DataOf(IEntity* entity) {
  EntityData data{};
  EXPECT_EQ(dynamic_cast<IEntityImp&>(*entity).CloneEntityData(&data), kOk);
  return data;
}

TEST(IEntityDefaults, EveryKindStartsWithTheSharedDefaults) {
  TProjectPtr project = MakeProject();
  const auto list = EntitiesOf(*project);
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.classIdText);
    IEntity* entity = AddNew(*list.get(), k.code);
    ASSERT_NE(entity, nullptr);
    const EntityData data = DataOf(entity);
    EXPECT_EQ(data.type, k.code);
    EXPECT_EQ(data.color, 1u);
    EXPECT_EQ(data.lineType, 1u);
    EXPECT_EQ(data.lineWidth, 1u);
    EXPECT_EQ(data.fillStyle, 0u);
    EXPECT_EQ(data.layer, 0u);
    EXPECT_EQ(entity->AcceptsSubEntities(), k.hasList ? kOk : kNo);
    // A list that exists but is empty counts as having no sub-entities, so the polygon kinds
    // answer kNo here too.
    EXPECT_EQ(entity->HasSubEntities(), kNo);
    EXPECT_EQ(entity->AcceptsThisSubEntity(kEntityVertex), k.hasList ? kOk : kNo);
    // Accepting sub-entities is not accepting whatever comes: the polygon kinds, which take a
    // vertex on the line before, still refuse a line.
    EXPECT_EQ(entity->AcceptsThisSubEntity(kEntityLine), kNo);
  }
  // A plain base entity is of no kind; the library never makes one, clients may.
  Fundal::TOwnedPtr<IEntityImp> plain(new IEntityImp());
  // 99, and the pointer value 1 below, are marks that a correct getter replaces. A getter that
  // answered kOk without writing its output would leave them standing.
  uint32_t type = 99;
  EXPECT_EQ(plain->GetTypeID(&type), kOk);
  EXPECT_EQ(type, 0u);
  EntityListNodeType_Dummy* handle = reinterpret_cast<EntityListNodeType_Dummy*>(1);
  EXPECT_EQ(plain->GetHandle(&handle), kOk);
  EXPECT_EQ(handle, nullptr);
}

TEST(IEntityAttributes, SettersStoreAnyValueAndNullOutsAnswerInvalidArg) {
  // Owned by the test and put in no list, so the setters are tried on an entity without a project.
  Fundal::TOwnedPtr<IEntityLineImp> line(new IEntityLineImp());
  // Plain functions rather than member pointers (GCC 12 with the sanitizers was seen to miscall
  // virtual member pointers on classes with virtual bases).
  const struct {
    const char* name;
    int32_t (*get)(IEntity&, uint32_t*);
    int32_t (*set)(IEntity&, uint32_t);
  } attributes[] = {
      {"Color", [](IEntity& e, uint32_t* v) { return e.GetColor(v); },
       [](IEntity& e, uint32_t v) { return e.SetColor(v); }},
      {"LineType", [](IEntity& e, uint32_t* v) { return e.GetLineType(v); },
       [](IEntity& e, uint32_t v) { return e.SetLineType(v); }},
      {"LineWidth", [](IEntity& e, uint32_t* v) { return e.GetLineWidth(v); },
       [](IEntity& e, uint32_t v) { return e.SetLineWidth(v); }},
      {"FillStyle", [](IEntity& e, uint32_t* v) { return e.GetFillStyle(v); },
       [](IEntity& e, uint32_t v) { return e.SetFillStyle(v); }},
      {"Layer", [](IEntity& e, uint32_t* v) { return e.GetLayer(v); },
       [](IEntity& e, uint32_t v) { return e.SetLayer(v); }},
  };
  IEntity* entity = line.get();
  for (const auto& a : attributes) {
    SCOPED_TRACE(a.name);
    // Zero, an ordinary number and the largest uint32_t: the setters neither clamp nor refuse, so
    // 0xFFFFFFFF has to come back unchanged.
    for (uint32_t value : {0u, 7u, 0xFFFFFFFFu}) {
      EXPECT_EQ(a.set(*entity, value), kOk);
      // 1234 is none of the values stored, so a getter that writes nothing is caught.
      uint32_t read = 1234;
      EXPECT_EQ(a.get(*entity, &read), kOk);
      EXPECT_EQ(read, value);
    }
    EXPECT_EQ(a.get(*entity, nullptr), kInvalidArg);
  }
  EXPECT_EQ(entity->GetTypeID(nullptr), kInvalidArg);
  EXPECT_EQ(entity->GetHandle(nullptr), kInvalidArg);
  EXPECT_EQ(entity->GetSubEntities(nullptr), kInvalidArg);
  EXPECT_EQ(entity->Clone(nullptr), kInvalidArg);
  EXPECT_EQ(line->CloneEntityData(nullptr), kInvalidArg);
}

// -- Class identifiers ---------------------------------------------------------------

TEST(GetEntityClassID, NamesTheKindsInterfaceAndNothingForOtherCodes) {
  TProjectPtr project = MakeProject();
  const auto list = EntitiesOf(*project);
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.classIdText);
    // The reference is a pointer to the identifier. Null therefore marks an unknown code, and the
    // text is reached by dereferencing once.
    const Fundal::ClassIdRef id = GetEntityClassID(k.code);
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(*id, k.classIdText);
    IEntity* entity = AddNew(*list.get(), k.code);
    EXPECT_NE(entity->CastTo(id), nullptr);
    // No other kind's identifier is claimed, except the one the kind derives from.
    for (const KindCase& other : kKinds) {
      // Inheritance counts in one direction: a circle also answers to the arc's identifier, while
      // an arc asked for the circle's must answer null.
      const bool base = (k.code == kEntityCircle && other.code == kEntityArc) ||
                        (k.code == kEntityExtrudedPolygon && other.code == kEntityPolygon);
      if (other.code != k.code) {
        EXPECT_EQ(entity->CastTo(GetEntityClassID(other.code)) != nullptr, base) << other.classIdText;
      }
    }
    // IEntityImp's identifier reads "IEntity", so the cast has to hand out the address of the
    // IEntity part. The result is untyped, and with virtual bases another part of the same object
    // may lie at a different address, so the exact pointer is compared.
    EXPECT_EQ(entity->CastTo(&IEntityImp::ClassID), static_cast<void*>(entity));
  }
  // Codes that belong to no kind. Among them is 0, which a plain IEntityImp reports as its type.
  for (uint32_t code : {0u, 5u, 9u, 255u, 0xFFFFFFFFu}) EXPECT_EQ(GetEntityClassID(code), nullptr) << code;
  EXPECT_STREQ(IEntityImp::ClassID, "IEntity");
}

// -- Sub-entities ----------------------------------------------------------------------

TEST(IEntityAcceptSubEntities, MakesOneListOnceAndHasSubEntitiesWaitsForAnEntity) {
  Fundal::TOwnedPtr<IEntityLineImp> line(new IEntityLineImp());
  // Starts as a non-null mark: a line without a list must answer kOk and write null, not leave the
  // output untouched.
  IEntityList* none = reinterpret_cast<IEntityList*>(1);
  EXPECT_EQ(line->GetSubEntities(&none), kOk);
  EXPECT_EQ(none, nullptr);
  ASSERT_EQ(line->AcceptSubEntities(), kOk);
  EXPECT_EQ(line->AcceptsSubEntities(), kOk);
  EXPECT_EQ(line->HasSubEntities(), kNo);
  IEntityList* first = nullptr;
  ASSERT_EQ(line->GetSubEntities(&first), kOk);
  // The count leaves out the first holder, here the line, so 1 stands for the reference
  // GetSubEntities added for the caller.
  EXPECT_EQ(first->GetRefCount(), 1u);
  EXPECT_EQ(first->GetOwner(), static_cast<Fundal::IStdDataInterface*>(line.get()));
  // A second call must keep the existing list. A replacement would drop the entities already in it
  // and leave earlier callers holding a list the line no longer uses.
  ASSERT_EQ(line->AcceptSubEntities(), kOk);
  IEntityList* second = nullptr;
  ASSERT_EQ(line->GetSubEntities(&second), kOk);
  EXPECT_EQ(second, first);
  AddNew(*first, kEntityVertex);
  EXPECT_EQ(line->HasSubEntities(), kOk);
  // Both pointers name the same list, but each GetSubEntities call added a reference, so two
  // releases are due.
  first->Release();
  second->Release();
}

TEST(IEntityAcceptSubEntities, AFailedListAnswersOutOfMemoryAndLeavesNone) {
  // Declared before the line, so it is destroyed after it.
  TAllocHookReset reset;
  Fundal::TOwnedPtr<IEntityLineImp> line(new IEntityLineImp());
  // Armed once the line exists, so the first allocation counted belongs to AcceptSubEntities and
  // not to the line itself.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(line->AcceptSubEntities(), kOutOfMemory);
  // The failed call must leave the line as it was, without a half-made list that would make it
  // claim to accept sub-entities.
  EXPECT_EQ(line->AcceptsSubEntities(), kNo);
}

TEST(IEntityCloneEntityData, CopiesSixFieldsAndNullsHandleAndSubEntities) {
  TProjectPtr project = MakeProject();
  const auto list = EntitiesOf(*project);
  IEntity* polygon = AddNew(*list.get(), kEntityPolygon);
  // Five different values, none of them a default, so a field that is left out or copied into its
  // neighbour shows up.
  polygon->SetColor(5);
  polygon->SetLineType(6);
  polygon->SetLineWidth(7);
  polygon->SetFillStyle(8);
  polygon->SetLayer(9);
  const Fundal::T_POINT3D p{1, 2, 3};
  // Gives the polygon a sub-entity. Its place in the project's list gives it a handle as well, so
  // the nulls expected in the copy show that both were left out, not that there was nothing to
  // copy.
  ASSERT_EQ(As<IEntityPolygon>(polygon)->AddVertexPt(&p), kOk);
  const EntityData data = DataOf(polygon);
  EXPECT_EQ(data.type, kEntityPolygon);
  EXPECT_EQ(data.handle, nullptr);
  EXPECT_EQ(data.subEntities, nullptr);
  EXPECT_EQ(data.color, 5u);
  EXPECT_EQ(data.lineType, 6u);
  EXPECT_EQ(data.lineWidth, 7u);
  EXPECT_EQ(data.fillStyle, 8u);
  EXPECT_EQ(data.layer, 9u);
  EntityListNodeType_Dummy* handle = nullptr;
  polygon->GetHandle(&handle);
  EXPECT_NE(handle, nullptr) << "the entity itself keeps its handle";
}

// -- Clone -------------------------------------------------------------------------------

// A line with three sub-entities of different kinds, the second with a sub-entity of its own.
Fundal::TOwnedPtr<IEntityLineImp> MakeLineWithThreeSubEntities() {
  Fundal::TOwnedPtr<IEntityLineImp> line(new IEntityLineImp());
  // A line has no list until this call. Without it GetSubEntities would hand out null and the
  // AddNew calls below would dereference it.
  EXPECT_EQ(line->AcceptSubEntities(), kOk);
  line->SetColor(4);
  line->SetLayer(3);
  IEntityList* subs = nullptr;
  line->GetSubEntities(&subs);
  // Takes over the reference GetSubEntities added, without adding another. It is given back on
  // return, and the list lives on through the line.
  const auto held = Fundal::TRefPtr<IEntityList>::Adopt(subs);
  IEntity* vertex = AddNew(*subs, kEntityVertex);
  const Fundal::T_POINT3D p{1, 2, 3};
  As<IEntityVertex>(vertex)->SetPoint(&p);
  IEntity* polygon = AddNew(*subs, kEntityPolygon);
  polygon->SetColor(11);
  // The vertex made here becomes a sub-entity of the polygon and has its colour 11, which is why
  // the nested entry in Describe's string reads 1/11/0.
  As<IEntityPolygon>(polygon)->AddVertexPt(&p);
  AddNew(*subs, kEntityText)->SetLayer(12);
  return line;
}

// Type, colour and layer of each entity of a list, in order, with the same of their sub-entities.
std::string Describe(IEntityList* list) {
  // Walks the list by index and calls itself for nested lists, so two equal strings mean the same
  // kinds, colours, layers, order and nesting. Coordinates are not part of it.
  std::string text;
  for (uint32_t i = 0; i < CountOf(*list); ++i) {
    IEntity* e = nullptr;
    EXPECT_EQ(list->GetEntityAtIdx(i, &e), kOk);
    const EntityData d = DataOf(e);
    text += std::to_string(d.type) + "/" + std::to_string(d.color) + "/" + std::to_string(d.layer);
    IEntityList* subs = nullptr;
    e->GetSubEntities(&subs);
    // Null means the entity has no list and gets no brackets. An empty list still prints them: a
    // new polygon reads "4/1/0() ".
    if (subs != nullptr) {
      text.append("(").append(Describe(subs)).append(")");
      // Released after the recursive call, which still walks this list.
      subs->Release();
    }
    text += " ";
    e->Release();
  }
  return text;
}

TEST(IEntityClone, ClonesSubEntitiesInOrderAndLeavesTheSourceAlone) {
  auto line = MakeLineWithThreeSubEntities();
  IEntityList* sourceList = nullptr;
  line->GetSubEntities(&sourceList);
  const auto sourceHeld = Fundal::TRefPtr<IEntityList>::Adopt(sourceList);
  const std::string before = Describe(sourceList);
  // The vertex has the default colour 1 and layer 0, the polygon its colour 11 with one vertex
  // inside the brackets, and the text its layer 12. A space follows each entity, also before the
  // closing bracket.
  EXPECT_EQ(before, "1/1/0 4/11/0(1/11/0 ) 3/1/12 ");

  IEntity* made = nullptr;
  ASSERT_EQ(line->Clone(&made), kOk);
  Fundal::TOwnedPtr<IEntity> clone(made);
  EXPECT_EQ(clone->GetRefCount(), 0u) << "a clone belongs to the caller, held by nobody else";
  const EntityData data = DataOf(made);
  EXPECT_EQ(data.color, 4u);
  EXPECT_EQ(data.layer, 3u);
  IEntityList* cloneList = nullptr;
  ASSERT_EQ(clone->GetSubEntities(&cloneList), kOk);
  const auto cloneHeld = Fundal::TRefPtr<IEntityList>::Adopt(cloneList);
  // A clone that merely shared the source's list would pass the string comparison below, so the
  // pointers are compared first.
  ASSERT_NE(cloneList, sourceList);
  EXPECT_EQ(Describe(cloneList), before);
  EXPECT_EQ(Describe(sourceList), before);
  // The clones are new objects, each held by the new list alone.
  IEntity* first = nullptr;
  IEntity* sourceFirst = nullptr;
  cloneList->GetEntityAtIdx(0, &first);
  sourceList->GetEntityAtIdx(0, &sourceFirst);
  EXPECT_NE(first, sourceFirst);
  EXPECT_EQ(first->GetRefCount(), 1u); // the list holds it as first holder, ours is the one added
  Fundal::T_POINT3D p{};
  As<IEntityVertex>(first)->GetPoint(&p);
  // Describe leaves out coordinates, so the vertex's own point is read: z of {1, 2, 3}.
  EXPECT_EQ(p.z, 3.0);
  first->Release();
  sourceFirst->Release();
}

TEST(IEntityClone, KindsCopyOnlyTheirOwnGeometryWhereTheyShould) {
  TProjectPtr project = MakeProject();
  const auto list = EntitiesOf(*project);
  const Fundal::T_POINT3D p{7, 8, 9};
  // Three points on the upper half of the unit circle. The arc through them spans half a turn, so
  // a clone that reports a full turn cannot have taken over its geometry.
  const Fundal::T_POINT3D tri[3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};

  IEntity* line = AddNew(*list.get(), kEntityLine);
  As<IEntityLine>(line)->SetPoint(1, &p);
  IEntity* text = AddNew(*list.get(), kEntityText);
  As<IEntityText>(text)->SetText("kept out of the clone");
  As<IEntityText>(text)->SetFontSize(3.0);
  IEntity* arc = AddNew(*list.get(), kEntityArc);
  ASSERT_EQ(As<IEntityArc>(arc)->From3Pts(tri), kOk);
  IEntity* polygon = AddNew(*list.get(), kEntityPolygon);
  As<IEntityPolygon>(polygon)->AddVertexPt(&p);
  // Closed on purpose: the clone is expected to be open, which would prove nothing if the source
  // were open too.
  As<IEntityPolygon>(polygon)->MakeClosed(1);
  IEntity* prism = AddNew(*list.get(), kEntityExtrudedPolygon);
  // Height 5, flag 0 and open all differ from what the clone is expected to report, so these
  // values cannot have come from the source.
  As<IEntityExtrudedPolygon>(prism)->SetHeight(5.0);
  As<IEntityExtrudedPolygon>(prism)->SetSolidFlag(0);
  As<IEntityPolygon>(prism)->MakeClosed(0);

  // Wraps the clone in an owner at once, because a new clone has no other holder to free it.
  auto cloneOf = [](IEntity* e) {
    IEntity* c = nullptr;
    EXPECT_EQ(e->Clone(&c), kOk);
    return Fundal::TOwnedPtr<IEntity>(c);
  };
  Fundal::T_POINT3D q{};
  auto lineClone = cloneOf(line);
  As<IEntityLine>(lineClone.get())->GetPoint(1, &q);
  EXPECT_EQ(q.x, 7.0);

  auto textClone = cloneOf(text);
  uint32_t length = 99;
  double size = 0;
  // A null buffer asks for the length alone. Zero shows that the words were not copied, and 99
  // would show that nothing was written.
  As<IEntityText>(textClone.get())->GetText(nullptr, &length);
  As<IEntityText>(textClone.get())->GetFontSize(&size);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(size, 1.0);

  auto arcClone = cloneOf(arc);
  double angle = 0;
  As<IEntityArc>(arcClone.get())->GetArcLength(&angle);
  EXPECT_EQ(angle, kFullTurnRad) << "a cloned arc is the default circle";

  auto polygonClone = cloneOf(polygon);
  uint32_t count = 0;
  As<IEntityPolygon>(polygonClone.get())->GetVertexCount(&count);
  // The vertices are sub-entities and so are cloned, while the closed state set on the source is
  // not.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(As<IEntityPolygon>(polygonClone.get())->IsClosed(), kNo) << "a cloned polygon is open";

  auto prismClone = cloneOf(prism);
  double height = 0;
  uint32_t solid = 0;
  As<IEntityExtrudedPolygon>(prismClone.get())->GetHeight(&height);
  As<IEntityExtrudedPolygon>(prismClone.get())->GetSolidFlag(&solid);
  EXPECT_EQ(height, 1.0);
  EXPECT_EQ(solid, 1u);
  EXPECT_EQ(As<IEntityPolygon>(prismClone.get())->IsClosed(), kOk);
}

TEST(IEntityClone, EveryAllocationFailureAnswersOutOfMemoryAndLeavesNothing) {
  TAllocHookReset reset;
  auto line = MakeLineWithThreeSubEntities();
  IEntityList* sourceList = nullptr;
  line->GetSubEntities(&sourceList);
  const auto held = Fundal::TRefPtr<IEntityList>::Adopt(sourceList);
  const std::string before = Describe(sourceList);
  int32_t code = kOutOfMemory;
  uint32_t n = 1;
  // Fails the first allocation of the clone, then the second, and so on, until n exceeds the
  // number a clone needs and it succeeds. The start value of code lets the first round run; a
  // result other than kOutOfMemory ends the loop.
  for (; code == kOutOfMemory; ++n) {
    SCOPED_TRACE(n);
    Fundal::FailNthAllocation(n);
    IEntity* clone = reinterpret_cast<IEntity*>(1);
    code = line->Clone(&clone);
    // After a successful clone the armed failure has not struck yet and would hit some later
    // allocation, so it is switched off before the checks.
    Fundal::FailNthAllocation(0);
    if (code == kOk) {
      // The clone has no holder, so it is freed directly.
      Fundal::StdClassFree(clone);
    } else {
      EXPECT_EQ(code, kOutOfMemory);
      EXPECT_EQ(clone, nullptr);
    }
    // Compared after failed rounds as well as the successful one: an attempt that breaks off
    // halfway must not have touched the source.
    EXPECT_EQ(Describe(sourceList), before);
  }
  // With m allocations the clone succeeds at n = m + 1, and the loop's last increment leaves m +
  // 2. More than 8 therefore means at least seven allocations.
  EXPECT_GT(n, 8u) << "every object and every list node of the clone is an allocation";
}

TEST(IEntityClone, ABaseEntityOfNoKindCannotBeCloned) {
  Fundal::TOwnedPtr<IEntityImp> plain(new IEntityImp());
  IEntity* clone = reinterpret_cast<IEntity*>(1);
  // Its type is 0, which names no kind to make. The output must still be nulled, so the mark 1 may
  // not survive.
  EXPECT_EQ(plain->Clone(&clone), kInvalidArg);
  EXPECT_EQ(clone, nullptr);
}

} // namespace
} // namespace Dumpex
