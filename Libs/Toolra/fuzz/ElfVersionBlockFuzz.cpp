// The reader of the version block in an ELF file, on arbitrary bytes as the file.
//
// Checks: a file it refuses leaves the caller's record as it was; an accepted one gives a pre-release
// word of 0 or 2.
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Toolra/VersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace OrtivexFuzz {

int ElfVersionBlock(const uint8_t* data, size_t size) {
  const std::string path = Fundal::Testing::TFuzzScratch::Write("module", data, size);
  const Toolra::TModuleVersionInfo untouched{0xA1A1, 0xB2B2, 0xC3C3, 0xD4D4, 0xE5E5E5E5u};
  Toolra::TModuleVersionInfo info = untouched;
  if (Toolra::GetModuleVersionInfo(path.c_str(), &info) == 0) {
    ORTIVEX_ASSERT(info.major == untouched.major && info.minor == untouched.minor &&
                   info.release == untouched.release && info.build == untouched.build &&
                   info.preRelease == untouched.preRelease);
    return 0;
  }
  ORTIVEX_ASSERT(info.preRelease == 0 || info.preRelease == 2);
  return 0;
}

} // namespace OrtivexFuzz
