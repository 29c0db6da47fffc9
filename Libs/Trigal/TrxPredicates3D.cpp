// The space predicates orient3d and insphere in their five variants. Nothing in the system calls
// them; they complete the exported set. Array sizes follow the longest expansion of each stage.
#include "Trigal/TrxPredicates.h"

#include "Trigal/TrxExpansionOps.h"

#include <utility>

namespace Trigal {

using namespace Expansion;

namespace {

// The minor of rows (x, y, z) of three points: pz (q x r) + qz (r x p) + rz (p x q), where
// p x q = px qy - qx py; from the exact 2x2 crosses of the pairs. Room 24.
int XYZMinor(const Real* zs, const Real* qr, const Real* rp, const Real* pq, Real* h) {
  // Each cross has 4 components, zeros included, so scaling by one coordinate gives at most 8, the
  // first sum at most 16 and the result at most 24. Callers size h from this count.
  Real a[8], b[8], c[8], ab[16];
  const int aLen = scale_expansion_zeroelim(4, qr, zs[0], a);
  const int bLen = scale_expansion_zeroelim(4, rp, zs[1], b);
  const int cLen = scale_expansion_zeroelim(4, pq, zs[2], c);
  const int abLen = fast_expansion_sum_zeroelim(aLen, a, bLen, b, ab);
  return fast_expansion_sum_zeroelim(abLen, ab, cLen, c, h);
}

// The exact 2x2 crosses of every ordered pair of up to five points.
struct CrossTable {
  // cross[i][j] is x_i y_j - x_j y_i, so cross[j][i] is its negative. Storing both orders lets
  // Minor follow the cyclic order without changing signs. The diagonal and the rows from count on
  // stay unset and must not be read.
  Real cross[5][5][4];
  CrossTable(int count, const Real (*x)[3]) {
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < count; ++j)
        if (i != j)
          CrossProduct(x[i][0], x[j][1], x[j][0], x[i][1], cross[i][j]);
  }
  // The minor of rows (x, y, z) of points p, q, r; room 24.
  int Minor(const Real (*x)[3], int p, int q, int r, Real* h) const {
    // The z of each point goes with the cross of the other two in cyclic order: p with q x r, q
    // with r x p, r with p x q. Swapping two of the indices flips the sign of the minor, so
    // callers must pass them in a fixed order.
    const Real zs[3] = {x[p][2], x[q][2], x[r][2]};
    return XYZMinor(zs, cross[q][r], cross[r][p], cross[p][q], h);
  }
};

// The determinant of rows (x, y, z, 1) of points p, q, r, s, expanded along the ones column:
// -M(q,r,s) + M(p,r,s) - M(p,q,s) + M(p,q,r). Room 96.
int XYZ1Det(const CrossTable& t, const Real (*x)[3], const int* idx, Real* h) {
  // Four minors of up to 24 components make two halves of 48 and a total of 96.
  Real minors[4][24], ab[48], cd[48];
  int len[4];
  for (int skip = 0; skip < 4; ++skip) {
    // The remaining points keep their order in idx, which the alternating signs depend on. For
    // skip = 1 the minor is that of idx[0], idx[2], idx[3], and it enters with a plus.
    int others[3], k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != skip)
        others[k++] = idx[i];
    len[skip] = t.Minor(x, others[0], others[1], others[2], minors[skip]);
    if (skip % 2 == 0)
      Negate(len[skip], minors[skip]);
  }
  const int abLen = fast_expansion_sum_zeroelim(len[0], minors[0], len[1], minors[1], ab);
  const int cdLen = fast_expansion_sum_zeroelim(len[2], minors[2], len[3], minors[3], cd);
  return fast_expansion_sum_zeroelim(abLen, ab, cdLen, cd, h);
}

