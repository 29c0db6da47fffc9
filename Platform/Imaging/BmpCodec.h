// Windows and OS/2 bitmaps, and packed DIBs (header, colour table, rows: the layout of a DIB in a
// global-memory block).
//
// Read: the 12-byte OS/2 1.x header (RGB triples in the colour table), the 16- to 64-byte OS/2 2.x
// headers and the 40- to 124-byte Windows headers; 1, 4, 8 bits paletted (biClrUsed entries, else
// 2^bits), RLE8 and RLE4, 16 bits (5-5-5, or bit fields read into 24 bits unless they are 5-5-5), 24
// bits, 32 bits (bit fields other than 8-8-8 read into 24 bits); rows bottom-up or top-down (negative
// height). Resolution from pixels per metre. Uncompressed rows must all be in the file; run-length
// data at least one byte for each 32,768 pixels (a row's end code gives a row of 65,535 in two bytes).
// Write: the 40-byte header (every depth, 16 bits as 5-5-5, biClrUsed = the palette's entries) or the
// OS/2 1.x header (1, 4, 8, 24 bits: 16 and 32 are written as 24); rows bottom-up, no compression.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Imaging/Bitmap.h"
#include "Imaging/ImageFormat.h"

namespace Imaging {

class TByteSink;

int32_t DecodeBmp(const uint8_t* data, size_t size, TBitmap* out);
int32_t PingBmp(const uint8_t* data, size_t size, TImageInfo* info);
int32_t EncodeBmp(const TBitmap& bitmap, bool os2, TByteSink& sink);

// A packed DIB of exactly `size` bytes (Windows headers, BI_RGB or BI_BITFIELDS): the pixel rows follow
// the header, the bit fields and the colour table; fewer bytes than they need is bad data.
int32_t DecodePackedDIB(const uint8_t* data, size_t size, TBitmap* out);
// The bytes of the packed DIB EncodePackedDIB writes.
size_t PackedDIBSize(const TBitmap& bitmap);
int32_t EncodePackedDIB(const TBitmap& bitmap, TByteSink& sink);

} // namespace Imaging
