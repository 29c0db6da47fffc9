/*
 * Implements the entity list over a pointer list that stores each entity as an untyped pointer.
 * Walking calls go straight through with the node type converted, while lookups add a reference
 * for the caller. The list holds one reference per stored entity, taken in AddEntity and given up
 * through the clear procedure FreeEntity. New entities pass through AddEntity too, so the handle
 * is set in one place.
 */
#include "Dumpex/IEntityListImp.h"

#include "Dumpex/EntityFactory.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"

namespace Dumpex {

using Fundal::kInvalidArg;
using Fundal::kOk;

namespace {

// Entity list nodes are the pointer list's nodes under an opaque name of their own.
Contara::TPtrListNodeType_Dummy* ToPtrNode(EntityListNodeType_Dummy* node) {
  // Only the pointer type changes; the opaque node is never dereferenced here.
  return reinterpret_cast<Contara::TPtrListNodeType_Dummy*>(node);
}

EntityListNodeType_Dummy* ToEntityNode(Contara::TPtrListNodeType_Dummy* node) {
  return reinterpret_cast<EntityListNodeType_Dummy*>(node);
}

Contara::TPtrListNodeType_Dummy** ToPtrNodeOut(EntityListNodeType_Dummy** out) {
  // Lets the pointer list write its node directly into the caller's variable.
  return reinterpret_cast<Contara::TPtrListNodeType_Dummy**>(out);
}

void FreeEntity(void* entity, Contara::TPtrListNodeType_Dummy*, void*) {
  // AddEntity stores an IEntity pointer as void*, so it must be cast back to exactly IEntity; with
  // virtual bases, another class's pointer could hold a different address.
  Fundal::StdClassFree(static_cast<IEntity*>(entity));
}

// Hands out what a pointer-list lookup found, with a reference added; null when it failed.
int32_t HandOut(int32_t code, void* stored, IEntity** out) {
  *out = code == kOk ? static_cast<IEntity*>(stored) : nullptr;
  // The caller must release this reference.
  if (*out != nullptr) (*out)->AddRef();
  return code;
}

} // namespace

const char* const IEntityListImp::ClassID = "IEntityList";

// Registered before anything can be stored, so no entity is ever held without a way to free it.
IEntityListImp::IEntityListImp() { entities_.SetClearProc(FreeEntity, nullptr); }

IEntityListImp::~IEntityListImp() = default;

void* IEntityListImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntityList*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Walking ----------------------------------------------------------------

int32_t IEntityListImp::IsEmpty() { return entities_.IsEmpty(); }

int32_t IEntityListImp::GetCount(uint32_t* out) { return entities_.GetCount(out); }

int32_t IEntityListImp::GetFirst(EntityListNodeType_Dummy** out) {
  return entities_.GetFirst(ToPtrNodeOut(out));
}

int32_t IEntityListImp::GetLast(EntityListNodeType_Dummy** out) {
  return entities_.GetLast(ToPtrNodeOut(out));
}

int32_t IEntityListImp::GetNext(EntityListNodeType_Dummy* node, EntityListNodeType_Dummy** out) {
  return entities_.GetNext(ToPtrNode(node), ToPtrNodeOut(out));
}

int32_t IEntityListImp::GetPrev(EntityListNodeType_Dummy* node, EntityListNodeType_Dummy** out) {
  return entities_.GetPrev(ToPtrNode(node), ToPtrNodeOut(out));
}

// -- Entities -----------------------------------------------------------------

int32_t IEntityListImp::GetEntityAt(EntityListNodeType_Dummy* node, IEntity** out) {
  if (out == nullptr) return kInvalidArg;
  void* stored = nullptr;
  const int32_t code = entities_.GetDataEx(ToPtrNode(node), &stored);
  return HandOut(code, stored, out);
}

int32_t IEntityListImp::GetEntityAtIdx(uint32_t index, IEntity** out) {
  if (out == nullptr) return kInvalidArg;
  void* stored = nullptr;
  const int32_t code = entities_.GetData(index, &stored);
  return HandOut(code, stored, out);
}

int32_t IEntityListImp::AddEntity(IEntity* entity, EntityListNodeType_Dummy** out) {
  if (entity == nullptr) return kInvalidArg;
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  // Appending comes first because it can fail; until it succeeds, neither the reference count nor
  // the handle has been touched.
  const int32_t code = entities_.Append(entity, &node);
  if (code != kOk) return code;
  entity->AddRef();
  // An entity keeps a single handle, so adding it to another list replaces the earlier node.
  entity->SetHandle(ToEntityNode(node));
  if (out != nullptr) *out = ToEntityNode(node);
  return kOk;
}

int32_t IEntityListImp::AddNewEntity(uint32_t typeCode, IEntity** out) {
  if (out != nullptr) *out = nullptr;
  IEntity* made = nullptr;
  if (const int32_t code = NewEntityByType(typeCode, &made); code != kOk) return code;
  // Frees the new entity if appending fails.
  Fundal::TOwnedPtr<IEntity> entity(made);
  if (const int32_t code = AddEntity(entity.get(), nullptr); code != kOk) return code;
  // A fresh entity starts with its maker's reference, AddEntity makes it two, and this Release
  // brings it back to one.
  entity.release()->Release(); // the list alone holds it now
  if (out != nullptr) *out = made;
  return kOk;
}

int32_t IEntityListImp::CloneEntityAt(EntityListNodeType_Dummy* node, IEntity** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  IEntity* entity = nullptr;
  if (const int32_t code = GetEntityAt(node, &entity); code != kOk) return code;
  // Takes over the reference GetEntityAt added and drops it on return, whether or not Clone
  // succeeds.
  const auto held = Fundal::TRefPtr<IEntity>::Adopt(entity);
  return entity->Clone(out);
}

} // namespace Dumpex
