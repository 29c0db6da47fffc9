#include "Win32/Win32File.h"

#include "Fundal/testing/FileSystemCases.h"
#include "Fundal/testing/FileSystemFaults.h"
#include "Fundal/testing/NewFailure.h"
#include "Win32/TReplacingFile.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace Win32 {
namespace {

// A fresh folder under /tmp, removed with its contents at the end of the scope.
class TempDir {
public:
  TempDir() {
    char pattern[] = "/tmp/wXXXXXX";
    path_ = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::string path_;
};

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string Get(const std::string& path) {
  std::ostringstream out;
  out << std::ifstream(path, std::ios::binary).rdbuf();
  return out.str();
}

// Closes a handle at the end of the scope.
struct Handle {
  HANDLE value;
  ~Handle() {
    if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

uint64_t Ticks(const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

TEST(Win32CreateFile, DispositionsAccessAndRefusals) {
  TempDir dir;
  Put(dir.File("a"), "contents");
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0); // opening it used to wait for a writer forever
  struct Case {
    const char* name;
    std::string path;
    uint32_t access, creation;
    bool opens;
    const char* after; // the file's bytes afterwards
  };
  const Case cases[] = {
      {"ReadExisting", dir.File("a"), GENERIC_READ, OPEN_EXISTING, true, "contents"},
      {"ReadMissing", dir.File("m"), GENERIC_READ, OPEN_EXISTING, false, nullptr},
      {"ReadCannotCreate", dir.File("a"), GENERIC_READ, CREATE_ALWAYS, false, "contents"},
      {"NoAccess", dir.File("a"), 0, OPEN_EXISTING, false, "contents"},
      {"UnknownDisposition", dir.File("a"), GENERIC_READ, 1, false, "contents"},
      {"Folder", dir.Path(), GENERIC_READ, OPEN_EXISTING, false, nullptr},
      {"FifoForReading", dir.File("fifo"), GENERIC_READ, OPEN_EXISTING, false, nullptr},
      {"FifoForWriting", dir.File("fifo"), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, false, nullptr},
      {"Device", "/dev/null", GENERIC_READ, OPEN_EXISTING, false, nullptr},
      {"ReadWriteKeeps", dir.File("a"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, true, "contents"},
      {"CreateAlwaysTruncates", dir.File("a"), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, true, ""},
      {"CreateAlwaysCreates", dir.File("n"), GENERIC_WRITE, CREATE_ALWAYS, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle h{CreateFileA(c.path.c_str(), c.access, FILE_SHARE_READ, c.creation)};
    EXPECT_EQ(h.value != INVALID_HANDLE_VALUE, c.opens);
    if (c.after != nullptr) {
      EXPECT_EQ(Get(c.path), c.after);
    }
  }
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(Win32ReadWriteFile, RoundTripAndPositions) {
  TempDir dir;
  Handle h{CreateFileA(dir.File("a").c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS)};
  ASSERT_NE(h.value, INVALID_HANDLE_VALUE);
  uint32_t done = 0;
  ASSERT_TRUE(WriteFile(h.value, "0123456789", 10, &done));
  EXPECT_EQ(done, 10u);
  uint64_t pos = 99;
  EXPECT_TRUE(SetFilePointerEx(h.value, -4, &pos, FILE_END));
  EXPECT_EQ(pos, 6u);
  EXPECT_TRUE(SetFilePointerEx(h.value, -2, &pos, FILE_CURRENT));
  EXPECT_EQ(pos, 4u);
  EXPECT_FALSE(SetFilePointerEx(h.value, -5, &pos, FILE_CURRENT));
  EXPECT_FALSE(SetFilePointerEx(h.value, 0, &pos, 3));
  char buf[10];
  EXPECT_TRUE(ReadFile(h.value, buf, 10, &done)); // fewer only at the end
  EXPECT_EQ(done, 6u);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_TRUE(ReadFile(h.value, buf, 10, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 1, &done));
  EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, buf, 1, &done));
  EXPECT_EQ(done, 0u);
}

TEST(Win32GetFileAttributes, SizeWordsTimesAndAttributes) {
  TempDir dir;
  const std::string path = dir.File("a");
  Put(path, "");
  ASSERT_EQ(truncate(path.c_str(), 0x100000005LL), 0); // sparse
  // The POSIX epoch is 11644473600 s after the FILETIME epoch: 116444736000000000 ticks; + 1.5 s.
  const timespec times[2] = {{0, 0}, {1, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  Handle h{CreateFileA(path.c_str(), GENERIC_READ, 0, OPEN_EXISTING)};
  ASSERT_NE(h.value, INVALID_HANDLE_VALUE);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesByHandle(h.value, &data));
  EXPECT_EQ(data.nFileSizeHigh, 1u);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(Ticks(data.ftLastAccessTime), 116444736000000000u);
  EXPECT_EQ(Ticks(data.ftLastWriteTime), 116444736015000000u);
  EXPECT_GT(Ticks(data.ftCreationTime), 116444736015000000u); // born now, whatever the file system keeps
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  FILETIME creation, write;
  ASSERT_TRUE(GetFileTime(h.value, &creation, nullptr, &write));
  EXPECT_EQ(Ticks(creation), Ticks(data.ftCreationTime));
  EXPECT_EQ(Ticks(write), Ticks(data.ftLastWriteTime));

  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_TRUE(GetFileAttributesByHandle(h.value, &data));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(GetFileAttributesByHandle(INVALID_HANDLE_VALUE, &data));
  EXPECT_FALSE(GetFileTime(INVALID_HANDLE_VALUE, &creation, nullptr, nullptr));
}

// tmpfs keeps any 64-bit second count; converting such a time once overflowed.
TEST(Win32GetFileAttributes, TimesOutsideTheFileTimeRangeAreClamped) {
  char pattern[] = "/dev/shm/wXXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) GTEST_SKIP() << "no /dev/shm";
  Handle h{fd};
  unlink(pattern);
  const timespec times[2] = {{-11644473601LL, 0}, {4000000000000000000LL, 0}}; // 1600, far future
  ASSERT_EQ(futimens(fd, times), 0);
  struct stat info;
  ASSERT_EQ(fstat(fd, &info), 0);
  if (info.st_atim.tv_sec != times[0].tv_sec || info.st_mtim.tv_sec != times[1].tv_sec) {
    GTEST_SKIP() << "the file system clamps times itself";
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesByHandle(fd, &data));
  EXPECT_EQ(Ticks(data.ftLastAccessTime), 0u);
  EXPECT_EQ(Ticks(data.ftLastWriteTime), UINT64_MAX);
}

TEST(Win32IsSameFile, ComparesTheFileNotTheName) {
  TempDir dir;
  Put(dir.File("a"), "a");
  Put(dir.File("b"), "a");
  ASSERT_EQ(link(dir.File("a").c_str(), dir.File("hard").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("a").c_str(), dir.File("soft").c_str()), 0);
  Handle h{CreateFileA(dir.File("a").c_str(), GENERIC_READ, 0, OPEN_EXISTING)};
  EXPECT_TRUE(IsSameFile(h.value, dir.File("a").c_str()));
  EXPECT_TRUE(IsSameFile(h.value, dir.File("hard").c_str()));
  EXPECT_TRUE(IsSameFile(h.value, dir.File("soft").c_str()));
  EXPECT_FALSE(IsSameFile(h.value, dir.File("b").c_str()));
  EXPECT_FALSE(IsSameFile(h.value, dir.File("missing").c_str()));
  EXPECT_FALSE(IsSameFile(INVALID_HANDLE_VALUE, dir.File("a").c_str()));
}

TEST(Win32CopyFile, ReplacesThroughATemporaryFile) {
  TempDir dir;
  const std::string big(200000, 'q'); // more than one copy block
  Put(dir.File("src"), big);
  Put(dir.File("dst"), "old");
  ASSERT_EQ(chmod(dir.File("src").c_str(), 0640), 0);
  EXPECT_FALSE(CopyFileA(dir.File("src").c_str(), dir.File("dst").c_str(), /*failIfExists=*/true));
  EXPECT_EQ(Get(dir.File("dst")), "old");
  EXPECT_TRUE(CopyFileA(dir.File("src").c_str(), dir.File("dst").c_str(), false));
  EXPECT_EQ(Get(dir.File("dst")), big);
  struct stat info;
  ASSERT_EQ(stat(dir.File("dst").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_FALSE(CopyFileA(dir.File("missing").c_str(), dir.File("dst").c_str(), false));
  EXPECT_EQ(Get(dir.File("dst")), big);
  EXPECT_FALSE(CopyFileA(dir.File("src").c_str(), (dir.File("no-dir") + "/x").c_str(), false));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2); // no temporary file is left behind
}

// A backup copy is written before the save it belongs to and put in place only after it: until the
// commit the destination keeps its bytes, and the copy can add the owner's write permission.
TEST(Win32CopyFileToReplacement, WaitsForItsCommitAndAddsThePermissionAsked) {
  TempDir dir;
  Put(dir.File("src"), "new");
  Put(dir.File("dst"), "old");
  ASSERT_EQ(chmod(dir.File("src").c_str(), 0444), 0);
  {
    TReplacingFile out;
    ASSERT_TRUE(CopyFileToReplacement(dir.File("src").c_str(), dir.File("dst").c_str(), 0200, out));
    EXPECT_EQ(Get(dir.File("dst")), "old");
    ASSERT_TRUE(out.Commit());
  }
  EXPECT_EQ(Get(dir.File("dst")), "new");
  struct stat info;
  ASSERT_EQ(stat(dir.File("dst").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  {
    TReplacingFile dropped;
    ASSERT_TRUE(CopyFileToReplacement(dir.File("dst").c_str(), dir.File("src").c_str(), 0, dropped));
  }
  EXPECT_EQ(Get(dir.File("src")), "new");
  TReplacingFile refused;
  EXPECT_FALSE(CopyFileToReplacement(dir.File("missing").c_str(), dir.File("dst").c_str(), 0, refused));
  EXPECT_EQ(refused.Handle(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Get(dir.File("dst")), "new");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dst", "src"}));
}

TEST(Win32FileMapping, ViewsOutliveTheirHandlesAndOnlyViewsUnmap) {
  TempDir dir;
  Put(dir.File("a"), "mapped bytes");
  Put(dir.File("empty"), "");
  Handle file{CreateFileA(dir.File("a").c_str(), GENERIC_READ, 0, OPEN_EXISTING)};
  Handle empty{CreateFileA(dir.File("empty").c_str(), GENERIC_READ, 0, OPEN_EXISTING)};
  EXPECT_EQ(CreateFileMappingReadOnly(empty.value, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileMappingReadOnly(file.value, 13), INVALID_HANDLE_VALUE); // beyond the file
  EXPECT_EQ(CreateFileMappingReadOnly(INVALID_HANDLE_VALUE, 1), INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingReadOnly(file.value, 12);
  ASSERT_NE(mapping, INVALID_HANDLE_VALUE);
  EXPECT_EQ(MapViewOfFileReadOnly(mapping, 13), nullptr);
  EXPECT_EQ(MapViewOfFileReadOnly(mapping, 0), nullptr);
  const void* view = MapViewOfFileReadOnly(mapping, 12);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(CloseHandle(mapping));
  CloseHandle(file.value);
  file.value = INVALID_HANDLE_VALUE;
  EXPECT_EQ(std::string(static_cast<const char*>(view), 12), "mapped bytes");
  const char notAView = 0;
  EXPECT_FALSE(UnmapViewOfFile(&notAView));
  EXPECT_FALSE(UnmapViewOfFile(static_cast<const char*>(view) + 1));
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
}

// Memory running out at any allocation answers the failure value, never an exception, and leaves
// neither a temporary file nor a changed destination.
TEST(Win32File, OutOfMemoryAnswersFailureAndChangesNothing) {
  using Fundal::Testing::ForEveryNewFailure;
  TempDir dir;
  const std::string source = dir.File("a source file with a long name");
  const std::string destination = dir.File("a destination file with a long name");
  Put(source, "new contents");
  Put(destination, "old contents");
  ForEveryNewFailure([&] { return CopyFileA(source.c_str(), destination.c_str(), false); },
                     [&](bool copied, uint32_t failing) {
                       EXPECT_EQ(copied, failing == 0) << failing;
                       EXPECT_EQ(Get(destination), failing == 0 ? "new contents" : "old contents");
                       int entries = 0;
                       for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
                       EXPECT_EQ(entries, 2);
                     });
  ForEveryNewFailure(
      [&] {
        TReplacingFile file;
        return file.Open(destination) && file.Write("replaced") && file.Commit();
      },
      [&](bool replaced, uint32_t failing) { EXPECT_EQ(replaced, failing == 0) << failing; });
  ForEveryNewFailure([&] { return CanReplace(destination); },
                     [&](bool can, uint32_t failing) { EXPECT_EQ(can, failing == 0) << failing; });
  Handle file{CreateFileA(source.c_str(), GENERIC_READ, 0, OPEN_EXISTING)};
  const HANDLE mapping = CreateFileMappingReadOnly(file.value, 3);
  ASSERT_NE(mapping, INVALID_HANDLE_VALUE);
  ForEveryNewFailure([&] { return MapViewOfFileReadOnly(mapping, 3); },
                     [&](const void* view, uint32_t failing) {
                       EXPECT_EQ(view == nullptr, failing != 0) << failing;
                       if (view != nullptr) {
                         EXPECT_EQ(std::string(static_cast<const char*>(view), 3), "new");
                         EXPECT_TRUE(UnmapViewOfFile(view));
                       }
                     });
  CloseHandle(mapping);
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
    const std::string target = dir.File(std::string(length, 'n').c_str());
    ASSERT_TRUE(Replace(target, "first"));
    ASSERT_TRUE(Replace(target, "second"));
    EXPECT_EQ(Get(target), "second");
    std::filesystem::remove(target);
  }
  EXPECT_TRUE(dir.Names().empty());
}

// The temporary name is longer than a short target's own name: with the folder's full path in front
// it passed what the system takes for a target near that length, and the save failed.
TEST(TReplacingFileOpen, EveryPathTheSystemTakesIsReplaced) {
  TempDir dir;
  for (const size_t total : {size_t{260}, size_t{1000}, size_t{PATH_MAX - 2}, size_t{PATH_MAX - 1}}) {
    SCOPED_TRACE(total);
    const std::string target = Fundal::Testing::MakeNestedPath(dir.Path() + "/", total);
    ASSERT_TRUE(Replace(target, "first"));
    ASSERT_TRUE(Replace(target, "second"));
    EXPECT_EQ(Get(target), "second");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".~")) << "a temporary file stays";
  }
}

// A refused replacement says why, so the user can be told the file is write-protected.
TEST(TReplacingFileOpen, ARefusalOfAProtectedTargetIsNamed) {
  TempDir dir;
  const std::string target = dir.File("protected");
  Put(target, "old");
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  std::string reason;
  const int32_t answer = Fundal::Testing::AsOrdinaryUser(
      [&] {
        SetLastError(ERROR_WRITE_PROTECT);
        TReplacingFile refused;
        if (refused.Open(target)) return 1;
        if (GetLastError() != ERROR_ACCESS_DENIED) return 2;
        TReplacingFile allowed; // a new file beside it
        if (!allowed.Open(dir.File("new")) || GetLastError() != ERROR_SUCCESS) return 3;
        return 0;
      },
      &reason);
  if (answer == -1) GTEST_SKIP() << "cannot replace as an ordinary user: " << reason;
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(Get(target), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"protected"});
}

// A file the user may write in a folder the user may not write cannot be replaced (the temporary file
// cannot be made there); the refusal used to leave the last error at ERROR_SUCCESS, so the save box
// could not say why. A folder that is gone is named as gone.
TEST(TReplacingFileOpen, AFolderTheUserMayNotWriteIsNamedAsTheCause) {
  TempDir dir;
  const std::string folder = dir.File("locked");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string target = folder + "/plan.vpr";
  Put(target, "old");
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  std::string reason;
  const int32_t answer = Fundal::Testing::AsOrdinaryUser(
      [&] {
        struct Case {
          std::string target;
          uint32_t cause;
        };
        const Case cases[] = {{target, ERROR_CANNOT_MAKE},
                              {folder + "/new.vpr", ERROR_CANNOT_MAKE},
                              {dir.File("gone/plan.vpr"), ERROR_PATH_NOT_FOUND}};
        int32_t failed = 1;
        for (const Case& c : cases) {
          SetLastError(ERROR_WRITE_PROTECT);
          TReplacingFile refused;
          if (refused.Open(c.target) || GetLastError() != c.cause) return failed;
          ++failed;
        }
        return 0;
      },
      &reason);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  if (answer == -1) GTEST_SKIP() << "cannot replace as an ordinary user: " << reason;
  EXPECT_EQ(answer, 0) << "case " << answer;
  EXPECT_EQ(Get(target), "old");
}

// A full disk used to leave the last error as it was, so a save or a print could only guess at "the
// folder, the name or the free space". A write that runs out of room names the full disk, the target
// keeps its bytes and no temporary file stays; the next replacement with room works.
TEST(TReplacingFileCommit, AFullDiskIsNamedAndTheTargetKept) {
  TempDir dir;
  const std::string disk = dir.File("disk");
  ASSERT_TRUE(std::filesystem::create_directory(disk));
  std::string reason;
  const int32_t answer = Fundal::Testing::OnASmallDisk(
      disk, 64 * 1024,
      [&] {
        const std::string target = disk + "/plan.vpr";
        Put(target, "old");
        {
          TReplacingFile full;
          if (!full.Open(target)) return 1;
          const bool written = full.Write(std::string(256 * 1024, 'x'));
          if (written && full.Commit()) return 2;
          if (GetLastError() != ERROR_DISK_FULL) return 3;
        }
        if (Get(target) != "old") return 4;
        if (std::distance(std::filesystem::directory_iterator(disk), {}) != 1) return 5;
        TReplacingFile small;
        if (!small.Open(target) || GetLastError() != ERROR_SUCCESS || !small.Write("new") || !small.Commit()) return 6;
        return Get(target) == "new" ? 0 : 7;
      },
      &reason);
  if (answer == -1) GTEST_SKIP() << "no small disk: " << reason;
  EXPECT_EQ(answer, 0) << "step " << answer;
}

TEST(Win32ReadWriteFile, AWriteToAFullDeviceNamesTheFullDisk) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  SetLastError(ERROR_SUCCESS);
  uint32_t written = 7;
  EXPECT_FALSE(WriteFile(fd, "abc", 3, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  ::close(fd);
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
    _exit(opened ? 0 : 1); // no destructor runs: as if killed by a signal
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(Replace(dir.File("other.vpr"), "x"));
  TReplacingFile pending; // another target's replacement in progress
  ASSERT_TRUE(pending.Open(dir.File("other.vpr")));
  ASSERT_EQ(dir.Names().size(), 5u); // target, the user's file, other.vpr and two temporary files
  ASSERT_TRUE(Replace(target, "new"));
  EXPECT_EQ(Get(target), "new");
  EXPECT_EQ(dir.Names().size(), 4u);
  EXPECT_EQ(Get(dir.File("plan.vpr.XXXXXX")), "a user's file");
  ASSERT_TRUE(pending.Write("y") && pending.Commit());
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"other.vpr", "plan.vpr", "plan.vpr.XXXXXX"}));
}

// A replacement of `target` in another process, stopped between its Open and its Commit, as another
// program in the middle of a save. It goes on only when told: Commit lets it finish, Kill ends it
// with SIGKILL, as a save killed midway. Nothing here waits on time.
class TSaveInAnotherProcess {
public:
  TSaveInAnotherProcess(const std::string& target, const std::string& bytes) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      TReplacingFile file;
      const bool opened = file.Open(target) && file.Write(bytes);
      const char state = opened ? 'o' : 'f';
      char order = 0;
      if (::write(ready[1], &state, 1) != 1 || ::read(go[0], &order, 1) != 1) ::_exit(2);
      ::_exit(opened && file.Commit() ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char state = 0;
    opened_ = child_ > 0 && ::read(ready[0], &state, 1) == 1 && state == 'o';
    ::close(ready[0]);
  }
  ~TSaveInAnotherProcess() { Kill(); }
  TSaveInAnotherProcess(const TSaveInAnotherProcess&) = delete;
  TSaveInAnotherProcess& operator=(const TSaveInAnotherProcess&) = delete;

  bool Opened() const { return opened_; }
  bool Commit() {
    if (child_ <= 0 || ::write(go_, "c", 1) != 1) return false;
    return End() == 0;
  }
  void Kill() {
    if (child_ > 0) ::kill(child_, SIGKILL);
    End();
  }

private:
  // The child's exit code once it ended (-1 when it was killed or there is none).
  int End() {
    int status = 0;
    const bool waited = child_ > 0 && ::waitpid(child_, &status, 0) == child_;
    child_ = -1;
    if (go_ >= 0) ::close(go_);
    go_ = -1;
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t child_ = -1;
  int go_ = -1;
  bool opened_ = false;
};

// Two programs saving one file: the second save's Open took the first one's temporary file for a
// leftover and removed it, so the first save failed although nothing was wrong with it.
TEST(TReplacingFileOpen, AReplacementInProgressElsewhereKeepsItsFile) {
  TempDir dir;
  const std::string target = dir.File("plan.vpr");
  Put(target, "old");
  TSaveInAnotherProcess other(target, "other's");
  ASSERT_TRUE(other.Opened());
  ASSERT_TRUE(Replace(target, "mine"));
  EXPECT_EQ(Get(target), "mine");
  EXPECT_TRUE(other.Commit());
  EXPECT_EQ(Get(target), "other's");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"plan.vpr"});
}

// The opening of a file removes what killed saves of it left (also when it is named through a link),
// as the next save does; a save still in progress, another target's replacement and other files stay,
// and the last error is the caller's.
TEST(RemoveReplacementLeftovers, RemovesWhatKilledSavesLeftAndNothingElse) {
  TempDir dir;
  const std::string target = dir.File("plan.vpr");
  const std::string link = dir.File("link.vpr");
  Put(target, "old");
  Put(dir.File("plan.vpr.XXXXXX"), "a user's file");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  TSaveInAnotherProcess live(target, "whole");
  ASSERT_TRUE(live.Opened());
  TReplacingFile pending;
  ASSERT_TRUE(pending.Open(dir.File("other.vpr")));
  // plan.vpr, link.vpr, the user's file and the two replacements' temporary files
  ASSERT_EQ(dir.Names().size(), 5u);
  // A leftover made through either name is removed through the other.
  for (const auto& [saved, opened] : {std::pair{target, link}, std::pair{link, target}}) {
    SCOPED_TRACE(saved);
    TSaveInAnotherProcess killed(saved, "half");
    ASSERT_TRUE(killed.Opened());
    killed.Kill();
    ASSERT_EQ(dir.Names().size(), 6u);
    SetLastError(ERROR_DISK_FULL);
    RemoveReplacementLeftovers(opened);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(dir.Names().size(), 5u);
  }
  RemoveReplacementLeftovers(dir.File("gone/plan.vpr")); // no folder: nothing to do
  EXPECT_TRUE(live.Commit());
  EXPECT_EQ(Get(target), "whole");
  ASSERT_TRUE(pending.Write("y") && pending.Commit());
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.vpr", "other.vpr", "plan.vpr", "plan.vpr.XXXXXX"}));
  EXPECT_EQ(Get(dir.File("plan.vpr.XXXXXX")), "a user's file");
}

// The opening of a project removes what killed saves into its folder left, whichever file each was to
// replace (a "Save as" under a name that never came to be): every file named as a temporary is, where no
// save holds it; a save in progress and every other file stay, the user's of a similar name too.
TEST(RemoveReplacementLeftoversIn, RemovesEveryKilledSavesTemporaryOfTheFolderAndNothingElse) {
  TempDir dir;
  Put(dir.File("plan.vpr"), "old");
  for (const char* name :
       {".~0123456789abcdef-AbC12", ".~0123456789ABCDEF-AbC123", ".~0123456789abcdef-AbC1234",
        ".~0123456789abcdeg-AbC123", "x~0123456789abcdef-AbC123", ".~0123456789abcdef-AbC1_3"})
    Put(dir.File(name), "a user's file");
  TSaveInAnotherProcess live(dir.File("plan.vpr"), "whole");
  ASSERT_TRUE(live.Opened());
  for (const char* target : {"never.vpr", "other.vpr"}) {
    TSaveInAnotherProcess killed(dir.File(target), "half");
    ASSERT_TRUE(killed.Opened());
    killed.Kill();
  }
  ASSERT_EQ(dir.Names().size(), 10u);
  SetLastError(ERROR_DISK_FULL);
  RemoveReplacementLeftoversIn(dir.File(""));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(dir.Names().size(), 8u) << "the two killed saves' temporaries removed";
  RemoveReplacementLeftoversIn(dir.File("gone"));  // no folder: nothing to do
  EXPECT_TRUE(live.Commit());
  EXPECT_EQ(Get(dir.File("plan.vpr")), "whole");
  EXPECT_EQ(dir.Names().size(), 7u);
}

TEST(IsReplacementTempName, TellsTheTemporaryFilesNamesOnly) {
  struct Case {
    const char* name;
    bool temporary;
  };
  const Case kCases[] = {{".~0123456789abcdef-AbC123", true},
                         {".~0123456789abcdef-AbC12", false},
                         {".~0123456789abcdef-AbC1234", false},
                         {".~0123456789ABCDEF-AbC123", false},
                         {".~0123456789abcdeg-AbC123", false},
                         {"x~0123456789abcdef-AbC123", false},
                         {".~0123456789abcdef_AbC123", false},
                         {".~0123456789abcdef-AbC1_3", false},
                         {"site.~vpj", false},
                         {"", false}};
  for (const Case& c : kCases) EXPECT_EQ(IsReplacementTempName(c.name), c.temporary) << c.name;
}

// The leftover check takes a lock on each candidate: only a lock taken proves that no save is writing
// it. On NFS an exclusive flock on a descriptor open for reading fails with EBADF; the check took that
// for "not held" and removed the temporary file of another program's save in progress. Where no lock
// can be had at all, nothing is removed, and saves go on.
TEST(RemoveReplacementLeftovers, OnlyALockTakenLetsAFileGoWhateverTheFileSystem) {
  using Fundal::Testing::TFileSystemFault;
  struct Case {
    const char* name;
    std::optional<TFileSystemFault> fault;
    bool leftoverRemoved;
  };
  const Case cases[] = {
      {"LocalLocks", std::nullopt, true},
      {"LocksLikeNfs", TFileSystemFault::kLocksLikeNfs, true},
      {"NoLocks", TFileSystemFault::kNoLocks, false},
      {"EveryLockABadDescriptor", TFileSystemFault::kLocksRefusedAsBadDescriptor, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Fundal::Testing::TFileSystemFaultScope> fault;
    if (c.fault) fault.emplace(*c.fault);
    TempDir dir;
    const std::string target = dir.File("plan.vpr");
    Put(target, "old");
    TSaveInAnotherProcess live(target, "whole");
    ASSERT_TRUE(live.Opened());
    {
      TSaveInAnotherProcess killed(target, "half");
      ASSERT_TRUE(killed.Opened());
      killed.Kill();
    }
    ASSERT_EQ(dir.Names().size(), 3u);
    RemoveReplacementLeftovers(target);
    EXPECT_EQ(dir.Names().size(), c.leftoverRemoved ? 2u : 3u);
    EXPECT_TRUE(live.Commit());
    EXPECT_EQ(Get(target), "whole");
    // A save here goes on whether it could lock its file or not.
    ASSERT_TRUE(Replace(target, "mine"));
    EXPECT_EQ(Get(target), "mine");
    EXPECT_EQ(dir.Names().size(), c.leftoverRemoved ? 1u : 2u);
  }
}

// File systems that keep no permissions (FAT through FUSE, network shares) refuse a change of them with
// ENOSYS, EPERM or EOPNOTSUPP: the file is written all the same, as copying tools write it. Any other
// failure of the change is a failure of the replacement, which leaves the target and no temporary file.
TEST(TReplacingFileOpen, GoesOnWhereTheFileSystemKeepsNoPermissions) {
  struct Case {
    const char* name;
    int error;
    bool replaced;
  };
  const Case cases[] = {{"ENOSYS", ENOSYS, true},   {"EPERM", EPERM, true}, {"EOPNOTSUPP", EOPNOTSUPP, true},
                        {"ENOTSUP", ENOTSUP, true}, {"EIO", EIO, false},    {"EROFS", EROFS, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.File("plan.vpr");
    Put(target, "old");
    const Fundal::Testing::TFileSystemFaultScope fault(Fundal::Testing::TFileSystemFault::kPermissionChangesFail,
                                                       c.error);
    for (const std::optional<uint32_t> mode : {std::optional<uint32_t>(), std::optional<uint32_t>(0600u)}) {
      SetLastError(ERROR_DISK_FULL);
      TReplacingFile file;
      EXPECT_EQ(file.Open(target, mode), c.replaced);
      EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
      EXPECT_EQ(file.Write("new"), c.replaced);
      EXPECT_EQ(file.Commit(), c.replaced);
      EXPECT_EQ(Get(target), c.replaced ? "new" : "old");
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"plan.vpr"});
      Put(target, "old");
    }
  }
}

uint32_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sets the process's mask for its scope.
class TMaskScope {
public:
  explicit TMaskScope(mode_t mask) : previous_(::umask(mask)) {}
  ~TMaskScope() { ::umask(previous_); }
  TMaskScope(const TMaskScope&) = delete;
  TMaskScope& operator=(const TMaskScope&) = delete;

private:
  mode_t previous_;
};

// A replaced file keeps its permission bits whatever the process's mask, also where the file system
// refuses their change after the creation (it came out 0600 there: the temporary file was made so and
// left to the change); a given mode is kept the same way, and a new file gets what any new file gets.
TEST(TReplacingFileOpen, TheReplacedFileKeepsItsModeWhereverTheChangeIsRefused) {
  for (const bool refused : {false, true})
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0}})
      for (const mode_t old : {0600, 0604, 0640, 0644, 0664, 0666, 0700, 0755}) {
        SCOPED_TRACE(testing::Message() << (refused ? "refused" : "changed") << " mask 0" << std::oct << mask
                                        << " mode 0" << old);
        TempDir dir;
        const std::string target = dir.File("plan.vpr"), fresh = dir.File("fresh.vpr"), given = dir.File("given.vpr");
        Put(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), old), 0);
        const TMaskScope maskScope(mask);
        std::optional<Fundal::Testing::TFileSystemFaultScope> fault;
        if (refused) fault.emplace(Fundal::Testing::TFileSystemFault::kPermissionChangesFail, EPERM);
        ASSERT_TRUE(Replace(target, "new"));
        EXPECT_EQ(Get(target), "new");
        EXPECT_EQ(ModeOf(target), old);
        ASSERT_TRUE(Replace(fresh, "new"));
        EXPECT_EQ(ModeOf(fresh), 0666u & ~mask);
        TReplacingFile file;
        ASSERT_TRUE(file.Open(given, old));
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(ModeOf(given), old);
      }
}

