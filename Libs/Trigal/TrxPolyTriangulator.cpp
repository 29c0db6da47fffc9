#include "Trigal/TrxPolyTriangulator.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxEarSearch.h"
#include "Trigal/TrxPredicates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Trigal {

namespace {
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

// Neighbours at most this far apart (squared) are one point.
constexpr long double kCoincidentDist2 = 1e-12L;
// The collinearity tolerance never starts below this.
constexpr double kMinStartTolerance = 1.0;
// A fruitless pass shrinks the tolerance by this factor, as long as it is not below the floor.
constexpr double kToleranceShrink = 0.1;
constexpr double kToleranceFloor = 1e-5;


// Whether segments ab and cd cross at a point inside both; touching, shared ends and collinear
// overlaps are no crossing.
bool CrossProperly(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d) {
  return PtOrientationSign(&a, &b, &c) * PtOrientationSign(&a, &b, &d) < 0 &&
         PtOrientationSign(&c, &d, &a) * PtOrientationSign(&c, &d, &b) < 0;
}

bool AllFinite(const TPolyTriangulatorRing& ring) {
  for (unsigned i = 0; i < ring.Count(); ++i) {
    if (!std::isfinite(ring[i].Pt.x) || !std::isfinite(ring[i].Pt.y)) return false;
  }
  return true;
}

// Calls f(slot) for every point of the ring, in ring order from its first point.
template <class F>
void ForEachSlot(const TPolyTriangulatorRing& ring, F&& f) {
  unsigned slot = ring.First();
  for (unsigned k = 0; k < ring.Count(); ++k, slot = ring.Next(slot)) f(slot);
}
} // namespace

// -- Working ring -----------------------------------------------------------------------

bool TPolyTriangulatorRing::Reset(unsigned count) {
  Toolra::TMakeAllocSafe guard;
  nodes_.reset();
  size_ = count_ = first_ = 0;
  if (count == 0) return true;
  nodes_.reset(Toolra::NewArrayNoThrow<TNode>(count));
  if (!nodes_) return false;
  size_ = count_ = count;
  Link();
  return true;
}

void TPolyTriangulatorRing::Link() {
  for (unsigned k = 0; k < count_; ++k) {
    nodes_[k].next = k + 1 == count_ ? 0 : k + 1;
    nodes_[k].prev = k == 0 ? count_ - 1 : k - 1;
  }
  for (unsigned k = count_; k < size_; ++k) nodes_[k].next = nodes_[k].prev = kOut;
  first_ = 0;
}

void TPolyTriangulatorRing::Remove(unsigned slot) {
  if (!InRing(slot)) return;
  TNode& node = nodes_[slot];
  nodes_[node.prev].next = node.next;
  nodes_[node.next].prev = node.prev;
  if (slot == first_) first_ = node.next;
  node.next = node.prev = kOut;
  if (--count_ == 0) first_ = 0;
}

void TPolyTriangulatorRing::Compact(bool reverse) {
  // The slots still in the ring rise along it from first_, so moving them down is safe.
  unsigned slot = first_;
  for (unsigned k = 0; k < count_; ++k, slot = nodes_[slot].next) nodes_[k].pt = nodes_[slot].pt;
  if (reverse) {
    for (unsigned lo = 0, hi = count_; lo + 1 < hi; ++lo, --hi) std::swap(nodes_[lo].pt, nodes_[hi - 1].pt);
  }
  Link();
}

// -- Construction ---------------------------------------------------------------------

TPolyTriangulator::TPolyTriangulator() {
  points_ = Contara::NewRecordList(static_cast<uint32_t>(sizeof(TPolyTriangulatorPt)));
  if (points_ != nullptr) points_->SetOption(1, 0);
}

TPolyTriangulator::~TPolyTriangulator() { Fundal::StdClassFree(points_); }

// -- Points ---------------------------------------------------------------------------

int32_t TPolyTriangulator::Clear() { return points_ == nullptr ? kOk : points_->Clear(1); }

