#include "Dumpex/TOwnedText.h"

#include "Fundal/ResultCodes.h"

#include <cstring>

namespace Dumpex {

int32_t CopyTextOut(const char* text, char* buffer, uint32_t* length) {
  if (buffer == nullptr && length == nullptr) return Fundal::kInvalidArg;
  const size_t size = std::strlen(text);
  if (buffer != nullptr) std::memcpy(buffer, text, size + 1);
  if (length != nullptr) *length = static_cast<uint32_t>(size);
  return Fundal::kOk;
}

int32_t TOwnedText::Set(const char* text) {
  if (text == nullptr) {
    text_.reset();
    return Fundal::kOk;
  }
  const size_t size = std::strlen(text) + 1;
  // Lengths are handed out in 32 bits; a longer text would make callers size their buffers short.
  if (size > 0xFFFFFFFFu) return Fundal::kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  auto* copy = static_cast<char*>(Toolra::AllocNoThrow(size));
  if (copy == nullptr) return Fundal::kOutOfMemory;
  std::memcpy(copy, text, size);
  text_.reset(copy); // after the copy: `text` may point into the old text
  return Fundal::kOk;
}

} // namespace Dumpex
