// Small helpers the loader, the saver and the data source share.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Bookal {

// Runs the steps in order while each answers kOk; answers the first other answer.
template <class... Steps>
int32_t RunSteps(Steps&&... steps) {
  int32_t code = Fundal::kOk;
  ((code = code == Fundal::kOk ? steps() : code), ...);
  return code;
}

// Copies a text of at most room - 1 characters (a longer one is cut) and terminates it.
inline void CopyText(char* dst, size_t room, const char* text) {
  const size_t length = strnlen(text, room - 1);
  std::memcpy(dst, text, length);
  dst[length] = '\0';
}

// Hands out a held object with a reference added (null when none is held); kInvalidArg for a null out.
template <class T>
int32_t HandOut(const Fundal::TRefPtr<T>& held, T** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = held.get();
  if (*out != nullptr) (*out)->AddRef();
  return Fundal::kOk;
}

} // namespace Bookal
