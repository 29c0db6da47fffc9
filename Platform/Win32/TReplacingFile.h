// The safe replacement of a file, the one mechanism behind every save and copy of the system.
//
// A file that already exists is never written in place: the new contents go to a temporary file in
// the same folder, which is flushed to disk and then renamed over the old name, so a failed save
// leaves the last good copy untouched. A symbolic link is followed, so the file it names is replaced
// and the link stays a link. A target the user may not write is never replaced. The temporary file's
// name is short whatever the target's name; a temporary file that a killed save of the same target
// left behind is removed by the next replacement.
#pragma once

#include "Win32/Win32Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Win32 {

// Writes a new version of one file. Open, Write as often as needed, then Commit; a replacement that is
// destroyed without a successful Commit removes its temporary file and leaves the target as it was.
class TReplacingFile {
public:
  TReplacingFile() = default;
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Creates the temporary file beside `targetName` (any path the system takes). It gets `mode` when
  // given, else the target's permission bits when the target exists, else the ones a newly created
  // file gets. False when the target exists and the user may not write it (GetLastError then answers
  // ERROR_ACCESS_DENIED, or ERROR_WRITE_PROTECT on a read-only file system), when the temporary file
  // cannot be created (ERROR_CANNOT_MAKE when the user may not write or search the folder, or it lies
  // on a read-only file system) or memory runs out; GetLastError answers ERROR_SUCCESS after every
  // other outcome.
  bool Open(std::string_view targetName, std::optional<uint32_t> mode = std::nullopt);
  // Appends bytes; false on a write error (the replacement is then doomed: Commit fails). A full disk
  // sets ERROR_DISK_FULL.
  bool Write(std::string_view bytes);
  // Flushes the temporary file and renames it over the target. False when anything failed (a rename
  // the folder's protection refused sets ERROR_CANNOT_MAKE, a flush onto a full disk ERROR_DISK_FULL).
  bool Commit();
  // The temporary file while open (else INVALID_HANDLE_VALUE), for positioned reads and writes through
  // the Win32 calls; it stays owned by the replacement, which closes it in Commit or on discarding.
  HANDLE Handle() const { return fd_; }

private:
  void Discard();

  // The names are the last components in the folder `folderFd_` has open, so the target's full path
  // may take all the system allows although the temporary name is longer than the target's own.
  int folderFd_ = -1;
  std::string targetName_;
  std::string tempName_;
  int fd_ = -1;
  bool failed_ = false;
};

} // namespace Win32
