// The EXIF callback of the JPEG row. The EXIF reader is compiled into Rastrel from Libs/Metavue; until
// it is, the request answers kNotImplemented.
#include "Rastrel/LTFormatRows.h"

#include "Fundal/ResultCodes.h"

namespace Pixora {

int32_t LTReadExifInfoSet(IImgIOExpert* context, const char* fileName, Metavue::IExifInfoSet** out) {
  if (out != nullptr) *out = nullptr;
  if (context == nullptr || fileName == nullptr || out == nullptr) return Fundal::kInvalidArg;
  return Fundal::kNotImplemented;
}

} // namespace Pixora
