// The fixed-room file name the streams and the text line filter keep: at most kMaxFileName - 1
// characters, refused (and the former name kept) when longer.
#pragma once

#include <cstdint>
#include <cstring>

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"

namespace Streamel {

class TFileName {
public:
  // kInvalidArg for null or a name of kMaxFileName characters or more; else kOk.
  int32_t Set(const char* name) {
    if (name == nullptr) return Fundal::kInvalidArg;
    const size_t length = strnlen(name, kMaxFileName);
    if (length >= kMaxFileName) return Fundal::kInvalidArg;
    std::memcpy(text_, name, length + 1);
    return Fundal::kOk;
  }
  // kInvalidArg when both are null; else copies the name to dst and/or its length to *len, kOk.
  template <class Length>
  int32_t Get(char* dst, Length* len) const {
    if (dst == nullptr && len == nullptr) return Fundal::kInvalidArg;
    const size_t length = std::strlen(text_);
    if (dst != nullptr) std::memcpy(dst, text_, length + 1);
    if (len != nullptr) *len = static_cast<Length>(length);
    return Fundal::kOk;
  }
  const char* c_str() const { return text_; }
  bool empty() const { return text_[0] == '\0'; }

private:
  char text_[kMaxFileName] = {};
};

} // namespace Streamel
