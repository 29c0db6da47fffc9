#include "dialogs/TMemoryFileStream.h"

#include "Fundal/ResultCodes.h"

#include <sys/mman.h>

namespace Vantor {

bool TMemoryFileStream::OpenInMemory() {
  const int file = ::memfd_create("ortivex-coding", MFD_CLOEXEC);
  // An adopted handle is the stream's to close, also when adopting it failed.
  return file >= 0 && AdoptHandle(file) == Fundal::kOk;
}

} // namespace Vantor
