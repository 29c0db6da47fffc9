// The Win32 file calls the libraries use, over POSIX. Failures answer false or INVALID_HANDLE_VALUE;
// the system's error code is not kept, except the cause a safe replacement names when it refuses its
// target (GetLastError). Single-threaded like the rest of the system, except the view
// table of the mapping calls, which is guarded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Win32/Win32Types.h"

namespace Win32 {

class TReplacingFile;

// The last errors the layer names.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;  // the folder a file is written in does not exist
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;  // the user may not write the file
inline constexpr uint32_t ERROR_WRITE_PROTECT = 19; // the file lies on a read-only file system
inline constexpr uint32_t ERROR_CANNOT_MAKE = 82;   // no file may be made in the folder (its protection)
inline constexpr uint32_t ERROR_DISK_FULL = 112;    // no space is left on the disk, or in the user's quota
// The path of a file to be made is longer than the file system, or the record that keeps the name, allows.
inline constexpr uint32_t ERROR_FILENAME_EXCED_RANGE = 206;

// The last error of this thread: set by TReplacingFile and CanReplace (so by every safe save and by
// CopyFileA), which answer ERROR_SUCCESS unless they refused an existing target the user may not write,
// a folder the user may not make files in or a folder that does not exist, and by WriteFile and
// TReplacingFile::Commit when the disk is full (ERROR_DISK_FULL, kept until the next Open or
// SetLastError).
uint32_t GetLastError();
void SetLastError(uint32_t error);
// After a failed write, flush or close: sets ERROR_DISK_FULL when errno says the disk or the user's
// quota is full, and leaves the last error as it is otherwise.
void NoteDiskFull();
// After a folder failed to open or a file failed to be made in it: sets ERROR_CANNOT_MAKE when errno
// says the folder's protection or a read-only disk refused it, ERROR_PATH_NOT_FOUND when the folder (or
// one above it) does not exist, ERROR_FILENAME_EXCED_RANGE when the path or a name in it is too long,
// ERROR_DISK_FULL as NoteDiskFull; leaves the last error as it is otherwise.
void NoteCreateFailure();

// Opens `name` with GENERIC_READ and/or GENERIC_WRITE access. OPEN_EXISTING: the file must exist;
// CREATE_ALWAYS: it is created, or truncated to length 0. Only regular files open (folders, FIFOs and
// devices are refused without waiting). The share mode is accepted but not enforced.
// INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(const char* name, uint32_t access, uint32_t shareMode, uint32_t creation);
// Closes a file or mapping handle; false for an invalid one.
bool CloseHandle(HANDLE handle);

// Reads up to n bytes; fewer only at the end of the file. *read (required) holds the bytes read, also
// on failure.
bool ReadFile(HANDLE handle, void* buf, uint32_t n, uint32_t* read);
// Writes all n bytes, going on after partial writes; false when the system stops short (a full disk
// sets ERROR_DISK_FULL). *written (required) holds the bytes actually written, also on failure.
bool WriteFile(HANDLE handle, const void* buf, uint32_t n, uint32_t* written);
// Moves the position by `distance` from FILE_BEGIN, FILE_CURRENT or FILE_END; *newPos (optional) gets
// the new position. False when the target would lie below 0 or the origin is unknown.
bool SetFilePointerEx(HANDLE handle, int64_t distance, uint64_t* newPos, uint32_t origin);

// Attributes, times and size of an open file. The creation time is the birth time where the file
// system keeps one, else the last status change.
bool GetFileAttributesByHandle(HANDLE handle, WIN32_FILE_ATTRIBUTE_DATA* data);
// The three times of an open file; any pointer may be null.
bool GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// True when `name` names the very file that `handle` has open (the same device and inode, also through
// another link). False when `name` does not exist.
bool IsSameFile(HANDLE handle, const char* name);

// The progress of the files this thread writes while an observer is set, so that a caller can show how
// far a long save has come: the bytes WriteFile has written so far (into all files together since the
// scope began), and each flush of a replacement to the disk (flushing true, TReplacingFile) as it
// begins and after each megabyte of it that reached the disk: a slow disk takes seconds over a flush.
// The observer cannot stop a write, and one that throws is not heard again. Scopes nest; the one
// replaced comes back after.
using TWriteObserver = std::function<void(uint64_t written, bool flushing)>;

class TWriteProgress {
public:
  explicit TWriteProgress(TWriteObserver observer);
  ~TWriteProgress();
  TWriteProgress(const TWriteProgress&) = delete;
  TWriteProgress& operator=(const TWriteProgress&) = delete;

  // The scope of this thread that lives last; null without one.
  static TWriteProgress* Current();
  // What the writes call: `bytes` more written, or a flush under way.
  void Wrote(uint64_t bytes);
  void Flushing();

private:
  void Report(bool flushing);

  TWriteObserver observer_;
  uint64_t written_ = 0;
  TWriteProgress* outer_;
};

// Copies the regular file `source` over `destination` through a TReplacingFile, so a failed copy
// leaves the destination as it was. With failIfExists an existing destination is refused. The copy
// gets the source's permission bits. FIFOs and devices are refused without waiting.
bool CopyFileA(const char* source, const char* destination, bool failIfExists);
// CopyFileA's work without its end: `out` is opened on `destination` and gets all bytes of `source`,
// with the source's permission bits or-ed with `addedMode`; the caller commits it (or drops it, which
// leaves the destination as it was). `progress`, when given, is told `done` of `total` bytes (total above
// 0) before each block is read, the last time with all done; its false stops the copy. False when the
// source cannot be read, `out` is refused or `progress` stopped it; `out` is then discarded.
bool CopyFileToReplacement(const char* source, const char* destination, uint32_t addedMode, TReplacingFile& out,
                           const std::function<bool(uint64_t done, uint64_t total)>& progress = {});

// A read-only mapping object of an open file whose maximum size is maximumSize bytes; refused
// (INVALID_HANDLE_VALUE) for a size of 0 or beyond the file's length. Close it with CloseHandle.
HANDLE CreateFileMappingReadOnly(HANDLE file, uint64_t maximumSize);
// Maps the first `bytes` bytes of a mapping read-only; null on failure or when bytes is 0 or beyond
// the file's length. The view stays valid after the mapping and file handles are closed.
const void* MapViewOfFileReadOnly(HANDLE mapping, size_t bytes);
// Unmaps a view made by MapViewOfFileReadOnly; false (and nothing happens) for any other address.
bool UnmapViewOfFile(const void* base);

} // namespace Win32
