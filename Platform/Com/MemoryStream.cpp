/*
 * Keeps the stream as a byte vector, a position and a reference count. The position may lie past
 * the end: a read there gives nothing, and a write first grows the vector, which fills the gap
 * with zeros. Write and a growing SetSize share Reserve, which applies the size limit and turns
 * bad_alloc into a false answer, so that callers see result codes.
 */
#include "Com/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Com {

HRESULT MemoryStream::QueryInterface(const IID&, void** out) {
  if (out != nullptr) *out = nullptr;
  return E_FAIL;
}

ULONG MemoryStream::AddRef() { return ++refCount_; }

ULONG MemoryStream::Release() {
  // Kept in a local, because no member may be touched after the delete.
  const ULONG count = --refCount_;
  if (count == 0) delete this;
  return count;
}

HRESULT MemoryStream::Read(void* buf, ULONG cb, ULONG* read) {
  if (read != nullptr) *read = 0;
  if (buf == nullptr && cb > 0) return E_INVALIDARG;
  // Past the end the subtraction would wrap, so the position is compared first.
  const uint64_t available = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
  const ULONG n = static_cast<ULONG>(std::min<uint64_t>(cb, available));
  if (n > 0) std::memcpy(buf, bytes_.data() + pos_, n);
  pos_ += n;
  if (read != nullptr) *read = n;
  return S_OK;
}

HRESULT MemoryStream::Write(const void* buf, ULONG cb, ULONG* written) {
  if (written != nullptr) *written = 0;
  if (buf == nullptr && cb > 0) return E_INVALIDARG;
  if (cb == 0) return S_OK;
  // cb cannot exceed the limit, so the subtraction does not wrap. At limit - 1 one byte fits and
  // two are refused. Growing comes before the copy, so a refusal changes nothing.
  if (pos_ > kMaxMemoryStreamSize - cb || !Reserve(pos_ + cb)) return E_OUTOFMEMORY;
  std::memcpy(bytes_.data() + pos_, buf, cb);
  pos_ += cb;
  if (written != nullptr) *written = cb;
  return S_OK;
}

HRESULT MemoryStream::Seek(int64_t move, DWORD origin, uint64_t* newPos) {
  int64_t base;
  switch (origin) {
  case STREAM_SEEK_SET: base = 0; break;
  case STREAM_SEEK_CUR: base = static_cast<int64_t>(pos_); break;
  case STREAM_SEEK_END: base = static_cast<int64_t>(bytes_.size()); break;
  default: return E_INVALIDARG;
  }
  int64_t target;
  if (__builtin_add_overflow(base, move, &target) || target < 0) return E_INVALIDARG;
  pos_ = static_cast<uint64_t>(target);
  if (newPos != nullptr) *newPos = pos_;
  return S_OK;
}

HRESULT MemoryStream::SetSize(uint64_t newSize) {
  // Reserve never shrinks, so cutting resizes directly; that needs no new memory.
  if (newSize > bytes_.size()) return Reserve(newSize) ? S_OK : E_OUTOFMEMORY;
  bytes_.resize(static_cast<size_t>(newSize));
  return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) { return E_NOTIMPL; }
HRESULT MemoryStream::Commit(DWORD) { return S_OK; }
HRESULT MemoryStream::Revert() { return S_OK; }
HRESULT MemoryStream::LockRegion(uint64_t, uint64_t, DWORD) { return E_NOTIMPL; }
HRESULT MemoryStream::UnlockRegion(uint64_t, uint64_t, DWORD) { return E_NOTIMPL; }

HRESULT MemoryStream::Stat(STATSTG* stat, DWORD) {
  if (stat == nullptr) return E_INVALIDARG;
  *stat = STATSTG{};
  stat->type = STGTY_STREAM;
  stat->cbSize = bytes_.size();
  stat->grfMode = STGM_READWRITE;
  return S_OK;
}

HRESULT MemoryStream::Clone(IStream**) { return E_NOTIMPL; }

HRESULT MemoryStream::Assign(const void* bytes, size_t n) {
  if (bytes == nullptr && n > 0) return E_INVALIDARG;
  if (n > kMaxMemoryStreamSize) return E_OUTOFMEMORY;
  try {
    // Copying before the swap keeps the old contents if memory runs out, and lets the source lie
    // inside this stream's own block.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
    bytes_.swap(copy);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  pos_ = 0;
  return S_OK;
}

bool MemoryStream::Reserve(uint64_t size) {
  if (size > kMaxMemoryStreamSize) return false;
  // A write in the middle must keep the bytes after it.
  if (size <= bytes_.size()) return true;
  try {
    bytes_.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

} // namespace Com
