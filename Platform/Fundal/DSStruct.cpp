/*
 * Clears and copies records within the size word each one carries at its start, so both operations
 * need that word written beforehand.
 */
#include "Fundal/DSStruct.h"

#include <algorithm>
#include <cstring>

namespace Fundal {

uint32_t DSStructSize(const void* record) {
  uint32_t size = 0;
  if (record != nullptr) std::memcpy(&size, record, sizeof size);
  return size;
}

void DSStructInit(void* record) {
  const uint32_t size = DSStructSize(record);
  if (size <= sizeof(uint32_t)) return;
  std::memset(static_cast<char*>(record) + sizeof(uint32_t), 0, size - sizeof(uint32_t));
}

void DSStructCopy(void* destination, const void* source) {
  if (destination == nullptr || source == nullptr) return;
  // The smaller size bounds both the read and the write: with a 16-byte destination and a 24-byte
  // source, bytes 4 to 15 are copied.
  const uint32_t n = std::min(DSStructSize(destination), DSStructSize(source));
  if (n <= sizeof(uint32_t)) return;
  std::memmove(static_cast<char*>(destination) + sizeof(uint32_t),
               static_cast<const char*>(source) + sizeof(uint32_t), n - sizeof(uint32_t));
}

} // namespace Fundal
