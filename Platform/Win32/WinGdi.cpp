/*
 * Allocates palettes on the heap and passes device context creation to one process-wide factory
 * pointer; CreatePalette reports failure as null, and each Delete call answers false for null.
 */
#include "Win32/WinGdi.h"

#include "Fundal/AllocFailure.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Win32 {

namespace {
TDIBContextFactory dibContextFactory = nullptr;
}

HPALETTE CreatePalette(const RGBQUAD* entries, uint32_t count) {
  // The allocation check stands last, so refused arguments never reach it. The limit of 256 is the
  // size of the entries array.
  if (entries == nullptr || count == 0 || count > 256 || Fundal::AllocationShouldFail()) return nullptr;
  auto* palette = new (std::nothrow) TPalette{};
  if (palette == nullptr) return nullptr;
  palette->count = count;
  std::copy_n(entries, count, palette->entries);
  return palette;
}

bool DeleteObject(HPALETTE palette) {
  if (palette == nullptr) return false;
  delete palette;
  return true;
}

TDIBContextFactory SetDIBContextFactory(TDIBContextFactory factory) {
  return std::exchange(dibContextFactory, factory);
}

HDC CreateDIBDC(const BITMAPINFO* info, void* bits) {
  if (dibContextFactory == nullptr || info == nullptr || bits == nullptr) return nullptr;
  return dibContextFactory(info, bits);
}

bool DeleteDC(HDC dc) {
  if (dc == nullptr) return false;
  delete dc;
  return true;
}

} // namespace Win32
