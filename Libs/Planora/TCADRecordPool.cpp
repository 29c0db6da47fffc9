#include "Planora/TCADRecordPool.h"

#include "Contara/MemoryPoison.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Planora {

struct TCADRecordPool::TChunk {
  std::atomic<size_t> holds; // the records cut from it that are out or on a chain, and its pool's
};

namespace {

// The 16 bytes before each record: its chunk (null for a heap block of its own) and its slot's lines.
struct TSlotHead {
  void* chunk;
  size_t lines;
};
static_assert(sizeof(TSlotHead) == 16);

TSlotHead* HeadOf(void* record) { return static_cast<TSlotHead*>(record) - 1; }

} // namespace

TCADRecordPool::~TCADRecordPool() {
  for (void*& chain : chains_) {
    while (chain != nullptr) {
      void* record = chain;
      Contara::UnpoisonMemory(record, sizeof(void*));
      std::memcpy(&chain, record, sizeof chain);
      Drop(static_cast<TChunk*>(HeadOf(record)->chunk));
    }
  }
  if (current_ != nullptr) Drop(current_);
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
    *head = {nullptr, slotBytes / kLine};
    return head + 1;
  }
  const size_t lines = (bytes + sizeof(TSlotHead) + kLine - 1) / kLine;
  if (void* record = chains_[lines]; record != nullptr) {
    Contara::UnpoisonMemory(record, lines * kLine - sizeof(TSlotHead));
    std::memcpy(&chains_[lines], record, sizeof(void*));
    return record;
  }
  const size_t slotBytes = lines * kLine;
  if (static_cast<size_t>(end_ - cursor_) < slotBytes && !NewChunk(slotBytes)) return nullptr;
  auto* head = reinterpret_cast<TSlotHead*>(cursor_);
  cursor_ += slotBytes;
  current_->holds.fetch_add(1, std::memory_order_relaxed);
  *head = {current_, lines};
  return head + 1;
}

void TCADRecordPool::Give(void* record) {
  TSlotHead* head = HeadOf(record);
  if (head->chunk == nullptr) {
    std::free(head);
    return;
  }
  const size_t lines = head->lines;
  std::memcpy(record, &chains_[lines], sizeof(void*));
  chains_[lines] = record;
  Contara::PoisonMemory(record, lines * kLine - sizeof(TSlotHead));
}

bool TCADRecordPool::NewChunk(size_t slotBytes) {
  const size_t chunkBytes = std::max(nextChunkBytes_, kLine + slotBytes);
  void* fresh = std::aligned_alloc(kLine, chunkBytes);
  if (fresh == nullptr) return false;
  if (current_ != nullptr) Drop(current_);
  current_ = new (fresh) TChunk{1};
  // The first slot begins on the line after the chunk's own.
  cursor_ = static_cast<unsigned char*>(fresh) + kLine;
  end_ = static_cast<unsigned char*>(fresh) + chunkBytes;
  nextChunkBytes_ = std::min(kChunkBytes, chunkBytes * 2);
  return true;
}

void TCADRecordPool::Drop(TChunk* chunk) {
  if (chunk->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  chunk->~TChunk();
  std::free(chunk);
}

} // namespace Planora