std::pair<dev_t, ino_t> InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_dev, info.st_ino};
}

// A backup made as a second name of the file it keeps takes no room: the save that follows needs room
// for one copy only. Until the commit the earlier backup stays; a discarded one leaves no name behind.
TEST(TReplacingFileOpenAsLink, GivesTheFileASecondNameOnlyOnCommit) {
  TempDir dir;
  const std::string file = dir.File("plan.vpr"), backup = dir.File("plan.~vpr");
  Put(file, "saved before");
  Put(backup, "earlier backup");
  const auto saved = InodeOf(file);
  {
    TReplacingFile dropped;
    ASSERT_TRUE(dropped.OpenAsLink(backup, file));
    EXPECT_EQ(dropped.Handle(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(dropped.Write("x")); // it would write into the file itself
    EXPECT_EQ(dir.Names().size(), 3u);
  }
  EXPECT_EQ(Get(backup), "earlier backup");
  EXPECT_EQ(dir.Names().size(), 2u);
  TReplacingFile link;
  ASSERT_TRUE(link.OpenAsLink(backup, file));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  ASSERT_TRUE(Replace(file, "saved now"));
  EXPECT_EQ(Get(backup), "earlier backup");
  ASSERT_TRUE(link.Commit());
  EXPECT_EQ(Get(backup), "saved before");
  EXPECT_EQ(InodeOf(backup), saved);
  EXPECT_EQ(Get(file), "saved now");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"plan.vpr", "plan.~vpr"}));
}

