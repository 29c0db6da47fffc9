/*
 * Presents an IFIOIStream as a read-only COM IStream. Reads and seeks are forwarded to the wrapped
 * stream, whose codes collapse to S_OK or E_FAIL, and the 64-bit COM offsets are range-checked
 * before they are narrowed to its 32-bit ones. All three seek origins end in ReportPos, which asks
 * the stream where it now stands. Stat joins size, file times and a name converted from UTF-8 to
 * UTF-16; writing, resizing, copying and locking answer E_NOTIMPL.
 */
#include "Streamel/IFIOCOMIStream.h"

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Win32/Win32File.h"

#include <limits>
#include <string_view>

namespace Streamel {

using namespace Com;

namespace {

constexpr int64_t kLastPosition = 0xFFFFFFFF;
constexpr char16_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i], advancing i; a malformed sequence yields U+FFFD for its first
// byte. File names are UTF-8 on Linux, where the original system had its ANSI code page.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  // i passes the lead byte at once, so each return of U+FFFD below consumes exactly one byte and
  // decoding resumes at the next.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  // Leads 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and
  // those from 0xF5 lie beyond U+10FFFF; all get -1.
  const int extra = lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (extra < 0 || i + extra > text.size()) return kReplacement;
  // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three further bytes. For
  // E2 82 AC it leaves 2, then the loop makes 0x82 and 0x20AC.
  char32_t cp = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (next & 0x3F);
  }
  // The smallest value each length may carry. E0 80 80 decodes to 0, below 0x800, and is refused
  // as overlong; surrogates are refused as well.
  const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  i += extra;
  return cp;
}

