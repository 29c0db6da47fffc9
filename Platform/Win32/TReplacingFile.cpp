#include "Win32/TReplacingFile.h"

#include "Win32/Win32File.h"

#include <cstdlib>
#include <memory>
#include <new>

#include <fcntl.h>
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

} // namespace

TReplacingFile::~TReplacingFile() { Discard(); }

bool TReplacingFile::Open(std::string_view targetName, std::optional<uint32_t> mode) {
  Discard();
  try {
    targetName_ = ResolvedTarget(std::string(targetName));
    tempName_ = targetName_ + ".XXXXXX";
  } catch (const std::bad_alloc&) {
    targetName_.clear();
    tempName_.clear();
    return false;
  }
  fd_ = ::mkostemp(tempName_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    tempName_.clear();
    return false;
  }
  if (!mode) {
    struct stat target {};
    mode = ::stat(targetName_.c_str(), &target) == 0 ? (target.st_mode & 07777) : NewFileMode();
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

} // namespace Win32
