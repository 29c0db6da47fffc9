/*
 * Cuts a polygon into triangles by brute force, giving a slow but simple answer to compare with.
 * The ring is stripped of repeated points, checked, and turned clockwise, since IsEar accepts only
 * that sense. The main loop then walks the ring, cutting a corner when IsEar allows it and Crowded
 * does not object. When a full round yields nothing, the tolerance used by Crowded shrinks and the
 * walk goes on.
 */
#include "TrxEarCutReference.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPredicates.h"

namespace Trigal::Fixtures {

namespace {

using Fundal::T_POINT2D;

// The id travels with its point through erasing and reversing, so triangles name the caller's
// values and not ring positions.
struct Pt {
  uintptr_t id;
  T_POINT2D p;
};

double Cross(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

// Zero is neither sign, so segments that merely touch or lie in line do not count as crossing.
bool OppositeSigns(double u, double v) { return (u > 0 && v < 0) || (u < 0 && v > 0); }

bool CrossProperly(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c, const T_POINT2D& d) {
  return OppositeSigns(PtOrientation(&a, &b, &c), PtOrientation(&a, &b, &d)) &&
         OppositeSigns(PtOrientation(&c, &d, &a), PtOrientation(&c, &d, &b));
}

bool IsEar(const std::vector<Pt>& ring, size_t i0, size_t i1, size_t i2) {
  const T_POINT2D &a = ring[i0].p, &b = ring[i1].p, &c = ring[i2].p;
  // A positive value is a counterclockwise, so reflex, corner of the clockwise ring. A flat corner
  // gives zero and may still be cut.
  if (Cross(a, b, c) > 0) return false;
  const size_t n = ring.size();
  for (size_t k = 0; k < n; ++k) {
    if (k == i0 || k == i1 || k == i2) continue;
    const T_POINT2D& p = ring[k].p;
    if (PtOrientation(&a, &b, &p) < 0 && PtOrientation(&b, &c, &p) < 0 && PtOrientation(&c, &a, &p) < 0)
      return false;
  }
  // An edge can pass right through the triangle with both its ends outside, which the vertex test
  // above cannot notice.
  const T_POINT2D* corners[3] = {&a, &b, &c};
  for (size_t k = 0; k < n; ++k) {
    for (int side = 0; side < 3; ++side) {
      if (CrossProperly(ring[k].p, ring[(k + 1) % n].p, *corners[side], *corners[(side + 1) % 3])) return false;
    }
  }
  return true;
}

bool Crowded(const std::vector<Pt>& ring, size_t i, double tol) {
  const size_t n = ring.size();
  if (n == 3) return false;
  const T_POINT2D& from = ring[i].p;
  const T_POINT2D& to = ring[(i + 2) % n].p;
  // Starts after the ear's three corners and stops before i. The measure is against the whole
  // line, so a vertex beyond the diagonal's ends counts too.
  for (size_t k = (i + 3) % n; k != i; k = (k + 1) % n) {
    if (std::fabs(PtOrientation(&from, &to, &ring[k].p)) < tol) return true;
  }
  return false;
}

} // namespace

EarCutOutcome ReferenceEarCut(const Ring& given, unsigned order, const std::vector<uintptr_t>& ids) {
  std::vector<Pt> ring;
  for (size_t k = 0; k < given.size(); ++k) ring.push_back({ids.empty() ? k : ids[k], given[k]});
  for (size_t k = 0; k < ring.size();) {
    const size_t next = (k + 1) % ring.size();
    if (next == k) break;
    const long double dx = static_cast<long double>(ring[k].p.x) - ring[next].p.x;
    const long double dy = static_cast<long double>(ring[k].p.y) - ring[next].p.y;
    // Points within 1e-6 of their successor go, the last being compared with the first. k stays
    // put after an erase so that the new neighbour is tested too. NaN fails this comparison and is
    // left for the finite check.
    if (dx * dx + dy * dy <= 1e-12L) ring.erase(ring.begin() + static_cast<long>(k));
    else ++k;
  }
  if (ring.size() < 3) return {Fundal::kFailed, false, {}};
  for (const Pt& p : ring) {
    if (!std::isfinite(p.p.x) || !std::isfinite(p.p.y)) return {Fundal::kInvalidArg, false, {}};
  }
  size_t n = ring.size();
  if (order == 2) {
    if (n == 3) {
      order = Cross(ring[0].p, ring[1].p, ring[2].p) >= 0 ? 1 : 0;
    } else {
      // Order 2 means the sense is worked out here. Taking coordinates relative to the first point
      // in extended precision limits cancellation when the ring is far from the origin.
      const T_POINT2D& o = ring[0].p;
      long double twice = 0;
      for (size_t k = 0; k < n; ++k) {
        const T_POINT2D& p = ring[k].p;
        const T_POINT2D& q = ring[(k + 1) % n].p;
        twice += (static_cast<long double>(p.x) - o.x) * (static_cast<long double>(q.y) - o.y) -
                 (static_cast<long double>(q.x) - o.x) * (static_cast<long double>(p.y) - o.y);
      }
      order = twice > 0 ? 1 : 0;
    }
  }
  if (order == 1) std::reverse(ring.begin(), ring.end());

  EarCutOutcome out{Fundal::kOk, true, {}};
  T_POINT2D lo = ring[0].p, hi = lo;
  for (const Pt& p : ring) {
    lo = {std::min(lo.x, p.p.x), std::min(lo.y, p.p.y)};
    hi = {std::max(hi.x, p.p.x), std::max(hi.y, p.p.y)};
  }
  double tolerance = (hi.x - lo.x) * (hi.y - lo.y) / n;
  // The negated test also turns NaN into 1. The cap on the next line matters because infinity
  // times 0.1 stays infinite and would never drop below the limit. A 100 by 50 box with 10 points
  // starts at 500.
  if (!(tolerance >= 1.0)) tolerance = 1.0;
  tolerance = std::min(tolerance, DBL_MAX);
  size_t i = 0, rejections = 0;
  bool collinearRejected = false;
  while (n > 2) {
    const size_t i1 = (i + 1) % n, i2 = (i + 2) % n;
    const bool ear = IsEar(ring, i, i1, i2);
    const bool crowded = Crowded(ring, i, tolerance);
    if (crowded) collinearRejected = true;
    if (ear && !crowded) {
      out.triangles.push_back({ring[i].id, ring[i1].id, ring[i2].id});
      ring.erase(ring.begin() + static_cast<long>(i1));
      --n;
      rejections = 0;
      // i keeps its vertex unless it was last. With n = 5 and i = 4, vertex 0 is erased and i
      // becomes 0, the former vertex 1. This order decides which triangles come out.
      i %= n;
      continue;
    }
    if (rejections == n) {
      // A smaller tolerance helps only if Crowded turned something down since it was last lowered.
      // On giving up, the triangles cut so far stay in the result.
      if (!collinearRejected || tolerance < 1e-5) {
        out.code = Fundal::kNo;
        return out;
      }
      tolerance *= 0.1;
      collinearRejected = false;
      rejections = 0;
    } else {
      ++rejections;
    }
    i = (i + 1) % n;
  }
  return out;
}

} // namespace Trigal::Fixtures
