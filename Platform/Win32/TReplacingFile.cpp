#include "Win32/TReplacingFile.h"

#include "Win32/Win32File.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <dirent.h>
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

// The temporary files of one target: ".~", a hash of the target's own name in 16 hex digits and "-",
// then six characters of mkostemp. The name fits in any folder whatever the target's name is (the
// target plus a suffix would pass the file system's 255 bytes for long names), and a leftover of a
// save that was killed can be told from every other file.
constexpr std::size_t kRandomChars = 6;

std::string TempPrefix(std::string_view targetName) {
  const std::size_t slash = targetName.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : targetName.substr(0, slash + 1);
  const std::string_view own = targetName.substr(folder.size());
  uint64_t hash = 0xcbf29ce484222325u; // FNV-1a
  for (const char c : own) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  char name[24];
  std::snprintf(name, sizeof name, ".~%016llx-", static_cast<unsigned long long>(hash));
  return std::string(folder) + name;
}

// Removes what an earlier replacement of the same target left when its process died before it could
// commit or discard.
void RemoveLeftovers(const std::string& prefix) {
  const std::size_t slash = prefix.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : prefix.substr(0, slash + 1);
  const std::string_view own = std::string_view(prefix).substr(slash == std::string::npos ? 0 : slash + 1);
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name.size() != own.size() + kRandomChars || !name.starts_with(own)) continue;
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

// A target that exists and that this user may not write is not replaced: the rename would need only
// the folder's permission, so the file's own protection would be ignored.
bool MayReplace(const std::string& targetName) {
  return ::faccessat(AT_FDCWD, targetName.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

} // namespace

TReplacingFile::~TReplacingFile() { Discard(); }

bool TReplacingFile::Open(std::string_view targetName, std::optional<uint32_t> mode) {
  Discard();
  try {
    targetName_ = ResolvedTarget(std::string(targetName));
    if (!MayReplace(targetName_)) {
      targetName_.clear();
      return false;
    }
    tempName_ = TempPrefix(targetName_);
    RemoveLeftovers(tempName_);
    tempName_.append(kRandomChars, 'X');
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
