/*
 * Lets the user choose a scanner and turns one scan into a new raster image. The window and
 * application name stored here are passed along by both DeviceSelect and Acquire, so they have to
 * be set before those calls to take effect. Acquire copies the scanned rows into a bitmap through
 * BitmapOfScan and then gives that bitmap to a new image bound to expert_.
 */
#include "Rastrel/ILTImgIOTWAINExpertImp.h"

#include "Fundal/ResultCodes.h"
#include "Imaging/Bitmap.h"
#include "Scanner/Scanner.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstring>

namespace Pixora {

using namespace Fundal;

const char* const ILTImgIOTWAINExpertImp::ClassID = "ILTImgIOTWAINExpertImp";

namespace {

// The scan's rows in a new bitmap: 24 bits (blue, green, red) for colour, else 8 bits over the grey
// ramp; the scan's resolution when the device has one.
int32_t BitmapOfScan(const Scanner::TScannedImage& scan, Imaging::TBitmap* bitmap) {
  // Any channel count other than 3 is handled as grey with one byte per pixel, which is what the
  // row copy below relies on.
  const bool colour = scan.channels == 3;
  Imaging::RGBQUAD grey[256];
  Imaging::GreyPalette(8, grey);
  const int32_t code = Imaging::AllocBitmap(bitmap, scan.width, scan.height, colour ? 24 : 8, colour ? nullptr : grey);
  if (code != kOk) return code;
  for (uint32_t y = 0; y < scan.height; ++y) {
    const uint8_t* from = scan.Row(y);
    uint8_t* to = Imaging::RowOf(*bitmap, y);
    if (!colour) {
      std::memcpy(to, from, scan.width);
      continue;
    }
    // The scan stores red first and the bitmap blue first, so the outer bytes change places: 10,
    // 20, 30 becomes 30, 20, 10.
    for (uint32_t x = 0; x < scan.width; ++x, from += 3, to += 3) to[0] = from[2], to[1] = from[1], to[2] = from[0];
  }
  if (scan.dotsPerInch != 0) bitmap->xDpi = bitmap->yDpi = scan.dotsPerInch;
  return kOk;
}

} // namespace

ILTImgIOTWAINExpertImp::ILTImgIOTWAINExpertImp(IImgIOExpert* expert) : expert_(expert) {}

void* ILTImgIOTWAINExpertImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IImgIOTWAINExpert*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Main window -----------------------------------------------------------------------

int32_t ILTImgIOTWAINExpertImp::GetMainWindowRef(uintptr_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = mainWindow_;
  return kOk;
}

int32_t ILTImgIOTWAINExpertImp::SetMainWindowRef(uintptr_t window) {
  mainWindow_ = window;
  return kOk;
}

// -- Application name ------------------------------------------------------------------

int32_t ILTImgIOTWAINExpertImp::GetApplicationName(char* buffer, uint32_t* length) {
  if (buffer == nullptr && length == nullptr) return kInvalidArg;
  // The buffer's size is not asked for: it needs room for the name and its terminator, at most
  // kTWAINAppNameSize bytes. The length is only written, never read, and leaves the terminator
  // out.
  if (buffer != nullptr) std::memcpy(buffer, applicationName_, std::strlen(applicationName_) + 1);
  if (length != nullptr) *length = static_cast<uint32_t>(std::strlen(applicationName_));
  return kOk;
}

int32_t ILTImgIOTWAINExpertImp::SetApplicationName(const char* name) {
  if (name == nullptr) return kInvalidArg;
  std::memset(applicationName_, 0, sizeof applicationName_);
  // A longer name is cut; the zeroed last byte stays untouched and ends the string.
  std::strncpy(applicationName_, name, sizeof applicationName_ - 1);
  return kOk;
}

// -- Acquisition -----------------------------------------------------------------------

int32_t ILTImgIOTWAINExpertImp::DeviceSelect() {
  Scanner::SelectDevice({mainWindow_, applicationName_});
  return kOk;
}

int32_t ILTImgIOTWAINExpertImp::Acquire(IRasterImage** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  Scanner::TScannedImage scan;
  int32_t code = Scanner::Acquire({mainWindow_, applicationName_}, &scan);
  // kNo and kOutOfMemory reach the caller unchanged; other scanner failures become kFailed.
  if (code != kOk) return code == kNo || code == kOutOfMemory ? code : kFailed;
  Imaging::TBitmap bitmap = Imaging::EmptyBitmap();
  code = BitmapOfScan(scan, &bitmap);
  if (code != kOk) return code == kOutOfMemory ? kOutOfMemory : kFailed;
  Toolra::TMakeAllocSafe guard;
  // The image takes over the pixels on success. Without an image nobody else owns them, so they
  // are freed here.
  auto* image = Toolra::NewNoThrow<ILTRasterImageImp>(expert_.get(), &bitmap);
  if (image == nullptr) {
    Imaging::FreeBitmap(&bitmap);
    return kOutOfMemory;
  }
  *out = image;
  return kOk;
}

int32_t ILTImgIOTWAINExpertImp::TWAINCallBack(struct_LEAD_Bitmap*) { return 1; }

} // namespace Pixora
