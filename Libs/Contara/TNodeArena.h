// The memory of one list's nodes: blocks owned by the list, cut into nodes in the order they are asked
// for, so that a list built by appends lies in memory in its own order (a walk reads ahead instead of
// chasing scattered heap blocks) and an append costs no heap call. Nodes given back are kept on a chain
// and handed out again first; once no node is out, every block goes back to the heap.
//
// A node stays valid while the arena that cut it lives (or the arena that adopted its blocks), also
// when its list has unlinked it and handed it to a caller. When another arena adopts the blocks while
// some of their nodes are still out with such a caller, both hold the blocks: they go back to the heap
// with the last of the two.
#pragma once

#include <cstddef>

namespace Contara {

// Memory that many lists cut their objects and reserved node blocks from, when a loader fills many
// short lists at once (the vertex lists of a drawing): chunks of whole huge pages, cut in order, so that
// the lists cost no heap call and few page faults. A chunk goes back to the heap once the region has
// moved past it (or ended) and the last block cut from it is given back, so blocks may outlive the
// region; until then a chunk is kept whole, however few of its blocks are left.
class TNodeRegion {
public:
  TNodeRegion() = default;
  ~TNodeRegion();
  TNodeRegion(const TNodeRegion&) = delete;
  TNodeRegion& operator=(const TNodeRegion&) = delete;

  // A block of `bytes`, aligned as the heap would; null when `bytes` is more than a quarter of the
  // largest chunk or the heap has no fresh chunk. The bytes are not cleared.
  void* Take(size_t bytes);
  // Gives back a block of Take (of any region, also one that has ended).
  static void Give(void* block);
  // The region is about to be asked for about `bytes` in all: its next chunk is taken that large (up
  // to the largest chunk), so that a large load starts on huge pages instead of growing up to them.
  void Expect(size_t bytes);

private:
  struct TChunk;
  // Chunks grow from a few pages, so that a region for a small load costs little, to this.
  static constexpr size_t kFirstChunkBytes = size_t{64} << 10;
  static constexpr size_t kChunkBytes = size_t{8} << 20;

  // One hold on `chunk` goes; the last frees it.
  static void Drop(TChunk* chunk);

  TChunk* current_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* end_ = nullptr;
  size_t nextChunkBytes_ = kFirstChunkBytes;
};

class TNodeArena {
public:
  // Node sizes are rounded up to this, so that a record after the links is aligned as the heap would.
  static constexpr size_t kNodeAlign = alignof(std::max_align_t);

  TNodeArena() = default;
  ~TNodeArena();
  TNodeArena(const TNodeArena&) = delete;
  TNodeArena& operator=(const TNodeArena&) = delete;

  // A node of `bytes` (a multiple of kNodeAlign, the same for every node on the given-back chain):
  // a given-back one first, else the next one of the current block, else one of a new block; null
  // when the heap has no block to give. The bytes are not cleared.
  void* Take(size_t bytes);
  // Room for `nodes` more nodes of `bytes` in the current block: a new block of just that many when the
  // current one has less left, so that a list whose length is known lies in one block; cut from
  // `region` when one is given and it has room, else from the heap. False when neither has such a
  // block (nothing changed; Take then cuts blocks as usual). Heap blocks of many huge pages are advised
  // to the kernel as such: a loaded list of 10^5 records then costs a few dozen page faults instead of
  // tens of thousands.
  bool Reserve(size_t nodes, size_t bytes, TNodeRegion* region = nullptr);
  // Keeps `node` for a later Take; the last node out frees every block.
  void Give(void* node);
  // Forgets the given-back nodes, as Take must then hand out nodes of another size. Their memory comes
  // back with the blocks.
  void DropGivenBack() { givenBack_ = nullptr; }
  // Nodes handed out and not given back.
  size_t Out() const { return out_; }
  // Takes over every block of `other`, with its nodes out and given back; `other` is left empty. `kept`
  // of the nodes out stay with `other` (its list unlinked them): then `other` keeps a hold on the blocks
  // too. False (nothing changed) when the allocation hook or the heap refuses the record of that hold.
  bool Adopt(TNodeArena& other, size_t kept);

private:
  struct TBlock {
    TBlock* next;
    bool inRegion;  // cut from a region, else a heap block of its own
  };
  // Blocks two arenas hold: those an arena gave up to another while nodes of them were still out with
  // its own callers, with what that arena held then. Each is on one adopter's chain (through `next`)
  // and is the `kept_` of the arena (or share) that gave it up.
  struct TShare {
    size_t holds;
    TShare* next;
    TBlock* blocks;
    TShare* adopted;
    TShare* kept;
  };
  static constexpr size_t kHeaderBytes = (sizeof(TBlock) + kNodeAlign - 1) / kNodeAlign * kNodeAlign;
  // A list's first blocks hold a few nodes and each further one half as many as all before it, up to a
  // cap: short lists (most vertex lists) leave few nodes unused and long ones make few heap calls.
  static constexpr size_t kFirstBlockNodes = 4;
  static constexpr size_t kMaxBlockBytes = size_t{64} << 10;

  bool NewBlock(size_t bytes);
  // Links a new block of `nodes` nodes of `bytes` in front and cuts from it; false when the heap has none.
  bool AddBlock(size_t nodes, size_t bytes, TNodeRegion* region = nullptr);
  // Frees the blocks and drops the holds taken for nodes adopted; what `kept_` holds stays.
  void FreeBlocks();
  static void FreeChain(TBlock* block);
  // Drops one hold on each share of `chain` (linked through `next`) and on `single`; a share whose last
  // hold goes frees its blocks and drops its own holds.
  static void DropShares(TShare* chain, TShare* single);

  TBlock* blocks_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* end_ = nullptr;
  void* givenBack_ = nullptr;
  size_t out_ = 0;
  size_t blockNodes_ = 0;  // nodes of all blocks cut since the arena was last empty
  TShare* adopted_ = nullptr;  // held for nodes taken over from other arenas
  TShare* kept_ = nullptr;     // held for nodes of blocks given up to another arena
};

} // namespace Contara
