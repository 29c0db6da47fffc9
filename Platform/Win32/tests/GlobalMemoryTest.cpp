/*
 * Checks global memory blocks, palettes and DIB device contexts at their edges: lock counts,
 * refused sizes and counts, null arguments and a forced allocation failure. The device context
 * test expects no factory at its start and removes its own at the end, so a later test finds none.
 */
#include "Win32/GlobalMemory.h"

#include "Fundal/AllocFailure.h"
#include "Win32/WinGdi.h"

#include <cstring>

#include <gtest/gtest.h>

namespace Win32 {
namespace {

TEST(GlobalAlloc, ZeroInitBlockKeepsSizeAndCountsLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 40);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 40u);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  // This comparison takes the second lock, hence the count of 2 and the two unlocks needed to
  // reach 0.
  EXPECT_EQ(p, GlobalLock(h)); // the block never moves
  EXPECT_EQ(GlobalLockCount(h), 2u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_TRUE(GlobalUnlock(h));   // one lock left
  EXPECT_FALSE(GlobalUnlock(h));  // count reached 0
  EXPECT_FALSE(GlobalUnlock(h));  // was 0 already
  EXPECT_EQ(GlobalLockCount(h), 0u);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalAlloc, RefusesEmptyBlocksAndFailedAllocations) {
  EXPECT_EQ(GlobalAlloc(GHND, 0), nullptr);
  // Makes the next allocation fail, so a size that is otherwise valid must answer null.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(GlobalAlloc(GHND, 8), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalSize(nullptr), 0u);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(CreatePalette, CopiesEntriesAndRefusesBadCounts) {
  RGBQUAD entries[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  HPALETTE palette = CreatePalette(entries, 3);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->count, 3u);
  EXPECT_EQ(palette->entries[2], entries[2]);
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_EQ(CreatePalette(entries, 0), nullptr);
  // One above the limit of 256; it is refused before the copy, so the three-entry array is not
  // read past its end.
  EXPECT_EQ(CreatePalette(entries, 257), nullptr);
  EXPECT_EQ(CreatePalette(nullptr, 3), nullptr);
  EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(CreateDIBDC, NeedsAnInstalledFactory) {
  BITMAPINFO info{};
  uint8_t bits[4] = {};
  EXPECT_EQ(CreateDIBDC(&info, bits), nullptr);
  // The factory type is a plain function pointer, which only a lambda without captures converts
  // to; a static local can be written without a capture.
  static BITMAPINFO* seen = nullptr;
  struct TNullDC : TDeviceContext {
    int32_t StretchDIBits(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*,
                          const BITMAPINFO*, uint32_t, uint32_t) override { return 0; }
    bool IntersectClipRect(const RECT&) override { return true; }
    int32_t SaveDC() override { return 1; }
    bool RestoreDC(int32_t) override { return true; }
    HPALETTE SelectPalette(HPALETTE, bool) override { return nullptr; }
    uint32_t RealizePalette() override { return 0; }
  };
  TDIBContextFactory previous = SetDIBContextFactory([](const BITMAPINFO* i, void*) -> HDC {
    seen = const_cast<BITMAPINFO*>(i);
    // DeleteDC releases the context with delete, so a factory has to make it with new.
    return new TNullDC;
  });
  EXPECT_EQ(previous, nullptr);
  HDC dc = CreateDIBDC(&info, bits);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(seen, &info);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(nullptr));
  SetDIBContextFactory(nullptr);
}

} // namespace
} // namespace Win32
