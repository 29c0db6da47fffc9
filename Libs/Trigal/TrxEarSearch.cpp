#include "Trigal/TrxEarSearch.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxPredicates.h"
#include "Trigal/TrxSimpleRing.h"

namespace Trigal {

namespace {

using Fundal::T_POINT2D;

// Below this many points a walk over the ring is as quick as any index.
constexpr unsigned kIndexFrom = 64;
constexpr double kCellsPerPoint = 0.25;
// With every coordinate 0 or of a magnitude in this range, differences of coordinates are 0 or at
// least 2^-452 and products at most 2^802: no orientation value underflows or overflows, so the
// signs PtOrientation gives are exact and the error bounds below hold.
constexpr double kSafeMin = 0x1p-400;
constexpr double kSafeMax = 0x1p400;
// Bounds on the error of the plain double orientation against the exact value, relative to
// |left| + |right| (Shewchuk's first-stage bound for doubles is 3.3e-16), and, for comparisons with
// a tolerance, against PtOrientation's rounded value as well.
constexpr double kSignBound = 4e-16;
constexpr double kNearMargin = 2e-15;
constexpr unsigned kInRing = ~0u;
// Vertices tried on either side of a diagonal before its band is searched.
constexpr unsigned kNeighbourProbes = 3;

bool SafeCoordinate(double c) {
  const double a = std::fabs(c);
  return a == 0 || (a >= kSafeMin && a <= kSafeMax);
}

// The exact sign of orient(a, b, c); the plain double evaluation decides where it can. Inlined by
// force: it runs for every vertex the ear query meets, and a call costs as much as the test.
[[gnu::always_inline]] inline int OrientationSign(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  const double left = (a.x - c.x) * (b.y - c.y), right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right, bound = kSignBound * (std::fabs(left) + std::fabs(right));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return PtOrientationSign(&a, &b, &c);
}

// |PtOrientation(a, b, p)| < tol, with the plain evaluation deciding where it is clear.
bool NearLine(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& p, double tol) {
  const double left = (a.x - p.x) * (b.y - p.y), right = (a.y - p.y) * (b.x - p.x);
  const double value = std::fabs(left - right);
  const double margin = kNearMargin * (std::fabs(left) + std::fabs(right) + tol);
  if (value < tol - margin) return true;
  if (value > tol + margin) return false;
  return std::fabs(PtOrientation(&a, &b, &p)) < tol;
}

// NearLine for many p against one line: the distance to the normalised line decides all but the
// points within rounding of the band's edge. `extent` bounds |x| + |y| differences of all points.
class TNearTest {
public:
  // The first stage alone, in values of its own: a loop that holds one keeps them in registers,
  // where members of a test whose address reaches the exact stage would be read again each time.
  struct TFarTest {
    double ax, ay, nx, ny, far;
    bool operator()(double x, double y) const { return std::fabs((x - ax) * nx + (y - ay) * ny) > far; }
  };