int32_t TPolyTriangulator::AddPt(const TPolyTriangulatorPt& pt, unsigned* index) {
  if (points_ == nullptr) return kOutOfMemory;
  if (index != nullptr) *index = Contara::RecordCount(points_);
  return points_->Append(&pt, nullptr);
}

int32_t TPolyTriangulator::GetPt(unsigned index, TPolyTriangulatorPt& pt) {
  if (points_ == nullptr) return kInvalidArg;
  void* record = nullptr;
  const int32_t code = points_->GetData(index, &record);
  if (code == kOk) std::memcpy(&pt, record, sizeof pt);
  return code;
}

int32_t TPolyTriangulator::DelPt(unsigned index) {
  return points_ == nullptr ? kInvalidArg : points_->RemoveRange(index, 1, 1);
}

int32_t TPolyTriangulator::GetPtCount(unsigned* count) {
  if (count == nullptr) return kInvalidArg;
  if (points_ == nullptr) {
    *count = 0;
    return kOk;
  }
  uint32_t n = 0;
  const int32_t code = points_->GetCount(&n);
  *count = n;
  return code;
}

// -- Triangulation ----------------------------------------------------------------------

int32_t TPolyTriangulator::Execute(Contara::IRecList** result, unsigned order) {
  if (result != nullptr) *result = nullptr;
  if (points_ == nullptr || result == nullptr) return kFailed;
  Toolra::TMakeAllocSafe guard;
  TPolyTriangulatorRing ring;
  const int32_t cloned = ClonePoly(points_, &ring);
  if (cloned != kOk) return cloned;
  if (ring.Count() < 3) return kFailed;
  // Infinite or NaN coordinates would make the tolerance infinite (a pass that never ends) or every
  // orientation test meaningless.
  if (!AllFinite(ring)) return kInvalidArg;

  *result = Contara::NewRecordList(static_cast<uint32_t>(sizeof(TPolyTriangulatorTrg)));
  if (*result == nullptr) return kOutOfMemory;

  if (order == kOrderDetect) CheckPolyOrder(&ring, &order);
  if (order == kOrderReversed) ring.Compact(/*reverse=*/true);
  return CutEars(ring, *result);
}

int32_t TPolyTriangulator::CutEars(TPolyTriangulatorRing& ring, Contara::IRecList* result) {
  double area = 0;
  CalcBBoxArea(&ring, &area);
  double tolerance = area / ring.Count();
  if (!(tolerance >= kMinStartTolerance)) tolerance = kMinStartTolerance;
  // Finite coordinates can still give an infinite area; a finite start keeps the number of shrinks
  // below about 330, so the loop is bounded: each pass of at most n + 1 candidates cuts an ear,
  // shrinks the tolerance or ends.
  tolerance = std::min(tolerance, DBL_MAX);

  TEarSearch search(ring);
  search.Prepare();
  // The candidate at index i of the ring is the one whose first corner is slot u.
  unsigned u = ring.First();
  unsigned rejections = 0;
  bool collinearRejected = false;
  while (ring.Count() > 2) {
    const unsigned n = ring.Count();
    const unsigned v = ring.Next(u);
    const unsigned w = ring.Next(v);
    const TPolyTriangulatorPt* trg[3] = {&ring[u], &ring[v], &ring[w]};
    // A crowded diagonal rules the candidate out whatever the ear test would say: were it no ear,
    // its crowded diagonal would count for the pass just the same. So where the ear test needs the
    // index, the diagonal is asked first, and the ear test only when it is clear.
    bool crowded = n > 3 && search.KnownNear(u, v, w, tolerance);
    bool ear = false;
    if (!crowded) {
      TEarSearch::TEar verdict = search.EarByCorners(u, v, w);
      bool asked = false;
      if (verdict == TEarSearch::TEar::kIndex && n > 3) {
        crowded = search.NearDiagonal(u, v, w, tolerance);
        asked = true;
      }
      if (verdict == TEarSearch::TEar::kIndex && !crowded)
        verdict = search.VertexInside(u, v, w) ? TEarSearch::TEar::kNo : TEarSearch::TEar::kYes;
      if (!crowded) {
        ear = verdict == TEarSearch::TEar::kUndecided ? CheckIsGoodTrg(&ring, trg) == kOk
                                                      : verdict == TEarSearch::TEar::kYes;
        crowded = ear && n > 3 && !asked && search.NearDiagonal(u, v, w, tolerance);
      }
    }
    if (ear && !crowded) {
      const int32_t code = AddThisTrg(trg, result);
      if (code != kOk) return code;
      // Cutting the ring's first point off while standing on its last point: the index, taken
      // modulo the new count, moves to the new first point.
      const bool wraps = v == ring.First();
      ring.Remove(v);
      search.Cut(u, v, w);
      if (wraps) u = ring.First();
      rejections = 0;
      continue;
    }
    if (crowded) {
      collinearRejected = true;
    } else if (!collinearRejected && n > 3 && !search.Defer(u, v, w)) {
      // A candidate that is no ear counts only for whether a fruitless pass may shrink the
      // tolerance: asked now when the search cannot keep the question for then.
      collinearRejected = search.NearDiagonal(u, v, w, tolerance);
    }
    if (collinearRejected) search.DropDeferred();
    if (rejections == n) {
      if (!collinearRejected) collinearRejected = search.AnyDeferredNear(tolerance);
      if (!collinearRejected || tolerance < kToleranceFloor) return kNo;
      tolerance *= kToleranceShrink;
      collinearRejected = false;
      search.DropDeferred();
      rejections = 0;
    } else {
      ++rejections;
    }
    u = ring.Next(u);
  }
  return kOk;
}

