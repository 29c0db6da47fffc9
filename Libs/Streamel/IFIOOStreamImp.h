// The output file stream: the input stream's operations plus writing and a recorded size that grows.
// It does not answer the input stream's class identifier.
#pragma once

#include <cstdint>
#include <memory>

#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStream.h"
#include "Streamel/TWrittenCRC.h"

namespace Win32 {
class TReplacingFile;
}

namespace Streamel {

class IFIOOStreamImp : public virtual IFIOOStream,
                       public IFIOIStreamImp,
                       public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IFIOOStreamImp();
  ~IFIOOStreamImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Open(uint32_t flags) override;
  int32_t Close() override;
  int32_t SeekAbs(uint32_t pos) override;
  int32_t SeekRel(int32_t delta) override;
  int32_t ReadStrLn(char* buf, uint32_t size, uint32_t* len) override;
  int32_t CreateReadOnlyMemMapping(IFIOROMemMapping** out) override;
  int32_t GetCOMStream(Com::IStream** out) override;

  int32_t SetSize(uint32_t size) override;
  int32_t CanWrite(uint32_t n) override;
  int32_t Write(const void* buf, uint32_t n) override;
  int32_t WriteAtOfs(uint32_t ofs, int32_t restore, const void* buf, uint32_t n) override;
  int32_t WriteStrLn(const char* text, uint32_t n) override;

  // The size and CRC-32 of the bytes that the last stream of this thread opened with kFIOOpenReplacing
  // put in place under `fileName` (the name it was given), taken while they were written, so that the
  // caller of a writer that keeps its stream to itself learns them without reading the file. False
  // when that stream had another name, when none put a file in place since ForgetReplacementDigest, or
  // when its bytes are not known (a write that failed midway, or a file of another size than the
  // stream wrote: bytes written through its handle).
  static bool LastReplacementDigest(const char* fileName, uint64_t* size, uint32_t* crc);
  static void ForgetReplacementDigest();

private:
  // kFIOOpenReplacing: the stream works on the replacement's temporary file.
  int32_t OpenReplacing(uint32_t flags);
  // After a successful move: a position past the recorded size becomes the recorded size.
  int32_t RaiseSizeToPos(int32_t seekCode);
  // Before n bytes are written at the position of a replacing stream: the checksum takes them, and the
  // bytes they replace are read first. False when the position could not be put back after that read.
  bool NoteReplacingWrite(const void* buf, uint32_t n);

  std::unique_ptr<Win32::TReplacingFile> replacing_; // while open with kFIOOpenReplacing
  TWrittenCRC written_;                              // what the replacement holds
};

} // namespace Streamel
