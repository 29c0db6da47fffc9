/*
 * Takes stamps of the project file and compares them to tell whether its contents changed. StampOf
 * reads the file on disk, StampOfWritten takes size and digest from the stream that wrote it, and
 * ChangedSince weighs an earlier stamp against a new one.
 */
#include "dialogs/ProjectFileStamp.h"

#include "Fundal/ResultCodes.h"
#include "Streamel/FileCRC.h"
#include "Streamel/IFIOOStreamImp.h"

#include <sys/stat.h>

namespace Vantor {

TFileStamp StampOf(const std::string& path, const Streamel::TReadObserver& read) {
  TFileStamp stamp;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.lastWrite = info.st_mtim;
  stamp.digested = Streamel::CalcFileCRCWithProgress(path.c_str(), &stamp.digest, read) == Fundal::kOk;
  return stamp;
}

TFileStamp StampOfWritten(const std::string& path) {
  TFileStamp stamp;
  if (!Streamel::IFIOOStreamImp::LastReplacementDigest(path.c_str(), &stamp.size, &stamp.digest))
    return StampOf(path);
  // What this program wrote, even when another program has written since: its save is then a change.
  stamp.exists = true;
  stamp.digested = true;
  struct stat info {};
  // If this fails the time stays zero, but the digest is set, so ChangedSince can still decide by
  // contents.
  if (::stat(path.c_str(), &info) == 0) stamp.lastWrite = info.st_mtim;
  return stamp;
}

bool ChangedSince(const TFileStamp& was, const TFileStamp& now) {
  if (!now.exists) return false;
  if (!was.exists || was.size != now.size) return true;
  // Two files of 100 bytes with equal digests are unchanged even when their times differ.
  if (was.digested && now.digested) return was.digest != now.digest;
  return was.lastWrite.tv_sec != now.lastWrite.tv_sec || was.lastWrite.tv_nsec != now.lastWrite.tv_nsec;
}

std::string LastWriteText(const TFileStamp& stamp) {
  std::tm local{};
  char text[32] = {};
  if (::localtime_r(&stamp.lastWrite.tv_sec, &local) == nullptr) return {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

} // namespace Vantor
