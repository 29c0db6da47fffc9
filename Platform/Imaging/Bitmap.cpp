#include "Imaging/Bitmap.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>

namespace Imaging {

using namespace Fundal;

namespace {

uint64_t pixelByteLimit = kMaxPixelBytes;

void* Calloc(size_t bytes) { return AllocationShouldFail() ? nullptr : std::calloc(bytes, 1); }

// Pixel blocks of photographs run to tens of megabytes: in huge pages the first touch of each row costs
// one fault per 2 MiB instead of one per 4 KiB, which is a third of a JPEG decode. Fresh huge pages come
// zeroed from the system, so the block needs no clearing.
constexpr size_t kHugePage = size_t{2} << 20;
// Clearing a block first is the fastest for a photograph's decode; past a quarter of a gigabyte it took
// seconds on a busy machine, in which the decoder could report no progress. A block that large comes from
// calloc untouched (the C library maps it afresh and does not clear it): its pages are taken as the
// decoder writes its rows.
constexpr size_t kClearedBlockLimit = size_t{256} << 20;

// Huge pages for the whole 2 MiB pages inside the block.
void AdviseHugePages(void* block, size_t bytes) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
  const uintptr_t last = (start + bytes) / kHugePage * kHugePage;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* PixelBlock(size_t bytes) {
  if (bytes < 4 * kHugePage) return Calloc(bytes);
  if (bytes >= kClearedBlockLimit) {
    void* block = Calloc(bytes);
    if (block != nullptr) AdviseHugePages(block, bytes);
    return block;
  }
  if (AllocationShouldFail()) return nullptr;
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block == nullptr) return nullptr;
  AdviseHugePages(block, rounded);
  std::memset(block, 0, bytes);
  return block;
}

} // namespace

void SetPixelByteLimit(uint64_t bytes) { pixelByteLimit = bytes == 0 ? kMaxPixelBytes : std::min(bytes, kMaxPixelBytes); }

uint64_t PixelByteLimit() { return pixelByteLimit; }

bool FitsLimits(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || !IsValidDepth(bitsPerPixel)) return false;
  return uint64_t{StrideOf(width, bitsPerPixel)} * height <= pixelByteLimit;
}

void DefaultPalette(uint32_t bitsPerPixel, RGBQUAD* out) {
  std::fill_n(out, 256, RGBQUAD{0, 0, 0, 0});
  if (bitsPerPixel == 8) {
    GreyPalette(8, out);
  } else if (bitsPerPixel < 8) {
    out[1] = RGBQUAD{255, 255, 255, 0};
  }
}

void GreyPalette(uint32_t bitsPerPixel, RGBQUAD* out) {
  std::fill_n(out, 256, RGBQUAD{0, 0, 0, 0});
  const uint32_t last = (1u << bitsPerPixel) - 1;
  for (uint32_t i = 0; i <= last; ++i) {
    const auto v = static_cast<uint8_t>(i * 255 / last);
    out[i] = RGBQUAD{v, v, v, 0};
  }
}

bool HasGreyPalette(const TBitmap& bitmap) {
  if (!IsAllocated(bitmap) || !IsPaletted(bitmap.bitsPerPixel)) return false;
  RGBQUAD ramp[256];
  GreyPalette(bitmap.bitsPerPixel, ramp);
  for (uint32_t i = 0; i < bitmap.colourCount; ++i) {
    const RGBQUAD& c = bitmap.palette[i];
    if (c.rgbRed != ramp[i].rgbRed || c.rgbGreen != ramp[i].rgbGreen || c.rgbBlue != ramp[i].rgbBlue) return false;
  }
  return true;
}

int32_t AllocBitmap(TBitmap* bitmap, uint32_t width, uint32_t height, uint32_t bitsPerPixel, const RGBQUAD* palette) {
  *bitmap = EmptyBitmap();
  if (!FitsLimits(width, height, bitsPerPixel)) return kFailed;
  const uint32_t stride = StrideOf(width, bitsPerPixel);
  RGBQUAD* entries = nullptr;
  if (IsPaletted(bitsPerPixel)) {
    entries = static_cast<RGBQUAD*>(Calloc(256 * sizeof(RGBQUAD)));
    if (entries == nullptr) return kOutOfMemory;
    if (palette != nullptr) {
      std::copy_n(palette, size_t{1} << bitsPerPixel, entries);
    } else {
      DefaultPalette(bitsPerPixel, entries);
    }
  }
  auto* bits = static_cast<uint8_t*>(PixelBlock(size_t{stride} * height));
  if (bits == nullptr) {
    std::free(entries);
    return kOutOfMemory;
  }
  *bitmap = TBitmap{sizeof(TBitmap), kBitmapAllocated, width, height, bitsPerPixel, stride,
                    entries != nullptr ? 1u << bitsPerPixel : 0u, kDefaultDpi, kDefaultDpi, bits, entries};
  return kOk;
}

void FreeBitmap(TBitmap* bitmap) {
  if (bitmap == nullptr) return;
  if (IsAllocated(*bitmap)) {
    std::free(bitmap->bits);
    std::free(bitmap->palette);
  }
  *bitmap = EmptyBitmap();
}

int32_t CopyBitmap(const TBitmap& source, TBitmap* copy) {
  const int32_t code = AllocBitmap(copy, source.width, source.height, source.bitsPerPixel, source.palette);
  if (code != kOk) return code == kFailed ? kOutOfMemory : code;
  std::memcpy(copy->bits, source.bits, size_t{source.stride} * source.height);
  copy->colourCount = source.colourCount;
  copy->xDpi = source.xDpi;
  copy->yDpi = source.yDpi;
  return kOk;
}

void ReplaceBitmap(TBitmap* to, TBitmap* from) {
  FreeBitmap(to);
  *to = std::exchange(*from, EmptyBitmap());
}

void SetPixelsAt(const TBitmap& bitmap, uint8_t* row, uint32_t x, uint32_t count, const RGBQUAD* colours) {
  if (bitmap.bitsPerPixel != 24) {
    for (uint32_t i = 0; i < count; ++i) SetPixelAt(bitmap, row, x + i, colours[i]);
    return;
  }
  uint8_t* p = row + size_t{3} * x;
  for (uint32_t i = 0; i < count; ++i, p += 3) p[0] = colours[i].rgbBlue, p[1] = colours[i].rgbGreen, p[2] = colours[i].rgbRed;
}

uint32_t NearestIndex(const TBitmap& bitmap, RGBQUAD colour) {
  uint32_t best = 0;
  int32_t bestDistance = INT32_MAX;
  for (uint32_t i = 0; i < bitmap.colourCount; ++i) {
    const RGBQUAD& p = bitmap.palette[i];
    const int32_t dr = p.rgbRed - colour.rgbRed, dg = p.rgbGreen - colour.rgbGreen, db = p.rgbBlue - colour.rgbBlue;
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

} // namespace Imaging
