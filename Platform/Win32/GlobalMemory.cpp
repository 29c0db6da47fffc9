#include "Win32/GlobalMemory.h"

#include "Fundal/AllocFailure.h"

#include <cstdlib>
#include <new>

namespace Win32 {

struct TGlobalBlock {
  void* data;
  size_t bytes;
  uint32_t locks;
};

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
  if (bytes == 0 || Fundal::AllocationShouldFail()) return nullptr;
  void* data = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(bytes, 1) : std::malloc(bytes);
  if (data == nullptr) return nullptr;
  auto* block = new (std::nothrow) TGlobalBlock{data, bytes, 0};
  if (block == nullptr) std::free(data);
  return block;
}

void* GlobalLock(HGLOBAL handle) {
  if (handle == nullptr) return nullptr;
  ++handle->locks;
  return handle->data;
}

bool GlobalUnlock(HGLOBAL handle) {
  if (handle == nullptr || handle->locks == 0) return false;
  return --handle->locks != 0;
}

size_t GlobalSize(HGLOBAL handle) { return handle == nullptr ? 0 : handle->bytes; }

uint32_t GlobalLockCount(HGLOBAL handle) { return handle == nullptr ? 0 : handle->locks; }

HGLOBAL GlobalFree(HGLOBAL handle) {
  if (handle != nullptr) {
    std::free(handle->data);
    delete handle;
  }
  return nullptr;
}

} // namespace Win32
