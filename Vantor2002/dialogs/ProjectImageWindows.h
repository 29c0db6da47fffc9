// How the project window makes the windows of its images: NewProjectImageWindow picks the maker of
// the subject's kind, a computed image's window (TRectifiedImageForm) or the source image's
// (TSourceImageForm). A window made here lives in the main window's MDI area, which it fills when it
// opens and within which it is kept when the area changes size; its frame goes with it; the project
// window learns of its end through QObject::destroyed.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace Pixora {
class IRasterImage;
}
namespace VantorLib {
class IVantorProject;
}

namespace Vantor {

// What an image window shows: its source image and, for a computed image, the computed image's
// identifier (-1 for the source image itself).
struct TImageWindowSubject {
  VantorLib::IVantorProject* project = nullptr;
  uint32_t srcId = 0;
  int64_t cmpId = -1;
  std::string fileName;
};

// Makes the window of `subject` over `raster` (it takes over the caller's reference) with `owner`
// as its owner; null when it could not, or when the user cancelled its opening: loading a drawing of
// many figures shows its progress (OpenImageProgress.h), and a cancelled window is never shown.
using TImageWindowMaker = QWidget* (*)(QWidget* owner, const TImageWindowSubject& subject,
                                       Pixora::IRasterImage* raster);
extern TImageWindowMaker NewProjectImageWindow;

// The makers of each kind; NewProjectImageWindow starts as NewSubjectImageWindow.
QWidget* NewSubjectImageWindow(QWidget* owner, const TImageWindowSubject& subject, Pixora::IRasterImage* raster);
// The rectified-image window of a computed image; null (the raster released) when the project has no
// such source image.
QWidget* NewRectifiedImageWindow(QWidget* owner, const TImageWindowSubject& subject, Pixora::IRasterImage* raster);

// Puts the window into the main window's MDI area (when there is one), in a frame that fills the area
// from its top left corner and is kept within it, and shows it. The frame goes when the window does; a
// frame that goes frees its window first, while the frame is whole.
void ShowInMDIArea(QWidget& window);

// Makes the window the active one of its MDI area (nothing outside one), the one menus, toolbars and
// typed commands go to, and gives it the keys, also when it was active already (the focus elsewhere, in
// the project tree); a window made while the main window was disabled is shown in front, but the area
// would give the activation back to the window active before.
void MakeActiveSubWindow(QWidget& window);

// The caption of an image window made again from its project: the project's name and its images' file
// names as they are now (after a save as, a copy or a new file of the image). Nothing for another window.
void UpdateImageWindowCaption(QWidget& window);

} // namespace Vantor
