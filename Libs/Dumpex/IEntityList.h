// An ordered list of entities that holds a reference to each entity it stores and frees them all
// when it dies. Nodes stay valid while their entity is in the list.
#pragma once

#include <cstdint>

#include "Dumpex/IEntity.h"

namespace Dumpex {

class IEntityList : public virtual Fundal::IStdDataInterface {
public:
  // -- Walking ----------------------------------------------------------------
  // kOk when the list holds no entity, kNo otherwise.
  virtual int32_t IsEmpty() = 0;
  // kInvalidArg for a null out.
  virtual int32_t GetCount(uint32_t* out) = 0;
  // First or last node, null for an empty list. kInvalidArg for a null out.
  virtual int32_t GetFirst(EntityListNodeType_Dummy** out) = 0;
  virtual int32_t GetLast(EntityListNodeType_Dummy** out) = 0;
  // The following or preceding node, null at the end. kInvalidArg when node or out is null.
  virtual int32_t GetNext(EntityListNodeType_Dummy* node, EntityListNodeType_Dummy** out) = 0;
  virtual int32_t GetPrev(EntityListNodeType_Dummy* node, EntityListNodeType_Dummy** out) = 0;

  // -- Entities -----------------------------------------------------------------
  // The entity at the node with a reference added. kInvalidArg for a null out; a null node answers
  // kInvalidArg with *out null.
  virtual int32_t GetEntityAt(EntityListNodeType_Dummy* node, IEntity** out) = 0;
  // The entity at position `index` (from 0) with a reference added. kInvalidArg for a null out; an
  // index not below the count answers kInvalidArg with *out null.
  virtual int32_t GetEntityAtIdx(uint32_t index, IEntity** out) = 0;
  // Appends the entity, adds the list's reference and gives the entity the new node as its handle;
  // *out (when given) receives the node. kInvalidArg for a null entity; kOutOfMemory leaves
  // everything as it was. A fresh entity's maker drops its own hold afterwards (Release).
  virtual int32_t AddEntity(IEntity* entity, EntityListNodeType_Dummy** out) = 0;
  // Makes an entity of the kind `typeCode` names and appends it, held by the list alone: *out (when
  // given) receives it without a reference for the caller, valid while the list holds it. Codes 0
  // and above 8 answer kInvalidArg, code 5 and a failed allocation kOutOfMemory; *out is then null
  // and the list unchanged.
  virtual int32_t AddNewEntity(uint32_t typeCode, IEntity** out) = 0;
  // A clone (IEntity::Clone) of the entity at the node, in no list and belonging to the caller.
  // kInvalidArg for a null out or node; on any failure *out is null.
  virtual int32_t CloneEntityAt(EntityListNodeType_Dummy* node, IEntity** out) = 0;
};

} // namespace Dumpex
