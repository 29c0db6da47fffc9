// Default codes of the model's coded elements (vectors, segments, control points, measures): a
// prefix and the highest number, counted down from a start, that no element of the list has yet.
#pragma once

#include "Fundal/ResultCodes.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace VantorLib {

// Codes are kept in 64-byte fields: at most 63 bytes and the terminator.
inline constexpr size_t kMaxCodeBytes = 63;

// Tries `prefix` followed by `first`, `first` - 1 ... and leaves the first candidate for which
// taken(candidate) is false in `buffer` (64 bytes): kOk. A list of n elements blocks at most n of the
// n + 1 candidates from n + 1 down, so a start of count + 1 always ends at 1 or above. Null buffer, or
// a prefix that leaves no room for the number: kInvalidArg with the buffer (if any) empty.
template <class Taken>
int32_t ProposeFreeCode(std::string_view prefix, int64_t first, Taken&& taken, char* buffer) {
  if (buffer == nullptr) return Fundal::kInvalidArg;
  buffer[0] = '\0';
  if (prefix.size() >= kMaxCodeBytes) return Fundal::kInvalidArg;
  char candidate[kMaxCodeBytes + 1];
  std::memcpy(candidate, prefix.data(), prefix.size());
  for (int64_t n = first;; --n) {
    const auto [last, error] = std::to_chars(candidate + prefix.size(), candidate + kMaxCodeBytes, n);
    if (error != std::errc()) return Fundal::kInvalidArg;  // the number does not fit behind the prefix
    const std::string_view text(candidate, size_t(last - candidate));
    if (taken(text)) continue;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return Fundal::kOk;
  }
}

}  // namespace VantorLib
