// A file name kept in a fixed room of Room bytes: at most Room - 1 characters, refused (and the former
// name kept) when longer, never cut.
#pragma once

#include <cstdint>
#include <cstring>

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"

namespace Streamel {

template <uint32_t Room>
class TFileNameIn {
public:
  // kInvalidArg for null or a name of Room characters or more; else kOk.
  int32_t Set(const char* name) {
    if (name == nullptr) return Fundal::kInvalidArg;
    const size_t length = strnlen(name, Room);
    if (length >= Room) return Fundal::kInvalidArg;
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
  char text_[Room] = {};
};

// The name of interfaces whose callers hand in buffers of 260 bytes.
using TFileName = TFileNameIn<260>;
// The name a stream or the text line filter keeps: any path the system takes.
using TPathName = TFileNameIn<kMaxFileName>;

} // namespace Streamel
