// The mosaic image object: the computed-image operations unchanged, and its own class identifier.
#pragma once

#include "VantorLib/IVantorCmpImageImp.h"
#include "VantorLib/IVantorMosaicImage.h"

namespace VantorLib {

class IVantorMosaicImageImp : public virtual IVantorMosaicImage, public virtual IVantorCmpImageImp {
 public:
  static const char* const ClassID;  // "IVantorMosaicImageImp": answered with IVantorMosaicImage

  explicit IVantorMosaicImageImp(VS_CMPIMAGE* record) : IVantorCmpImageImp(record) {}

  void* CastTo(Fundal::ClassIdRef classId) override;
};

}  // namespace VantorLib
