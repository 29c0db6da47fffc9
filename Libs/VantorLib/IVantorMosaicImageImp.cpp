/*
 * Answers its own class identifier with the mosaic interface and passes every other identifier to
 * the computed image.
 */
#include "VantorLib/IVantorMosaicImageImp.h"

namespace VantorLib {

const char* const IVantorMosaicImageImp::ClassID = "IVantorMosaicImageImp";

void* IVantorMosaicImageImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorMosaicImage*>(this);
  return IVantorCmpImageImp::CastTo(classId);
}

}  // namespace VantorLib
