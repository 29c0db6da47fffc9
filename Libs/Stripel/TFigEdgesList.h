// The edges of a figure to hatch, in figure coordinates and in the scan frame (the figure turned so
// that the hatch lines are vertical), and the crossings of one vertical scanline with them.
//
// A straight edge crosses the scanline at x when x0 <= x < x1 or x1 <= x < x0, so a vertex shared by
// two edges counts once. A circle edge (centre, then a rim point) crosses twice while |x - cx| < r.
// Scanlines are usually asked for at increasing x: the list keeps the edges ordered by their left end
// and an active set, so one scanline costs the edges it meets, not all edges. Asking for a smaller x
// than the last one starts the sweep again.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"

namespace Stripel {

struct HatchFigurePt;

struct TFigEdge {
  uint32_t path;     // as given by the figure
  uint32_t pathSlot; // dense number of the path among the figure's paths
  uint16_t kind;     // kHatchPtCircleCentre for a circle, else a straight edge
  int16_t flag;
  Fundal::T_POINT2D start;     // figure coordinates; a circle's centre
  Fundal::T_POINT2D end;       // a circle's rim point
  Fundal::T_POINT2D scanStart; // scan-frame copies
  Fundal::T_POINT2D scanEnd;
  double radius; // circles only
};

// One crossing of a scanline; crossings are ordered by y, then by edge, then lower before upper.
struct BrokenVertHatch {
  uint32_t pathSlot;
  int32_t flag; // the edge's
  double y;
  int32_t direction; // +1, -1 or 0
  uint32_t edge;     // index in the edge list
};

// The order of crossings along a scanline: y ascending, then edge order, then a circle's lower crossing
// first; equal crossings thus keep the order a walk over the edges would give them.
inline bool BrokenVertHatchSortByYMinProc(const BrokenVertHatch& a, const BrokenVertHatch& b) {
  if (a.y != b.y) return a.y < b.y;
  if (a.edge != b.edge) return a.edge < b.edge;
  return a.direction > b.direction; // a circle's lower crossing (+1) before its upper one (-1)
}

class TFigEdgesList {
public:
  // -- Building -------------------------------------------------------------------------------
  // Appends an edge from `from` to `to` (a circle when from's kind says so). May throw bad_alloc.
  void Add(const HatchFigurePt& from, const HatchFigurePt& to);
  // Numbers the paths densely (pathSlot) and answers how many there are. May throw bad_alloc.
  uint32_t NumberPaths();

  // -- Scan frame -------------------------------------------------------------------------------
  // Sets the scan-frame copies to the edges turned counterclockwise by `angleRad` about `centre`.
  void Rotate(double angleRad, const Fundal::T_POINT2D& centre);
  // Recomputes the box over the scan-frame copies: a circle adds centre +- radius, any other edge its
  // start. An empty list gives an all-zero box.
  void CalcBox();

  // -- Crossings ----------------------------------------------------------------------------------
  // Fills `out` with the crossings of the vertical line at x, ordered; empty outside the box's x range.
  // May throw bad_alloc.
  void Intersect(double x, std::vector<BrokenVertHatch>* out);

  const std::vector<TFigEdge>& Edges() const { return edges_; }
  const Fundal::T_RECT2D& Box() const { return box_; }
  uint32_t PathSlots() const { return pathSlots_; }

private:
  void StartSweep();
  void AdvanceSweep(double x);

  std::vector<TFigEdge> edges_;
  Fundal::T_RECT2D box_{};
  uint32_t pathSlots_ = 0;

  // Sweep state over the scan frame: edges by left end, the next one to enter, the edges entered.
  std::vector<uint32_t> byLeft_;
  std::vector<uint32_t> active_;
  std::size_t nextToEnter_ = 0;
  double sweepX_ = 0.0;
  bool sweeping_ = false;
};

} // namespace Stripel
