// The planar predicates orient2d and incircle in their five variants, and the T_POINT2D entries.
// Array sizes follow the longest expansion each stage can produce.
#include "Trigal/TrxPredicates.h"

#include "Trigal/TrxExpansionOps.h"
#include "Trigal/TrxInCircleFixed.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Trigal {

using namespace Expansion;

namespace {

// The parts of the in-circle determinant that belong to one of the three points a, b, c: its
// rounded differences from d, their rounding tails, its lift and the cross product of the other
// two (for a: bc). The adaptive stages walk the three roles in turn.
template <class T>
struct InCircleRole {
  T dx, dy, tx, ty;
  T lift[4];
  T cross[4];
  T xtCross[8];  // cross * tx, kept from the first-order terms for the second-order ones
  int xtCrossLen;
  T ytCross[8];
  int ytCrossLen;
};

// Adds t1 * t2 * e for a four-component e.
template <class T>
void AddTwiceScaled(TRunningSum<T>& sum, const T* e, T t1, T t2) {
  T temp8[8], temp16[16];
  const int len8 = ScaleZeroElim(4, e, t1, temp8);
  sum.Add(ScaleZeroElim(len8, temp8, t2, temp16), temp16);
}

// The first-order terms of one point's tail t along one axis: cross * t * 2d, plus the lifts of
// the two other points times t and times the difference (fa, fb) that t meets in the cross
// products those lifts multiply; the caller picks them per axis. Keeps cross * t in tCross for
// the second-order terms. Room 48.
template <class T>
int FirstOrder(const T* cross, T t, T d, const T* liftA, T fa, const T* liftB, T fb, T* tCross,
               int& tCrossLen, T* out48) {
  T temp16a[16], temp16b[16], temp16c[16], temp32[32], t8[8];
  tCrossLen = ScaleZeroElim(4, cross, t, tCross);
  const int la = ScaleZeroElim(tCrossLen, tCross, T(2) * d, temp16a);
  int len8 = ScaleZeroElim(4, liftA, t, t8);
  const int lb = ScaleZeroElim(len8, t8, fa, temp16b);
  len8 = ScaleZeroElim(4, liftB, t, t8);
  const int lc = ScaleZeroElim(len8, t8, fb, temp16c);
  const int l32 = SumZeroElim(la, temp16a, lb, temp16b, temp32);
  return SumZeroElim(lc, temp16c, l32, temp32, out48);
}

// Second-order terms of one role along one axis, given the tail t, the difference d, this
// role's cross times t, and the first- and second-order tails of the cross (crossT, crossTT).
template <class T>
void SecondOrder(TRunningSum<T>& sum, T t, T d, const T* tCross, int tCrossLen, const T* crossT,
                 int crossTLen, const T* crossTT, int crossTTLen) {
  T temp16a[16], temp16b[16], temp32a[32], temp32b[32], temp48[48], temp64[64];
  T tCrossT[16], tCrossTT[8];
  int l16a = ScaleZeroElim(tCrossLen, tCross, t, temp16a);
  const int tCrossTLen = ScaleZeroElim(crossTLen, crossT, t, tCrossT);
  int l32a = ScaleZeroElim(tCrossTLen, tCrossT, T(2) * d, temp32a);
  sum.Add(SumZeroElim(l16a, temp16a, l32a, temp32a, temp48), temp48);

  l32a = ScaleZeroElim(tCrossTLen, tCrossT, t, temp32a);
  const int tCrossTTLen = ScaleZeroElim(crossTTLen, crossTT, t, tCrossTT);
  l16a = ScaleZeroElim(tCrossTTLen, tCrossTT, T(2) * d, temp16a);
  const int l16b = ScaleZeroElim(tCrossTTLen, tCrossTT, t, temp16b);
  const int l32b = SumZeroElim(l16a, temp16a, l16b, temp16b, temp32b);
  sum.Add(SumZeroElim(l32a, temp32a, l32b, temp32b, temp64), temp64);
}

// lift * cross exactly for a twelve-component cross of the exact variant; room 96.
int LiftTimes(int len, const Real* cross, const long double* p, Real* h) {
  Real scratch[24], xx[48], yy[48];
  const int xLen = ScaleTwice(len, cross, p[0], xx, scratch);
  const int yLen = ScaleTwice(len, cross, p[1], yy, scratch);
  return SumZeroElim(xLen, xx, yLen, yy, h);
}

// The error bounds of the adaptive in-circle stages in one arithmetic.
template <class T>
struct TInCircleBounds {
  T b, c, result;
};

// incircle's stages after the first (incircleadapt) in either arithmetic: long double for the
// exported routines, double for InCircleTest where no term can leave the double range.
template <class T>
T InCircleAdapt(const T* pa, const T* pb, const T* pc, const T* pd, T permanent,
               const TInCircleBounds<T>& bounds) {
  const T* pts[3] = {pa, pb, pc};
  InCircleRole<T> role[3];
  for (int i = 0; i < 3; ++i) {
    role[i].dx = pts[i][0] - pd[0];
    role[i].dy = pts[i][1] - pd[1];
  }
  // Stage B: the exact determinant of the rounded differences.
  T fin1[1152], fin2[1152];
  int finLen;
  {
    T lifted[3][32];
    int liftedLen[3];
    for (int i = 0; i < 3; ++i) {
      const InCircleRole<T>& n = role[(i + 1) % 3];
      const InCircleRole<T>& p = role[(i + 2) % 3];
      CrossProduct(n.dx, p.dy, p.dx, n.dy, role[i].cross);
      T scratch[8], xx[16], yy[16];
      const int xLen = ScaleTwice(4, role[i].cross, role[i].dx, xx, scratch);
      const int yLen = ScaleTwice(4, role[i].cross, role[i].dy, yy, scratch);
      liftedLen[i] = SumZeroElim(xLen, xx, yLen, yy, lifted[i]);
    }
    T ab[64];
    const int abLen = SumZeroElim(liftedLen[0], lifted[0], liftedLen[1],
                                                  lifted[1], ab);
    finLen = SumZeroElim(abLen, ab, liftedLen[2], lifted[2], fin1);
  }
  T det = Estimate(finLen, fin1);
  T errbound = bounds.b * permanent;
  if (det >= errbound || -det >= errbound)
    return det;

  bool anyTail = false;
  for (int i = 0; i < 3; ++i) {
    TwoDiffTail(pts[i][0], pd[0], role[i].dx, role[i].tx);
    TwoDiffTail(pts[i][1], pd[1], role[i].dy, role[i].ty);
    anyTail = anyTail || role[i].tx != T(0) || role[i].ty != T(0);
  }
  if (!anyTail)
    return det;

  // Stage C: the first-order correction in plain arithmetic.
  errbound = bounds.c * permanent + bounds.result * Abs(det);
  T correction = T(0);
  for (int i = 0; i < 3; ++i) {
    const InCircleRole<T>& s = role[i];
    const InCircleRole<T>& n = role[(i + 1) % 3];
    const InCircleRole<T>& p = role[(i + 2) % 3];
    correction += (s.dx * s.dx + s.dy * s.dy) *
                      ((n.dx * p.ty + p.dy * n.tx) - (n.dy * p.tx + p.dx * n.ty)) +
                  T(2) * (s.dx * s.tx + s.dy * s.ty) * (n.dx * p.dy - n.dy * p.dx);
  }
  det += correction;
  if (det >= errbound || -det >= errbound)
    return det;

  // Stage D: every remaining term exactly.
  for (InCircleRole<T>& r : role) {
    T xx1, xx0, yy1, yy0;
    Square(r.dx, xx1, xx0);
    Square(r.dy, yy1, yy0);
    TwoTwoSum(xx1, xx0, yy1, yy0, r.lift);
  }
  TRunningSum<T> sum(fin1, fin2, finLen);
  for (int i = 0; i < 3; ++i) {
    InCircleRole<T>& s = role[i];
    const InCircleRole<T>& n = role[(i + 1) % 3];
    const InCircleRole<T>& p = role[(i + 2) % 3];
    T temp48[48];
    if (s.tx != T(0))
      sum.Add(FirstOrder(s.cross, s.tx, s.dx, p.lift, n.dy, n.lift, -p.dy, s.xtCross,
                         s.xtCrossLen, temp48),
              temp48);
    if (s.ty != T(0))
      sum.Add(FirstOrder(s.cross, s.ty, s.dy, n.lift, p.dx, p.lift, -n.dx, s.ytCross,
                         s.ytCrossLen, temp48),
              temp48);
  }
  for (int i = 0; i < 3; ++i) {
    const InCircleRole<T>& s = role[i];
    const InCircleRole<T>& n = role[(i + 1) % 3];
    const InCircleRole<T>& p = role[(i + 2) % 3];
    if (s.tx == T(0) && s.ty == T(0))
      continue;
    // The tails of the cross product of the other two points: first order crossT, second
    // order crossTT.
    T crossT[8], crossTT[4];
    int crossTLen = 1, crossTTLen = 1;
    crossT[0] = crossTT[0] = T(0);
    if (n.tx != T(0) || n.ty != T(0) || p.tx != T(0) || p.ty != T(0)) {
      T u[4], v[4];
      DotProduct(n.tx, p.dy, n.dx, p.ty, u);
      DotProduct(p.tx, -n.dy, p.dx, -n.ty, v);
      crossTLen = SumZeroElim(4, u, 4, v, crossT);
      CrossProduct(n.tx, p.ty, p.tx, n.ty, crossTT);
      crossTTLen = 4;
    }
    if (s.tx != T(0)) {
      SecondOrder(sum, s.tx, s.dx, s.xtCross, s.xtCrossLen, crossT, crossTLen, crossTT,
                  crossTTLen);
      if (n.ty != T(0))
        AddTwiceScaled(sum, p.lift, s.tx, n.ty);
      if (p.ty != T(0))
        AddTwiceScaled(sum, n.lift, -s.tx, p.ty);
    }
    if (s.ty != T(0))
      SecondOrder(sum, s.ty, s.dy, s.ytCross, s.ytCrossLen, crossT, crossTLen, crossTT,
                  crossTTLen);
  }
  return sum.Top();
}

} // namespace

