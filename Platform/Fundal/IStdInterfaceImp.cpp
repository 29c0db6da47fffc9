/*
 * Supplies lifetime and identity: Release ends an object through its counter, and CastTo yields
 * the address that SameInterface compares.
 */
#include "Fundal/IStdInterfaceImp.h"

#include "Fundal/ResultCodes.h"

#include <cstdio>

namespace Fundal {

const char* const IStdInterfaceImp::ClassID = "IStdInterfaceImp";

int32_t IStdInterfaceImp::QueryInterface(const GUID&, void** out) {
  if (out != nullptr) *out = nullptr;
  return kNotImplemented;
}

uint32_t IStdInterfaceImp::AddRef() { return ++refCount_; }

uint32_t IStdInterfaceImp::Release() {
  // After one AddRef the count is 1: the first Release brings it to 0 and the object lives on, the
  // second finds 0 and deletes it. Testing before decrementing keeps the unsigned count from
  // wrapping.
  if (refCount_ == 0) {
    delete this;
    return 0;
  }
  return --refCount_;
}

uint32_t IStdInterfaceImp::GetRefCount() { return refCount_; }

void* IStdInterfaceImp::CastTo(ClassIdRef classId) {
  return classId == &ClassID ? static_cast<IStdInterface*>(this) : nullptr;
}

int32_t IStdInterfaceImp::SameInterface(IStdInterface* other) {
  if (other == nullptr) return kNo;
  // Both sides are asked for the same identifier, so pointers to different subobjects of one
  // object still compare equal.
  return other->CastTo(&ClassID) == CastTo(&ClassID) ? kOk : kNo;
}

void StdClassFree(IStdInterface* object) {
  if (object != nullptr) object->Release();
}

void ReportStdClassFreeFailed(IStdInterface* object) {
  std::fprintf(stderr, "StdClassFree: object %p still alive with %u references\n",
               static_cast<void*>(object), object != nullptr ? object->GetRefCount() : 0u);
}

} // namespace Fundal
