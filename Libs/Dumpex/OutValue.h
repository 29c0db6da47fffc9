// The answers of the plain getters and setters of the library.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Fundal/ResultCodes.h"

namespace Dumpex {

// kInvalidArg for a null out; otherwise *out = value and kOk.
template <class T>
int32_t OutValue(T* out, const std::type_identity_t<T>& value) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = value;
  return Fundal::kOk;
}

// The answer of every plain setter: stores the value, kOk.
template <class T>
int32_t StoreValue(T& field, const std::type_identity_t<T>& value) {
  field = value;
  return Fundal::kOk;
}

} // namespace Dumpex
