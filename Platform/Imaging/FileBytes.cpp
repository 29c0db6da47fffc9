#include "Imaging/FileBytes.h"

#include "Fundal/ResultCodes.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Imaging {

using namespace Fundal;

TFileBytes::~TFileBytes() {
  if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
}

// Mapped by the system's own calls, which keep no table, so that a load's only allocations are its
// decoder's and running out of memory is told apart from a file that cannot be read.
int32_t TFileBytes::Open(const char* fileName) {
  if (fileName == nullptr || data_ != nullptr) return kFailed;
  int fd;
  do {
    fd = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kFailed;
  struct stat info;
  int32_t code = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? kOk : kFailed;
  if (code == kOk && info.st_size > 0) {
    void* base = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
      code = errno == ENOMEM ? kOutOfMemory : kFailed;
    } else {
      data_ = static_cast<const uint8_t*>(base);
      size_ = static_cast<size_t>(info.st_size);
    }
  }
  ::close(fd);
  return code;
}

} // namespace Imaging
