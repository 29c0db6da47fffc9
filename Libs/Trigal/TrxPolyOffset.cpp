#include "Trigal/TrxPolyOffset.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "Contara/IPtrArrayImp.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/Angles.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxCircle2D.h"
#include "Trigal/TrxVListCore.h"
#include "Trigal/TrxVList3D.h"
#include "Trigal/TrxVect2D.h"
#include "Trigal/TrxVect3D.h"

// Orientation convention: x to the right, y up; a clockwise ring has a negative signed area, and
// offsets on the right of the ring's direction (mode 0) lie inside it.

namespace Trigal {

namespace {

using Fundal::T_POINT3D;
using L = long double;

constexpr double kNoOffset = 1e-5;           // |Ofs| at most this: the vertex has no offset
constexpr L kDupedBaseGap = 1e-4L;           // base vertices nearer than this are merged
constexpr double kCoincidentLines = 1e-5;    // tangent lines this close count as one line
constexpr double kSwallowMargin = 0.01;      // a neighbour nearer than 2r - this is swallowed
constexpr double kSwallowAngle = 1.5707963267948966; // only corners sharper than a right angle
constexpr L kCrossingEndGap = 1e-8L;         // crossings this close to an edge end are touches
constexpr double kCrossingBoxGrowth = 1e-8;  // slack when finding the piece an edge was cut into
constexpr double kDupedResultGap = 1e-6;     // consecutive result vertices nearer are one
constexpr int kAbsDistance = 3 + 8;          // T_LINE2D::PtDistance: absolute orthogonal distance

template <class T>
void DeleteRecord(void* record, void*, uint32_t) {
  delete static_cast<T*>(record);
}

void DeleteSubPoly(void* record, void*, uint32_t) {
  auto* sub = static_cast<TPolyOffsetSubPoly*>(record);
  delete sub->List;
  delete sub;
}

// A pointer array that deletes its records through `proc`, or null when memory runs out.
Contara::IPtrArray* NewOwningArray(Contara::TPtrArrayClearProc proc) {
  Contara::IPtrArray* array = Toolra::NewNoThrow<Contara::IPtrArrayImp>();
  if (array != nullptr) array->SetClearProc(proc, nullptr);
  return array;
}

// Appends (or inserts at `index`) a new copy of `value`; false with nothing added when memory runs
// out.
template <class T>
bool InsertCopy(Contara::IPtrArray* array, uint32_t index, const T& value) {
  std::unique_ptr<T> record(Toolra::NewNoThrow<T>(value));
  if (record == nullptr || array->Insert(index, record.get()) != Fundal::kOk) return false;
  record.release();
  return true;
}

T_POINT2D Xy(const T_POINT3D& p) { return {p.x, p.y}; }

L Distance2D(const T_POINT2D& a, const T_POINT2D& b) { return T_VECTOR2D(a).Distance(b); }

L SquaredDistance2D(const T_POINT2D& a, const T_POINT3D& b) {
  const L dx = L(a.x) - b.x;
  const L dy = L(a.y) - b.y;
  return dx * dx + dy * dy;
}

double RadiusOf(double offset) {
  const double r = std::fabs(offset);
  return r > kNoOffset ? r : 0.0;
}

bool Opposite(double u, double v) { return (u > 0.0 && v < 0.0) || (u < 0.0 && v > 0.0); }

// -- Corner construction ----------------------------------------------------------------

struct TCorner {
  T_POINT2D pt;
  bool nextSwallowed = false;
  bool prevSwallowed = false;
};

bool NearZero(L value) { return std::fabs(static_cast<double>(value)) < kCoincidentLines; }

bool LinesCoincide(const T_LINE2D& l1, const T_LINE2D& l2) {
  return NearZero(l1.a * l2.b - l2.a * l1.b) && NearZero(l2.c * l1.b - l1.c * l2.b) &&
         NearZero(l1.c * l2.a - l2.c * l1.a);
}

T_POINT2D Midpoint(const T_POINT2D& a, const T_POINT2D& b) {
  return {static_cast<double>((L(a.x) + b.x) / 2), static_cast<double>((L(a.y) + b.y) / 2)};
}

// The offset corner at C between the edges P-C and C-N, whose ends have the radii rp, rc, rn.
TCorner ConstructCorner(const T_POINT2D& p, double rp, const T_POINT2D& c, double rc,
                        const T_POINT2D& n, double rn, uint32_t mode) {
  TCorner corner{c};
  TOneTangent before[4];
  TOneTangent after[4];
  const int beforeCount = Calc2CircleTangents(p, rp, c, rc, before);
  const int afterCount = Calc2CircleTangents(c, rc, n, rn, after);
  if (beforeCount < 0 || afterCount < 0) return corner; // one circle inside the other
  const TOneTangent& t1 = before[mode];
  const TOneTangent& t2 = after[mode];
  const T_LINE2D& l1 = t1.Line;
  const T_LINE2D& l2 = t2.Line;
  if (LinesCoincide(l1, l2)) {
    T_LINE2D perpendicular = l1;
    perpendicular.PerpendicularFromP(c);
    perpendicular.Intersect(l1, &corner.pt);
    return corner;
  }
  // Parallel tangents of a corner that turns right back have no meeting point; the middle of
  // their touching points on C's circle stays next to the vertex.
  if (l1.Intersect(l2, &corner.pt) != 0) corner.pt = Midpoint(t1.Pt2, t2.Pt1);
  if (Toolra::aeCalcRightAngle(p.x, p.y, c.x, c.y, n.x, n.y) < kSwallowAngle) {
    // The distances are taken absolute: a signed measure would swallow neighbours of sharp
    // corners merely because of the direction in which an edge runs.
    L dn = 0.0L;
    L dp = 0.0L;
    T_LINE2D(p, c).PtDistance(n, kAbsDistance, dn);
    T_LINE2D(c, n).PtDistance(p, kAbsDistance, dp);
    corner.nextSwallowed = dn < 2 * rn - kSwallowMargin;
    if (!corner.nextSwallowed) corner.prevSwallowed = dp < 2 * rp - kSwallowMargin;
  }
  return corner;
}

// Moves *target to where the lines a0-a1 and b0-b1 meet; stays put when they do not meet.
void MoveToMeeting(const T_POINT2D& a0, const T_POINT2D& a1, const T_POINT2D& b0,
                   const T_POINT2D& b1, T_POINT3D* target) {
  T_POINT2D meeting;
  if (T_LINE2D(a0, a1).Intersect(T_LINE2D(b0, b1), &meeting) != 0) return;
  target->x = meeting.x;
  target->y = meeting.y;
}

// -- Crossing search --------------------------------------------------------------------

struct TEdge {
  T_LINE2D line;
  T_POINT2D from;
  T_POINT2D to;
  double xMin, xMax, yMin, yMax;
  uint32_t index;
};

bool BoxesOverlap(const TEdge& e, const TEdge& f) {
  return e.xMin <= f.xMax && f.xMin <= e.xMax && e.yMin <= f.yMax && f.yMin <= e.yMax;
}

bool FarFromEnds(const T_POINT2D& x, const TEdge& e) {
  return Distance2D(x, e.from) > kCrossingEndGap && Distance2D(x, e.to) > kCrossingEndGap;
}

// Whether edges e (earlier) and f cross away from their ends; the crossing goes to *at.
bool EdgesCross(const TEdge& e, const TEdge& f, T_POINT2D* at) {
  T_POINT2D onF;
  return f.line.IntersectEx(e.line, e.from, e.to, at) == 3 &&
         e.line.IntersectEx(f.line, f.from, f.to, &onF) == 3 && FarFromEnds(*at, e) &&
         FarFromEnds(onF, f);
}

// Whether x lies in the box of a and b grown by the slack, borders included.
bool InGrownBox(const T_POINT3D& a, const T_POINT3D& b, const T_POINT2D& x) {
  const double g = kCrossingBoxGrowth;
  return std::fmin(a.x, b.x) - g <= x.x && x.x <= std::fmax(a.x, b.x) + g &&
         std::fmin(a.y, b.y) - g <= x.y && x.y <= std::fmax(a.y, b.y) + g;
}

// The largest of a fixed array's values over an index range (a segment tree, built bottom up).
class TRangeMax {
public:
  explicit TRangeMax(const std::vector<uint32_t>& values) : size_(values.size()), tree_(2 * values.size()) {
    std::copy(values.begin(), values.end(), tree_.begin() + static_cast<std::ptrdiff_t>(size_));
    for (size_t k = size_; k-- > 1;) tree_[k] = std::max(tree_[2 * k], tree_[2 * k + 1]);
  }
  // Over [first, last].
  uint32_t Max(size_t first, size_t last) const {
    uint32_t best = 0;
    for (size_t lo = first + size_, hi = last + size_ + 1; lo < hi; lo /= 2, hi /= 2) {
      if (lo & 1) best = std::max(best, tree_[lo++]);
      if (hi & 1) best = std::max(best, tree_[--hi]);
    }
    return best;
  }

private:
  size_t size_;
  std::vector<uint32_t> tree_;
};

// How many of the values added so far lie in a range (a Fenwick tree over the values 0 .. size - 1).
class TCountTree {
public:
  explicit TCountTree(size_t size) : tree_(size + 1, 0) {}
  void Add(size_t value) {
    for (size_t k = value + 1; k < tree_.size(); k += k & (~k + 1)) ++tree_[k];
  }
  // Over [first, last].
  uint32_t Count(size_t first, size_t last) const { return Below(last + 1) - Below(first); }

private:
  uint32_t Below(size_t value) const {
    uint32_t n = 0;
    for (size_t k = value; k > 0; k -= k & (~k + 1)) n += tree_[k];
    return n;
  }
  std::vector<uint32_t> tree_;
};

} // namespace

// -- Construction ------------------------------------------------------------------------

TPolyOffset::TPolyOffset() {
  Toolra::TMakeAllocSafe guard;
  orgPoly_ = NewOwningArray(&DeleteRecord<TPolyOffsetOrgPt>);
  newPoly_ = NewOwningArray(&DeleteRecord<TPolyOffsetNewPt>);
  subPolys_ = NewOwningArray(&DeleteSubPoly);
  if (orgPoly_ != nullptr && newPoly_ != nullptr && subPolys_ != nullptr) return;
  // All three or none, so that every operation has one test for a failed construction.
  for (Contara::IPtrArray** array : {&orgPoly_, &newPoly_, &subPolys_}) {
    Fundal::StdClassFree(*array);
    *array = nullptr;
  }
}

TPolyOffset::~TPolyOffset() {
  Clear();
  Fundal::StdClassFree(orgPoly_);
  Fundal::StdClassFree(newPoly_);
  Fundal::StdClassFree(subPolys_);
}

// -- Emptying ----------------------------------------------------------------------------

void TPolyOffset::Clear() {
  ClearOrgPoly();
  ClearNewPoly();
  ClearSubPolys();
}

void TPolyOffset::ClearOrgPoly() {
  if (orgPoly_ != nullptr) orgPoly_->Clear(1);
}

void TPolyOffset::ClearNewPoly() {
  ring_.clear();
  if (newPoly_ != nullptr) newPoly_->Clear(1);
}

void TPolyOffset::ClearSubPolys() {
  if (subPolys_ != nullptr) subPolys_->Clear(1);
}

// -- The base ring -----------------------------------------------------------------------

bool TPolyOffset::InitBasePoly(uint32_t count, int32_t closed) {
  Clear();
  closed_ = closed;
  if (orgPoly_ == nullptr) return false;
  Toolra::TMakeAllocSafe guard;
  bool ok = orgPoly_->SetCapacity(count, 0) == Fundal::kOk;
  for (uint32_t i = 0; ok && i < count; ++i)
    ok = InsertCopy(orgPoly_, i, TPolyOffsetOrgPt{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 0.0, false});
  if (!ok) ClearOrgPoly();
  return ok;
}

void TPolyOffset::SetBasePolyPt(uint32_t index, const T_POINT3D* point) {
  TPolyOffsetOrgPt* vertex = OrgAt(index);
  if (vertex == nullptr || point == nullptr) return;
  vertex->Pt = *point;
  vertex->NewPt = *point;
}

void TPolyOffset::SetBasePolyOfs(uint32_t index, double offset) {
  if (TPolyOffsetOrgPt* vertex = OrgAt(index)) vertex->Ofs = offset;
}

void TPolyOffset::InvertOffsets() {
  const uint32_t n = orgPoly_ == nullptr ? 0 : orgPoly_->GetCount();
  for (uint32_t i = 0; i < n; ++i) OrgAt(i)->Ofs = -OrgAt(i)->Ofs;
}

// -- Computation -------------------------------------------------------------------------

int32_t TPolyOffset::Execute() {
  if (orgPoly_ == nullptr || mode_ > 1) return -1;
  Toolra::TMakeAllocSafe guard;
  int32_t result = -1;
  try {
    result = Run();
  } catch (const std::bad_alloc&) {
    result = -1; // the working vectors could not grow; everything they held is freed
  }
  ring_.clear();
  return result;
}

int32_t TPolyOffset::Run() {
  if (!OffsetBaseVertices() || !CreateNewPolyCopy()) return -1;

  const std::vector<TPolyOffsetSelfInt> crossings = CalcNewPolySelfIntList();
  if (!crossings.empty() && !InsertCrossingPoints(crossings)) return -1;

  const uint32_t n = newPoly_->GetCount();
  ring_.resize(n);
  for (uint32_t i = 0; i < n; ++i) ring_[i] = NewAt(i);
  AssignSelfIntIDs();
  std::vector<TPolyOffsetIntID> ids = CreateIntIDList();
  MarkTwins(ids);
  MarkBadSplits(ids);
  MarkBadCycles(ids);
  bool allBad = !ids.empty() && std::all_of(ids.begin(), ids.end(), [](const TPolyOffsetIntID& r) {
    return r.BadSplit != 0 || r.BadCycle != 0;
  });
  if (keepOrg_ != 0) {
    ids.clear();
    allBad = false;
  }
  if (allBad) return -1;

  bool stored = true;
  if (ids.empty()) {
    std::vector<const TPolyOffsetNewPt*> whole(ring_.begin(), ring_.end());
    stored = AddSubPoly(whole);
  } else {
    stored = TraceRings(ids);
  }
  MeasureAndFilterResults();
  return stored && subPolys_->GetCount() > 0 ? 0 : -1;
}

// -- Phase 1: offset positions of the base vertices -------------------------------------

bool TPolyOffset::OffsetBaseVertices() {
  // Every pass that answers false has marked one vertex deleted, which the next pass removes, so
  // the loop ends after at most as many passes as there are vertices.
  for (;;) {
    if (orgPoly_->GetCount() < 3) return false;
    ClearNewPoly();
    RemoveOrgPolyDupedPts();
    if (orgPoly_->GetCount() < 3) return false;
    if (ComputeNewShapeFromOrg()) break;
  }
  RemoveOrgPolyDupedPts();
  return orgPoly_->GetCount() >= 3;
}

void TPolyOffset::RemoveOrgPolyDupedPts() {
  uint32_t i = 0;
  while (i < orgPoly_->GetCount()) {
    const TPolyOffsetOrgPt* vertex = OrgAt(i);
    const TPolyOffsetOrgPt* next = OrgAt((i + 1) % orgPoly_->GetCount());
    if (vertex->Deleted || (!next->Deleted && Distance2D(Xy(vertex->Pt), Xy(next->Pt)) < kDupedBaseGap))
      orgPoly_->Remove(i, 1);
    else
      ++i;
  }
}

bool TPolyOffset::ComputeNewShapeFromOrg() {
  const uint32_t n = orgPoly_->GetCount();
  for (uint32_t i = 0; i < n; ++i) {
    TPolyOffsetOrgPt* cur = OrgAt(i);
    if (!(std::fabs(cur->Ofs) > kNoOffset)) continue;
    TPolyOffsetOrgPt* prev = OrgAt((i + n - 1) % n);
    TPolyOffsetOrgPt* next = OrgAt((i + 1) % n);
    const T_POINT2D p = Xy(prev->Pt);
    const T_POINT2D c = Xy(cur->Pt);
    const T_POINT2D nx = Xy(next->Pt);
    const TCorner corner = ConstructCorner(p, RadiusOf(prev->Ofs), c, std::fabs(cur->Ofs), nx,
                                           RadiusOf(next->Ofs), mode_);
    if (corner.prevSwallowed) {
      prev->Deleted = true;
      MoveToMeeting(Xy(OrgAt((i + n - 2) % n)->Pt), p, c, nx, &cur->Pt);
      return false;
    }
    if (corner.nextSwallowed) {
      next->Deleted = true;
      MoveToMeeting(p, c, nx, Xy(OrgAt((i + 2) % n)->Pt), &cur->Pt);
      return false;
    }
    cur->NewPt.x = corner.pt.x;
    cur->NewPt.y = corner.pt.y;
  }
  return true;
}

// -- Phase 2: the raw offset ring -------------------------------------------------------

bool TPolyOffset::CreateNewPolyCopy() {
  const uint32_t n = orgPoly_->GetCount();
  if (newPoly_->SetCapacity(n, 0) != Fundal::kOk) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (!InsertCopy(newPoly_, i, TPolyOffsetNewPt{i, OrgAt(i)->NewPt, nullptr, -1, false, false}))
      return false;
  }
  return true;
}