// h = (x^2 + y^2 + z^2) * e exactly; room 12 * elen, scratch 2 * elen.
int Lift3Times(int elen, const Real* e, const Real* p, Real* h, Real* scratch, Real* xx,
               Real* yy, Real* zz, Real* xy) {
  // ScaleTwice multiplies e by the same coordinate twice, each time at most doubling the length,
  // so each square term needs 4 * elen. The sum of two needs 8 * elen and that of all three 12 *
  // elen. The scratch is reused from one call to the next.
  const int xLen = ScaleTwice(elen, e, p[0], xx, scratch);
  const int yLen = ScaleTwice(elen, e, p[1], yy, scratch);
  const int zLen = ScaleTwice(elen, e, p[2], zz, scratch);
  const int xyLen = fast_expansion_sum_zeroelim(xLen, xx, yLen, yy, xy);
  return fast_expansion_sum_zeroelim(xyLen, xy, zLen, zz, h);
}

void CopyPoint(const long double* p, Real* out) {
  out[0] = p[0];
  out[1] = p[1];
  out[2] = p[2];
}

// Rounded differences of points from a base point and their rounding tails.
struct Differences {
  // d[i][k] + t[i][k] is the exact coordinate difference. Round must run before Tails with the
  // same points and base, because the tail is recovered from the rounded value. Rows from count on
  // stay unset.
  Real d[4][3];
  Real t[4][3];
  void Round(int count, const long double* const* pts, const long double* base) {
    for (int i = 0; i < count; ++i)
      for (int k = 0; k < 3; ++k)
        d[i][k] = pts[i][k] - base[k];
  }
  // Answers whether some difference was inexact. On false the determinant of the rounded
  // differences is already the true one, and the callers stop there.
  bool Tails(int count, const long double* const* pts, const long double* base) {
    bool any = false;
    for (int i = 0; i < count; ++i)
      for (int k = 0; k < 3; ++k) {
        // The tail is computed ahead of the short-circuit test, so all tails are filled in even
        // after a nonzero one is found; the later stages read them all.
        TwoDiffTail(pts[i][k], base[k], d[i][k], t[i][k]);
        any = any || t[i][k] != 0.0L;
      }
    return any;
  }
};

} // namespace

// -- orient3d -------------------------------------------------------------------------------

long double orient3dfast(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd) {
  // Plain arithmetic with no error bound, so near zero the sign may be wrong. With pa, pb, pc the
  // unit points on x, y, z and pd the origin, only adx * bdy * cdz remains and the result is 1.
  const Real adx = pa[0] - pd[0], bdx = pb[0] - pd[0], cdx = pc[0] - pd[0];
  const Real ady = pa[1] - pd[1], bdy = pb[1] - pd[1], cdy = pc[1] - pd[1];
  const Real adz = pa[2] - pd[2], bdz = pb[2] - pd[2], cdz = pc[2] - pd[2];
  return adx * (bdy * cdz - bdz * cdy) + bdx * (cdy * adz - cdz * ady) +
         cdx * (ady * bdz - adz * bdy);
}

// The determinant of rows (x, y, z, 1) of a, b, c, d, which equals that of the differences.
long double orient3dexact(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd) {
  // The coordinates are used as given, without subtracting pd first, so no rounding comes before
  // the exact arithmetic.
  Real x[4][3];
  CopyPoint(pa, x[0]);
  CopyPoint(pb, x[1]);
  CopyPoint(pc, x[2]);
  CopyPoint(pd, x[3]);
  const CrossTable table(4, x);
  const int idx[4] = {0, 1, 2, 3};
  Real deter[96];
  const int len = XYZ1Det(table, x, idx, deter);
  // The components are nonoverlapping and grow in magnitude, so the last one alone has the sign of
  // the whole sum. A zero sum still has one component, so len - 1 is a valid index.
  return deter[len - 1];
}

