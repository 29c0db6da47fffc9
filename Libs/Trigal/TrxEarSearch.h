// The two questions the ear cutter asks about each candidate ear (u, v, w) of its working ring,
// answered by looking only where the answer can lie:
//
// - Is it an ear: does another vertex lie strictly inside the triangle? In a simple ring (see
//   IsSimpleRing) a triangle of clockwise corners holds a vertex only if it holds one at which the
//   ring does not turn right: of the vertices inside, the one farthest from the diagonal u-w has
//   the part of the triangle beyond it free of vertices and edges, so there the ring turns away
//   from that free part. And an edge can cross the triangle's sides only through the diagonal,
//   ending inside. So only the vertices where the ring does not turn right are kept, in a grid.
// - Does a vertex other than the three lie within the tolerance of the line through u and w? The
//   vertices still in the ring are kept in a grid, and only the cells along that line are visited.
//
// For a candidate that is no ear the second answer only matters when a whole pass finds nothing;
// it is then asked for every such candidate since the tolerance last changed, each against the
// ring as it was when that candidate was examined (Defer, AnyDeferredNear).
//
// The grid is laid again over the vertices still in the ring each time their number halves, so
// that its cells stay about as full as at the start and a query crosses ever fewer of them.
//
// Small rings, and rings whose coordinates are too large or too small for the orientation signs to
// be exact, are not indexed: every question is then answered by a walk over the ring, at once.
#pragma once

#include <cstdint>
#include <memory>

#include "Trigal/TrxPointGrid.h"
#include "Trigal/TrxPolyTriangulator.h"

namespace Trigal {

// The cross value of an ear candidate in plain double arithmetic, as the ear test takes it.
inline double EarCross(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, const Fundal::T_POINT2D& c) {
  return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

class TEarSearch {
public:
  // kIndex: the corners alone do not decide, VertexInside does.
  enum class TEar { kYes, kNo, kUndecided, kIndex };

  // Works on `ring`, which must be compact (see TPolyTriangulatorRing::Compact) and outlive this.
  explicit TEarSearch(const TPolyTriangulatorRing& ring);
  ~TEarSearch();
  TEarSearch(const TEarSearch&) = delete;
  TEarSearch& operator=(const TEarSearch&) = delete;

  // Indexes the ring when it is large enough and its coordinates allow; without memory for the
  // index the search walks the ring instead, with the same answers.
  void Prepare();
  bool Indexed() const { return indexed_; }
  bool Simple() const { return simple_; }

  // Whether the candidate is an ear, as far as its corners tell: kYes or kNo where they decide,
  // kIndex where VertexInside decides, kUndecided where only the full test can (the ring is not
  // simple or not indexed, or its corners turn left in exact arithmetic while their plain cross
  // value says otherwise).
  TEar EarByCorners(unsigned u, unsigned v, unsigned w) const;
  // Whether a vertex lies strictly inside the triangle, for a candidate EarByCorners gave kIndex.
  bool VertexInside(unsigned u, unsigned v, unsigned w) const;
  // Whether a vertex other than u, v, w lies within tol of the line u-w (|PtOrientation| < tol).
  bool NearDiagonal(unsigned u, unsigned v, unsigned w, double tol);
  // True when the vertex last found near this candidate's diagonal still is: NearDiagonal's answer
  // at the cost of one test. False says nothing.
  bool KnownNear(unsigned u, unsigned v, unsigned w, double tol) const;

  // Keeps the question of NearDiagonal for the candidate until AnyDeferredNear; false when the
  // search cannot keep it (not indexed), and the caller asks NearDiagonal at once.
  bool Defer(unsigned u, unsigned v, unsigned w);
  // NearDiagonal for each deferred candidate against the ring of its time, until one is near.
  bool AnyDeferredNear(double tol);
  void DropDeferred() { deferredCount_ = 0; }

  // Follows the ring after v has been cut off between u and w (the ring already without v).
  void Cut(unsigned u, unsigned v, unsigned w);

private:
  struct TDeferred {
    unsigned u, v, w;
    unsigned since; // cuts made when the candidate was examined
  };
  struct TWitness {
    unsigned u, w, point; // the last vertex found near the line u-w of the candidate centred here
  };

  struct TPointIndex;
  bool AllocateIndex();
  // A grid over the vertices still in the ring with both sets filled, laid in `reuse` when given;
  // null when memory runs out.
  std::unique_ptr<TPointIndex> NewPointIndex(std::unique_ptr<TPointIndex> reuse);
  bool TurnsRight(unsigned slot) const;
  void UpdateTurn(unsigned slot);
  // NearDiagonal against the ring as it was after `since` cuts.
  bool NearSince(unsigned u, unsigned v, unsigned w, double tol, unsigned since);
  // A vertex of the ring next to u or w for which near(point) holds, or ~0 for none.
  template <class Near>
  unsigned NearNeighbour(unsigned u, unsigned w, const Near& near) const;
  bool AliveAfter(unsigned slot, unsigned cuts) const { return removedAt_[slot] >= cuts; }

  const TPolyTriangulatorRing& ring_;
  bool indexed_ = false;
  bool simple_ = false;
  double extent_ = 0; // width + height of the ring's box
  unsigned slots_ = 0;                        // the ring's slots, all in it when prepared
  TReusedArray<Fundal::T_POINT2D> pts_;      // their points
  std::unique_ptr<TPointIndex> index_;
  std::unique_ptr<TPointIndex> spare_; // the index before, whose memory the next one reuses
  TReusedArray<unsigned> order_;       // the ring's slots in ring order, while an index is laid
  unsigned indexedCount_ = 0; // vertices in the ring when index_ was laid
  unsigned cuts_ = 0;
  TReusedArray<unsigned> removed_;   // slots in the order they were cut off
  TReusedArray<unsigned> removedAt_; // per slot: its place in removed_, or ~0 while in the ring
  TReusedArray<TWitness> witness_;   // per centre slot
  TReusedArray<TDeferred> deferred_;
  std::unique_ptr<unsigned[]> deferredOf_; // per centre slot: index of its latest deferred record
  unsigned deferredCount_ = 0;
  unsigned deferredRoom_ = 0;
};

} // namespace Trigal
