// A binary space partition tree of 2D segments. The segments and their end vertices come from a
// data source the user implements; Compile copies the segments into `Lines` and builds the tree in
// `Nodes`, whose first node is the root. Each node's segment (or fragment of one) splits the plane:
// `Back` leads to the side where the splitter's side value is negative, `Front` to the rest.
//
// Side value of a point Q against a splitter P1 -> P2: N·(Q - P1) with N = (P1.y - P2.y, P2.x - P1.x),
// the unnormalised left normal; values within 1e-5 of 0 count as on the line.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Contara {
class IRecList;
struct TRecListNodeType_Dummy;
} // namespace Contara

namespace Trigal {

using TBSPNodeHandle = Contara::TRecListNodeType_Dummy*;

// Identifiers 1 to 4 are the corners of the bounding box: 1 (min x, min y), 2 (max x, min y),
// 3 (min x, max y), 4 (max x, max y); the source's own vertices use other identifiers.
struct TBSPTreeVertex {
  uint32_t Id;
  double x;
  double y;
};

// A segment between two vertices, or the part of it from parameter T0 to T1 (0 at V1, 1 at V2).
struct TBSPTreeLine {
  uintptr_t User; // the source's own; never read by the tree
  uint32_t V1;
  uint32_t V2;
  double T0;
  double T1;
};

struct TBSPTreeNode {
  uintptr_t Line; // handle of the segment's record in Lines, or 1 to 4 for the frame edges
  uint32_t V1;
  uint32_t V2;
  double T0;
  double T1;
  TBSPNodeHandle Back;  // null for none; the frame edges chain through it
  TBSPNodeHandle Front; // null for none
};

// Enumeration procedures; the two unsigned values are the source's own and the answer is ignored.
using TBSPVertexProc = int32_t (*)(TBSPTreeVertex* vertex, uint32_t, uint32_t, void* user);
using TBSPLineProc = int32_t (*)(TBSPTreeLine* line, uint32_t, uint32_t, void* user);

class TBSPTreeDataSource {
public:
  virtual ~TBSPTreeDataSource() = default;
  virtual uint32_t GetVertexCount() = 0;
  virtual int32_t GetVertexAt(uint32_t position, TBSPTreeVertex* out) = 0;
  virtual int32_t GetVertex(uint32_t id, TBSPTreeVertex* out) = 0;
  virtual int32_t EnumVertices(TBSPVertexProc proc, void* user) = 0;
  virtual int32_t EnumLines(TBSPLineProc proc, void* user) = 0;
};

class TBSPTree {
public:
  // Uses `source` (not owned) for the whole life of the tree.
  explicit TBSPTree(TBSPTreeDataSource* source);
  virtual ~TBSPTree();
  TBSPTree(const TBSPTree&) = delete;
  TBSPTree& operator=(const TBSPTree&) = delete;

  // Bounding box, clip box, line list and tree, in this order. A tree compiled again starts afresh.
  // False when memory ran out (the tree is then empty).
  bool Compile();
  // BBox from all vertices; all zero without vertices.
  void UpdateBoundingBox();
  // ClipBox: BBox grown by 5 % of its width and height on every side.
  void UpdateClipBox();
  // Lines := a copy of every source segment, in the source's order. False when memory ran out.
  bool FillLineList();
  // Nodes := the tree over Lines (empty without segments): the root first, then the other nodes,
  // then the four frame edges of BBox (bottom, top, left, right) chained through Back into the
  // root. Every candidate splitter is tried and the one cutting fewest segments wins (the earlier
  // one on a tie). A part is cut only where the splitter's line passes clearly between its ends
  // (both outside the band, on opposite sides); a part that touches the line, or crosses it within
  // the band next to one end, goes whole to the side of its other end. False when memory ran out
  // (Nodes is then empty).
  bool CompileBSPTree();
  // The corner of BBox for identifiers 1 to 4, otherwise the source's vertex.
  void GetVertexPt(uint32_t id, TBSPTreeVertex* out) const;
  // The root node, or null before a successful Compile or without segments.
  TBSPNodeHandle GetRoot() const;
  // The node record behind a handle (null for a null handle).
  TBSPTreeNode* GetNode(TBSPNodeHandle handle) const;

  // Widens the T_RECT2D at `box` to the vertex.
  static int32_t BBoxUpdateProc(TBSPTreeVertex* vertex, uint32_t, uint32_t, void* box);
  // Appends the segment to the IRecList at `list`.
  static int32_t FillLineListProc(TBSPTreeLine* line, uint32_t, uint32_t, void* list);

  TBSPTreeDataSource* DataSource;
  Fundal::T_RECT2D BBox{};
  Fundal::T_RECT2D ClipBox{};
  Contara::IRecList* Lines;
  Contara::IRecList* Nodes;

private:
  bool AppendFrame(TBSPNodeHandle root);
};

} // namespace Trigal
