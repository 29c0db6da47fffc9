#include "Fundal/testing/FuzzReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Fundal::Testing {

namespace {

std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

} // namespace

void ReplayCorpus(const char* folder, FuzzEntry entry) {
  const std::vector<std::filesystem::path> files = CorpusFiles(folder);
  ASSERT_FALSE(files.empty()) << "no corpus files under " << folder;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << file;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A copy of exactly the file's size, so a read one byte past the end is an ASan report.
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    EXPECT_EQ(entry(data.data(), data.size()), 0);
  }
}

} // namespace Fundal::Testing
