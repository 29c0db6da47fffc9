// Runs a line procedure over every text line of a source file. With option 0 on, each line as the
// procedure leaves it is written with CR LF to a destination file, which finally replaces the source:
// a text file edited line by line in place. No file stays open between calls.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Streamel {

// The room of the working copy a line procedure may change: at most 4095 characters and a terminator.
inline constexpr uint32_t kTextLineRoom = 4096;

// Called for each line: its index from 0, the line as read (without line end), a working copy in a
// kTextLineRoom-byte buffer that the procedure may change, and the caller's pointer. Nonzero goes on,
// 0 stops.
using TFIOTextLineProc = int32_t (*)(uint32_t index, const char* line, char* work, void* user);

class IFIOTextScanner : public virtual Fundal::IStdInterface {
public:
  // -- Names -----------------------------------------------------------------
  // kInvalidArg when both are null; copies the name with its terminator to dst (kMaxFileName bytes
  // suffice) and/or its length to *len; kOk.
  virtual int32_t GetSrcFileName(char* dst, uint32_t* len) = 0;
  // kInvalidArg for null or kMaxFileName characters or more (the former name stays); else kOk.
  virtual int32_t SetSrcFileName(const char* name) = 0;
  virtual int32_t GetDstFileName(char* dst, uint32_t* len) = 0;
  virtual int32_t SetDstFileName(const char* name) = 0;

  // -- Option ----------------------------------------------------------------
  // Option 0: rewrite the source through the destination. kInvalidArg for any other index; for 0: kOk
  // when on, kNo when off.
  virtual int32_t GetOption(uint32_t index) = 0;
  // kInvalidArg for any index but 0; else option 0 takes bit 0 of value, kOk.
  virtual int32_t SetOption(uint32_t index, int32_t value) = 0;

  // -- Run -------------------------------------------------------------------
  // kInvalidArg for a null procedure, an empty source name, or option 0 on with an empty destination
  // name. kFailed when a file cannot be opened, read or written, when the destination is the source
  // file itself (checked before anything is written), or when the final copy fails. kNo for a line of
  // more than 4095 characters. kOutOfMemory when a stream cannot be made. kOk after the last line or
  // when the procedure stops. Only a pass that ends with kOk and option 0 on replaces the source with
  // the destination (which stays in place); otherwise the source is untouched.
  virtual int32_t Execute(TFIOTextLineProc proc, void* user) = 0;
};

} // namespace Streamel
