#include "Trigal/TrxSnap.h"

#include "Fundal/PlaneSums.h"
#include "Trigal/TrxVect2D.h"

#include <algorithm>
#include <cmath>

namespace Trigal {

namespace {

constexpr long double kNoDistance = 1e30L;
// How far a crossing may lie outside a segment's box and still count as on it: only what rounding moves
// it by. Points rounded to the spacing of doubles at the coordinates move a line by that much, and the
// crossing along the other line by that over the sine between them; a relative term covers the rounding
// of the lines' coefficients. A slack growing with the segment (1e-5 of its extent) made segments meet
// 1.9 cm past the end of a 2 km line.
constexpr double kRoundingSpacings = 4.0;
constexpr double kRelativeRounding = 1e-12;
// How far, as a fraction of the aperture, the cursor's foot may lie beyond an end of the segment. A
// box rule in absolute units lost cursors beside steep or flat segments, whose extent in one axis is
// narrower than the aperture.
constexpr long double kBeyondEndFraction = 0.01L;

// The squared distance from the line through a and b, or false when a equals b.
bool LineDistance2(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b, long double& d2) {
  const long double na = static_cast<long double>(a.y) - b.y;
  const long double nb = static_cast<long double>(b.x) - a.x;
  const long double n2 = na * na + nb * nb;
  if (n2 == 0.0L)
    return false;
  const long double n = std::sqrt(static_cast<double>(n2));
  const long double ua = na / n, ub = nb / n;
  const long double dist = ua * p.x + ub * p.y - (ua * a.x + ub * a.y);
  d2 = dist * dist;
  return true;
}

// The foot of p on the line lies on the segment a-b, or at most kBeyondEndFraction of the aperture
// (the square root of tol2) beyond an end. offset is p - a, along is b - a (not zero).
bool FootAlongside(long double tol2, long double offsetX, long double offsetY, long double alongX,
                   long double alongY) {
  const long double length2 = alongX * alongX + alongY * alongY;
  const long double projection = offsetX * alongX + offsetY * alongY; // t * length2
  const long double slack = kBeyondEndFraction * std::sqrt(tol2 * length2);
  return -slack <= projection && projection <= length2 + slack;
}

// `sine`: |sin| of the angle between the two lines, not zero.
bool InGrownBox(const T_POINT2D& e1, const T_POINT2D& e2, const T_POINT2D& p, double sine) {
  const double largest = std::max({std::fabs(e1.x), std::fabs(e1.y), std::fabs(e2.x), std::fabs(e2.y)});
  const double extent = std::max(std::fabs(e2.x - e1.x), std::fabs(e2.y - e1.y));
  const double slack = kRoundingSpacings * Fundal::SpacingAt(largest) / sine + kRelativeRounding * extent;
  return std::min(e1.x, e2.x) - slack <= p.x && p.x <= std::max(e1.x, e2.x) + slack &&
         std::min(e1.y, e2.y) - slack <= p.y && p.y <= std::max(e1.y, e2.y) + slack;
}

enum class Bounded { None, Second, Both };

bool Intersect(const T_POINT2D& a1, const T_POINT2D& a2, const T_POINT2D& b1,
               const T_POINT2D& b2, Bounded bounded, T_POINT2D* out, const T_POINT2D* ref,
               long double* d2) {
  if (d2 != nullptr)
    *d2 = kNoDistance;
  const T_LINE2D lineA(a1, a2);
  const T_LINE2D lineB(b1, b2);
  T_POINT2D crossing;
  // A zero line (two equal points) answers "same line" and so never meets anything.
  if (lineA.Intersect(lineB, &crossing) != 0)
    return false;
  *out = crossing;
  // The lines' normals are unit vectors: their cross product is the sine between the lines.
  const double sine = static_cast<double>(std::fabs(lineA.a * lineB.b - lineB.a * lineA.b));
  if (bounded != Bounded::None && !InGrownBox(b1, b2, crossing, sine))
    return false;
  if (bounded == Bounded::Both && !InGrownBox(a1, a2, crossing, sine))
    return false;
  if (ref != nullptr && d2 != nullptr) {
    const double dx = crossing.x - ref->x, dy = crossing.y - ref->y;
    *d2 = static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy;
  }
  return true;
}

void SetIfGiven(long double* out, long double value) {
  if (out != nullptr)
    *out = value;
}

} // namespace

long double snapUtP2LinDist2(const T_POINT2D* p, const T_POINT2D* a, const T_POINT2D* b) {
  long double d2;
  return LineDistance2(*p, *a, *b, d2) ? d2 : kNoDistance;
}

bool snapUtChkP2SegDist2(long double tol2, const T_POINT2D* p, const T_POINT2D* a,
                         const T_POINT2D* b, long double* d2Line, long double* d2A,
                         long double* d2B) {
  SetIfGiven(d2Line, kNoDistance);
  SetIfGiven(d2A, kNoDistance);
  SetIfGiven(d2B, kNoDistance);
  long double d2;
  if (!LineDistance2(*p, *a, *b, d2) || !(d2 < tol2))
    return false;
  const long double dxa = static_cast<long double>(p->x) - a->x;
  const long double dya = static_cast<long double>(p->y) - a->y;
  const long double dxb = static_cast<long double>(p->x) - b->x;
  const long double dyb = static_cast<long double>(p->y) - b->y;
  if (!FootAlongside(tol2, dxa, dya, static_cast<long double>(b->x) - a->x,
                     static_cast<long double>(b->y) - a->y))
    return false;
  SetIfGiven(d2Line, d2);
  SetIfGiven(d2A, dxa * dxa + dya * dya);
  SetIfGiven(d2B, dxb * dxb + dyb * dyb);
  return true;
}

bool snapUtLnLnIntersect(const T_POINT2D* a1, const T_POINT2D* a2, const T_POINT2D* b1,
                         const T_POINT2D* b2, T_POINT2D* out, const T_POINT2D* ref,
                         long double* d2) {
  return Intersect(*a1, *a2, *b1, *b2, Bounded::None, out, ref, d2);
}

bool snapUtLnSegIntersect(const T_POINT2D* a1, const T_POINT2D* a2, const T_POINT2D* b1,
                          const T_POINT2D* b2, T_POINT2D* out, const T_POINT2D* ref,
                          long double* d2) {
  return Intersect(*a1, *a2, *b1, *b2, Bounded::Second, out, ref, d2);
}

bool snapUtSegSegIntersect(const T_POINT2D* a1, const T_POINT2D* a2, const T_POINT2D* b1,
                           const T_POINT2D* b2, T_POINT2D* out, const T_POINT2D* ref,
                           long double* d2) {
  return Intersect(*a1, *a2, *b1, *b2, Bounded::Both, out, ref, d2);
}

} // namespace Trigal
