// A COM stream adapter over an input file stream, for code that reads through any IStream. It is a
// plain COM object: count 1 after construction, deleted by its last Release, no class identifier. It
// holds no reference on its stream: the creator keeps the stream alive and open while the adapter is
// used, and frees it after the adapter. Adapters over one stream share its position.
#pragma once

#include "Com/IStream.h"

namespace Streamel {

class IFIOIStream;

class IFIOCOMIStream : public Com::IStream {
public:
  // A null stream makes every operation that needs it answer E_FAIL.
  explicit IFIOCOMIStream(IFIOIStream* stream);
  IFIOCOMIStream(const IFIOCOMIStream&) = delete;
  IFIOCOMIStream& operator=(const IFIOCOMIStream&) = delete;

  // Sets *out null (when given) and answers E_FAIL for every id, IUnknown and IStream included.
  Com::HRESULT QueryInterface(const Com::IID& iid, void** out) override;
  Com::ULONG AddRef() override;
  Com::ULONG Release() override;

  // A short read is S_OK with the count read; any failure of the stream is E_FAIL with a count of 0.
  Com::HRESULT Read(void* buf, Com::ULONG cb, Com::ULONG* read) override;
  // E_NOTIMPL.
  Com::HRESULT Write(const void* buf, Com::ULONG cb, Com::ULONG* written) override;
  // STREAM_SEEK_SET, _CUR and _END (end = the stream's size). E_FAIL for another origin, for a move or
  // target outside the stream's 32-bit positions (never cut to its low 32 bits), or when the stream
  // fails. *newPos (optional) gets the new position.
  Com::HRESULT Seek(int64_t move, Com::DWORD origin, uint64_t* newPos) override;
  // SetSize, CopyTo, Commit, Revert, LockRegion, UnlockRegion: E_NOTIMPL, arguments untouched.
  Com::HRESULT SetSize(uint64_t newSize) override;
  Com::HRESULT CopyTo(Com::IStream* target, uint64_t cb, uint64_t* read, uint64_t* written) override;
  Com::HRESULT Commit(Com::DWORD flags) override;
  Com::HRESULT Revert() override;
  Com::HRESULT LockRegion(uint64_t offset, uint64_t cb, Com::DWORD lockType) override;
  Com::HRESULT UnlockRegion(uint64_t offset, uint64_t cb, Com::DWORD lockType) override;
  // Fills the record: the file name in UTF-16 (STATFLAG_DEFAULT only; from CoTaskMemAlloc, freed by the
  // caller with CoTaskMemFree), type stream, size, the file's three times, mode read/deny-write, lock
  // exclusive. E_INVALIDARG for null; E_FAIL (record zeroed, no name) when the stream is closed;
  // E_OUTOFMEMORY when the name cannot be allocated.
  Com::HRESULT Stat(Com::STATSTG* stat, Com::DWORD flags) override;
  // A new input adapter over the same stream, count 1. E_INVALIDARG for null; E_OUTOFMEMORY (with
  // *out null) when it cannot be made.
  Com::HRESULT Clone(Com::IStream** out) override;

protected:
  virtual ~IFIOCOMIStream();
  IFIOIStream* Stream() const { return stream_; }
  // SeekAbs or SeekRel of the stream by `move` (32-bit range checked), then the new position.
  Com::HRESULT SeekFromStart(int64_t move, uint64_t* newPos);
  Com::HRESULT SeekFromCurrent(int64_t move, uint64_t* newPos);

private:
  Com::HRESULT ReportPos(uint64_t* newPos);

  IFIOIStream* stream_;
  int32_t refCount_ = 1;
};

} // namespace Streamel