// The files and folders under `folder` this process has open.
std::size_t OpenFilesUnder(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    count += std::filesystem::read_symlink(entry.path(), error).string().starts_with(folder) && !error ? 1 : 0;
  }
  return count;
}

// Replacements finished before they are committed together hold no file open (a copy of hundreds of
// images kept every copy and its folder open until the last was read, and copies failed past the
// process's limit); each keeps its bytes and mode, a commit gives the target its bytes, a finished one
// dropped leaves the target as it was and no temporary file; nothing more is written once finished.
TEST(TReplacingFileFinish, HoldsNoFileOpenUntilItsCommit) {
  TempDir dir;
  constexpr int kCopies = 40;
  std::vector<TReplacingFile> copies(kCopies);
  for (int i = 0; i < kCopies; ++i) {
    const std::string name = "photo" + std::to_string(i) + ".jpg";
    Put(dir.File(name.c_str()), "old");
    ASSERT_TRUE(copies[i].Open(dir.File(name.c_str()), 0640));
    ASSERT_TRUE(copies[i].Write("new " + std::to_string(i)));
    ASSERT_TRUE(copies[i].Finish());
    EXPECT_EQ(copies[i].Handle(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(copies[i].Write("more"));
  }
  EXPECT_EQ(OpenFilesUnder(dir.Path()), 0u);
  EXPECT_EQ(dir.Names().size(), 2u * kCopies);
  for (int i = 0; i < kCopies; ++i) {
    const std::string name = "photo" + std::to_string(i) + ".jpg";
    if (i % 2 == 0) {
      ASSERT_TRUE(copies[i].Commit());
      EXPECT_EQ(Get(dir.File(name.c_str())), "new " + std::to_string(i));
      struct stat info;
      ASSERT_EQ(stat(dir.File(name.c_str()).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
    } else {
      copies[i].Discard();
      EXPECT_EQ(Get(dir.File(name.c_str())), "old");
    }
    EXPECT_FALSE(copies[i].Commit());
  }
  EXPECT_EQ(dir.Names().size(), std::size_t{kCopies});
  EXPECT_EQ(OpenFilesUnder(dir.Path()), 0u);
}

// A save's observer hears of the bytes written and of the flush to the disk slice by slice, on this
// thread: a slow disk's flush is what took seconds with nothing shown.
TEST(TWriteProgress, AReplacementReportsItsBytesAndEachSliceOfItsFlush) {
  TempDir dir;
  const std::string target = dir.File("plan.vpr");
  const std::string bytes(3 * 1024 * 1024 + 17, 'p');
  uint64_t lastWritten = 0;
  int flushes = 0;
  {
    TWriteProgress progress([&](uint64_t written, bool flushing) {
      EXPECT_GE(written, lastWritten);
      lastWritten = written;
      flushes += flushing ? 1 : 0;
    });
    TReplacingFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write(bytes));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(lastWritten, bytes.size());
  // One report as the flush begins, then one a megabyte slice, where the file system flushes in ranges.
  EXPECT_TRUE(flushes == 1 || flushes == 5) << flushes;
  EXPECT_EQ(Get(target), bytes);
  EXPECT_EQ(TWriteProgress::Current(), nullptr);
}

// A finished replacement's file, unlocked, is what a killed save leaves: a replacement of the same
// target begun meanwhile removes it, and the commit then fails, the target as the other left it, rather
// than rename whatever has the name.
TEST(TReplacingFileFinish, ACommitWhoseFileWasTakenForALeftoverFails) {
  TempDir dir;
  const std::string target = dir.File("facade.jpg");
  Put(target, "old");
  TReplacingFile finished;
  ASSERT_TRUE(finished.Open(target) && finished.Write("finished") && finished.Finish());
  ASSERT_TRUE(Replace(target, "other"));
  EXPECT_FALSE(finished.Commit());
  EXPECT_EQ(Get(target), "other");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"facade.jpg"});
}

// Where no second name can be made the answer is false with no cause named (the caller copies), and
// nothing is left; a target Open refuses is refused with Open's cause.
TEST(TReplacingFileOpenAsLink, RefusesWhereNoSecondNameCanBeMade) {
  TempDir dir;
  const std::string file = dir.File("plan.vpr"), backup = dir.File("plan.~vpr");
  Put(file, "saved");
  ASSERT_EQ(::mkdir(dir.File("folder.vpr").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.File("taken.~vpr").c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::string target, existing;
    std::optional<Fundal::Testing::TFileSystemFault> fault;
    uint32_t cause = ERROR_SUCCESS;
  };
  const Case cases[] = {
      {"NoHardLinks", backup, file, Fundal::Testing::TFileSystemFault::kNoHardLinks},
      {"NoFile", backup, dir.File("gone.vpr"), std::nullopt},
      {"AFolder", backup, dir.File("folder.vpr"), std::nullopt},
      {"TargetIsAFolder", dir.File("taken.~vpr"), file, std::nullopt},
      {"NoTargetFolder", dir.File("gone/plan.~vpr"), file, std::nullopt, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Fundal::Testing::TFileSystemFaultScope> fault;
    if (c.fault) fault.emplace(*c.fault);
    SetLastError(ERROR_DISK_FULL);
    TReplacingFile link;
    EXPECT_FALSE(link.OpenAsLink(c.target, c.existing));
    EXPECT_EQ(GetLastError(), c.cause);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.vpr", "plan.vpr", "taken.~vpr"}));
  }
  // Another save holds the file (its own second name of it): none is made beside it.
  TReplacingFile first, second;
  ASSERT_TRUE(first.OpenAsLink(backup, file));
  EXPECT_FALSE(second.OpenAsLink(dir.File("other.~vpr"), file));
  EXPECT_EQ(dir.Names().size(), 4u);
  const std::string locked = dir.File("locked");
  ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  std::string reason;
  const int32_t refusal = Fundal::Testing::AsOrdinaryUser(
      [&] {
        TReplacingFile link;
        return link.OpenAsLink(locked + "/plan.~vpr", file) ? 1000 : static_cast<int32_t>(GetLastError());
      },
      &reason);
  if (refusal == -1) GTEST_SKIP() << "cannot link as an ordinary user: " << reason;
  // A folder the user may not write: the copy made instead names it.
  EXPECT_EQ(refusal, static_cast<int32_t>(ERROR_SUCCESS));
}

// A save judges whether it can go ahead before it makes a backup copy: the judgement gives Open's own
// answer and cause for every target, and writes nothing.
TEST(CanReplace, JudgesAsOpenWouldWithoutWriting) {
  TempDir dir;
  const std::string locked = dir.File("locked");
  ASSERT_TRUE(std::filesystem::create_directory(locked));
  Put(dir.File("free.vpr"), "f");
  Put(dir.File("protected.vpr"), "p");
  Put(locked + "/inside.vpr", "i");
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("folder.vpr")));
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(dir.File("free.vpr").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.File("protected.vpr").c_str(), 0444), 0);
  ASSERT_EQ(chmod((locked + "/inside.vpr").c_str(), 0666), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  struct Case {
    std::string target;
    bool can;
    uint32_t cause;
  };
  const Case cases[] = {
      {dir.File("free.vpr"), true, ERROR_SUCCESS},
      {dir.File("new.vpr"), true, ERROR_SUCCESS},
      {dir.File("protected.vpr"), false, ERROR_ACCESS_DENIED},
      {locked + "/inside.vpr", false, ERROR_CANNOT_MAKE},
      {locked + "/new.vpr", false, ERROR_CANNOT_MAKE},
      {dir.File("gone/new.vpr"), false, ERROR_PATH_NOT_FOUND},
      {dir.File("free.vpr/new.vpr"), false, ERROR_PATH_NOT_FOUND}, // a file where the folder should be
      {dir.File("folder.vpr"), false, ERROR_SUCCESS}, // a rename cannot replace it
  };
  const std::vector<std::string> before = dir.Names();
  std::string reason;
  const int32_t failed = Fundal::Testing::AsOrdinaryUser(
      [&] {
        for (int32_t k = 0; k < static_cast<int32_t>(std::size(cases)); ++k) {
          const Case& c = cases[k];
          SetLastError(ERROR_DISK_FULL);
          // A folder that is gone is named by Open only.
          const uint32_t judged = c.cause == ERROR_PATH_NOT_FOUND ? ERROR_SUCCESS : c.cause;
          if (CanReplace(c.target) != c.can || GetLastError() != judged) return k + 1;
          TReplacingFile file;
          if (file.Open(c.target) != c.can || GetLastError() != c.cause) return k + 1;
        }
        return 0;
      },
      &reason);
  ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
  if (failed == -1) GTEST_SKIP() << "cannot judge as an ordinary user: " << reason;
  EXPECT_EQ(failed, 0) << "case " << failed;
  EXPECT_EQ(dir.Names(), before);
}

} // namespace
} // namespace Win32
