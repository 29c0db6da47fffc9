// A scratch file for fuzz entries whose reader takes a file: the bytes go to a file in a private
// temporary folder, made on first use and removed with its files when the process ends normally.
// Header-only, because the fuzz build has no test support library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Fundal::Testing {

class TFuzzScratch {
public:
  // The path of `name` in the folder.
  static std::string File(const char* name) { return (Folder().path / name).string(); }

  // Writes the bytes as the whole file `name`; answers its path. Aborts when the file cannot be written:
  // the entry would otherwise test nothing.
  static std::string Write(const char* name, const uint8_t* data, size_t size) {
    const std::string path = File(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
      std::abort();
    }
    return path;
  }

private:
  struct TFolder {
    TFolder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "ortivex-fuzz-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~TFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static TFolder& Folder() {
    static TFolder folder;
    return folder;
  }
};

} // namespace Fundal::Testing
