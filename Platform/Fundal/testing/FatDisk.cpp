#include "FatDisk.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace Fundal::Testing {

namespace {

// `text` as one word of a shell command, whatever it holds (blanks, accents, quotes).
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool Runs(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Whether a file system other than its parent's is mounted at `folder`.
bool MountedAt(const std::string& folder) {
  struct stat at {}, parent {};
  return ::stat(folder.c_str(), &at) == 0 && ::stat((folder + "/..").c_str(), &parent) == 0 &&
         at.st_dev != parent.st_dev;
}

} // namespace

const char* FatMountName(TFatMount kind) {
  return kind == TFatMount::kFuse ? "FAT through FUSE (fusefat)" : "FAT through the kernel (a loop mount)";
}

TFatDisk::TFatDisk(const std::string& folder, TFatMount kind) : folder_(folder), image_(folder + ".fat"), kind_(kind) {
  const std::string tool = kind == TFatMount::kFuse ? "fusefat" : "mount";
  if (!Runs("command -v mkfs.vfat") || !Runs("command -v " + tool)) {
    reason_ = "mkfs.vfat or " + tool + " is not installed";
    return;
  }
  if (kind == TFatMount::kFuse && ::access("/dev/fuse", R_OK | W_OK) != 0) {
    reason_ = "/dev/fuse cannot be used";
    return;
  }
  if (kind == TFatMount::kKernel && ::geteuid() != 0) {
    reason_ = "a loop mount needs the superuser";
    return;
  }
  if (!Runs("truncate -s 8M " + Quoted(image_) + " && mkfs.vfat " + Quoted(image_))) {
    reason_ = "the FAT image could not be made";
    return;
  }
  const std::string mount =
      kind == TFatMount::kFuse
          ? "fusefat -o rw+ " + Quoted(image_) + " " + Quoted(folder_)
          : "mount -t vfat -o loop,uid=" + std::to_string(::getuid()) + " " + Quoted(image_) + " " + Quoted(folder_);
  mounted_ = Runs(mount) && MountedAt(folder_);
  if (!mounted_) reason_ = std::string("this machine does not offer ") + FatMountName(kind);
}

TFatDisk::~TFatDisk() {
  if (mounted_) {
    const bool fuse = kind_ == TFatMount::kFuse;
    const std::string unmount = fuse ? "fusermount -u " : "umount ";
    // A file still open under it (a test that failed midway) would hold the disk: let it go once closed.
    if (!Runs(unmount + Quoted(folder_))) Runs(unmount + (fuse ? "-z " : "-l ") + Quoted(folder_));
  }
  std::error_code ignored;
  std::filesystem::remove(image_, ignored);
}

int OnEachFatDisk(const std::function<void(const std::string& disk)>& work) {
  int mounted = 0;
  for (const TFatMount kind : {TFatMount::kFuse, TFatMount::kKernel}) {
    std::string folder = (std::filesystem::temp_directory_path() / "ortivex-fat-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) continue;
    const std::string disk = folder + "/disk";
    std::filesystem::create_directory(disk);
    {
      const TFatDisk fat(disk, kind);
      if (fat.Mounted()) {
        ++mounted;
        work(disk + "/");
      } else {
        std::cout << "[ SKIPPED  ] " << FatMountName(kind) << ": " << fat.Reason() << "\n";
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return mounted;
}

} // namespace Fundal::Testing
