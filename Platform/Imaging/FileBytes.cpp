#include "Imaging/FileBytes.h"

#include "Fundal/ResultCodes.h"
#include "Win32/Win32File.h"

#include <cerrno>

#include <sys/mman.h>
#include <sys/stat.h>

namespace Imaging {

using namespace Fundal;

TFileBytes::~TFileBytes() {
  if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
}

// Mapped by the system's own call, not by the Win32 layer's views, whose table allocates: a load's only
// allocations are its decoder's, and running out of memory is told apart from a file that cannot be read.
int32_t TFileBytes::Open(const char* fileName) {
  if (fileName == nullptr || data_ != nullptr) return kFailed;
  const Win32::HANDLE file =
      Win32::CreateFileA(fileName, Win32::GENERIC_READ, Win32::FILE_SHARE_READ, Win32::OPEN_EXISTING);
  if (file == Win32::INVALID_HANDLE_VALUE) return kFailed;
  struct stat info;
  int32_t code = ::fstat(file, &info) == 0 ? kOk : kFailed;
  if (code == kOk && info.st_size > 0) {
    void* base = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, file, 0);
    if (base == MAP_FAILED) {
      code = errno == ENOMEM ? kOutOfMemory : kFailed;
    } else {
      data_ = static_cast<const uint8_t*>(base);
      size_ = static_cast<size_t>(info.st_size);
    }
  }
  Win32::CloseHandle(file);
  return code;
}

} // namespace Imaging
