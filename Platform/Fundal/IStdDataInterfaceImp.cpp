/*
 * Keeps a modified flag per data object and carries a set flag up the chain of owner links, one
 * ChildHasBeenModified call per level.
 */
#include "Fundal/IStdDataInterfaceImp.h"

#include "Fundal/ResultCodes.h"

namespace Fundal {

const char* const IStdDataInterfaceImp::ClassID = "IStdDataInterfaceImp";

void* IStdDataInterfaceImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IStdDataInterface*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IStdDataInterfaceImp::CheckModified() { return modified_ ? kOk : kNo; }

int32_t IStdDataInterfaceImp::SetModified(int32_t modified) {
  modified_ = modified != 0;
  // Clearing stays local; the owners keep their flags. Setting reports upward even when the flag
  // was already set, so the owner links must never form a cycle, or this would recurse without
  // end.
  if (modified_ && owner_ != nullptr) owner_->ChildHasBeenModified(this);
  return kOk;
}

IStdDataInterface* IStdDataInterfaceImp::GetOwner() { return owner_; }

int32_t IStdDataInterfaceImp::SetOwner(IStdDataInterface* owner) {
  owner_ = owner;
  return kOk;
}

int32_t IStdDataInterfaceImp::ChildHasBeenModified(IStdDataInterface*) { return SetModified(1); }

int32_t IStdDataInterfaceImp::ReleasingChild(IStdDataInterface*) { return kOk; }

} // namespace Fundal
