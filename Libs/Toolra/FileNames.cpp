#include "Toolra/FileNames.h"

#include "Fundal/OutOfMemory.h"
#include "Toolra/StoredSpelling.h"
#include "Vcl/SysUtils.h"
#include "Win32/Win32File.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Toolra {

namespace {

// The search for a free name gives up after this many taken names (a folder that cannot be listed
// would otherwise be searched for ever).
constexpr uint32_t kMaxNameAttempts = 100000;

bool CopyOut(std::string_view name, char* buffer) {
  if (name.size() >= kFileNameBufferSize) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  return true;
}

// A name that would not fit the caller's buffer: said as the file system says a path too long. False.
bool NameTooLong() {
  Win32::SetLastError(Win32::ERROR_FILENAME_EXCED_RANGE);
  return false;
}

// What a numbered name is to the search: free (and, for a claim, made), taken, or a failure that
// another number would not cure.
enum class TNameState { kFree, kTaken, kFailed };

// Taken where anything has the name (a dangling link too), or it cannot be told.
TNameState DiskState(const std::string& path, std::string_view /*name*/) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT ? TNameState::kTaken : TNameState::kFree;
}

// Creates the file unless something has the name already (a dangling link too). A folder that takes
// no file leaves its cause in Win32's last error, for the caller's box.
TNameState Claim(const std::string& name) {
  const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0 && errno == EEXIST) return TNameState::kTaken;
  if (file < 0) {
    Win32::NoteCreateFailure();
    return TNameState::kFailed;
  }
  struct stat info {};
  // A writer that replaces the file keeps its permissions, and refuses a file its owner may not write.
  const bool usable = ::fstat(file, &info) == 0 && ((info.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR) ||
                                                    ::fchmod(file, (info.st_mode | S_IRUSR | S_IWUSR) & 07777) == 0);
  ::close(file);
  if (usable) return TNameState::kFree;
  ::unlink(name.c_str());
  return TNameState::kFailed;
}

// The names a claim passes over, folded: on a disk that folds case a new file of a recorded name in
// other case would be the file that record names.
std::vector<std::u32string> FoldedNames(const std::vector<std::string>& names) {
  std::vector<std::u32string> folded;
  folded.reserve(names.size());
  for (const std::string& name : names) folded.push_back(CaseFolded(name));
  std::sort(folded.begin(), folded.end());
  return folded;
}

// A claim of every name that `sorted` (file names without folder, FoldedNames) holds in no case.
auto ClaimUnlessTaken(const std::vector<std::u32string>& sorted) {
  return [&sorted](const std::string& path, std::string_view name) {
    return std::binary_search(sorted.begin(), sorted.end(), CaseFolded(name)) ? TNameState::kTaken : Claim(path);
  };
}

std::string TempFolder() {
  std::error_code error;
  const std::string folder = std::filesystem::temp_directory_path(error).string();
  return error || folder.empty() ? std::string("/") : folder;
}

// The folder with a separator and the prefix (`folderSize` bytes of it the folder's), and the
// extension with its dot.
struct TNameParts {
  std::string stem;
  std::size_t folderSize;
  std::string extension;
};

TNameParts MakeParts(std::string folder, const char* prefix, const char* extension) {
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  const std::size_t folderSize = folder.size();
  if (prefix != nullptr) folder += prefix;
  std::string ext = extension != nullptr && *extension != '\0' ? extension : ".tmp";
  if (ext.front() != '.') ext.insert(ext.begin(), '.');
  return {std::move(folder), folderSize, std::move(ext)};
}

// The first name of stem + number + extension, numbers taken from `next`, that `state` finds free.
template <class NextNumber, class NameState>
bool FindFreeName(const TNameParts& parts, NextNumber next, NameState state, char* buffer) {
  buffer[0] = '\0';
  for (uint32_t attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string name = parts.stem + std::to_string(next()) + parts.extension;
    if (name.size() >= kFileNameBufferSize) return NameTooLong();
    switch (state(name, std::string_view(name).substr(parts.folderSize))) {
    case TNameState::kFree: return CopyOut(name, buffer);
    case TNameState::kFailed: return false;
    case TNameState::kTaken: break;
    }
  }
  return false;
}

