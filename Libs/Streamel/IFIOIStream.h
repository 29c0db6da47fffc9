// An unbuffered input file stream over one operating-system file handle. Every operation goes straight
// to the system; sizes and positions are unsigned 32-bit, so files of 4 GiB or more are refused at Open.
// The size is recorded at Open and never re-read. Every file operation answers kFailed (2) while the
// stream is closed, except GetOSHandle and the name operations. Created with `new IFIOIStreamImp`,
// freed with StdClassFree.
#pragma once

#include <climits>
#include <cstdint>

#include "Fundal/IStdInterface.h"
#include "Win32/Win32Types.h"

namespace Com {
class IStream;
}

namespace Streamel {

class IFIOROMemMapping;

// Longest file name a stream accepts is kMaxFileName - 1 characters: every path the system takes.
inline constexpr uint32_t kMaxFileName = PATH_MAX;

// Open flags of an input stream: what other openers of the same file may do (not enforced on Linux).
inline constexpr uint32_t kFIOShareRead = 0x01;
inline constexpr uint32_t kFIOShareWrite = 0x02;

class IFIOIStream : public virtual Fundal::IStdInterface {
public:
  // -- Name ------------------------------------------------------------------
  // kInvalidArg for null or a name of kMaxFileName characters or more (the former name stays); else the
  // name is copied and takes effect at the next Open. Allowed open or closed.
  virtual int32_t SetFileName(const char* name) = 0;
  // kInvalidArg when both are null; copies the name with its terminator to dst (the caller's room of
  // kMaxFileName bytes suffices) and/or its length to *len; kOk.
  virtual int32_t GetFileName(char* dst, int32_t* len) = 0;

  // -- Opening ---------------------------------------------------------------
  // Opens the named file and records its attributes and size; the position is 0 afterwards.
  // kFailed when already open (the file stays open), when the file cannot be opened or is 4 GiB or
  // larger (the stream stays closed), or when its attributes cannot be read (the stream stays open).
  virtual int32_t Open(uint32_t flags) = 0;
  // kFailed when closed; else closes the handle and clears the attributes, kOk. kFailed also when the
  // system reports an error while closing (data written may be lost); the stream is closed then too.
  virtual int32_t Close() = 0;
  // kOk when open, kNo when closed.
  virtual int32_t IsOpen() = 0;
  // kInvalidArg for null; else *handle is the file handle (INVALID_HANDLE_VALUE when closed), kOk.
  virtual int32_t GetOSHandle(Win32::HANDLE* handle) = 0;

  // -- Size and position -----------------------------------------------------
  // kFailed when closed, kInvalidArg for null; else the recorded size, kOk.
  virtual int32_t GetSize(uint32_t* size) = 0;
  // kFailed when closed or when the system cannot tell the position or it is 2^32 or more;
  // kInvalidArg for null; else the current position, kOk.
  virtual int32_t GetPos(uint32_t* pos) = 0;
  // kFailed when closed or when the system refuses; else the position is pos, kOk.
  virtual int32_t SeekAbs(uint32_t pos) = 0;
  // Moves by delta from the current position; kFailed when the target lies below 0 or at 2^32 or more.
  virtual int32_t SeekRel(int32_t delta) = 0;
  // GetPos's code when it fails; kNo while the position lies below the size; kOk at or past the end.
  virtual int32_t CheckEOF() = 0;
  // GetPos's code when it fails; kOk when at least n bytes lie between the position and the size;
  // else kNo (also at or past the end, even for n = 0).
  virtual int32_t CanRead(uint32_t n) = 0;

  // -- Reading ---------------------------------------------------------------
  // kInvalidArg for a null buf; kFailed when closed or the system read fails. With `count`: the bytes
  // read go there and a short read is kOk. Without it: kOk only when exactly n bytes came, else kFailed
  // (on an output stream too).
  virtual int32_t Read(void* buf, uint32_t n, uint32_t* count) = 0;
  // Reads one text line without its line end into buf (size bytes, at least 2); CR, LF, CR LF and LF CR
  // each end one line. kInvalidArg for a null buf or size below 2. When the line does not fit, size - 1
  // bytes are stored, the rest stays for the next call, and the answer is kNo. A last line without a
  // line end answers kOk (an output stream answers kNo); at the end of the file the line is empty and
  // the answer kOk (output stream: kNo). With kOk or kNo buf is zero-terminated and *len (when given)
  // holds the bytes stored; kFailed (a failing read, or a file shorter than its recorded size) leaves
  // *len untouched and buf unterminated.
  virtual int32_t ReadStrLn(char* buf, uint32_t size, uint32_t* len) = 0;

  // -- Adapters --------------------------------------------------------------
  // Maps the whole file read-only. kFailed when closed; kInvalidArg for null; *out is null unless kOk;
  // kOutOfMemory when the system refuses the mapping (an empty file, too) or the object cannot be made.
  // The mapping holds a reference on this stream and its view outlives Close. Output streams answer
  // kNotImplemented. The receiver frees the mapping with StdClassFree.
  virtual int32_t CreateReadOnlyMemMapping(IFIOROMemMapping** out) = 0;
  // kInvalidArg for null; else a new COM stream adapter over this stream, its one reference owned by the
  // caller (Release when done, before this stream is freed); kOutOfMemory when it cannot be made.
  virtual int32_t GetCOMStream(Com::IStream** out) = 0;
};

} // namespace Streamel
