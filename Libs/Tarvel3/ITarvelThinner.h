// Thinning: reduces the foreground strokes of a one-bit image to lines one pixel wide, in place, so
// that chain acquisition can follow them. The thinner holds a counted reference to its image.
// ITarvelThinnerImp is the implementation, made with `new` and freed through the base object model.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Tarvel3 {

class ITarvelBWImage;

// Progress of a long run: the percentage done (0 to 100) and the caller's value; answering 0 stops.
// The callback must not give the image another DIB.
using TTarvelProgressProc = int32_t (*)(uint32_t percent, void* user);

// Thinning algorithms: only the iterative four-pass thinner exists.
inline constexpr uint32_t kThinnerFourPass = 0;
inline constexpr uint32_t kThinnerLastPlanned = 3;

class ITarvelThinner : public virtual Fundal::IStdInterface {
public:
  // The image with a reference added for the caller (null when none). kInvalidArg for a null out.
  virtual int32_t GetBitmap(ITarvelBWImage** out) = 0;
  // Takes a reference to the new image (null allowed) and releases the old one. kOk.
  virtual int32_t SetBitmap(ITarvelBWImage* image) = 0;
  // Thins the image with the algorithm `type`. kFailed without an image (or its DIB); for type 0 the
  // answer of the four-pass thinner (kNo when the callback stopped it, the image then partly thinned);
  // kNotImplemented for types 1 to 3; kInvalidArg for any other type; kOutOfMemory when the thinner
  // cannot be made.
  virtual int32_t Execute(uint32_t type, TTarvelProgressProc progress, void* user) = 0;
};

} // namespace Tarvel3