// -- Phase 3: self-crossings ---------------------------------------------------------------

std::vector<TPolyOffsetSelfInt> TPolyOffset::CalcNewPolySelfIntList() const {
  std::vector<TPolyOffsetSelfInt> crossings;
  const uint32_t n = newPoly_->GetCount();
  if (n < 4) return crossings;
  const uint32_t edgeCount = closed_ != 0 ? n : n - 1;

  std::vector<TEdge> edges;
  edges.reserve(edgeCount);
  for (uint32_t k = 0; k < edgeCount; ++k) {
    TEdge e;
    e.from = Xy(NewAt(k)->Pt);
    e.to = Xy(NewAt((k + 1) % n)->Pt);
    if (!e.line.From2P(e.from, e.to)) continue; // a zero-length edge crosses nothing
    e.xMin = std::fmin(e.from.x, e.to.x);
    e.xMax = std::fmax(e.from.x, e.to.x);
    e.yMin = std::fmin(e.from.y, e.to.y);
    e.yMax = std::fmax(e.from.y, e.to.y);
    e.index = k;
    edges.push_back(e);
  }

  // Sweep over x: a crossing point lies in the boxes of both edges, so pairs whose boxes are
  // apart are never tested. The two IntersectEx calls compute the very same point (their
  // determinants differ only in sign), which makes the box test exact.
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.xMin < b.xMin; });
  for (size_t s = 0; s < edges.size(); ++s) {
    for (size_t t = s + 1; t < edges.size() && edges[t].xMin <= edges[s].xMax; ++t) {
      if (!BoxesOverlap(edges[s], edges[t])) continue;
      const bool sFirst = edges[s].index < edges[t].index;
      const TEdge& e = sFirst ? edges[s] : edges[t];
      const TEdge& f = sFirst ? edges[t] : edges[s];
      T_POINT2D at;
      if (EdgesCross(e, f, &at))
        crossings.push_back({e.index, (e.index + 1) % n, f.index, (f.index + 1) % n, at});
    }
  }
  return crossings;
}

