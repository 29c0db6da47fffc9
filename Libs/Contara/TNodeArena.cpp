#include "Contara/TNodeArena.h"

#include "Contara/HugePages.h"
#include "Fundal/AllocFailure.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Contara {

namespace {
// Given-back nodes are chained through their first bytes.
void* NextGivenBack(const void* node) {
  void* next = nullptr;
  std::memcpy(&next, node, sizeof next);
  return next;
}
void SetNextGivenBack(void* node, void* next) { std::memcpy(node, &next, sizeof next); }

// Puts the chain `from` (not null) in front of `into`, linked through `next`, and leaves `from` empty.
template <class T>
void TakeChain(T*& into, T*& from) {
  T* last = from;
  while (last->next != nullptr) last = last->next;
  last->next = into;
  into = std::exchange(from, nullptr);
}
} // namespace

void* TNodeArena::Take(size_t bytes) {
  void* node = nullptr;
  if (givenBack_ != nullptr) {
    node = givenBack_;
    givenBack_ = NextGivenBack(node);
  } else {
    if (static_cast<size_t>(end_ - cursor_) < bytes && !NewBlock(bytes)) return nullptr;
    node = cursor_;
    cursor_ += bytes;
  }
  ++out_;
  return node;
}

void TNodeArena::Give(void* node) {
  if (--out_ == 0) {
    FreeBlocks();
    return;
  }
  SetNextGivenBack(node, givenBack_);
  givenBack_ = node;
}

TNodeArena::~TNodeArena() {
  FreeBlocks();
  DropShares(nullptr, std::exchange(kept_, nullptr));
}

bool TNodeArena::Adopt(TNodeArena& other, size_t kept) {
  if (other.blocks_ == nullptr && other.adopted_ == nullptr) return true;
  if (kept != 0) {
    // The other arena's callers still use some of its nodes: it keeps a hold on all it has now.
    auto* share = Fundal::AllocationShouldFail() ? nullptr : static_cast<TShare*>(std::malloc(sizeof(TShare)));
    if (share == nullptr) return false;
    *share = {2, adopted_, std::exchange(other.blocks_, nullptr), std::exchange(other.adopted_, nullptr),
              other.kept_};
    adopted_ = share;
    other.kept_ = share;
  } else {
    // The other arena's current block goes behind this one's, whose free tail stays in use.
    if (other.blocks_ != nullptr) TakeChain(blocks_, other.blocks_);
    if (other.adopted_ != nullptr) TakeChain(adopted_, other.adopted_);
  }
  if (givenBack_ == nullptr) {
    givenBack_ = other.givenBack_;
  } else if (other.givenBack_ != nullptr) {
    void* tail = other.givenBack_;
    while (NextGivenBack(tail) != nullptr) tail = NextGivenBack(tail);
    SetNextGivenBack(tail, givenBack_);
    givenBack_ = other.givenBack_;
  }
  out_ += std::exchange(other.out_, 0) - kept;
  blockNodes_ += other.blockNodes_;
  if (cursor_ == nullptr) {
    cursor_ = other.cursor_;
    end_ = other.end_;
  }
  other.givenBack_ = nullptr;
  other.cursor_ = other.end_ = nullptr;
  other.blockNodes_ = 0;
  return true;
}

void TNodeArena::DropShares(TShare* chain, TShare* single) {
  TShare* freed = nullptr;  // shares without holds, linked through `next`, which no chain uses any more
  const auto drop = [&](TShare* share) {
    if (--share->holds == 0) share->next = std::exchange(freed, share);
  };
  const auto dropChain = [&](TShare* share) {
    while (share != nullptr) drop(std::exchange(share, share->next));
  };
  dropChain(chain);
  if (single != nullptr) drop(single);
  while (freed != nullptr) {
    TShare* share = std::exchange(freed, freed->next);
    FreeChain(share->blocks);
    dropChain(share->adopted);
    if (share->kept != nullptr) drop(share->kept);
    std::free(share);
  }
}

// A chunk counts its blocks still out, plus one while it is the region's current chunk. Each block
// is preceded by its chunk's address.
struct TNodeRegion::TChunk {
  std::atomic<size_t> holds;
};