// A numbered name in `folder` (numbered from 1), or at random in the temporary folder when `folder`
// is null or empty, that `state` (path, file name) finds free.
template <class NameState>
bool NumberedName(const char* folder, const char* prefix, const char* extension, NameState state, char* buffer) {
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  return Fundal::AnswerOnOutOfMemory(false, [&] {
    if (folder == nullptr || *folder == '\0') {
      static std::mt19937 generator{std::random_device{}()};
      std::uniform_int_distribution<int32_t> number(0, 2147483646);
      return FindFreeName(MakeParts(TempFolder(), prefix, extension), [&] { return number(generator); }, state, buffer);
    }
    const std::string trimmed = Vcl::Trim(folder);
    if (trimmed.empty()) return false;
    uint32_t counter = 0;
    return FindFreeName(MakeParts(trimmed, prefix, extension), [&] { return ++counter; }, state, buffer);
  });
}

// A regular file of this user without the owner's write permission gets it (a backup copied from a
// read-only file by an earlier version could otherwise never be replaced).
void LetOwnerWrite(const char* path) {
  struct stat info {};
  if (::lstat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & S_IWUSR) == 0)
    ::chmod(path, (info.st_mode | S_IWUSR) & 07777);
}

} // namespace

std::string BackupNameOf(std::string_view fileName) {
  std::string backup;
  const bool made = Fundal::AnswerOnOutOfMemory(false, [&] {
    const std::string extension = Vcl::ExtractFileExt(fileName);
    backup.assign(fileName.substr(0, fileName.size() - extension.size()));
    if (!extension.empty()) {
      backup += '.';
      if (extension.size() < 2 || extension[1] != '~') backup += '~';
      backup.append(extension, 1);
    }
    return true;
  });
  if (!made) backup.clear();
  return backup;
}

char* MakeBackupName(const char* fileName, char* buffer) {
  if (buffer == nullptr) return buffer;
  buffer[0] = '\0';
  if (fileName == nullptr) return buffer;
  Fundal::AnswerOnOutOfMemory(false, [&] { return CopyOut(BackupNameOf(fileName), buffer); });
  return buffer;
}

bool TBackupCopy::PrepareName(const char* fileName) {
  Drop();
  Win32::SetLastError(Win32::ERROR_SUCCESS);
  if (fileName == nullptr) return false;
  backup_ = BackupNameOf(fileName);
  if (backup_.empty() || backup_ == fileName) return false;
  LetOwnerWrite(backup_.c_str());
  return true;
}

bool TBackupCopy::Make(const char* fileName) {
  return PrepareName(fileName) && Win32::CopyFileToReplacement(fileName, backup_.c_str(), S_IWUSR, copy_);
}

bool TBackupCopy::Link(const char* fileName) {
  return PrepareName(fileName) && copy_.OpenAsLink(backup_.c_str(), fileName);
}

bool TBackupCopy::Keep() {
  if (!copy_.Commit()) return false;
  // The file a second name was made of has been replaced by now: its mode is the backup's alone. A
  // copy was made with the owner's write permission already.
  LetOwnerWrite(backup_.c_str());
  return true;
}

void TBackupCopy::Drop() { copy_.Discard(); }

int MakeBackupCopy(const char* fileName) {
  TBackupCopy backup;
  return backup.Make(fileName) && backup.Keep() ? 1 : 0;
}

bool CreateTempFile(const char* prefix, const char* extension, char* buffer) {
  return NumberedName(nullptr, prefix, extension, DiskState, buffer);
}

bool CreateTempFileInFolder(const char* folder, const char* prefix, const char* extension, char* buffer) {
  return NumberedName(folder, prefix, extension, DiskState, buffer);
}

