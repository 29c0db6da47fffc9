#include "Imaging/ByteSink.h"

#include "Win32/TReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include <unistd.h>

namespace Imaging {

bool TByteSink::WriteAt(uint64_t, const void*, size_t) { return false; }

bool TMemorySink::Write(const void* data, size_t size) {
  try {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

struct TFileSink::TImpl {
  Win32::TReplacingFile file;
  bool failed = false;
};

TFileSink::TFileSink() : impl_(new (std::nothrow) TImpl) {}

TFileSink::~TFileSink() { delete impl_; }

bool TFileSink::Open(const char* fileName) { return impl_ != nullptr && fileName != nullptr && impl_->file.Open(fileName); }

bool TFileSink::Write(const void* data, size_t size) {
  if (impl_ == nullptr || impl_->failed) return false;
  impl_->failed = !impl_->file.Write(std::string_view(static_cast<const char*>(data), size));
  return !impl_->failed;
}

bool TFileSink::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (impl_ == nullptr || impl_->failed) return false;
  const auto* p = static_cast<const char*>(data);
  while (size > 0 && !impl_->failed) {
    const ssize_t n = ::pwrite(impl_->file.Handle(), p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    impl_->failed = n <= 0;
    if (n > 0) p += n, size -= static_cast<size_t>(n), offset += static_cast<uint64_t>(n);
  }
  return !impl_->failed;
}

bool TFileSink::Commit() { return impl_ != nullptr && !impl_->failed && impl_->file.Commit(); }

} // namespace Imaging

namespace Imaging {

bool TFixedSink::Write(const void* data, size_t size) {
  if (size > size_ - used_) return false;
  std::memcpy(block_ + used_, data, size);
  used_ += size;
  return true;
}

} // namespace Imaging
