#include "Planora/TCADRecordPool.h"

#include "Contara/MemoryPoison.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <utility>

namespace Planora {

// A chunk's first line holds this; its slots follow, one after the other, up to its end (the cursor
// while it is the one being cut).
struct TCADRecordPool::TChunk {
  TCADRecordPool* pool; // null once the pool has ended
  TChunk* prev;         // the pool's chunks
  TChunk* next;
  size_t bytes;
  size_t live; // records out
};

// The 16 bytes before each record. A free slot keeps its links to the other free slots of its chain in
// its first 16 bytes after the head; the rest of it is poisoned.
struct TCADRecordSlot {
  using TChunk = TCADRecordPool::TChunk;
  TChunk* chunk;           // null for a heap block of its own
  uint32_t lines;          // the slot's, head included
  uint32_t before : 31;    // the lines of the slot before it in its chunk, 0 for the first
  uint32_t isFree : 1;
};

namespace {

using TSlotHead = TCADRecordSlot;

struct TFreeLinks {
  TSlotHead* prev;
  TSlotHead* next;
};

constexpr size_t kLine = 64;
constexpr size_t kKeptBytes = sizeof(TSlotHead) + sizeof(TFreeLinks); // readable in a free slot
static_assert(sizeof(TSlotHead) == 16);

unsigned char* Bytes(void* at) { return static_cast<unsigned char*>(at); }
TSlotHead* HeadOf(void* record) { return static_cast<TSlotHead*>(record) - 1; }
TSlotHead* SlotAt(unsigned char* at) { return reinterpret_cast<TSlotHead*>(at); }
TFreeLinks& LinksOf(TSlotHead* slot) { return *reinterpret_cast<TFreeLinks*>(slot + 1); }
unsigned char* After(TSlotHead* slot) { return Bytes(slot) + slot->lines * kLine; }
TSlotHead* Before(TSlotHead* slot) { return SlotAt(Bytes(slot) - size_t{slot->before} * kLine); }

} // namespace

TCADRecordPool::~TCADRecordPool() {
  // Chunks with records out go back to the heap with their last record; the free room in them is
  // forgotten.
  for (TChunk* chunk = chunks_; chunk != nullptr;) {
    TChunk* next = chunk->next;
    chunk->pool = nullptr;
    if (chunk->live == 0) std::free(chunk);
    chunk = next;
  }
}

void* TCADRecordPool::Take(size_t bytes) {
  // By the slot's lines with its head: a record up to 16 bytes shorter than the limit still needs one
  // line more than the chains know.
  if (bytes > kMaxLines * kLine - sizeof(TSlotHead)) {
    // Rare and large: a heap block of its own, still with its head so that Give knows it.
    if (bytes > SIZE_MAX / 2) return nullptr;
    const size_t slotBytes = (bytes + sizeof(TSlotHead) + kLine - 1) / kLine * kLine;
    auto* head = static_cast<TSlotHead*>(std::aligned_alloc(kLine, slotBytes));
    if (head == nullptr) return nullptr;
    *head = {nullptr, static_cast<uint32_t>(slotBytes / kLine), 0, 0};
    return head + 1;
  }
  const size_t lines = (bytes + sizeof(TSlotHead) + kLine - 1) / kLine;
  TSlotHead* slot = TakeFree(lines);
  if (slot == nullptr) slot = Cut(lines);
  if (slot == nullptr) return nullptr;
  ++slot->chunk->live;
  Contara::UnpoisonMemory(slot + 1, lines * kLine - sizeof(TSlotHead));
  return slot + 1;
}

TSlotHead* TCADRecordPool::TakeFree(size_t lines) {
  // The exact chain first, then the next longer one that holds a slot, then the long ones (any fits).
  const uint64_t longer = chained_ & ~((uint64_t{1} << lines) - 1) & ~uint64_t{1};
  TSlotHead* slot = longer != 0 ? chains_[std::countr_zero(longer)] : chains_[0];
  if (slot == nullptr) return nullptr;
  Unchain(slot);
  slot->isFree = 0;
  if (slot->lines > lines) {
    TSlotHead* rest = SlotAt(Bytes(slot) + lines * kLine);
    Contara::UnpoisonMemory(rest, kKeptBytes);
    *rest = {slot->chunk, static_cast<uint32_t>(slot->lines - lines), static_cast<uint32_t>(lines), 1};
    slot->lines = static_cast<uint32_t>(lines);
    FileFree(rest);
  }
  return slot;
}

TSlotHead* TCADRecordPool::Cut(size_t lines) {
  const size_t slotBytes = lines * kLine;
  if (static_cast<size_t>(end_ - cursor_) < slotBytes && !NewChunk(slotBytes)) return nullptr;
  TSlotHead* slot = SlotAt(cursor_);
  Contara::UnpoisonMemory(slot, sizeof(TSlotHead));
  *slot = {current_, static_cast<uint32_t>(lines), cursorBefore_, 0};
  cursorBefore_ = static_cast<uint32_t>(lines);
  cursor_ += slotBytes;
  return slot;
}

bool TCADRecordPool::NewChunk(size_t slotBytes) {
  const size_t chunkBytes = std::max(nextChunkBytes_, kLine + slotBytes);
  void* fresh = std::aligned_alloc(kLine, chunkBytes);
  if (fresh == nullptr) return false;
  if (current_ != nullptr) {
    if (current_->live == 0) {
      FreeChunk(current_);
    } else if (cursor_ < end_) {
      // The room left at the end of the chunk joins the free slots.
      TSlotHead* rest = SlotAt(cursor_);
      Contara::UnpoisonMemory(rest, kKeptBytes);
      *rest = {current_, static_cast<uint32_t>((end_ - cursor_) / kLine), cursorBefore_, 1};
      cursor_ = end_;
      FileFree(rest);
    }
  }
  auto* chunk = new (fresh) TChunk{this, nullptr, chunks_, chunkBytes, 0};
  if (chunks_ != nullptr) chunks_->prev = chunk;
  chunks_ = chunk;
  current_ = chunk;
  cursor_ = Bytes(fresh) + kLine;
  end_ = Bytes(fresh) + chunkBytes;
  cursorBefore_ = 0;
  nextChunkBytes_ = std::min(kChunkBytes, chunkBytes * 2);
  return true;
}

void TCADRecordPool::Give(void* record) {
  TSlotHead* slot = HeadOf(record);
  TChunk* chunk = slot->chunk;
  if (chunk == nullptr) {
    std::free(slot);
    return;
  }
  --chunk->live;
  if (chunk->pool != nullptr) return chunk->pool->Keep(slot);
  // The pool has ended: the chunk only waits for its last record.
  if (chunk->live == 0) {
    std::free(chunk);
    return;
  }
  Contara::PoisonMemory(record, slot->lines * kLine - sizeof(TSlotHead));
}

void TCADRecordPool::Keep(TSlotHead* slot) {
  TChunk* chunk = slot->chunk;
  unsigned char* const slotsEnd = SlotsEnd(chunk);
  slot->isFree = 1;
  if (After(slot) != slotsEnd && SlotAt(After(slot))->isFree) {
    TSlotHead* next = SlotAt(After(slot));
    Unchain(next);
    slot->lines += next->lines;
  }
  if (slot->before != 0 && Before(slot)->isFree) {
    TSlotHead* previous = Before(slot);
    Unchain(previous);
    previous->lines += slot->lines;
    slot = previous;
  }
  if (chunk == current_ && After(slot) == cursor_) {
    // The room still to cut grows back over it; with no record left the chunk starts over.
    cursor_ = Bytes(slot);
    cursorBefore_ = slot->before;
    Contara::PoisonMemory(slot, slot->lines * kLine);
    return;
  }
  if (chunk->live == 0) return FreeChunk(chunk); // the slot is the whole chunk
  FileFree(slot);
}

void TCADRecordPool::FileFree(TSlotHead* slot) {
  if (After(slot) != SlotsEnd(slot->chunk)) SlotAt(After(slot))->before = slot->lines;
  Chain(slot);
  Contara::PoisonMemory(Bytes(slot) + kKeptBytes, slot->lines * kLine - kKeptBytes);
}

void TCADRecordPool::Chain(TSlotHead* slot) {
  const size_t chain = ChainOf(slot->lines);
  LinksOf(slot) = {nullptr, chains_[chain]};
  if (chains_[chain] != nullptr) LinksOf(chains_[chain]).prev = slot;
  chains_[chain] = slot;
  chained_ |= uint64_t{1} << chain;
}

void TCADRecordPool::Unchain(TSlotHead* slot) {
  const size_t chain = ChainOf(slot->lines);
  const TFreeLinks links = LinksOf(slot);
  (links.prev != nullptr ? LinksOf(links.prev).next : chains_[chain]) = links.next;
  if (links.next != nullptr) LinksOf(links.next).prev = links.prev;
  if (chains_[chain] == nullptr) chained_ &= ~(uint64_t{1} << chain);
}

size_t TCADRecordPool::HeldBytes() const {
  size_t held = 0;
  for (const TChunk* chunk = chunks_; chunk != nullptr; chunk = chunk->next) held += chunk->bytes;
  return held;
}

bool TCADRecordPool::SlotsAreSound() const {
  size_t freeSlots = 0;
  for (const TChunk* chunk = chunks_; chunk != nullptr; chunk = chunk->next) {
    if (chunk->pool != this || (chunk->prev == nullptr) != (chunk == chunks_)) return false;
    unsigned char* const end = SlotsEnd(chunk);
    size_t live = 0;
    uint32_t before = 0;
    bool lastFree = false;
    unsigned char* at = Bytes(const_cast<TChunk*>(chunk)) + kLine;
    for (; at < end; at = After(SlotAt(at))) {
      const TSlotHead* slot = SlotAt(at);
      if (slot->chunk != chunk || slot->lines == 0 || slot->before != before) return false;
      if (slot->isFree && lastFree) return false;
      (slot->isFree ? freeSlots : live) += 1;
      lastFree = slot->isFree;
      before = slot->lines;
    }
    if (at != end || live != chunk->live || (chunk == current_ && (lastFree || before != cursorBefore_))) return false;
  }
  size_t chained = 0;
  for (size_t chain = 0; chain <= kMaxLines; ++chain) {
    if (((chained_ >> chain) & 1) != (chains_[chain] != nullptr ? 1u : 0u)) return false;
    const TSlotHead* previous = nullptr;
    for (TSlotHead* slot = chains_[chain]; slot != nullptr; slot = LinksOf(slot).next, ++chained) {
      if (!slot->isFree || ChainOf(slot->lines) != chain || LinksOf(slot).prev != previous) return false;
      previous = slot;
    }
  }
  return chained == freeSlots;
}

unsigned char* TCADRecordPool::SlotsEnd(const TChunk* chunk) const {
  return chunk == current_ ? cursor_ : Bytes(const_cast<TChunk*>(chunk)) + chunk->bytes;
}

void TCADRecordPool::FreeChunk(TChunk* chunk) {
  (chunk->prev != nullptr ? chunk->prev->next : chunks_) = chunk->next;
  if (chunk->next != nullptr) chunk->next->prev = chunk->prev;
  if (chunk == current_) current_ = nullptr, cursor_ = end_ = nullptr;
  Contara::UnpoisonMemory(chunk, chunk->bytes);
  std::free(chunk);
}

} // namespace Planora
