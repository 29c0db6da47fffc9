/*
 * Implements what entity kinds share: a type code, a handle naming the entity's node in a list,
 * plain attributes and an optional sub-entity list. AcceptSubEntities makes that list on demand,
 * and a null list pointer means the entity takes no sub-entities. Clone makes a new object from
 * the type code, copies the attributes, then has CloneSubEntitiesInto clone the children through
 * the list, which calls Clone on each child in turn.
 */
#include "Dumpex/IEntityImp.h"

#include "Dumpex/EntityFactory.h"
#include "Dumpex/IEntityListImp.h"
#include "Dumpex/OutValue.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Dumpex {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// CastTo compares the address of this variable, not its text, so each class needs its own
// definition.
const char* const IEntityImp::ClassID = "IEntity";

IEntityImp::IEntityImp() : IEntityImp(0) {}

IEntityImp::IEntityImp(uint32_t type) : type_(type) {}

// The owner link set by AcceptSubEntities is cleared first, so that the list does not point at an
// entity being destroyed while it is freed.
IEntityImp::~IEntityImp() {
  if (subEntities_ != nullptr) {
    subEntities_->SetOwner(nullptr);
    Fundal::StdClassFree(subEntities_);
  }
}

void* IEntityImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntity*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Identity and copies ----------------------------------------------------

int32_t IEntityImp::GetTypeID(uint32_t* out) { return OutValue(out, type_); }

// The handle is not copied, because the clone is in no list yet.
int32_t IEntityImp::Clone(IEntity** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  IEntityImp* made = nullptr;
  if (const int32_t code = NewEntityImpByType(type_, &made); code != kOk) return code;
  // Owns the new entity until release(), so a failure while cloning the children frees the
  // half-built clone and leaves *out null.
  Fundal::TOwnedPtr<IEntityImp> clone(made);
  clone->SetColor(color_);
  clone->SetLineType(lineType_);
  clone->SetLineWidth(lineWidth_);
  clone->SetFillStyle(fillStyle_);
  clone->SetLayer(layer_);
  if (subEntities_ != nullptr) {
    if (const int32_t code = CloneSubEntitiesInto(*clone); code != kOk) return code;
  }
  *out = clone.release();
  return kOk;
}

int32_t IEntityImp::CloneSubEntitiesInto(IEntityImp& clone) {
  // Does nothing when the clone's constructor has already made its list, as a polygon's does.
  if (const int32_t code = clone.AcceptSubEntities(); code != kOk) return code;
  IEntityList* list = clone.subEntities_;
  EntityListNodeType_Dummy* node = nullptr;
  int32_t code = subEntities_->GetFirst(&node);
  while (code == kOk && node != nullptr) {
    IEntity* made = nullptr;
    code = subEntities_->CloneEntityAt(node, &made);
    if (code != kOk) break;
    Fundal::TOwnedPtr<IEntity> subClone(made);
    code = list->AddEntity(subClone.get(), nullptr);
    if (code != kOk) break;
    // AddEntity added the list's own reference, so the maker's is dropped here. Had AddEntity
    // failed, subClone would still own the entity and free it.
    subClone.release()->Release(); // the new list alone holds it now
    // After the last child the node becomes null with kOk, which ends the loop with success.
    code = subEntities_->GetNext(node, &node);
  }
  return code;
}

int32_t IEntityImp::GetHandle(EntityListNodeType_Dummy** out) { return OutValue(out, handle_); }

int32_t IEntityImp::SetHandle(EntityListNodeType_Dummy* node) { return StoreValue(handle_, node); }

// -- Sub-entities -------------------------------------------------------------

int32_t IEntityImp::AcceptsSubEntities() { return subEntities_ != nullptr ? kOk : kNo; }

// The base refuses every type code, even when a list exists; a kind with children overrides this.
int32_t IEntityImp::AcceptsThisSubEntity(uint32_t) { return kNo; }

int32_t IEntityImp::HasSubEntities() {
  // IsEmpty answers a result code, not a truth value, so it has to be compared with kNo.
  return subEntities_ != nullptr && subEntities_->IsEmpty() == kNo ? kOk : kNo;
}

int32_t IEntityImp::GetSubEntities(IEntityList** out) {
  if (out == nullptr) return kInvalidArg;
  // The caller gets a reference of its own to release. Without a list the answer is still kOk with
  // *out null, so callers must test the pointer too.
  if (subEntities_ != nullptr) subEntities_->AddRef();
  *out = subEntities_;
  return kOk;
}

int32_t IEntityImp::AcceptSubEntities() {
  if (subEntities_ != nullptr) return kOk;
  Toolra::TMakeAllocSafe guard;
  subEntities_ = Toolra::NewNoThrow<IEntityListImp>();
  if (subEntities_ == nullptr) return kOutOfMemory;
  subEntities_->SetOwner(this);
  return kOk;
}

// -- Shared attributes --------------------------------------------------------

int32_t IEntityImp::GetColor(uint32_t* out) { return OutValue(out, color_); }

int32_t IEntityImp::SetColor(uint32_t value) { return StoreValue(color_, value); }

int32_t IEntityImp::GetLineType(uint32_t* out) { return OutValue(out, lineType_); }

int32_t IEntityImp::SetLineType(uint32_t value) { return StoreValue(lineType_, value); }

int32_t IEntityImp::GetLineWidth(uint32_t* out) { return OutValue(out, lineWidth_); }

int32_t IEntityImp::SetLineWidth(uint32_t value) { return StoreValue(lineWidth_, value); }

int32_t IEntityImp::GetFillStyle(uint32_t* out) { return OutValue(out, fillStyle_); }

int32_t IEntityImp::SetFillStyle(uint32_t value) { return StoreValue(fillStyle_, value); }

int32_t IEntityImp::GetLayer(uint32_t* out) { return OutValue(out, layer_); }

int32_t IEntityImp::SetLayer(uint32_t value) { return StoreValue(layer_, value); }

int32_t IEntityImp::CloneEntityData(EntityData* out) {
  // The values follow the field order of EntityData, so a field added there needs its value at the
  // same position here.
  return OutValue(out,
                  EntityData{type_, nullptr, nullptr, color_, lineType_, lineWidth_, fillStyle_, layer_});
}

} // namespace Dumpex