// The points inserted at the crossings, gap by gap: gap k holds, in ring order, those between the
// offset ring's point k and point k + 1; the last gap, between the last point and the first, is at
// the front of the array. Inserting a point at the index of a ring point puts it at the end of the
// gap before that point, and at the index of an inserted point just before that one in its gap,
// so each insertion can be made in its gap and the array built once at the end, in the very order
// that inserting each point into the array at its index would give.
struct TPolyOffset::TCrossingGaps {
  std::vector<std::vector<TPolyOffsetNewPt*>> gaps;
  std::vector<std::unique_ptr<TPolyOffsetNewPt>> made; // owned until the array takes them

  // A new point in gap k before its `at`-th point (at its end for at = its size); null when memory
  // ran out.
  TPolyOffsetNewPt* Insert(uint32_t k, size_t at, const TPolyOffsetNewPt& value) {
    std::unique_ptr<TPolyOffsetNewPt> point(Toolra::NewNoThrow<TPolyOffsetNewPt>(value));
    if (point == nullptr) return nullptr;
    gaps[k].insert(gaps[k].begin() + static_cast<std::ptrdiff_t>(at), point.get());
    made.push_back(std::move(point));
    return made.back().get();
  }
};

bool TPolyOffset::InsertCrossingPoints(const std::vector<TPolyOffsetSelfInt>& crossings) {
  const uint32_t n = newPoly_->GetCount();
  TCrossingGaps gaps;
  gaps.gaps.resize(n);
  gaps.made.reserve(2 * crossings.size());
  std::vector<TPolyOffsetNewPt*> first(crossings.size());
  std::vector<uint32_t> firstAt(crossings.size());
  if (!InsertFirstEdgePts(crossings, gaps, first, firstAt) || !InsertNewPts(crossings, gaps, first, firstAt))
    return false;
  // The array in its final order: the last gap, then each ring point followed by its gap.
  std::vector<TPolyOffsetNewPt*> ring;
  ring.reserve(n + gaps.made.size());
  ring.insert(ring.end(), gaps.gaps[n - 1].begin(), gaps.gaps[n - 1].end());
  for (uint32_t k = 0; k < n; ++k) {
    ring.push_back(NewAt(k));
    if (k + 1 < n) ring.insert(ring.end(), gaps.gaps[k].begin(), gaps.gaps[k].end());
  }
  if (newPoly_->SetCount(static_cast<uint32_t>(ring.size()), 0) != Fundal::kOk) return false;
  for (uint32_t i = 0; i < ring.size(); ++i) newPoly_->Replace(i, ring[i], 0);
  for (std::unique_ptr<TPolyOffsetNewPt>& point : gaps.made) point.release();
  return true;
}

