// A hash table in one flat array (open addressing, linear probing, at most half full, removal by
// backward shift, so no tombstones). The vector collection keeps its indexes in such tables: with
// 10^5 vectors a node-based table costs a cache miss per bucket and per node on every operation,
// this one about one.
//
// Entry: a value-initialised Entry is a free slot, Free() tells it apart; Hash() is 32 bits whose low
// bits are well spread (an entry's home slot is its hash modulo the table size), stable while the
// entry is in the table; moves do not throw.
#pragma once

#include "Contara/HugePageAllocator.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace VantorLib {

template <class Entry>
class TOpenTable {
 public:
  size_t Size() const noexcept { return size_; }

  // The entry with `hash` for which match(entry) holds, or null.
  template <class Match>
  Entry* Find(uint32_t hash, Match&& match) noexcept {
    if (size_ == 0) return nullptr;
    Entry* slot = Probe(hash, match);
    return slot->Free() ? nullptr : slot;
  }
  template <class Match>
  const Entry* Find(uint32_t hash, Match&& match) const noexcept {
    return const_cast<TOpenTable*>(this)->Find(hash, match);
  }

  // The entry with `hash` for which match(entry) holds, else a free slot, which the caller fills
  // with an entry of that hash (then Size() counts it). Throws std::bad_alloc when the table must
  // grow and memory runs out (nothing changed).
  template <class Match>
  Entry& FindOrAdd(uint32_t hash, Match&& match) {
    Reserve(1);
    Entry* slot = Probe(hash, match);
    if (slot->Free()) ++size_;
    return *slot;
  }

  // Frees `entry`, an entry of this table. Allocates nothing.
  void Erase(Entry& entry) noexcept {
    size_t hole = size_t(&entry - slots_.data());
    // An entry after the hole moves into it unless its home lies cyclically in (hole, slot].
    for (size_t slot = Next(hole); !slots_[slot].Free(); slot = Next(slot)) {
      const size_t home = Home(slots_[slot].Hash());
      const bool stays = hole <= slot ? hole < home && home <= slot : hole < home || home <= slot;
      if (stays) continue;
      slots_[hole] = std::move(slots_[slot]);
      hole = slot;
    }
    slots_[hole] = Entry{};
    --size_;
  }

  // Room for `more` further entries without growing. Throws std::bad_alloc (nothing changed).
  void Reserve(size_t more) {
    const size_t wanted = size_ + more;
    if (wanted * 2 <= slots_.size()) return;
    TSlots old(std::bit_ceil(std::max<size_t>(wanted * 2, 16)));
    std::swap(old, slots_);
    for (Entry& entry : old)
      if (!entry.Free()) *Probe(entry.Hash(), [](const Entry&) { return false; }) = std::move(entry);
  }

  void Clear() noexcept {
    slots_ = {};
    size_ = 0;
  }

  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const Entry& entry : slots_)
      if (!entry.Free()) visit(entry);
  }
  // As above; `visit` may change an entry but neither its hash nor whether it is free.
  template <class Visit>
  void ForEach(Visit&& visit) {
    for (Entry& entry : slots_)
      if (!entry.Free()) visit(entry);
  }

  // The slot where the probe for `hash` starts (the table must have slots). Visiting many hashes in
  // the order of their home slots walks the table front to back instead of missing the cache on each.
  size_t Home(uint32_t hash) const noexcept { return size_t(hash) & (slots_.size() - 1); }

 private:
  size_t Next(size_t slot) const noexcept { return (slot + 1) & (slots_.size() - 1); }
  // The matching entry or the free slot that ends its probe sequence (there is always one).
  template <class Match>
  Entry* Probe(uint32_t hash, const Match& match) noexcept {
    size_t slot = Home(hash);
    while (!slots_[slot].Free() && !(slots_[slot].Hash() == hash && match(slots_[slot]))) slot = Next(slot);
    return &slots_[slot];
  }

  // A loaded list of 10^5 vectors fills tables of megabytes at once.
  using TSlots = std::vector<Entry, Contara::THugePageAllocator<Entry>>;
  TSlots slots_;
  size_t size_ = 0;
};

}  // namespace VantorLib
