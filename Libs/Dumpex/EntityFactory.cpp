/*
 * Maps a numeric type code to a new entity or to the class identifier of its kind, both read from
 * the one table kKinds. NewEntityByType only wraps NewEntityImpByType, which checks the code, runs
 * the kind's maker and hands the object over once its sub-entity list is known to exist where the
 * kind needs one.
 */
#include "Dumpex/EntityFactory.h"

#include "Dumpex/IEntityArcImp.h"
#include "Dumpex/IEntityCircleImp.h"
#include "Dumpex/IEntityExtrudedPolygonImp.h"
#include "Dumpex/IEntityLineImp.h"
#include "Dumpex/IEntityPolygonImp.h"
#include "Dumpex/IEntityTextImp.h"
#include "Dumpex/IEntityVertexImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Dumpex {

namespace {

template <class Kind>
IEntityImp* Make() {
  return Toolra::NewNoThrow<Kind>();
}

struct TKind {
  IEntityImp* (*make)();
  Fundal::ClassIdRef classId;
};

// Indexed by type code; code 5 names a kind that was never made.
const TKind kKinds[] = {
    {nullptr, nullptr},
    {Make<IEntityVertexImp>, &IEntityVertexImp::ClassID},
    {Make<IEntityLineImp>, &IEntityLineImp::ClassID},
    {Make<IEntityTextImp>, &IEntityTextImp::ClassID},
    {Make<IEntityPolygonImp>, &IEntityPolygonImp::ClassID},
    {nullptr, nullptr},
    {Make<IEntityArcImp>, &IEntityArcImp::ClassID},
    {Make<IEntityCircleImp>, &IEntityCircleImp::ClassID},
    {Make<IEntityExtrudedPolygonImp>, &IEntityExtrudedPolygonImp::ClassID},
};
constexpr uint32_t kKindCount = sizeof kKinds / sizeof kKinds[0];

} // namespace

int32_t NewEntityByType(uint32_t typeCode, IEntity** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  // IEntity** and IEntityImp** do not convert into each other, so a local takes the result and the
  // assignment below converts the pointer; it is null after a failure.
  IEntityImp* entity = nullptr;
  const int32_t code = NewEntityImpByType(typeCode, &entity);
  *out = entity;
  return code;
}

int32_t NewEntityImpByType(uint32_t typeCode, IEntityImp** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = nullptr;
  if (typeCode == 0 || typeCode >= kKindCount) return Fundal::kInvalidArg;
  if (kKinds[typeCode].make == nullptr) return Fundal::kOutOfMemory;
  Toolra::TMakeAllocSafe guard;
  // Owns the entity until release, so the early return for a missing vertex list frees it.
  Fundal::TOwnedPtr<IEntityImp> entity(kKinds[typeCode].make());
  if (!entity) return Fundal::kOutOfMemory;
  // Polygons make their vertex list in the constructor, which cannot report that it failed.
  const bool needsList = entity->AcceptsThisSubEntity(kEntityVertex) == Fundal::kOk;
  if (needsList && entity->AcceptsSubEntities() != Fundal::kOk) return Fundal::kOutOfMemory;
  *out = entity.release();
  return Fundal::kOk;
}

// Codes 0 and 5 get their null from the table, codes above 8 from the range test.
Fundal::ClassIdRef GetEntityClassID(uint32_t typeCode) {
  return typeCode < kKindCount ? kKinds[typeCode].classId : nullptr;
}

} // namespace Dumpex