// -- Steps ------------------------------------------------------------------------------

int32_t TPolyTriangulator::ClonePoly(Contara::IRecList* source, TPolyTriangulatorRing* copy) {
  if (copy != nullptr) copy->Reset(0);
  if (source == nullptr || copy == nullptr) return kInvalidArg;
  if (!copy->Reset(Contara::RecordCount(source))) return kOutOfMemory;
  unsigned k = 0;
  Contara::ForEachRecord<TPolyTriangulatorPt>(source,
                                              [&](const TPolyTriangulatorPt& p) { copy->Slot(k++) = p; });
  // Each point is compared with its successor as it is at that moment, so of a run of coincident
  // points the last stays and a closing repeat of the first point goes.
  const unsigned size = copy->Count();
  for (unsigned slot = 0; slot < size; ++slot) {
    const unsigned next = copy->Next(slot);
    if (next == slot) break;
    const T_POINT2D& p = (*copy)[slot].Pt;
    const T_POINT2D& q = (*copy)[next].Pt;
    const long double dx = static_cast<long double>(p.x) - q.x;
    const long double dy = static_cast<long double>(p.y) - q.y;
    if (dx * dx + dy * dy <= kCoincidentDist2) copy->Remove(slot);
  }
  copy->Compact(/*reverse=*/false);
  return kOk;
}

int32_t TPolyTriangulator::CalcBBoxArea(const TPolyTriangulatorRing* ring, double* area) {
  if (ring == nullptr || area == nullptr) return kInvalidArg;
  *area = 0;
  if (ring->Count() == 0) return kOk;
  T_POINT2D lo = (*ring)[ring->First()].Pt, hi = lo;
  ForEachSlot(*ring, [&](unsigned slot) {
    const T_POINT2D& p = (*ring)[slot].Pt;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  });
  *area = (hi.x - lo.x) * (hi.y - lo.y);
  return kOk;
}

