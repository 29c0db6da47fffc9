#include "Vcl/FileIO.h"

#include "Fundal/testing/NewFailure.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace Vcl {
namespace {

// Only the target itself (and `other`, when given) may be left in the folder: no temporary file
// survives.
void ExpectOnlyFile(const OrtivexTest::TTempFolder& folder, const std::string& name,
                    const std::string& other = "") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected{name};
  if (!other.empty()) expected.push_back(other);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST(TReplacingFileCommit, ReplacesContentsAndKeepsPermissions) {
  OrtivexTest::TTempFolder folder;
  const std::string target = folder.File("t.ini");
  OrtivexTest::WriteBytes(target, "old contents that are longer");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  TReplacingFile file;
  ASSERT_TRUE(file.Open(target));
  EXPECT_TRUE(file.Write("ne"));
  EXPECT_TRUE(file.Write("w"));
  EXPECT_EQ(OrtivexTest::ReadBytes(target), "old contents that are longer"); // untouched until Commit
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(OrtivexTest::ReadBytes(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ExpectOnlyFile(folder, "t.ini");
}

// A new file gets the bits of an ordinary new file, whatever masks apply, and the process's mask is
// left as it was.
TEST(TReplacingFileCommit, ANewFileGetsTheModeOfANewFileAndTheMaskStays) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    const mode_t previous = ::umask(mask);
    OrtivexTest::TTempFolder folder;
    const std::string target = folder.File("new.ini");
    TReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Commit());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
    EXPECT_EQ(::umask(previous), mask);
  }
}

// Saving through a link used to replace the link with a copy, so the file it named went stale.
TEST(TReplacingFileCommit, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  OrtivexTest::TTempFolder folder;
  ASSERT_EQ(::mkdir(folder.File("real").c_str(), 0700), 0);
  const std::string real = folder.File("real/t.ini");
  const std::string link = folder.File("t.ini");
  OrtivexTest::WriteBytes(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real/t.ini", link.c_str()), 0);
  TReplacingFile file;
  ASSERT_TRUE(file.Open(link));
  EXPECT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(OrtivexTest::ReadBytes(real), "new");
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ExpectOnlyFile(folder, "t.ini", "real");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("real")), {}), 1);
}

TEST(TReplacingFileCommit, WithoutCommitTheTargetStaysAndNoTemporaryIsLeft) {
  OrtivexTest::TTempFolder folder;
  const std::string target = folder.File("t.ini");
  OrtivexTest::WriteBytes(target, "old");
  {
    TReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    EXPECT_TRUE(file.Write("new"));
  }
  EXPECT_EQ(OrtivexTest::ReadBytes(target), "old");
  ExpectOnlyFile(folder, "t.ini");
}

TEST(TReplacingFileOpen, FailsInAMissingFolder) {
  OrtivexTest::TTempFolder folder;
  TReplacingFile file;
  EXPECT_FALSE(file.Open(folder.File("no/t.ini")));
  EXPECT_FALSE(file.Write("x"));
  EXPECT_FALSE(file.Commit());
}

TEST(ReadWholeFile, ReadsBytesAndRefusesFolders) {
  OrtivexTest::TTempFolder folder;
  const std::string bytes("a\0\r\nb", 5);
  OrtivexTest::WriteBytes(folder.File("f"), bytes);
  AnsiString text = "old";
  EXPECT_EQ(ReadWholeFile(folder.File("f"), text), TReadResult::kRead);
  EXPECT_EQ(text, bytes);
  EXPECT_EQ(ReadWholeFile(folder.Path().string(), text), TReadResult::kFailed);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ReadWholeFile(folder.File("missing"), text), TReadResult::kFailed);
  // A FIFO without a writer used to block the open for ever.
  ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(folder.File("fifo"), text), TReadResult::kFailed);
}

TEST(ReadWholeFile, OutOfMemoryAnswersOutOfMemoryWithAnEmptyText) {
  OrtivexTest::TTempFolder folder;
  const std::string bytes(100000, 'b'); // more than one read block
  const AnsiString name = folder.File("f");
  OrtivexTest::WriteBytes(name, bytes);
  AnsiString text;
  Fundal::Testing::ForEveryNewFailure([&] { return ReadWholeFile(name, text); },
                                      [&](TReadResult read, uint32_t failing) {
                                        EXPECT_EQ(read, failing == 0 ? TReadResult::kRead : TReadResult::kOutOfMemory)
                                            << failing;
                                        EXPECT_EQ(text, failing == 0 ? bytes : "");
                                      });
}

} // namespace
} // namespace Vcl
