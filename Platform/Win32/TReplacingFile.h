// The safe replacement of a file, the one mechanism behind every save and copy of the system.
//
// A file that already exists is never written in place: the new contents go to a temporary file in
// the same folder, which is flushed to disk and then renamed over the old name, so a failed save
// leaves the last good copy untouched. A symbolic link is followed, so the file it names is replaced
// and the link stays a link. A target the user may not write is never replaced. The temporary file's
// name is short whatever the target's name, and the file is locked (flock) while its replacement
// lives, in this process or another: a temporary file nobody holds is what a killed save left behind,
// and the next replacement of the same target removes it (RemoveReplacementLeftovers does so alone).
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
  // ERROR_ACCESS_DENIED, or ERROR_WRITE_PROTECT on a read-only file system) or it is no regular file
  // (a folder, a device: ERROR_SUCCESS), when the temporary file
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
  // Removes the temporary file and leaves the target as it was (as destruction does); the last error
  // is kept.
  void Discard();
  // The temporary file while open (else INVALID_HANDLE_VALUE), for positioned reads and writes through
  // the Win32 calls; it stays owned by the replacement, which closes it in Commit or on discarding.
  HANDLE Handle() const { return fd_; }

private:

  // The names are the last components in the folder `folderFd_` has open, so the target's full path
  // may take all the system allows although the temporary name is longer than the target's own.
  int folderFd_ = -1;
  std::string targetName_;
  std::string tempName_;
  int fd_ = -1;
  bool failed_ = false;
};

// Whether a replacement of `targetName` may be made now, judged without writing anything: its folder
// must let the user make files and an existing target must let the user write it. False sets the last
// error as Open does (ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT, ERROR_CANNOT_MAKE), or ERROR_SUCCESS
// for a folder that does not exist; true sets ERROR_SUCCESS. A save can still fail later (a full disk).
bool CanReplace(std::string_view targetName);

// Removes the temporary files that replacements of `targetName` left when their process died before
// they could commit or discard. A replacement in progress, in this or another process, keeps its file.
// Where the file system has no locks, a leftover is told by its name alone. The last error is kept.
void RemoveReplacementLeftovers(std::string_view targetName);

} // namespace Win32
