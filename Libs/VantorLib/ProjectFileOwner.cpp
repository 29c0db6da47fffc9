#include "VantorLib/ProjectFileOwner.h"

#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/FileNames.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjRecords.h"
#include "Win32/TReplacingFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <system_error>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using namespace PrjFormat;

namespace {

namespace fs = std::filesystem;

// What reading a file of the folder found: a project's image lists read whole, no project, a project
// whose lists break off, or a file that could not be opened.
enum class TListsRead { kWhole, kNoProject, kCut, kUnopened };

// The chunks of a project file, walked by their headers; every body but the two image lists is skipped.
class TImageListReader {
 public:
  TImageListReader(std::ifstream& in, std::vector<std::string>& files) : in_(in), files_(files) {}

  TListsRead Read() {
    uint8_t header[kHeaderSize];
    uint32_t version = 0, value = 0;
    if (!Take(header, sizeof header) || !GetFileHeader(header, version, value)) return TListsRead::kNoProject;
    return Chunks(version) == kOk ? TListsRead::kWhole : TListsRead::kCut;
  }

 private:
  // kOk where both image lists were read whole (what follows them names no file), or the file is of the
  // first version, which may end without its end chunk.
  int32_t Chunks(uint32_t version) {
    bool sources = false, computed = false;
    for (;;) {
      uint8_t chunk[kStdHeaderSize];
      if (!Take(chunk, sizeof chunk)) return version == kVersion1 || (sources && computed) ? kOk : kFailed;
      const uint32_t size = Fundal::GetLE<uint32_t>(chunk), tag = Fundal::GetLE<uint32_t>(chunk + 8);
      if (tag == kTagEnd) return kOk;
      int32_t answer = kOk;
      if (tag == kTagSrcImages) {
        uint64_t used = 0;
        answer = List(kMaxSrcImages, /*nameAt=*/4, &used);
        sources = answer == kOk;
        // Bytes past the list's elements belong to the chunk.
        if (answer == kOk && used <= size) in_.seekg(std::streamoff(size - used), std::ios::cur);
      } else if (tag == kTagCmpImages) {
        // Its size word undercounts the elements: the list ends after its last element.
        answer = List(kMaxCmpImages, /*nameAt=*/8, nullptr);
        computed = answer == kOk;
      } else {
        in_.seekg(std::streamoff(size), std::ios::cur);
      }
      if (answer != kOk) return answer;
      if (!in_) return version == kVersion1 || (sources && computed) ? kOk : kFailed;
    }
  }

  bool Take(uint8_t* bytes, size_t n) {
    in_.read(reinterpret_cast<char*>(bytes), std::streamsize(n));
    return in_.gcount() == std::streamsize(n);
  }

  // A list of image records whose file name lies `nameAt` bytes into each element's body; `used` gets
  // the bytes it took.
  int32_t List(uint32_t most, size_t nameAt, uint64_t* used) {
    uint8_t head[8];
    if (!Take(head, sizeof head)) return kFailed;
    const uint32_t count = Fundal::GetLE<uint32_t>(head);
    if (count > most) return kFailed;
    uint64_t taken = sizeof head;
    std::array<uint8_t, kCmpCommonSize + kRectPartSize> body{};
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t element[kStdHeaderSize];
      if (!Take(element, sizeof element)) return kFailed;
      const uint32_t size = Fundal::GetLE<uint32_t>(element);
      const uint32_t tag = Fundal::GetLE<uint32_t>(element + 8);
      const bool known = (tag == kTagSrcImage && size == kSrcImageSize) ||
                         (tag == kTagCmpImage &&
                          (size == kCmpCommonSize + kRectPartSize || size == kCmpCommonSize + kMosaPartSize));
      if (!known || size > body.size() || !Take(body.data(), size)) return kFailed;
      taken += sizeof element + size;
      char name[256] = {};
      TGetBytes io(body.data() + nameAt);
      io.Text(name, sizeof name);
      files_.emplace_back(name);
    }
    if (used != nullptr) *used = taken;
    return kOk;
  }

  std::ifstream& in_;
  std::vector<std::string>& files_;
};

// Reads the image files `path` records into `files`; `error` gets the cause of a file that cannot be
// opened.
TListsRead ReadLists(const fs::path& path, std::vector<std::string>& files, std::error_code& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::error_code(errno, std::generic_category());
    return TListsRead::kUnopened;
  }
  return TImageListReader(in, files).Read();
}

