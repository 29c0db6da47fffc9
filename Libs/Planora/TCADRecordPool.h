// Where the standard creator's records live: cut in order from chunks of the C heap, so that records made
// one after another lie side by side (a walk over the drawing reads memory in order, with nothing else
// between them) and making one costs no heap call. Each record starts 16 bytes past a cache line, which
// puts the head's flags, selection links and layer in two lines and its box in one: what a select reads
// and writes of a record.
//
// A record given back goes back to the chunk it was cut from and joins the free slots beside it, so that
// the room serves a record of any size later. A chunk whose records have all come back goes back to the
// heap at once (the chunk being cut from starts over instead): a cleared drawing keeps nothing, and what
// a drawing keeps is the free room of chunks that still hold one of its records. Records cannot move
// (callers hold them), so that room cannot be given back before them; it is handed out first, by the
// best fitting free slot, before a chunk is cut further. A record outlives its pool: once the pool has
// ended, its chunks go back to the heap with their last record. A pool and the pools whose records it
// gives back are used from one thread at a time, as their drawings are.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Planora {

struct TCADRecordSlot; // the head of a record's slot

class TCADRecordPool {
public:
  TCADRecordPool() = default;
  ~TCADRecordPool();
  TCADRecordPool(const TCADRecordPool&) = delete;
  TCADRecordPool& operator=(const TCADRecordPool&) = delete;

  // A block of `bytes` aligned for any record, 16 bytes past a cache line; null when the heap has no
  // memory. The bytes are not cleared.
  void* Take(size_t bytes);
  // Gives back a block of Take, of this pool or any other (it goes back to the pool that cut it).
  static void Give(void* record);
  // The bytes of the chunks this pool holds from the heap.
  size_t HeldBytes() const;
  // For tests: each chunk's slots follow one another up to its end (the cursor for the one being cut),
  // each knowing the lines of the one before; no free slot lies beside another or before the cursor;
  // each chunk counts its records out; the chains hold exactly the free slots, each by its lines.
  bool SlotsAreSound() const;

private:
  friend struct TCADRecordSlot;
  struct TChunk;
  using TSlotHead = TCADRecordSlot;
  static constexpr size_t kLine = 64;
  // Records longer than this many lines are heap blocks of their own; free slots are kept by their
  // lines up to it, longer ones (joined from several) together.
  static constexpr size_t kMaxLines = 32;
  // Chunks grow from a few pages, so that a small drawing costs little, to this.
  static constexpr size_t kFirstChunkBytes = size_t{64} << 10;
  static constexpr size_t kChunkBytes = size_t{1} << 20;

  // The free slot of at least `lines` that fits best, split to `lines`; null when there is none.
  TSlotHead* TakeFree(size_t lines);
  TSlotHead* Cut(size_t lines);
  bool NewChunk(size_t slotBytes);
  // Frees `slot` (its record given back), joined with its free neighbours; a chunk left without records
  // goes back to the heap, or is cut anew from its start when it is the current one.
  void Keep(TSlotHead* slot);
  // Files a free slot on its chain: the slot after it learns its lines, and all but its head and links
  // is poisoned.
  void FileFree(TSlotHead* slot);
  void Chain(TSlotHead* slot);
  void Unchain(TSlotHead* slot);
  void FreeChunk(TChunk* chunk);
  // Where the slots of `chunk` end: its end, or the cursor while it is the one being cut.
  unsigned char* SlotsEnd(const TChunk* chunk) const;
  static size_t ChainOf(size_t lines) { return lines <= kMaxLines ? lines : 0; }

  TSlotHead* chains_[kMaxLines + 1] = {}; // free slots by lines; [0] those above kMaxLines
  uint64_t chained_ = 0;                   // bit i: chains_[i] is not empty
  TChunk* chunks_ = nullptr;               // every chunk with a record out, and the current one
  TChunk* current_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* end_ = nullptr;
  uint32_t cursorBefore_ = 0; // the lines of the slot just before the cursor (0: none)
  size_t nextChunkBytes_ = kFirstChunkBytes;
};

} // namespace Planora
