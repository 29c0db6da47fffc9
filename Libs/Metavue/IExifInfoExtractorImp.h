// The EXIF reader. The JPEG row's EXIF callback creates one per request and frees it afterwards.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterfaceImp.h"
#include "Metavue/IExifInfoExtractor.h"

namespace Metavue {

class IExifInfoExtractorImp : public IExifInfoExtractor, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IExifInfoExtractorImp() = default;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t ExtractFromFile(const char* fileName, IExifInfoSet** out) override;
};

} // namespace Metavue
