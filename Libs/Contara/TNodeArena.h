// The memory of one list's nodes: blocks owned by the list, cut into nodes in the order they are asked
// for, so that a list built by appends lies in memory in its own order (a walk reads ahead instead of
// chasing scattered heap blocks) and an append costs no heap call. Nodes given back are kept on a chain
// and handed out again first; once no node is out, every block goes back to the heap.
//
// A node stays valid while the arena that cut it lives (or the arena that adopted its blocks), also
// when its list has unlinked it and handed it to a caller.
#pragma once

#include <cstddef>

namespace Contara {

class TNodeArena {
public:
  // Node sizes are rounded up to this, so that a record after the links is aligned as the heap would.
  static constexpr size_t kNodeAlign = alignof(std::max_align_t);

  TNodeArena() = default;
  ~TNodeArena() { FreeBlocks(); }
  TNodeArena(const TNodeArena&) = delete;
  TNodeArena& operator=(const TNodeArena&) = delete;

  // A node of `bytes` (a multiple of kNodeAlign, the same for every node on the given-back chain):
  // a given-back one first, else the next one of the current block, else one of a new block; null
  // when the heap has no block to give. The bytes are not cleared.
  void* Take(size_t bytes);
  // Keeps `node` for a later Take; the last node out frees every block.
  void Give(void* node);
  // Forgets the given-back nodes, as Take must then hand out nodes of another size. Their memory comes
  // back with the blocks.
  void DropGivenBack() { givenBack_ = nullptr; }
  // Takes over every block of `other`, with its nodes out and given back; `other` is left empty.
  void Adopt(TNodeArena& other);

private:
  struct TBlock {
    TBlock* next;
  };
  static constexpr size_t kHeaderBytes = (sizeof(TBlock) + kNodeAlign - 1) / kNodeAlign * kNodeAlign;
  // A list's first blocks hold a few nodes and each further one half as many as all before it, up to a
  // cap: short lists (most vertex lists) leave few nodes unused and long ones make few heap calls.
  static constexpr size_t kFirstBlockNodes = 4;
  static constexpr size_t kMaxBlockBytes = size_t{64} << 10;

  bool NewBlock(size_t bytes);
  void FreeBlocks();

  TBlock* blocks_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* end_ = nullptr;
  void* givenBack_ = nullptr;
  size_t out_ = 0;
  size_t blockNodes_ = 0;  // nodes of all blocks cut since the arena was last empty
};

} // namespace Contara
