// Offsetting of a closed ring of 3D points in the xy plane, each vertex with a distance of its own.
//
// Every edge of the offset ring is a common outer tangent of the circles drawn round the edge's end
// vertices with their offsets as radii, and corners are where neighbouring tangents meet (sharp
// mitres, never rounded), so unequal offsets give edges that are no longer parallel to the base.
// Vertices that an offset swallows are merged away first. Where the offset ring crosses itself it
// is cut into separate rings; crossings that interleave or lead into reversed edges are not used,
// and only clockwise rings (y up) are kept, largest first. z values come from the base vertices.
//
// Results accumulate: each Execute adds its rings to those already held, and its final filter runs
// over all of them; Clear, ClearSubPolys and InitBasePoly empty them.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"

namespace Contara {
class IPtrArray;
}

namespace Trigal {

class T_V3DLIST;

// One base vertex.
struct TPolyOffsetOrgPt {
  Fundal::T_POINT3D Pt;    // base position; a merge of a neighbour may move its x and y
  Fundal::T_POINT3D NewPt; // offset position: x and y computed, z as given
  double Ofs;              // offset distance; only |Ofs| counts, at most 1e-5 is no offset
  bool Deleted;            // to be merged away
};

// One point of the offset ring.
struct TPolyOffsetNewPt {
  uint32_t OrgIdx;          // the base vertex it comes from (index after the merges)
  Fundal::T_POINT3D Pt;
  TPolyOffsetNewPt* Twin;   // the other point of the same self-crossing, or null
  int32_t IntID;            // number of the crossing point, -1 until numbered
  bool Skip;                // part of a badly split crossing: neither followed nor output
  bool Used;                // a traced ring has passed through this crossing point
};

// One crossing of two edges of the offset ring; the first edge comes earlier in the ring.
struct TPolyOffsetSelfInt {
  uint32_t Edge1From;
  uint32_t Edge1To;
  uint32_t Edge2From;
  uint32_t Edge2To;
  Fundal::T_POINT2D Pt;
};

// One crossing point in the classification list.
struct TPolyOffsetIntID {
  static constexpr uint32_t kNoRec = 0xFFFFFFFFu;

  int32_t ID;        // the point's IntID
  int32_t TwinID;    // its twin's IntID
  uint32_t NewIdx;   // index of the point in the offset ring
  uint32_t TwinRec;  // index of the twin's record in the list, kNoRec when none
  uint32_t BadSplit; // 0 or 1
  uint32_t BadCycle; // 0 or 1
};

// One result ring.
struct TPolyOffsetSubPoly {
  T_V3DLIST* List;     // owned, closed; each vertex's ID is the OrgIdx of its offset-ring point
  int32_t Orientation; // -1 counterclockwise, 0 degenerate (flat: vlist::RingArea), 1 clockwise (y up)
  double Area;         // absolute area
};

class TPolyOffset {
public:
  // Creates the three arrays. When memory runs out the object has no arrays: InitBasePoly answers
  // false, Execute -1, and the counts are 0.
  TPolyOffset();
  ~TPolyOffset();
  TPolyOffset(const TPolyOffset&) = delete;
  TPolyOffset& operator=(const TPolyOffset&) = delete;

  // -- Emptying ----------------------------------------------------------------------
  // ClearOrgPoly, ClearNewPoly and ClearSubPolys.
  void Clear();
  void ClearOrgPoly();
  void ClearNewPoly();
  // Destroys every result ring.
  void ClearSubPolys();

  // -- The base ring -------------------------------------------------------------------
  // Clear, then `count` vertices at the origin with no offset. `closed` only decides whether the
  // closing edge takes part in the search for self-crossings. False when memory ran out; the base
  // ring is then empty.
  bool InitBasePoly(uint32_t count, int32_t closed);
  // Sets both the base and the offset position of vertex `index`. An index out of range or a null
  // point changes nothing.
  void SetBasePolyPt(uint32_t index, const Fundal::T_POINT3D* point);
  // An index out of range changes nothing.
  void SetBasePolyOfs(uint32_t index, double offset);
  // Negates every offset; offsets act by their absolute value, so results do not change.
  void InvertOffsets();

