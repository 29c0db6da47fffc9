#include "Win32/TReplacingFile.h"

#include "Win32/Win32File.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Win32 {

namespace {

// A symbolic link is followed to the file it names (a rename over the link itself would replace it
// with a copy). A dangling link is replaced like a missing file.
std::string ResolvedTarget(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
  if (resolved == nullptr) return name;
  return std::string(resolved.get());
}

// The temporary files of one target: ".~", a hash of the target's own name in 16 hex digits and "-",
// then six random characters. The name fits in any folder whatever the target's name is (the target
// plus a suffix would pass the file system's 255 bytes for long names), and a leftover of a save that
// was killed can be told from every other file.
constexpr std::size_t kRandomChars = 6;

std::string TempPrefix(std::string_view ownName) {
  uint64_t hash = 0xcbf29ce484222325u; // FNV-1a
  for (const char c : ownName) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  char name[24];
  std::snprintf(name, sizeof name, ".~%016llx-", static_cast<unsigned long long>(hash));
  return name;
}

// Whether the folder's entry `name` is the file `file` describes.
bool NamesInode(int folderFd, const char* name, const struct stat& file) {
  struct stat named {};
  return ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == file.st_dev &&
         named.st_ino == file.st_ino;
}

// Whether the folder's entry `name` is the file `fd` has open: a remover may take the name away from a
// file in the moment before its replacement locks it.
bool NamesFile(int folderFd, const char* name, int fd) {
  struct stat opened {};
  return ::fstat(fd, &opened) == 0 && NamesInode(folderFd, name, opened);
}

// Whether a replacement may go on with the file it has just made: it holds the file's lock, or the
// file system has no locks (then nobody can tell its file from a leftover, and nobody removes one).
bool Locked(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

// Whether no replacement holds the file a remover has open: only a lock actually taken proves it, so
// every failure counts as held. The lock is shared, which a descriptor open for reading may take on
// every file system (NFS refuses an exclusive lock there with EBADF); it cannot be had while a
// replacement holds its own, nor a replacement take its own while a remover holds this one.
bool Unheld(int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }

// Removes what earlier replacements of the same target left when their process died before it could
// commit or discard. Each file is locked before it is removed, so a replacement that starts meanwhile
// cannot lose the file it has just made.
template <class IsLeftover>
void RemoveLeftoversWhere(int folderFd, IsLeftover isLeftover) {
  const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::fdopendir(listed));
  if (dir == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (!isLeftover(name)) continue;
    const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (Unheld(fd) && NamesFile(folderFd, entry->d_name, fd)) ::unlinkat(folderFd, entry->d_name, 0);
    ::close(fd);
  }
}

void RemoveLeftovers(int folderFd, const std::string& prefix) {
  RemoveLeftoversWhere(folderFd, [&prefix](std::string_view name) {
    return name.size() == prefix.size() + kRandomChars && name.starts_with(prefix);
  });
}

// `prefix` plus random characters in `name`; false when the system gives no random bytes.
bool RandomName(const std::string& prefix, std::string& name) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kRandomChars];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
  name = prefix;
  for (const unsigned char r : random) name += kChars[r % (sizeof kChars - 1)];
  return true;
}

// What a maker of a temporary file answers for a name that is taken: another is tried.
constexpr int kTryAnotherName = -2;

// The descriptor make(candidate) answers for the first of up to 100 names `prefix` plus random
// characters for which it answers other than kTryAnotherName; that name goes to `name` (untouched when
// none was made: -1).
template <class Make>
int MakeUnderFreshName(const std::string& prefix, std::string& name, Make make) {
  std::string candidate;
  for (int attempt = 0; attempt < 100 && RandomName(prefix, candidate); ++attempt) {
    const int fd = make(candidate);
    if (fd == kTryAnotherName) continue;
    if (fd >= 0) name.swap(candidate);
    return fd;
  }
  return -1;
}

// Creates the file `name` in the folder, where no such name may exist yet: with the permission bits
// `mode` themselves where given, else with those any new file gets (0666 less the process's mask). The
// mask is set aside for the call: a file system that keeps permissions but refuses a later change of
// them leaves the file with the bits it was made with. The program makes its files on one thread, so
// no other file is made meanwhile.
int CreateExclusive(int folderFd, const char* name, std::optional<mode_t> mode) {
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
  if (!mode) return ::openat(folderFd, name, kFlags, 0666);
  const mode_t mask = ::umask(0);
  const int fd = ::openat(folderFd, name, kFlags, *mode);
  const int error = errno;
  ::umask(mask);
  errno = error;
  return fd;
}