// -- orient2d ------------------------------------------------------------------------

long double orient2dfast(const long double* pa, const long double* pb, const long double* pc) {
  const Real acx = pa[0] - pc[0];
  const Real bcx = pb[0] - pc[0];
  const Real acy = pa[1] - pc[1];
  const Real bcy = pb[1] - pc[1];
  return acx * bcy - acy * bcx;
}

long double orient2dexact(const long double* pa, const long double* pb, const long double* pc) {
  Real aterms[4], bterms[4], cterms[4], v[8], w[12];
  CrossProduct(pa[0], pb[1], pa[0], pc[1], aterms);
  CrossProduct(pb[0], pc[1], pb[0], pa[1], bterms);
  CrossProduct(pc[0], pa[1], pc[0], pb[1], cterms);
  const int vlen = SumZeroElim(4, aterms, 4, bterms, v);
  const int wlen = SumZeroElim(vlen, v, 4, cterms, w);
  return w[wlen - 1];
}

long double orient2dslow(const long double* pa, const long double* pb, const long double* pc) {
  Real deter[16];
  const int len = PairCross(ExactDiff(pa[0], pc[0]), ExactDiff(pa[1], pc[1]),
                            ExactDiff(pb[0], pc[0]), ExactDiff(pb[1], pc[1]), deter);
  return deter[len - 1];
}

