/*
 * Runs one system file handle as a stream whose state is the handle, a tracked position and the
 * attributes recorded at opening. OpenFile passes a new handle to AdoptHandle, which sets all
 * three; Close and ForgetHandle reset them, and an invalid handle is what marks the stream closed.
 * Reads, writes and absolute seeks call the system first and then update the position, so GetPos,
 * CheckEOF and CanRead need no system call.
 */
#include "Streamel/IFIOIStreamImp.h"

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOCOMIStream.h"
#include "Streamel/IFIOROMemMappingImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Win32/Win32File.h"

namespace Streamel {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {
constexpr uint64_t kPositionLimit = 0xFFFFFFFFu; // the last position a 32-bit stream can name
}

const char* const IFIOIStreamImp::ClassID = "IFIOIStreamImp";

IFIOIStreamImp::IFIOIStreamImp() = default;

IFIOIStreamImp::~IFIOIStreamImp() {
  // A borrowed handle must have been let go with ForgetHandle by now, or it would be closed here
  // behind its owner's back.
  if (!IsClosed()) Win32::CloseHandle(handle_);
}

void* IFIOIStreamImp::CastTo(Fundal::ClassIdRef classId) {
  // The match is by the address of ClassID, not its text. The receiver must cast the void* back to
  // exactly IFIOIStream*, since with virtual bases another type may lie at another address.
  if (classId == &ClassID) return static_cast<IFIOIStream*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Name ----------------------------------------------------------------------

int32_t IFIOIStreamImp::SetFileName(const char* name) { return name_.Set(name); }

int32_t IFIOIStreamImp::GetFileName(char* dst, int32_t* len) { return name_.Get(dst, len); }

// -- Opening -------------------------------------------------------------------

int32_t IFIOIStreamImp::Open(uint32_t flags) {
  return OpenFile(Win32::GENERIC_READ, flags & (kFIOShareRead | kFIOShareWrite), Win32::OPEN_EXISTING);
}

int32_t IFIOIStreamImp::OpenFile(uint32_t access, uint32_t shareMode, uint32_t creation) {
  if (!IsClosed()) return kFailed;
  const Win32::HANDLE handle = Win32::CreateFileA(name_.c_str(), access, shareMode, creation);
  if (handle == Win32::INVALID_HANDLE_VALUE) return kFailed;
  const int32_t code = AdoptHandle(handle);
  // Sizes and positions are 32-bit: a larger file would be read with a wrapped size.
  if (code == kOk && attributes_.nFileSizeHigh != 0) {
    // A file of 2^32 + 5 bytes has high part 1 and low part 5, so it would pass for one of 5
    // bytes.
    Close();
    return kFailed;
  }
  return code;
}

int32_t IFIOIStreamImp::AdoptHandle(Win32::HANDLE handle) {
  if (!IsClosed() || handle == Win32::INVALID_HANDLE_VALUE) return kFailed;
  handle_ = handle;
  position_ = 0;
  if (!Win32::GetFileAttributesByHandle(handle_, &attributes_)) {
    // The recorded size is now 0, so CheckEOF reports the end at once although the stream is open.
    attributes_ = {};
    return kFailed; // the stream stays open; Close or the destructor closes it
  }
  return kOk;
}

void IFIOIStreamImp::ForgetHandle() {
  handle_ = Win32::INVALID_HANDLE_VALUE;
  position_ = 0;
  attributes_ = {};
}

int32_t IFIOIStreamImp::Close() {
  if (IsClosed()) return kFailed;
  // Some file systems (NFS, quotas) report a failed write only here; the handle is gone either way.
  const bool closed = Win32::CloseHandle(handle_);
  handle_ = Win32::INVALID_HANDLE_VALUE;
  position_ = 0;
  attributes_ = {};
  return closed ? kOk : kFailed;
}

int32_t IFIOIStreamImp::IsOpen() { return IsClosed() ? kNo : kOk; }

int32_t IFIOIStreamImp::GetOSHandle(Win32::HANDLE* handle) {
  if (handle == nullptr) return kInvalidArg;
  *handle = handle_;
  return kOk;
}

// -- Size and position -----------------------------------------------------------

int32_t IFIOIStreamImp::GetSize(uint32_t* size) {
  if (IsClosed()) return kFailed;
  if (size == nullptr) return kInvalidArg;
  *size = RecordedSize();
  return kOk;
}

int32_t IFIOIStreamImp::GetPos(uint32_t* pos) {
  if (IsClosed()) return kFailed;
  if (pos == nullptr) return kInvalidArg;
  if (position_ > kPositionLimit) return kFailed;
  *pos = static_cast<uint32_t>(position_);
  return kOk;
}

int32_t IFIOIStreamImp::SeekAbs(uint32_t pos) {
  if (IsClosed()) return kFailed;
  if (!Win32::SetFilePointerEx(handle_, pos, nullptr, Win32::FILE_BEGIN)) return kFailed;
  position_ = pos;
  return kOk;
}

int32_t IFIOIStreamImp::SeekRel(int32_t delta) {
  uint32_t pos = 0;
  if (const int32_t code = GetPos(&pos); code != kOk) return code;
  // Computed in 64 bits so that neither end wraps: position 10 with delta -11 gives -1, and
  // position 0xFFFFFFFF with delta 1 gives 2^32; both are refused.
  const int64_t target = int64_t{pos} + delta;
  if (target < 0 || target > static_cast<int64_t>(kPositionLimit)) return kFailed;
  return SeekAbs(static_cast<uint32_t>(target));
}

int32_t IFIOIStreamImp::CheckEOF() {
  uint32_t pos = 0;
  if (const int32_t code = GetPos(&pos); code != kOk) return code;
  return pos < RecordedSize() ? kNo : kOk;
}

int32_t IFIOIStreamImp::CanRead(uint32_t n) {
  uint32_t pos = 0;
  if (const int32_t code = GetPos(&pos); code != kOk) return code;
  const uint32_t size = RecordedSize();
  // Testing pos < size first keeps the subtraction from wrapping: size 10 and position 12 would
  // give 4294967294 bytes left.
  return pos < size && size - pos >= n ? kOk : kNo;
}

// -- Reading ---------------------------------------------------------------------

int32_t IFIOIStreamImp::Read(void* buf, uint32_t n, uint32_t* count) {
  if (buf == nullptr) return kInvalidArg;
  if (IsClosed()) return kFailed;
  uint32_t got = 0;
  const bool read = Win32::ReadFile(handle_, buf, n, &got);
  // Added before the result is tested, so bytes counted ahead of an error still move the position.
  position_ += got;
  if (!read) return kFailed;
  if (count != nullptr) {
    *count = got;
    return kOk;
  }
  return got == n ? kOk : kFailed;
}

int32_t IFIOIStreamImp::ReadStrLn(char* buf, uint32_t size, uint32_t* len) {
  return ReadLine(buf, size, len, /*lineEndRequired=*/false);
}

int32_t IFIOIStreamImp::ReadByte(char* byte) {
  uint32_t got = 0;
  const bool read = Win32::ReadFile(handle_, byte, 1, &got);
  position_ += got;
  return read && got == 1 ? kOk : kFailed;
}

// Called after a CR or LF, with *pos just behind it. For CR LF at bytes 5 and 6 it enters with 6
// and leaves with 7; were byte 6 an 'a', it would step back to 6. LF LF is no pair, so the second
// LF ends an empty line of its own.
int32_t IFIOIStreamImp::ConsumePair(uint32_t* pos, char pair) {
  if (*pos >= RecordedSize()) return kOk;
  char next = 0;
  if (const int32_t code = ReadByte(&next); code != kOk) return code;
  ++*pos;
  if (next == pair) return kOk;
  --*pos;
  return SeekRel(-1);
}

// The position is read once and then followed locally, so each byte costs one system read.
int32_t IFIOIStreamImp::ReadLine(char* buf, uint32_t size, uint32_t* len, bool lineEndRequired) {
  if (buf == nullptr || size < 2) return kInvalidArg;
  uint32_t pos = 0;
  int32_t code = GetPos(&pos);
  if (code != kOk) return code;
  uint32_t stored = 0;
  bool lineEnd = false;
  for (;;) {
    if (pos >= RecordedSize()) {
      code = kNo;
      break;
    }
    char c = 0;
    if (code = ReadByte(&c); code != kOk) break;
    ++pos;
    // Tested before the full check, so a line of exactly size - 1 bytes still has its line end
    // consumed: with size 4, abc and LF make one complete line.
    if (c == '\n' || c == '\r') {
      code = ConsumePair(&pos, c == '\n' ? '\r' : '\n');
      lineEnd = true;
      break;
    }
    if (stored == size - 1) { // full: the byte stays for the next call
      code = SeekRel(-1);
      if (code == kOk) code = kNo;
      break;
    }
    buf[stored++] = c;
  }
  // A failed read or step back leaves here, before the terminator and *len are written, though buf
  // may already hold bytes.
  if (code != kOk && code != kNo) return code;
  buf[stored] = '\0';
  if (len != nullptr) *len = stored;
  if (lineEnd) return kOk;
  // CheckEOF tells the two remaining stops apart: kOk when the file ran out, kNo when buf was
  // full, because the byte stepped back over still lies ahead.
  return lineEndRequired ? kNo : CheckEOF();
}

// Checks neither the open state nor the 32-bit limit and leaves the recorded size alone; the
// output stream's Write does all that around this call.
bool IFIOIStreamImp::WriteAtPosition(const void* buf, uint32_t n) {
  uint32_t written = 0;
  const bool complete = Win32::WriteFile(handle_, buf, n, &written);
  position_ += written;
  return complete;
}

// -- Adapters ----------------------------------------------------------------------

int32_t IFIOIStreamImp::CreateReadOnlyMemMapping(IFIOROMemMapping** out) {
  if (IsClosed()) return kFailed;
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  const uint64_t fileSize = (uint64_t{attributes_.nFileSizeHigh} << 32) | attributes_.nFileSizeLow;
  const Win32::HANDLE mapping = Win32::CreateFileMappingReadOnly(handle_, fileSize);
  if (mapping == Win32::INVALID_HANDLE_VALUE) return kOutOfMemory;
  const void* view = Win32::MapViewOfFileReadOnly(mapping, attributes_.nFileSizeLow);
  if (view == nullptr) {
    Win32::CloseHandle(mapping);
    return kOutOfMemory;
  }
  Toolra::TMakeAllocSafe guard;
  auto* object = Toolra::NewNoThrow<IFIOROMemMappingImp>(static_cast<IFIOIStream*>(this), mapping);
  if (object == nullptr) {
    // Until the object exists nothing else owns the view and the mapping, so both are released
    // here, in reverse order of their making.
    Win32::UnmapViewOfFile(view);
    Win32::CloseHandle(mapping);
    return kOutOfMemory;
  }
  object->SetBaseAddress(view);
  object->SetMapSize(attributes_.nFileSizeLow);
  *out = object;
  return kOk;
}

int32_t IFIOIStreamImp::GetCOMStream(Com::IStream** out) {
  if (out == nullptr) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  *out = Toolra::NewNoThrow<IFIOCOMIStream>(static_cast<IFIOIStream*>(this));
  // A failed allocation has already put null in *out.
  return *out == nullptr ? kOutOfMemory : kOk;
}

} // namespace Streamel
