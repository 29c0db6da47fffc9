// Arithmetic on an implicit, complete quadtree whose nodes are numbers laid out level by level: the
// root is 0 and the children of n are 4n + 1 ... 4n + 4, the quadrant of each alternating with the
// parity of the parent's level. It answers levels, children, fathers, cell coordinates (column x to
// the right, row y downwards), where on its level's grid a cell lies, and neighbours found in constant
// time through per-level tables of number differences; every neighbour step wraps around the grid.
// The node array of SetTreeDepth belongs to the caller's data: the tree neither initialises nor
// interprets nor frees what its slots hold. Arithmetic operations accept any node number.
#pragma once

#include <cstdint>

#include "Fundal/IStdDataInterface.h"

namespace Contara {

// A cell of one level's grid; operations taking a pointer to it update it in place.
struct TQuadTreeCoords {
  uint32_t x;
  uint32_t y;
};

inline constexpr uint32_t kQuadTreeMaxLevel = 14;

// Neighbour directions: same level, then the four diagonal cells one level finer (beyond the corners
// of the node's children).
enum TQuadTreeDirection : uint32_t {
  kQuadAbove = 2,
  kQuadBelow = 3,
  kQuadLeft = 4,
  kQuadRight = 5,
  kQuadAboveLeft = 6,
  kQuadAboveRight = 7,
  kQuadBelowRight = 8,
  kQuadBelowLeft = 9,
  kQuadFinerAboveLeft = 10,  // (2x - 1, 2y - 1) one level finer
  kQuadFinerAboveRight = 11, // (2x + 2, 2y - 1)
  kQuadFinerBelowRight = 12, // (2x + 2, 2y + 2)
  kQuadFinerBelowLeft = 13,  // (2x - 1, 2y + 2)
};

// Where a cell lies on its grid.
enum TQuadTreeLocation : uint32_t {
  kQuadInside = 0,
  kQuadTopEdge = 1,
  kQuadBottomEdge = 2,
  kQuadLeftEdge = 3,
  kQuadRightEdge = 4,
  kQuadTopRightCorner = 5,
  kQuadTopLeftCorner = 6,
  kQuadBottomRightCorner = 7,
  kQuadBottomLeftCorner = 8,
  kQuadSingleCell = 9,
};

// Every operation answers kInvalidArg for a null pointer it needs.
class IQuadTree : public virtual Fundal::IStdDataInterface {
public:
  // -- The tree ---------------------------------------------------------------
  // Frees the node array and all tables; depth and node count 0; kOk.
  virtual int32_t Clear() = 0;
  virtual int32_t GetTreeDepth(uint32_t* out) = 0;
  // An empty tree of levels 0 ... depth - 1 with (4^depth - 1) / 3 uninitialised node slots.
  // kInvalidArg for depth 0 or above 14; kOutOfMemory leaves the tree cleared.
  virtual int32_t SetTreeDepth(uint32_t depth) = 0;
  // *out = the node's slot; kInvalidArg with *out null (when given) for a node not below the count.
  virtual int32_t GetNode(uint32_t node, void** out) = 0;
  // The node array, null before SetTreeDepth.
  virtual int32_t GetHeadNodes(void*** out) = 0;
  virtual int32_t TreeDepth(uint32_t* out) = 0;
  virtual int32_t TreeSize(uint32_t* out) = 0;

  // -- Levels, children and fathers ---------------------------------------------
  virtual int32_t NodeLevel(uint32_t node, uint32_t* level) = 0;
  virtual int32_t GetTLChildNodeCoords(TQuadTreeCoords* coords) = 0; // (2x, 2y)
  virtual int32_t GetTRChildNodeCoords(TQuadTreeCoords* coords) = 0; // (2x + 1, 2y)
  virtual int32_t GetBLChildNodeCoords(TQuadTreeCoords* coords) = 0; // (2x, 2y + 1)
  virtual int32_t GetBRChildNodeCoords(TQuadTreeCoords* coords) = 0; // (2x + 1, 2y + 1)
  virtual int32_t GetFatherNodeCoords(TQuadTreeCoords* coords) = 0; // (x / 2, y / 2)
  // The child's number; the 2 forms take the node's level and add 1 to it.
  virtual int32_t GetTLChildNode(uint32_t node, uint32_t* child) = 0;
  virtual int32_t GetTLChildNode2(uint32_t node, uint32_t* level, uint32_t* child) = 0;
  virtual int32_t GetTRChildNode(uint32_t node, uint32_t* child) = 0;
  virtual int32_t GetTRChildNode2(uint32_t node, uint32_t* level, uint32_t* child) = 0;
  virtual int32_t GetBLChildNode(uint32_t node, uint32_t* child) = 0;
  virtual int32_t GetBLChildNode2(uint32_t node, uint32_t* level, uint32_t* child) = 0;
  virtual int32_t GetBRChildNode(uint32_t node, uint32_t* child) = 0;
  virtual int32_t GetBRChildNode2(uint32_t node, uint32_t* level, uint32_t* child) = 0;
  // (node - 1) / 4, the root's father is 0; the 2 form subtracts 1 from the level (0 wraps).
  virtual int32_t GetFatherNode(uint32_t node, uint32_t* father) = 0;
  virtual int32_t GetFatherNode2(uint32_t node, uint32_t* level, uint32_t* father) = 0;

  // -- Cells --------------------------------------------------------------------
  // The location of the node's cell on its level's grid.
  virtual int32_t NodeLocation(uint32_t node, uint32_t* location) = 0;
  // The location of (x, y) on a grid whose largest coordinate is max (kQuadSingleCell for max 0);
  // kFailed with *location unchanged for a cell outside the grid.
  virtual int32_t NodeLocationCoords(uint32_t x, uint32_t y, uint32_t max, uint32_t* location) = 0;
  virtual int32_t GetNodeCoordinates(uint32_t node, TQuadTreeCoords* coords, uint32_t* level) = 0;

  // -- Neighbours -------------------------------------------------------------
  // GetNextNode from the node's own cell and level.
  virtual int32_t GetNeighbor(uint32_t node, uint32_t direction, uint32_t* out) = 0;
  // *out = the neighbour of `node` (at `coords` on `level`) in `direction`, wrapping around the grid;
  // coords stay. A direction outside 2 ... 13: *out 0, kFailed. kFailed at level 0 and before
  // SetTreeDepth; kInvalidArg above level 14 (13 for the finer directions) and for a cell outside the
  // level's grid; kOutOfMemory when a level's tables cannot be made.
  virtual int32_t GetNextNode(uint32_t node, uint32_t direction, uint32_t level, const TQuadTreeCoords* coords,
                              uint32_t* out) = 0;
  // As GetNextNode, and moves coords to the neighbour's cell (the finer directions also add 1 to
  // level). A direction outside 2 ... 13: *out 0, kFailed, nothing else changes.
  virtual int32_t GotoNextNode(uint32_t node, uint32_t direction, uint32_t* level, TQuadTreeCoords* coords,
                               uint32_t* out) = 0;
  // Move coords, level and *out together to the father or a child.
  virtual int32_t GotoFatherNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) = 0;
  virtual int32_t GotoTLChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) = 0;
  virtual int32_t GotoTRChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) = 0;
  virtual int32_t GotoBLChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) = 0;
  virtual int32_t GotoBRChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) = 0;
};

} // namespace Contara