// Keeps every difference from pd as an exact two-component pair and multiplies these out in full.
// There is no error bound and no early exit, so the cost is the same for easy and hard input.
long double orient3dslow(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd) {
  const long double* pts[3] = {pa, pb, pc};
  Pair dx[3], dy[3], dz[3];
  for (int i = 0; i < 3; ++i) {
    dx[i] = ExactDiff(pts[i][0], pd[0]);
    dy[i] = ExactDiff(pts[i][1], pd[1]);
    dz[i] = ExactDiff(pts[i][2], pd[2]);
  }
  // A cross of pairs has up to 16 components, times a two-component z up to 2 * 16 * 2 = 64, and
  // three such terms make 192.
  Real buf1[192 + 1], buf2[192 + 1];
  RunningSum sum(buf1, buf2);
  for (int i = 0; i < 3; ++i) {
    // n and p are the next and previous point in cyclic order: (1, 2), (2, 0), (0, 1) for i = 0,
    // 1, 2. Rotations keep the sign, so all three terms are added.
    const int n = (i + 1) % 3, p = (i + 2) % 3;
    Real cross[16], term[64], scratch[32 + 64];
    const int crossLen = PairCross(dx[n], dy[n], dx[p], dy[p], cross);
    sum.Add(MultiplyExpansions(crossLen, cross, 2, dz[i].data(), term, scratch), term);
  }
  return sum.Top();
}

// Refines the determinant in stages and returns as soon as the error bound proves the sign.
// permanent must be the magnitude sum that orient3d computes for the same points, since the bounds
// scale with it.
long double orient3dadapt(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, long double permanent) {
  const long double* pts[3] = {pa, pb, pc};
  Differences v;
  v.Round(3, pts, pd);
  const auto& d = v.d;
  const auto& t = v.t;

  // Stage B: the exact determinant of the rounded differences, sum of z_i * (next x prev).
  Real cross[3][4], fin1[192], fin2[192];
  // Declared outside the block because stage D goes on adding to the expansion in fin1; cross is
  // kept for the same reason.
  int finLen;
  {
    Real det[3][8], ab[16];
    int len[3];
    for (int i = 0; i < 3; ++i) {
      const int n = (i + 1) % 3, p = (i + 2) % 3;
      CrossProduct(d[n][0], d[p][1], d[p][0], d[n][1], cross[i]);
      len[i] = scale_expansion_zeroelim(4, cross[i], d[i][2], det[i]);
    }
    const int abLen = fast_expansion_sum_zeroelim(len[0], det[0], len[1], det[1], ab);
    finLen = fast_expansion_sum_zeroelim(abLen, ab, len[2], det[2], fin1);
  }
  Real det = estimate(finLen, fin1);
  Real errbound = gBounds.o3dErrBoundB * permanent;
  // The comparison includes equality, so a zero determinant with a zero permanent returns here
  // instead of running through the later stages.
  if (det >= errbound || -det >= errbound)
    return det;
  if (!v.Tails(3, pts, pd))
    return det;

  // Stage C: the first-order correction in plain arithmetic.
  errbound = gBounds.o3dErrBoundC * permanent + gBounds.resultErrBound * Abs(det);
  Real correction = 0.0L;
  for (int i = 0; i < 3; ++i) {
    const int n = (i + 1) % 3, p = (i + 2) % 3;
    // This is the product rule on z_i * (n x p): z_i times the change of the cross, plus the tail
    // of z_i times the cross. Products of two or more tails are left out, and the bound must cover
    // them.
    correction += d[i][2] * ((d[n][0] * t[p][1] + d[p][1] * t[n][0]) -
                             (d[n][1] * t[p][0] + d[p][0] * t[n][1])) +
                  t[i][2] * (d[n][0] * d[p][1] - d[n][1] * d[p][0]);
  }
  det += correction;
  if (det >= errbound || -det >= errbound)
    return det;

  // Stage D: every remaining term exactly. crossT[i] is the first-order tail of next x prev.
  RunningSum sum(fin1, fin2, finLen);
  Real crossT[3][8];
  int crossTLen[3];
  for (int i = 0; i < 3; ++i) {
    const int n = (i + 1) % 3, p = (i + 2) % 3;
    Real nPart[4], pPart[4];
    CrossProduct(t[n][0], d[p][1], t[n][1], d[p][0], nPart);
    CrossProduct(d[n][0], t[p][1], t[p][0], d[n][1], pPart);
    crossTLen[i] = fast_expansion_sum_zeroelim(4, nPart, 4, pPart, crossT[i]);
    sum.AddScaled(crossTLen[i], crossT[i], d[i][2]);
  }
  for (int i = 0; i < 3; ++i)
    if (t[i][2] != 0.0L)
      sum.AddScaled(4, cross[i], t[i][2]);
  for (int i = 0; i < 3; ++i) {
    const int n = (i + 1) % 3, p = (i + 2) % 3;
    // The second-order tail of next x prev, one product at a time.
    const std::pair<Real, Real> products[2] = {{t[n][0], t[p][1]}, {-t[p][0], t[n][1]}};
    for (const auto& [f, g] : products) {
      if (f == 0.0L || g == 0.0L)
        continue;
      Real fg[2];
      // The rounded product goes to fg[1] and its tail to fg[0], because an expansion is ordered
      // by increasing magnitude.
      TwoProduct(f, g, fg[1], fg[0]);
      sum.AddScaled(2, fg, d[i][2]);
      if (t[i][2] != 0.0L)
        sum.AddScaled(2, fg, t[i][2]);
    }
  }
  for (int i = 0; i < 3; ++i)
    if (t[i][2] != 0.0L)
      sum.AddScaled(crossTLen[i], crossT[i], t[i][2]);
  return sum.Top();
}

