#include "Toolra/FileNames.h"

#include "Fundal/testing/FatDisk.h"
#include "Fundal/testing/FileSystemCases.h"
#include "Fundal/testing/FileSystemFaults.h"
#include "Fundal/testing/NewFailure.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/Win32File.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace Toolra {
namespace {

using OrtivexTest::ReadBytes;
using OrtivexTest::WriteBytes;

// TMPDIR names `folder` while the scope lives, as it was after.
class TTmpDirScope {
public:
  explicit TTmpDirScope(const std::string& folder) : had_(std::getenv("TMPDIR") != nullptr) {
    if (had_) saved_ = std::getenv("TMPDIR");
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TTmpDirScope() {
    if (had_) ::setenv("TMPDIR", saved_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TTmpDirScope(const TTmpDirScope&) = delete;
  TTmpDirScope& operator=(const TTmpDirScope&) = delete;

private:
  bool had_;
  std::string saved_;
};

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

// A project in a folder whose path passes 255 bytes had no backup name, and its save blamed the file's
// name: the name itself has no limit, only the buffer of MakeBackupName has.
TEST(BackupNameOf, HasNoLimitOfLength) {
  const std::string folder = "/" + std::string(300, 'f') + "/";
  EXPECT_EQ(BackupNameOf(folder + "site.vpj"), folder + "site.~vpj");
  EXPECT_EQ(BackupNameOf(folder + "site.~vpj"), folder + "site.~vpj");
  EXPECT_EQ(BackupNameOf(folder + "readme"), folder + "readme");
  EXPECT_EQ(BackupNameOf(""), "");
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

// A save makes its backup copy before it writes and keeps it only once the save succeeded: a dropped
// copy leaves the earlier backup and no temporary file.
TEST(TBackupCopy, ADroppedCopyLeavesTheEarlierBackup) {
  OrtivexTest::TTempFolder folder;
  const std::string file = folder.File("job.prj"), backup = folder.File("job.~prj");
  WriteBytes(file, "new");
  WriteBytes(backup, "old backup");
  {
    TBackupCopy copy;
    ASSERT_TRUE(copy.Make(file.c_str()));
    EXPECT_EQ(ReadBytes(backup), "old backup");
  }
  EXPECT_EQ(ReadBytes(backup), "old backup");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
  TBackupCopy copy;
  EXPECT_FALSE(copy.Keep()); // nothing made yet
  ASSERT_TRUE(copy.Make(file.c_str()));
  EXPECT_TRUE(copy.Keep());
  EXPECT_EQ(ReadBytes(backup), "new");
  EXPECT_FALSE(copy.Keep()); // kept once
}

// A backup copied from a read-only project file used to be read-only too: every later backup was
// refused, so each save asked to go on without one and the backup kept its old contents. The copy
// lets its owner write it, and an earlier backup of the same owner gets that permission back; one of
// another owner stays as it is, and the refusal is named.
TEST(TBackupCopy, TheCopyLetsItsOwnerWriteIt) {
  OrtivexTest::TTempFolder folder;
  struct Case {
    const char* name;
    mode_t fileMode;
    int earlier;       // 0: no earlier backup, 1: one of the saving user, 2: one of another user
    mode_t earlierMode;
    bool made;
    mode_t backupMode; // afterwards
    uint32_t cause;
  };
  const Case cases[] = {
      {"ReadOnlyFile", 0444, 0, 0, true, 0644, Win32::ERROR_SUCCESS},
      {"GroupAndOthersKept", 0640, 0, 0, true, 0640, Win32::ERROR_SUCCESS},
      {"EarlierReadOnlyBackupOfTheUser", 0644, 1, 0444, true, 0644, Win32::ERROR_SUCCESS},
      {"EarlierReadOnlyBackupOfAnotherUser", 0644, 2, 0444, false, 0444, Win32::ERROR_ACCESS_DENIED},
  };
  const auto folderOf = [&](const Case& c) { return folder.File(c.name) + "/"; };
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  for (const Case& c : cases) {
    ASSERT_TRUE(std::filesystem::create_directory(folderOf(c)));
    ASSERT_EQ(::chmod(folderOf(c).c_str(), 0777), 0);
    if (c.earlier != 2) continue;
    WriteBytes(folderOf(c) + "job.~prj", "old backup");
    ASSERT_EQ(::chmod((folderOf(c) + "job.~prj").c_str(), c.earlierMode), 0);
  }
  std::string reason;
  const int32_t failed = Fundal::Testing::AsOrdinaryUser(
      [&] {
        for (int32_t k = 0; k < static_cast<int32_t>(std::size(cases)); ++k) {
          const Case& c = cases[k];
          const std::string file = folderOf(c) + "job.prj", backup = folderOf(c) + "job.~prj";
          WriteBytes(file, "new");
          if (::chmod(file.c_str(), c.fileMode) != 0) return 100 + k;
          if (c.earlier == 1) {
            WriteBytes(backup, "old backup");
            if (::chmod(backup.c_str(), c.earlierMode) != 0) return 100 + k;
          }
          Win32::SetLastError(Win32::ERROR_DISK_FULL);
          const bool made = MakeBackupCopy(file.c_str()) != 0;
          struct stat info {};
          if (made != c.made || Win32::GetLastError() != c.cause || ::stat(backup.c_str(), &info) != 0 ||
              (info.st_mode & 07777) != c.backupMode || ReadBytes(backup) != (c.made ? "new" : "old backup"))
            return k + 1;
        }
        return 0;
      },
      &reason);
  if (failed == -1) GTEST_SKIP() << "cannot copy as an ordinary user: " << reason;
  EXPECT_EQ(failed, 0) << "case " << failed;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A save's backup copied the file first and so needed room for a second copy of it. As a second name
// of the file the save then replaces, the backup is that file itself: no room taken, put in place only
// once kept, and writable by its owner once it is no longer the project file.
TEST(TBackupCopy, ALinkedBackupIsTheReplacedFileItself) {
  OrtivexTest::TTempFolder folder;
  const std::string file = folder.File("job.prj"), backup = folder.File("job.~prj");
  WriteBytes(file, "first save");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  WriteBytes(backup, "old backup");
  {
    TBackupCopy dropped;
    ASSERT_TRUE(dropped.Link(file.c_str()));
    dropped.Drop();
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
  TBackupCopy copy;
  ASSERT_TRUE(copy.Link(file.c_str()));
  const ino_t firstSave = InodeOf(file);
  Win32::TReplacingFile save; // as a save replaces the file: the new one gets its mode
  ASSERT_TRUE(save.Open(file) && save.Write("second save") && save.Commit());
  EXPECT_EQ(ReadBytes(backup), "old backup");
  ASSERT_TRUE(copy.Keep());
  EXPECT_EQ(ReadBytes(backup), "first save");
  EXPECT_EQ(InodeOf(backup), firstSave);
  EXPECT_EQ(ModeOf(backup), 0644u);
  EXPECT_EQ(ModeOf(file), 0444u);
  EXPECT_EQ(ReadBytes(file), "second save");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
  EXPECT_FALSE(copy.Keep()); // kept once
}

// Where the file system gives no second name, Link says so without naming a cause, and the copy is
// made instead.
TEST(TBackupCopy, WhereNoSecondNameCanBeMadeTheFileIsCopied) {
  OrtivexTest::TTempFolder folder;
  const std::string file = folder.File("job.prj"), backup = folder.File("job.~prj");
  WriteBytes(file, "saved");
  WriteBytes(backup, "old backup");
  const Fundal::Testing::TFileSystemFaultScope noLinks(Fundal::Testing::TFileSystemFault::kNoHardLinks);
  TBackupCopy copy;
  Win32::SetLastError(Win32::ERROR_DISK_FULL);
  EXPECT_FALSE(copy.Link(file.c_str()));
  EXPECT_EQ(Win32::GetLastError(), Win32::ERROR_SUCCESS);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
  ASSERT_TRUE(copy.Make(file.c_str()));
  ASSERT_TRUE(copy.Keep());
  EXPECT_EQ(ReadBytes(backup), "saved");
  EXPECT_NE(InodeOf(backup), InodeOf(file));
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

// Each case in a folder of its own holding Img1.bmp, Img3.bmp and a link Img5.bmp to nothing.
TEST(ClaimFileInFolder, MakesTheFirstNameFreeOnDiskAndNotTaken) {
  struct Case { std::vector<std::string> taken; const char* name; };
  const Case kCases[] = {
      {{}, "Img2.bmp"},
      {{"Img2.bmp"}, "Img4.bmp"},
      {{"Img4.bmp", "Img2.bmp"}, "Img6.bmp"}, // the dangling link takes 5 as a file does
      {{"Img2.bmp.bak", "Img2", "/Img2.bmp", "Img2.bmp "}, "Img2.bmp"}, // names compared whole
      // in any case: on a disk that folds case the new file would be the one recorded
      {{"img2.BMP", "IMG4.bmp"}, "Img6.bmp"},
      {{"Img2.bmp", "Img2.bmp", "Img1.bmp"}, "Img4.bmp"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OrtivexTest::TTempFolder folder;
    WriteBytes(folder.File("Img1.bmp"), "one");
    WriteBytes(folder.File("Img3.bmp"), "three");
    std::filesystem::create_symlink(folder.File("gone.bmp"), folder.File("Img5.bmp"));
    char buffer[kFileNameBufferSize] = "junk";
    ASSERT_TRUE(ClaimFileInFolder(folder.Path().c_str(), "Img", "bmp", c.taken, buffer));
    EXPECT_EQ(std::string(buffer), folder.File(c.name));
    EXPECT_EQ(ReadBytes(buffer), ""); // made, empty
    EXPECT_EQ(ReadBytes(folder.File("Img1.bmp")), "one");
    EXPECT_EQ(ReadBytes(folder.File("Img3.bmp")), "three");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("Img5.bmp")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("gone.bmp")));
  }
}

// The name found is made at once, so the next search, in this program or another, passes it over.
TEST(ClaimFileInFolder, EachClaimMakesItsOwnFile) {
  OrtivexTest::TTempFolder folder;
  char first[kFileNameBufferSize], second[kFileNameBufferSize], third[kFileNameBufferSize];
  ASSERT_TRUE(ClaimFileInFolder(folder.Path().c_str(), "site_M", ".bmp", {}, first));
  ASSERT_TRUE(ClaimFileInFolder(folder.Path().c_str(), "site_M", ".bmp", {}, second));
  ASSERT_TRUE(CreateTempFileInFolder(folder.Path().c_str(), "site_M", ".bmp", third));
  EXPECT_EQ(std::string(first), folder.File("site_M1.bmp"));
  EXPECT_EQ(std::string(second), folder.File("site_M2.bmp"));
  EXPECT_EQ(std::string(third), folder.File("site_M3.bmp"));
  EXPECT_FALSE(std::filesystem::exists(third)); // a name only, as before
}

// The file's writer replaces it keeping its permissions, and refuses one its owner may not write.
TEST(ClaimFileInFolder, TheOwnerMayWriteTheFileWhateverTheMask) {
  OrtivexTest::TTempFolder folder;
  char buffer[kFileNameBufferSize];
  const mode_t previous = ::umask(0277);
  const bool made = ClaimFileInFolder(folder.Path().c_str(), "Img", "bmp", {}, buffer);
  ::umask(previous);
  ASSERT_TRUE(made);
  struct stat info {};
  ASSERT_EQ(::stat(buffer, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(S_IRUSR | S_IWUSR));
}

TEST(ClaimFileInFolder, AFolderThatTakesNoFileAnswersFalseAtOnceWithAnEmptyBuffer) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("plain"), "");
  const std::string deep = folder.Path().string() + "/" + std::string(250 - folder.Path().string().size(), 'd');
  const std::string kFolders[] = {folder.File("missing"), folder.File("plain"), " \t ", deep};
  for (const std::string& where : kFolders) {
    SCOPED_TRACE(where);
    char buffer[kFileNameBufferSize] = "junk";
    EXPECT_FALSE(ClaimFileInFolder(where.c_str(), "Img", "bmp", {}, buffer));
    EXPECT_STREQ(buffer, "");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A rectified image that could not be written said only "check the folder and the free space": the
// claim's refusal now names its cause (as a save's does) in Win32's last error, and a claim that made
// its file, or failed for a reason of its own, leaves no cause of an earlier write behind.
TEST(ClaimFileInFolder, AFolderThatTakesNoFileNamesItsCause) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("plain"), "");
  const std::string locked = folder.File("locked");
  ASSERT_TRUE(std::filesystem::create_directory(locked));
  ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  struct Case {
    std::string folder;
    bool made;
    uint32_t cause;
  };
  const Case kCases[] = {{folder.Path().string(), true, Win32::ERROR_SUCCESS},
                         {locked, false, Win32::ERROR_CANNOT_MAKE},
                         {folder.File("missing"), false, Win32::ERROR_PATH_NOT_FOUND},
                         {folder.File("plain"), false, Win32::ERROR_PATH_NOT_FOUND},
                         {" \t ", false, Win32::ERROR_SUCCESS}};
  std::string reason;
  const int32_t failed = Fundal::Testing::AsOrdinaryUser(
      [&] {
        for (int32_t k = 0; k < static_cast<int32_t>(std::size(kCases)); ++k) {
          const Case& c = kCases[k];
          Win32::SetLastError(Win32::ERROR_DISK_FULL); // an earlier write's
          char buffer[kFileNameBufferSize] = "junk";
          if (ClaimFileInFolder(c.folder.c_str(), "Img", "bmp", {}, buffer) != c.made ||
              Win32::GetLastError() != c.cause)
            return k + 1;
          if (c.made) ::unlink(buffer);
        }
        return 0;
      },
      &reason);
  ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
  if (failed == -1) GTEST_SKIP() << "cannot claim as an ordinary user: " << reason;
  EXPECT_EQ(failed, 0) << "case " << failed;
  EXPECT_TRUE(std::filesystem::is_empty(locked));
}

// A project's file is never sent to the temporary folder: without a folder there is nothing to claim.
TEST(ClaimFileInFolder, WithoutAFolderMakesNothingInTheTemporaryFolder) {
  OrtivexTest::TTempFolder folder;
  char buffer[kFileNameBufferSize] = "junk";
  {
    const TTmpDirScope tmpDir(folder.Path().string());
    EXPECT_FALSE(ClaimFileInFolder("", "photo_R", ".bmp", {"photo_R1.bmp"}, buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(ClaimFileInFolder(nullptr, "photo_R", ".bmp", {}, buffer));
    bool renamed = true;
    EXPECT_FALSE(ClaimFileNamed("", "IMG_0001.JPG", {}, buffer, &renamed));
    EXPECT_FALSE(renamed);
    EXPECT_FALSE(ClaimFileNamed(nullptr, "IMG_0001.JPG", {}, buffer));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

// Each case in a folder of its own holding the user's IMG_0001.JPG, IMG_0001_1.JPG and notes: the name
// itself where it is free on disk and not taken, else the first free numbered one; the user's files as
// they were.
TEST(ClaimFileNamed, KeepsTheNameWhereItIsFreeElseNumbersIt) {
  struct Case { const char* name; std::vector<std::string> taken; const char* made; bool renamed; };
  const Case kCases[] = {
      {"IMG_0002.JPG", {}, "IMG_0002.JPG", false},
      {"IMG_0001.JPG", {}, "IMG_0001_2.JPG", true},                      // the user's file and its first number
      {"IMG_0002.JPG", {"IMG_0002.JPG"}, "IMG_0002_1.JPG", true},        // recorded, its file gone
      {"IMG_0002.JPG", {"IMG_0002.JPG", "IMG_0002_1.JPG"}, "IMG_0002_2.JPG", true},
      {"img_0001.jpg", {}, "img_0001.jpg", false},                       // names compared whole
      {"notes", {}, "notes_1", true},                                    // no extension: all stem
      {"photo.final.tif", {"photo.final.tif"}, "photo.final_1.tif", true}, // the last dot splits
      {"left01_R1.bmp", {"LEFT01_R1.BMP"}, "left01_R1_1.bmp", true},    // recorded in other case
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OrtivexTest::TTempFolder folder;
    WriteBytes(folder.File("IMG_0001.JPG"), "user's photo");
    WriteBytes(folder.File("IMG_0001_1.JPG"), "user's other photo");
    WriteBytes(folder.File("notes"), "user's notes");
    char buffer[kFileNameBufferSize] = "junk";
    bool renamed = !c.renamed;
    ASSERT_TRUE(ClaimFileNamed(folder.Path().c_str(), c.name, c.taken, buffer, &renamed));
    EXPECT_EQ(std::string(buffer), folder.File(c.made));
    EXPECT_EQ(renamed, c.renamed);
    EXPECT_EQ(ReadBytes(buffer), ""); // made, empty
    EXPECT_EQ(ReadBytes(folder.File("IMG_0001.JPG")), "user's photo");
    EXPECT_EQ(ReadBytes(folder.File("IMG_0001_1.JPG")), "user's other photo");
    EXPECT_EQ(ReadBytes(folder.File("notes")), "user's notes");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 4);
  }
}

TEST(ClaimFileNamed, ANameWithAFolderOrAFolderThatTakesNoFileAnswersFalseWithAnEmptyBuffer) {
  OrtivexTest::TTempFolder folder;
  WriteBytes(folder.File("plain"), "");
  const std::string longName(300, 'n');
  struct Case { std::string folder; const char* name; };
  const Case kCases[] = {{folder.Path().string(), ""},      {folder.Path().string(), "sub/a.jpg"},
                         {folder.Path().string(), nullptr}, {folder.File("missing"), "a.jpg"},
                         {folder.File("plain"), "a.jpg"},   {" \t ", "a.jpg"},
                         {folder.Path().string(), longName.c_str()}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.folder);
    char buffer[kFileNameBufferSize] = "junk";
    EXPECT_FALSE(ClaimFileNamed(c.folder.c_str(), c.name, {}, buffer));
    EXPECT_STREQ(buffer, "");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A claim refused for a name's length was told as no cause at all, and the boxes advised checking the
// folder and the free space: it leaves the cause of a path too long, as the file system gives it.
TEST(ClaimFileNamed, ANameTooLongForTheBufferNamesItsLength) {
  OrtivexTest::TTempFolder folder;
  const std::string root = folder.Path().string() + "/";
  // The longest name that fits beside the folder, taken already: its numbered name does not fit.
  const std::string longest(kFileNameBufferSize - 1 - root.size(), 'n');
  WriteBytes(root + longest, "user's");
  const std::string deep = root + std::string(260 - root.size(), 'd');
  struct Case { const char* name; std::function<bool(char*)> claim; };
  const Case kCases[] = {
      {"numbered name", [&](char* buffer) { return ClaimFileNamed(root.c_str(), longest.c_str(), {}, buffer); }},
      {"own name", [&](char* buffer) { return ClaimFileNamed(deep.c_str(), "a.jpg", {}, buffer); }},
      {"numbered in folder", [&](char* buffer) { return ClaimFileInFolder(deep.c_str(), "Img", "bmp", {}, buffer); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Win32::SetLastError(Win32::ERROR_DISK_FULL); // an earlier write's
    char buffer[kFileNameBufferSize] = "junk";
    EXPECT_FALSE(c.claim(buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Win32::GetLastError(), Win32::ERROR_FILENAME_EXCED_RANGE);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
  EXPECT_EQ(ReadBytes(root + longest), "user's");
}

TEST(LiesBeside, OnlyAFileOfTheOwnersOwnFolder) {
  OrtivexTest::TTempFolder folder;
  std::filesystem::create_directory(folder.File("site"));
  std::filesystem::create_directory(folder.File("copy"));
  std::filesystem::create_directory_symlink(folder.File("site"), folder.File("link"));
  const std::string project = folder.File("site/facade.vpj");
  // A project file reached through a link of its own: its files are those beside the link.
  std::ofstream(folder.File("copy/facade.vpj")) << "project";
  std::filesystem::create_symlink(folder.File("copy/facade.vpj"), folder.File("site/linked.vpj"));
  struct Case { std::string file; std::string owner; bool beside; };
  const Case kCases[] = {
      {folder.File("site/facade_R1.bmp"), project, true},
      {folder.File("site/gone.bmp"), project, true}, // no file needed
      {folder.File("site/../site/a.bmp"), project, true},
      {folder.File("link/a.bmp"), project, true},    // the same folder through a link
      {folder.File("copy/facade_R1.bmp"), project, false},
      {folder.File("site/linked_R1.bmp"), folder.File("site/linked.vpj"), true},
      {folder.File("copy/linked_R1.bmp"), folder.File("site/linked.vpj"), false},
      {folder.File("site/sub/a.bmp"), project, false},
      {folder.File("a.bmp"), project, false},
      {folder.File("site/a.bmp"), "", false},
      {"", project, false},
      {folder.File("site/"), project, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file + " beside " + c.owner);
    EXPECT_EQ(LiesBeside(c.file.c_str(), c.owner.c_str()), c.beside);
  }
  EXPECT_FALSE(LiesBeside(nullptr, project.c_str()));
  EXPECT_FALSE(LiesBeside(project.c_str(), nullptr));
}

TEST(SameFile, OneFileHoweverItIsNamed) {
  OrtivexTest::TTempFolder folder;
  std::filesystem::create_directory(folder.File("site"));
  std::filesystem::create_directory(folder.File("copy"));
  std::filesystem::create_directory_symlink(folder.File("site"), folder.File("link"));
  const std::string project = folder.File("site/facade.vpj");
  std::ofstream(project) << "project";
  std::ofstream(folder.File("copy/facade.vpj")) << "project";
  std::filesystem::create_hard_link(project, folder.File("copy/second.vpj"));
  std::ofstream(folder.File("site/FACADE.VPJ")) << "another project";
  struct Case { std::string a; std::string b; bool same; };
  const Case kCases[] = {
      {project, project, true},
      {folder.File("site/../site/facade.vpj"), project, true},
      {folder.File("link/facade.vpj"), project, true},         // through a link to its folder
      {folder.File("copy/second.vpj"), project, true},         // a second name of the file
      {folder.File("copy/facade.vpj"), project, false},        // a copy is another file
      {folder.File("site/Facade.vpj"), project, false},        // names differ in case
      {folder.File("site/FACADE.VPJ"), project, false},        // a file of its own on a disk that keeps case
      {folder.File("site/gone.vpj"), folder.File("link/gone.vpj"), true},  // no file needed
      {folder.File("site/gone.vpj"), folder.File("copy/gone.vpj"), false},
      {"", project, false},
      {"", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(SameFile(c.a.c_str(), c.b.c_str()), c.same);
    EXPECT_EQ(SameFile(c.b.c_str(), c.a.c_str()), c.same);
  }
  // A relative name counts from the working folder.
  const std::filesystem::path earlier = std::filesystem::current_path();
  std::filesystem::current_path(folder.File("site"));
  EXPECT_TRUE(SameFile("facade.vpj", project.c_str()));
  EXPECT_TRUE(SameFile("gone.vpj", folder.File("link/gone.vpj").c_str()));
  EXPECT_FALSE(SameFile("facade.vpj", folder.File("copy/facade.vpj").c_str()));
  std::filesystem::current_path(earlier);
  EXPECT_FALSE(SameFile(nullptr, project.c_str()));
  EXPECT_FALSE(SameFile(project.c_str(), nullptr));
}

// On a FAT disk (a USB stick, a camera card) a name in other case opens the same file, which FUSE gives
// an inode number per spelling: SameFile and LiesBeside follow what the disk opens, and two files stay
// two.
TEST(SameFile, ANameInOtherCaseIsTheSameFileOnADiskThatFoldsCase) {
  const int mounted = Fundal::Testing::OnEachFatDisk([](const std::string& disk) {
    std::filesystem::create_directory(disk + "Survey");
    WriteBytes(disk + "Survey/site.vpj", "project");
    WriteBytes(disk + "Survey/left01_R1.bmp", "rectified");
    WriteBytes(disk + "Survey/site_v2.vpj", "variant");
    struct Case { const char* a; const char* b; bool same; };
    const Case kCases[] = {
        {"Survey/SITE.VPJ", "Survey/site.vpj", true},
        {"SURVEY/Site.Vpj", "survey/SITE.VPJ", true},
        {"Survey/LEFT01_R1.BMP", "Survey/left01_R1.bmp", true},
        {"Survey/SITE_V2.VPJ", "Survey/site.vpj", false},
        {"Survey/LEFT01_R1.BMP", "Survey/site.vpj", false},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.a) + " and " + c.b);
      EXPECT_EQ(SameFile((disk + c.a).c_str(), (disk + c.b).c_str()), c.same);
      EXPECT_EQ(SameFile((disk + c.b).c_str(), (disk + c.a).c_str()), c.same);
    }
    EXPECT_TRUE(LiesBeside((disk + "SURVEY/LEFT01_R1.BMP").c_str(), (disk + "survey/site.vpj").c_str()));
    EXPECT_FALSE(LiesBeside((disk + "LEFT01_R1.BMP").c_str(), (disk + "survey/site.vpj").c_str()));
  });
  if (mounted == 0) GTEST_SKIP() << "no FAT disk can be mounted here";
}

TEST(CreateTempFile, AnswersDigitsWithTmpInTheTemporaryFolder) {
  OrtivexTest::TTempFolder folder;
  char buffer[kFileNameBufferSize];
  char viaFolder[kFileNameBufferSize];
  bool ok = false, okViaFolder = false;
  {
    const TTmpDirScope tmpDir(folder.Path().string());
    ok = CreateTempFile(nullptr, nullptr, buffer);
    okViaFolder = CreateTempFileInFolder(nullptr, "Pre", "x", viaFolder);
  }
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
  ForEveryNewFailure(
      [&] {
        TBackupCopy backup;
        return backup.Link(file.c_str()) && backup.Keep();
      },
      [&](bool linked, uint32_t failing) { EXPECT_EQ(linked, failing == 0) << failing; });
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2); // no name left over
  ForEveryNewFailure([&] { return CreateTempFileInFolder(folder.Path().c_str(), "Image of the survey", "bmp", buffer); },
                     [&](bool made, uint32_t failing) {
                       EXPECT_EQ(made, failing == 0) << failing;
                       EXPECT_STREQ(buffer, failing == 0 ? folder.File("Image of the survey1.bmp").c_str() : "");
                     });
  const std::vector<std::string> taken = {"Image of the survey1.bmp", "a name recorded elsewhere"};
  const auto claim = [&] {
    return ClaimFileInFolder(folder.Path().c_str(), "Image of the survey", "bmp", taken, buffer);
  };
  ForEveryNewFailure(claim,
                     [&](bool made, uint32_t failing) {
                       EXPECT_EQ(made, failing == 0) << failing;
                       EXPECT_STREQ(buffer, failing == 0 ? folder.File("Image of the survey2.bmp").c_str() : "");
                       // No failure leaves a file made.
                       EXPECT_EQ(std::filesystem::exists(folder.File("Image of the survey2.bmp")), failing == 0);
                     });
  const auto claimNamed = [&] {
    return ClaimFileNamed(folder.Path().c_str(), "Image of the survey2.bmp", taken, buffer);
  };
  ForEveryNewFailure(claimNamed,
                     [&](bool made, uint32_t failing) {
                       EXPECT_EQ(made, failing == 0) << failing;
                       EXPECT_STREQ(buffer, failing == 0 ? folder.File("Image of the survey2_1.bmp").c_str() : "");
                       EXPECT_EQ(std::filesystem::exists(folder.File("Image of the survey2_1.bmp")), failing == 0);
                     });
  ForEveryNewFailure([&] { return CreateTempFile("a prefix of some length", "extension", buffer); },
                     [&](bool made, uint32_t failing) {
                       EXPECT_EQ(made, failing == 0) << failing;
                       EXPECT_EQ(buffer[0] == '\0', failing != 0);
                     });
}

// A path recorded on Windows is told by its drive or share, and gives the name after its last separator
// of either kind; on Linux a backslash is part of a name.
TEST(RecordedFileName, APathRecordedOnWindowsGivesItsNameAfterEitherSeparator) {
  struct Case {
    const char* path;
    bool windows;
    const char* name;
  };
  const Case kCases[] = {
      {"C:\\Rilievi\\left01.jpg", true, "left01.jpg"},
      {"c:/Rilievi/left01.jpg", true, "left01.jpg"},
      {"D:\\Rilievi/sub\\x.bmp", true, "x.bmp"},
      {"\\\\server\\share\\y.jpg", true, "y.jpg"},
      {"C:left01.jpg", false, "C:left01.jpg"},
      {"/home/me/a\\b.jpg", false, "a\\b.jpg"},
      {"a\\b.jpg", false, "a\\b.jpg"},
      {"/home/me/C:\\x.jpg", false, "C:\\x.jpg"},
      {"left01.jpg", false, "left01.jpg"},
      {"", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsWindowsPath(c.path), c.windows);
    EXPECT_EQ(RecordedFileName(c.path), c.name);
  }
}

// A named pipe, a folder and a device are told from a regular file without being opened (an open of the
// pipe for reading would wait for a writer that never comes); a link is followed; nothing there and a
// null path are no such thing.
TEST(NoRegularFile, TellsAPipeAFolderAndADeviceFromAFileWithoutOpeningThem) {
  const OrtivexTest::TTempFolder folder;
  const std::string pipe = folder.File("photo.jpg"), file = folder.File("plain.jpg"), link = folder.File("link.jpg");
  const std::string gone = folder.File("gone.jpg"), inside = folder.Path().string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  WriteBytes(file, "bytes");
  std::filesystem::create_symlink(pipe, link);
  const struct {
    const char* name;
    const char* path;
    bool noRegularFile;
  } kCases[] = {{"named pipe", pipe.c_str(), true},        {"link to a named pipe", link.c_str(), true},
                {"folder", inside.c_str(), true},            {"device", "/dev/null", true},
                {"regular file", file.c_str(), false},       {"nothing there", gone.c_str(), false},
                {"null path", nullptr, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NoRegularFile(c.path), c.noRegularFile);
  }
}

} // namespace
} // namespace Toolra
