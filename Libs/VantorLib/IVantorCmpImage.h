// A computed image of a project: a rectified image ('Rect', IVantorRectifiedImage.h) or a mosaic
// ('Mosa', IVantorMosaicImage.h), derived from one source image. Its kind is fixed when its source
// image adds it; reach the kind's own interface with CastTo on the kind's ClassID.
#pragma once

#include "VantorLib/IVantorImage.h"

#include <cstdint>

namespace VantorLib {

class IVantorCmpImage : public virtual IVantorImage {
 public:
  // kCmpKindRectified or kCmpKindMosaic. Null: kInvalidArg.
  virtual int32_t GetCompKindID(uint32_t* kind) = 0;
  // Only the image's own kind is accepted (kOk, marks modified); any other kind: kInvalidArg, since
  // the record was built for its kind.
  virtual int32_t SetCompKindID(uint32_t kind) = 0;
};

}  // namespace VantorLib
