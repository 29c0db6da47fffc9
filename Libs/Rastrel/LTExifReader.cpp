// The EXIF callback of the JPEG row: a new EXIF reader (Libs/Metavue, compiled into Rastrel) per
// request.
#include "Rastrel/LTFormatRows.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Metavue/IExifInfoExtractorImp.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Pixora {

int32_t LTReadExifInfoSet(IImgIOExpert* context, const char* fileName, Metavue::IExifInfoSet** out) {
  if (out != nullptr) *out = nullptr;
  if (context == nullptr || fileName == nullptr || out == nullptr) return Fundal::kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  const Fundal::TOwnedPtr<Metavue::IExifInfoExtractorImp> reader(Toolra::NewNoThrow<Metavue::IExifInfoExtractorImp>());
  if (reader == nullptr) return Fundal::kOutOfMemory;
  return reader->ExtractFromFile(fileName, out);
}

} // namespace Pixora
