#include "VantorLib/TPointerSet.h"

namespace VantorLib {

namespace {

// Matches the entry of `pointer`.
auto Holding(const void* pointer) {
  return [pointer](const auto& entry) { return entry.pointer == pointer; };
}

}  // namespace

bool TPointerSet::Insert(const void* pointer) {
  TEntry& entry = table_.FindOrAdd(HashOf(pointer), Holding(pointer));
  if (!entry.Free()) return false;
  entry.pointer = pointer;
  return true;
}

void TPointerSet::Erase(const void* pointer) noexcept {
  if (TEntry* entry = table_.Find(HashOf(pointer), Holding(pointer))) table_.Erase(*entry);
}

bool TPointerSet::Contains(const void* pointer) const noexcept {
  return table_.Find(HashOf(pointer), Holding(pointer)) != nullptr;
}

}  // namespace VantorLib