// Crossings in the order given by their edge's start (the index in `from`), then by their distance
// from the point there, then by `tie`; answers the indices of `crossings` in that order.
std::vector<uint32_t> TPolyOffset::CrossingOrder(const std::vector<TPolyOffsetSelfInt>& crossings,
                                                 uint32_t TPolyOffsetSelfInt::*from,
                                                 const std::vector<uint32_t>& tie) const {
  struct TKey {
    uint32_t from;
    L distance2;
    uint32_t tie;
    uint32_t index;
  };
  std::vector<TKey> keys;
  keys.reserve(crossings.size());
  for (uint32_t i = 0; i < crossings.size(); ++i) {
    const TPolyOffsetSelfInt& c = crossings[i];
    keys.push_back({c.*from, SquaredDistance2D(c.Pt, NewAt(c.*from)->Pt), tie[i], i});
  }
  // The tie decides between crossings at the same place, so the order is always the same.
  std::sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) {
    if (a.from != b.from) return a.from < b.from;
    if (a.distance2 != b.distance2) return a.distance2 < b.distance2;
    return a.tie < b.tie;
  });
  std::vector<uint32_t> order;
  order.reserve(keys.size());
  for (const TKey& k : keys) order.push_back(k.index);
  return order;
}

bool TPolyOffset::InsertFirstEdgePts(const std::vector<TPolyOffsetSelfInt>& crossings, TCrossingGaps& gaps,
                                     std::vector<TPolyOffsetNewPt*>& first, std::vector<uint32_t>& firstAt) {
  std::vector<uint32_t> second(crossings.size());
  for (uint32_t i = 0; i < crossings.size(); ++i) second[i] = crossings[i].Edge2From;
  // Each point goes in before the first edge's end: at the end of that edge's gap.
  for (const uint32_t i : CrossingOrder(crossings, &TPolyOffsetSelfInt::Edge1From, second)) {
    const TPolyOffsetSelfInt& c = crossings[i];
    const TPolyOffsetNewPt* from = NewAt(c.Edge1From);
    const TPolyOffsetNewPt point{from->OrgIdx, {c.Pt.x, c.Pt.y, from->Pt.z}, nullptr, -1, false, false};
    firstAt[i] = static_cast<uint32_t>(gaps.gaps[c.Edge1From].size());
    first[i] = gaps.Insert(c.Edge1From, firstAt[i], point);
    if (first[i] == nullptr) return false;
  }
  return true;
}

