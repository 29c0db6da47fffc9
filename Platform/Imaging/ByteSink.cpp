#include "Imaging/ByteSink.h"

#include "Win32/TReplacingFile.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

namespace Imaging {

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