bool ClaimFileInFolder(const char* folder, const char* prefix, const char* extension,
                       const std::vector<std::string>& taken, char* buffer) {
  Win32::SetLastError(Win32::ERROR_SUCCESS);
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  if (folder == nullptr || *folder == '\0') return false;
  return Fundal::AnswerOnOutOfMemory(false, [&] {
    const std::vector<std::u32string> sorted = FoldedNames(taken);
    return NumberedName(folder, prefix, extension, ClaimUnlessTaken(sorted), buffer);
  });
}

bool ClaimFileNamed(const char* folder, const char* fileName, const std::vector<std::string>& taken, char* buffer,
                    bool* renamed) {
  Win32::SetLastError(Win32::ERROR_SUCCESS);
  if (renamed != nullptr) *renamed = false;
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  if (folder == nullptr || fileName == nullptr || *fileName == '\0' || std::strchr(fileName, '/') != nullptr)
    return false;
  return Fundal::AnswerOnOutOfMemory(false, [&] {
    const std::string trimmed = Vcl::Trim(folder);
    if (trimmed.empty()) return false;
    const std::vector<std::u32string> sorted = FoldedNames(taken);
    const auto state = ClaimUnlessTaken(sorted);
    TNameParts own = MakeParts(trimmed, fileName, nullptr);
    own.extension.clear();
    if (own.stem.size() >= kFileNameBufferSize) return NameTooLong();
    switch (state(own.stem, fileName)) {
    case TNameState::kFree: return CopyOut(own.stem, buffer);
    case TNameState::kFailed: return false;
    case TNameState::kTaken: break;
    }
    const std::string_view name(fileName);
    const std::size_t dot = name.rfind('.');
    TNameParts numbered = MakeParts(trimmed, nullptr, nullptr);
    numbered.stem.append(name.substr(0, dot)).append("_");
    numbered.extension = dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
    uint32_t counter = 0;
    const bool made = FindFreeName(numbered, [&] { return ++counter; }, state, buffer);
    if (renamed != nullptr) *renamed = made;
    return made;
  });
}

bool LiesBeside(const char* file, const char* ownerFile) {
  if (file == nullptr || ownerFile == nullptr || *file == '\0' || *ownerFile == '\0') return false;
  return Fundal::AnswerOnOutOfMemory(false, [&] {
    namespace fs = std::filesystem;
    // The folders, not the files, are resolved: a project file that is itself a link makes its new
    // files beside the link, in the folder its name says, and they are its own there.
    std::error_code error;
    const fs::path path = fs::absolute(file, error);
    if (error || !path.has_filename()) return false;
    const fs::path owner = fs::absolute(ownerFile, error);
    if (error || !owner.has_filename()) return false;
    const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
    if (error) return false;
    const fs::path ownerFolder = fs::weakly_canonical(owner.parent_path(), error);
    return !error && SameStoredPath(folder.string(), ownerFolder.string());
  });
}

bool SameFile(const char* a, const char* b) {
  if (a == nullptr || b == nullptr || *a == '\0' || *b == '\0') return false;
  return Fundal::AnswerOnOutOfMemory(false, [&] {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(a, b, error) && !error) return true;
    const fs::path pathA = fs::weakly_canonical(fs::absolute(a, error), error);
    if (error) return false;
    const fs::path pathB = fs::weakly_canonical(fs::absolute(b, error), error);
    // Two inode numbers may still be one file: a folding disk through FUSE numbers each spelling apart.
    return !error && SameStoredPath(pathA.string(), pathB.string());
  });
}

bool IsWindowsPath(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool letter =
      path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (letter && path[1] == ':' && separator(path[2])) return true;
  return path.starts_with("\\\\");
}

std::string RecordedFileName(std::string_view path) {
  const std::size_t slash = IsWindowsPath(path) ? path.find_last_of("/\\") : path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool NoRegularFile(const char* path) {
  struct stat info;
  return path != nullptr && ::stat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

} // namespace Toolra
