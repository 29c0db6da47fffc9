// The entity list over a Contara pointer list, which is part of the object: making a list takes a
// single allocation, so a list that exists always has its storage.
#pragma once

#include "Contara/IPtrListImp.h"
#include "Dumpex/IEntityList.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Dumpex {

class IEntityListImp : public IEntityList, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID; // "IEntityList"

  IEntityListImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t IsEmpty() override;
  int32_t GetCount(uint32_t* out) override;
  int32_t GetFirst(EntityListNodeType_Dummy** out) override;
  int32_t GetLast(EntityListNodeType_Dummy** out) override;
  int32_t GetNext(EntityListNodeType_Dummy* node, EntityListNodeType_Dummy** out) override;
  int32_t GetPrev(EntityListNodeType_Dummy* node, EntityListNodeType_Dummy** out) override;
  int32_t GetEntityAt(EntityListNodeType_Dummy* node, IEntity** out) override;
  int32_t GetEntityAtIdx(uint32_t index, IEntity** out) override;
  int32_t AddEntity(IEntity* entity, EntityListNodeType_Dummy** out) override;
  int32_t AddNewEntity(uint32_t typeCode, IEntity** out) override;
  int32_t CloneEntityAt(EntityListNodeType_Dummy* node, IEntity** out) override;
  // Frees every entity the list holds.
  ~IEntityListImp() override;

private:
  Contara::IPtrListImp entities_;
};

} // namespace Dumpex
