// The naming-table reader on arbitrary bytes.
//
// Checks: a name is never longer than the reader takes, and a file that is read to its end gives the
// same answer and name when read again.
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/FuzzScratch.h"
#include "VantorLib/TTTFontList.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace OrtivexFuzz {

int TrueTypeFullName(const uint8_t* data, size_t size) {
  const std::string path = Fundal::Testing::TFuzzScratch::Write("font.ttf", data, size);
  Vcl::AnsiString name;
  const bool read = ReadTrueTypeFullName(path.c_str(), &name);
  ORTIVEX_ASSERT(name.size() <= kTrueTypeNameMaxBytes);
  Vcl::AnsiString again;
  ORTIVEX_ASSERT(ReadTrueTypeFullName(path.c_str(), &again) == read && again == name);
  return 0;
}

} // namespace OrtivexFuzz
