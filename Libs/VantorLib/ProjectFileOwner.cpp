#include "VantorLib/ProjectFileOwner.h"

#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/FileNames.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjRecords.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using namespace PrjFormat;

namespace {

namespace fs = std::filesystem;

// The chunks of a project file, walked by their headers; every body but the two image lists is skipped.
class TImageListReader {
 public:
  TImageListReader(std::ifstream& in, std::vector<std::string>& files) : in_(in), files_(files) {}

  int32_t Read() {
    uint8_t header[kHeaderSize];
    uint32_t version = 0, value = 0;
    if (!Take(header, sizeof header) || !GetFileHeader(header, version, value)) return kFailed;
    for (;;) {
      uint8_t chunk[kStdHeaderSize];
      // Files of the first version may end without their end chunk.
      if (!Take(chunk, sizeof chunk)) return kOk;
      const uint32_t size = Fundal::GetLE<uint32_t>(chunk), tag = Fundal::GetLE<uint32_t>(chunk + 8);
      if (tag == kTagEnd) return kOk;
      int32_t answer = kOk;
      if (tag == kTagSrcImages) {
        uint64_t used = 0;
        answer = List(kMaxSrcImages, /*nameAt=*/4, &used);
        // Bytes past the list's elements belong to the chunk.
        if (answer == kOk && used <= size) in_.seekg(std::streamoff(size - used), std::ios::cur);
      } else if (tag == kTagCmpImages) {
        // Its size word undercounts the elements: the list ends after its last element.
        answer = List(kMaxCmpImages, /*nameAt=*/8, nullptr);
      } else {
        in_.seekg(std::streamoff(size), std::ios::cur);
      }
      if (answer != kOk) return answer;
      if (!in_) return kOk;
    }
  }

 private:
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

// Whether the project file `other` records `file`: the file on disk, or a name whose file is gone and
// whose file name beside `other` is `file`.
bool Names(const fs::path& other, const std::string& file) {
  std::vector<std::string> recorded;
  ReadRecordedImageFiles(other.c_str(), recorded);
  for (const std::string& name : recorded) {
    if (name.empty()) continue;
    if (Toolra::SameFile(name.c_str(), file.c_str())) return true;
    std::error_code error;
    if (fs::exists(name, error) || error) continue;
    const fs::path beside = other.parent_path() / fs::path(name).filename();
    if (Toolra::SameFile(beside.c_str(), file.c_str())) return true;
  }
  return false;
}

// Whether `path` may be a project of its own: a backup (".~vpj", ".~prj") names the files of the
// project it was kept of, and is none. Which files are projects is told by their header (Names reads
// it), not by their extension: a variant saved under the program's extension beside a project of an
// earlier one (".prj") shares its files just the same.
bool MayBeProject(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension.size() < 2 || extension[1] != '~';
}

// The files of `folder` (`projectFile` left out) that may be projects, by name.
std::vector<fs::path> OtherProjectFiles(fs::path folder, const fs::path& projectFile) {
  std::vector<fs::path> others;
  std::error_code error;
  if (folder.empty()) folder = ".";
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path& path = entry->path();
    std::error_code kind;
    if (!MayBeProject(path) || !entry->is_regular_file(kind)) continue;
    if (!Toolra::SameFile(path.c_str(), projectFile.c_str())) others.push_back(path);
  }
  std::sort(others.begin(), others.end());
  return others;
}

}  // namespace

int32_t ReadRecordedImageFiles(const char* projectFile, std::vector<std::string>& files) {
  if (projectFile == nullptr) return kFailed;
  try {
    std::ifstream in(projectFile, std::ios::binary);
    if (!in) return kFailed;
    return TImageListReader(in, files).Read();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

TFileOwnership FileOwnership(const char* file, const char* projectFile) {
  if (!Toolra::LiesBeside(file, projectFile)) return {};
  try {
    for (const fs::path& other : OtherProjectFiles(fs::path(projectFile).parent_path(), projectFile))
      if (Names(other, file)) return {TFileOwner::kOtherProject, other.string()};
    return {TFileOwner::kProject, {}};
  } catch (const std::bad_alloc&) {
    return {TFileOwner::kOtherProject, {}};
  }
}

int32_t AddNamesRecordedIn(const char* folder, const char* projectFile, std::vector<std::string>& names) {
  if (folder == nullptr) return kInvalidArg;
  try {
    for (const fs::path& other : OtherProjectFiles(folder, projectFile == nullptr ? "" : projectFile)) {
      std::vector<std::string> recorded;
      ReadRecordedImageFiles(other.c_str(), recorded);
      for (const std::string& name : recorded)
        if (!name.empty()) names.push_back(fs::path(name).filename().string());
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace VantorLib
