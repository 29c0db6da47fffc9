// A polyline or polygon of 2D vertices kept in a record list, with cached limits and the planar
// tests the polygon algorithms need.
//
// The record list is created with the first vertex (or an Assign) and released through the base
// object model in Clear and the destructor. Lists this class hands out (Clone,
// FindIntersectionsWithLine) belong to the caller, who deletes them; the record list of
// SelfIntGetSidesList is freed with FreeSelfIntSidesList. Positions are compared and measured with
// the extended-precision rules of T_VECTOR2D and T_LINE2D. A planar test that cannot get memory for
// its working copy of the vertices answers as for a list without vertices.
#pragma once

#include <cstdint>

#include "Trigal/TrxVect2D.h"

namespace Contara {
class IRecList;
}

namespace Trigal {

class T_V3DLIST;

// One crossing of two sides: the start and end vertex indices of each side and the crossing point.
struct T_SELFINT_SIDES {
  uint32_t side1;
  uint32_t side1Next;
  uint32_t side2;
  uint32_t side2Next;
  T_VECTOR2D pt;
};

// Sort procedure: greater than 0 when `a` belongs after `b`.
using TV2DListSortProc = int (*)(const T_VECTOR2D* a, const T_VECTOR2D* b, void* user);

class T_V2DLIST {
public:
  // flags: bit 0 the figure is closed (a side joins the last vertex to the first), bit 1 the limits
  // are up to date.
  static constexpr uint8_t kClosed = 1;
  static constexpr uint8_t kLimitsOK = 2;

  Contara::IRecList* list = nullptr;
  uint8_t flags = 0;
  T_VECTOR2D minPt;
  T_VECTOR2D maxPt;

  T_V2DLIST() = default;
  T_V2DLIST(const T_V2DLIST&) = delete;
  T_V2DLIST& operator=(const T_V2DLIST&) = delete;
  virtual ~T_V2DLIST();

  // -- Contents ----------------------------------------------------------------
  // Releases the record list, opens the figure and sets both limits to (0, 0).
  void Clear();
  // Clear, then (unless src is null or has no record list) copies src's vertices, limits and closed
  // flag. When memory runs out the list is left cleared.
  void Assign(const T_V2DLIST* src);
  // Clear, then src's x and y in order (limits valid) and its closed flag.
  void Assign(const T_V3DLIST* src);
  // A new list assigned from this one, or null when memory runs out; the caller deletes it.
  T_V2DLIST* Clone() const;

  unsigned GetCount() const;
  bool IsClosed() const { return (flags & kClosed) != 0; }
  // The stored vertex i, or null without vertex i. Writes through it bypass the limits cache.
  T_VECTOR2D* GetVertex(unsigned i) const;
  // Overwrites vertex i and drops the limits; an index out of range changes nothing.
  void SetVertex(unsigned i, const T_VECTOR2D* v);
  // Appends a vertex and answers its index; -1 (nothing appended) when memory runs out. The first
  // vertex sets both limits; later ones extend them while they are valid.
  int Add(const T_VECTOR2D* v);
  int Add(double x, double y);
  // Appends every vertex of other in order and answers how many were appended (other's count unless
  // memory ran out); 0 for null.
  int Add(T_V2DLIST* other);
  // Removes vertex i (nothing for an index out of range) and drops the limits.
  void DeleteAt(unsigned i);
  // Removes every vertex at a distance of at most tol from p; answers how many. Drops the limits when
  // it removed any.
  int DeleteByProx(const T_VECTOR2D* p, double tol);
  // Exchanges vertices i and j when both exist; the limits stay valid.
  void Swap(unsigned i, unsigned j);

  // -- Limits ------------------------------------------------------------------
  // Recomputes the limits when they are not up to date; answers whether they are (false without
  // vertices).
  bool UpdateLimits();
  // UpdateLimits, then copies the limits (or (0, 0) when there are none) into the non-null outputs;
  // answers whether they are valid.
  bool GetLimits(T_VECTOR2D* min, T_VECTOR2D* max);

  // -- Planar tests ------------------------------------------------------------
  // The points where the segment A-B (B = p1 + p2 with isDir non-zero, else p2) properly crosses the
  // figure's sides, in side order (the closing side, of a closed figure, last); crossings within 1e-6
  // of a side's start, of its end or of A or B are not reported. Null when there is none (also
  // without vertices or for A = B); the caller deletes the list.
  T_V2DLIST* FindIntersectionsWithLine(const T_VECTOR2D* p1, const T_VECTOR2D* p2, int isDir) const;
  bool CheckHasIntersectionsWithLine(const T_VECTOR2D* p1, const T_VECTOR2D* p2, int isDir) const;
  // The mean of all vertices; (0, 0) without vertices.
  T_VECTOR2D CalcBarycentre() const;
  // Turn votes over every vertex taken cyclically with its two successors: 1 when left turns prevail
  // (counter-clockwise with y up), −1 when right turns do, 0 on a tie or with fewer than 3 vertices.
  // The closed flag is not consulted.
  int OrderCheck() const;
  // 1 convex (turns one way only), −1 concave (turns both ways), 0 all collinear or fewer than 3.
  int FormCheck() const;
  // Reverses the vertex order; limits unchanged.
  void InvertOrder();
  // Whether two non-adjacent sides cross (farther than 1e-6 from their ends); fewer than 4 vertices
  // never do. The closing side counts when the figure is closed.
  bool SelfIntCheck() const;
  // A new record list of T_SELFINT_SIDES, one per crossing pair of sides, the closing side counting
  // when `closed` is non-zero; empty when there is none, null only when memory runs out. Free it with
  // FreeSelfIntSidesList.
  Contara::IRecList* SelfIntGetSidesList(int closed) const;
  // Releases a list of SelfIntGetSidesList; null is accepted.
  void FreeSelfIntSidesList(Contara::IRecList* sides) const;
  // Crossing number over every side taken cyclically, whatever the closed flag says; horizontal sides
  // never count. On the boundary of the unit square the top and right sides count as inside, the
  // bottom and left sides as outside. Fewer than 3 vertices: false.
  bool PtInsideCheck(const T_VECTOR2D* p) const;
  // Whether a side of other (its consecutive vertices, no closing side) crosses this figure as
  // CheckHasIntersectionsWithLine finds. False for null or when either has fewer than 2 vertices.
  bool IntersectsOther(T_V2DLIST* other) const;

  // -- Transformations -----------------------------------------------------------
  // Moves every vertex and valid limits.
  void OffsetBy(double dx, double dy);
  // Scales every vertex; valid limits stay valid (a negative factor exchanges minimum and maximum).
  void ScaleBy(double f);
  // Stable sort of the vertices; answers the record list's answer, or the count (0 or 1) with fewer
  // than two vertices, when nothing is sorted.
  int Sort(TV2DListSortProc cmp, void* user);
};

} // namespace Trigal
