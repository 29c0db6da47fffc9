// A mosaic image: a computed image of kind 'Mosa' that the mosaicking component assembled from
// rectified images. It has the computed image's operations only.
#pragma once

#include "VantorLib/IVantorCmpImage.h"

namespace VantorLib {

class IVantorMosaicImage : public virtual IVantorCmpImage {};

}  // namespace VantorLib
