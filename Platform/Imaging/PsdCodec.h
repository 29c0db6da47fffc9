// Photoshop files (version 1), the merged image only. Read: bitmap mode (1 = black), grey and duotone
// into an 8-bit grey ramp, indexed with its colour table, RGB into 24 bits, CMYK (stored inverted) into
// 24 bits; 8- or 16-bit channels (16 bits keep the high byte); raw or PackBits rows; the resolution
// from resource 0x03ED. Lab and multichannel images are refused, as are more than kMaxChannels channels;
// rows the file cannot hold are damaged: raw rows must all be there, packed rows each in at least the
// bytes PackBits needs for a whole row (two for each 128); rows go plane by plane straight into the
// bitmap. Write: 1-bit black-and-white images in
// bitmap mode, grey ramps as grey, other paletted images as indexed, 16/24/32 bits as RGB; PackBits
// rows; the resolution resource in pixels per inch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Imaging/Bitmap.h"
#include "Imaging/ImageFormat.h"

namespace Imaging {

class TByteSink;

int32_t DecodePsd(const uint8_t* data, size_t size, TBitmap* out);
int32_t PingPsd(const uint8_t* data, size_t size, TImageInfo* info);
int32_t EncodePsd(const TBitmap& bitmap, TByteSink& sink);

} // namespace Imaging
