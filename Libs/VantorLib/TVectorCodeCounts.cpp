#include "VantorLib/TVectorCodeCounts.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>
#include <vector>

namespace VantorLib {

TVectorCodeCounts::TFolded TVectorCodeCounts::Fold(std::string_view code) noexcept {
  TFolded folded;
  folded.size = std::min(code.size(), kMaxCodeBytes);
  for (size_t i = 0; i < folded.size; ++i) {
    const char c = code[i];
    folded.bytes[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  return folded;
}

uint32_t TVectorCodeCounts::HashOf(std::string_view folded) noexcept {
  // The standard hash mixes all bits; its high half is as good as any.
  return uint32_t(std::hash<std::string_view>()(folded) >> 32);
}

namespace {

// Matches the entry of the folded code `folded`.
auto Holding(std::string_view folded) {
  return [folded](const auto& entry) { return entry.folded == folded; };
}

}  // namespace

void TVectorCodeCounts::Add(std::string_view code) {
  if (!code.empty()) Add(code, HashOf(Fold(code).View()));
}

void TVectorCodeCounts::Add(std::string_view code, uint32_t hash) {
  const TFolded folded = Fold(code);
  if (TEntry* entry = table_.Find(hash, Holding(folded.View()))) {
    ++entry->count;
    return;
  }
  // The key is made before the table changes, so running out of memory leaves it as it was.
  std::string key(folded.View());
  table_.FindOrAdd(hash, Holding(folded.View())) = {hash, 1, std::move(key)};
}

void TVectorCodeCounts::AddAll(std::span<const std::string_view> codes) {
  if (codes.empty()) return;
  table_.Reserve(codes.size());
  // The codes are visited by their home slot's top bits (a counting sort, stable): one bucket spans a
  // few cache lines of the table, and the buckets come in table order.
  constexpr uint32_t kBucketBits = 12;
  const size_t mask = table_.Home(0xFFFFFFFF);  // the slot count less one
  const int shift = std::max(0, int(std::bit_width(mask)) - int(kBucketBits));
  std::vector<uint32_t> hashes(codes.size()), start((size_t{1} << kBucketBits) + 1), order;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].empty()) continue;
    hashes[i] = HashOf(Fold(codes[i]).View());
    ++start[(table_.Home(hashes[i]) >> shift) + 1];
  }
  for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  order.resize(start.back());
  for (size_t i = 0; i < codes.size(); ++i)
    if (!codes[i].empty()) order[start[table_.Home(hashes[i]) >> shift]++] = uint32_t(i);
  size_t done = 0;
  try {
    for (; done < order.size(); ++done) Add(codes[order[done]], hashes[order[done]]);
  } catch (...) {
    while (done > 0) Remove(codes[order[--done]]);
    throw;
  }
}

void TVectorCodeCounts::Remove(std::string_view code) noexcept {
  if (code.empty()) return;
  const TFolded folded = Fold(code);
  TEntry* entry = table_.Find(HashOf(folded.View()), Holding(folded.View()));
  if (entry != nullptr && --entry->count == 0) table_.Erase(*entry);
}

void TVectorCodeCounts::Change(std::string_view from, std::string_view to) {
  Add(to);
  Remove(from);
}

bool TVectorCodeCounts::Contains(std::string_view code) const noexcept {
  if (code.empty() || code.size() > kMaxCodeBytes) return false;
  const TFolded folded = Fold(code);
  return table_.Find(HashOf(folded.View()), Holding(folded.View())) != nullptr;
}

TVectorCodeCounts::TCounts TVectorCodeCounts::Counts() const {
  TCounts counts;
  table_.ForEach([&](const TEntry& e) { counts.emplace(e.folded, e.count); });
  return counts;
}

}  // namespace VantorLib
