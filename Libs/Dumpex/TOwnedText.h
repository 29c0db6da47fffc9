// A text that may be absent, in its own heap copy, with the copy-out rule of the text entity.
#pragma once

#include <cstdint>
#include <memory>

#include "Toolra/TMakeAllocSafe.h"

namespace Dumpex {

// Copies `text` and its terminator into `buffer` and its length into `length`; either may be null,
// both null answer kInvalidArg.
int32_t CopyTextOut(const char* text, char* buffer, uint32_t* length);

class TOwnedText {
public:
  // CopyTextOut of the text (an empty string when absent).
  int32_t Get(char* buffer, uint32_t* length) const { return CopyTextOut(CStr(), buffer, length); }
  // Replaces the text by a copy of `text`, or makes it absent for null. kOutOfMemory, and
  // kInvalidArg for 2^32 - 1 characters or more, keep the old text.
  int32_t Set(const char* text);
  // The text, empty when absent.
  const char* CStr() const { return text_ ? text_.get() : ""; }

private:
  std::unique_ptr<char, Toolra::TFreeDeleter> text_;
};

} // namespace Dumpex
