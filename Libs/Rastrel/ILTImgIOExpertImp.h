// Rastrel's image I/O expert: the expert base with the fourteen format rows the provider registers,
// content recognition for loads by file name, and thumbnails. Only the provider creates it.
#pragma once

#include "Pixora/IImgIOExpertImp.h"

namespace Pixora {

class ILTImgIOExpertImp : public IImgIOExpertImp {
public:
  static const char* const ClassID;

  ILTImgIOExpertImp() = default;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // A new image of the file fitted into width x height with its aspect ratio kept (enlarged or
  // reduced; each side the fitted size taken up to the next whole pixel, ignoring a fraction below
  // 1e-6), made by averaging the covered source areas, at `bitsPerPixel` (0: the file's depth).
  // Width or height below 16, or null arguments: kInvalidArg. When the fit would make a side smaller
  // than one pixel the thumbnail keeps the file's full size. Information and load failures are
  // answered; *out is null unless kOk.
  int32_t CreateThumbnailForFile(const char* fileName, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                 IBaseImage** out) override;

protected:
  uint32_t FormatIdOfContent(const char* fileName) override;
};

} // namespace Pixora