// Tries plain arithmetic first and passes on only what its error bound can't decide. Coplanar
// points always go on, since a zero det never exceeds the bound.
long double orient3d(const long double* pa, const long double* pb, const long double* pc,
                     const long double* pd) {
  const Real adx = pa[0] - pd[0], bdx = pb[0] - pd[0], cdx = pc[0] - pd[0];
  const Real ady = pa[1] - pd[1], bdy = pb[1] - pd[1], cdy = pc[1] - pd[1];
  const Real adz = pa[2] - pd[2], bdz = pb[2] - pd[2], cdz = pc[2] - pd[2];

  const Real bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const Real cdxady = cdx * ady, adxcdy = adx * cdy;
  const Real adxbdy = adx * bdy, bdxady = bdx * ady;

  const Real det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
  // The same expansion as det with every term made positive. It measures how large the cancelling
  // terms were, and so how much rounding error det can hold.
  const Real permanent = (Abs(bdxcdy) + Abs(cdxbdy)) * Abs(adz) +
                         (Abs(cdxady) + Abs(adxcdy)) * Abs(bdz) +
                         (Abs(adxbdy) + Abs(bdxady)) * Abs(cdz);
  const Real errbound = gBounds.o3dErrBoundA * permanent;
  if (det > errbound || -det > errbound)
    return det;
  return orient3dadapt(pa, pb, pc, pd, permanent);
}

// -- insphere --------------------------------------------------------------------------------

long double inspherefast(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd, const long double* pe) {
  // Works on differences from pe with no error bound. For the unit points on x, y, z, the origin
  // as pd and pe = (0.5, 0.5, 0.5), all lifts are 0.75, cda is 0.5 and the other minors are -0.5,
  // so the result is 0.75: inside.
  const Real aex = pa[0] - pe[0], bex = pb[0] - pe[0], cex = pc[0] - pe[0], dex = pd[0] - pe[0];
  const Real aey = pa[1] - pe[1], bey = pb[1] - pe[1], cey = pc[1] - pe[1], dey = pd[1] - pe[1];
  const Real aez = pa[2] - pe[2], bez = pb[2] - pe[2], cez = pc[2] - pe[2], dez = pd[2] - pe[2];

  const Real ab = aex * bey - bex * aey;
  const Real bc = bex * cey - cex * bey;
  const Real cd = cex * dey - dex * cey;
  const Real da = dex * aey - aex * dey;
  const Real ac = aex * cey - cex * aey;
  const Real bd = bex * dey - dex * bey;

  const Real abc = aez * bc - bez * ac + cez * ab;
  const Real bcd = bez * cd - cez * bd + dez * bc;
  const Real cda = cez * da + dez * ac + aez * cd;
  const Real dab = dez * ab + aez * bd + bez * da;

  const Real alift = aex * aex + aey * aey + aez * aez;
  const Real blift = bex * bex + bey * bey + bez * bez;
  const Real clift = cex * cex + cey * cey + cez * cez;
  const Real dlift = dex * dex + dey * dey + dez * dez;
  return (dlift * abc - clift * dab) + (blift * cda - alift * bcd);
}

