// The base interface of every object that crosses a library boundary.
//
// Reference counts follow the "implicit first holder" rule: a new object has count 0 and is held by
// whoever created or received it without an AddRef, and AddRef adds a further holder. Release
// destroys the object when the count is 0 and otherwise drops one; StdClassFree is the first
// holder's Release.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Fundal {

// A class identifier is the address of a class's ClassID constant (a pointer to its name text);
// identifiers are compared as addresses, never as text.
using ClassIdRef = const char* const*;

class IStdInterface {
public:
  virtual ~IStdInterface() = default;

  // Answers kNotImplemented with *out null: the system finds interfaces through CastTo.
  virtual int32_t QueryInterface(const GUID& iid, void** out) = 0;
  // Adds a holder; answers the new count.
  virtual uint32_t AddRef() = 0;
  // Count 0: destroys the object and answers 0. Otherwise drops one holder and answers the new count.
  virtual uint32_t Release() = 0;
  virtual uint32_t GetRefCount() = 0;
  // The interface pointer that the class named by `classId` answers for, or null when no class of the
  // object claims the identifier. Adds no reference.
  virtual void* CastTo(ClassIdRef classId) = 0;
  // kOk when `other` is the same object, kNo otherwise (also for null).
  virtual int32_t SameInterface(IStdInterface* other) = 0;
};

// The first holder's release: destroys an object nobody else holds. Null is accepted.
void StdClassFree(IStdInterface* object);

// Diagnostic for an object still alive after its last expected release; the caller goes on.
void ReportStdClassFreeFailed(IStdInterface* object);

// Typed CastTo: the interface `Imp` answers for its own ClassID, or null.
template <class Iface, class Imp = Iface>
Iface* CastTo(IStdInterface* object) {
  return object == nullptr ? nullptr : static_cast<Iface*>(object->CastTo(&Imp::ClassID));
}

} // namespace Fundal
