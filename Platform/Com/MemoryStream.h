// A COM stream over a growable block of memory: reads, writes, seeks from any origin, SetSize and
// Stat. Writing past the end grows the block (a gap reads as zeros); the block is limited to
// kMaxMemoryStreamSize bytes. Made with `new (std::nothrow) MemoryStream`, count 1; the last Release
// deletes it. CopyTo, LockRegion, UnlockRegion and Clone answer E_NOTIMPL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Com/IStream.h"

namespace Com {

inline constexpr uint64_t kMaxMemoryStreamSize = 0xFFFFFFFFu;

class MemoryStream final : public IStream {
public:
  MemoryStream() = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  // Sets *out null and answers E_FAIL: callers use the pointer they were given.
  HRESULT QueryInterface(const IID& iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // E_INVALIDARG for a null buf with cb > 0; past the end a read gives 0 bytes and S_OK.
  HRESULT Read(void* buf, ULONG cb, ULONG* read) override;
  // E_INVALIDARG for a null buf with cb > 0; E_OUTOFMEMORY (nothing written) when the block cannot
  // grow or would pass kMaxMemoryStreamSize.
  HRESULT Write(const void* buf, ULONG cb, ULONG* written) override;
  // E_INVALIDARG for an unknown origin or a target below 0 or past INT64_MAX (the position stays).
  HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPos) override;
  // Cuts or zero-extends the block; the position stays. E_OUTOFMEMORY as for Write.
  HRESULT SetSize(uint64_t newSize) override;
  HRESULT CopyTo(IStream* target, uint64_t cb, uint64_t* read, uint64_t* written) override;
  // Nothing to commit or revert: S_OK.
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(uint64_t offset, uint64_t cb, DWORD lockType) override;
  HRESULT UnlockRegion(uint64_t offset, uint64_t cb, DWORD lockType) override;
  // Type stream, the size, mode read-write, no name, zero times. E_INVALIDARG for null.
  HRESULT Stat(STATSTG* stat, DWORD flags) override;
  HRESULT Clone(IStream** out) override;

  // Replaces the contents with a copy of n bytes and moves to position 0. E_INVALIDARG for a null
  // `bytes` with n > 0; E_OUTOFMEMORY leaves the stream as it was.
  HRESULT Assign(const void* bytes, size_t n);
  // The contents (valid until the next write, SetSize or Assign).
  const uint8_t* Data() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }

private:
  ~MemoryStream() = default;
  // Makes the block at least `size` bytes long; false when it cannot.
  bool Reserve(uint64_t size);

  std::vector<uint8_t> bytes_;
  uint64_t pos_ = 0;
  ULONG refCount_ = 1;
};

} // namespace Com
