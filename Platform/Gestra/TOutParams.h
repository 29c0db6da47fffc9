// The two shapes of an out-parameter answer shared by the tool classes: a value copied out, and an
// object handed out with a reference added. Both answer kInvalidArg for a null out-pointer.
#pragma once

#include "Fundal/ResultCodes.h"

#include <cstdint>

namespace Gestra {

template <class T>
int32_t CopyOut(const T& value, T* out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = value;
  return Fundal::kOk;
}

// *out gets the object (null allowed) with a reference added for the caller.
template <class T>
int32_t HandOut(T* object, T** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = object;
  if (object != nullptr) object->AddRef();
  return Fundal::kOk;
}

}  // namespace Gestra
