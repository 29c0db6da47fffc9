/*
 * Holds one bitmap in memory and reads, paints, changes, converts and saves it. The methods share
 * bitmap_, and those that need pixels answer kFailed while none is allocated. Access to single
 * pixels by whole coordinates goes through PixelValue and StorePixel, which check the bounds and
 * handle palettes. Rotate, Crop and NewFromDIB build a second bitmap and swap it in only on
 * success, whereas Clone and ConvertToBW pass theirs to a new image through Wrap. Saving goes
 * through the saver of expert_, and a successful save clears the modified mark.
 */
#include "Rastrel/ILTRasterImageImp.h"

#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Imaging/BmpCodec.h"
#include "Imaging/ByteSink.h"
#include "Imaging/Convert.h"
#include "Imaging/TBitmapSampler.h"
#include "Imaging/Transform.h"
#include "Pixora/IImgSaver.h"
#include "Streamel/IFIOOStream.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Win32/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace Pixora {

using namespace Fundal;
using Imaging::TBitmap;

const char* const ILTRasterImageImp::ClassID = "ILTRasterImage";
const char* const ILTRasterImageImp::ImpClassID = "ILTRasterImageImp";

namespace {

// The colour getters store white when they fail, so a caller that ignores the answer still reads a
// defined colour.
constexpr RGBCOLOR kWhiteRGB{255, 255, 255};
constexpr tagRGBQUAD kWhiteQuad{255, 255, 255, 0};

RGBCOLOR ToRGB(Win32::RGBQUAD c) { return RGBCOLOR{c.rgbRed, c.rgbGreen, c.rgbBlue}; }
// Colour values keep red in the lowest byte: 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
// The top byte, which can carry the palette index flag, is dropped, so flagged values must be
// sorted out before this call.
Win32::RGBQUAD ToQuad(uint32_t colour) {
  return Win32::RGBQUAD{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour), 0};
}
uint32_t ValueOf(Win32::RGBQUAD c) { return RGBValue(c.rgbRed, c.rgbGreen, c.rgbBlue); }

// The DIB description of a bitmap: top-down rows (negative height) and its palette.
void DescribeDIB(const TBitmap& b, Win32::BITMAPINFO& info) {
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<int32_t>(b.width);
  // A bitmap 600 rows high is described as -600, which tells the reader that the first row in
  // memory is the top one. A positive height would show the picture upside down.
  info.bmiHeader.biHeight = -static_cast<int32_t>(b.height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<uint16_t>(b.bitsPerPixel);
  info.bmiHeader.biCompression = Win32::BI_RGB;
  // The stride is the full distance between rows, so any padding at the row ends is counted.
  info.bmiHeader.biSizeImage = b.stride * b.height;
  info.bmiHeader.biClrUsed = b.colourCount;
  if (b.palette != nullptr) std::copy_n(b.palette, b.colourCount, info.bmiColors);
}

// The answer of an Imaging call that makes a new bitmap: its out-of-memory stays, the rest is failure.
int32_t MadeAnswer(int32_t code) { return code == kOutOfMemory ? kOutOfMemory : kFailed; }

} // namespace

ILTRasterImageImp::ILTRasterImageImp(IImgIOExpert* expert) : expert_(expert) {}

ILTRasterImageImp::ILTRasterImageImp(IImgIOExpert* expert, struct_LEAD_Bitmap* bitmap) : expert_(expert) {
  // Only the description is copied, not the pixels: the image now owns them and frees them in its
  // destructor, so the caller must not free them as well. With null the image starts without a
  // bitmap.
  if (bitmap != nullptr) bitmap_ = *bitmap;
}

ILTRasterImageImp::~ILTRasterImageImp() {
  if (locks_ > 0) Unlock();
  Imaging::FreeBitmap(&bitmap_);
}

void* ILTRasterImageImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IRasterImage*>(this);
  // This pointer is the implementation class itself, so the receiver must cast the void pointer
  // back to ILTRasterImageImp. With several bases, a cast to an interface type could point at the
  // wrong part of the object.
  if (classId == &ImpClassID) return this;
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Kind and bitmap -------------------------------------------------------------

int32_t ILTRasterImageImp::GetImageTecnology(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = 0;
  return kOk;
}