namespace {
constexpr size_t RoundToNode(size_t bytes) {
  return (bytes + TNodeArena::kNodeAlign - 1) / TNodeArena::kNodeAlign * TNodeArena::kNodeAlign;
}
constexpr size_t kRegionPrefixBytes = RoundToNode(sizeof(void*));
} // namespace

TNodeRegion::~TNodeRegion() {
  if (current_ != nullptr) Drop(current_);
}

void* TNodeRegion::Take(size_t bytes) {
  if (bytes > kChunkBytes / 4) return nullptr;
  bytes = kRegionPrefixBytes + RoundToNode(bytes);
  if (current_ == nullptr || static_cast<size_t>(end_ - cursor_) < bytes) {
    size_t chunkBytes = nextChunkBytes_;
    while (chunkBytes - RoundToNode(sizeof(TChunk)) < bytes) chunkBytes *= 2;
    void* fresh = AllocHugePageBlock(chunkBytes);
    if (fresh == nullptr) return nullptr;
    if (current_ != nullptr) Drop(current_);
    current_ = new (fresh) TChunk{1};
    cursor_ = static_cast<unsigned char*>(fresh) + RoundToNode(sizeof(TChunk));
    end_ = static_cast<unsigned char*>(fresh) + chunkBytes;
    nextChunkBytes_ = std::min(kChunkBytes, chunkBytes * 2);
  }
  unsigned char* block = cursor_;
  cursor_ += bytes;
  current_->holds.fetch_add(1, std::memory_order_relaxed);
  std::memcpy(block, &current_, sizeof current_);
  return block + kRegionPrefixBytes;
}

void TNodeRegion::Expect(size_t bytes) {
  nextChunkBytes_ = std::max(nextChunkBytes_, std::bit_ceil(std::min(bytes, kChunkBytes)));
}

void TNodeRegion::Give(void* block) {
  TChunk* chunk = nullptr;
  std::memcpy(&chunk, static_cast<unsigned char*>(block) - kRegionPrefixBytes, sizeof chunk);
  Drop(chunk);
}

void TNodeRegion::Drop(TChunk* chunk) {
  if (chunk->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  chunk->~TChunk();
  std::free(chunk);
}

bool TNodeArena::Reserve(size_t nodes, size_t bytes, TNodeRegion* region) {
  if (nodes == 0 || static_cast<size_t>(end_ - cursor_) / bytes >= nodes) return true;
  if (nodes > (SIZE_MAX - kHeaderBytes) / bytes) return false;
  return (region != nullptr && AddBlock(nodes, bytes, region)) || AddBlock(nodes, bytes);
}

bool TNodeArena::NewBlock(size_t bytes) {
  const size_t wanted = std::max(kFirstBlockNodes, blockNodes_ / 2);
  return AddBlock(std::max<size_t>(1, std::min(wanted, kMaxBlockBytes / bytes)), bytes);
}

bool TNodeArena::AddBlock(size_t nodes, size_t bytes, TNodeRegion* region) {
  // The heap directly, not through the allocation-failure hook: the list asks the hook once per node
  // itself, so that a node's allocation fails or succeeds as before, whichever block it falls in.
  const size_t blockBytes = kHeaderBytes + nodes * bytes;
  auto* block = static_cast<TBlock*>(region != nullptr ? region->Take(blockBytes) : AllocHugePageBlock(blockBytes));
  if (block == nullptr) return false;
  block->inRegion = region != nullptr;
  block->next = blocks_;
  blocks_ = block;
  cursor_ = reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
  end_ = cursor_ + nodes * bytes;
  blockNodes_ += nodes;
  return true;
}

void TNodeArena::FreeChain(TBlock* block) {
  while (block != nullptr) {
    TBlock* next = block->next;
    if (block->inRegion)
      TNodeRegion::Give(block);
    else
      std::free(block);
    block = next;
  }
}

void TNodeArena::FreeBlocks() {
  FreeChain(std::exchange(blocks_, nullptr));
  DropShares(std::exchange(adopted_, nullptr), nullptr);
  cursor_ = end_ = nullptr;
  givenBack_ = nullptr;
  out_ = 0;
  blockNodes_ = 0;
}

} // namespace Contara