// Whether one of `recorded`, the image files the project file `other` records, is `file`: the file on
// disk, or a name whose file is gone and whose file name beside `other` is `file`.
bool Names(const fs::path& other, const std::vector<std::string>& recorded, const std::string& file) {
  for (const std::string& name : recorded) {
    if (name.empty()) continue;
    if (Toolra::SameFile(name.c_str(), file.c_str())) return true;
    std::error_code error;
    if (!Toolra::IsWindowsPath(name) && (fs::exists(name, error) || error)) continue;
    const fs::path beside = other.parent_path() / Toolra::RecordedFileName(name);
    if (Toolra::SameFile(beside.c_str(), file.c_str())) return true;
  }
  return false;
}

// Whether a file that cannot be opened may be a project, told by its extension: the program's own
// ("vpj") or an earlier one's ("prj"), in any case.
bool NamedAsProject(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".vpj" || extension == ".prj";
}

// Whether `path` may be a project of its own: a backup (".~vpj", ".~prj") names the files of the
// project it was kept of, and a save's temporary file (killed midway) those of the project it was to
// replace; neither is one. Which files are projects is told by their header, not by their extension: a
// variant saved under the program's extension beside a project of an earlier one (".prj") shares its
// files just the same.
bool MayBeProject(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension.size() >= 2 && extension[1] == '~') return false;
  return !Win32::IsReplacementTempName(path.filename().string());
}

// The files of `folder` (`projectFile` left out) that may be projects, by name; false with `error` where
// the folder cannot be listed whole.
bool OtherProjectFiles(fs::path folder, const fs::path& projectFile, std::vector<fs::path>& others,
                       std::error_code& error) {
  if (folder.empty()) folder = ".";
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path& path = entry->path();
    std::error_code kind;
    if (!MayBeProject(path) || !entry->is_regular_file(kind)) continue;
    if (!Toolra::SameFile(path.c_str(), projectFile.c_str())) others.push_back(path);
  }
  std::sort(others.begin(), others.end());
  return !error;
}

TFileOwnership NotKnown(const fs::path& what, TNotKnownCause cause, std::error_code error) {
  return {TFileOwner::kNotKnown, what.string(), cause, error};
}

// Whose a file the project copied or made, lying in its folder, is: judged by every other project of the
// folder.
TFileOwnership OwnershipInFolder(const std::string& file, const fs::path& projectFile) {
  std::vector<fs::path> others;
  std::error_code error;
  const fs::path folder = projectFile.parent_path();
  if (!OtherProjectFiles(folder, projectFile, others, error))
    return NotKnown(folder.empty() ? fs::path(".") : folder, TNotKnownCause::kFolderUnlisted, error);
  std::optional<TFileOwnership> notKnown;
  for (const fs::path& other : others) {
    std::vector<std::string> recorded;
    std::error_code opened;
    const TListsRead read = ReadLists(other, recorded, opened);
    // A project cut short may name the file in what is lost; the names it kept are still its own.
    if (Names(other, recorded, file)) return {TFileOwner::kOtherProject, other.string(), {}, {}};
    if (notKnown) continue;
    if (read == TListsRead::kCut) notKnown = NotKnown(other, TNotKnownCause::kCut, {});
    if (read == TListsRead::kUnopened && NamedAsProject(other))
      notKnown = NotKnown(other, TNotKnownCause::kUnreadable, opened);
  }
  return notKnown ? *notKnown : TFileOwnership{TFileOwner::kProject, {}, {}, {}};
}

}  // namespace

int32_t ReadRecordedImageFiles(const char* projectFile, std::vector<std::string>& files) {
  if (projectFile == nullptr) return kFailed;
  try {
    std::error_code error;
    return ReadLists(projectFile, files, error) == TListsRead::kWhole ? kOk : kFailed;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

TFileOwnership FileOwnership(const char* file, const char* projectFile, TFileOrigin origin) {
  if (!Toolra::LiesBeside(file, projectFile)) return {};
  if (!ProjectWroteFile(origin)) return {TFileOwner::kUsers, {}, {}, {}};
  try {
    return OwnershipInFolder(file, projectFile);
  } catch (const std::bad_alloc&) {
    return {
        TFileOwner::kNotKnown, {}, TNotKnownCause::kNone, std::make_error_code(std::errc::not_enough_memory)};
  }
}

int32_t AddNamesRecordedIn(const char* folder, const char* projectFile, std::vector<std::string>& names) {
  if (folder == nullptr) return kInvalidArg;
  try {
    std::vector<fs::path> others;
    std::error_code error;
    OtherProjectFiles(folder, projectFile == nullptr ? "" : projectFile, others, error);
    for (const fs::path& other : others) {
      std::vector<std::string> recorded;
      ReadLists(other, recorded, error);
      for (const std::string& name : recorded)
        if (!name.empty()) names.push_back(Toolra::RecordedFileName(name));
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace VantorLib