int32_t ILTRasterImageImp::FreeImage() {
  // The object stays usable without pixels: the size getters then answer kFailed until CreateNew,
  // NewFromDIB or SetHandle supplies a bitmap.
  Imaging::FreeBitmap(&bitmap_);
  SetModified(1);
  return kOk;
}

// -- Size and resolution -------------------------------------------------------------

int32_t ILTRasterImageImp::GetWidth(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  *out = bitmap_.width;
  return kOk;
}

namespace {
// The getters other than GetWidth store 0 when no bitmap is held.
int32_t Answer(bool held, uint32_t value, uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = held ? value : 0;
  return held ? kOk : kFailed;
}
} // namespace

int32_t ILTRasterImageImp::GetHeight(uint32_t* out) { return Answer(Imaging::IsAllocated(bitmap_), bitmap_.height, out); }

int32_t ILTRasterImageImp::GetDimensions(uint32_t* width, uint32_t* height) {
  if (width == nullptr || height == nullptr) return kInvalidArg;
  // Both calls test the same condition, so the second answer stands for the two of them and the
  // first can be ignored.
  Answer(Imaging::IsAllocated(bitmap_), bitmap_.width, width);
  return Answer(Imaging::IsAllocated(bitmap_), bitmap_.height, height);
}

int32_t ILTRasterImageImp::GetSizeInBytes(uint32_t* out) {
  // Whole rows are counted, padding included; the palette is not part of the size.
  return Answer(Imaging::IsAllocated(bitmap_), bitmap_.stride * bitmap_.height, out);
}

int32_t ILTRasterImageImp::GetHorzDPI(uint32_t* out) { return Answer(Imaging::IsAllocated(bitmap_), bitmap_.xDpi, out); }

int32_t ILTRasterImageImp::GetVertDPI(uint32_t* out) { return Answer(Imaging::IsAllocated(bitmap_), bitmap_.yDpi, out); }

int32_t ILTRasterImageImp::SetHorzDPI(uint32_t dpi) {
  if (dpi == 0) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  bitmap_.xDpi = dpi;
  SetModified(1);
  return kOk;
}

int32_t ILTRasterImageImp::SetVertDPI(uint32_t dpi) {
  if (dpi == 0) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  bitmap_.yDpi = dpi;
  SetModified(1);
  return kOk;
}

int32_t ILTRasterImageImp::GetQualityLevel(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = quality_;
  return kOk;
}

int32_t ILTRasterImageImp::SetQualityLevel(uint32_t level) {
  // Levels above 100 are lowered before the comparison, so setting 150 on an image already at 100
  // changes nothing and leaves the modified mark alone.
  level = std::min<uint32_t>(level, 100);
  if (level != quality_) {
    quality_ = level;
    SetModified(1);
  }
  return kOk;
}

// -- Painting and streams ----------------------------------------------------------------

