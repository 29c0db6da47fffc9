#include "Streamel/IFIOOStreamImp.h"

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOCOMOStream.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Win32/TReplacingFile.h"
#include "Win32/Win32File.h"

#include <algorithm>
#include <cstring>

namespace Streamel {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Collects the bytes of a text line walk and hands them to Write in blocks; after a failing write it
// drops everything else, so the walk stops writing where the first failure happened.
class TBlockWriter {
public:
  explicit TBlockWriter(IFIOOStream& stream) : stream_(stream) {}
  void Put(char c) {
    block_[used_++] = c;
    if (used_ == sizeof block_) Flush();
  }
  void PutLineEnd() {
    Put('\r');
    Put('\n');
  }
  int32_t Finish() {
    Flush();
    return code_;
  }

private:
  void Flush() {
    if (code_ == kOk && used_ > 0) code_ = stream_.Write(block_, used_);
    used_ = 0;
  }

  IFIOOStream& stream_;
  char block_[512];
  uint32_t used_ = 0;
  int32_t code_ = kOk;
};

// What the last replacing stream of this thread put in place (see LastReplacementDigest).
struct TReplacementDigest {
  bool known = false;
  TPathName fileName;
  uint64_t size = 0;
  uint32_t crc = 0;
};
thread_local TReplacementDigest lastReplacement;

} // namespace

const char* const IFIOOStreamImp::ClassID = "IFIOOStreamImp";

IFIOOStreamImp::IFIOOStreamImp() = default;
// A replacement still open is discarded: its handle is its own, so the input side must not close it.
IFIOOStreamImp::~IFIOOStreamImp() {
  if (replacing_ != nullptr) ForgetHandle();
}

// The input class's identifier is not answered: the input side is reached through IFIOOStream.
void* IFIOOStreamImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IFIOOStream*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Input operations that differ ----------------------------------------------------

int32_t IFIOOStreamImp::Open(uint32_t flags) {
  if ((flags & kFIOOpenReplacing) != 0) return OpenReplacing(flags);
  const uint32_t creation = (flags & kFIOOpenExisting) != 0 ? Win32::OPEN_EXISTING : Win32::CREATE_ALWAYS;
  return OpenFile(Win32::GENERIC_READ | Win32::GENERIC_WRITE, Win32::FILE_SHARE_READ, creation);
}

int32_t IFIOOStreamImp::OpenReplacing(uint32_t flags) {
  if ((flags & kFIOOpenExisting) != 0) return kInvalidArg;
  if (!IsClosed()) return kFailed;
  std::unique_ptr<Win32::TReplacingFile> file;
  {
    Toolra::TMakeAllocSafe guard;
    file.reset(Toolra::NewNoThrow<Win32::TReplacingFile>());
  }
  if (file == nullptr) return kOutOfMemory;
  if (!file->Open(FileName())) return kFailed;
  if (AdoptHandle(file->Handle()) != kOk) {
    ForgetHandle();
    return kFailed;
  }
  replacing_ = std::move(file);
  written_ = TWrittenCRC();
  return kOk;
}

int32_t IFIOOStreamImp::Close() {
  if (replacing_ == nullptr) return IFIOIStreamImp::Close();
  // Bytes written past the stream (through its handle) would show in the file's size, if anywhere.
  Win32::WIN32_FILE_ATTRIBUTE_DATA file{};
  const bool whole = written_.Known() && Win32::GetFileAttributesByHandle(replacing_->Handle(), &file) &&
                     ((uint64_t{file.nFileSizeHigh} << 32) | file.nFileSizeLow) == written_.Size();
  ForgetHandle();
  const bool committed = replacing_->Commit();
  replacing_.reset();
  lastReplacement.known = committed && whole && lastReplacement.fileName.Set(FileName()) == kOk;
  lastReplacement.size = written_.Size();
  lastReplacement.crc = written_.Value();
  return committed ? kOk : kFailed;
}

bool IFIOOStreamImp::LastReplacementDigest(const char* fileName, uint64_t* size, uint32_t* crc) {
  if (fileName == nullptr || !lastReplacement.known ||
      std::strcmp(fileName, lastReplacement.fileName.c_str()) != 0)
    return false;
  if (size != nullptr) *size = lastReplacement.size;
  if (crc != nullptr) *crc = lastReplacement.crc;
  return true;
}

void IFIOOStreamImp::ForgetReplacementDigest() { lastReplacement.known = false; }

int32_t IFIOOStreamImp::SeekAbs(uint32_t pos) { return RaiseSizeToPos(IFIOIStreamImp::SeekAbs(pos)); }

int32_t IFIOOStreamImp::SeekRel(int32_t delta) { return RaiseSizeToPos(IFIOIStreamImp::SeekRel(delta)); }

