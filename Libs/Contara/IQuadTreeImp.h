// The implementation of IQuadTree.
//
// The distance tables of level L hold, for each column (row) step, the difference of the node numbers
// on either side; both ends hold the wrap-around step. They are made on first use of their level by
// doubling an inner sequence, and kept until Clear or SetTreeDepth.
#pragma once

#include <array>
#include <memory>

#include "Contara/IQuadTree.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Contara {

class IQuadTreeImp : public IQuadTree, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  IQuadTreeImp() = default;
  ~IQuadTreeImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t GetTreeDepth(uint32_t* out) override;
  int32_t SetTreeDepth(uint32_t depth) override;
  int32_t GetNode(uint32_t node, void** out) override;
  int32_t GetHeadNodes(void*** out) override;
  int32_t TreeDepth(uint32_t* out) override;
  int32_t TreeSize(uint32_t* out) override;
  int32_t NodeLevel(uint32_t node, uint32_t* level) override;
  int32_t GetTLChildNodeCoords(TQuadTreeCoords* coords) override;
  int32_t GetTRChildNodeCoords(TQuadTreeCoords* coords) override;
  int32_t GetBLChildNodeCoords(TQuadTreeCoords* coords) override;
  int32_t GetBRChildNodeCoords(TQuadTreeCoords* coords) override;
  int32_t GetFatherNodeCoords(TQuadTreeCoords* coords) override;
  int32_t GetTLChildNode(uint32_t node, uint32_t* child) override;
  int32_t GetTLChildNode2(uint32_t node, uint32_t* level, uint32_t* child) override;
  int32_t GetTRChildNode(uint32_t node, uint32_t* child) override;
  int32_t GetTRChildNode2(uint32_t node, uint32_t* level, uint32_t* child) override;
  int32_t GetBLChildNode(uint32_t node, uint32_t* child) override;
  int32_t GetBLChildNode2(uint32_t node, uint32_t* level, uint32_t* child) override;
  int32_t GetBRChildNode(uint32_t node, uint32_t* child) override;
  int32_t GetBRChildNode2(uint32_t node, uint32_t* level, uint32_t* child) override;
  int32_t GetFatherNode(uint32_t node, uint32_t* father) override;
  int32_t GetFatherNode2(uint32_t node, uint32_t* level, uint32_t* father) override;
  int32_t NodeLocation(uint32_t node, uint32_t* location) override;
  int32_t NodeLocationCoords(uint32_t x, uint32_t y, uint32_t max, uint32_t* location) override;
  int32_t GetNodeCoordinates(uint32_t node, TQuadTreeCoords* coords, uint32_t* level) override;
  int32_t GetNeighbor(uint32_t node, uint32_t direction, uint32_t* out) override;
  int32_t GetNextNode(uint32_t node, uint32_t direction, uint32_t level, const TQuadTreeCoords* coords,
                      uint32_t* out) override;
  int32_t GotoNextNode(uint32_t node, uint32_t direction, uint32_t* level, TQuadTreeCoords* coords,
                       uint32_t* out) override;
  int32_t GotoFatherNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) override;
  int32_t GotoTLChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) override;
  int32_t GotoTRChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) override;
  int32_t GotoBLChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) override;
  int32_t GotoBRChildNode(uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out) override;

  // Makes the horizontal and vertical distance tables of a level (2^level + 1 entries each) unless
  // made: kOk. kFailed for level 0 and before SetTreeDepth; kInvalidArg above level 14; kOutOfMemory
  // stores nothing.
  int32_t ComputeDistanceVector(uint32_t level);
  // The building values of the tables, for i from 0 to 14 (0 beyond):
  // (6 * 4^i - (-1)^i) / 5, (4^(i+1) + (-1)^i) / 5, (4^(i+1) + 2) / 3 and (2 * 4^(i+1) - 2) / 3.
  static int32_t dh(uint32_t i);
  static int32_t dht(uint32_t i);
  static int32_t dv(uint32_t i);
  static int32_t dvt(uint32_t i);

private:
  enum Quadrant : uint32_t { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
  static int32_t ChildCoords(Quadrant quadrant, TQuadTreeCoords* coords);
  static int32_t ChildNode2(Quadrant quadrant, uint32_t node, uint32_t* level, uint32_t* child);
  int32_t GotoChild(Quadrant quadrant, uint32_t node, uint32_t* level, TQuadTreeCoords* coords, uint32_t* out);
  // The node one step (dx, dy in -1 ... 1) from `node` at `cell` on `level`, whose tables are made.
  uint32_t Step(uint32_t node, TQuadTreeCoords cell, uint32_t level, int32_t dx, int32_t dy) const;

  std::array<std::unique_ptr<int32_t[]>, kQuadTreeMaxLevel + 1> horizontal_;
  std::array<std::unique_ptr<int32_t[]>, kQuadTreeMaxLevel + 1> vertical_;
  uint32_t nodeCount_ = 0;
  uint32_t depth_ = 0;
  std::unique_ptr<void*[], Toolra::TFreeDeleter> nodes_;
};

} // namespace Contara