long double orient2dadapt(const long double* pa, const long double* pb, const long double* pc,
                          long double detsum) {
  const Real acx = pa[0] - pc[0];
  const Real bcx = pb[0] - pc[0];
  const Real acy = pa[1] - pc[1];
  const Real bcy = pb[1] - pc[1];

  Real b[4];
  CrossProduct(acx, bcy, acy, bcx, b);
  Real det = estimate(4, b);
  Real errbound = gBounds.ccwErrBoundB * detsum;
  if (det >= errbound || -det >= errbound)
    return det;

  Real acxtail, acytail, bcxtail, bcytail;
  TwoDiffTail(pa[0], pc[0], acx, acxtail);
  TwoDiffTail(pb[0], pc[0], bcx, bcxtail);
  TwoDiffTail(pa[1], pc[1], acy, acytail);
  TwoDiffTail(pb[1], pc[1], bcy, bcytail);
  if (acxtail == 0.0L && acytail == 0.0L && bcxtail == 0.0L && bcytail == 0.0L)
    return det;

  errbound = gBounds.ccwErrBoundC * detsum + gBounds.resultErrBound * Abs(det);
  det += (acx * bcytail + bcy * acxtail) - (acy * bcxtail + bcx * acytail);
  if (det >= errbound || -det >= errbound)
    return det;

  Real u[4], c1[8], c2[12], d[16];
  CrossProduct(acxtail, bcy, acytail, bcx, u);
  const int c1len = SumZeroElim(4, b, 4, u, c1);
  CrossProduct(acx, bcytail, acy, bcxtail, u);
  const int c2len = SumZeroElim(c1len, c1, 4, u, c2);
  CrossProduct(acxtail, bcytail, acytail, bcxtail, u);
  const int dlen = SumZeroElim(c2len, c2, 4, u, d);
  return d[dlen - 1];
}

