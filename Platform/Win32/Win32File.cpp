/*
 * Carries out Win32-style file calls with POSIX ones, using plain file descriptors as handles. A
 * whole-file copy runs from CopyFileA through CopyFileToReplacement, which reads with CreateFileA
 * and ReadFile and hands each block to a TReplacingFile; the target changes only at Commit. The
 * last error and the current write observer belong to the thread, while the table of mapped views
 * is shared by the process under a mutex. The error notes read errno, so they must run before
 * another call can change it.
 */
#include "Win32/Win32File.h"

#include "Win32/TReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Win32 {

namespace {
// No success in the calls below clears it, so a caller that wants to know the cause of one failure
// sets ERROR_SUCCESS first.
thread_local uint32_t lastError = ERROR_SUCCESS;
} // namespace

uint32_t GetLastError() { return lastError; }

void SetLastError(uint32_t error) { lastError = error; }

void NoteDiskFull() {
  if (errno == ENOSPC || errno == EDQUOT) lastError = ERROR_DISK_FULL;
}

void NoteCreateFailure() {
  if (errno == EACCES || errno == EPERM || errno == EROFS) lastError = ERROR_CANNOT_MAKE;
  if (errno == ENOENT || errno == ENOTDIR) lastError = ERROR_PATH_NOT_FOUND;
  if (errno == ENAMETOOLONG) lastError = ERROR_FILENAME_EXCED_RANGE;
  NoteDiskFull();
}