bool TPolyOffset::InsertNewPts(const std::vector<TPolyOffsetSelfInt>& crossings, TCrossingGaps& gaps,
                               const std::vector<TPolyOffsetNewPt*>& first, const std::vector<uint32_t>& firstAt) {
  const auto n = static_cast<uint32_t>(gaps.gaps.size());
  // Ties between crossings at the same place go by the array index of their first points: their
  // places in the array as it stands now (the last gap first, then each point and its gap).
  std::vector<uint32_t> before(n + 1, static_cast<uint32_t>(gaps.gaps[n - 1].size()));
  for (uint32_t k = 0; k < n; ++k) before[k + 1] = before[k] + 1 + (k + 1 < n ? static_cast<uint32_t>(gaps.gaps[k].size()) : 0);
  std::vector<uint32_t> firstIndex(crossings.size());
  for (uint32_t i = 0; i < crossings.size(); ++i) {
    const uint32_t e = crossings[i].Edge1From;
    firstIndex[i] = (e + 1 < n ? before[e] + 1 : 0) + firstAt[i];
  }
  for (const uint32_t i : CrossingOrder(crossings, &TPolyOffsetSelfInt::Edge2From, firstIndex)) {
    const TPolyOffsetSelfInt& c = crossings[i];
    // The second edge may already be cut into pieces: walking back from its end, the piece whose
    // box holds the crossing; the point goes in before the piece's end. Past the edge's start
    // (a = -1) it goes in before the start, at the end of the gap before it.
    const uint32_t f = c.Edge2From;
    const std::vector<TPolyOffsetNewPt*>& gap = gaps.gaps[f];
    const TPolyOffsetNewPt* start = NewAt(f);
    const TPolyOffsetNewPt* end = NewAt((f + 1) % n);
    const auto pointAt = [&](std::ptrdiff_t k) {
      return k < 0 ? start : (k == static_cast<std::ptrdiff_t>(gap.size()) ? end : gap[k]);
    };
    std::ptrdiff_t a = static_cast<std::ptrdiff_t>(gap.size());
    while (a >= 0 && !InGrownBox(pointAt(a - 1)->Pt, pointAt(a)->Pt, c.Pt)) --a;
    const TPolyOffsetNewPt* there = pointAt(a);
    const TPolyOffsetNewPt point{there->OrgIdx, {c.Pt.x, c.Pt.y, there->Pt.z}, nullptr, -1, false, false};
    TPolyOffsetNewPt* second = a >= 0 ? gaps.Insert(f, static_cast<size_t>(a), point)
                                      : gaps.Insert((f + n - 1) % n, gaps.gaps[(f + n - 1) % n].size(), point);
    if (second == nullptr) return false;
    second->Twin = first[i];
    first[i]->Twin = second;
  }
  return true;
}

