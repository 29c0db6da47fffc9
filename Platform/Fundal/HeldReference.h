// The two shapes of a counted link an object keeps to another: handing the held object out with a
// reference added, and replacing it (a reference on the new one, the old one's dropped).
#pragma once

#include <cstdint>
#include <utility>

#include "Fundal/ResultCodes.h"

namespace Fundal {

// *out = held, with a reference added when not null. kInvalidArg for a null out.
template <class T>
int32_t HandOutHeld(T* held, T** out) {
  if (out == nullptr) return kInvalidArg;
  *out = held;
  if (held != nullptr) held->AddRef();
  return kOk;
}

// Makes `slot` hold `object` (may be null): a reference on it first, then the old one dropped, so
// replacing an object by itself keeps it alive; the slot is updated before the old object's release
// can call back into its holder. Answers kOk.
template <class T>
int32_t ReplaceHeld(T*& slot, T* object) {
  if (object != nullptr) object->AddRef();
  T* old = std::exchange(slot, object);
  if (old != nullptr) old->Release();
  return kOk;
}

} // namespace Fundal