// A new file of the name `prefix` plus random characters, created in the folder as CreateExclusive
// makes it and locked; its name goes to `name` (untouched when none could be made: -1).
int CreateTempFile(int folderFd, const std::string& prefix, std::optional<mode_t> mode, std::string& name) {
  return MakeUnderFreshName(prefix, name, [folderFd, mode](const std::string& candidate) {
    const int fd = CreateExclusive(folderFd, candidate.c_str(), mode);
    if (fd < 0) return errno == EEXIST ? kTryAnotherName : -1;
    // A file that a remover took for a leftover before it was locked here is gone or going: another
    // name is tried.
    if (Locked(fd) && NamesFile(folderFd, candidate.c_str(), fd)) return fd;
    ::close(fd);
    return kTryAnotherName;
  });
}

// The folder's entry `name` opened to be locked: for writing where the user may, which an exclusive
// lock needs on some file systems (NFS), else for reading.
int OpenToLock(int folderFd, const char* name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::openat(folderFd, name, O_RDWR | kFlags);
  return fd >= 0 ? fd : ::openat(folderFd, name, O_RDONLY | kFlags);
}

// A second name of the regular file `existing` (through a link, of the file it names) in the folder,
// `prefix` plus random characters, locked as CreateTempFile's files are; its name goes to `name`
// (untouched when none was made: -1). The lock is the file's, so one held elsewhere is another save's
// of the same file, or a remover's that takes the name away: then no name is made.
int LinkTempFile(int folderFd, const std::string& prefix, const std::string& existing, std::string& name) {
  struct stat file {};
  if (::stat(existing.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return -1;
  return MakeUnderFreshName(prefix, name, [&](const std::string& candidate) {
    if (::linkat(AT_FDCWD, existing.c_str(), folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return errno == EEXIST ? kTryAnotherName : -1;
    const int fd = OpenToLock(folderFd, candidate.c_str());
    if (fd >= 0 && Locked(fd) && NamesInode(folderFd, candidate.c_str(), file)) return fd;
    const bool ours =
        fd >= 0 ? NamesFile(folderFd, candidate.c_str(), fd) : NamesInode(folderFd, candidate.c_str(), file);
    if (ours) ::unlinkat(folderFd, candidate.c_str(), 0);
    if (fd >= 0) ::close(fd);
    return -1;
  });
}

// A target that exists and that this user may not write is not replaced: the rename would need only
// the folder's permission, so the file's own protection would be ignored. The cause goes to the last
// error, so the caller can name it. Nor is anything but a regular file (a folder cannot be renamed
// over, and a device must not be).
bool MayReplace(int folderFd, const std::string& ownName) {
  struct stat target {};
  if (::fstatat(folderFd, ownName.c_str(), &target, 0) == 0 && !S_ISREG(target.st_mode)) return false;
  if (::faccessat(folderFd, ownName.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) return true;
  if (errno == EACCES || errno == EPERM) SetLastError(ERROR_ACCESS_DENIED);
  if (errno == EROFS) SetLastError(ERROR_WRITE_PROTECT);
  return false;
}

// After a rename in the folder, or the judgement of a folder, failed: when its protection refused it, the
// last error says so.
void NoteFolderRefusal() {
  if (errno == EACCES || errno == EPERM || errno == EROFS) SetLastError(ERROR_CANNOT_MAKE);
}

// A folder opened to name files in; -1, with errno, when it cannot be.
int OpenFolder(const std::string& folder) { return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

// The folder that a replacement of `targetName` writes in, opened (OpenFolder), its path in `folder`
// and the target's own name in it.
int OpenTargetFolder(std::string_view targetName, std::string& ownName, std::string& folder) {
  const std::string target = ResolvedTarget(std::string(targetName));
  const std::size_t slash = target.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  ownName = target.substr(slash == std::string::npos ? 0 : slash + 1);
  return OpenFolder(folder);
}

// Whether a failed permission change says only that the file system keeps no permissions of its own
// (FAT through FUSE, network shares answer ENOSYS, EPERM or EOPNOTSUPP): the file is written all the
// same, as copying tools do, with the permissions that file system gives every file.
bool KeepsNoPermissions(int error) {
  return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP;
}

// Closes a descriptor at the end of the scope.
struct TClosing {
  int fd;
  ~TClosing() {
    if (fd >= 0) ::close(fd);
  }
};

// The bytes the disk is given to write at a time, while a file is written and while it is flushed.
constexpr off_t kSliceBytes = off_t{1} << 20;

// fsync of `fd`, false (errno set) when it failed. With an observer of this thread's writes the file's
// pages go to the disk a slice at a time first, the observer hearing of each: a slow disk takes seconds
// over a flush that one fsync could not report, and the program has no thread to wait on it. The closing
// fsync then has only the metadata left. A file system without ranged flushes takes the one fsync. Most
// slices are on their way since they were written (WrittenUpTo): slices given to the disk one after
// the other only at the end kept it waiting between them, a sixth to a third of a save on a fast disk.
bool Flush(int fd) {
  TWriteProgress* progress = TWriteProgress::Current();
  if (progress == nullptr) return ::fsync(fd) == 0;
  progress->Flushing();
  struct stat file {};
  if (::fstat(fd, &file) == 0) {
    constexpr unsigned kWaitWritten = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    for (off_t at = 0; at < file.st_size; at += kSliceBytes) {
      if (::sync_file_range(fd, at, kSliceBytes, kWaitWritten) != 0) break;
      progress->Flushing();
    }
  }
  return ::fsync(fd) == 0;
}

} // namespace

bool CanReplace(std::string_view targetName) {
  SetLastError(ERROR_SUCCESS);
  try {
    std::string ownName, path;
    const TClosing folder{OpenTargetFolder(targetName, ownName, path)};
    // The order of Open's judgements: the target's own protection is named before the folder's.
    // A folder that is gone is left for the write itself to name: a save may still make it meanwhile.
    if (folder.fd < 0) {
      NoteFolderRefusal();
      return false;
    }
    if (!MayReplace(folder.fd, ownName)) return false;
    if (::faccessat(folder.fd, ".", W_OK | X_OK, AT_EACCESS) == 0) return true;
    NoteCreateFailure();
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void RemoveReplacementLeftovers(std::string_view targetName) {
  try {
    std::string ownName, path;
    const TClosing folder{OpenTargetFolder(targetName, ownName, path)};
    if (folder.fd >= 0) RemoveLeftovers(folder.fd, TempPrefix(ownName));
  } catch (const std::bad_alloc&) {
  }
}

bool IsReplacementTempName(std::string_view name) {
  constexpr std::size_t kHexDigits = 16;
  if (name.size() != 2 + kHexDigits + 1 + kRandomChars || !name.starts_with(".~") ||
      name[2 + kHexDigits] != '-')
    return false;
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto random = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  return std::all_of(name.begin() + 2, name.begin() + 2 + kHexDigits, hex) &&
         std::all_of(name.end() - kRandomChars, name.end(), random);
}

void RemoveReplacementLeftoversIn(std::string_view folderName) {
  try {
    const std::string folder(folderName.empty() ? std::string_view(".") : folderName);
    const TClosing opened{OpenFolder(folder)};
    if (opened.fd >= 0) RemoveLeftoversWhere(opened.fd, &IsReplacementTempName);
  } catch (const std::bad_alloc&) {
  }
}

TReplacingFile::~TReplacingFile() { Discard(); }

bool TReplacingFile::Open(std::string_view targetName, std::optional<uint32_t> mode) {
  std::optional<mode_t> bits;
  if (mode) bits = static_cast<mode_t>(*mode & 07777);
  if (!Begin(targetName, [&](const std::string& prefix) {
        if (struct stat target {}; !bits && ::fstatat(folderFd_, targetName_.c_str(), &target, 0) == 0)
          bits = target.st_mode & 07777;
        fd_ = CreateTempFile(folderFd_, prefix, bits, tempName_);
        if (fd_ < 0) NoteCreateFailure();
      }))
    return false;
  // The change sets what the creation may not have given: a set-group-ID bit the system cleared, the
  // bits a folder's default access list masked.
  if (!bits || ::fchmod(fd_, *bits) == 0 || KeepsNoPermissions(errno)) return true;
  Discard();
  return false;
}

bool TReplacingFile::OpenAsLink(std::string_view targetName, std::string_view existing) {
  if (!Begin(targetName, [&](const std::string& prefix) {
        fd_ = LinkTempFile(folderFd_, prefix, std::string(existing), tempName_);
      }))
    return false;
  linked_ = true;
  return true;
}

template <class MakeTemp>
bool TReplacingFile::Begin(std::string_view targetName, MakeTemp makeTemp) {
  Discard();
  SetLastError(ERROR_SUCCESS);
  try {
    folderFd_ = OpenTargetFolder(targetName, targetName_, folderPath_);
    if (folderFd_ < 0) NoteCreateFailure();
    if (folderFd_ >= 0 && MayReplace(folderFd_, targetName_)) {
      const std::string prefix = TempPrefix(targetName_);
      RemoveLeftovers(folderFd_, prefix);
      makeTemp(prefix);
    }
  } catch (const std::bad_alloc&) {
  }
  if (fd_ < 0) Discard();
  return fd_ >= 0;
}

bool TReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_ || linked_) return false;
  constexpr std::size_t kChunk = 1u << 30; // WriteFile counts in 32 bits
  while (!bytes.empty() && !failed_) {
    const auto n = static_cast<uint32_t>(bytes.size() < kChunk ? bytes.size() : kChunk);
    uint32_t written = 0;
    failed_ = !WriteFile(fd_, bytes.data(), n, &written);
    bytes.remove_prefix(n);
  }
  if (const off_t end = ::lseek(fd_, 0, SEEK_CUR); !failed_ && end > 0) WrittenUpTo(static_cast<uint64_t>(end));
  return !failed_;
}

void TReplacingFile::WrittenUpTo(uint64_t end) {
  if (fd_ < 0 || linked_ || end < writingFrom_ + kSliceBytes) return;
  // A failure here is met again, and reported, by the flush.
  ::sync_file_range(fd_, static_cast<off_t>(writingFrom_), static_cast<off_t>(end - writingFrom_),
                    SYNC_FILE_RANGE_WRITE);
  writingFrom_ = end;
}

bool TReplacingFile::Finish() {
  if (fd_ < 0 || failed_) return false;
  if (::fstat(fd_, &finishedFile_) != 0 || !Close()) {
    Discard();
    return false;
  }
  ::close(folderFd_);
  folderFd_ = -1;
  finished_ = true;
  return true;
}

bool TReplacingFile::Commit() {
  if (finished_) {
    // The folder is found again by its path; a temporary file that is no longer the one finished (a
    // replacement of the same target took it for a leftover) is not renamed.
    folderFd_ = OpenFolder(folderPath_);
    if (folderFd_ < 0 || !NamesInode(folderFd_, tempName_.c_str(), finishedFile_)) {
      if (folderFd_ < 0) NoteCreateFailure();
      tempName_.clear();
      Discard();
      return false;
    }
    return RenameOverTarget(finishedFile_);
  }
  if (fd_ < 0 || failed_) return false;
  // The lock lasts while a descriptor of the open file does: this copy keeps it until the file has its
  // final name, so no remover of leftovers takes the file in between.
  const TClosing locked{::fcntl(fd_, F_DUPFD_CLOEXEC, 0)};
  struct stat file {};
  if (::fstat(fd_, &file) != 0 || !Close()) {
    Discard();
    return false;
  }
  return RenameOverTarget(file);
}

bool TReplacingFile::Close() {
  // A file system that delays its allocation (NFS, a quota) reports a full disk only here. A second
  // name of a file wrote nothing.
  const bool flushed = linked_ || Flush(fd_);
  if (!flushed) NoteDiskFull();
  const bool closed = ::close(fd_) == 0;
  if (!closed) NoteDiskFull();
  fd_ = -1;
  return flushed && closed;
}

bool TReplacingFile::RenameOverTarget(const struct stat& file) {
  if (::renameat(folderFd_, tempName_.c_str(), folderFd_, targetName_.c_str()) != 0) {
    NoteFolderRefusal();
    Discard();
    return false;
  }
  // A rename onto another name of the same file does nothing: that second name is taken back.
  if (linked_ && NamesInode(folderFd_, tempName_.c_str(), file)) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  tempName_.clear();
  Discard();
  return true;
}

void TReplacingFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // A finished file is removed only while its name is still its own.
  if (finished_ && folderFd_ < 0 && !tempName_.empty()) folderFd_ = OpenFolder(folderPath_);
  if (finished_ && !NamesInode(folderFd_, tempName_.c_str(), finishedFile_)) tempName_.clear();
  if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  tempName_.clear();
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
  targetName_.clear();
  folderPath_.clear();
  failed_ = false;
  linked_ = false;
  finished_ = false;
  writingFrom_ = 0;
}

} // namespace Win32
