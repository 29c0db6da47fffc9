/*
 * Stores a display list's ops in a chain of blocks and walks them in order. A block's side store
 * grows by doubling and is addressed by offset, so the ops' stored offsets survive a move of the
 * buffer. The block functions turn list nodes into records, and the cursor builds on them to step
 * across block ends and over whole groups.
 */
#include "Vistara/DLOps.h"

#include "Contara/IRecList.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstdlib>
#include <cstring>

namespace Vistara {

using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Rounds up to a multiple of 8, so 13 gives 20 and then 16, while 16 stays 16. Offsets built from
// such sizes keep the doubles and pointers in side ops aligned.
constexpr uint32_t RoundTo8(std::size_t bytes) {
  return static_cast<uint32_t>((bytes + 7) & ~std::size_t{7});
}

// A block that takes side ops starts with room for a few texts or groups and doubles from there.
constexpr uint32_t kFirstSideCapacity = 256;

} // namespace

uint32_t SideBytes(uint8_t code) {
  switch (code) {
  case kOpBeginGroup: return RoundTo8(sizeof(DLBeginGroupOp));
  case kOpBeginHatch: return RoundTo8(sizeof(DLBeginHatchOp));
  case kOpHatchVertex: return RoundTo8(sizeof(DLHatchVertexOp));
  case kOpText: return RoundTo8(sizeof(DLTextOp));
  default: return 0;
  }
}

// -- Blocks -------------------------------------------------------------------------------------------------

int32_t DL_OPSBLOCK::ReserveSide(uint32_t bytes, uint32_t* offset) {
  if (sideCapacity - sideUsed < bytes) {
    // With 240 of 256 bytes used, a request for 40 doubles the capacity to 512.
    uint32_t capacity = sideCapacity == 0 ? kFirstSideCapacity : sideCapacity * 2;
    while (capacity - sideUsed < bytes) capacity *= 2;
    Toolra::TMakeAllocSafe guard;
    // The result is held apart from side until it is known to be good, so a failure leaves the
    // block as it was.
    void* grown = Toolra::ReallocNoThrow(side, capacity);
    if (grown == nullptr) return kOutOfMemory;
    side = static_cast<uint8_t*>(grown);
    sideCapacity = capacity;
  }
  *offset = sideUsed;
  // Zeroing leaves a new group's endBlock null, which marks it as open.
  std::memset(side + sideUsed, 0, bytes);
  sideUsed += bytes;
  return kOk;
}

void DL_OPSBLOCK::FreeSide() {
  std::free(side);
  side = nullptr;
  sideUsed = sideCapacity = 0;
}

// Returns count when only empty slots remain, which makes the cursor's Seek go on to the next
// block.
uint16_t DL_OPSBLOCK::SkipEmpty(uint16_t index) const {
  while (index < count && slots[index].code == kOpEmpty) ++index;
  return index;
}

DL_OPSBLOCK* BlockOf(Contara::IRecList* blocks, DLBlockHandle node) {
  void* record = nullptr;
  blocks->GetDataEx(node, &record);
  return static_cast<DL_OPSBLOCK*>(record);
}

DL_OPSBLOCK* FirstBlock(Contara::IRecList* blocks) {
  DLBlockHandle node = nullptr;
  blocks->GetFirst(&node);
  return node != nullptr ? BlockOf(blocks, node) : nullptr;
}

DL_OPSBLOCK* NextBlock(Contara::IRecList* blocks, const DL_OPSBLOCK* block) {
  DLBlockHandle node = nullptr;
  blocks->GetNext(block->node, &node);
  return node != nullptr ? BlockOf(blocks, node) : nullptr;
}

DL_OPSBLOCK* CheckedBeginGroupBlock(Contara::IRecList* blocks, DLBlockHandle node, uint32_t index) {
  // A handle is compared with the live nodes before it is followed: a stale one names freed memory.
  uint32_t position = 0;
  if (node == nullptr || blocks->GetNodeIndex(node, &position) != kOk) return nullptr;
  DL_OPSBLOCK* block = BlockOf(blocks, node);
  if (index >= block->count || block->slots[index].code != kOpBeginGroup) return nullptr;
  return block;
}

// -- Walks --------------------------------------------------------------------------------------------------

TDLCursor::TDLCursor(Contara::IRecList* blocks) : blocks_(blocks) { Seek(FirstBlock(blocks), 0); }

void TDLCursor::JumpOverGroup() {
  const DLBeginGroupOp& group = block_->BeginGroup(static_cast<uint16_t>(index_));
  if (group.endBlock == nullptr || group.endIndex == kNoOpIndex) {
    block_ = nullptr;
    return;
  }
  DL_OPSBLOCK* end = group.endBlock == block_->node ? block_ : BlockOf(blocks_, group.endBlock);
  // An end op in slot 255 gives 256, which Seek turns into slot 0 of the next block.
  Seek(end, uint32_t{group.endIndex} + 1);
}

void TDLCursor::Seek(DL_OPSBLOCK* block, uint32_t index) {
  // A loop, because a following block may have a count of 0 and must be passed too.
  while (block != nullptr && index >= block->count) {
    block = NextBlock(blocks_, block);
    index = 0;
  }
  block_ = block;
  index_ = index;
}

} // namespace Vistara
