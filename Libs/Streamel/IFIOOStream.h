// An unbuffered output file stream: opened for reading and writing, with every input operation of
// IFIOIStream. It keeps a recorded size that seeks and writes past it raise and SetSize replaces; the
// size is never re-read from the file. Writes either put all their bytes or answer kFailed.
#pragma once

#include <cstdint>

#include "Streamel/IFIOIStream.h"

namespace Streamel {

// Open flag of an output stream: the file must exist and keeps its contents. Without it the file is
// created, or truncated to length 0 when it exists.
inline constexpr uint32_t kFIOOpenExisting = 0x01;
// Open flag of an output stream: the bytes go to a new temporary file beside the named one; Close
// flushes it and renames it over the name (answering kFailed, with the named file as it was, when any
// step failed). A stream freed or reopened without a successful Close removes the temporary file and
// leaves the named file untouched. Not with kFIOOpenExisting (kInvalidArg).
inline constexpr uint32_t kFIOOpenReplacing = 0x04;

// WriteStrLn's count for "the whole text up to its terminator".
inline constexpr uint32_t kFIOWholeText = 0xFFFFFFFFu;

class IFIOOStream : public virtual IFIOIStream {
public:
  // -- Size ------------------------------------------------------------------
  // kFailed when closed or the system refuses; else the position moves to `size` and the recorded size
  // becomes `size`, kOk. The file's length on disk is not changed.
  virtual int32_t SetSize(uint32_t size) = 0;

  // -- Writing ---------------------------------------------------------------
  // IsOpen's answer (kOk when open); n is not looked at.
  virtual int32_t CanWrite(uint32_t n) = 0;
  // kInvalidArg for a null buf; kFailed when closed, when the end would lie at 2^32 or beyond, or when
  // not all n bytes could be written (what was written stays). Raises the recorded size to the end of
  // the written bytes. kOk.
  virtual int32_t Write(const void* buf, uint32_t n) = 0;
  // Writes n bytes at ofs; with restore nonzero the position returns to where it was. kInvalidArg for a
  // null buf (nothing moves); else the first failing step's code, kOk.
  virtual int32_t WriteAtOfs(uint32_t ofs, int32_t restore, const void* buf, uint32_t n) = 0;
  // Writes min(n, length of text) characters of text (kFIOWholeText: all of it) as lines: every CR, LF,
  // CR LF or LF CR becomes CR LF and the written text ends with exactly one CR LF (an empty text writes
  // one CR LF). kInvalidArg for null; else kOk or the failing write's code (what was written stays).
  virtual int32_t WriteStrLn(const char* text, uint32_t n) = 0;
};

} // namespace Streamel
