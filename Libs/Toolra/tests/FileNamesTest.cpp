#include "Toolra/FileNames.h"

#include "Fundal/testing/NewFailure.h"
#include "Vcl/tests/TempFolder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

using OrtivexTest::ReadBytes;
using OrtivexTest::WriteBytes;

TEST(MakeBackupName, PutsATildeAfterTheDotOfTheExtension) {
  struct Case { const char* name; const char* backup; };
  const Case kCases[] = {
      {"C:\\a\\b.txt", "C:\\a\\b.~txt"},  {"C:\\a\\b.~txt", "C:\\a\\b.~txt"}, {"C:\\a\\readme", "C:\\a\\readme"},
      {"/p/report.prj", "/p/report.~prj"}, {"/home/u/.bashrc", "/home/u/.~bashrc"}, {"/d.x/name", "/d.x/name"},
      {"x.tar.gz", "x.tar.~gz"},           {"name.", "name.~"},                    {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    char buffer[kFileNameBufferSize] = "junk";
    EXPECT_EQ(MakeBackupName(c.name, buffer), buffer);
    EXPECT_STREQ(buffer, c.backup);
  }
}

TEST(MakeBackupName, ANameThatWouldNotFitTheBufferIsRefused) {
  char buffer[kFileNameBufferSize + 8];
  std::memset(buffer, 'z', sizeof buffer);
  const std::string fits = "/" + std::string(249, 'a') + ".bmp";   // 255 characters with the tilde
  const std::string tooLong = "/" + std::string(250, 'a') + ".bmp"; // 256 characters with the tilde
  EXPECT_STREQ(MakeBackupName(fits.c_str(), buffer), ("/" + std::string(249, 'a') + ".~bmp").c_str());
  MakeBackupName(tooLong.c_str(), buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(buffer[kFileNameBufferSize], 'z'); // nothing written past the buffer
  EXPECT_STREQ(MakeBackupName(nullptr, buffer), "");
}

TEST(MakeBackupCopy, CopiesTheFileOverAnEarlierBackup) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("job.prj");
  const std::string data = std::string(200000, 'p') + std::string("\0end", 4); // more than one chunk
  WriteBytes(name, data);
  WriteBytes(folder.File("job.~prj"), "old backup");
  EXPECT_NE(MakeBackupCopy(name.c_str()), 0);
  EXPECT_EQ(ReadBytes(folder.File("job.~prj")), data);
  EXPECT_EQ(ReadBytes(name), data);
}

TEST(MakeBackupCopy, FailsWithoutAnExtensionOrASourceAndKeepsTheEarlierBackup) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("readme"), "text");
  EXPECT_EQ(MakeBackupCopy(folder.File("readme").c_str()), 0); // the backup would be the file itself
  EXPECT_EQ(ReadBytes(folder.File("readme")), "text");
  WriteBytes(folder.File("gone.~prj"), "old backup");
  EXPECT_EQ(MakeBackupCopy(folder.File("gone.prj").c_str()), 0);
  EXPECT_EQ(ReadBytes(folder.File("gone.~prj")), "old backup");
  ASSERT_EQ(::mkdir(folder.File("dir.d").c_str(), 0700), 0);
  EXPECT_EQ(MakeBackupCopy(folder.File("dir.d").c_str()), 0);
  // A FIFO used to block the copy; only regular files are copied.
  ASSERT_EQ(::mkfifo(folder.File("pipe.prj").c_str(), 0600), 0);
  EXPECT_EQ(MakeBackupCopy(folder.File("pipe.prj").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.File("pipe.~prj")));
  EXPECT_EQ(MakeBackupCopy(nullptr), 0);
}

