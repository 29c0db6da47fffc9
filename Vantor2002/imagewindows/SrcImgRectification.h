// Command 902 of the source-image window: the camera orientation of its photograph and the
// rectification into a new rectified image, stored in the project and opened in its own window.
// Storing and opening go through the project window, which lives above the image windows, so the
// window starts the run through SrcImgRectifyRun, which the program installs
// (dialogs/SrcImgRectificationRun.h); while none is installed the command does nothing.
//
// While a run lasts the user interface keeps working (its progress window must answer Cancel); the
// window refuses to close while RectificationRunning() (shell/UiGuards.h) is true.
#pragma once

#include <cstdint>

namespace Pixora {
class IRasterImage;
}
namespace VantorLib {
class IVantorProject;
class IVantorSrcImage;
} // namespace VantorLib

namespace Vantor {

// What a run works on: the window's project, source image (with its identifier) and raster. The run
// holds its own references to the image and the raster while it lasts.
struct TSrcImgRectifySubject {
  VantorLib::IVantorProject* project = nullptr;
  VantorLib::IVantorSrcImage* source = nullptr;
  uint32_t srcId = 0;
  Pixora::IRasterImage* raster = nullptr;
};

using TSrcImgRectifyRun = void (*)(const TSrcImgRectifySubject& subject);
inline TSrcImgRectifyRun SrcImgRectifyRun = nullptr;

} // namespace Vantor
