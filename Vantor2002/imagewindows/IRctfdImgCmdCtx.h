// The command context of a rectified-image window (ImageCmdCtx.h): it hands out, besides the tool
// manager and the transform, the window's drawing, the image's vectors and the document settings, and
// starts a kept-alive menu handler of its own transparently when an application id comes down.
//
// The window makes the context after its tools and drawing, activates it with itself, registers its
// table whenever it takes its texts, and unregisters and frees it first when it goes.
#pragma once

#include <cstdint>
#include <span>

#include "imagewindows/ImageCmdCtx.h"

namespace Vantor {

class TRectifiedImageForm;

// The rectified-image window's table, in registration order.
std::span<const TWindowCmdRow> RctfdImgCmdTable();

class IRctfdImgCmdCtx : public IImageCmdCtx {
public:
  static const char* const ClassID;

  IRctfdImgCmdCtx(Ordonna::ICmdProcessor* processor, TRectifiedImageForm& window);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Downwards: a kept-alive menu handler of this context bound to `code` that may run is started
  // transparently by its first name (kOk); otherwise, like upwards, the base's routing.
  int32_t DispatchAppCmd(uint32_t code, void* data, int32_t direction) override;

protected:
  IImageToolOwner* ToolOwner() const override;
  Pixora::IRasterImage* Raster() const override;
  Pictal::IGfxRotoTrans* AcquireTransform() const override;
  // "Drawing", "Vectors" and "DocumentSettings".
  std::optional<int32_t> QueryWindowObject(std::string_view name, Fundal::IStdInterface** out) override;

private:
  TRectifiedImageForm& window_;
};

} // namespace Vantor