TEST(CreateTempFileInFolder, AnswersTheFirstFreeNumberedName) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("Img1.bmp"), "");
  WriteBytes(folder.File("Img2.bmp"), "");
  struct Case { std::string folder; const char* prefix; const char* extension; std::string name; };
  const std::string path = folder.Path().string();
  const Case kCases[] = {
      {path, "Img", "bmp", path + "/Img3.bmp"},
      {path + "/", "Img", ".bmp", path + "/Img3.bmp"}, // no second separator
      {"  " + path + "\t", "Img", "bmp", path + "/Img3.bmp"},
      {path, "Img", "tif", path + "/Img1.tif"},
      {path, nullptr, nullptr, path + "/1.tmp"},
      {path, "", "", path + "/1.tmp"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.folder + " " + (c.prefix ? c.prefix : "null") + " " + (c.extension ? c.extension : "null"));
    char buffer[kFileNameBufferSize] = "junk";
    EXPECT_TRUE(CreateTempFileInFolder(c.folder.c_str(), c.prefix, c.extension, buffer));
    EXPECT_EQ(std::string(buffer), c.name);
  }
}

TEST(CreateTempFileInFolder, BlankFolderOrTooLongNameAnswersFalseWithAnEmptyBuffer) {
  char buffer[kFileNameBufferSize + 8];
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_FALSE(CreateTempFileInFolder(" \t ", "a", "b", buffer));
  EXPECT_STREQ(buffer, "");
  const std::string deep = "/" + std::string(250, 'd');
  EXPECT_FALSE(CreateTempFileInFolder(deep.c_str(), "Img", "bmp", buffer));
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(buffer[kFileNameBufferSize], 'z');
}

TEST(CreateTempFile, AnswersDigitsWithTmpInTheTemporaryFolder) {
  OrtivexTest::TTempFolder folder;
  const char* previous = std::getenv("TMPDIR");
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("TMPDIR", folder.Path().c_str(), 1);
  char buffer[kFileNameBufferSize];
  const bool ok = CreateTempFile(nullptr, nullptr, buffer);
  char viaFolder[kFileNameBufferSize];
  const bool okViaFolder = CreateTempFileInFolder(nullptr, "Pre", "x", viaFolder);
  if (previous != nullptr) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_TRUE(ok);
  const std::string name = buffer;
  const std::string prefix = folder.Path().string() + "/";
  ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  EXPECT_FALSE(digits.empty());
  EXPECT_LE(digits.size(), 10u);
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
  EXPECT_FALSE(std::filesystem::exists(name)); // a name only: the file is not created
  ASSERT_TRUE(okViaFolder);
  EXPECT_EQ(std::string(viaFolder).compare(0, prefix.size() + 3, prefix + "Pre"), 0) << viaFolder;
  EXPECT_EQ(std::string(viaFolder).substr(std::string(viaFolder).size() - 2), ".x");
}

// Memory running out at any allocation gives an empty buffer and the failure answer, never an
// exception (MakeBackupName used to let one escape).
TEST(FileNames, OutOfMemoryLeavesAnEmptyBufferAndAnswersFailure) {
  using Fundal::Testing::ForEveryNewFailure;
  OrtivexTest::TTempFolder folder;
  const std::string file = folder.File("a report with a long name.prj");
  WriteBytes(file, "contents");
  char buffer[kFileNameBufferSize];
  ForEveryNewFailure([&] { return MakeBackupName(file.c_str(), buffer); },
                     [&](const char* answer, uint32_t failing) {
                       EXPECT_EQ(answer, buffer);
                       EXPECT_STREQ(buffer, failing == 0 ? folder.File("a report with a long name.~prj").c_str() : "")
                           << failing;
                     });
  ForEveryNewFailure([&] { return MakeBackupCopy(file.c_str()); },
                     [&](int copied, uint32_t failing) { EXPECT_EQ(copied, failing == 0 ? 1 : 0) << failing; });
  ForEveryNewFailure([&] { return CreateTempFileInFolder(folder.Path().c_str(), "Image of the survey", "bmp", buffer); },
                     [&](bool made, uint32_t failing) {
                       EXPECT_EQ(made, failing == 0) << failing;
                       EXPECT_STREQ(buffer, failing == 0 ? folder.File("Image of the survey1.bmp").c_str() : "");
                     });
  ForEveryNewFailure([&] { return CreateTempFile("a prefix of some length", "extension", buffer); },
                     [&](bool made, uint32_t failing) {
                       EXPECT_EQ(made, failing == 0) << failing;
                       EXPECT_EQ(buffer[0] == '\0', failing != 0);
                     });
}

} // namespace
} // namespace Toolra