long double orient2d(const long double* pa, const long double* pb, const long double* pc) {
  const Real detleft = (pa[0] - pc[0]) * (pb[1] - pc[1]);
  const Real detright = (pa[1] - pc[1]) * (pb[0] - pc[0]);
  const Real det = detleft - detright;
  Real detsum;
  if (detleft > 0.0L) {
    if (detright <= 0.0L)
      return det;
    detsum = detleft + detright;
  } else if (detleft < 0.0L) {
    if (detright >= 0.0L)
      return det;
    detsum = -detleft - detright;
  } else {
    return det;
  }
  const Real errbound = gBounds.ccwErrBoundA * detsum;
  if (det >= errbound || -det >= errbound)
    return det;
  return orient2dadapt(pa, pb, pc, detsum);
}

// -- incircle ---------------------------------------------------------------------------

long double incirclefast(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd) {
  const Real adx = pa[0] - pd[0], ady = pa[1] - pd[1];
  const Real bdx = pb[0] - pd[0], bdy = pb[1] - pd[1];
  const Real cdx = pc[0] - pd[0], cdy = pc[1] - pd[1];
  const Real abdet = adx * bdy - bdx * ady;
  const Real bcdet = bdx * cdy - cdx * bdy;
  const Real cadet = cdx * ady - adx * cdy;
  const Real alift = adx * adx + ady * ady;
  const Real blift = bdx * bdx + bdy * bdy;
  const Real clift = cdx * cdx + cdy * cdy;
  return alift * bcdet + blift * cadet + clift * abdet;
}

// The 4x4 determinant of rows (x, y, x^2 + y^2, 1), expanded along the lift column:
// lift(a) * D(b, c, d) - lift(b) * D(a, c, d) + lift(c) * D(a, b, d) - lift(d) * D(a, b, c),
// D(p, q, r) = pq + qr + rp with pq the 2x2 cross product of p and q.
long double incircleexact(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd) {
  const long double* pts[4] = {pa, pb, pc, pd};
  Real cross[4][4][4];  // cross[i][j] = p_i x p_j for i != j
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (i != j)
        CrossProduct(pts[i][0], pts[j][1], pts[j][0], pts[i][1], cross[i][j]);

  Real buf1[384 + 1], buf2[384 + 1];  // one more for the zero the sum starts from
  RunningSum sum(buf1, buf2);
  for (int skip = 0; skip < 4; ++skip) {
    int others[3], k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != skip)
        others[k++] = i;
    const int p = others[0], q = others[1], r = others[2];
    Real temp8[8], minor[12], term[96];
    const int len8 = SumZeroElim(4, cross[p][q], 4, cross[q][r], temp8);
    const int minorLen = SumZeroElim(len8, temp8, 4, cross[r][p], minor);
    const int termLen = LiftTimes(minorLen, minor, pts[skip], term);
    if (skip % 2 == 1)
      Negate(termLen, term);
    sum.Add(termLen, term);
  }
  return sum.Top();
}

long double incircleslow(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd) {
  const long double* pts[3] = {pa, pb, pc};
  Pair dx[3], dy[3];
  for (int i = 0; i < 3; ++i) {
    dx[i] = ExactDiff(pts[i][0], pd[0]);
    dy[i] = ExactDiff(pts[i][1], pd[1]);
  }
  Real buf1[1536 + 1], buf2[1536 + 1];
  RunningSum sum(buf1, buf2);
  for (int i = 0; i < 3; ++i) {
    const int n = (i + 1) % 3, p = (i + 2) % 3;
    Real cross[16], xx[8], yy[8], lift[16], term[512], scratch[32 + 512];
    const int crossLen = PairCross(dx[n], dy[n], dx[p], dy[p], cross);
    const int xxLen = PairProduct(dx[i], dx[i], xx);
    const int yyLen = PairProduct(dy[i], dy[i], yy);
    const int liftLen = SumZeroElim(xxLen, xx, yyLen, yy, lift);
    sum.Add(MultiplyExpansions(crossLen, cross, liftLen, lift, term, scratch), term);
  }
  return sum.Top();
}

long double incircleadapt(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, long double permanent) {
  return InCircleAdapt(pa, pb, pc, pd, permanent,
                       TInCircleBounds<Real>{gBounds.iccErrBoundB, gBounds.iccErrBoundC, gBounds.resultErrBound});
}

