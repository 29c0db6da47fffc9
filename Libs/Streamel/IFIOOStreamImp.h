// The output file stream: the input stream's operations plus writing and a recorded size that grows.
// It does not answer the input stream's class identifier.
#pragma once

#include <cstdint>
#include <memory>

#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStream.h"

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

private:
  // kFIOOpenReplacing: the stream works on the replacement's temporary file.
  int32_t OpenReplacing(uint32_t flags);
  // After a successful move: a position past the recorded size becomes the recorded size.
  int32_t RaiseSizeToPos(int32_t seekCode);

  std::unique_ptr<Win32::TReplacingFile> replacing_; // while open with kFIOOpenReplacing
};

} // namespace Streamel