int32_t ILTRasterImageImp::DisplayOnDC(const DisplayOnDCParams* params) {
  if (params == nullptr || params->size < sizeof(DisplayOnDCParams) || params->dc == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  void* palette = nullptr;
  // The answer is not needed: without a palette, or when none can be made, the pointer stays null
  // and painting goes on without one.
  GetPaintPalette(params->dc, &palette);
  Win32::HPALETTE previous = nullptr;
  if (palette != nullptr) {
    previous = params->dc->SelectPalette(static_cast<Win32::HPALETTE>(palette), /*forceBackground=*/true);
    params->dc->RealizePalette();
  }
  Paint(*params);
  if (palette != nullptr) {
    // The previous palette goes back into the context before the temporary one is deleted, because
    // GDI objects must not be deleted while they are selected.
    params->dc->SelectPalette(previous, /*forceBackground=*/true);
    Win32::DeleteObject(static_cast<Win32::HPALETTE>(palette));
  }
  return kOk;
}

// Paints the part of the source rectangle inside the source clip onto the matching part of the
// destination rectangle, clipped to the destination clip.
void ILTRasterImageImp::Paint(const DisplayOnDCParams& p) {
  const T_IRECT2D& s = p.source;
  // The 64-bit type keeps the differences and the products in mapX and mapY from overflowing
  // 32-bit coordinates.
  const int64_t sw = int64_t{s.xMax} - s.xMin, sh = int64_t{s.yMax} - s.yMin;
  const int64_t dw = int64_t{p.destination.xMax} - p.destination.xMin, dh = int64_t{p.destination.yMax} - p.destination.yMin;
  // The source extents are divisors below and must be positive. A destination extent may be
  // negative; the mapping then runs backwards and passes a negative size on.
  if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0) return;
  // The part to paint lies within the source rectangle, its clip and the bitmap at once, so no
  // pixel outside the bitmap is requested.
  const int64_t left = std::max({int64_t{s.xMin}, int64_t{p.sourceClip.xMin}, int64_t{0}});
  const int64_t top = std::max({int64_t{s.yMin}, int64_t{p.sourceClip.yMin}, int64_t{0}});
  const int64_t right = std::min({int64_t{s.xMax}, int64_t{p.sourceClip.xMax}, int64_t{bitmap_.width}});
  const int64_t bottom = std::min({int64_t{s.yMax}, int64_t{p.sourceClip.yMax}, int64_t{bitmap_.height}});
  if (right <= left || bottom <= top) return;
  // Source 0 to 100 shown on destination 0 to 50 with a clip of 20 to 60 gives 20 * 50 / 100 = 10
  // for the left edge and 30 for the right.
  auto mapX = [&](int64_t x) { return p.destination.xMin + (x - s.xMin) * dw / sw; };
  auto mapY = [&](int64_t y) { return p.destination.yMin + (y - s.yMin) * dh / sh; };
  Win32::BITMAPINFO info;
  DescribeDIB(bitmap_, info);
  Win32::HDC dc = p.dc;
  // Saving the state first lets RestoreDC undo the narrower clip, so later drawing by the caller
  // is unaffected.
  const int32_t level = dc->SaveDC();
  dc->IntersectClipRect(Win32::RECT{p.destinationClip.xMin, p.destinationClip.yMin, p.destinationClip.xMax, p.destinationClip.yMax});
  // One pass from the bitmap to the context: it reads only the pixels it paints of a part shown smaller.
  const auto x0 = mapX(left), y0 = mapY(top);
  // Sizes are differences of mapped edges, so parts painted separately meet without a gap. With 3
  // source pixels on 10, the part 0 to 1 covers 0 to 3 and the part 1 to 3 covers 3 to 10; scaling
  // the widths alone would give 3 + 6 and miss one pixel.
  dc->StretchDIBits(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(mapX(right) - x0),
                    static_cast<int32_t>(mapY(bottom) - y0), static_cast<int32_t>(left), static_cast<int32_t>(top),
                    static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top), bitmap_.bits, &info,
                    Win32::DIB_RGB_COLORS, Win32::SRCCOPY);
  dc->RestoreDC(level);
}

int32_t ILTRasterImageImp::SaveToStream(uint32_t formatId, Streamel::IFIOOStream* stream, uint32_t* bytesWritten) {
  if (stream == nullptr) return kInvalidArg;
  if (!expert_) return kFailed;
  // The position is taken before saving so that the byte count is a difference: a start of 100 and
  // an end of 340 report 240. The stream therefore need not begin at zero.
  uint32_t start = 0;
  int32_t code = stream->GetPos(&start);
  if (code != kOk) return code;
  IImgSaver* saver = nullptr;
  code = expert_->GetImgSaver(&saver);
  if (code != kOk) return code;
  code = saver->SaveImageStream(formatId, stream, this);
  // The saver is released before its answer is examined, so a failed save does not leak it.
  saver->Release();
  if (code != kOk) return code;
  // The image counts as saved from here on, even when the position query below fails and the byte
  // count stays unset.
  SetModified(0);
  if (bytesWritten == nullptr) return kOk;
  uint32_t end = 0;
  code = stream->GetPos(&end);
  if (code == kOk) *bytesWritten = end - start;
  return code;
}

// -- Whole-image operations -------------------------------------------------------------

int32_t ILTRasterImageImp::Wrap(TBitmap* bitmap, ILTRasterImageImp** out) {
  // Wrap takes responsibility for the bitmap whatever happens: the new image owns it, or it is
  // freed here, so callers must not free it afterwards. Only the expert and the bitmap are handed
  // over; the quality level and lock count start at their defaults.
  Toolra::TMakeAllocSafe guard;
  *out = Toolra::NewNoThrow<ILTRasterImageImp>(expert_.get(), bitmap);
  if (*out != nullptr) return kOk;
  Imaging::FreeBitmap(bitmap);
  return kOutOfMemory;
}

