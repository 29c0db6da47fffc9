// Path questions of the project window. A folder can be named in many ways (a trailing separator, "..",
// a link, another case on a disk that folds case), so folders are compared as canonical paths as the
// file system stores them; "the same image file" means the same file on disk (Toolra::SameFile).
#pragma once

#include <string>
#include <string_view>

#include "Toolra/FileNames.h"
#include "VantorLib/VantorProjectRecords.h"

namespace Vantor {

using VantorLib::FitsImageRecord;
using VantorLib::kMaxImagePathBytes;

// The name after the last '/' (all of `path` when it has none).
std::string FileNameOf(std::string_view path);
// The folder part with its trailing '/', "" when `path` has none.
std::string FolderOf(std::string_view path);
// The extension after the last '.' of the file name, without the dot ("" when there is none).
std::string ExtensionOf(std::string_view path);
// Whether the two folders are one folder (canonical paths; a folder that does not exist is made
// canonical as far as it exists). Two empty folders are one folder.
bool SameFolder(std::string_view a, std::string_view b);
// The name stem of a computed image's bitmap: the file name of `baseFile` without folder and
// extension, cut to its first 22 bytes (on a UTF-8 character boundary), then `suffix` ("_R" for a
// rectified image, "_M" for a mosaic).
std::string ComputedImagePrefix(std::string_view baseFile, std::string_view suffix);
// The file name with its extension replaced by a single "." ("name." for "name.vpj", "name." for
// "name"): the length the project file name is bounded by.
std::string NameWithBareDot(std::string_view path);

// A file claimed for the project (Toolra::ClaimFileInFolder, ClaimFileNamed fill Buffer()), removed when
// it is dropped unkept, also when an exception leaves the operation: a claim the project does not take
// leaves no file behind. It allocates nothing, so that no failure comes between the claim and its owner.
class TClaimedFile {
public:
  TClaimedFile() = default;
  // Holds the file claimed at `path` (a name a claim gave); one too long for a claim is not held.
  explicit TClaimedFile(std::string_view path);
  TClaimedFile(TClaimedFile&& other) noexcept;
  TClaimedFile& operator=(TClaimedFile&& other) noexcept;
  ~TClaimedFile() { Drop(); }
  char* Buffer() { return path_; }
  const char* Path() const { return path_; }
  bool Held() const { return path_[0] != '\0'; }
  // The file is the project's from now on: it stays.
  void Keep() { path_[0] = '\0'; }
  // Removes the file now (nothing when none is held).
  void Drop();

private:
  char path_[Toolra::kFileNameBufferSize] = {};
};

} // namespace Vantor
