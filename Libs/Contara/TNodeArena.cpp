#include "Contara/TNodeArena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

void TNodeArena::Adopt(TNodeArena& other) {
  if (other.blocks_ == nullptr) return;
  TBlock* last = other.blocks_;
  while (last->next != nullptr) last = last->next;
  // The other arena's current block goes behind this one's, whose free tail stays in use.
  last->next = blocks_;
  blocks_ = std::exchange(other.blocks_, nullptr);
  if (givenBack_ == nullptr) {
    givenBack_ = other.givenBack_;
  } else if (other.givenBack_ != nullptr) {
    void* tail = other.givenBack_;
    while (NextGivenBack(tail) != nullptr) tail = NextGivenBack(tail);
    SetNextGivenBack(tail, givenBack_);
    givenBack_ = other.givenBack_;
  }
  out_ += std::exchange(other.out_, 0);
  blockNodes_ += other.blockNodes_;
  if (cursor_ == nullptr) {
    cursor_ = other.cursor_;
    end_ = other.end_;
  }
  other.givenBack_ = nullptr;
  other.cursor_ = other.end_ = nullptr;
  other.blockNodes_ = 0;
}

bool TNodeArena::NewBlock(size_t bytes) {
  const size_t wanted = std::max(kFirstBlockNodes, blockNodes_ / 2);
  const size_t nodes = std::max<size_t>(1, std::min(wanted, kMaxBlockBytes / bytes));
  // Plain malloc: the list asks the allocation-failure hook once per node itself, so that a node's
  // allocation fails or succeeds as before, whichever block it falls in.
  auto* block = static_cast<TBlock*>(std::malloc(kHeaderBytes + nodes * bytes));
  if (block == nullptr) return false;
  block->next = blocks_;
  blocks_ = block;
  cursor_ = reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
  end_ = cursor_ + nodes * bytes;
  blockNodes_ += nodes;
  return true;
}

void TNodeArena::FreeBlocks() {
  while (blocks_ != nullptr) std::free(std::exchange(blocks_, blocks_->next));
  cursor_ = end_ = nullptr;
  givenBack_ = nullptr;
  out_ = 0;
  blockNodes_ = 0;
}

} // namespace Contara
