// Little-endian field access for file formats: every format is read and written field by field with
// explicit widths, never by copying a C++ struct.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Fundal {

static_assert(std::endian::native == std::endian::little, "the file formats assume a little-endian host");

// Reads a T stored little-endian at `bytes` (any alignment).
template <class T>
  requires std::is_arithmetic_v<T>
T GetLE(const void* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Stores `value` little-endian at `bytes` (any alignment).
template <class T>
  requires std::is_arithmetic_v<T>
void PutLE(void* bytes, T value) {
  std::memcpy(bytes, &value, sizeof value);
}

} // namespace Fundal
