// The command context of a source-image window (ImageCmdCtx.h): a photograph has no image-to-world
// transform ("RotoTranslation" answers 1), application ids are never its to handle, and the running
// handlers may ask the photograph's size ("ImageWidth", "ImageHeight").
#pragma once

#include <cstdint>
#include <span>

#include "imagewindows/ImageCmdCtx.h"

namespace Vantor {

class TSourceImageForm;

// The source-image window's table, in registration order.
std::span<const TWindowCmdRow> SrcImgCmdTable();

class ISrcImgCmdCtx : public IImageCmdCtx {
public:
  static const char* const ClassID;

  ISrcImgCmdCtx(Ordonna::ICmdProcessor* processor, TSourceImageForm& window);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Not handled (1), whichever way the id goes.
  int32_t DispatchAppCmd(uint32_t code, void* data, int32_t direction) override;
  // "ImageWidth" and "ImageHeight", compared without regard to case, write the raster's width or
  // height (uint32_t) and answer 0; "FrameWidth" and "FrameHeight" the frame its photo's camera wrote
  // (its file's EXIF data) where that is larger than the raster, the original a crop was cut from (1
  // otherwise); other names 1; a null name or out pointer 10. A window without a raster answers kFailed.
  int32_t QueryDataValue(const char* key, void* out) override;

protected:
  IImageToolOwner* ToolOwner() const override;
  Pixora::IRasterImage* Raster() const override;
  Pictal::IGfxRotoTrans* AcquireTransform() const override { return nullptr; }

private:
  TSourceImageForm& window_;
};

} // namespace Vantor