long double incircle(const long double* pa, const long double* pb, const long double* pc,
                     const long double* pd) {
  const Real adx = pa[0] - pd[0], bdx = pb[0] - pd[0], cdx = pc[0] - pd[0];
  const Real ady = pa[1] - pd[1], bdy = pb[1] - pd[1], cdy = pc[1] - pd[1];

  const Real bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const Real alift = adx * adx + ady * ady;
  const Real cdxady = cdx * ady, adxcdy = adx * cdy;
  const Real blift = bdx * bdx + bdy * bdy;
  const Real adxbdy = adx * bdy, bdxady = bdx * ady;
  const Real clift = cdx * cdx + cdy * cdy;

  const Real det =
      alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const Real permanent = (Abs(bdxcdy) + Abs(cdxbdy)) * alift +
                         (Abs(cdxady) + Abs(adxcdy)) * blift +
                         (Abs(adxbdy) + Abs(bdxady)) * clift;
  const Real errbound = gBounds.iccErrBoundA * permanent;
  if (det > errbound || -det > errbound)
    return det;
  return incircleadapt(pa, pb, pc, pd, permanent);
}

// -- Point tests ------------------------------------------------------------------------

namespace {

// Only incircle's sign counts for InCircleTest, and Shewchuk's stages in double give it exactly
// where no term over- or underflows: with every coordinate 0 or of a magnitude in [2^-150, 2^150],
// differences are 0 or at least 2^-202 and at most 2^151, and the products of up to four such
// numbers and their rounding errors stay inside the double range. There they run in SSE
// registers, several times faster than the working format.
bool InDoubleRange(double v) {
  const double a = std::fabs(v);
  return a == 0 || (a >= 0x1p-150 && a <= 0x1p150);
}

constexpr double kEpsilon = 0x1p-53;
constexpr TInCircleBounds<double> kDoubleInCircle{(4 + 48 * kEpsilon) * kEpsilon,
                                                  (44 + 576 * kEpsilon) * kEpsilon * kEpsilon,
                                                  (3 + 8 * kEpsilon) * kEpsilon};

// The first stage's magnitude bound in double, as the later stages expect it.
double InCirclePermanent(const double* pa, const double* pb, const double* pc, const double* pd) {
  const double adx = pa[0] - pd[0], bdx = pb[0] - pd[0], cdx = pc[0] - pd[0];
  const double ady = pa[1] - pd[1], bdy = pb[1] - pd[1], cdy = pc[1] - pd[1];
  return (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) * (adx * adx + ady * ady) +
         (std::fabs(cdx * ady) + std::fabs(adx * cdy)) * (bdx * bdx + bdy * bdy) +
         (std::fabs(adx * bdy) + std::fabs(bdx * ady)) * (cdx * cdx + cdy * cdy);
}

} // namespace

namespace detail {

double PtOrientationFull(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3) {
  const Real a[2] = {p1->x, p1->y};
  const Real b[2] = {p2->x, p2->y};
  const Real c[2] = {p3->x, p3->y};
  return ToDouble(orient2d(a, b, c));
}

int PtOrientationFullSign(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3) {
  const Real a[2] = {p1->x, p1->y};
  const Real b[2] = {p2->x, p2->y};
  const Real c[2] = {p3->x, p3->y};
  const Real det = orient2d(a, b, c);
  return det > 0.0L ? 1 : (det < 0.0L ? -1 : 0);
}

int InCircleTestExact(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3, const T_POINT2D* p4) {
  if (int sign = 0; InCircleSignFixed(p1, p2, p3, p4, &sign)) return sign > 0 ? 0 : 1;
  const T_POINT2D* pts[4] = {p1, p2, p3, p4};
  if (std::all_of(pts, pts + 4, [](const T_POINT2D* p) { return InDoubleRange(p->x) && InDoubleRange(p->y); })) {
    const double a[2] = {p1->x, p1->y}, b[2] = {p2->x, p2->y}, c[2] = {p3->x, p3->y}, d[2] = {p4->x, p4->y};
    return InCircleAdapt(a, b, c, d, InCirclePermanent(a, b, c, d), kDoubleInCircle) > 0.0 ? 0 : 1;
  }
  const Real a[2] = {p1->x, p1->y};
  const Real b[2] = {p2->x, p2->y};
  const Real c[2] = {p3->x, p3->y};
  const Real d[2] = {p4->x, p4->y};
  return incircle(a, b, c, d) > 0.0L ? 0 : 1;
}

} // namespace detail

} // namespace Trigal
