// A set of non-null pointers in a TOpenTable: the vector collection's live nodes, which tell whether
// a runtime identifier is one of its vectors.
#pragma once

#include "VantorLib/TOpenTable.h"

#include <cstddef>
#include <cstdint>

namespace VantorLib {

class TPointerSet {
 public:
  // Adds `pointer` (not null); false when it is there already. Throws std::bad_alloc when the table
  // must grow and memory runs out (nothing changed).
  bool Insert(const void* pointer);
  // Removes `pointer` when it is there. Allocates nothing.
  void Erase(const void* pointer) noexcept;
  bool Contains(const void* pointer) const noexcept;
  // Room for `more` further pointers without growing. Throws std::bad_alloc (nothing changed).
  void Reserve(size_t more) { table_.Reserve(more); }
  void Clear() noexcept { table_.Clear(); }
  size_t Size() const noexcept { return table_.Size(); }

 private:
  struct TEntry {
    const void* pointer = nullptr;
    bool Free() const noexcept { return pointer == nullptr; }
    uint32_t Hash() const noexcept { return HashOf(pointer); }
  };
  // Fibonacci hashing of the address without its alignment bits spreads neighbouring nodes.
  static uint32_t HashOf(const void* pointer) noexcept {
    return uint32_t((uint64_t(reinterpret_cast<uintptr_t>(pointer)) >> 4) * 0x9E3779B97F4A7C15ull >> 32);
  }

  TOpenTable<TEntry> table_;
};

}  // namespace VantorLib
