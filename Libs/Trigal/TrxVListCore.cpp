/*
 * Runs the planar tests of both vertex lists on a TXYRing, a contiguous x/y copy, so no test
 * changes the list itself. Two walkers do the crossing work: one runs a probing segment along the
 * ring's sides, the other pairs the sides with each other. Both hand their finds to a callback
 * whose false answer ends the walk, so collectors and yes/no tests share the same geometry. The
 * orientation, form and point-inside tests take no closed flag and wrap from the last vertex to
 * the first.
 */
#include "Trigal/TrxVListCore.h"

#include "Fundal/IStdInterface.h"
#include "Fundal/PlaneSums.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstddef>

namespace Trigal::vlist {

namespace {
using Fundal::T_POINT2D;
using L = long double;

// Crossings closer than this to an end of a side or of the probing segment are not crossings.
constexpr L kEndGap = 1e-6L;

bool Far(const T_POINT2D& p, const T_POINT2D& q) { return T_VECTOR2D(p).Distance(T_VECTOR2D(q)) > kEndGap; }

bool Same(const T_POINT2D& p, const T_POINT2D& q) { return p.x == q.x && p.y == q.y; }

// The turn at b on the way a -> b -> c: positive for a left turn, rounded to double.
double Turn(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  // Cross product of b - a and c - b, widened before subtracting. For (0,0), (1,0), (1,1) it is 1
  // * 1 - 0 * 0 = 1, a left turn.
  return static_cast<double>((L(b.x) - a.x) * (L(c.y) - b.y) - (L(b.y) - a.y) * (L(c.x) - b.x));
}

unsigned SideCount(const TXYRing& ring, bool closed) {
  const unsigned n = ring.size();
  return n == 0 ? 0 : (closed ? n : n - 1);
}

// Calls fn(point) for every proper crossing of the segment A-B with a side of the ring, in side
// order, until fn answers false. Answers false when there is no segment (A = B, no vertex).
template <class Fn>
bool ForEachLineCrossing(const TXYRing& ring, bool closed, const T_VECTOR2D* p1, const T_VECTOR2D* p2,
                         int isDir, Fn&& fn) {
  if (ring.size() == 0 || p1 == nullptr || p2 == nullptr) return false;
  const T_POINT2D a{p1->x, p1->y};
  // With isDir set, p2 is an offset from p1: p1 (1,1) and p2 (3,0) probe as far as (4,1).
  const T_VECTOR2D endB = isDir != 0 ? *p1 + *p2 : *p2;
  const T_POINT2D b{endB.x, endB.y};
  T_LINE2D segment;
  if (!segment.From2P(a, b)) return false;
  const unsigned n = ring.size();
  const unsigned sides = SideCount(ring, closed);
  for (unsigned k = 0; k < sides; ++k) {
    const T_POINT2D& s = ring[k];
    const T_POINT2D& e = ring[(k + 1) % n];
    const T_LINE2D side(s, e);
    T_POINT2D x{}, y{};
    // The calls swap roles, one given the side's ends and the other the segment's; both must
    // answer 3 for the pair to count.
    if (segment.IntersectEx(side, s, e, &x) != 3 || side.IntersectEx(segment, a, b, &y) != 3) continue;
    if (Far(x, s) && Far(y, e) && Far(y, a) && Far(y, b) && !fn(x)) break;
  }
  return true;
}

// Calls fn(record) for every pair of non-adjacent sides that cross, until fn answers false.
template <class Fn>
void ForEachSelfCrossing(const TXYRing& ring, bool closed, Fn&& fn) {
  const unsigned n = ring.size();
  if (n < 4) return;
  const unsigned last = closed ? n - 1 : n - 2;
  for (unsigned i = 0; i <= last; ++i) {
    const T_POINT2D& si = ring[i];
    const T_POINT2D& ei = ring[(i + 1) % n];
    if (Same(si, ei)) continue;
    const T_LINE2D lineI(si, ei);
    // Neighbouring sides are paired too, but they meet at their shared vertex, which the distance
    // test drops. In the closed ring (0,0), (2,2), (2,0), (0,2) sides 0 and 2 cross, giving the
    // record 0, 1, 2, 3 with point (1,1).
    for (unsigned j = i + 1; j <= last; ++j) {
      const T_POINT2D& sj = ring[j];
      const T_POINT2D& ej = ring[(j + 1) % n];
      if (Same(sj, ej)) continue;
      const T_LINE2D lineJ(sj, ej);
      T_POINT2D onI{}, onJ{};
      if (lineJ.IntersectEx(lineI, si, ei, &onI) != 3 || lineI.IntersectEx(lineJ, sj, ej, &onJ) != 3) continue;
      if (!(Far(onI, si) && Far(onI, ei) && Far(onJ, sj) && Far(onJ, ej))) continue;
      const T_SELFINT_SIDES crossing{i, (i + 1) % n, j, (j + 1) % n, T_VECTOR2D(onI)};
      if (!fn(crossing)) return;
    }
  }
}
} // namespace

// -- Record lists ---------------------------------------------------------------------

void ReleaseRecordList(IRecList*& list) {
  Fundal::StdClassFree(list);
  // AddRecord makes a new list only when it finds null here; otherwise it would append to the
  // freed one.
  list = nullptr;
}

Fundal::T_POINT2D* TXYRing::AllocPoints(unsigned count) {
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewArrayNoThrow<Fundal::T_POINT2D>(count);
}

// -- Planar tests -----------------------------------------------------------------------

T_V2DLIST* FindIntersectionsWithLine(const TXYRing& ring, bool closed, const T_VECTOR2D* p1,
                                     const T_VECTOR2D* p2, int isDir) {
  // Made at the first crossing, so null means none found; a failed append also answers null and
  // discards the partial list. Points come in side order, not by distance along the segment, and
  // the caller owns the list.
  T_V2DLIST* points = nullptr;
  bool failed = false;
  ForEachLineCrossing(ring, closed, p1, p2, isDir, [&](const T_POINT2D& x) {
    if (points == nullptr) {
      Toolra::TMakeAllocSafe guard;
      points = Toolra::NewNoThrow<T_V2DLIST>();
    }
    failed = points == nullptr || points->Add(x.x, x.y) < 0;
    return !failed;
  });
  if (failed) {
    delete points;
    return nullptr;
  }
  return points;
}

bool HasIntersectionWithLine(const TXYRing& ring, bool closed, const T_VECTOR2D* p1, const T_VECTOR2D* p2,
                             int isDir) {
  bool found = false;
  ForEachLineCrossing(ring, closed, p1, p2, isDir, [&](const T_POINT2D&) {
    found = true;
    return false;
  });
  return found;
}

// One vote per corner, whatever its size: a counterclockwise L shape has 5 left turns and 1 right
// turn, so 4 votes and the answer 1. SignedAreaOrder answers -1 for the same ring.
int OrderVotes(const TXYRing& ring) {
  const unsigned n = ring.size();
  if (n < 3) return 0;
  long votes = 0;
  for (unsigned i = 0; i < n; ++i) {
    const double e = Turn(ring[i], ring[(i + 1) % n], ring[(i + 2) % n]);
    votes += (e > 0) - (e < 0);
  }
  return (votes > 0) - (votes < 0);
}

TRingArea RingArea(const TXYRing& ring) {
  const unsigned n = ring.size();
  if (n < 3) return {0.0L, true};
  const T_POINT2D& o = ring[0];
  const L twiceArea = Fundal::TwiceSignedArea<L>(n, [&ring](std::size_t i) -> const T_POINT2D& {
    return ring[static_cast<unsigned>(i)];
  });
  L xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  for (unsigned i = 0; i < n; ++i) {
    const L px = L(ring[i].x) - o.x, py = L(ring[i].y) - o.y;
    xMin = std::min(xMin, px);
    xMax = std::max(xMax, px);
    yMin = std::min(yMin, py);
    yMax = std::max(yMax, py);
  }
  const L side = std::max(xMax - xMin, yMax - yMin);
  // The limit grows with the square of the size, so scale does not matter: a 1 by 1e-11 rectangle
  // has twice-area 2e-11, below 1e-10, and is flat. Coincident points are flat too, as 0 <= 0.
  return {twiceArea, std::fabs(twiceArea) <= 1e-10L * side * side};
}

int SignedAreaOrder(const TXYRing& ring) { return RingArea(ring).Order(); }

int FormCheck(const TXYRing& ring) {
  const unsigned n = ring.size();
  if (n < 3) return 0;
  bool right = false, left = false;
  for (unsigned i = 0; i < n && !(right && left); ++i) {
    const double e = Turn(ring[i], ring[(i + 1) % n], ring[(i + 2) % n]);
    right = right || e < 0;
    left = left || e > 0;
  }
  // Mixed turns give -1. The answer 1 does not prove a simple ring: a five-pointed star drawn in
  // one stroke turns one way throughout.
  if (right && left) return -1;
  return (right || left) ? 1 : 0;
}

bool HasSelfIntersection(const TXYRing& ring, bool closed) {
  bool found = false;
  ForEachSelfCrossing(ring, closed, [&](const T_SELFINT_SIDES&) {
    found = true;
    return false;
  });
  return found;
}

IRecList* SelfIntSidesList(const TXYRing& ring, bool closed) {
  IRecList* sides = NewRecordList(sizeof(T_SELFINT_SIDES));
  if (sides == nullptr) return nullptr;
  bool failed = false;
  ForEachSelfCrossing(ring, closed, [&](const T_SELFINT_SIDES& crossing) {
    failed = sides->Append(&crossing, nullptr) != 0;
    return !failed;
  });
  // The release also nulls `sides`, so the caller gets null, not a partial list.
  if (failed) ReleaseRecordList(sides);
  return sides;
}

bool PtInside(const TXYRing& ring, const T_VECTOR2D* p) {
  const unsigned n = ring.size();
  if (n < 3 || p == nullptr) return false;
  bool inside = false;
  for (unsigned i = 0; i < n; ++i) {
    const T_POINT2D& a = ring[i];
    const T_POINT2D& b = ring[(i + 1) % n];
    if (a.y == b.y) continue;
    // Counts the sides met going towards larger x; an odd count is inside. The lower y is excluded
    // and the upper included, so a vertex passed on the way up or down counts once. In the square
    // (0,0) to (2,2), the point (1,1) meets only the side x = 2 and is inside; (1,2) is inside,
    // (1,0) is not.
    if (!(std::min(a.y, b.y) < p->y && p->y <= std::max(a.y, b.y) && p->x <= std::max(a.x, b.x))) continue;
    if (a.x == b.x || p->x <= a.x + (L(p->y) - a.y) * (L(b.x) - a.x) / (L(b.y) - a.y)) inside = !inside;
  }
  return inside;
}

bool IntersectsOther(const TXYRing& ring, bool closed, const TXYRing& other) {
  if (ring.size() < 2 || other.size() < 2) return false;
  // `other` is walked as an open chain, so its closing side takes no part. A figure lying wholly
  // inside the other without crossing it answers false.
  for (unsigned k = 0; k + 1 < other.size(); ++k) {
    const T_VECTOR2D a(other[k]), b(other[k + 1]);
    if (HasIntersectionWithLine(ring, closed, &a, &b, 0)) return true;
  }
  return false;
}

} // namespace Trigal::vlist
