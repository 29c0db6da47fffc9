// How many vectors of a collection carry each code, codes compared without regard to ASCII case
// (as Vcl::SameText compares them). It lets the collection tell whether a code is taken without
// walking its vectors, so that making N vectors with fresh codes costs O(N), not O(N^2). Empty
// codes are not counted; codes are at most kMaxCodeBytes long. A slot holds 16 bytes and the folded
// codes lie one after another in a pool, so that the table of a loaded list of 10^6 vectors takes a
// third of what slots holding strings would.
#pragma once

#include "VantorLib/TOpenTable.h"
#include "VantorLib/VantorCodes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VantorLib {

class TVectorCodeCounts {
 public:
  static constexpr size_t kMaxCodeBytes = VantorLib::kMaxCodeBytes;

  // Counts one more vector with `code`. Throws std::bad_alloc when memory runs out (nothing changed).
  void Add(std::string_view code);
  // Counts one more vector for each of `codes`, as Add for each in turn would, visiting the table in
  // the order of its slots (one pass instead of a cache miss per code: a loaded list adds 10^5 codes).
  // Throws std::bad_alloc when memory runs out (nothing changed).
  void AddAll(std::span<const std::string_view> codes);
  // Counts one vector less; a code that is not counted is left alone. Allocates nothing.
  void Remove(std::string_view code) noexcept;
  // One vector's code changes from `from` to `to`. Throws std::bad_alloc (nothing changed).
  void Change(std::string_view from, std::string_view to);
  bool Contains(std::string_view code) const noexcept;
  void Clear() noexcept;
  // Room for `more` further codes without growing. Throws std::bad_alloc (nothing changed).
  void Reserve(size_t more) { table_.Reserve(more); }

  using TCounts = std::map<std::string, uint32_t>;
  // The count of every code in its folded form (ASCII letters lowered), for checks.
  TCounts Counts() const;

 private:
  struct TFolded {
    char bytes[kMaxCodeBytes];
    size_t size;
    std::string_view View() const { return {bytes, size}; }
  };
  // The first kMaxCodeBytes bytes of `code` with ASCII letters lowered.
  static TFolded Fold(std::string_view code) noexcept;
  // As Fold, written to `out`; answers the size.
  static size_t FoldInto(std::string_view code, char* out) noexcept;
  static uint32_t HashOf(std::string_view folded) noexcept;
  // Add for a non-empty code whose folded form hashes to `hash`.
  void Add(std::string_view code, uint32_t hash);

  struct TEntry {
    uint32_t hash = 0;
    uint32_t count = 0;  // 0: a free slot
    uint32_t at = 0;     // the folded code's bytes in the pool
    uint32_t size = 0;
    bool Free() const noexcept { return count == 0; }
    uint32_t Hash() const noexcept { return hash; }
  };
  std::string_view Folded(const TEntry& entry) const noexcept {
    return {pool_.data() + entry.at, entry.size};
  }
  // Matches the entry of the folded code `folded`.
  auto Holding(std::string_view folded) const noexcept {
    return [this, folded](const TEntry& entry) { return Folded(entry) == folded; };
  }
  // Writes the codes of the counted entries afresh into a pool of their bytes alone, once the bytes
  // of codes no longer counted are as many. Throws std::bad_alloc (nothing changed).
  void CompactPool();
  static constexpr size_t kMinUnusedToCompact = 4096;
  // AddAll sorts the codes into this many buckets by the top bits of their home slots.
  static constexpr uint32_t kBucketBits = 12;

  TOpenTable<TEntry> table_;
  std::vector<char> pool_;
  size_t unused_ = 0;  // bytes of the pool whose codes are no longer counted
};

}  // namespace VantorLib
