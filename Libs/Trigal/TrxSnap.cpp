#include "Trigal/TrxSnap.h"

#include "Trigal/TrxExpansionOps.h"
#include "Trigal/TrxPredicates.h"
#include "Trigal/TrxVect2D.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace Trigal {

namespace {

namespace E = Expansion;
using Real = E::Real;

constexpr long double kNoDistance = 1e30L;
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

// -- The exact crossing ------------------------------------------------------------------------------
// Whether a crossing lies on a segment is decided by the signs of orientations, exactly: a slack of
// rounding over the sine between the lines has no bound, and nearly parallel segments met kilometres past
// their ends. The point is then the double nearest the exact crossing, from exact expansions of
//   X = (b2 * o1 - b1 * o2) / (o1 - o2),  o1 = orient(a1, a2, b1),  o2 = orient(a1, a2, b2),
// which lies on the line a1 a2 and, o1 and o2 being the heights of b1 and b2 over it, on the line b1 b2.
// Expansions of the working format hold every product of double coordinates without overflow or
// underflow, so nothing here rounds until the last step.

constexpr int kOrientLength = 16;                  // PairCross
constexpr int kNumeratorLength = 4 * kOrientLength; // two orientations, each scaled by a coordinate
constexpr int kDenominatorLength = 2 * kOrientLength;

// (q - p) x (r - p), exactly; room kOrientLength.
int Orientation(const T_POINT2D& p, const T_POINT2D& q, const T_POINT2D& r, Real* h) {
  return E::PairCross(E::ExactDiff(q.x, p.x), E::ExactDiff(q.y, p.y), E::ExactDiff(r.x, p.x),
                      E::ExactDiff(r.y, p.y), h);
}

int SignOf(int len, const Real* e) { return e[len - 1] > 0 ? 1 : (e[len - 1] < 0 ? -1 : 0); }

// The double nearest n / d (d not zero), a tie to the even one. The quotient of the expansions' sums lies
// within a few units of the working format's last place of the exact one, far less than half a double's:
// rounded to double it is the nearest double or a neighbour of it, and the sign of n - m d at the midpoint
// m towards that neighbour decides which.
double NearestQuotient(int nlen, const Real* n, int dlen, const Real* d) {
  const Real estimate = E::Estimate(nlen, n) / E::Estimate(dlen, d);
  const double rounded = static_cast<double>(estimate);
  const double neighbour = std::nextafter(rounded, estimate >= rounded ? HUGE_VAL : -HUGE_VAL);
  // Two neighbouring doubles differ in at most the 54th bit: their sum is exact in the working format.
  const Real midpoint = (static_cast<Real>(rounded) + neighbour) / 2;
  Real scaled[2 * kDenominatorLength], difference[kNumeratorLength + 2 * kDenominatorLength];
  const int scaledLength = E::ScaleZeroElim(dlen, d, midpoint, scaled);
  E::Negate(scaledLength, scaled);
  const int differenceLength = E::SumZeroElim(nlen, n, scaledLength, scaled, difference);
  // The side of the midpoint the exact quotient lies on, seen from `rounded`.
  const int side = SignOf(differenceLength, difference) * SignOf(dlen, d) * (neighbour > rounded ? 1 : -1);
  if (side > 0) return neighbour;
  if (side < 0) return rounded;
  return (std::bit_cast<uint64_t>(rounded) & 1) == 0 ? rounded : neighbour;
}

// The crossing of the line a1 a2 with the line b1 b2, where b1 and b2 lie strictly on either side of it.
T_POINT2D ExactCrossing(const T_POINT2D& a1, const T_POINT2D& a2, const T_POINT2D& b1, const T_POINT2D& b2) {
  Real o1[kOrientLength], o2[kOrientLength];
  const int len1 = Orientation(a1, a2, b1, o1), len2 = Orientation(a1, a2, b2, o2);
  Real denominator[kDenominatorLength];
  E::Negate(len2, o2);
  const int dlen = E::SumZeroElim(len1, o1, len2, o2, denominator);
  // o2 is negated from here on: each numerator is b2 o1 + b1 (-o2).
  const auto numerator = [&](double c2, double c1, Real* out) {
    Real first[2 * kOrientLength], second[2 * kOrientLength];
    const int firstLength = E::ScaleZeroElim(len1, o1, static_cast<Real>(c2), first);
    const int secondLength = E::ScaleZeroElim(len2, o2, static_cast<Real>(c1), second);
    return E::SumZeroElim(firstLength, first, secondLength, second, out);
  };
  Real nx[kNumeratorLength], ny[kNumeratorLength];
  const int nxLength = numerator(b2.x, b1.x, nx), nyLength = numerator(b2.y, b1.y, ny);
  return {NearestQuotient(nxLength, nx, dlen, denominator), NearestQuotient(nyLength, ny, dlen, denominator)};
}

// The sign of orient(p, q, r), exact also where the value lies below the double range (PtOrientationSign
// answers the sign of the value rounded to double, 0 there).
int OrientationSign(const T_POINT2D& p, const T_POINT2D& q, const T_POINT2D& r) {
  const detail::TOrientationFilter filter = detail::FilterOrientation(&p, &q, &r);
  if (filter.decided) return filter.value > 0 ? 1 : -1;
  const Real wp[2] = {p.x, p.y}, wq[2] = {q.x, q.y}, wr[2] = {r.x, r.y};
  const Real value = orient2d(wp, wq, wr);
  return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Where the line a1 a2 meets the segment b1 b2, and, `bothSegments`, whether that lies on the segment
// a1 a2 too: b1 and b2 not on one side of the line (nor both on it, which the lines' being parallel or the
// same, or a1 equal to a2, makes them), and so for a1 and a2 against the line b1 b2. A point on the other
// line is the crossing itself.
bool MeetingPoint(const T_POINT2D& a1, const T_POINT2D& a2, const T_POINT2D& b1, const T_POINT2D& b2,
                  bool bothSegments, T_POINT2D& out) {
  const int s1 = OrientationSign(a1, a2, b1), s2 = OrientationSign(a1, a2, b2);
  if (s1 == s2) return false;
  int s3 = 0, s4 = 0;
  if (bothSegments) {
    s3 = OrientationSign(b1, b2, a1);
    s4 = OrientationSign(b1, b2, a2);
    if (s3 != 0 && s3 == s4) return false;
  }
  if (s1 == 0)
    out = b1;
  else if (s2 == 0)
    out = b2;
  else if (bothSegments && s3 == 0)
    out = a1;
  else if (bothSegments && s4 == 0)
    out = a2;
  else
    out = ExactCrossing(a1, a2, b1, b2);
  return true;
}

// The answer of the three intersections: `out` and, with ref, the squared distance from it.
bool Answer(const T_POINT2D& crossing, T_POINT2D* out, const T_POINT2D* ref, long double* d2) {
  *out = crossing;
  if (ref != nullptr && d2 != nullptr) {
    const double dx = crossing.x - ref->x, dy = crossing.y - ref->y;
    *d2 = static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy;
  }
  return true;
}

bool Bounded(const T_POINT2D& a1, const T_POINT2D& a2, const T_POINT2D& b1, const T_POINT2D& b2,
             bool bothSegments, T_POINT2D* out, const T_POINT2D* ref, long double* d2) {
  if (d2 != nullptr)
    *d2 = kNoDistance;
  T_POINT2D crossing;
  return MeetingPoint(a1, a2, b1, b2, bothSegments, crossing) && Answer(crossing, out, ref, d2);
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
  if (d2 != nullptr)
    *d2 = kNoDistance;
  T_POINT2D crossing;
  // A zero line (two equal points) answers "same line" and so never meets anything.
  return T_LINE2D(*a1, *a2).Intersect(T_LINE2D(*b1, *b2), &crossing) == 0 && Answer(crossing, out, ref, d2);
}

bool snapUtLnSegIntersect(const T_POINT2D* a1, const T_POINT2D* a2, const T_POINT2D* b1,
                          const T_POINT2D* b2, T_POINT2D* out, const T_POINT2D* ref,
                          long double* d2) {
  return Bounded(*a1, *a2, *b1, *b2, /*bothSegments=*/false, out, ref, d2);
}

bool snapUtSegSegIntersect(const T_POINT2D* a1, const T_POINT2D* a2, const T_POINT2D* b1,
                           const T_POINT2D* b2, T_POINT2D* out, const T_POINT2D* ref,
                           long double* d2) {
  return Bounded(*a1, *a2, *b1, *b2, /*bothSegments=*/true, out, ref, d2);
}

} // namespace Trigal
