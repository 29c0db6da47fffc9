#include "VantorLib/TVectorCodeCounts.h"

#include "Contara/HugePageAllocator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace VantorLib {

size_t TVectorCodeCounts::FoldInto(std::string_view code, char* out) noexcept {
  const size_t size = std::min(code.size(), kMaxCodeBytes);
  for (size_t i = 0; i < size; ++i) {
    const char c = code[i];
    out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  return size;
}

TVectorCodeCounts::TFolded TVectorCodeCounts::Fold(std::string_view code) noexcept {
  TFolded folded;
  folded.size = FoldInto(code, folded.bytes);
  return folded;
}

uint32_t TVectorCodeCounts::HashOf(std::string_view folded) noexcept {
  // The standard hash mixes all bits; its high half is as good as any.
  return uint32_t(std::hash<std::string_view>()(folded) >> 32);
}

void TVectorCodeCounts::Add(std::string_view code) {
  if (!code.empty()) Add(code, HashOf(Fold(code).View()));
}

void TVectorCodeCounts::Add(std::string_view code, uint32_t hash) {
  const TFolded folded = Fold(code);
  if (TEntry* entry = table_.Find(hash, Holding(folded.View()))) {
    ++entry->count;
    return;
  }
  if (unused_ >= kMinUnusedToCompact && unused_ >= pool_.size() / 2) CompactPool();
  // The bytes go to the pool before the table changes; when the table cannot grow they are taken back.
  const size_t at = pool_.size();
  pool_.insert(pool_.end(), folded.bytes, folded.bytes + folded.size);
  try {
    TEntry& entry = table_.FindOrAdd(hash, Holding(folded.View()));
    entry = {hash, 1, uint32_t(at), uint32_t(folded.size)};
  } catch (...) {
    pool_.resize(at);
    throw;
  }
}

void TVectorCodeCounts::CompactPool() {
  size_t used = 0;
  table_.ForEach([&](const TEntry& entry) { used += entry.size; });
  std::vector<char> compact;
  compact.reserve(used + kMinUnusedToCompact);
  table_.ForEach([&](TEntry& entry) {
    const std::string_view folded = Folded(entry);
    entry.at = uint32_t(compact.size());
    compact.insert(compact.end(), folded.begin(), folded.end());
  });
  pool_.swap(compact);
  unused_ = 0;
}

void TVectorCodeCounts::AddAll(std::span<const std::string_view> codes) {
  if (codes.empty()) return;
  // Nothing is counted before every allocation has succeeded; the counting below cannot fail.
  // Each code's hash, where its folded bytes lie in the pool, and the order of the counting pass, in
  // one array of whole huge pages.
  std::vector<uint32_t, Contara::THugePageAllocator<uint32_t, Contara::kScratchHugePageBytes>> scratch(
      3 * codes.size());
  uint32_t* const hashes = scratch.data();
  uint32_t* const at = hashes + codes.size();
  uint32_t* const order = at + codes.size();
  std::vector<uint32_t> start((size_t{1} << kBucketBits) + 1);
  table_.Reserve(codes.size());
  size_t bytes = 0;
  for (const std::string_view code : codes) bytes += std::min(code.size(), kMaxCodeBytes);
  // Compacted now, as Add would at the first new code, so that the pool does not move below.
  if (unused_ >= kMinUnusedToCompact && unused_ >= pool_.size() / 2) CompactPool();
  // The codes are folded into the pool in their own order, in one pass over them; the counting pass
  // below then visits them in table order without reading a code's bytes again unless its hash is
  // taken. A code counted already leaves its bytes unused in the pool.
  size_t end = pool_.size();
  pool_.resize(end + bytes);
  for (size_t i = 0; i < codes.size(); ++i) {
    at[i] = uint32_t(end);
    const size_t size = FoldInto(codes[i], pool_.data() + end);
    end += size;
    if (size != 0) hashes[i] = HashOf({pool_.data() + at[i], size});
  }
  // The codes are visited by their home slot's top bits (a counting sort, stable): one bucket spans a
  // few cache lines of the table, and the buckets come in table order.
  const size_t mask = table_.Home(0xFFFFFFFF);  // the slot count less one
  const int shift = std::max(0, int(std::bit_width(mask)) - int(kBucketBits));
  for (size_t i = 0; i < codes.size(); ++i)
    if (!codes[i].empty()) ++start[(table_.Home(hashes[i]) >> shift) + 1];
  for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  for (size_t i = 0; i < codes.size(); ++i)
    if (!codes[i].empty()) order[start[table_.Home(hashes[i]) >> shift]++] = uint32_t(i);
  for (const uint32_t i : std::span(order, start.back())) {
    const auto size = uint32_t(std::min(codes[i].size(), kMaxCodeBytes));
    const std::string_view folded(pool_.data() + at[i], size);
    TEntry& entry = table_.FindOrAdd(hashes[i], Holding(folded));  // room reserved: no growth
    if (entry.Free()) {
      entry = {hashes[i], 1, at[i], size};
    } else {
      ++entry.count;
      unused_ += size;
    }
  }
}

void TVectorCodeCounts::Remove(std::string_view code) noexcept {
  if (code.empty()) return;
  const TFolded folded = Fold(code);
  TEntry* entry = table_.Find(HashOf(folded.View()), Holding(folded.View()));
  if (entry == nullptr || --entry->count != 0) return;
  unused_ += entry->size;
  table_.Erase(*entry);
}

void TVectorCodeCounts::Clear() noexcept {
  table_.Clear();
  pool_ = {};
  unused_ = 0;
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
  table_.ForEach([&](const TEntry& e) { counts.emplace(Folded(e), e.count); });
  return counts;
}

}  // namespace VantorLib