  TNearTest(const T_POINT2D& a, const T_POINT2D& b, double tol, double extent) : a_(a), b_(b), tol_(tol) {
    far_ = {a.x, a.y, 0, 0, HUGE_VAL};
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (length == 0) return; // every point has orientation 0
    far_.nx = -dy / length;
    far_.ny = dx / length;
    // |PtOrientation| < tol leaves the exact value below tol plus its rounding, and the exact
    // distance below that over the length; the computed distance adds its own rounding.
    far_.far = (tol * (1 + kNearMargin) + kNearMargin * 1e-3 * extent * extent) / length * (1 + kNearMargin) +
               kNearMargin * extent;
  }
  bool operator()(const T_POINT2D& p) const { return !far_(p.x, p.y) && Near(p); }
  TFarTest Far() const { return far_; }
  // The answer for a point the first stage let through.
  bool Near(const T_POINT2D& p) const { return NearLine(a_, b_, p, tol_); }

private:
  T_POINT2D a_, b_;
  double tol_;
  TFarTest far_;
};

template <class T>
bool Allocate(std::unique_ptr<T[]>& array, size_t count) {
  array.reset(Toolra::NewArrayNoThrow<T>(count));
  return array != nullptr;
}

} // namespace

// -- Preparation ------------------------------------------------------------------------------

struct TEarSearch::TPointIndex {
  TPointGrid grid;
  TPointSet live;     // the vertices still in the ring
  TPointSet notRight; // those among them where the ring does not turn right
};

TEarSearch::TEarSearch(const TPolyTriangulatorRing& ring) : ring_(ring) {}

TEarSearch::~TEarSearch() = default;

void TEarSearch::Prepare() {
  const unsigned n = ring_.Count();
  if (n < kIndexFrom || !pts_.Reserve(n)) return;
  slots_ = n;
  T_POINT2D lo = ring_[0].Pt, hi = lo;
  for (unsigned k = 0; k < n; ++k) {
    pts_[k] = ring_[k].Pt;
    if (!SafeCoordinate(pts_[k].x) || !SafeCoordinate(pts_[k].y)) return;
    lo = {std::min(lo.x, pts_[k].x), std::min(lo.y, pts_[k].y)};
    hi = {std::max(hi.x, pts_[k].x), std::max(hi.y, pts_[k].y)};
  }
  extent_ = (hi.x - lo.x) + (hi.y - lo.y);
  if (!AllocateIndex()) return;
  index_ = NewPointIndex(nullptr);
  if (index_ == nullptr) return;
  indexedCount_ = n;
  simple_ = IsSimpleRing(std::span<const T_POINT2D>(pts_.get(), n));
  indexed_ = true;
}

std::unique_ptr<TEarSearch::TPointIndex> TEarSearch::NewPointIndex(std::unique_ptr<TPointIndex> reuse) {
  Toolra::TMakeAllocSafe guard;
  const unsigned n = ring_.Count();
  std::unique_ptr<TPointIndex> index = reuse != nullptr ? std::move(reuse)
                                                        : std::unique_ptr<TPointIndex>(Toolra::NewNoThrow<TPointIndex>());
  if (index == nullptr || !order_.Reserve(n)) return nullptr;
  unsigned* const slots = order_.get();
  unsigned slot = ring_.First();
  for (unsigned k = 0; k < n; ++k, slot = ring_.Next(slot)) slots[k] = slot;
  if (!index->grid.Build(pts_.get(), slots_, kCellsPerPoint, slots, n) ||
      !index->live.Build(index->grid) || !index->notRight.Build(index->grid))
    return nullptr;
  for (unsigned k = 0; k < n; ++k) {
    index->live.Add(slots[k]);
    if (!TurnsRight(slots[k])) index->notRight.Add(slots[k]);
  }
  return index;
}

bool TEarSearch::AllocateIndex() {
  const unsigned n = ring_.Count();
  // Each cut changes the candidates centred at its two neighbours, so at most n + 2n distinct
  // candidates wait between two changes of the tolerance.
  deferredRoom_ = 3 * n;
  if (!removed_.Reserve(n) || !removedAt_.Reserve(n) || !witness_.Reserve(n) || !deferred_.Reserve(deferredRoom_) ||
      !Allocate(deferredOf_, n))
    return false;
  std::fill(removedAt_.get(), removedAt_.get() + n, kInRing);
  std::fill(witness_.get(), witness_.get() + n, TWitness{kInRing, kInRing, kInRing});
  return true;
}

bool TEarSearch::TurnsRight(unsigned slot) const {
  return OrientationSign(ring_[ring_.Prev(slot)].Pt, ring_[slot].Pt, ring_[ring_.Next(slot)].Pt) < 0;
}

void TEarSearch::UpdateTurn(unsigned slot) {
  TPointSet& notRight = index_->notRight;
  const bool right = TurnsRight(slot);
  if (right && notRight.Contains(slot)) notRight.Remove(slot);
  if (!right && !notRight.Contains(slot)) notRight.Add(slot);
}

// -- Questions ----------------------------------------------------------------------------------

TEarSearch::TEar TEarSearch::EarByCorners(unsigned u, unsigned v, unsigned w) const {
  const T_POINT2D &a = ring_[u].Pt, &b = ring_[v].Pt, &c = ring_[w].Pt;
  if (EarCross(a, b, c) > 0) return TEar::kNo;
  if (!indexed_ || !simple_) return TEar::kUndecided;
  const int turn = OrientationSign(a, b, c);
  // Collinear corners of a simple ring hold no vertex, and no edge crosses the diagonal.
  if (turn == 0) return TEar::kYes;
  return turn > 0 ? TEar::kUndecided : TEar::kIndex;
}

bool TEarSearch::VertexInside(unsigned u, unsigned v, unsigned w) const {
  const T_POINT2D &a = ring_[u].Pt, &b = ring_[v].Pt, &c = ring_[w].Pt;
  return index_->notRight.AnyInTriangle(a, b, c, [&](const TPointSet::TMember& m) {
    if (m.point == u || m.point == w) return false;
    const T_POINT2D p{m.x, m.y};
    return OrientationSign(a, b, p) < 0 && OrientationSign(b, c, p) < 0 && OrientationSign(c, a, p) < 0;
  });
}

bool TEarSearch::NearDiagonal(unsigned u, unsigned v, unsigned w, double tol) {
  if (indexed_) return NearSince(u, v, w, tol, cuts_);
  const T_POINT2D &a = ring_[u].Pt, &c = ring_[w].Pt;
  for (unsigned k = ring_.Next(w); k != u; k = ring_.Next(k))
    if (std::fabs(PtOrientation(&a, &c, &ring_[k].Pt)) < tol) return true;
  return false;
}

bool TEarSearch::NearSince(unsigned u, unsigned v, unsigned w, double tol, unsigned since) {
  const T_POINT2D &a = ring_[u].Pt, &c = ring_[w].Pt;
  const auto other = [&](unsigned p) { return p != u && p != v && p != w; };
  const TNearTest near(a, c, tol, extent_);
  // The vertex found last time for this candidate is usually near again.
  TWitness& known = witness_[v];
  if (known.u == u && known.w == w && AliveAfter(known.point, since) && near(ring_[known.point].Pt)) return true;
  unsigned found = NearNeighbour(u, w, near);
  if (found != kInRing) {
    known = {u, w, found};
    return true;
  }
  const TNearTest::TFarTest far = near.Far();
  index_->live.AnyNearLine(a, c, tol, [&, far](const TPointSet::TMember& m) {
    if (far(m.x, m.y) || !near.Near({m.x, m.y}) || !other(m.point)) return false;
    found = m.point;
    return true;
  });
  // The vertices cut off since then were in the ring too.
  for (unsigned k = since; found == kInRing && k < cuts_; ++k) {
    const unsigned p = removed_[k];
    if (other(p) && near(ring_[p].Pt)) found = p;
  }
  if (found == kInRing) return false;
  known = {u, w, found};
  return true;
}

template <class Near>
unsigned TEarSearch::NearNeighbour(unsigned u, unsigned w, const Near& near) const {
  // A vertex near a diagonal is most often one of the ring's next few beyond its ends, found here
  // before the band is searched across the whole index (which cannot be spared when none is near).
  // Vertices still in the ring were in it at any earlier time too.
  if (!ring_.InRing(u) || !ring_.InRing(w) || ring_.Count() < 2 * kNeighbourProbes + 3) return kInRing;
  for (unsigned k = 0, before = ring_.Prev(u), after = ring_.Next(w); k < kNeighbourProbes;
       ++k, before = ring_.Prev(before), after = ring_.Next(after)) {
    if (near(ring_[before].Pt)) return before;
    if (near(ring_[after].Pt)) return after;
  }
  return kInRing;
}

bool TEarSearch::KnownNear(unsigned u, unsigned v, unsigned w, double tol) const {
  if (!indexed_) return false;
  const TWitness& known = witness_[v];
  return known.u == u && known.w == w && AliveAfter(known.point, cuts_) &&
         NearLine(ring_[u].Pt, ring_[w].Pt, ring_[known.point].Pt, tol);
}

// -- Deferred questions --------------------------------------------------------------------------

bool TEarSearch::Defer(unsigned u, unsigned v, unsigned w) {
  if (!indexed_) return false;
  // A candidate examined again keeps its first record: the ring was larger then.
  const unsigned at = deferredOf_[v];
  if (at < deferredCount_) {
    const TDeferred& d = deferred_[at];
    if (d.v == v && d.u == u && d.w == w) return true;
  }
  if (deferredCount_ == deferredRoom_) return false;
  deferred_[deferredCount_] = {u, v, w, cuts_};
  deferredOf_[v] = deferredCount_++;
  return true;
}

bool TEarSearch::AnyDeferredNear(double tol) {
  for (unsigned k = 0; k < deferredCount_; ++k) {
    const TDeferred& d = deferred_[k];
    if (NearSince(d.u, d.v, d.w, tol, d.since)) return true;
  }
  return false;
}

// -- Following the ring -------------------------------------------------------------------------

void TEarSearch::Cut(unsigned u, unsigned v, unsigned w) {
  if (!indexed_) return;
  removedAt_[v] = cuts_;
  removed_[cuts_++] = v;
  TPointIndex& index = *index_;
  index.live.Remove(v);
  if (index.notRight.Contains(v)) index.notRight.Remove(v);
  UpdateTurn(u);
  UpdateTurn(w);
  if (2 * ring_.Count() <= indexedCount_ && ring_.Count() >= kIndexFrom) {
    // Without memory for a new grid the old one answers the same, only more slowly.
    std::unique_ptr<TPointIndex> fresh = NewPointIndex(std::move(spare_));
    indexedCount_ = ring_.Count();
    if (fresh != nullptr) {
      spare_ = std::move(index_);
      index_ = std::move(fresh);
    }
  }
}

} // namespace Trigal
