#include "Rastrel/ILTImgIOExpertImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Imaging/Convert.h"
#include "Imaging/Transform.h"
#include "Pictal/IGfxZoomerImp.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Rastrel/LTFormatRows.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cmath>

namespace Pixora {

using namespace Fundal;

const char* const ILTImgIOExpertImp::ClassID = "ILTImgIOExpertImp";

void* ILTImgIOExpertImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IImgIOExpert*>(this);
  return IImgIOExpertImp::CastTo(classId);
}

uint32_t ILTImgIOExpertImp::FormatIdOfContent(const char* fileName) { return LTFormatIdOfFile(fileName); }

namespace {

// The thumbnail's sides: the zoomer's fit of the file into the box, each side taken up to the next
// whole pixel. A fit the zoomer refuses leaves its factor 1, so the file's own size.
int32_t FittedSize(uint32_t fileWidth, uint32_t fileHeight, uint32_t width, uint32_t height, uint32_t& outWidth,
                   uint32_t& outHeight) {
  Toolra::TMakeAllocSafe guard;
  TOwnedPtr<Pictal::IGfxZoomerImp> zoomer(Toolra::NewNoThrow<Pictal::IGfxZoomerImp>());
  if (!zoomer) return kOutOfMemory;
  zoomer->SetBaseExts(fileWidth, fileHeight);
  zoomer->CalcZoomFit(width, height);
  double w = 0, h = 0;
  zoomer->GetZoomedExts(&w, &h);
  // A side like 160.0000000001 from rounding is still 160.
  outWidth = static_cast<uint32_t>(std::max(1.0, std::ceil(w - 1e-6)));
  outHeight = static_cast<uint32_t>(std::max(1.0, std::ceil(h - 1e-6)));
  return kOk;
}

} // namespace

int32_t ILTImgIOExpertImp::CreateThumbnailForFile(const char* fileName, uint32_t width, uint32_t height,
                                                  uint32_t bitsPerPixel, IBaseImage** out) {
  if (fileName == nullptr || out == nullptr || width < 16 || height < 16) return kInvalidArg;
  *out = nullptr;
  IIL_IMGINFO info{};
  info.size = sizeof info;
  int32_t code = GetImageInfoFromFile(fileName, &info);
  if (code != kOk) return code;
  uint32_t thumbWidth = 0, thumbHeight = 0;
  code = FittedSize(info.width, info.height, width, height, thumbWidth, thumbHeight);
  if (code != kOk) return code;
  // Every row loads through the same callback, so the rows' load is the loader's; decoding only as large
  // as the box needs spares most of a photo's decode while the area reduction still sets the quality.
  IBaseImage* loaded = nullptr;
  code = LTLoadFileAtLeast(this, fileName, thumbWidth, thumbHeight, &loaded);
  if (code != kOk) return code;
  TOwnedPtr<IBaseImage> image(loaded);
  auto* raster = static_cast<ILTRasterImageImp*>(loaded->CastTo(&ILTRasterImageImp::ImpClassID));
  Imaging::TBitmap& bitmap = raster->Bitmap();
  if (thumbWidth != bitmap.width || thumbHeight != bitmap.height) {
    Imaging::TBitmap reduced;
    code = Imaging::ResizeBitmapArea(bitmap, thumbWidth, thumbHeight, &reduced);
    if (code != kOk) return code == kOutOfMemory ? kOutOfMemory : kFailed;
    const uint32_t depth = bitmap.bitsPerPixel;
    Imaging::ReplaceBitmap(&bitmap, &reduced);
    if (bitsPerPixel == 0) bitsPerPixel = depth;
  }
  if (bitsPerPixel != 0 && bitsPerPixel != bitmap.bitsPerPixel) {
    code = Imaging::ConvertBitmapInPlace(&bitmap, bitsPerPixel, false);
    if (code != kOk) return code == kOutOfMemory ? kOutOfMemory : kInvalidArg;
  }
  *out = image.release();
  return kOk;
}

} // namespace Pixora
