// How a list keeps its ops: a Contara record list of DL_OPSBLOCKs, each with 256 op slots of 16
// bytes. An op fills one slot; the fields of the four op kinds that do not fit (begin group, begin
// hatch, hatch vertex, text) go to the block's side store, the slot keeping their offset there. Ops
// are appended only; a deleted op becomes an empty slot (code 0) that is never reused, and its side
// bytes stay until the block goes.
//
// A block's record stays at one address while it is in the list, so slot pointers stay valid; the
// side store may move when it grows, so side fields are reached through the block each time.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Vistara/VistaraRecords.h"

namespace Contara {
class IRecList;
}
namespace Stripel {
struct HatchID_Dummy;
}

namespace Vistara {

// -- Op codes -----------------------------------------------------------------------------------------------
inline constexpr uint8_t kOpEmpty = 0;
inline constexpr uint8_t kOpReserved = 1; // never recorded; passed over
inline constexpr uint8_t kOpPenColor = 2;
inline constexpr uint8_t kOpPenWidth = 3;
inline constexpr uint8_t kOpPenStyle = 4;
inline constexpr uint8_t kOpMoveTo = 5;
inline constexpr uint8_t kOpBeginGroup = 6;
inline constexpr uint8_t kOpEndGroup = 7;
inline constexpr uint8_t kOpBeginHatch = 8;
inline constexpr uint8_t kOpHatchVertex = 9;
inline constexpr uint8_t kOpEndHatch = 10;
inline constexpr uint8_t kOpText = 11;

inline constexpr uint16_t kOpsPerBlock = 256;
inline constexpr uint16_t kNoOpIndex = 65535;

// The box no point lies in: any point widens it.
inline constexpr Fundal::T_IRECT2D kEmptyBox = {2147483647, 2147483647, -2147483647, -2147483647};

// -- Slot ops -----------------------------------------------------------------------------------------------
struct DLPenOp { // kOpPenColor, kOpPenWidth (the value read as signed), kOpPenStyle
  uint8_t code;
  uint32_t value;
};
struct DLMoveToOp {
  uint8_t code;
  uint8_t penDown; // bit 0: draw from the previous point
  int32_t x;
  int32_t y;
};
struct DLEndGroupOp {
  uint8_t code;
  uint16_t beginIndex;
  DLBlockHandle beginBlock;
};
struct DLSideOp { // the ops whose fields live in the side store
  uint8_t code;
  uint32_t offset;
};
union DLOpSlot {
  uint8_t code; // every member begins with it
  DLPenOp pen;
  DLMoveToOp moveTo;
  DLEndGroupOp endGroup;
  DLSideOp side;
};
static_assert(sizeof(DLOpSlot) == 16);

// -- Side-store ops -----------------------------------------------------------------------------------------
struct DLBeginGroupOp {
  TVistaraGroupAppRefs refs;
  Fundal::T_IRECT2D box;
  DLBlockHandle endBlock; // null while the group is open
  uint16_t endIndex;      // kNoOpIndex while the group is open
  uint8_t flags;          // kDLGroup...
};
struct DLBeginHatchOp {
  Stripel::HatchID_Dummy* pattern;
  double angle;
  double scale;
  Fundal::T_IRECT2D box; // of the hatch's vertices
  uint32_t fillMode;
};
struct DLHatchVertexOp {
  uint32_t path;
  uint16_t value1;
  uint16_t value2;
  int32_t x;
  int32_t y;
};
struct DLTextOp {
  int32_t x; // the second point
  int32_t y;
  char text[kDLTextBytes]; // not terminated when full
  DLFontDef font;
};

// Bytes an op of `code` takes in the side store; 0 for the ops that fit their slot.
uint32_t SideBytes(uint8_t code);

// -- Blocks -------------------------------------------------------------------------------------------------
struct DL_OPSBLOCK {
  DLBlockHandle node; // this block's own node, so that an op can name its block
  uint16_t count;     // slots used, empty ones included
  uint32_t sideUsed;
  uint32_t sideCapacity;
  uint8_t* side; // malloc'ed; freed with the block
  DLOpSlot slots[kOpsPerBlock];

  template <class Op>
  Op& Side(uint16_t index) {
    return *reinterpret_cast<Op*>(side + slots[index].side.offset);
  }
  DLBeginGroupOp& BeginGroup(uint16_t index) { return Side<DLBeginGroupOp>(index); }

  // Reserves `bytes` (a multiple of 8) of zeroed side store, growing it when needed; *offset the
  // offset. kOutOfMemory with nothing changed.
  int32_t ReserveSide(uint32_t bytes, uint32_t* offset);
  // Frees the side store (the block is being dropped).
  void FreeSide();
  // The index of the first used slot from `index` on, or `count` when none.
  uint16_t SkipEmpty(uint16_t index) const;
  // True when no slot holds an op.
  bool HoldsNoOp() const { return SkipEmpty(0) == count; }
};

// The location of one op (`slot` null and `index` kNoOpIndex when none).
struct DL_OP_REC_INFO {
  DL_OPSBLOCK* block;
  uint16_t index;
  DLOpSlot* slot;
};

// The record of the block whose node is `node`.
DL_OPSBLOCK* BlockOf(Contara::IRecList* blocks, DLBlockHandle node);
// The first and the next block, or null.
DL_OPSBLOCK* FirstBlock(Contara::IRecList* blocks);
DL_OPSBLOCK* NextBlock(Contara::IRecList* blocks, const DL_OPSBLOCK* block);
// The begin-group op a non-null `node` and `index` name, when `node` is a block of `blocks`, the index
// lies below its count and the slot holds a begin op; else null.
DL_OPSBLOCK* CheckedBeginGroupBlock(Contara::IRecList* blocks, DLBlockHandle node, uint32_t index);

// -- Walks --------------------------------------------------------------------------------------------------
// A position in a walk over a list's slots in order, block after block. At the end `block` is null.
class TDLCursor {
public:
  explicit TDLCursor(Contara::IRecList* blocks);
  // At slot `index` of `block`, one of `blocks`.
  TDLCursor(Contara::IRecList* blocks, DL_OPSBLOCK* block, uint16_t index) : blocks_(blocks) { Seek(block, index); }

  bool AtEnd() const { return block_ == nullptr; }
  DL_OPSBLOCK& Block() const { return *block_; }
  uint16_t Index() const { return index_; }
  DLOpSlot& Slot() const { return block_->slots[index_]; }

  void Next() {
    if (++index_ >= block_->count) Seek(block_, index_);
  }
  // Passes the run of empty slots that begins here, up to the end of this block.
  void SkipEmptyRun() { Seek(block_, block_->SkipEmpty(index_)); }
  // From the begin-group op here to the slot after its end op; a group left open runs to the end of
  // the list, so the walk ends.
  void JumpOverGroup();

private:
  // Moves to `index` of `block`, or on to the first slot of the following blocks when it lies past
  // the last slot used.
  void Seek(DL_OPSBLOCK* block, uint32_t index);

  Contara::IRecList* blocks_;
  DL_OPSBLOCK* block_ = nullptr;
  uint32_t index_ = 0;
};

} // namespace Vistara
