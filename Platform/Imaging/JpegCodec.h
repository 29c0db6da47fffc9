// JPEG/JFIF through libjpeg-turbo. Read: grey images into 8 bits with a grey ramp, colour into 24-bit
// blue-green-red rows decoded straight into the bitmap, CMYK and YCCK (Adobe inverted or plain) into 24
// bits; the JFIF density gives the resolution; bytes after the end-of-image mark are ignored; data that
// ends early is damaged. Write: 8-bit grey-ramp images as grey JPEGs, every other depth as colour from
// its blue-green-red rows, baseline with the integer DCT, the resolution in the JFIF density (dots per
// inch).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Imaging/Bitmap.h"
#include "Imaging/ImageFormat.h"

namespace Imaging {

class TByteSink;

// The most samples one byte of Huffman-coded JPEG data holds: every 8 x 8 block costs at least a bit,
// its DC code. A Huffman-coded file too short for the blocks its header declares is refused as damaged
// before anything is allocated (TIFF's JPEG strips are held to the same). Only progressive files
// without their DC scans pack more; no photograph does. Arithmetic coding has no such floor (one flat
// colour takes a few bytes at any size): those pictures are held to the bitmap's limits alone, and
// the coefficients a progressive one keeps to the bitmap's byte limit.
inline constexpr uint64_t kJpegSamplesPerByte = 512;

int32_t DecodeJpeg(const uint8_t* data, size_t size, TBitmap* out);
// The same decoded at libjpeg's smallest scale n/8 (n = 1..8) that keeps both sides at least
// minWidth x minHeight (the full size when none smaller does); the resolution stays the file's.
int32_t DecodeJpegAtLeast(const uint8_t* data, size_t size, uint32_t minWidth, uint32_t minHeight, TBitmap* out);
int32_t PingJpeg(const uint8_t* data, size_t size, TImageInfo* info);
// quality: IJG quality 1..100 (clamped).
int32_t EncodeJpeg(const TBitmap& bitmap, uint32_t quality, TByteSink& sink);

} // namespace Imaging