namespace {

// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01 (the POSIX epoch).
constexpr int64_t kEpochDifferenceSec = 11644473600;
constexpr int64_t kIntervalsPerSec = 10000000; // 100-nanosecond intervals

// Times a FILETIME cannot count are clamped: before 1601 to 0, and beyond its last second (about the
// year 60000, which tmpfs and others will store) to its largest value, rather than overflowing.
FILETIME ToFileTime(const struct statx_timestamp& t) {
  // This is 1844674407369: times 10000000 it leaves more than the 9999999 intervals the
  // nanoseconds can add, so the sum below cannot wrap.
  constexpr uint64_t kLastSec = UINT64_MAX / kIntervalsPerSec - 1; // room left for the nanoseconds
  uint64_t value = 0;
  if (t.tv_sec >= -kEpochDifferenceSec) {
    // A time before 1970 wraps in the cast and the addition brings it back: -1 gives 11644473599,
    // and 0 gives 11644473600, stored as 116444736000000000 intervals.
    const uint64_t sec = static_cast<uint64_t>(t.tv_sec) + kEpochDifferenceSec;
    value = sec > kLastSec ? UINT64_MAX : sec * kIntervalsPerSec + t.tv_nsec / 100;
  }
  return FILETIME{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
}

bool StatHandle(HANDLE handle, struct statx* info) {
  // AT_FDCWD is negative too, and statx would answer for the current folder instead of failing.
  if (handle < 0) return false;
  const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  return statx(handle, "", AT_EMPTY_PATH, mask, info) == 0;
}

FILETIME CreationTime(const struct statx& info) {
  // Asking for the birth time does not ensure it: stx_mask tells which fields the file system
  // really filled.
  return ToFileTime((info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime);
}

// Read-only reflects the owner's write bit alone, not whether this process may write: mode 0444
// gives READONLY, a folder of mode 0755 gives DIRECTORY. NORMAL stands only where no other
// attribute does.
uint32_t Attributes(const struct statx& info) {
  uint32_t attributes = 0;
  if (S_ISDIR(info.stx_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((info.stx_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// Views by base address, so that an unmap needs only the address (as on Windows) and never touches
// memory that is no view of ours.
std::mutex viewsMutex;
// Callers hold viewsMutex for as long as they use the map or an iterator into it. The value is the
// length munmap needs.
std::map<const void*, size_t>& Views() {
  static std::map<const void*, size_t> views;
  return views;
}

bool WriteAll(int fd, const char* data, size_t n, size_t* written) {
  *written = 0;
  while (*written < n) {
    const ssize_t r = ::write(fd, data + *written, n - *written);
    if (r < 0 && errno == EINTR) continue;
    // An answer of 0 counts as failure, since repeating it could loop forever. If 6 of 10 bytes go
    // out first, the next call offers the 4 from offset 6, and *written stays 6 should that fail.
    if (r <= 0) return false;
    *written += static_cast<size_t>(r);
  }
  return true;
}

} // namespace

HANDLE CreateFileA(const char* name, uint32_t access, uint32_t /*shareMode*/, uint32_t creation) {
  if (name == nullptr) return INVALID_HANDLE_VALUE;
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  if (!read && !write) return INVALID_HANDLE_VALUE;
  // O_NONBLOCK only for the open itself: opening a FIFO would otherwise wait for a peer forever.
  int flags = O_CLOEXEC | O_NONBLOCK | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  if (creation == CREATE_ALWAYS) {
    if (!write) return INVALID_HANDLE_VALUE;
    flags |= O_CREAT | O_TRUNC;
  } else if (creation != OPEN_EXISTING) {
    return INVALID_HANDLE_VALUE;
  }
  int fd;
  do {
    fd = ::open(name, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  // A stream serves regular files only: folders, FIFOs and devices have no size to record.
  struct stat info;
  // The flags are read back so that clearing O_NONBLOCK leaves the other status flags alone; later
  // reads and writes then block as usual.
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
      ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  return fd;
}

bool CloseHandle(HANDLE handle) { return handle >= 0 && ::close(handle) == 0; }

namespace {

thread_local TWriteProgress* currentWrites = nullptr;

} // namespace

// The scopes form a stack through outer_, so they must end in reverse order and on the thread that
// began them. Only the innermost hears of a write; its bytes are not added to the outer ones.
TWriteProgress::TWriteProgress(TWriteObserver observer) : observer_(std::move(observer)), outer_(currentWrites) {
  currentWrites = this;
}

TWriteProgress* TWriteProgress::Current() { return currentWrites; }

TWriteProgress::~TWriteProgress() { currentWrites = outer_; }

void TWriteProgress::Wrote(uint64_t bytes) {
  written_ += bytes;
  Report(/*flushing=*/false);
}

void TWriteProgress::Flushing() { Report(/*flushing=*/true); }

void TWriteProgress::Report(bool flushing) {
  if (!observer_) return;
  try {
    observer_(written_, flushing);
  } catch (...) {
    // The exception ends here so that it cannot turn a write into a failure; the byte count goes
    // on without an observer.
    observer_ = nullptr;
  }
}

bool ReadFile(HANDLE handle, void* buf, uint32_t n, uint32_t* read) {
  *read = 0;
  if (handle < 0) return false;
  auto* bytes = static_cast<char*>(buf);
  while (*read < n) {
    const ssize_t r = ::read(handle, bytes + *read, n - *read);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break; // end of file
    *read += static_cast<uint32_t>(r);
  }
  // Success with *read below n means the end was reached; at the end itself that is success with 0
  // bytes.
  return true;
}

bool WriteFile(HANDLE handle, const void* buf, uint32_t n, uint32_t* written) {
  *written = 0;
  if (handle < 0) return false;
  size_t done = 0;
  errno = 0; // a write that answers 0 bytes sets none
  const bool ok = WriteAll(handle, static_cast<const char*>(buf), n, &done);
  *written = static_cast<uint32_t>(done);
  if (TWriteProgress* progress = TWriteProgress::Current()) {
    const int error = errno; // the observer's work must not hide why the write failed
    progress->Wrote(done);
    errno = error;
  }
  // This relies on the errno restored above, and on WriteAll having left it as the failed write
  // set it.
  if (!ok) NoteDiskFull();
  return ok;
}

bool SetFilePointerEx(HANDLE handle, int64_t distance, uint64_t* newPos, uint32_t origin) {
  if (handle < 0) return false;
  int whence;
  switch (origin) {
  case FILE_BEGIN: whence = SEEK_SET; break;
  case FILE_CURRENT: whence = SEEK_CUR; break;
  case FILE_END: whence = SEEK_END; break;
  default: return false;
  }
  // A position beyond the end is accepted and does not lengthen the file until something is
  // written there.
  const off_t pos = ::lseek(handle, static_cast<off_t>(distance), whence);
  if (pos < 0) return false;
  if (newPos != nullptr) *newPos = static_cast<uint64_t>(pos);
  return true;
}

bool GetFileAttributesByHandle(HANDLE handle, WIN32_FILE_ATTRIBUTE_DATA* data) {
  struct statx info;
  if (data == nullptr || !StatHandle(handle, &info)) return false;
  data->dwFileAttributes = Attributes(info);
  data->ftCreationTime = CreationTime(info);
  data->ftLastAccessTime = ToFileTime(info.stx_atime);
  data->ftLastWriteTime = ToFileTime(info.stx_mtime);
  // A size of 5368709120 bytes (5 GiB) splits into high 1 and low 1073741824.
  data->nFileSizeHigh = static_cast<uint32_t>(info.stx_size >> 32);
  data->nFileSizeLow = static_cast<uint32_t>(info.stx_size);
  return true;
}

bool GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  struct statx info;
  if (!StatHandle(handle, &info)) return false;
  if (creation != nullptr) *creation = CreationTime(info);
  if (lastAccess != nullptr) *lastAccess = ToFileTime(info.stx_atime);
  if (lastWrite != nullptr) *lastWrite = ToFileTime(info.stx_mtime);
  return true;
}

bool IsSameFile(HANDLE handle, const char* name) {
  struct stat open, named;
  if (handle < 0 || name == nullptr || ::fstat(handle, &open) != 0 || ::stat(name, &named) != 0) {
    return false;
  }
  // Inode numbers are unique only within one file system, so the device must match as well.
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool CopyFileA(const char* source, const char* destination, bool failIfExists) {
  if (source == nullptr || destination == nullptr) return false;
  struct stat existing;
  if (failIfExists && ::stat(destination, &existing) == 0) return false;
  TReplacingFile out;
  // When the copy or the commit fails, the destructor of `out` removes whatever temporary file
  // remains.
  return CopyFileToReplacement(source, destination, 0, out) && out.Commit();
}

bool CopyFileToReplacement(const char* source, const char* destination, uint32_t addedMode,
                           TReplacingFile& out, const std::function<bool(uint64_t, uint64_t)>& progress) {
  // A source that cannot be read is no cause of the destination's: an earlier write's must not stay.
  SetLastError(ERROR_SUCCESS);
  if (source == nullptr || destination == nullptr) return false;
  const HANDLE in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (in == INVALID_HANDLE_VALUE) return false;
  struct stat sourceInfo;
  // The mask drops the file type bits from st_mode: 0100444 with 0200 added becomes 0644.
  bool ok = ::fstat(in, &sourceInfo) == 0 && out.Open(destination, (sourceInfo.st_mode | addedMode) & 07777);
  char block[65536];
  // At least 1, so that a caller may divide by it even for an empty source. A source of 100000
  // bytes reports 0, 65536 and 100000 done, the last just before the read that finds the end.
  const uint64_t total = std::max<uint64_t>(ok ? static_cast<uint64_t>(sourceInfo.st_size) : 0, 1);
  for (uint64_t done = 0; ok;) {
    if (progress && !progress(done, total)) {
      ok = false;
      break;
    }
    uint32_t got = 0;
    ok = ReadFile(in, block, sizeof block, &got);
    if (!ok || got == 0) break;
    ok = out.Write(std::string_view(block, got));
    done += got;
  }
  ::close(in);
  // Discard keeps the last error, so the cause set by Open or Write still reaches the caller.
  if (!ok) out.Discard();
  return ok;
}

HANDLE CreateFileMappingReadOnly(HANDLE file, uint64_t maximumSize) {
  struct stat info;
  if (file < 0 || maximumSize == 0 || ::fstat(file, &info) != 0) return INVALID_HANDLE_VALUE;
  if (maximumSize > static_cast<uint64_t>(info.st_size)) return INVALID_HANDLE_VALUE;
  // The mapping is a descriptor of its own, so the file handle may be closed first. maximumSize is
  // only checked here, not stored: a view is later measured against the file's length.
  const int mapping = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
  return mapping < 0 ? INVALID_HANDLE_VALUE : mapping;
}

const void* MapViewOfFileReadOnly(HANDLE mapping, size_t bytes) {
  struct stat info;
  if (mapping < 0 || bytes == 0 || ::fstat(mapping, &info) != 0) return nullptr;
  // Touching a page wholly beyond the file's end would raise SIGBUS instead of failing here.
  if (bytes > static_cast<uint64_t>(info.st_size)) return nullptr;
  void* base = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, mapping, 0);
  if (base == MAP_FAILED) return nullptr;
  std::lock_guard lock(viewsMutex);
  // Recording the view may need memory. Without a record UnmapViewOfFile would refuse the address,
  // so the view is undone when that fails.
  try {
    Views()[base] = bytes;
  } catch (const std::bad_alloc&) {
    ::munmap(base, bytes);
    return nullptr;
  }
  return base;
}

bool UnmapViewOfFile(const void* base) {
  // Held from the lookup to the erase: once munmap frees the address, another thread may be given
  // it by mmap, and its new record must not be the one erased.
  std::lock_guard lock(viewsMutex);
  const auto view = Views().find(base);
  if (view == Views().end()) return false;
  ::munmap(const_cast<void*>(view->first), view->second);
  Views().erase(view);
  return true;
}

} // namespace Win32