// Appends cp in UTF-16 at out (when given); answers the units it takes.
size_t PutUtf16(char32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    if (out != nullptr) out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  if (out != nullptr) {
    // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits give D83D and the lower ten
    // DE00.
    out[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
  return 2;
}

// The UTF-16 copy of a UTF-8 text, zero-terminated, in task-allocator memory; null when out of memory.
char16_t* ToTaskUtf16(std::string_view text) {
  // The first pass only counts units. Both passes must decode alike, or the second would overrun
  // the block sized by the first.
  size_t units = 0;
  for (size_t i = 0; i < text.size();) units += PutUtf16(DecodeUtf8(text, i), nullptr);
  auto* out = static_cast<char16_t*>(CoTaskMemAlloc((units + 1) * sizeof(char16_t)));
  if (out == nullptr) return nullptr;
  size_t at = 0;
  for (size_t i = 0; i < text.size();) at += PutUtf16(DecodeUtf8(text, i), out + at);
  out[at] = 0;
  return out;
}

} // namespace

IFIOCOMIStream::IFIOCOMIStream(IFIOIStream* stream) : stream_(stream) {}
IFIOCOMIStream::~IFIOCOMIStream() = default;

HRESULT IFIOCOMIStream::QueryInterface(const IID&, void** out) {
  if (out != nullptr) *out = nullptr;
  return E_FAIL;
}

ULONG IFIOCOMIStream::AddRef() { return static_cast<ULONG>(++refCount_); }

ULONG IFIOCOMIStream::Release() {
  // Kept in a local because refCount_ is gone once the object deletes itself.
  const int32_t count = --refCount_;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT IFIOCOMIStream::Read(void* buf, ULONG cb, ULONG* read) {
  uint32_t count = 0;
  const bool ok = stream_ != nullptr && stream_->Read(buf, cb, &count) == Fundal::kOk;
  if (read != nullptr) *read = ok ? count : 0;
  return ok ? S_OK : E_FAIL;
}

HRESULT IFIOCOMIStream::Write(const void*, ULONG, ULONG*) { return E_NOTIMPL; }

HRESULT IFIOCOMIStream::Seek(int64_t move, DWORD origin, uint64_t* newPos) {
  if (stream_ == nullptr) return E_FAIL;
  switch (origin) {
  case STREAM_SEEK_SET: return SeekFromStart(move, newPos);
  case STREAM_SEEK_CUR: return SeekFromCurrent(move, newPos);
  case STREAM_SEEK_END: {
    uint32_t size = 0;
    if (stream_->GetSize(&size) != Fundal::kOk) return E_FAIL;
    // Bounding the move keeps the sum below from overflowing 64 bits; SeekFromStart then judges
    // the result. With size 100, a move of -10 goes to 90 and one of -101 fails.
    if (move > kLastPosition || move < -kLastPosition) return E_FAIL;
    return SeekFromStart(int64_t{size} + move, newPos);
  }
  default: return E_FAIL;
  }
}

HRESULT IFIOCOMIStream::SeekFromStart(int64_t move, uint64_t* newPos) {
  // Checked before the cast, which would turn 0x100000000 into position 0.
  if (move < 0 || move > kLastPosition) return E_FAIL;
  if (stream_->SeekAbs(static_cast<uint32_t>(move)) != Fundal::kOk) return E_FAIL;
  return ReportPos(newPos);
}

HRESULT IFIOCOMIStream::SeekFromCurrent(int64_t move, uint64_t* newPos) {
  if (move < std::numeric_limits<int32_t>::min() || move > std::numeric_limits<int32_t>::max()) return E_FAIL;
  if (stream_->SeekRel(static_cast<int32_t>(move)) != Fundal::kOk) return E_FAIL;
  return ReportPos(newPos);
}

// Runs after the move is made, so a failure here returns E_FAIL with the stream already at its new
// position.
HRESULT IFIOCOMIStream::ReportPos(uint64_t* newPos) {
  if (newPos == nullptr) return S_OK;
  uint32_t pos = 0;
  if (stream_->GetPos(&pos) != Fundal::kOk) return E_FAIL;
  *newPos = pos;
  return S_OK;
}

HRESULT IFIOCOMIStream::SetSize(uint64_t) { return E_NOTIMPL; }
HRESULT IFIOCOMIStream::CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) { return E_NOTIMPL; }
HRESULT IFIOCOMIStream::Commit(DWORD) { return E_NOTIMPL; }
HRESULT IFIOCOMIStream::Revert() { return E_NOTIMPL; }
HRESULT IFIOCOMIStream::LockRegion(uint64_t, uint64_t, DWORD) { return E_NOTIMPL; }
HRESULT IFIOCOMIStream::UnlockRegion(uint64_t, uint64_t, DWORD) { return E_NOTIMPL; }

HRESULT IFIOCOMIStream::Stat(STATSTG* stat, DWORD flags) {
  if (stat == nullptr) return E_INVALIDARG;
  *stat = STATSTG{};
  uint32_t size = 0;
  Win32::HANDLE handle = Win32::INVALID_HANDLE_VALUE;
  // The order matters: the handle must be fetched before GetFileTime uses it, and the null test
  // comes before both. Any failure clears *stat again, so no partly filled times remain.
  if (stream_ == nullptr || stream_->GetSize(&size) != Fundal::kOk || stream_->GetOSHandle(&handle) != Fundal::kOk ||
      !Win32::GetFileTime(handle, &stat->ctime, &stat->atime, &stat->mtime)) {
    *stat = STATSTG{};
    return E_FAIL;
  }
  stat->type = STGTY_STREAM;
  stat->cbSize = size;
  stat->grfMode = STGM_READ | STGM_SHARE_DENY_WRITE;
  stat->grfLocksSupported = LOCK_EXCLUSIVE;
  // Only STATFLAG_DEFAULT asks for the name; otherwise pwcsName stays null. By COM convention the
  // caller frees the name with CoTaskMemFree.
  if (flags == STATFLAG_DEFAULT) {
    char name[kMaxFileName] = {};
    stream_->GetFileName(name, nullptr);
    stat->pwcsName = ToTaskUtf16(name);
    // The other fields stay filled when only the name could not be allocated.
    if (stat->pwcsName == nullptr) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT IFIOCOMIStream::Clone(IStream** out) {
  if (out == nullptr) return E_INVALIDARG;
  Toolra::TMakeAllocSafe guard;
  *out = Toolra::NewNoThrow<IFIOCOMIStream>(stream_);
  // On failure *out is null as well, since the code is derived from it.
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

} // namespace Streamel
