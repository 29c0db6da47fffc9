// Records, format ids and row callbacks of the image I/O model. A format row (IIOE_FILEFORMAT) tells
// the expert which file format it serves and holds the callbacks that do the work; the expert base
// keeps the table and picks the row for each request.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Win32/WinGdi.h"

namespace Streamel {
class IFIOIStream;
class IFIOOStream;
} // namespace Streamel

namespace Contara {
class ITaggedValSet;
}

namespace Metavue {
// The EXIF tag set (Metavue/IExifInfoSet.h): a tagged value set, nothing added.
using IExifInfoSet = Contara::ITaggedValSet;
} // namespace Metavue

namespace Pixora {

class IBaseImage;
class IImgIOExpert;
class IImgSaver;

using Win32::tagRGBQUAD;

// One pixel: red, green, blue.
struct RGBCOLOR {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  friend bool operator==(const RGBCOLOR&, const RGBCOLOR&) = default;
};
static_assert(sizeof(RGBCOLOR) == 3, "RGBCOLOR arrays are packed rows");

// Colour values (unsigned 32-bit): red in bits 0-7, green 8-15, blue 16-23; with bit 24 set, bits 0-7
// are a palette index instead.
inline constexpr uint32_t kPaletteIndexFlag = 0x01000000u;
inline constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t RGBValue(uint8_t red, uint8_t green, uint8_t blue) {
  return red | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

// Format ids. kFmtNone fills the id slots a row does not use.
inline constexpr uint32_t kFmtAny = 0; // requests: the file name (or the content) chooses the row
inline constexpr uint32_t kFmtNone = 1;
inline constexpr uint32_t kFmtBmp = 2;
inline constexpr uint32_t kFmtBmpOS2 = 3;
inline constexpr uint32_t kFmtTiff = 4;
inline constexpr uint32_t kFmtJpeg = 5;
inline constexpr uint32_t kFmtJpegAlt = 6;
inline constexpr uint32_t kFmtTarga = 7;
inline constexpr uint32_t kFmtPcx = 8;
inline constexpr uint32_t kFmtXpm = 9;
inline constexpr uint32_t kFmtIff = 10;
inline constexpr uint32_t kFmtPbm = 11;
inline constexpr uint32_t kFmtCut = 12;
inline constexpr uint32_t kFmtPsd = 13;
inline constexpr uint32_t kFmtPng = 14;
inline constexpr uint32_t kFmtSun = 15;
inline constexpr uint32_t kFmtWpg = 16;
inline constexpr uint32_t kFmtPict = 17;

// Answered by loads and image information for a file of a row's format whose data cannot hold the
// picture its header declares (damaged, or cut short); the information record then holds the declared
// width and height, its other numbers 0. A file no row reads is answered kFailed.
inline constexpr int32_t kImgDamaged = 40;

// Image information, size-first: the caller sets `size` (at least sizeof).
struct IIL_IMGINFO {
  uint32_t size;
  char fileName[256];
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel;
  uint32_t horzDpi;
  uint32_t vertDpi;
  uint32_t reserved; // 0
};
static_assert(sizeof(IIL_IMGINFO) == 284, "the information record has no padding");

// Row callbacks. Arguments named `unused` are passed by the expert and not read by the rows.
// Load a file into a new image bound to `expert`.
using TIIOELoadFileProc = int32_t (*)(IImgIOExpert* expert, const char* fileName, IBaseImage** out);
// Fill `info` from the file.
using TIIOEImageInfoProc = int32_t (*)(IImgIOExpert* unused, const char* fileName, IIL_IMGINFO* info);
// Read the file's EXIF data into a new tag set.
using TIIOEExifProc = int32_t (*)(IImgIOExpert* context, const char* fileName, Metavue::IExifInfoSet** out);
// Save `image` in format `formatId` to the named file.
using TIIOESaveFileProc = int32_t (*)(IImgIOExpert* unused, IImgSaver* unusedSaver, uint32_t formatId,
                                      const char* fileName, IBaseImage* image);
// Load `byteCount` bytes from the stream's position into a new image bound to `expert`.
using TIIOELoadStreamProc = int32_t (*)(IImgIOExpert* expert, uint32_t formatId, uint32_t byteCount,
                                        Streamel::IFIOIStream* stream, IBaseImage** out);
// Save `image` in format `formatId` at the stream's position.
using TIIOESaveStreamProc = int32_t (*)(IImgIOExpert* unused, IImgSaver* unusedSaver, uint32_t formatId,
                                        Streamel::IFIOOStream* stream, IBaseImage* image);

inline constexpr uint32_t kIIOEMaxExtensions = 4;

// Flag bits of a row.
inline constexpr uint8_t kIIOEFlagLoad = 0x01;
inline constexpr uint8_t kIIOEFlagFromFile = 0x04;

// One file-format row, size-first (size = sizeof). Callbacks are pointer-sized; a null callback means
// the row cannot serve that request.
struct IIOE_FILEFORMAT {
  uint32_t size;
  uint32_t formatIds[4];   // the row's own id first; kFmtNone in unused slots
  char displayName[96];    // zero-terminated
  uint32_t extensionCount; // used slots of `extensions`
  uint32_t reserved1;
  char extensions[kIIOEMaxExtensions][12]; // lower case, without dot, zero-terminated
  uint32_t reserved2;
  uint8_t flags;
  TIIOELoadFileProc loadFile;
  TIIOEImageInfoProc imageInfo;
  TIIOEExifProc exifInfo;
  TIIOESaveFileProc saveFile;
  TIIOELoadStreamProc loadStream;
  TIIOESaveStreamProc saveStream;
};

// What DisplayOnDC paints: size-first; rectangles are left, top, right, bottom (xMin, yMin, xMax, yMax).
struct DisplayOnDCParams {
  uint32_t size;
  Win32::HDC dc;
  Fundal::T_IRECT2D source;
  Fundal::T_IRECT2D sourceClip;
  Fundal::T_IRECT2D destination;
  Fundal::T_IRECT2D destinationClip;
};

} // namespace Pixora

namespace Pixora {

// A zeroed row with its size word set.
inline IIOE_FILEFORMAT EmptyFormatRow() {
  IIOE_FILEFORMAT row{};
  row.size = sizeof row;
  return row;
}

} // namespace Pixora
