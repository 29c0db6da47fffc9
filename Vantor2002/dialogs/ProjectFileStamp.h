// What the project window knows of its project file as it last read or wrote it: enough to tell that
// another program, or another copy of this one, has saved over it since. The contents decide, not the
// time: a file written again with the same bytes has not changed, and a file changed within the same
// tick of the file system's clock has.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "Streamel/FileCRC.h"

namespace Vantor {

struct TFileStamp {
  bool exists = false;
  uint64_t size = 0;
  timespec lastWrite{};
  // Whether `digest` holds the CRC-32 of the contents (none for a file that could not be read whole).
  bool digested = false;
  uint32_t digest = 0;
};

// The stamp of the file `path` names now (through a link, of the file it names); reads the whole file,
// `read` (when given) hearing of it as it goes.
TFileStamp StampOf(const std::string& path, const Streamel::TReadObserver& read = {});
// The stamp of what was written to `path` by the replacing stream that has just put it in place here
// (its size and checksum, taken while it wrote; the file is not read again), with the time of the
// file's last write; StampOf(path) when that stream kept none.
TFileStamp StampOfWritten(const std::string& path);

// Whether the file now holds other contents than when `was` was taken. A file that is gone holds
// nothing a save could replace, so it has not changed; a file where there was none has. Without both
// digests the size and the time of the last write decide.
bool ChangedSince(const TFileStamp& was, const TFileStamp& now);

// The local time of the stamp's last write, "YYYY-MM-DD hh:mm:ss".
std::string LastWriteText(const TFileStamp& stamp);

} // namespace Vantor
