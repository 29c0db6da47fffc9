#include "Fundal/testing/FileSystemFaults.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Fundal::Testing {

namespace {

// Test binaries run their tests on one thread.
std::optional<TFileSystemFault> fault;
int faultError = 0;

bool Is(TFileSystemFault kind) { return fault == kind; }

int Refuse(int error) {
  errno = error;
  return -1;
}

} // namespace

TFileSystemFaultScope::TFileSystemFaultScope(TFileSystemFault kind, int error) {
  fault = kind;
  faultError = error;
}

TFileSystemFaultScope::~TFileSystemFaultScope() { fault.reset(); }

} // namespace Fundal::Testing

// The stand-ins: the process's calls of these names, the libraries' included, reach them first. The
// system's own work is asked of the kernel directly.
extern "C" {

int flock(int fd, int operation) {
  using Fundal::Testing::Is;
  using Fundal::Testing::Refuse;
  using Fundal::Testing::TFileSystemFault;
  if (Is(TFileSystemFault::kNoLocks)) return Refuse(ENOLCK);
  if (Is(TFileSystemFault::kLocksRefusedAsBadDescriptor)) return Refuse(EBADF);
  if (Is(TFileSystemFault::kLocksLikeNfs) && (operation & LOCK_UN) == 0) {
    const int access = ::fcntl(fd, F_GETFL);
    if (access < 0) return -1;
    const bool mayRead = (access & O_ACCMODE) != O_WRONLY, mayWrite = (access & O_ACCMODE) != O_RDONLY;
    if ((operation & LOCK_EX) != 0 ? !mayWrite : !mayRead) return Refuse(EBADF);
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

int linkat(int oldFolder, const char* oldPath, int newFolder, const char* newPath, int flags) {
  using Fundal::Testing::TFileSystemFault;
  if (Fundal::Testing::Is(TFileSystemFault::kNoHardLinks)) return Fundal::Testing::Refuse(EPERM);
  return static_cast<int>(::syscall(SYS_linkat, oldFolder, oldPath, newFolder, newPath, flags));
}

int link(const char* oldPath, const char* newPath) { return linkat(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0); }

int fchmod(int fd, mode_t mode) {
  using Fundal::Testing::TFileSystemFault;
  if (Fundal::Testing::Is(TFileSystemFault::kPermissionChangesFail))
    return Fundal::Testing::Refuse(Fundal::Testing::faultError);
  return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

int unlink(const char* path) {
  using Fundal::Testing::TFileSystemFault;
  if (Fundal::Testing::Is(TFileSystemFault::kDeletesFail)) return Fundal::Testing::Refuse(Fundal::Testing::faultError);
  return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

// As the C library's: a file is unlinked, an empty folder removed.
int remove(const char* path) {
  const int removed = unlink(path);
  if (removed == 0 || errno != EISDIR) return removed;
  return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}

} // extern "C"
