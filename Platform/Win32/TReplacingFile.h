// The safe replacement of a file, the one mechanism behind every save and copy of the system.
//
// A file that already exists is never written in place: the new contents go to a temporary file in
// the same folder, which is flushed to disk and then renamed over the old name, so a failed save
// leaves the last good copy untouched. A symbolic link is followed, so the file it names is replaced
// and the link stays a link. A target the user may not write is never replaced. The temporary file's
// name is short whatever the target's name, and the file is locked (flock) while its replacement
// lives, in this process or another: a temporary file whose lock can be taken is what a killed save
// left behind, and the next replacement of the same target removes it (RemoveReplacementLeftovers does
// so alone). A file whose lock cannot be taken, for whatever reason, is kept.
#pragma once

#include "Win32/Win32Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace Win32 {

// Writes a new version of one file. Open, Write as often as needed, then Commit; a replacement that is
// destroyed without a successful Commit removes its temporary file and leaves the target as it was.
class TReplacingFile {
public:
  TReplacingFile() = default;
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Creates the temporary file beside `targetName` (any path the system takes). It is made with the
  // permission bits `mode` when given, else with the target's when the target exists (whatever the
  // process's mask), else with those a newly created file gets. A given or kept mode is then set once
  // more (the system may clear a set-group-ID bit on creation); where the file system refuses that
  // change as one that keeps no permissions of its own (ENOSYS, EPERM, EOPNOTSUPP) the file keeps the
  // bits it was made with, or those the file system gives, and any other failure of the change fails
  // the open. False when the target exists and the user may not write it (GetLastError then answers
  // ERROR_ACCESS_DENIED, or ERROR_WRITE_PROTECT on a read-only file system) or it is no regular file
  // (a folder, a device: ERROR_SUCCESS), when the temporary file
  // cannot be created (ERROR_CANNOT_MAKE when the user may not write or search the folder, or it lies
  // on a read-only file system; ERROR_PATH_NOT_FOUND when the folder does not exist; ERROR_DISK_FULL
  // when the disk has no room left for a file) or memory runs out; GetLastError answers ERROR_SUCCESS
  // after every other outcome.
  bool Open(std::string_view targetName, std::optional<uint32_t> mode = std::nullopt);
  // As Open, but the replacement is a second name (a hard link) of the existing regular file `existing`
  // (through a link, of the file it names) instead of a new file, which takes no room: Commit gives
  // that file the target's name as well. Nothing can be written to it (Write answers false, Handle
  // INVALID_HANDLE_VALUE). False with Open's last errors where Open refuses the target; false with
  // ERROR_SUCCESS where no such name can be made (a file system without hard links, another file
  // system than the target's folder, a folder the user may not write, too many links), where another
  // save holds the file, or when `existing` is no regular file.
  bool OpenAsLink(std::string_view targetName, std::string_view existing);
  // Appends bytes; false on a write error (the replacement is then doomed: Commit fails). A full disk
  // sets ERROR_DISK_FULL.
  bool Write(std::string_view bytes);
  // Tells that the file's bytes before `end` are written (Write tells it itself; a writer through
  // Handle() calls it): the disk starts writing them a megabyte at a time as they gather, while the
  // writer goes on, so that the flush at Commit finds little left to wait for. Blocks at most while a
  // slow disk takes a megabyte. Nothing on a replacement that holds no open file of its own.
  void WrittenUpTo(uint64_t end);
  // Flushes and closes the temporary file, which keeps its name until Commit renames it or discarding
  // removes it: from then on the replacement holds no open file, so that a run of many replacements
  // committed together stays within the files a process may hold open. Nothing more can be written.
  // Its lock goes with the file: until Commit, a replacement of the same target begun meanwhile (in this
  // process or another) takes the file for a leftover and removes it, and Commit then fails. False, the
  // replacement discarded, when the flush failed (a full disk sets ERROR_DISK_FULL) or nothing is open.
  bool Finish();
  // Flushes the temporary file (a second name has nothing to flush) and renames it over the target;
  // a finished one is renamed, its folder found again by its path. False when anything failed (a rename
  // the folder's protection refused sets ERROR_CANNOT_MAKE, a flush onto a full disk ERROR_DISK_FULL),
  // also when a finished file's name no longer names it.
  bool Commit();
  // Removes the temporary file and leaves the target as it was (as destruction does); the last error
  // is kept.
  void Discard();
  // The temporary file while open (else INVALID_HANDLE_VALUE), for positioned reads and writes through
  // the Win32 calls; it stays owned by the replacement, which closes it in Commit or on discarding.
  HANDLE Handle() const { return linked_ ? INVALID_HANDLE_VALUE : fd_; }

private:
  // Discards what was open, takes the target's folder and name, judges the target and removes what
  // killed replacements of it left; then makeTemp(prefix) makes the temporary file in fd_ and tempName_.
  // False (all discarded) when any step failed.
  template <class MakeTemp>
  bool Begin(std::string_view targetName, MakeTemp makeTemp);
  // Flushes and closes fd_; false (the last error set) when either failed.
  bool Close();
  // Renames the closed temporary file, which is `file`, over the target and discards the rest; false
  // (all discarded) when the rename failed.
  bool RenameOverTarget(const struct stat& file);

  // The names are the last components in the folder `folderFd_` has open, so the target's full path
  // may take all the system allows although the temporary name is longer than the target's own.
  int folderFd_ = -1;
  std::string targetName_;
  std::string tempName_;
  int fd_ = -1;
  bool failed_ = false;
  bool linked_ = false; // the temporary name is a second name of an existing file
  uint64_t writingFrom_ = 0; // the bytes before it are on their way to the disk (WrittenUpTo)
  // Finished: fd_ and folderFd_ are closed; the folder's path and the file's identity find them again.
  bool finished_ = false;
  std::string folderPath_;
  struct stat finishedFile_ {};
};

// Whether a replacement of `targetName` may be made now, judged without writing anything: its folder
// must let the user make files and an existing target must let the user write it. False sets the last
// error as Open does (ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT, ERROR_CANNOT_MAKE), or ERROR_SUCCESS
// for a folder that does not exist (Open names it); true sets ERROR_SUCCESS. A save can still fail later
// (a full disk).
bool CanReplace(std::string_view targetName);

// Removes the temporary files that replacements of `targetName` left when their process died before
// they could commit or discard. Only a lock taken on a file proves that no replacement is writing it:
// a replacement in progress, in this or another process, keeps its file, and so does a file whose lock
// cannot be taken for another reason (a file system without locks). The last error is kept.
void RemoveReplacementLeftovers(std::string_view targetName);

// Whether a folder's entry `name` is named as a replacement's temporary file is (".~", 16 hex digits,
// "-", six letters or digits): a file of this program's own that is no document of its own, whatever
// it holds (a project's new version holds a project).
bool IsReplacementTempName(std::string_view name);

// RemoveReplacementLeftovers for every target of the folder `folder` ("" the current folder): each
// temporary file no replacement holds is removed, whichever file it was to replace (a save under
// another name killed midway leaves one no later save of that name may come to remove).
void RemoveReplacementLeftoversIn(std::string_view folder);

} // namespace Win32
