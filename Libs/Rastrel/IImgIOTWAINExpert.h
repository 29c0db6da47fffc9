// Acquisition of one image from a scanner or camera into a new raster image bound to the image I/O
// expert. The provider hands out a new TWAIN expert per command; the caller sets the main window (the
// parent of the device dialogs), runs DeviceSelect or Acquire and releases it at once.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Pixora {

class IRasterImage;

// Room an application name buffer must have (63 characters and the terminator).
inline constexpr uint32_t kTWAINAppNameSize = 64;

class IImgIOTWAINExpert : public virtual Fundal::IStdInterface {
public:
  // -- Main window ---------------------------------------------------------------
  // The window handle (pointer-sized) the device dialogs take as parent; 0 at creation. kInvalidArg
  // for a null out.
  virtual int32_t GetMainWindowRef(uintptr_t* out) = 0;
  virtual int32_t SetMainWindowRef(uintptr_t window) = 0;

  // -- Application name ----------------------------------------------------------
  // "TWAIN Acquire" at creation; it titles the device dialogs. Copies the name with its terminator to
  // `buffer` (kTWAINAppNameSize bytes) and/or its length without terminator to *length. kInvalidArg
  // when both are null.
  virtual int32_t GetApplicationName(char* buffer, uint32_t* length) = 0;
  // Keeps the first 63 characters of `name`. kInvalidArg for null.
  virtual int32_t SetApplicationName(const char* name) = 0;

  // -- Acquisition ---------------------------------------------------------------
  // Lets the user choose the device, which stays chosen for the process. Always kOk.
  virtual int32_t DeviceSelect() = 0;
  // Lets the user set the device's options and acquires one image: *out gets a new image (24 bits for
  // colour, 8 bits over a grey ramp otherwise, with the scan's resolution) the caller owns. kInvalidArg
  // for a null out; kNo when the user cancels; kFailed for every failure of the device or the library;
  // kOutOfMemory. *out is null unless the answer is kOk.
  virtual int32_t Acquire(IRasterImage** out) = 0;
};

} // namespace Pixora
