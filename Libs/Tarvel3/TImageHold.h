// The counted hold of a thinner on its image, with the getter and setter both thinners offer.
#pragma once

#include <cstdint>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Tarvel3/ITarvelBWImage.h"

namespace Tarvel3 {

class TImageHold {
public:
  // The image with a reference added for the caller (null when none). kInvalidArg for a null out.
  int32_t Get(ITarvelBWImage** out) const {
    if (out == nullptr) return Fundal::kInvalidArg;
    *out = image_.get();
    if (*out != nullptr) (*out)->AddRef();
    return Fundal::kOk;
  }
  // Takes a reference to the new image (null allowed) and releases the old one. kOk.
  int32_t Set(ITarvelBWImage* image) {
    image_ = Fundal::TRefPtr<ITarvelBWImage>(image);
    return Fundal::kOk;
  }
  ITarvelBWImage* Image() const { return image_.get(); }

private:
  Fundal::TRefPtr<ITarvelBWImage> image_;
};

} // namespace Tarvel3