// -- Phase 4: classification ----------------------------------------------------------------

void TPolyOffset::AssignSelfIntIDs() {
  int32_t next = 0;
  for (TPolyOffsetNewPt* point : ring_)
    if (point->Twin != nullptr) point->IntID = next++;
}

std::vector<TPolyOffsetIntID> TPolyOffset::CreateIntIDList() const {
  std::vector<TPolyOffsetIntID> ids;
  for (uint32_t k = 0; k < ring_.size(); ++k) {
    const TPolyOffsetNewPt* point = ring_[k];
    if (point->Twin != nullptr)
      ids.push_back({point->IntID, point->Twin->IntID, k, TPolyOffsetIntID::kNoRec, 0, 0});
  }
  return ids;
}

void TPolyOffset::MarkTwins(std::vector<TPolyOffsetIntID>& ids) const {
  const auto matches = [&](const TPolyOffsetIntID& r, size_t j) {
    return ids[j].ID == r.TwinID && ids[j].TwinID == r.ID;
  };
  for (TPolyOffsetIntID& r : ids) {
    // Records are made in the order the numbers were given, so the twin's record normally sits at
    // its number; otherwise search from the last record.
    const auto guess = static_cast<size_t>(r.TwinID);
    if (r.TwinID >= 0 && guess < ids.size() && matches(r, guess)) {
      r.TwinRec = static_cast<uint32_t>(guess);
      continue;
    }
    for (size_t j = ids.size(); j-- > 0;) {
      if (matches(r, j)) {
        r.TwinRec = static_cast<uint32_t>(j);
        break;
      }
    }
  }
}