int32_t IFIOOStreamImp::RaiseSizeToPos(int32_t seekCode) {
  if (seekCode != kOk) return seekCode;
  uint32_t pos = 0;
  if (const int32_t code = GetPos(&pos); code != kOk) return code;
  if (pos > RecordedSize()) SetRecordedSize(pos);
  return kOk;
}

int32_t IFIOOStreamImp::ReadStrLn(char* buf, uint32_t size, uint32_t* len) {
  return ReadLine(buf, size, len, /*lineEndRequired=*/true);
}

int32_t IFIOOStreamImp::CreateReadOnlyMemMapping(IFIOROMemMapping** out) {
  if (out != nullptr) *out = nullptr;
  return kNotImplemented;
}

int32_t IFIOOStreamImp::GetCOMStream(Com::IStream** out) {
  if (out == nullptr) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  *out = Toolra::NewNoThrow<IFIOCOMOStream>(static_cast<IFIOOStream*>(this));
  return *out == nullptr ? kOutOfMemory : kOk;
}

// -- Size ----------------------------------------------------------------------------

int32_t IFIOOStreamImp::SetSize(uint32_t size) {
  if (IsClosed()) return kFailed;
  if (const int32_t code = IFIOIStreamImp::SeekAbs(size); code != kOk) return code;
  SetRecordedSize(size);
  return kOk;
}

// -- Writing -------------------------------------------------------------------------

int32_t IFIOOStreamImp::CanWrite(uint32_t) { return IsOpen(); }

int32_t IFIOOStreamImp::Write(const void* buf, uint32_t n) {
  if (buf == nullptr) return kInvalidArg;
  if (IsClosed()) return kFailed;
  const uint64_t end = Position() + n;
  if (end > 0xFFFFFFFFu) return kFailed; // the end would lie past the last 32-bit position
  if (replacing_ != nullptr && !NoteReplacingWrite(buf, n)) return kFailed;
  // A partial write (a full disk) is a failure: the caller must not believe all n bytes arrived.
  if (!WriteAtPosition(buf, n)) {
    written_.Lose();
    return kFailed;
  }
  if (end > RecordedSize()) SetRecordedSize(static_cast<uint32_t>(end));
  if (replacing_ != nullptr) replacing_->WrittenUpTo(end);
  return kOk;
}

bool IFIOOStreamImp::NoteReplacingWrite(const void* buf, uint32_t n) {
  if (!written_.Known()) return true;
  const uint64_t pos = Position();
  const auto* bytes = static_cast<const unsigned char*>(buf);
  uint64_t at = pos;
  uint32_t left = n;
  while (left > 0 && at < written_.Size()) {
    unsigned char old[4096];
    const auto k = static_cast<uint32_t>(std::min<uint64_t>({left, sizeof old, written_.Size() - at}));
    uint32_t got = 0;
    if (Read(old, k, &got) != kOk || got != k) {
      written_.Lose();
      break;
    }
    written_.Wrote(at, old, bytes, k);
    at += k, bytes += k, left -= k;
  }
  // The write goes where the stream stood before the bytes it replaces were read.
  if (Position() != pos && IFIOIStreamImp::SeekAbs(static_cast<uint32_t>(pos)) != kOk) {
    written_.Lose();
    return false;
  }
  if (written_.Known()) written_.Wrote(at, nullptr, bytes, left);
  return true;
}

int32_t IFIOOStreamImp::WriteAtOfs(uint32_t ofs, int32_t restore, const void* buf, uint32_t n) {
  if (buf == nullptr) return kInvalidArg;
  uint32_t saved = 0;
  if (const int32_t code = GetPos(&saved); code != kOk) return code;
  if (const int32_t code = SeekAbs(ofs); code != kOk) return code;
  if (const int32_t code = Write(buf, n); code != kOk) return code;
  return restore != 0 ? SeekAbs(saved) : kOk;
}

int32_t IFIOOStreamImp::WriteStrLn(const char* text, uint32_t n) {
  if (text == nullptr) return kInvalidArg;
  // A count past the terminator is cut to the text, so the closing line end is written then too.
  const size_t length = strnlen(text, n);
  TBlockWriter out(*this);
  bool lineEndOwed = length == 0;
  for (size_t i = 0; i < length;) {
    const char c = text[i++];
    if (c == '\r' || c == '\n') {
      const char pair = c == '\r' ? '\n' : '\r';
      if (i < length && text[i] == pair) ++i;
      if (lineEndOwed) out.PutLineEnd();
      lineEndOwed = true;
      continue;
    }
    if (lineEndOwed) out.PutLineEnd();
    out.Put(c);
    lineEndOwed = i == length;
  }
  if (lineEndOwed) out.PutLineEnd();
  return out.Finish();
}

} // namespace Streamel
