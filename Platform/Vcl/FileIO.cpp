#include "Vcl/FileIO.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vcl {

namespace {

// Closes a descriptor on every path out of a scope.
class TFdCloser {
public:
  explicit TFdCloser(int fd) : fd_(fd) {}
  ~TFdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFdCloser(const TFdCloser&) = delete;
  TFdCloser& operator=(const TFdCloser&) = delete;

private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The permission bits a file created now with mode 0666 would get.
mode_t NewFileMode() {
  // The system runs on one thread, so reading the mask by setting it for a moment is safe.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A symbolic link is followed to the file it names, so that a save updates that file and the link
// stays a link (a rename over the link itself would replace it with a copy). A dangling link is
// replaced like a missing file.
AnsiString ResolvedTarget(const AnsiString& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return name;
  AnsiString path(resolved);
  std::free(resolved);
  return path;
}

} // namespace

bool ReadWholeFile(const AnsiString& fileName, AnsiString& text) {
  text.clear();
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer before the type check below.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  TFdCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  try {
    char chunk[65536];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got == 0) return true;
      if (got < 0) {
        if (errno == EINTR) continue;
        text.clear();
        return false;
      }
      text.append(chunk, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    text.clear();
    return false;
  }
}

TReplacingFile::~TReplacingFile() { Discard(); }

bool TReplacingFile::Open(const AnsiString& targetName) {
  Discard();
  targetName_ = ResolvedTarget(targetName);
  tempName_ = targetName_ + ".XXXXXX";
  fd_ = ::mkostemp(tempName_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    tempName_.clear();
    return false;
  }
  struct stat target {};
  const mode_t mode = ::stat(targetName_.c_str(), &target) == 0 ? (target.st_mode & 07777) : NewFileMode();
  failed_ = ::fchmod(fd_, mode) != 0;
  return !failed_;
}

bool TReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  failed_ = !WriteAll(fd_, bytes);
  return !failed_;
}

bool TReplacingFile::Commit() {
  if (fd_ < 0 || failed_) return false;
  const bool flushed = ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!flushed || !closed || ::rename(tempName_.c_str(), targetName_.c_str()) != 0) {
    Discard();
    return false;
  }
  tempName_.clear();
  return true;
}

void TReplacingFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) ::unlink(tempName_.c_str());
  tempName_.clear();
  failed_ = false;
}

} // namespace Vcl