int32_t TPolyTriangulator::CheckPolyOrder(const TPolyTriangulatorRing* ring, unsigned* order) {
  if (order != nullptr) *order = kOrderDetect;
  if (ring == nullptr || order == nullptr || ring->Count() < 3) return kInvalidArg;
  const unsigned f = ring->First();
  if (ring->Count() == 3) {
    const TPolyTriangulatorRing& r = *ring;
    *order = EarCross(r[f].Pt, r[r.Next(f)].Pt, r[r.Prev(f)].Pt) >= 0 ? kOrderReversed : kOrderAsGiven;
    return kOk;
  }
  // The sign of the enclosed area, not a vote of the turns: a counterclockwise ring may turn right at
  // more vertices than it turns left (a deep bay), and would then be cut on its outside.
  const T_POINT2D& origin = (*ring)[f].Pt;
  long double twiceArea = 0;
  ForEachSlot(*ring, [&](unsigned slot) {
    const T_POINT2D& p = (*ring)[slot].Pt;
    const T_POINT2D& q = (*ring)[ring->Next(slot)].Pt;
    twiceArea += (static_cast<long double>(p.x) - origin.x) * (static_cast<long double>(q.y) - origin.y) -
                 (static_cast<long double>(q.x) - origin.x) * (static_cast<long double>(p.y) - origin.y);
  });
  *order = twiceArea < 0 ? kOrderAsGiven : (twiceArea > 0 ? kOrderReversed : kOrderDetect);
  return kOk;
}

int32_t TPolyTriangulator::CheckPtInsideTrg(const TPolyTriangulatorPt& pt, const TPolyTriangulatorPt* const* trg) {
  if (trg == nullptr) return kInvalidArg;
  const T_POINT2D& a = trg[0]->Pt;
  const T_POINT2D& b = trg[1]->Pt;
  const T_POINT2D& c = trg[2]->Pt;
  const bool inside = PtOrientationSign(&a, &b, &pt.Pt) < 0 && PtOrientationSign(&b, &c, &pt.Pt) < 0 &&
                      PtOrientationSign(&c, &a, &pt.Pt) < 0;
  return inside ? kOk : kNo;
}

int32_t TPolyTriangulator::CheckIsGoodTrg(const TPolyTriangulatorRing* ring, const TPolyTriangulatorPt* const* trg) {
  if (ring == nullptr || trg == nullptr) return kInvalidArg;
  if (EarCross(trg[0]->Pt, trg[1]->Pt, trg[2]->Pt) > 0) return kNo;
  const unsigned first = ring->First();
  for (unsigned k = 0, slot = first; k < ring->Count(); ++k, slot = ring->Next(slot)) {
    const TPolyTriangulatorPt* p = &(*ring)[slot];
    if (p != trg[0] && p != trg[1] && p != trg[2] && CheckPtInsideTrg(*p, trg) == kOk) return kNo;
  }
  for (unsigned k = 0, slot = first; k < ring->Count(); ++k, slot = ring->Next(slot)) {
    const T_POINT2D& s = (*ring)[slot].Pt;
    const T_POINT2D& e = (*ring)[ring->Next(slot)].Pt;
    for (int side = 0; side < 3; ++side) {
      if (CrossProperly(s, e, trg[side]->Pt, trg[(side + 1) % 3]->Pt)) return kNo;
    }
  }
  return kOk;
}

int32_t TPolyTriangulator::CheckThereAreCollinearEdges(const TPolyTriangulatorRing* ring, unsigned candidate,
                                                       double tol) {
  if (ring == nullptr || !ring->InRing(candidate)) return kInvalidArg;
  if (ring->Count() == 3) return kNo;
  const unsigned last = ring->Next(ring->Next(candidate));
  const T_POINT2D& from = (*ring)[candidate].Pt;
  const T_POINT2D& to = (*ring)[last].Pt;
  for (unsigned k = ring->Next(last); k != candidate; k = ring->Next(k)) {
    if (std::fabs(PtOrientation(&from, &to, &(*ring)[k].Pt)) < tol) return kOk;
  }
  return kNo;
}

int32_t TPolyTriangulator::AddThisTrg(const TPolyTriangulatorPt* const* trg, Contara::IRecList* result) {
  if (trg == nullptr || result == nullptr) return kInvalidArg;
  const TPolyTriangulatorTrg record{{trg[0]->Id, trg[1]->Id, trg[2]->Id}};
  return result->Append(&record, nullptr);
}

} // namespace Trigal
