// How many vectors of a collection carry each code, codes compared without regard to ASCII case
// (as Vcl::SameText compares them). It lets the collection tell whether a code is taken without
// walking its vectors, so that making N vectors with fresh codes costs O(N), not O(N^2). Empty
// codes are not counted; codes are at most kMaxCodeBytes long.
#pragma once

#include "VantorLib/VantorCodes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace VantorLib {

class TVectorCodeCounts {
 public:
  static constexpr size_t kMaxCodeBytes = VantorLib::kMaxCodeBytes;

  // Counts one more vector with `code`. Throws std::bad_alloc when memory runs out (nothing changed).
  void Add(std::string_view code);
  // Counts one vector less; a code that is not counted is left alone. Allocates nothing.
  void Remove(std::string_view code) noexcept;
  // One vector's code changes from `from` to `to`. Throws std::bad_alloc (nothing changed).
  void Change(std::string_view from, std::string_view to);
  bool Contains(std::string_view code) const noexcept;
  void Clear() noexcept { counts_.clear(); }

  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
  };
  using TCounts = std::unordered_map<std::string, uint32_t, THash, std::equal_to<>>;
  // The count of every code in its folded form (ASCII letters lowered), for checks.
  const TCounts& Counts() const { return counts_; }

 private:
  struct TFolded {
    char bytes[kMaxCodeBytes];
    size_t size;
    std::string_view View() const { return {bytes, size}; }
  };
  // The first kMaxCodeBytes bytes of `code` with ASCII letters lowered.
  static TFolded Fold(std::string_view code) noexcept;

  TCounts counts_;
};

}  // namespace VantorLib
