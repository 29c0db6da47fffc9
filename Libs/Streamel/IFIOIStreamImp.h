// The input file stream. IFIOOStreamImp derives from it and changes opening, seeking, the end-of-line
// answer of ReadStrLn and the adapters through the protected helpers below.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterfaceImp.h"
#include "Streamel/IFIOIStream.h"
#include "Streamel/TFileName.h"
#include "Win32/Win32Types.h"

namespace Streamel {

class IFIOIStreamImp : public virtual IFIOIStream, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IFIOIStreamImp();
  ~IFIOIStreamImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t SetFileName(const char* name) override;
  int32_t GetFileName(char* dst, int32_t* len) override;
  int32_t Open(uint32_t flags) override;
  int32_t Close() override;
  int32_t IsOpen() override;
  int32_t GetOSHandle(Win32::HANDLE* handle) override;
  int32_t GetSize(uint32_t* size) override;
  int32_t GetPos(uint32_t* pos) override;
  int32_t SeekAbs(uint32_t pos) override;
  int32_t SeekRel(int32_t delta) override;
  int32_t CheckEOF() override;
  int32_t CanRead(uint32_t n) override;
  int32_t Read(void* buf, uint32_t n, uint32_t* count) override;
  int32_t ReadStrLn(char* buf, uint32_t size, uint32_t* len) override;
  int32_t CreateReadOnlyMemMapping(IFIOROMemMapping** out) override;
  int32_t GetCOMStream(Com::IStream** out) override;

protected:
  // Opens the named file with the given Win32 access, share mode and creation disposition and records
  // its attributes; the codes of Open.
  int32_t OpenFile(uint32_t access, uint32_t shareMode, uint32_t creation);
  // Works on `handle` from now on (kFailed when the stream is open or its attributes cannot be read;
  // the handle is then held all the same). OpenFile's own handle is closed by Close; a borrowed one
  // must be let go with ForgetHandle first.
  int32_t AdoptHandle(Win32::HANDLE handle);
  // Lets go of the handle without closing it; the stream is closed afterwards.
  void ForgetHandle();
  const char* FileName() const { return name_.c_str(); }
  // ReadStrLn; with lineEndRequired a line that met no line end answers kNo even at the end of the file.
  int32_t ReadLine(char* buf, uint32_t size, uint32_t* len, bool lineEndRequired);
  // The size the stream works with: the file's size at Open, or what an output stream made of it.
  uint32_t RecordedSize() const { return attributes_.nFileSizeLow; }
  void SetRecordedSize(uint32_t size) { attributes_.nFileSizeLow = size; }
  bool IsClosed() const { return handle_ == Win32::INVALID_HANDLE_VALUE; }
  // The position the stream's own reads, writes and seeks have reached (it may pass 32 bits only
  // through reads of a file that grew behind the stream's back; GetPos then fails).
  uint64_t Position() const { return position_; }
  // Writes n bytes at the position with one system write and moves the position past the bytes the
  // system took; false when it took fewer.
  bool WriteAtPosition(const void* buf, uint32_t n);

private:
  // Reads one byte that must be there: kFailed when the system fails or delivers none.
  int32_t ReadByte(char* byte);
  // Reads one more byte when there is one and steps back unless it is `pair`.
  int32_t ConsumePair(uint32_t* pos, char pair);

  TPathName name_;
  Win32::HANDLE handle_ = Win32::INVALID_HANDLE_VALUE;
  // Kept here rather than asked of the system, which would cost a call per Write and per GetPos. The
  // handle's own file position follows it as long as nobody moves it through GetOSHandle; a SeekAbs
  // puts both in step again.
  uint64_t position_ = 0;
  Win32::WIN32_FILE_ATTRIBUTE_DATA attributes_ = {};
};

} // namespace Streamel
