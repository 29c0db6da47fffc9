// Size-prefixed records: a record that crosses a library boundary begins with an unsigned 32-bit
// field holding its own size in bytes. The producer writes that size before calling DSStructInit.
#pragma once

#include <cstdint>

namespace Fundal {

// Zeroes everything after the size word. A null record or a size below 4 is left alone.
void DSStructInit(void* record);

// Copies min(destination size, source size) bytes from source to destination and keeps the
// destination's size word. Either pointer null: nothing happens.
void DSStructCopy(void* destination, const void* source);

// The size word of a record (0 for null).
uint32_t DSStructSize(const void* record);

} // namespace Fundal
