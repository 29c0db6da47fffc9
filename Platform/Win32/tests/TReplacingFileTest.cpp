#include "Win32/TReplacingFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Win32 {
namespace {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/wrXXXXXX";
    path_ = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string Get(const std::string& path) {
  std::ostringstream out;
  out << std::ifstream(path, std::ios::binary).rdbuf();
  return out.str();
}

bool Replace(const std::string& target, const std::string& bytes) {
  TReplacingFile file;
  return file.Open(target) && file.Write(bytes) && file.Commit();
}

// The temporary name used to be the target's plus 7 characters, which passed the file system's 255
// bytes for a name of 249 bytes and more: the save failed although the target could be made.
TEST(TReplacingFileOpen, TheLongestNameAFolderTakesIsReplaced) {
  TempDir dir;
  for (const size_t length : {size_t{1}, size_t{248}, size_t{249}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string target = dir.File(std::string(length, 'n'));
    ASSERT_TRUE(Replace(target, "first"));
    ASSERT_TRUE(Replace(target, "second"));
    EXPECT_EQ(Get(target), "second");
    std::filesystem::remove(target);
  }
  EXPECT_TRUE(dir.Names().empty());
}

// A save killed between Open and Commit leaves its temporary file; the next save of that target
// removes it, and files of other names (another target's temporary file included) stay.
TEST(TReplacingFileOpen, ALeftoverOfTheSameTargetIsRemovedByTheNextReplacement) {
  TempDir dir;
  const std::string target = dir.File("plan.vpr");
  Put(target, "old");
  Put(dir.File("plan.vpr.XXXXXX"), "a user's file");
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    TReplacingFile killed;
    const bool opened = killed.Open(target) && killed.Write("half");
    _exit(opened ? 0 : 1);  // no destructor runs: as if killed by a signal
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(Replace(dir.File("other.vpr"), "x"));
  TReplacingFile pending;  // another target's replacement in progress
  ASSERT_TRUE(pending.Open(dir.File("other.vpr")));
  ASSERT_EQ(dir.Names().size(), 5u);  // target, the user's file, other.vpr and two temporary files
  ASSERT_TRUE(Replace(target, "new"));
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(dir.Names().size(), 4u);
  EXPECT_EQ(Get(dir.File("plan.vpr.XXXXXX")), "a user's file");
  ASSERT_TRUE(pending.Write("y") && pending.Commit());
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"other.vpr", "plan.vpr", "plan.vpr.XXXXXX"}));
}

}  // namespace
}  // namespace Win32
