// The reader of a project file's image lists (whose files a project beside names) on arbitrary bytes: any
// file of a project's folder is read by it.
//
// Checks: the answer is 0 or 2; every name read fits the record's field; the same bytes read again give
// the same answer and names.
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/FuzzScratch.h"
#include "VantorLib/ProjectFileOwner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OrtivexFuzz {

int RecordedImageFiles(const uint8_t* data, size_t size) {
  const std::string path = Fundal::Testing::TFuzzScratch::Write("other.vpj", data, size);
  std::vector<std::string> first, again;
  const int32_t answer = VantorLib::ReadRecordedImageFiles(path.c_str(), first);
  ORTIVEX_ASSERT(answer == Fundal::kOk || answer == Fundal::kFailed);
  for (const std::string& name : first) ORTIVEX_ASSERT(name.size() < 256);
  ORTIVEX_ASSERT(VantorLib::ReadRecordedImageFiles(path.c_str(), again) == answer && again == first);
  return 0;
}

}  // namespace OrtivexFuzz