// The determinant of rows (x, y, z, x^2 + y^2 + z^2, 1) of a..e, which equals that of the
// differences from e; expanded along the lift column with alternating signs, starting with -.
long double insphereexact(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, const long double* pe) {
  Real x[5][3];
  const long double* pts[5] = {pa, pb, pc, pd, pe};
  for (int i = 0; i < 5; ++i)
    CopyPoint(pts[i], x[i]);
  const CrossTable table(5, x);

  // Each of the five terms has up to 12 * 96 = 1152 components, together 5760.
  Real buf1[5760 + 1], buf2[5760 + 1];
  RunningSum sum(buf1, buf2);
  for (int skip = 0; skip < 5; ++skip) {
    int idx[4], k = 0;
    for (int i = 0; i < 5; ++i)
      if (i != skip)
        idx[k++] = i;
    Real det4[96], term[1152], scratch[192], xx[384], yy[384], zz[384], xy[768];
    // The lift belongs to the skipped point and the determinant to the other four. Points a, c, e
    // enter with a minus, b and d with a plus.
    const int det4Len = XYZ1Det(table, x, idx, det4);
    const int termLen = Lift3Times(det4Len, det4, x[skip], term, scratch, xx, yy, zz, xy);
    if (skip % 2 == 0)
      Negate(termLen, term);
    sum.Add(termLen, term);
  }
  return sum.Top();
}

// Like orient3dslow, multiplies out exact two-component differences without bounds or early exit.
// It needs a deep stack: with 16-byte long doubles the two sum buffers alone take 2 * 36865 * 16 =
// 1179680 bytes.
long double insphereslow(const long double* pa, const long double* pb, const long double* pc,
                         const long double* pd, const long double* pe) {
  const long double* pts[4] = {pa, pb, pc, pd};
  Pair dv[4][3];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      dv[i][k] = ExactDiff(pts[i][k], pe[k]);

  // The minor has up to 3 * 64 = 192 components and the lift up to 3 * 8 = 24; their product needs
  // twice the product of the lengths, 9216.
  static constexpr int kTermRoom = 2 * 192 * 24;
  Real buf1[4 * kTermRoom + 1], buf2[4 * kTermRoom + 1];
  RunningSum sum(buf1, buf2);
  for (int skip = 0; skip < 4; ++skip) {
    int o[3], k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != skip)
        o[k++] = i;
    // The (x, y, z) minor of the other three: sum over their rotations of z_p (q x r).
    Real minor1[192 + 1], minor2[192 + 1];
    RunningSum minor(minor1, minor2);
    for (int r = 0; r < 3; ++r) {
      const int p = o[r], q = o[(r + 1) % 3], s = o[(r + 2) % 3];
      Real cross[16], part[64], scratch[32 + 64];
      const int crossLen = PairCross(dv[q][0], dv[q][1], dv[s][0], dv[s][1], cross);
      minor.Add(MultiplyExpansions(crossLen, cross, 2, dv[p][2].data(), part, scratch), part);
    }
    Real squares[3][8], xy[16], lift[24];
    int sqLen[3];
    for (int c = 0; c < 3; ++c)
      sqLen[c] = PairProduct(dv[skip][c], dv[skip][c], squares[c]);
    const int xyLen = fast_expansion_sum_zeroelim(sqLen[0], squares[0], sqLen[1], squares[1], xy);
    const int liftLen = fast_expansion_sum_zeroelim(xyLen, xy, sqLen[2], squares[2], lift);

    Real term[kTermRoom], scratch[2 * 192 + kTermRoom];
    const int termLen =
        MultiplyExpansions(minor.Length(), minor.Data(), liftLen, lift, term, scratch);
    if (skip % 2 == 0)
      Negate(termLen, term);
    sum.Add(termLen, term);
  }
  return sum.Top();
}