void TPolyOffset::MarkBadSplits(std::vector<TPolyOffsetIntID>& ids) {
  // Record j is badly split when a record i before it holds j inside its span, i < j < end(i) with
  // end(i) = min(TwinRec(i), count), but not j's twin: TwinRec(j) < i or TwinRec(j) > end(i).
  // Marks are only ever set, so rather than walk every span (quadratic when spans are long) ask for
  // each j whether such an i exists: (a) one with TwinRec(j) < i < j and end(i) > j, the largest
  // end among the records between; (b) one with i < j and j < end(i) < TwinRec(j), an end of an
  // earlier record in that range.
  const auto count = static_cast<uint32_t>(ids.size());
  std::vector<uint32_t> end(count);
  for (uint32_t i = 0; i < count; ++i) end[i] = std::min(ids[i].TwinRec, count);
  const TRangeMax largestEnd(end);
  TCountTree earlierEnds(count + 1);
  std::vector<uint8_t> bad(count, 0);
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t twin = ids[j].TwinRec;
    const bool between = twin < j && twin + 1 < j && largestEnd.Max(twin + 1, j - 1) > j;
    const uint32_t upper = twin > count ? count : twin - 1; // ends below the twin (none for twin 0)
    const bool earlier = twin > 0 && j + 1 <= upper && earlierEnds.Count(j + 1, upper) > 0;
    bad[j] = between || earlier;
    earlierEnds.Add(end[j]);
  }
  const auto mark = [&](uint32_t rec) {
    ids[rec].BadSplit = 1;
    ring_[ids[rec].NewIdx]->Skip = true;
  };
  for (uint32_t j = 0; j < count; ++j) {
    if (bad[j] == 0) continue;
    mark(j);
    if (ids[j].TwinRec < count) mark(ids[j].TwinRec);
  }
}

void TPolyOffset::MarkBadCycles(std::vector<TPolyOffsetIntID>& ids) const {
  const auto n = static_cast<uint32_t>(ring_.size());
  std::vector<uint8_t> tilted(n);
  for (uint32_t k = 0; k < n; ++k) tilted[k] = static_cast<uint8_t>(CheckNewPolyEdgeTilted(k));
  // A walk from any point that a closing walk jumped to runs along the very same edges and closes
  // too, so those points need no walk of their own.
  std::vector<uint8_t> onGoodCycle(n, 0);
  std::vector<uint32_t> jumpedTo;
  for (TPolyOffsetIntID& r : ids) {
    if (r.BadSplit != 0 || onGoodCycle[r.NewIdx] != 0) continue;
    // A cycle that closes visits each point once; a walk longer than the ring never closes.
    const uint32_t start = r.NewIdx;
    uint32_t k = start;
    bool closed = false;
    jumpedTo.clear();
    for (uint32_t steps = 0; steps <= n; ++steps) {
      const TPolyOffsetNewPt* point = ring_[k];
      if (k != start && point->Twin != nullptr && !point->Skip) {
        k = TwinIndex(ids, k);
        jumpedTo.push_back(k);
        closed = k == start;
        if (closed) break;
      }
      if (tilted[k] != 0) break;
      k = (k + 1) % n;
    }
    if (!closed) {
      r.BadCycle = 1;
      continue;
    }
    for (uint32_t target : jumpedTo) onGoodCycle[target] = 1;
  }
}

int32_t TPolyOffset::CheckNewPolyEdgeTilted(uint32_t k) const {
  const auto n = static_cast<uint32_t>(ring_.size());
  const TPolyOffsetNewPt* a = ring_[k];
  const TPolyOffsetNewPt* b = ring_[(k + 1) % n];
  const TPolyOffsetOrgPt* orgA = OrgAt(a->OrgIdx);
  const TPolyOffsetOrgPt* orgB = OrgAt(b->OrgIdx);
  if (orgA == nullptr || orgB == nullptr) return 0;
  T_VECTOR3D offsetDir = T_VECTOR3D(b->Pt) - T_VECTOR3D(a->Pt);
  T_VECTOR3D baseDir = T_VECTOR3D(orgB->NewPt) - T_VECTOR3D(orgA->NewPt);
  offsetDir.SafeNormalize();
  baseDir.SafeNormalize();
  return Opposite(offsetDir.x, baseDir.x) && Opposite(offsetDir.y, baseDir.y) ? 1 : 0;
}

