#include "VantorLib/TPointerSet.h"

namespace VantorLib {

bool TPointerSet::Insert(const void* pointer) {
  TEntry& entry = table_.FindOrAdd(HashOf(pointer), [&](const TEntry& e) { return e.pointer == pointer; });
  if (!entry.Free()) return false;
  entry.pointer = pointer;
  return true;
}

void TPointerSet::Erase(const void* pointer) noexcept {
  if (TEntry* entry = table_.Find(HashOf(pointer), [&](const TEntry& e) { return e.pointer == pointer; }))
    table_.Erase(*entry);
}

bool TPointerSet::Contains(const void* pointer) const noexcept {
  return table_.Find(HashOf(pointer), [&](const TEntry& e) { return e.pointer == pointer; }) != nullptr;
}

}  // namespace VantorLib
