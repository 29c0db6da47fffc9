// The EXIF reader on arbitrary bytes taken as a JPEG file. Whatever it accepts must be a well-formed
// set: identifiers 0 to 4 where they belong, every value a record the set itself accepts, every text
// terminated inside its count.
#include "Contara/TaggedValSetValue.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Metavue/IExifInfoExtractorImp.h"

#include <cstddef>
#include <cstdint>

namespace OrtivexFuzz {

namespace {

void CheckSet(Metavue::IExifInfoSet* set, uint32_t depth) {
  uint32_t id = 0, count = 0;
  ORTIVEX_ASSERT(set->GetSetID(&id) == Fundal::kOk && depth <= 2);
  ORTIVEX_ASSERT(depth == 0 ? id == Metavue::kExifMainSetID
                 : depth == 2 ? id == Metavue::kExifInteropSetID
                              : id == Metavue::kExifIfdSetID || id == Metavue::kExifGpsSetID ||
                                    id == Metavue::kExifFlashPixSetID);
  ORTIVEX_ASSERT(set->GetValueCount(&count) == Fundal::kOk);
  for (uint32_t i = 0; i < count; ++i) {
    Contara::TaggedValSetValue v{sizeof v, 0, 0, 0, {}};
    ORTIVEX_ASSERT(set->GetValue(i, &v) == Fundal::kOk && set->CheckTaggedValSetValue(&v) == Fundal::kOk);
    ORTIVEX_ASSERT(v.tag <= 0xFFFF && v.count > 0 && v.type <= Contara::kTaggedValBinary);
    ORTIVEX_ASSERT(v.type != Contara::kTaggedValString || v.data.text[v.count - 1] == '\0');
  }
  ORTIVEX_ASSERT(set->GetSubSetCount(&count) == Fundal::kOk);
  for (uint32_t i = 0; i < count; ++i) {
    Metavue::IExifInfoSet* sub = nullptr;
    ORTIVEX_ASSERT(set->GetSubSet(i, &sub) == Fundal::kOk);
    CheckSet(sub, depth + 1);
    sub->Release();
  }
}

} // namespace

int ExifReader(const uint8_t* data, size_t size) {
  const std::string path = Fundal::Testing::TFuzzScratch::Write("input.jpg", data, size);
  Fundal::TOwnedPtr<Metavue::IExifInfoExtractorImp> extractor(new Metavue::IExifInfoExtractorImp);
  Metavue::IExifInfoSet* set = nullptr;
  const int32_t code = extractor->ExtractFromFile(path.c_str(), &set);
  ORTIVEX_ASSERT((code == Fundal::kOk) == (set != nullptr));
  ORTIVEX_ASSERT(code == Fundal::kOk || code == Fundal::kFailed);
  if (set != nullptr) {
    CheckSet(set, 0);
    Fundal::StdClassFree(set);
  }
  return 0;
}

} // namespace OrtivexFuzz
