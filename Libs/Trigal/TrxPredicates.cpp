// The planar predicates orient2d and incircle in their five variants, and the T_POINT2D entries.
// Array sizes follow the longest expansion each stage can produce.
#include "Trigal/TrxPredicates.h"

#include "Trigal/TrxExpansionOps.h"

#include <cfloat>
#include <cmath>

namespace Trigal {

using namespace Expansion;

namespace {

// The parts of the in-circle determinant that belong to one of the three points a, b, c: its
// rounded differences from d, their rounding tails, its lift and the cross product of the other
// two (for a: bc). The adaptive stages walk the three roles in turn.
struct InCircleRole {
  Real dx, dy, tx, ty;
  Real lift[4];
  Real cross[4];
  Real xtCross[8];  // cross * tx, kept from the first-order terms for the second-order ones
  int xtCrossLen;
  Real ytCross[8];
  int ytCrossLen;
};

// Adds t1 * t2 * e for a four-component e.
void AddTwiceScaled(RunningSum& sum, const Real* e, Real t1, Real t2) {
  Real temp8[8], temp16[16];
  const int len8 = scale_expansion_zeroelim(4, e, t1, temp8);
  sum.Add(scale_expansion_zeroelim(len8, temp8, t2, temp16), temp16);
}

// The first-order terms of one point's tail t along one axis: cross * t * 2d, plus the lifts of
// the two other points times t and times the difference (fa, fb) that t meets in the cross
// products those lifts multiply; the caller picks them per axis. Keeps cross * t in tCross for
// the second-order terms. Room 48.
int FirstOrder(const Real* cross, Real t, Real d, const Real* liftA, Real fa, const Real* liftB,
               Real fb, Real* tCross, int& tCrossLen, Real* out48) {
  Real temp16a[16], temp16b[16], temp16c[16], temp32[32], t8[8];
  tCrossLen = scale_expansion_zeroelim(4, cross, t, tCross);
  const int la = scale_expansion_zeroelim(tCrossLen, tCross, 2.0L * d, temp16a);
  int len8 = scale_expansion_zeroelim(4, liftA, t, t8);
  const int lb = scale_expansion_zeroelim(len8, t8, fa, temp16b);
  len8 = scale_expansion_zeroelim(4, liftB, t, t8);
  const int lc = scale_expansion_zeroelim(len8, t8, fb, temp16c);
  const int l32 = fast_expansion_sum_zeroelim(la, temp16a, lb, temp16b, temp32);
  return fast_expansion_sum_zeroelim(lc, temp16c, l32, temp32, out48);
}

// Second-order terms of one role along one axis, given the tail t, the difference d, this
// role's cross times t, and the first- and second-order tails of the cross (crossT, crossTT).
void SecondOrder(RunningSum& sum, Real t, Real d, const Real* tCross, int tCrossLen,
                 const Real* crossT, int crossTLen, const Real* crossTT, int crossTTLen) {
  Real temp16a[16], temp16b[16], temp32a[32], temp32b[32], temp48[48], temp64[64];
  Real tCrossT[16], tCrossTT[8];
  int l16a = scale_expansion_zeroelim(tCrossLen, tCross, t, temp16a);
  const int tCrossTLen = scale_expansion_zeroelim(crossTLen, crossT, t, tCrossT);
  int l32a = scale_expansion_zeroelim(tCrossTLen, tCrossT, 2.0L * d, temp32a);
  sum.Add(fast_expansion_sum_zeroelim(l16a, temp16a, l32a, temp32a, temp48), temp48);

  l32a = scale_expansion_zeroelim(tCrossTLen, tCrossT, t, temp32a);
  const int tCrossTTLen = scale_expansion_zeroelim(crossTTLen, crossTT, t, tCrossTT);
  l16a = scale_expansion_zeroelim(tCrossTTLen, tCrossTT, 2.0L * d, temp16a);
  const int l16b = scale_expansion_zeroelim(tCrossTTLen, tCrossTT, t, temp16b);
  const int l32b = fast_expansion_sum_zeroelim(l16a, temp16a, l16b, temp16b, temp32b);
  sum.Add(fast_expansion_sum_zeroelim(l32a, temp32a, l32b, temp32b, temp64), temp64);
}

// lift * cross exactly for a twelve-component cross of the exact variant; room 96.
int LiftTimes(int len, const Real* cross, const long double* p, Real* h) {
  Real scratch[24], xx[48], yy[48];
  const int xLen = ScaleTwice(len, cross, p[0], xx, scratch);
  const int yLen = ScaleTwice(len, cross, p[1], yy, scratch);
  return fast_expansion_sum_zeroelim(xLen, xx, yLen, yy, h);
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
  const int vlen = fast_expansion_sum_zeroelim(4, aterms, 4, bterms, v);
  const int wlen = fast_expansion_sum_zeroelim(vlen, v, 4, cterms, w);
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
  const int c1len = fast_expansion_sum_zeroelim(4, b, 4, u, c1);
  CrossProduct(acx, bcytail, acy, bcxtail, u);
  const int c2len = fast_expansion_sum_zeroelim(c1len, c1, 4, u, c2);
  CrossProduct(acxtail, bcytail, acytail, bcxtail, u);
  const int dlen = fast_expansion_sum_zeroelim(c2len, c2, 4, u, d);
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
    const int len8 = fast_expansion_sum_zeroelim(4, cross[p][q], 4, cross[q][r], temp8);
    const int minorLen = fast_expansion_sum_zeroelim(len8, temp8, 4, cross[r][p], minor);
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
    const int liftLen = fast_expansion_sum_zeroelim(xxLen, xx, yyLen, yy, lift);
    sum.Add(MultiplyExpansions(crossLen, cross, liftLen, lift, term, scratch), term);
  }
  return sum.Top();
}

long double incircleadapt(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, long double permanent) {
  const long double* pts[3] = {pa, pb, pc};
  InCircleRole role[3];
  for (int i = 0; i < 3; ++i) {
    role[i].dx = pts[i][0] - pd[0];
    role[i].dy = pts[i][1] - pd[1];
  }
  // Stage B: the exact determinant of the rounded differences.
  Real fin1[1152], fin2[1152];
  int finLen;
  {
    Real lifted[3][32];
    int liftedLen[3];
    for (int i = 0; i < 3; ++i) {
      const InCircleRole& n = role[(i + 1) % 3];
      const InCircleRole& p = role[(i + 2) % 3];
      CrossProduct(n.dx, p.dy, p.dx, n.dy, role[i].cross);
      Real scratch[8], xx[16], yy[16];
      const int xLen = ScaleTwice(4, role[i].cross, role[i].dx, xx, scratch);
      const int yLen = ScaleTwice(4, role[i].cross, role[i].dy, yy, scratch);
      liftedLen[i] = fast_expansion_sum_zeroelim(xLen, xx, yLen, yy, lifted[i]);
    }
    Real ab[64];
    const int abLen = fast_expansion_sum_zeroelim(liftedLen[0], lifted[0], liftedLen[1],
                                                  lifted[1], ab);
    finLen = fast_expansion_sum_zeroelim(abLen, ab, liftedLen[2], lifted[2], fin1);
  }
  Real det = estimate(finLen, fin1);
  Real errbound = gBounds.iccErrBoundB * permanent;
  if (det >= errbound || -det >= errbound)
    return det;

  bool anyTail = false;
  for (int i = 0; i < 3; ++i) {
    TwoDiffTail(pts[i][0], pd[0], role[i].dx, role[i].tx);
    TwoDiffTail(pts[i][1], pd[1], role[i].dy, role[i].ty);
    anyTail = anyTail || role[i].tx != 0.0L || role[i].ty != 0.0L;
  }
  if (!anyTail)
    return det;

  // Stage C: the first-order correction in plain arithmetic.
  errbound = gBounds.iccErrBoundC * permanent + gBounds.resultErrBound * Abs(det);
  Real correction = 0.0L;
  for (int i = 0; i < 3; ++i) {
    const InCircleRole& s = role[i];
    const InCircleRole& n = role[(i + 1) % 3];
    const InCircleRole& p = role[(i + 2) % 3];
    correction += (s.dx * s.dx + s.dy * s.dy) *
                      ((n.dx * p.ty + p.dy * n.tx) - (n.dy * p.tx + p.dx * n.ty)) +
                  2.0L * (s.dx * s.tx + s.dy * s.ty) * (n.dx * p.dy - n.dy * p.dx);
  }
  det += correction;
  if (det >= errbound || -det >= errbound)
    return det;

  // Stage D: every remaining term exactly.
  for (InCircleRole& r : role) {
    Real xx1, xx0, yy1, yy0;
    Square(r.dx, xx1, xx0);
    Square(r.dy, yy1, yy0);
    TwoTwoSum(xx1, xx0, yy1, yy0, r.lift);
  }
  RunningSum sum(fin1, fin2, finLen);
  for (int i = 0; i < 3; ++i) {
    InCircleRole& s = role[i];
    const InCircleRole& n = role[(i + 1) % 3];
    const InCircleRole& p = role[(i + 2) % 3];
    Real temp48[48];
    if (s.tx != 0.0L)
      sum.Add(FirstOrder(s.cross, s.tx, s.dx, p.lift, n.dy, n.lift, -p.dy, s.xtCross,
                         s.xtCrossLen, temp48),
              temp48);
    if (s.ty != 0.0L)
      sum.Add(FirstOrder(s.cross, s.ty, s.dy, n.lift, p.dx, p.lift, -n.dx, s.ytCross,
                         s.ytCrossLen, temp48),
              temp48);
  }
  for (int i = 0; i < 3; ++i) {
    const InCircleRole& s = role[i];
    const InCircleRole& n = role[(i + 1) % 3];
    const InCircleRole& p = role[(i + 2) % 3];
    if (s.tx == 0.0L && s.ty == 0.0L)
      continue;
    // The tails of the cross product of the other two points: first order crossT, second
    // order crossTT.
    Real crossT[8], crossTT[4];
    int crossTLen = 1, crossTTLen = 1;
    crossT[0] = crossTT[0] = 0.0L;
    if (n.tx != 0.0L || n.ty != 0.0L || p.tx != 0.0L || p.ty != 0.0L) {
      Real u[4], v[4];
      DotProduct(n.tx, p.dy, n.dx, p.ty, u);
      DotProduct(p.tx, -n.dy, p.dx, -n.ty, v);
      crossTLen = fast_expansion_sum_zeroelim(4, u, 4, v, crossT);
      CrossProduct(n.tx, p.ty, p.tx, n.ty, crossTT);
      crossTTLen = 4;
    }
    if (s.tx != 0.0L) {
      SecondOrder(sum, s.tx, s.dx, s.xtCross, s.xtCrossLen, crossT, crossTLen, crossTT,
                  crossTTLen);
      if (n.ty != 0.0L)
        AddTwiceScaled(sum, p.lift, s.tx, n.ty);
      if (p.ty != 0.0L)
        AddTwiceScaled(sum, n.lift, -s.tx, p.ty);
    }
    if (s.ty != 0.0L)
      SecondOrder(sum, s.ty, s.dy, s.ytCross, s.ytCrossLen, crossT, crossTLen, crossTT,
                  crossTTLen);
  }
  return sum.Top();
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

double PtOrientation(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3) {
  const Real a[2] = {p1->x, p1->y};
  const Real b[2] = {p2->x, p2->y};
  const Real c[2] = {p3->x, p3->y};
  const Real v = orient2d(a, b, c);
  // Beyond the double range the value becomes an infinity of its sign (stated, not left to the
  // conversion, whose out-of-range result the language does not define).
  if (v > DBL_MAX)
    return HUGE_VAL;
  if (v < -DBL_MAX)
    return -HUGE_VAL;
  return static_cast<double>(v);
}

int PtOrientationSign(double v) { return v < 0.0 ? -1 : (v > 0.0 ? 1 : 0); }

int PtOrientationSign(double v, double tol) {
  const double t = tol < 0.0 ? -tol : tol;
  return v < -t ? -1 : (v > t ? 1 : 0);
}

int PtOrientationSign(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3) {
  return PtOrientationSign(PtOrientation(p1, p2, p3));
}

int PtOrientationSign(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3,
                      double tol) {
  return PtOrientationSign(PtOrientation(p1, p2, p3), tol);
}

int InCircleTest(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3,
                 const T_POINT2D* p4) {
  const Real a[2] = {p1->x, p1->y};
  const Real b[2] = {p2->x, p2->y};
  const Real c[2] = {p3->x, p3->y};
  const Real d[2] = {p4->x, p4->y};
  return incircle(a, b, c, d) > 0.0L ? 0 : 1;
}

} // namespace Trigal
