// Geometric operations that make a new bitmap from an old one: cut, turn and resize. The results keep
// the source's depth, palette and resolution unless a line says otherwise; each writes an empty
// `result` first and leaves it empty on failure.
#pragma once

#include <cstdint>

#include "Imaging/Bitmap.h"

namespace Imaging {

// The width x height pixels from (left, top). The rectangle must lie inside the source (kInvalidArg).
int32_t TrimBitmap(const TBitmap& source, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                   TBitmap* result);

// Turns the image by angleHundredths hundredths of a degree, positive clockwise on the screen, about
// its centre. The result is the bounding box of the turned image (quarter turns swap width and height
// and move pixels exactly); pixels outside the turned image get `fillColour` (0x00BBGGRR; paletted
// images its nearest entry). `bicubic` resamples true-colour images with the 4 x 4 cubic; otherwise,
// and always for paletted images, the nearest pixel is taken.
int32_t RotateBitmap(const TBitmap& source, int32_t angleHundredths, uint32_t fillColour, bool bicubic,
                     TBitmap* result);

// A 24-bit image of width x height whose every pixel is the area average of the source region it
// covers (box filter; enlarging repeats and blends the covered pixels).
int32_t ResizeBitmapArea(const TBitmap& source, uint32_t width, uint32_t height, TBitmap* result);

} // namespace Imaging