int32_t ILTRasterImageImp::Clone(IBaseImage** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  TBitmap copy;
  int32_t code = Imaging::CopyBitmap(bitmap_, &copy);
  if (code != kOk) return MadeAnswer(code);
  ILTRasterImageImp* image = nullptr;
  code = Wrap(&copy, &image);
  if (code == kOk) *out = image;
  return code;
}

int32_t ILTRasterImageImp::Rotate(int32_t angle, uint32_t fillColour, int32_t flag) {
  if (ErrIfNotAllocated() != kOk) return kFailed;
  // The result is built beside the current bitmap, so a failed rotation leaves the picture as it
  // was.
  TBitmap turned;
  const int32_t code = Imaging::RotateBitmap(bitmap_, angle, fillColour, flag != 0, &turned);
  if (code != kOk) return MadeAnswer(code);
  Imaging::ReplaceBitmap(&bitmap_, &turned);
  return kOk;
}

int32_t ILTRasterImageImp::Crop(const T_IRECT2D* r) {
  if (r == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  // The rectangle includes its right and bottom pixels, so those edges must lie below the width
  // and height, and one is added to each difference: xMin 10 and xMax 19 cut out 10 columns. Signs
  // are tested before the casts, since a negative number would turn into a huge unsigned one.
  if (r->xMin < 0 || r->yMin < 0 || r->xMax < r->xMin || r->yMax < r->yMin ||
      static_cast<uint32_t>(r->xMax) >= bitmap_.width || static_cast<uint32_t>(r->yMax) >= bitmap_.height) {
    return kInvalidArg;
  }
  TBitmap cut;
  const int32_t code = Imaging::TrimBitmap(bitmap_, static_cast<uint32_t>(r->xMin), static_cast<uint32_t>(r->yMin),
                                           static_cast<uint32_t>(r->xMax - r->xMin) + 1, static_cast<uint32_t>(r->yMax - r->yMin) + 1, &cut);
  if (code != kOk) return MadeAnswer(code);
  Imaging::ReplaceBitmap(&bitmap_, &cut);
  return kOk;
}

int32_t ILTRasterImageImp::CropEx(uint32_t count, const T_IPOINT2D* polygon, uint32_t) {
  if (count < 3 || polygon == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  return kNotImplemented;
}

// -- IRasterImage: bitmap --------------------------------------------------------------------

int32_t ILTRasterImageImp::GetBPP(uint32_t* out) { return Answer(Imaging::IsAllocated(bitmap_), bitmap_.bitsPerPixel, out); }

int32_t ILTRasterImageImp::CreateNew(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const tagRGBQUAD* palette) {
  // The old pixels go first, so two large bitmaps are not held at once. The price is that they are
  // lost even when the allocation fails.
  Imaging::FreeBitmap(&bitmap_);
  const int32_t code = Imaging::AllocBitmap(&bitmap_, width, height, bitsPerPixel, palette);
  if (code != kOk) return code;
  SetModified(0);
  return kOk;
}

int32_t ILTRasterImageImp::GetPaintPalette(void*, void** palette) {
  if (palette == nullptr) return kInvalidArg;
  *palette = nullptr;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  // A bitmap without a palette is a success with a null palette, so callers must test the pointer
  // as well as the answer. A palette that is returned belongs to the caller, as DisplayOnDC shows
  // by deleting it.
  if (bitmap_.colourCount == 0) return kOk;
  *palette = Win32::CreatePalette(bitmap_.palette, bitmap_.colourCount);
  return *palette != nullptr ? kOk : kOutOfMemory;
}

int32_t ILTRasterImageImp::GetPalColor(uint32_t index, tagRGBQUAD* out) {
  if (out == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk || index >= bitmap_.colourCount) {
    *out = kWhiteQuad;
    return kFailed;
  }
  *out = bitmap_.palette[index];
  out->rgbReserved = 0;
  return kOk;
}

int32_t ILTRasterImageImp::InitWithColor(uint32_t colour) {
  if (ErrIfNotAllocated() != kOk) return kFailed;
  // Only the first row is worked out pixel by pixel, including the palette search; the others are
  // byte copies of it. StorePixel is used instead of SetPixel so that the modified mark is set
  // once at the end.
  for (uint32_t x = 0; x < bitmap_.width; ++x) StorePixel(x, 0, colour);
  const uint8_t* first = Imaging::RowOf(bitmap_, 0);
  for (uint32_t y = 1; y < bitmap_.height; ++y) std::memcpy(Imaging::RowOf(bitmap_, y), first, bitmap_.stride);
  SetModified(1);
  return kOk;
}

// -- Locks -----------------------------------------------------------------------------------

int32_t ILTRasterImageImp::Lock() {
  // A lock is only a count. It does not wait, and the pixel methods do not look at it, so it gives
  // no exclusive access.
  ++locks_;
  return kOk;
}

int32_t ILTRasterImageImp::Unlock() {
  --locks_;
  return kOk;
}

int32_t ILTRasterImageImp::GetLocks() { return locks_; }

// -- Pixels ------------------------------------------------------------------------------------

int32_t ILTRasterImageImp::PixelValue(uint32_t x, uint32_t y, uint32_t& colour) {
  // White is stored before the checks, so it is also the result for a missing bitmap or a position
  // outside it.
  colour = kWhite;
  if (ErrIfNotAllocated() != kOk || x >= bitmap_.width || y >= bitmap_.height) return kFailed;
  colour = ValueOf(Imaging::PixelAt(bitmap_, Imaging::RowOf(bitmap_, y), x));
  return kOk;
}

int32_t ILTRasterImageImp::StorePixel(uint32_t x, uint32_t y, uint32_t colour) {
  if (ErrIfNotAllocated() != kOk || x >= bitmap_.width || y >= bitmap_.height) return kFailed;
  uint8_t* row = Imaging::RowOf(bitmap_, y);
  const bool isIndex = (colour & kPaletteIndexFlag) != 0;
  if (Imaging::IsPaletted(bitmap_.bitsPerPixel)) {
    // A flagged colour names a palette entry in its low byte; a plain one is replaced by the
    // nearest entry. An index past the palette is refused below: with 16 colours, 15 is accepted
    // and 20 fails.
    const uint32_t index = isIndex ? colour & 0xFF : Imaging::NearestIndex(bitmap_, ToQuad(colour));
    if (index >= bitmap_.colourCount) return kFailed;
    Imaging::SetIndexAt(row, x, bitmap_.bitsPerPixel, index);
  } else {
    if (isIndex) return kFailed; // no palette to take the index from
    Imaging::SetPixelAt(bitmap_, row, x, ToQuad(colour));
  }
  return kOk;
}

int32_t ILTRasterImageImp::GetPixel(uint32_t x, uint32_t y, uint32_t* colour) {
  if (colour == nullptr) return kInvalidArg;
  return PixelValue(x, y, *colour);
}

int32_t ILTRasterImageImp::SetPixel(uint32_t x, uint32_t y, uint32_t colour) {
  const int32_t code = StorePixel(x, y, colour);
  if (code == kOk) SetModified(1);
  return code;
}

int32_t ILTRasterImageImp::GetPixelRGB(uint32_t x, uint32_t y, RGBCOLOR* out) {
  if (out == nullptr) return kInvalidArg;
  uint32_t colour = 0;
  const int32_t code = PixelValue(x, y, colour);
  if (code != kOk) {
    *out = kWhiteRGB;
    return code;
  }
  return COLORREF2RGBCOLOR(colour, *out);
}

int32_t ILTRasterImageImp::SetPixelRGB(uint32_t x, uint32_t y, const RGBCOLOR* colour) {
  if (colour == nullptr) return kInvalidArg;
  return SetPixel(x, y, RGBValue(colour->red, colour->green, colour->blue));
}

int32_t ILTRasterImageImp::SafeGetPixel(uint32_t x, uint32_t y, uint32_t* colour) {
  Lock();
  // GetPixel's answer is kept until after Unlock, so the count is balanced on failure too.
  const int32_t code = GetPixel(x, y, colour);
  Unlock();
  return code;
}

int32_t ILTRasterImageImp::SafeSetPixel(uint32_t x, uint32_t y, uint32_t colour) {
  Lock();
  const int32_t code = SetPixel(x, y, colour);
  Unlock();
  return code;
}

int32_t ILTRasterImageImp::GetPixelRGBEx(uint32_t mode, double x, double y, const RGBCOLOR* fallback, RGBCOLOR* out) {
  if (out == nullptr) return kInvalidArg;
  const Imaging::TBitmapSampler sampler(bitmap_);
  int32_t code = kOk;
  if (ErrIfNotAllocated() != kOk) {
    code = kFailed;
  } else if (!sampler.Contains(x, y)) {
    code = kNo;
  } else if (mode == 0) {
    *out = ToRGB(sampler.Nearest(x, y));
  } else if (mode == 1) {
    *out = ToRGB(sampler.Bilinear(x, y));
  } else if (mode == 2) {
    *out = ToRGB(sampler.Bicubic(x, y));
  } else {
    code = kInvalidArg;
  }
  // Each failure, including a point outside, stores the caller's fallback colour, or white when
  // none was given.
  if (code != kOk) *out = fallback != nullptr ? *fallback : kWhiteRGB;
  return code;
}

int32_t ILTRasterImageImp::GetRowRGB(uint32_t, RGBCOLOR* out) {
  if (out == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  return kNotImplemented;
}

int32_t ILTRasterImageImp::SetRowRGB(uint32_t row, const RGBCOLOR* pixels) {
  if (pixels == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  if (row >= bitmap_.height) return kInvalidArg;
  // The caller's array must hold one entry for each pixel of the row; its length cannot be checked
  // here.
  uint8_t* out = Imaging::RowOf(bitmap_, row);
  if (bitmap_.bitsPerPixel == 24) {
    for (uint32_t x = 0; x < bitmap_.width; ++x) out[3 * x] = pixels[x].blue, out[3 * x + 1] = pixels[x].green, out[3 * x + 2] = pixels[x].red;
  } else if (bitmap_.bitsPerPixel == 8) {
    // The red byte becomes the palette index directly, with no search for a nearest colour. This
    // suits grey input on a grey ramp, where {90, 90, 90} stores index 90; with another palette
    // the colours shown would differ.
    for (uint32_t x = 0; x < bitmap_.width; ++x) out[x] = pixels[x].red;
  } else {
    return kFailed;
  }
  return kOk;
}

// -- Painting into the image ----------------------------------------------------------------------

int32_t ILTRasterImageImp::GetGDIDC(void** deviceContext) {
  if (deviceContext == nullptr) return kInvalidArg;
  *deviceContext = nullptr;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  Win32::BITMAPINFO info;
  DescribeDIB(bitmap_, info);
  *deviceContext = Win32::CreateDIBDC(&info, bitmap_.bits);
  return *deviceContext != nullptr ? kOk : kFailed;
}

int32_t ILTRasterImageImp::ReleaseGDIDC(void* deviceContext) {
  if (deviceContext == nullptr) return kInvalidArg;
  return Win32::DeleteDC(static_cast<Win32::HDC>(deviceContext)) ? kOk : kFailed;
}

// -- Conversions -------------------------------------------------------------------------------------

int32_t ILTRasterImageImp::ConvertToBPP(uint32_t bitsPerPixel, int32_t flag) {
  if (ErrIfNotAllocated() != kOk || !Imaging::IsValidDepth(bitsPerPixel)) return kFailed;
  const int32_t code = Imaging::ConvertBitmapInPlace(&bitmap_, bitsPerPixel, flag != 0);
  // Success is tested first because MadeAnswer turns everything except kOutOfMemory into kFailed,
  // kOk included.
  return code == kOk ? kOk : MadeAnswer(code);
}

int32_t ILTRasterImageImp::ConvertToBW(uint32_t count, uint32_t* colours, IRasterImage** out) {
  if (out != nullptr) *out = nullptr;
  if (count == 0 || colours == nullptr || out == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  // Filling the set can throw when memory runs out; the wrapper turns that into a result code like
  // the other methods give.
  return AnswerOnOutOfMemory(kOutOfMemory, [&] {
    std::unordered_set<uint32_t> white;
    for (uint32_t i = 0; i < count; ++i) {
      RGBCOLOR c{};
      // Palette references are resolved to real colours so that they compare equal to pixel
      // values. An entry that cannot be resolved is left out of the set.
      if (COLORREF2RGBCOLOR(colours[i], c) == kOk) white.insert(RGBValue(c.red, c.green, c.blue));
    }
    // Entry 0 is white and entry 1 black, so a listed colour is written as index 0.
    const Win32::RGBQUAD whiteBlack[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    TBitmap bw;
    int32_t code = Imaging::AllocBitmap(&bw, bitmap_.width, bitmap_.height, 1, whiteBlack);
    if (code != kOk) return MadeAnswer(code);
    bw.colourCount = 2;
    bw.xDpi = bitmap_.xDpi, bw.yDpi = bitmap_.yDpi;
    for (uint32_t y = 0; y < bitmap_.height; ++y) {
      const uint8_t* in = Imaging::RowOf(bitmap_, y);
      uint8_t* row = Imaging::RowOf(bw, y);
      for (uint32_t x = 0; x < bitmap_.width; ++x) {
        // The match is exact: with only 255, 255, 255 listed, a pixel of 254, 254, 254 turns
        // black.
        const bool isWhite = white.count(ValueOf(Imaging::PixelAt(bitmap_, in, x))) != 0;
        Imaging::SetIndexAt(row, x, 1, isWhite ? 0 : 1);
      }
    }
    ILTRasterImageImp* image = nullptr;
    code = Wrap(&bw, &image);
    if (code == kOk) *out = image;
    return code;
  });
}

int32_t ILTRasterImageImp::ConvertToDIB(void** dib) {
  if (dib == nullptr) return kInvalidArg;
  *dib = nullptr;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  const size_t size = Imaging::PackedDIBSize(bitmap_);
  // The block is sized in advance to match the encoded DIB, because the sink writes into fixed
  // memory and cannot grow it. On success the handle belongs to the caller, who frees it.
  Win32::HGLOBAL handle = Win32::GlobalAlloc(Win32::GHND, size);
  if (handle == nullptr) return kOutOfMemory;
  Imaging::TFixedSink sink(static_cast<uint8_t*>(Win32::GlobalLock(handle)), size);
  const int32_t code = Imaging::EncodePackedDIB(bitmap_, sink);
  Win32::GlobalUnlock(handle);
  if (code != kOk) {
    Win32::GlobalFree(handle);
    return kFailed;
  }
  *dib = handle;
  return kOk;
}

int32_t ILTRasterImageImp::NewFromDIB(void* dib) {
  if (dib == nullptr) return kInvalidArg;
  auto handle = static_cast<Win32::HGLOBAL>(dib);
  const auto* block = static_cast<const uint8_t*>(Win32::GlobalLock(handle));
  // Decoding goes into a separate bitmap, so a bad block leaves the current picture in place. The
  // handle is only locked and unlocked, and remains the caller's to free.
  TBitmap made;
  const int32_t code = Imaging::DecodePackedDIB(block, Win32::GlobalSize(handle), &made);
  Win32::GlobalUnlock(handle);
  if (code != kOk) return code == kOutOfMemory ? kOutOfMemory : kFailed;
  Imaging::ReplaceBitmap(&bitmap_, &made);
  return kOk;
}

// -- Exported helpers ----------------------------------------------------------------------------------

int32_t ILTRasterImageImp::GetHandle(struct_LEAD_Bitmap* out) {
  if (out == nullptr) return kInvalidArg;
  if (ErrIfNotAllocated() != kOk) return kFailed;
  *out = bitmap_;
  return kOk;
}

int32_t ILTRasterImageImp::SetHandle(const struct_LEAD_Bitmap* bitmap) {
  if (bitmap == nullptr) return kInvalidArg;
  // The image adopts the memory described here and later frees it as its own, so the caller gives
  // up ownership.
  bitmap_ = *bitmap;
  return kOk;
}

int32_t ILTRasterImageImp::ErrIfNotAllocated() { return Imaging::IsAllocated(bitmap_) ? kOk : kFailed; }

int32_t ILTRasterImageImp::COLORREF2RGBCOLOR(uint32_t colour, RGBCOLOR& out) {
  // An unflagged value is split by bytes: 0x0000C8FF gives red 255, green 200 and blue 0. A
  // flagged one takes its low byte as a palette index, and a bad index yields GetPalColor's white
  // together with its failure.
  if ((colour & kPaletteIndexFlag) == 0) {
    out = RGBCOLOR{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16)};
    return kOk;
  }
  tagRGBQUAD entry{};
  const int32_t code = GetPalColor(colour & 0xFF, &entry);
  out = ToRGB(entry);
  return code;
}

} // namespace Pixora
