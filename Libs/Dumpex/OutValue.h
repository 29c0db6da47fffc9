// The answer of every plain getter of the library.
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

} // namespace Dumpex
