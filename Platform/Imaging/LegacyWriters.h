// Writers of two formats that are read through GraphicsMagick.
// Dr Halo CUT: width, height and a zero word (little-endian), then per row a byte count and the row in
// Dr Halo run-length code (0x80 | n: the next byte n times; n: n bytes as they are; 0 ends the row). A
// CUT file carries no palette: pictures whose pixels are all grey are written as 8-bit grey, and a
// picture with any other colour answers kNotImplemented instead of silently losing its colours.
// WordPerfect graphics 1.0: the 16-byte header, start record, colour map and a type-1 bitmap record with
// WordPerfect run-length rows, then the end record. It holds 1 bit (black and white only: a one-bit
// bitmap of other colours is written with 4 bits), 4 and 8 bits; 16/24/32-bit images are reduced to an
// 8-bit palette first (exact when they use at most 256 colours, else median cut).
#pragma once

#include <cstdint>

#include "Imaging/Bitmap.h"

namespace Imaging {

class TByteSink;

int32_t EncodeCut(const TBitmap& bitmap, TByteSink& sink);
int32_t EncodeWpg(const TBitmap& bitmap, TByteSink& sink);

} // namespace Imaging
