// The COM stream interface with its records and constants, in the standard slot order (IUnknown's
// three, then Read, Write, Seek, SetSize, CopyTo, Commit, Revert, LockRegion, UnlockRegion, Stat,
// Clone). Positions and sizes are 64-bit.
#pragma once

#include <cstdint>

#include "Com/ComBase.h"
#include "Win32/Win32Types.h"

namespace Com {

// Seek origins.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

// Stat flags: STATFLAG_DEFAULT fills the name, STATFLAG_NONAME leaves it null.
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;

inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STGM_READ = 0x00;
inline constexpr DWORD STGM_READWRITE = 0x02;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x20;
inline constexpr DWORD LOCK_EXCLUSIVE = 2;

struct STATSTG {
  char16_t* pwcsName; // zero-terminated UTF-16 from CoTaskMemAlloc; the caller frees it with CoTaskMemFree
  DWORD type;
  uint64_t cbSize;
  Win32::FILETIME mtime;
  Win32::FILETIME ctime;
  Win32::FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  IID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

class IStream : public IUnknown {
public:
  // Reads up to cb bytes; *read (optional) gets the count. Fewer bytes only at the end.
  virtual HRESULT Read(void* buf, ULONG cb, ULONG* read) = 0;
  virtual HRESULT Write(const void* buf, ULONG cb, ULONG* written) = 0;
  // Moves by `move` from the origin (STREAM_SEEK_*); *newPos (optional) gets the new position.
  virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPos) = 0;
  virtual HRESULT SetSize(uint64_t newSize) = 0;
  virtual HRESULT CopyTo(IStream* target, uint64_t cb, uint64_t* read, uint64_t* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(uint64_t offset, uint64_t cb, DWORD lockType) = 0;
  virtual HRESULT UnlockRegion(uint64_t offset, uint64_t cb, DWORD lockType) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  // A new stream over the same data; its one reference belongs to the caller.
  virtual HRESULT Clone(IStream** out) = 0;

protected:
  ~IStream() = default;
};

} // namespace Com
