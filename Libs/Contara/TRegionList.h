// List objects cut from a region (see TNodeRegion), for a loader that makes a list per record; only the
// list implementations include this.
#pragma once

#include <cstddef>
#include <new>

#include "Contara/TNodeArena.h"
#include "Fundal/AllocFailure.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Contara {

// A list whose object lies in a region: its last release gives the block back there.
template <class List>
class TRegionList final : public List {
public:
  using List::List;
  static void* operator new(size_t, void* at) noexcept { return at; }
  static void operator delete(void* at, void*) noexcept { TNodeRegion::Give(at); }
  static void operator delete(void* at) noexcept { TNodeRegion::Give(at); }
};

// A new `List` made with `args`, its object cut from `region` (from the heap when the region has no
// room); null when memory runs out. The allocation hook is asked once either way, as for any list.
template <class List, class... Args>
List* NewListIn(TNodeRegion& region, Args... args) {
  if (void* at = region.Take(sizeof(TRegionList<List>)); at != nullptr) {
    if (!Fundal::AllocationShouldFail()) return new (at) TRegionList<List>(args...);
    TNodeRegion::Give(at);
    return nullptr;
  }
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<List>(args...);
}

} // namespace Contara
