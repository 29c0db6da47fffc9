// The two shapes of a counted link an object keeps to another: handing the held object out with a
// reference added, and replacing it (a reference on the new one, the old one's dropped).
#pragma once

#include <cstdint>
#include <utility>

#include "Fundal/ResultCodes.h"

namespace Ordonna {

// *out = held, with a reference added when not null. kInvalidArg for a null out.
template <class T>
int32_t HandOutHeld(T* held, T** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = held;
  if (held != nullptr) held->AddRef();
  return Fundal::kOk;
}

// Makes `slot` hold `object` (may be null): a reference on it first, then the old one dropped, so
// replacing an object by itself keeps it alive.
template <class T>
void ReplaceHeld(T*& slot, T* object) {
  if (object != nullptr) object->AddRef();
  T* old = std::exchange(slot, object);
  if (old != nullptr) old->Release();
}

} // namespace Ordonna