  // -- Settings ------------------------------------------------------------------------
  // Non-zero: Execute returns the offset ring as one result, uncut, unfiltered and unsorted.
  int32_t GetKeepOrg() const { return keepOrg_; }
  void SetKeepOrg(int32_t keepOrg) { keepOrg_ = keepOrg; }
  // Kept and answered for callers that set it; no value changes what Execute computes.
  double GetCutLevel() const { return cutLevel_; }
  void SetCutLevel(double cutLevel) { cutLevel_ = cutLevel; }
  // 0: the offset lies on the right of the ring's direction (inside a clockwise ring); 1: on the
  // left. Any other value makes Execute answer -1 without changing anything.
  uint32_t GetMode() const { return mode_; }
  void SetMode(uint32_t mode) { mode_ = mode; }

  // -- Computation ---------------------------------------------------------------------
  // Offsets the base ring and adds the result rings. Before offsetting, base vertices nearer than
  // 1e-4 to their successor are removed, and at a corner sharper than a right angle a neighbour
  // lying nearer than twice its offset minus 0.01 to the corner's other edge is merged away (the
  // corner moves to where the edges beyond meet); the base ring keeps these changes, also on
  // failure. A vertex keeps its base position when its offset is at most 1e-5 or when its circle
  // and a neighbour's lie one inside the other. Result vertices carry the z of their base vertex.
  // 0 success; -1 when the mode is not 0 or 1, fewer than 3 base vertices remain, every
  // self-crossing is classified bad, memory runs out, or no result ring is left after the filter
  // (results already held stay).
  int32_t Execute();

  // -- Results -------------------------------------------------------------------------
  uint32_t GetNewPolyCount() const;
  // 0 for a ring index out of range.
  uint32_t GetNewPolyNumPts(uint32_t ring) const;
  // Copies the vertex into *out; false with *out untouched for an index out of range or null out.
  bool GetNewPolyPt(uint32_t ring, uint32_t vertex, Fundal::T_POINT3D* out) const;

private:
  // The steps of Execute, in their order.
  bool OffsetBaseVertices();
  void RemoveOrgPolyDupedPts();
  bool ComputeNewShapeFromOrg();
  bool CreateNewPolyCopy();
  std::vector<TPolyOffsetSelfInt> CalcNewPolySelfIntList() const;
  // Inserts a point on each edge at each crossing, the two twins of each other. False when memory
  // ran out.
  struct TCrossingGaps;
  bool InsertCrossingPoints(const std::vector<TPolyOffsetSelfInt>& crossings);
  std::vector<uint32_t> CrossingOrder(const std::vector<TPolyOffsetSelfInt>& crossings,
                                      uint32_t TPolyOffsetSelfInt::*from, const std::vector<uint32_t>& tie) const;
  // The points on the first edges (first[i] for crossings[i], at firstAt[i] in its gap), then on
  // the second edges.
  bool InsertFirstEdgePts(const std::vector<TPolyOffsetSelfInt>& crossings, TCrossingGaps& gaps,
                          std::vector<TPolyOffsetNewPt*>& first, std::vector<uint32_t>& firstAt);
  bool InsertNewPts(const std::vector<TPolyOffsetSelfInt>& crossings, TCrossingGaps& gaps,
                    const std::vector<TPolyOffsetNewPt*>& first, const std::vector<uint32_t>& firstAt);
  void AssignSelfIntIDs();
  std::vector<TPolyOffsetIntID> CreateIntIDList() const;
  void MarkTwins(std::vector<TPolyOffsetIntID>& ids) const;
  void MarkBadSplits(std::vector<TPolyOffsetIntID>& ids);
  void MarkBadCycles(std::vector<TPolyOffsetIntID>& ids) const;
  int32_t CheckNewPolyEdgeTilted(uint32_t k) const;
  bool TraceRings(const std::vector<TPolyOffsetIntID>& ids);
  bool AddSubPoly(const std::vector<const TPolyOffsetNewPt*>& points);
  void MeasureAndFilterResults();

  int32_t Run();
  // Index of the twin of the offset-ring point at `k`, which has one.
  uint32_t TwinIndex(const std::vector<TPolyOffsetIntID>& ids, uint32_t k) const;
  TPolyOffsetOrgPt* OrgAt(uint32_t i) const;
  TPolyOffsetNewPt* NewAt(uint32_t i) const;
  TPolyOffsetSubPoly* SubAt(uint32_t i) const;

  Contara::IPtrArray* orgPoly_ = nullptr;
  int32_t closed_ = 0;
  Contara::IPtrArray* newPoly_ = nullptr;
  Contara::IPtrArray* subPolys_ = nullptr;
  int32_t keepOrg_ = 0;
  double cutLevel_ = 3.0;
  uint32_t mode_ = 0;
  // The offset ring's points while Execute classifies and traces them (owned by newPoly_).
  std::vector<TPolyOffsetNewPt*> ring_;
};

} // namespace Trigal