uint32_t TPolyOffset::TwinIndex(const std::vector<TPolyOffsetIntID>& ids, uint32_t k) const {
  return ids[static_cast<size_t>(ring_[k]->Twin->IntID)].NewIdx;
}

// -- Phase 5: results --------------------------------------------------------------------------

bool TPolyOffset::TraceRings(const std::vector<TPolyOffsetIntID>& ids) {
  const auto n = static_cast<uint32_t>(ring_.size());
  std::vector<const TPolyOffsetNewPt*> points;
  for (const TPolyOffsetIntID& r : ids) {
    if (r.BadSplit != 0 || r.BadCycle != 0 || ring_[r.NewIdx]->Used) continue;
    // A ring that has not closed after one point more than the ring holds never will: dropped.
    const uint32_t start = r.NewIdx;
    uint32_t k = start;
    bool complete = false;
    points.clear();
    for (uint32_t steps = 0; steps <= n; ++steps) {
      const TPolyOffsetNewPt* v = ring_[k];
      if (k != start && v->Twin != nullptr && !v->Skip) {
        k = TwinIndex(ids, k);
        complete = k == start;
        if (complete) break;
        ring_[k]->Used = true;
      }
      if (!v->Skip) points.push_back(v);
      k = (k + 1) % n;
    }
    if (complete && !AddSubPoly(points)) return false;
  }
  return true;
}

bool TPolyOffset::AddSubPoly(const std::vector<const TPolyOffsetNewPt*>& points) {
  std::unique_ptr<T_V3DLIST> list(Toolra::NewNoThrow<T_V3DLIST>());
  if (list == nullptr) return false;
  for (const TPolyOffsetNewPt* point : points) {
    const T_VECTOR3D position(point->Pt);
    const int index = list->Add(&position);
    if (index < 0) return false;
    list->ChangeID(static_cast<unsigned>(index), point->OrgIdx);
  }
  list->SetClosed(1);
  if (!InsertCopy(subPolys_, subPolys_->GetCount(), TPolyOffsetSubPoly{list.get(), 0, 0.0}))
    return false;
  list.release();
  return true;
}

void TPolyOffset::MeasureAndFilterResults() {
  const uint32_t count = subPolys_->GetCount();
  std::vector<TPolyOffsetSubPoly*> subs(count);
  for (uint32_t i = 0; i < count; ++i) {
    TPolyOffsetSubPoly* sub = SubAt(i);
    sub->List->RemoveDupedPts(/*consecutive=*/1, kDupedResultGap);
    const vlist::TRingArea area = vlist::RingArea(vlist::TXYRing(*sub->List));
    sub->Orientation = area.Order();
    sub->Area = static_cast<double>(std::fabs(area.twice / 2));
    subs[i] = sub;
  }
  if (keepOrg_ != 0) return;
  const auto larger = [](const TPolyOffsetSubPoly* a, const TPolyOffsetSubPoly* b) {
    return a->Area > b->Area;
  };
  std::stable_sort(subs.begin(), subs.end(), larger);
  for (uint32_t i = 0; i < count; ++i) subPolys_->Replace(i, subs[i], /*clear=*/0);
  for (uint32_t i = count; i-- > 0;) {
    if (subs[i]->Orientation != 1 || subs[i]->List->GetCount() < 3) subPolys_->Remove(i, /*clear=*/1);
  }
}

// -- Results -----------------------------------------------------------------------------------

uint32_t TPolyOffset::GetNewPolyCount() const {
  return subPolys_ == nullptr ? 0 : subPolys_->GetCount();
}

uint32_t TPolyOffset::GetNewPolyNumPts(uint32_t ring) const {
  const TPolyOffsetSubPoly* sub = SubAt(ring);
  return sub == nullptr ? 0 : sub->List->GetCount();
}

bool TPolyOffset::GetNewPolyPt(uint32_t ring, uint32_t vertex, T_POINT3D* out) const {
  const TPolyOffsetSubPoly* sub = SubAt(ring);
  const T_VECTOR3D* v = sub == nullptr ? nullptr : sub->List->GetVertex(vertex);
  if (v == nullptr || out == nullptr) return false;
  *out = *v;
  return true;
}

// -- Access --------------------------------------------------------------------------------------

TPolyOffsetOrgPt* TPolyOffset::OrgAt(uint32_t i) const {
  return orgPoly_ == nullptr ? nullptr : static_cast<TPolyOffsetOrgPt*>(orgPoly_->GetEx(i));
}

TPolyOffsetSubPoly* TPolyOffset::SubAt(uint32_t i) const {
  return subPolys_ == nullptr ? nullptr : static_cast<TPolyOffsetSubPoly*>(subPolys_->GetEx(i));
}

TPolyOffsetNewPt* TPolyOffset::NewAt(uint32_t i) const {
  return static_cast<TPolyOffsetNewPt*>(newPoly_->GetEx(i));
}

} // namespace Trigal
