#include "Win32/TReplacingFile.h"

#include "Win32/Win32File.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Win32 {

namespace {

// The permission bits a file created now with mode 0666 would get.
mode_t NewFileMode() {
  // The system runs on one thread, so reading the mask by setting it for a moment is safe.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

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

// Whether the folder's entry `name` is the file `fd` has open: a remover may take the name away from a
// file in the moment before its replacement locks it.
bool NamesFile(int folderFd, const char* name, int fd) {
  struct stat named {}, opened {};
  return ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Whether no replacement holds the open file: its lock can be taken, or the file system has no locks.
bool Unheld(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

// Removes what earlier replacements of the same target left when their process died before it could
// commit or discard. Each file is locked before it is removed, so a replacement that starts meanwhile
// cannot lose the file it has just made.
void RemoveLeftovers(int folderFd, const std::string& prefix) {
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
    if (name.size() != prefix.size() + kRandomChars || !name.starts_with(prefix)) continue;
    const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (Unheld(fd) && NamesFile(folderFd, entry->d_name, fd)) ::unlinkat(folderFd, entry->d_name, 0);
    ::close(fd);
  }
}

// A new file of the name `prefix` plus random characters, created in the folder and locked; its name
// goes to `name` (untouched when none could be made: -1).
int CreateTempFile(int folderFd, const std::string& prefix, std::string& name) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string candidate = prefix;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kRandomChars];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    candidate.resize(prefix.size());
    for (const unsigned char r : random) candidate += kChars[r % (sizeof kChars - 1)];
    const int fd = ::openat(folderFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return -1;
    if (fd < 0) continue;
    // A file that a remover took for a leftover before it was locked here is gone or going: another
    // name is tried.
    if (!Unheld(fd) || !NamesFile(folderFd, candidate.c_str(), fd)) {
      ::close(fd);
      continue;
    }
    name.swap(candidate);
    return fd;
  }
  return -1;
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

// After a failed call on the folder: when its protection refused the call, the last error says so.
void NoteFolderRefusal() {
  if (errno == EACCES || errno == EPERM || errno == EROFS) SetLastError(ERROR_CANNOT_MAKE);
}

// The folder that a replacement of `targetName` writes in, opened to name files in (-1, with errno,
// when it cannot be), and the target's own name in it.
int OpenTargetFolder(std::string_view targetName, std::string& ownName) {
  const std::string target = ResolvedTarget(std::string(targetName));
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  ownName = target.substr(slash == std::string::npos ? 0 : slash + 1);
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Closes a descriptor at the end of the scope.
struct TClosing {
  int fd;
  ~TClosing() {
    if (fd >= 0) ::close(fd);
  }
};

} // namespace

bool CanReplace(std::string_view targetName) {
  SetLastError(ERROR_SUCCESS);
  try {
    std::string ownName;
    const TClosing folder{OpenTargetFolder(targetName, ownName)};
    // The order of Open's judgements: the target's own protection is named before the folder's.
    if (folder.fd < 0) {
      NoteFolderRefusal();
      return false;
    }
    if (!MayReplace(folder.fd, ownName)) return false;
    if (::faccessat(folder.fd, ".", W_OK | X_OK, AT_EACCESS) == 0) return true;
    NoteFolderRefusal();
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void RemoveReplacementLeftovers(std::string_view targetName) {
  try {
    std::string ownName;
    const TClosing folder{OpenTargetFolder(targetName, ownName)};
    if (folder.fd >= 0) RemoveLeftovers(folder.fd, TempPrefix(ownName));
  } catch (const std::bad_alloc&) {
  }
}

TReplacingFile::~TReplacingFile() { Discard(); }

bool TReplacingFile::Open(std::string_view targetName, std::optional<uint32_t> mode) {
  Discard();
  SetLastError(ERROR_SUCCESS);
  try {
    folderFd_ = OpenTargetFolder(targetName, targetName_);
    if (folderFd_ < 0) NoteFolderRefusal();
    if (folderFd_ < 0 || !MayReplace(folderFd_, targetName_)) {
      Discard();
      return false;
    }
    const std::string prefix = TempPrefix(targetName_);
    RemoveLeftovers(folderFd_, prefix);
    fd_ = CreateTempFile(folderFd_, prefix, tempName_);
    if (fd_ < 0) NoteFolderRefusal();
  } catch (const std::bad_alloc&) {
    Discard();
    return false;
  }
  if (fd_ < 0) {
    Discard();
    return false;
  }
  if (!mode) {
    struct stat target {};
    mode = ::fstatat(folderFd_, targetName_.c_str(), &target, 0) == 0 ? (target.st_mode & 07777) : NewFileMode();
  }
  failed_ = ::fchmod(fd_, static_cast<mode_t>(*mode & 07777)) != 0;
  return !failed_;
}

bool TReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  constexpr std::size_t kChunk = 1u << 30; // WriteFile counts in 32 bits
  while (!bytes.empty() && !failed_) {
    const auto n = static_cast<uint32_t>(bytes.size() < kChunk ? bytes.size() : kChunk);
    uint32_t written = 0;
    failed_ = !WriteFile(fd_, bytes.data(), n, &written);
    bytes.remove_prefix(n);
  }
  return !failed_;
}

bool TReplacingFile::Commit() {
  if (fd_ < 0 || failed_) return false;
  // The lock lasts while a descriptor of the open file does: this copy keeps it until the file has its
  // final name, so no remover of leftovers takes the file in between.
  const TClosing locked{::fcntl(fd_, F_DUPFD_CLOEXEC, 0)};
  // A file system that delays its allocation (NFS, a quota) reports a full disk only here.
  const bool flushed = ::fsync(fd_) == 0;
  if (!flushed) NoteDiskFull();
  const bool closed = ::close(fd_) == 0;
  if (!closed) NoteDiskFull();
  fd_ = -1;
  if (!flushed || !closed || ::renameat(folderFd_, tempName_.c_str(), folderFd_, targetName_.c_str()) != 0) {
    if (flushed && closed) NoteFolderRefusal();
    Discard();
    return false;
  }
  tempName_.clear();
  Discard();
  return true;
}

void TReplacingFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  tempName_.clear();
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
  targetName_.clear();
  failed_ = false;
}

} // namespace Win32
