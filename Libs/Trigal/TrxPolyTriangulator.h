// Ear-clipping triangulation of one simple polygon given as a closed ring of 2D points.
//
// Each point carries a caller's value (a point handle of the TIN kernel); every result triangle
// holds the values of its three corners. Execute works on a private copy of the ring, taken
// clockwise, and prefers diagonals that keep a distance from the other vertices: a collinearity
// tolerance starts at (bounding-box area / point count, at least 1) and shrinks tenfold only when a
// full pass finds no acceptable ear. The result record list belongs to the caller, who frees it
// through the base object model (StdClassFree), whatever code Execute answered.
#pragma once

#include <cstdint>
#include <memory>

#include "Fundal/FundalTypes.h"

namespace Contara {
class IRecList;
}

namespace Trigal {

// An input point: the caller's value, opaque here and copied unchanged into the result.
struct TPolyTriangulatorPt {
  uintptr_t Id;
  Fundal::T_POINT2D Pt;
};

// A result triangle: the values of its corners in working-ring order.
struct TPolyTriangulatorTrg {
  uintptr_t Id[3];
};

// The working copy of the ring: points in slots that never move, linked in ring order, so that
// cutting an ear off costs O(1). After Compact the slot order is the ring order; removing points
// keeps that order among the slots that remain.
class TPolyTriangulatorRing {
public:
  unsigned Count() const { return count_; }
  // The lowest slot still in the ring; the ring's first point.
  unsigned First() const { return first_; }
  unsigned Next(unsigned slot) const { return nodes_[slot].next; }
  unsigned Prev(unsigned slot) const { return nodes_[slot].prev; }
  // Whether `slot` holds a point of the ring.
  bool InRing(unsigned slot) const { return slot < size_ && nodes_[slot].next != kOut; }
  const TPolyTriangulatorPt& operator[](unsigned slot) const { return nodes_[slot].pt; }

  // Room for `count` points, all zero, linked in slot order; false when memory runs out.
  bool Reset(unsigned count);
  TPolyTriangulatorPt& Slot(unsigned slot) { return nodes_[slot].pt; }
  // Takes the point in `slot` out of the ring.
  void Remove(unsigned slot);
  // Moves the points still in the ring to slots 0 .. Count() - 1 in ring order, or in reverse
  // order, and links them so.
  void Compact(bool reverse);

private:
  static constexpr unsigned kOut = ~0u;
  struct TNode {
    TPolyTriangulatorPt pt;
    unsigned next, prev;
  };
  void Link();

  std::unique_ptr<TNode[]> nodes_;
  unsigned size_ = 0;
  unsigned count_ = 0;
  unsigned first_ = 0;
};

class TPolyTriangulator {
public:
  // Order values of Execute: the ring as given (clockwise), reversed (the caller's ring is
  // counterclockwise), or decided by CheckPolyOrder. Other values are taken as kOrderAsGiven.
  static constexpr unsigned kOrderAsGiven = 0;
  static constexpr unsigned kOrderReversed = 1;
  static constexpr unsigned kOrderDetect = 2;

  // Creates the point list; when that fails the triangulator has no list (see each operation).
  TPolyTriangulator();
  TPolyTriangulator(const TPolyTriangulator&) = delete;
  TPolyTriangulator& operator=(const TPolyTriangulator&) = delete;
  virtual ~TPolyTriangulator();

  // -- Points ------------------------------------------------------------------
  // Empties the point list; the list's code, or kOk without a list.
  int32_t Clear();
  // Stores the new point's index in *index (when given) before appending a copy of the point.
  // kOutOfMemory without a list, else the list's code for the append.
  int32_t AddPt(const TPolyTriangulatorPt& pt, unsigned* index);
  // A copy of point `index` in `pt` on kOk (pt untouched otherwise); kInvalidArg without a list or
  // for an index out of range.
  int32_t GetPt(unsigned index, TPolyTriangulatorPt& pt);
  // Removes point `index`; kInvalidArg without a list or for an index out of range.
  int32_t DelPt(unsigned index);
  // The point count; without a list 0 and kOk. Null count: kInvalidArg.
  int32_t GetPtCount(unsigned* count);

  // -- Triangulation -------------------------------------------------------------
  // Cuts the ring into triangles. *result is set to null first, then to a new record list of
  // TPolyTriangulatorTrg once one is made; that list is the caller's whatever the answer.
  //   kOk          the ring is used up;
  //   kNo          no acceptable ear is left (the list holds the triangles cut so far);
  //   kFailed      no point list, null result, or fewer than 3 points after coincident neighbours
  //                (squared distance at most 1e-12, a closing repeat of the first point included)
  //                are removed; *result stays null;
  //   kInvalidArg  a point with a coordinate that is not finite; *result stays null;
  //   kOutOfMemory the working copy or the result list could not be made (*result null), or the
  //                list's code when appending a triangle failed.
  int32_t Execute(Contara::IRecList** result, unsigned order);

protected:
  // -- Steps of Execute ------------------------------------------------------------
  // A copy of `source` in `copy` without coincident neighbours, compact. kInvalidArg for a null
  // source or copy, kOutOfMemory when the copy cannot be made (copy then empty).
  int32_t ClonePoly(Contara::IRecList* source, TPolyTriangulatorRing* copy);
  // (max x − min x)·(max y − min y) of the points, 0 for none. kInvalidArg for a null argument.
  int32_t CalcBBoxArea(const TPolyTriangulatorRing* ring, double* area);
  // *order by the sign of the enclosed area: 0 clockwise, 1 counterclockwise, 2 no area; for exactly
  // three points 1 when their cross value is not negative, else 0. kInvalidArg for a null argument or fewer than 3
  // points (*order then 2 when order is given).
  int32_t CheckPolyOrder(const TPolyTriangulatorRing* ring, unsigned* order);
  // kOk when pt lies strictly inside the clockwise triangle trg[0..2], else kNo; kInvalidArg for a
  // null triangle.
  int32_t CheckPtInsideTrg(const TPolyTriangulatorPt& pt, const TPolyTriangulatorPt* const* trg);
  // kOk when the triangle is an ear: its cross value is not positive, no other point of the ring
  // (by identity) lies strictly inside it and no ring edge properly crosses one of its sides; kNo
  // otherwise; kInvalidArg for a null argument.
  int32_t CheckIsGoodTrg(const TPolyTriangulatorRing* ring, const TPolyTriangulatorPt* const* trg);
  // kOk when a vertex other than the candidate's three lies within `tol` (an orientation value, that
  // is an area) of the line through the candidate's first and third corner; kNo when none does or
  // the ring has three points; kInvalidArg for a null ring or a candidate slot not in the ring.
  int32_t CheckThereAreCollinearEdges(const TPolyTriangulatorRing* ring, unsigned candidate, double tol);
  // Appends the triangle's values; kInvalidArg for a null argument, else the list's code.
  int32_t AddThisTrg(const TPolyTriangulatorPt* const* trg, Contara::IRecList* result);

private:
  // The ear-cutting loop over a prepared ring; answers Execute's code. It asks TEarSearch where the
  // answer can be found without walking the ring, and the steps above where only they can say.
  int32_t CutEars(TPolyTriangulatorRing& ring, Contara::IRecList* result);

  Contara::IRecList* points_ = nullptr;
};

} // namespace Trigal
