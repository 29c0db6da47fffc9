#include "VantorLib/TVectorCodeCounts.h"

#include <algorithm>
#include <functional>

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
  if (code.empty()) return;
  const TFolded folded = Fold(code);
  const uint32_t hash = HashOf(folded.View());
  if (TEntry* entry = table_.Find(hash, Holding(folded.View()))) {
    ++entry->count;
    return;
  }
  // The key is made before the table changes, so running out of memory leaves it as it was.
  std::string key(folded.View());
  table_.FindOrAdd(hash, Holding(folded.View())) = {hash, 1, std::move(key)};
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
