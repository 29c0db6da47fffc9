/*
 * Supplies the command table of a source-image window and answers queries about the photo's size.
 * Each row ties a command number and a handler type to the name of a tool, and the shared base
 * gets the table together with the window's tool owner. Tool owner and raster are fetched from the
 * window at each request, not kept here.
 */
#include "imagewindows/ISrcImgCmdCtx.h"

#include <cstring>
#include <optional>
#include <strings.h>

#include "Fundal/ResultCodes.h"
#include "Handrex/DrawingCmdHandlers.h"
#include "Handrex/EditingCmdHandlers.h"
#include "Handrex/PhotoCmdHandlers.h"
#include "Handrex/ViewCmdHandlers.h"
#include "Pixora/IRasterImage.h"
#include "dialogs/SrcImgRectificationRun.h"
#include "imagewindows/TSourceImageForm.h"

namespace Vantor {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

const char* const ISrcImgCmdCtx::ClassID = "ISrcImgCmdCtx";

namespace {

using namespace Handrex;

// Two commands may share a handler type and differ only in the tool: 5402 and 5403 both use
// ICHCadente.
constexpr TWindowCmdRow kSrcImgRows[] = {
    CmdRow<ICHZoomIn>(5300, "_zoomin"),
    CmdRow<ICHZoomOut>(5301, "_zoomout"),
    CmdRow<ICHZoomWnd>(5304, "_zoomwindow"),
    CmdRow<ICHPan>(5306, "_pan"),
    CmdRow<ICHImageCrop>(5312, "_selectcroprect"),
    CmdRow<ICHOptAxis>(5401, "_opticalaxis"),
    CmdRow<ICHCadente>(5402, "_cadenteh"),
    CmdRow<ICHCadente>(5403, "_cadentev"),
    CmdRow<ICHKPoint>(5404, "_gcpoint"),
    CmdRow<ICHXLine>(5500, "_v_xline"),
    CmdRow<ICHCopyObj>(5602, "_dragcopy"),
    CmdRow<ICHMove>(5606, "_dragmove"),
};

} // namespace

std::span<const TWindowCmdRow> SrcImgCmdTable() { return kSrcImgRows; }

// The base is built before window_ is bound, so the tool owner is taken from the parameter.
ISrcImgCmdCtx::ISrcImgCmdCtx(Ordonna::ICmdProcessor* processor, TSourceImageForm& window)
    : IImageCmdCtx(processor, window.ToolOwner(), kSrcImgRows), window_(window) {}

void* ISrcImgCmdCtx::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IImageCmdCtx::CastTo(classId);
}

IImageToolOwner* ISrcImgCmdCtx::ToolOwner() const { return window_.ToolOwner(); }

Pixora::IRasterImage* ISrcImgCmdCtx::Raster() const { return window_.ImageRaster(); }

int32_t ISrcImgCmdCtx::DispatchAppCmd(uint32_t /*code*/, void* /*data*/, int32_t /*direction*/) { return kNo; }

int32_t ISrcImgCmdCtx::QueryDataValue(const char* key, void* out) {
  if (key == nullptr || out == nullptr) return kInvalidArg;
  const bool width = strcasecmp(key, "ImageWidth") == 0 || strcasecmp(key, "FrameWidth") == 0;
  const bool frame = strcasecmp(key, "FrameWidth") == 0 || strcasecmp(key, "FrameHeight") == 0;
  // ImageHeight sets neither flag, so it is tested by name here; any other unmatched key ends with
  // kNo before the raster is touched.
  if (!width && !frame && strcasecmp(key, "ImageHeight") != 0) return kNo;
  Pixora::IRasterImage* raster = window_.ImageRaster();
  if (raster == nullptr) return kFailed;
  uint32_t w = 0, h = 0;
  if (const int32_t code = raster->GetWidth(&w); code != kOk) return code;
  if (const int32_t code = raster->GetHeight(&h); code != kOk) return code;
  uint32_t value = width ? w : h;
  if (frame) {
    // The original a crop was cut from: the frame its camera wrote, where that is larger than the photo.
    VantorLib::IVantorSrcImage* source = window_.SourceImage();
    const std::optional<TCameraFrame> written = source != nullptr ? CameraFrameOfFile(*source, w, h) : std::nullopt;
    // The frame counts only if it is no smaller either way and larger in at least one. For a 3000
    // x 2000 photo, 4000 x 3000 answers 4000 or 3000, while 4000 x 1500 and 3000 x 2000 give kNo.
    if (!written || written->width < w || written->height < h || (written->width == w && written->height == h))
      return kNo;
    value = width ? written->width : written->height;
  }
  // Copies four bytes, so out needs that much room but no alignment; every earlier return leaves
  // it untouched.
  std::memcpy(out, &value, sizeof value);
  return kOk;
}

} // namespace Vantor
