// The formats served through GraphicsMagick: PNG, PCX, XPM, PBM/PGM/PPM, Sun raster, PICT and Targa
// both ways, Dr Halo CUT and WordPerfect graphics for reading. GraphicsMagick runs with one thread and
// with width, height and pixel limits matching FitsLimits; its exceptions never leave these functions.
// A picture whose ping declares more pixels than the file's bytes can hold in its format's best case
// (PNG 8,256 a byte, PCX 252, XPM 1, PNM 8, CUT 512, Sun 683, PICT 512, Targa 64, WPG 32,768) is
// refused before it is read, and GraphicsMagick's pixel limit holds each read to the same.
// Read: colour-mapped images of up to 256 entries into 1, 4 or 8 bits with their map, grey images into
// an 8-bit grey ramp (two-level ones into 1 bit), everything else into 24 bits; the resolution from
// the file's density (inch or centimetre). Write: paletted bitmaps as colour-mapped images (grey ramps
// as grey), 16, 24 and 32 bits as 24-bit colour, the resolution in dots per inch. XPM colour names are
// read with X11's values and written as #RRGGBB (XpmColours.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Imaging/Bitmap.h"
#include "Imaging/ImageFormat.h"

namespace Imaging {

class TByteSink;

// `format` names the coder; the data is never handed to GraphicsMagick's own recognition (which would
// reach coders that read other files). A format it does not serve: kFailed.
int32_t DecodeMagick(const uint8_t* data, size_t size, TImageFormat format, TBitmap* out);
int32_t PingMagick(const uint8_t* data, size_t size, TImageFormat format, TImageInfo* info);
// Writes with the coder of `format`: Png, Pcx, Xpm, Pnm (P4 for 1 bit, P5 for grey, P6 otherwise),
// Sun, Pict or Targa. `trueColour` writes 24 bits whatever the depth.
int32_t EncodeMagick(const TBitmap& bitmap, TImageFormat format, bool trueColour, TByteSink& sink);

} // namespace Imaging
