// Where the standard creator's records live: cut in order from chunks of the C heap, so that records made
// one after another lie side by side (a walk over the drawing reads memory in order, with nothing else
// between them) and making one costs no heap call. Each record starts 16 bytes past a cache line, which
// puts the head's flags, selection links and layer in two lines and its box in one: what a select reads
// and writes of a record.
//
// A record given back is kept on a chain of its slot size and handed out again first, so a drawing that
// deletes and adds records does not grow. A chunk goes back to the heap once no pool cuts from it any
// more and none of its records is out or on a chain; a record may be given back to any pool (it joins
// that pool's chains), also after the pool that cut it has ended. A pool is used from one thread at a
// time, as its drawing is; only the chunks' holds may be dropped from several.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Planora {

class TCADRecordPool {
public:
  TCADRecordPool() = default;
  ~TCADRecordPool();
  TCADRecordPool(const TCADRecordPool&) = delete;
  TCADRecordPool& operator=(const TCADRecordPool&) = delete;

  // A block of `bytes` aligned for any record, 16 bytes past a cache line; null when the heap has no
  // memory. The bytes are not cleared.
  void* Take(size_t bytes);
  // Gives back a block of Take of any pool.
  void Give(void* record);

private:
  struct TChunk;
  static constexpr size_t kLine = 64;
  // Records longer than this many lines are heap blocks of their own.
  static constexpr size_t kMaxLines = 32;
  // Chunks grow from a few pages, so that a small drawing costs little, to this.
  static constexpr size_t kFirstChunkBytes = size_t{64} << 10;
  static constexpr size_t kChunkBytes = size_t{1} << 20;

  // One hold on `chunk` goes; the last frees it.
  static void Drop(TChunk* chunk);
  bool NewChunk(size_t slotBytes);

  void* chains_[kMaxLines + 1] = {}; // given-back records by slot lines, linked through their first word
  TChunk* current_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* end_ = nullptr;
  size_t nextChunkBytes_ = kFirstChunkBytes;
};

} // namespace Planora