// Works like orient3dadapt through stage C, but then starts over with insphereexact instead of
// adding the remaining tail products. permanent must come from insphere for the same points.
long double insphereadapt(const long double* pa, const long double* pb, const long double* pc,
                          const long double* pd, const long double* pe, long double permanent) {
  const long double* pts[4] = {pa, pb, pc, pd};
  Differences v;
  v.Round(4, pts, pe);
  const auto& d = v.d;
  const auto& t = v.t;

  // Stage B: sum over the four points i of s_i lift_i M(others), s = -, +, -, +.
  const CrossTable table(4, d);
  // A minor of 24 components times the lift gives up to 12 * 24 = 288, and four such terms make
  // 1152.
  Real fin1[1152 + 1], fin2[1152 + 1];
  RunningSum fin(fin1, fin2);
  for (int skip = 0; skip < 4; ++skip) {
    int o[3], k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != skip)
        o[k++] = i;
    Real minor[24], term[288], scratch[48], xx[96], yy[96], zz[96], xy[192];
    const int minorLen = table.Minor(d, o[0], o[1], o[2], minor);
    const int termLen = Lift3Times(minorLen, minor, d[skip], term, scratch, xx, yy, zz, xy);
    if (skip % 2 == 0)
      Negate(termLen, term);
    fin.Add(termLen, term);
  }
  Real det = estimate(fin.Length(), fin.Data());
  Real errbound = gBounds.ispErrBoundB * permanent;
  if (det >= errbound || -det >= errbound)
    return det;
  // Without tails, fin holds the exact determinant of the true differences, so its estimate can be
  // returned.
  if (!v.Tails(4, pts, pe))
    return det;

  // Stage C: the first-order correction, with the crosses rounded to their largest component.
  errbound = gBounds.ispErrBoundC * permanent + gBounds.resultErrBound * Abs(det);
  const auto cross3 = [&](int p, int q) { return table.cross[p][q][3]; };
  // The first-order change of the cross p x q when the tails are added to the differences; the
  // products of two tails are dropped.
  const auto eps = [&](int p, int q) {
    return (d[p][0] * t[q][1] + d[q][1] * t[p][0]) - (d[p][1] * t[q][0] + d[q][0] * t[p][1]);
  };
  // Terms are gathered by sign, with skip % 2 as the index: a and c in [0], b and d in [1].
  Real liftTerms[2] = {0.0L, 0.0L}, dotTerms[2] = {0.0L, 0.0L};  // [0]: s = -, [1]: s = +
  for (int skip = 0; skip < 4; ++skip) {
    int o[3], k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != skip)
        o[k++] = i;
    Real minorEps = 0.0L, minorTail = 0.0L, minor = 0.0L;
    for (int r = 0; r < 3; ++r) {
      const int p = o[r], q = o[(r + 1) % 3], s = o[(r + 2) % 3];
      // minorEps takes the change of the crosses and minorTail that of the z coordinates; together
      // they are the change of the minor. minor itself is only needed to weight the change of the
      // lift.
      minorEps += d[p][2] * eps(q, s);
      minorTail += t[p][2] * cross3(q, s);
      minor += d[p][2] * cross3(q, s);
    }
    const Real* ds = d[skip];
    const Real* ts = t[skip];
    const Real lift = ds[0] * ds[0] + ds[1] * ds[1] + ds[2] * ds[2];
    const Real dot = ds[0] * ts[0] + ds[1] * ts[1] + ds[2] * ts[2];
    liftTerms[skip % 2] += lift * (minorEps + minorTail);
    dotTerms[skip % 2] += dot * minor;
  }
  // The factor 2 comes from the square: (d + t)^2 = d^2 + 2dt + t^2. With d = 3 and t = 0.5 that
  // is 9 + 3 + 0.25, where dot holds 1.5 and the 0.25 is left to the bound.
  det += (liftTerms[1] - liftTerms[0]) + 2.0L * (dotTerms[1] - dotTerms[0]);
  if (det >= errbound || -det >= errbound)
    return det;
  return insphereexact(pa, pb, pc, pd, pe);
}

