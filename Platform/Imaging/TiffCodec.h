// TIFF through libtiff. Read: strips or tiles of 1, 4 or 8 bits (white-is-zero, black-is-zero or a
// colour map; inverted and scaled maps become the palette), 16-bit grey (into 8-bit grey, high byte) and
// 8- or 16-bit RGB (extra samples dropped) go straight into the bitmap; everything else libtiff can
// decode (YCbCr, CMYK, planar, other orientations) is read through its RGBA reader into 24 bits.
// Resolution from the X and Y resolution with their unit. Refused before anything is allocated: more
// than kMaxChannels samples, samples of other than 1, 2, 4, 8 or 16 bits, and strips or tiles whose
// bytes, times their code's best ratio, cannot hold what they declare (uncompressed 1, PackBits 64, LZW
// 4,096, Deflate 1,032, CCITT a row a bit, JPEG kJpegSamplesPerByte, any other code 2^17). Write: LZW, 1, 4 and 8 bits as black-is-zero
// when the palette is the grey ramp (white-is-zero for white-black 1-bit images), else with a colour
// map; 16, 24 and 32 bits as 8-bit RGB; the resolution in dots per inch. A sink that can write at
// positions (a file) gets libtiff's writes directly; any other gets the finished file in one piece.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Imaging/Bitmap.h"
#include "Imaging/ImageFormat.h"

namespace Imaging {

class TByteSink;

int32_t DecodeTiff(const uint8_t* data, size_t size, TBitmap* out);
int32_t PingTiff(const uint8_t* data, size_t size, TImageInfo* info);
int32_t EncodeTiff(const TBitmap& bitmap, TByteSink& sink);

} // namespace Imaging
