// The whole contents of a file, mapped read-only for the decoders (no copy).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Imaging {

class TFileBytes {
public:
  TFileBytes() = default;
  ~TFileBytes();
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;

  // Maps the regular file: kOk (an empty file maps nothing, with size 0), kFailed when it cannot be
  // opened or is no regular file, kOutOfMemory when no room is left to map it. Allocates nothing.
  int32_t Open(const char* fileName);
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

} // namespace Imaging