// Evaluates the determinant in plain arithmetic and returns it when it exceeds the first error
// bound; otherwise insphereadapt takes over with the same permanent.
long double insphere(const long double* pa, const long double* pb, const long double* pc,
                     const long double* pd, const long double* pe) {
  const Real aex = pa[0] - pe[0], bex = pb[0] - pe[0], cex = pc[0] - pe[0], dex = pd[0] - pe[0];
  const Real aey = pa[1] - pe[1], bey = pb[1] - pe[1], cey = pc[1] - pe[1], dey = pd[1] - pe[1];
  const Real aez = pa[2] - pe[2], bez = pb[2] - pe[2], cez = pc[2] - pe[2], dez = pd[2] - pe[2];

  // The single products keep their own names because permanent needs their absolute values; after
  // the subtraction their size would be lost.
  const Real aexbey = aex * bey, bexaey = bex * aey, ab = aexbey - bexaey;
  const Real bexcey = bex * cey, cexbey = cex * bey, bc = bexcey - cexbey;
  const Real cexdey = cex * dey, dexcey = dex * cey, cd = cexdey - dexcey;
  const Real dexaey = dex * aey, aexdey = aex * dey, da = dexaey - aexdey;
  const Real aexcey = aex * cey, cexaey = cex * aey, ac = aexcey - cexaey;
  const Real bexdey = bex * dey, dexbey = dex * bey, bd = bexdey - dexbey;

  const Real abc = aez * bc - bez * ac + cez * ab;
  const Real bcd = bez * cd - cez * bd + dez * bc;
  const Real cda = cez * da + dez * ac + aez * cd;
  const Real dab = dez * ab + aez * bd + bez * da;

  const Real alift = aex * aex + aey * aey + aez * aez;
  const Real blift = bex * bex + bey * bey + bez * bez;
  const Real clift = cex * cex + cey * cey + cez * cez;
  const Real dlift = dex * dex + dey * dey + dez * dez;

  const Real det = (dlift * abc - clift * dab) + (blift * cda - alift * bcd);

  const Real az = Abs(aez), bz = Abs(bez), cz = Abs(cez), dz = Abs(dez);
  // Mirrors det term by term with absolute values: each lift multiplies the minor of the other
  // three points. A change to the expansion of det must be repeated here, or the bound no longer
  // fits it.
  const Real permanent =
      ((Abs(cexdey) + Abs(dexcey)) * bz + (Abs(dexbey) + Abs(bexdey)) * cz +
       (Abs(bexcey) + Abs(cexbey)) * dz) * alift +
      ((Abs(dexaey) + Abs(aexdey)) * cz + (Abs(aexcey) + Abs(cexaey)) * dz +
       (Abs(cexdey) + Abs(dexcey)) * az) * blift +
      ((Abs(aexbey) + Abs(bexaey)) * dz + (Abs(bexdey) + Abs(dexbey)) * az +
       (Abs(dexaey) + Abs(aexdey)) * bz) * clift +
      ((Abs(bexcey) + Abs(cexbey)) * az + (Abs(cexaey) + Abs(aexcey)) * bz +
       (Abs(aexbey) + Abs(bexaey)) * cz) * dlift;
  const Real errbound = gBounds.ispErrBoundA * permanent;
  if (det > errbound || -det > errbound)
    return det;
  return insphereadapt(pa, pb, pc, pd, pe, permanent);
}

} // namespace Trigal
