// IFF interleaved bitmaps (FORM ILBM). Read: 1 to 8 bit planes with their CMAP (a grey ramp without
// one; extra-half-brite six-plane images get their darker half), 24 planes (red, green, blue, eight
// each), or hold-and-modify (HAM6, HAM8; 3 to 8 planes) into 24 bits; uncompressed or ByteRun1; a mask
// plane is skipped. Every row must be in the body, else the file is damaged: raw whole, ByteRun1 in at least two
// bytes for each 128. Write: 1, 4 or 8 planes with the palette, 16/24/32-bit images as 24 planes; ByteRun1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Imaging/Bitmap.h"
#include "Imaging/ImageFormat.h"

namespace Imaging {

class TByteSink;

int32_t DecodeIlbm(const uint8_t* data, size_t size, TBitmap* out);
int32_t PingIlbm(const uint8_t* data, size_t size, TImageInfo* info);
int32_t EncodeIlbm(const TBitmap& bitmap, TByteSink& sink);

} // namespace Imaging
