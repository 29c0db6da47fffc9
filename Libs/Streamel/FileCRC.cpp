/*
 * Computes the CRC-32 of files and writes or verifies it as a four-byte trailer. The path-taking
 * functions zero *crc, open a stream through OpenStream, which also gives the size, and hand the
 * stream to InternalCalcFileCRC, the one block loop they share. Writing then appends the value at
 * the old end; checking reads the stored value first and covers only the bytes before it.
 */
#include "Streamel/FileCRC.h"

#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/CRC32.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Toolra/TMakeAllocSafe.h"

#include <memory>

namespace Streamel {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

constexpr uint32_t kTrailerSize = 4;

// A new stream of class Imp, named and opened with `flags`, and its size. Null with *code set on
// failure (kOutOfMemory when it cannot be made, else the stream's code).
template <class Imp>
Fundal::TOwnedPtr<Imp> OpenStream(const char* path, uint32_t flags, uint32_t* size, int32_t* code) {
  Fundal::TOwnedPtr<Imp> stream;
  {
    Toolra::TMakeAllocSafe guard;
    stream.reset(Toolra::NewNoThrow<Imp>());
  }
  if (stream == nullptr) {
    *code = kOutOfMemory;
    return nullptr;
  }
  // A refused path leaves the name empty, so the open fails.
  stream->SetFileName(path);
  *code = stream->Open(flags);
  if (*code == kOk) *code = stream->GetSize(size);
  // Callers test only the pointer, so a stream that opened but could not tell its size is dropped
  // too.
  if (*code != kOk) stream.reset();
  return stream;
}

} // namespace

int32_t InternalCalcFileCRC(IFIOIStream* stream, uint32_t ofs, uint32_t count, uint32_t* crc,
                            const TReadObserver& read) {
  if (stream == nullptr || crc == nullptr) return kInvalidArg;
  if (const int32_t code = stream->SeekAbs(ofs); code != kOk) return code;
  std::unique_ptr<void, Toolra::TFreeDeleter> block;
  {
    Toolra::TMakeAllocSafe guard;
    block.reset(Toolra::AllocNoThrow(kCRCBlockSize));
  }
  if (block == nullptr) return kOutOfMemory;
  // A count of 70000 is read as 32000, 32000 and 6000. A count of 0 reads nothing and leaves *crc
  // as it was; a read failing midway leaves it covering the blocks already done.
  for (uint32_t remaining = count; remaining > 0;) {
    const uint32_t n = remaining < kCRCBlockSize ? remaining : kCRCBlockSize;
    if (const int32_t code = stream->Read(block.get(), n, nullptr); code != kOk) return code;
    *crc = UpdateCRC32(*crc, block.get(), n);
    remaining -= n;
    // Called after the subtraction, so the observer hears 32000, 64000 and 70000 of 70000, ending
    // at the total.
    if (read) read(count - remaining, count);
  }
  return kOk;
}

int32_t CalcFileCRC(const char* path, uint32_t* crc) { return CalcFileCRCWithProgress(path, crc, {}); }

int32_t CalcFileCRCWithProgress(const char* path, uint32_t* crc, const TReadObserver& read) {
  if (path == nullptr || crc == nullptr) return kInvalidArg;
  *crc = 0;
  uint32_t size = 0;
  int32_t code = kOk;
  const auto stream = OpenStream<IFIOIStreamImp>(path, 0, &size, &code);
  if (stream == nullptr) return code;
  return InternalCalcFileCRC(stream.get(), 0, size, crc, read);
}

int32_t WriteFileCRC(const char* path, uint32_t* crc) {
  if (path == nullptr || crc == nullptr) return kInvalidArg;
  *crc = 0;
  uint32_t size = 0;
  int32_t code = kOk;
  // One stream serves both the reading and the appending, so an output stream is opened here, on
  // the existing file.
  const auto stream = OpenStream<IFIOOStreamImp>(path, kFIOOpenExisting, &size, &code);
  if (stream == nullptr) return code;
  // Summed in a local so that *crc stays 0 when reading fails. Once it is set, a failing trailer
  // write still leaves the caller the computed value.
  uint32_t value = 0;
  if (code = InternalCalcFileCRC(stream.get(), 0, size, &value); code != kOk) return code;
  *crc = value;
  uint8_t trailer[kTrailerSize];
  Fundal::PutLE<uint32_t>(trailer, value);
  // The trailer goes after whatever the file holds, so a second run sums the first trailer as data
  // and adds another.
  if (code = stream->SeekAbs(size); code != kOk) return code;
  if (code = stream->Write(trailer, kTrailerSize); code != kOk) return code;
  return stream->Close(); // some file systems report a lost write only here
}

int32_t CheckFileCRC(const char* path, uint32_t* crc) {
  if (path == nullptr || crc == nullptr) return kInvalidArg;
  *crc = 0;
  uint32_t size = 0;
  int32_t code = kOk;
  const auto stream = OpenStream<IFIOIStreamImp>(path, 0, &size, &code);
  if (stream == nullptr) return code;
  // Keeps size - kTrailerSize from wrapping below zero. A file of exactly four bytes passes on:
  // its data is empty, the CRC is 0, and only a trailer of four zero bytes matches.
  if (size < kTrailerSize) return kNo;
  uint8_t trailer[kTrailerSize];
  // Reading the trailer first leaves the position at the end, which does no harm because
  // InternalCalcFileCRC seeks to its own start.
  if (code = stream->SeekAbs(size - kTrailerSize); code != kOk) return code;
  if (code = stream->Read(trailer, kTrailerSize, nullptr); code != kOk) return code;
  uint32_t value = 0;
  if (code = InternalCalcFileCRC(stream.get(), 0, size - kTrailerSize, &value); code != kOk) return code;
  *crc = value;
  return value == Fundal::GetLE<uint32_t>(trailer) ? kOk : kNo;
}

} // namespace Streamel
