/*
 * Splits paths as plain text at the last '/' and the last '.', compares folders by their canonical
 * form, and owns a claimed file through its name in a fixed buffer. The text functions never ask
 * the disk; SameFolder and TClaimedFile::Drop do. An empty path_ is the one sign that nothing is
 * held, and moving, keeping and dropping a claim all go by it.
 */
#include "dialogs/ProjectPaths.h"

#include "Toolra/FileNames.h"
#include "Toolra/StoredSpelling.h"
#include "VantorLib/VantorText.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace Vantor {

namespace {

std::filesystem::path Canonical(std::string_view path) {
  std::error_code error;
  // Resolves links and ".." in the part that exists and tidies the rest as text. The error code
  // form reports failure without throwing; the path is then tidied as text alone.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
  if (error) canonical = std::filesystem::path(path).lexically_normal();
  // "a/b/" and "a/b" are one folder.
  if (!canonical.has_filename() && canonical.has_parent_path() && canonical != canonical.root_path())
    canonical = canonical.parent_path();
  return canonical;
}

} // namespace

std::string FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtensionOf(std::string_view path) {
  const std::string name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool SameFolder(std::string_view a, std::string_view b) {
  // An empty folder equals only another empty one, settled before either path is made canonical.
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return Toolra::SameStoredPath(Canonical(a).string(), Canonical(b).string());
}

std::string NameWithBareDot(std::string_view path) {
  std::string name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".";
}

std::string ComputedImagePrefix(std::string_view baseFile, std::string_view suffix) {
  // The project file's own name is bounded to the same 22 bytes, so a mosaic's name keeps all of it.
  constexpr std::size_t kStemBytes = 22;
  const std::string name = FileNameOf(baseFile);
  const std::size_t dot = name.rfind('.');
  // A view into `name`, which must therefore live until the result is built. "/p/house.vpj" with
  // "_R" gives "house_R".
  const std::string_view stem = dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(0, dot);
  return std::string(VantorLib::CutOnCharBoundary(stem, kStemBytes)) + std::string(suffix);
}

TClaimedFile::TClaimedFile(std::string_view path) {
  // The closing zero needs a byte too, so a path of exactly the buffer's size is refused and path_
  // stays empty.
  if (path.size() >= sizeof path_) return;
  std::memcpy(path_, path.data(), path.size());
  path_[path.size()] = '\0';
}

TClaimedFile::TClaimedFile(TClaimedFile&& other) noexcept {
  std::memcpy(path_, other.path_, sizeof path_);
  // Only one of the two may remove the file, so the source forgets it.
  other.Keep();
}

TClaimedFile& TClaimedFile::operator=(TClaimedFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is removed while path_ still names it. Assigning a claim to itself must
    // not get here, or it would delete its own file.
    Drop();
    std::memcpy(path_, other.path_, sizeof path_);
    other.Keep();
  }
  return *this;
}

void TClaimedFile::Drop() {
  if (Held()) ::unlink(path_);
  Keep();
}

} // namespace Vantor
