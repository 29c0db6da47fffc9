#include "Vcl/FileIO.h"

#include "Vcl/tests/TempFolder.h"

#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace Vcl {
namespace {

// Only the target itself may be left in the folder: no temporary file survives.
void ExpectOnlyFile(const OrtivexTest::TTempFolder& folder, const std::string& name) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{name});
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
  EXPECT_TRUE(ReadWholeFile(folder.File("f"), text));
  EXPECT_EQ(text, bytes);
  EXPECT_FALSE(ReadWholeFile(folder.Path().string(), text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(ReadWholeFile(folder.File("missing"), text));
}

} // namespace
} // namespace Vcl
