// The computed-image object over a VS_CMPIMAGE record. Only the project makes these objects, as the
// rectified or mosaic implementation, which contain this one as a virtual base. The object holds no
// reference on the project.
#pragma once

#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/TVantorImageImp.h"

namespace VantorLib {

class IVantorCmpImageImp : public TVantorImageImp<IVantorCmpImage, VS_CMPIMAGE> {
 public:
  static const char* const ClassID;  // "IVantorCmpImageImp": answered with IVantorCmpImage

  // Links `record` to this object (its imageObject).
  explicit IVantorCmpImageImp(VS_CMPIMAGE* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetCompKindID(uint32_t* kind) override;
  int32_t SetCompKindID(uint32_t kind) override;

 protected:
  VS_CMPIMAGE* Record() const { return ImageRecord(); }
};

}  // namespace VantorLib
