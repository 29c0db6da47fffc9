// Movable global memory blocks, the Win32 way of handing a block (a DIB, clipboard data) from one
// library to another: the handle owns the block, GlobalLock gives its address and counts the locks,
// GlobalFree releases it. The block never moves here, but callers still pair Lock and Unlock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Win32 {

struct TGlobalBlock;
// A global-memory handle; null is none.
using HGLOBAL = TGlobalBlock*;

inline constexpr uint32_t GMEM_FIXED = 0x0000;
inline constexpr uint32_t GMEM_MOVEABLE = 0x0002;
inline constexpr uint32_t GMEM_ZEROINIT = 0x0040;
inline constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes` bytes (zeroed with GMEM_ZEROINIT), or null when memory runs out (the allocation
// test hook counts it) or `bytes` is 0.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
// The block's address, counting one lock; null for a null handle.
void* GlobalLock(HGLOBAL handle);
// Drops one lock. True while locks remain, false when the count reached 0 or was 0 already (as Win32).
bool GlobalUnlock(HGLOBAL handle);
// The block's size in bytes; 0 for a null handle.
size_t GlobalSize(HGLOBAL handle);
// The lock count; 0 for a null handle.
uint32_t GlobalLockCount(HGLOBAL handle);
// Frees the block whatever its lock count; answers null (Win32's success).
HGLOBAL GlobalFree(HGLOBAL handle);

} // namespace Win32
