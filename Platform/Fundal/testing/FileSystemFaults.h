// Faults of file systems that a test machine's own disks do not show, made in the test process by
// standing in for the C library's flock, link, linkat, fchmod, unlink and remove (this target defines them and hands
// every other call to the system). Link FundalFileSystemFaults only into a test binary that uses it. A child
// forked while a fault is on keeps it.
#pragma once

namespace Fundal::Testing {

enum class TFileSystemFault {
  // flock takes an exclusive lock only on a descriptor open for writing and a shared one only on a
  // descriptor open for reading, and refuses the other with EBADF: NFS makes flock a byte-range lock,
  // which asks for that access.
  kLocksLikeNfs,
  // Every flock fails with ENOLCK: a file system without locks (an NFS server without a lock service).
  kNoLocks,
  // Every flock fails with EBADF, as NFS answers a lock the descriptor's access does not allow.
  kLocksRefusedAsBadDescriptor,
  // link and linkat fail with EPERM: a file system without hard links (FAT, exFAT).
  kNoHardLinks,
  // fchmod fails with the scope's error: ENOSYS, EPERM or EOPNOTSUPP where a file system keeps no
  // permissions (FAT through FUSE, network shares), any other for a true failure.
  kPermissionChangesFail,
  // unlink and remove fail with the scope's error: EROFS or EACCES where the folder is a read-only
  // disk's or the user may not change it, which a superuser's test cannot make with permissions.
  kDeletesFail,
};

// The fault is on while the object lives (one at a time); `error` is the errno of the faults that take
// one.
class TFileSystemFaultScope {
public:
  explicit TFileSystemFaultScope(TFileSystemFault fault, int error = 0);
  ~TFileSystemFaultScope();
  TFileSystemFaultScope(const TFileSystemFaultScope&) = delete;
  TFileSystemFaultScope& operator=(const TFileSystemFaultScope&) = delete;
};

} // namespace Fundal::Testing
