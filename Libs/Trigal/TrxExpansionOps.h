// Building blocks of the exact expansion arithmetic, internal to the library: error-free sums,
// differences and products of working numbers (Dekker, Knuth; in the form Shewchuk gives them).
// Each relies on every operation rounding once to the 64-bit significand; nothing may be
// reordered or fused, which the build guarantees (-ffp-contract=off, no fast-math).
#pragma once

#include <array>
#include <utility>

#include "Trigal/TrxPredicates.h"

namespace Trigal::Expansion {

using Real = long double;

// The bounds, written once at load; hidden so that the predicates reach them without indirection.
[[gnu::visibility("hidden")]] extern TPredicateBounds gBounds;

inline Real Abs(Real v) { return v >= 0.0L ? v : -v; }

// x + y == a + b exactly, x = fl(a + b); requires |a| >= |b| (or a == 0).
inline void FastTwoSum(Real a, Real b, Real& x, Real& y) {
  x = a + b;
  const Real bvirt = x - a;
  y = b - bvirt;
}

inline void TwoSum(Real a, Real b, Real& x, Real& y) {
  x = a + b;
  const Real bvirt = x - a;
  const Real avirt = x - bvirt;
  const Real bround = b - bvirt;
  const Real around = a - avirt;
  y = around + bround;
}

// The rounding error y of x = fl(a - b).
inline void TwoDiffTail(Real a, Real b, Real x, Real& y) {
  const Real bvirt = a - x;
  const Real avirt = x + bvirt;
  const Real bround = bvirt - b;
  const Real around = a - avirt;
  y = around + bround;
}

inline void TwoDiff(Real a, Real b, Real& x, Real& y) {
  x = a - b;
  TwoDiffTail(a, b, x, y);
}

// a == hi + lo with both halves at most 32 significant bits, so their products are exact.
inline void Split(Real a, Real& hi, Real& lo) {
  const Real c = gBounds.splitter * a;
  const Real abig = c - a;
  hi = c - abig;
  lo = a - hi;
}

// y = the rounding error of x = fl(a * b), with b already split.
inline void TwoProductPresplit(Real a, Real b, Real bhi, Real blo, Real& x, Real& y) {
  x = a * b;
  Real ahi, alo;
  Split(a, ahi, alo);
  const Real err1 = x - ahi * bhi;
  const Real err2 = err1 - alo * bhi;
  const Real err3 = err2 - ahi * blo;
  y = alo * blo - err3;
}

inline void TwoProduct(Real a, Real b, Real& x, Real& y) {
  Real bhi, blo;
  Split(b, bhi, blo);
  TwoProductPresplit(a, b, bhi, blo, x, y);
}

inline void Square(Real a, Real& x, Real& y) {
  x = a * a;
  Real ahi, alo;
  Split(a, ahi, alo);
  const Real err1 = x - ahi * ahi;
  const Real err3 = err1 - (ahi + ahi) * alo;
  y = alo * alo - err3;
}

// (x2, x1, x0) == (a1, a0) + b and (a1, a0) - b.
inline void TwoOneSum(Real a1, Real a0, Real b, Real& x2, Real& x1, Real& x0) {
  Real i;
  TwoSum(a0, b, i, x0);
  TwoSum(a1, i, x2, x1);
}

inline void TwoOneDiff(Real a1, Real a0, Real b, Real& x2, Real& x1, Real& x0) {
  Real i;
  TwoDiff(a0, b, i, x0);
  TwoSum(a1, i, x2, x1);
}

// x[0..3] == (a1, a0) + (b1, b0) and (a1, a0) - (b1, b0), in increasing magnitude.
inline void TwoTwoSum(Real a1, Real a0, Real b1, Real b0, Real* x) {
  Real j, k;
  TwoOneSum(a1, a0, b0, j, k, x[0]);
  TwoOneSum(j, k, b1, x[3], x[2], x[1]);
}

inline void TwoTwoDiff(Real a1, Real a0, Real b1, Real b0, Real* x) {
  Real j, k;
  TwoOneDiff(a1, a0, b0, j, k, x[0]);
  TwoOneDiff(j, k, b1, x[3], x[2], x[1]);
}

// x[0..3] == a*b - c*d exactly (the 2x2 cross product of working numbers).
inline void CrossProduct(Real a, Real b, Real c, Real d, Real* x) {
  Real ab1, ab0, cd1, cd0;
  TwoProduct(a, b, ab1, ab0);
  TwoProduct(c, d, cd1, cd0);
  TwoTwoDiff(ab1, ab0, cd1, cd0, x);
}

// x[0..3] == a*b + c*d exactly.
inline void DotProduct(Real a, Real b, Real c, Real d, Real* x) {
  Real ab1, ab0, cd1, cd0;
  TwoProduct(a, b, ab1, ab0);
  TwoProduct(c, d, cd1, cd0);
  TwoTwoSum(ab1, ab0, cd1, cd0, x);
}

// Negates an expansion in place (exact).
inline void Negate(int len, Real* e) {
  for (int i = 0; i < len; ++i)
    e[i] = -e[i];
}

// A difference held exactly as (tail, head): the layout of a two-component expansion.
using Pair = std::array<Real, 2>;

inline Pair ExactDiff(Real a, Real b) {
  Pair d;
  TwoDiff(a, b, d[1], d[0]);
  return d;
}

// h = u * v exactly; room 8.
int PairProduct(const Pair& u, const Pair& v, Real* h);
// h = ux * vy - vx * uy exactly; room 16.
int PairCross(const Pair& ux, const Pair& uy, const Pair& vx, const Pair& vy, Real* h);

// A growing exact sum: each Add merges an expansion into it; the two buffers, each with room
// for the longest sum, take turns so that nothing is copied.
class RunningSum {
public:
  // Starts from zero.
  RunningSum(Real* first, Real* second) : now_(first), other_(second) { now_[0] = 0.0L; }
  // Starts from the len components already in first.
  RunningSum(Real* first, Real* second, int len) : now_(first), other_(second), len_(len) {}
  void Add(int len, const Real* e) {
    len_ = fast_expansion_sum_zeroelim(len_, now_, len, e, other_);
    std::swap(now_, other_);
  }
  // Adds e * b for an e of at most eight components.
  void AddScaled(int len, const Real* e, Real b) {
    Real scaled[16];
    Add(scale_expansion_zeroelim(len, e, b, scaled), scaled);
  }
  // The most significant component: the sum's value to within its last bits, with its sign.
  Real Top() const { return now_[len_ - 1]; }
  int Length() const { return len_; }
  const Real* Data() const { return now_; }

private:
  Real* now_;
  Real* other_;
  int len_ = 1;
};

// h = e * f exactly for an expansion f of any length, by scaling e with each component of f and
// summing. h needs room for 2 * elen * flen; scratch for 2 * elen + 2 * elen * flen.
int MultiplyExpansions(int elen, const Real* e, int flen, const Real* f, Real* h, Real* scratch);

// h = e * b * b exactly; h room 4 * elen, scratch room 2 * elen.
int ScaleTwice(int elen, const Real* e, Real b, Real* h, Real* scratch);

} // namespace Trigal::Expansion
