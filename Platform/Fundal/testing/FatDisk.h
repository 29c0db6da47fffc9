// A FAT file system, as a USB stick or a camera card has, mounted at a folder of a test's while the
// object lives: it folds case ("SITE.VPJ" opens site.vpj). Through FUSE (fusefat) every spelling of a
// name has an inode number of its own; through the kernel (a loop mount, which needs the superuser and
// the vfat module) a file has one. A machine that offers neither mount gives none, and says why, so a
// test can skip it.
#pragma once

#include <functional>
#include <string>

namespace Fundal::Testing {

enum class TFatMount { kFuse, kKernel };

// The name of the mount for a test's trace and skip message.
const char* FatMountName(TFatMount kind);

class TFatDisk {
public:
  // Makes a FAT image of 8 MB beside `folder` (an existing empty folder, its name with ".fat" added) and
  // mounts it at `folder`, writable by the user.
  TFatDisk(const std::string& folder, TFatMount kind);
  // Unmounts the disk and removes its image: nothing stays mounted or in the temporary folder.
  ~TFatDisk();
  TFatDisk(const TFatDisk&) = delete;
  TFatDisk& operator=(const TFatDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Why the disk could not be mounted ("" when it is).
  const std::string& Reason() const { return reason_; }

private:
  std::string folder_, image_;
  TFatMount kind_;
  bool mounted_ = false;
  std::string reason_;
};

// Runs `work` on each kind of FAT disk this machine can mount, new and empty, mounted at a folder of its
// own in the temporary folder (its path, ending in '/'), unmounted and removed after; a kind that cannot
// be mounted is said on the standard output. Answers how many kinds were mounted (a test with none
// skips).
int OnEachFatDisk(const std::function<void(const std::string& disk)>& work);

} // namespace Fundal::Testing
