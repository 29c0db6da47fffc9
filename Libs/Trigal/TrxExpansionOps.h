// Building blocks of the exact expansion arithmetic, internal to the library: error-free sums,
// differences and products of working numbers (Dekker, Knuth; in the form Shewchuk gives them).
// Each relies on every operation rounding once to the significand of its type (64 bits for the
// working format, 53 for double); nothing may be reordered or fused, which the build guarantees
// (-ffp-contract=off, no fast-math).
#pragma once

#include <array>
#include <utility>

#include "Trigal/TrxPredicates.h"

namespace Trigal::Expansion {

using Real = long double;

// The bounds, written once at load; hidden so that the predicates reach them without indirection.
[[gnu::visibility("hidden")]] extern TPredicateBounds gBounds;

// The splitter of each arithmetic: the working format's as measured at load, and for double (the
// in-circle sign's quicker path) 2^27 + 1.
template <class T>
T Splitter();
template <>
inline long double Splitter<long double>() { return gBounds.splitter; }
template <>
inline double Splitter<double>() { return 134217729.0; }

template <class T>
inline T Abs(T v) { return v >= T(0) ? v : -v; }

// x + y == a + b exactly, x = fl(a + b); requires |a| >= |b| (or a == 0).
template <class T>
inline void FastTwoSum(T a, T b, T& x, T& y) {
  x = a + b;
  const T bvirt = x - a;
  y = b - bvirt;
}

template <class T>
inline void TwoSum(T a, T b, T& x, T& y) {
  x = a + b;
  const T bvirt = x - a;
  const T avirt = x - bvirt;
  const T bround = b - bvirt;
  const T around = a - avirt;
  y = around + bround;
}

// The rounding error y of x = fl(a - b).
template <class T>
inline void TwoDiffTail(T a, T b, T x, T& y) {
  const T bvirt = a - x;
  const T avirt = x + bvirt;
  const T bround = bvirt - b;
  const T around = a - avirt;
  y = around + bround;
}

template <class T>
inline void TwoDiff(T a, T b, T& x, T& y) {
  x = a - b;
  TwoDiffTail(a, b, x, y);
}

// a == hi + lo with both halves at most 32 significant bits, so their products are exact.
template <class T>
inline void Split(T a, T& hi, T& lo) {
  const T c = Splitter<T>() * a;
  const T abig = c - a;
  hi = c - abig;
  lo = a - hi;
}

// y = the rounding error of x = fl(a * b), with b already split.
template <class T>
inline void TwoProductPresplit(T a, T b, T bhi, T blo, T& x, T& y) {
  x = a * b;
  T ahi, alo;
  Split(a, ahi, alo);
  const T err1 = x - ahi * bhi;
  const T err2 = err1 - alo * bhi;
  const T err3 = err2 - ahi * blo;
  y = alo * blo - err3;
}

template <class T>
inline void TwoProduct(T a, T b, T& x, T& y) {
  T bhi, blo;
  Split(b, bhi, blo);
  TwoProductPresplit(a, b, bhi, blo, x, y);
}

template <class T>
inline void Square(T a, T& x, T& y) {
  x = a * a;
  T ahi, alo;
  Split(a, ahi, alo);
  const T err1 = x - ahi * ahi;
  const T err3 = err1 - (ahi + ahi) * alo;
  y = alo * alo - err3;
}

// (x2, x1, x0) == (a1, a0) + b and (a1, a0) - b.
template <class T>
inline void TwoOneSum(T a1, T a0, T b, T& x2, T& x1, T& x0) {
  T i;
  TwoSum(a0, b, i, x0);
  TwoSum(a1, i, x2, x1);
}

template <class T>
inline void TwoOneDiff(T a1, T a0, T b, T& x2, T& x1, T& x0) {
  T i;
  TwoDiff(a0, b, i, x0);
  TwoSum(a1, i, x2, x1);
}

// x[0..3] == (a1, a0) + (b1, b0) and (a1, a0) - (b1, b0), in increasing magnitude.
template <class T>
inline void TwoTwoSum(T a1, T a0, T b1, T b0, T* x) {
  T j, k;
  TwoOneSum(a1, a0, b0, j, k, x[0]);
  TwoOneSum(j, k, b1, x[3], x[2], x[1]);
}

template <class T>
inline void TwoTwoDiff(T a1, T a0, T b1, T b0, T* x) {
  T j, k;
  TwoOneDiff(a1, a0, b0, j, k, x[0]);
  TwoOneDiff(j, k, b1, x[3], x[2], x[1]);
}

// x[0..3] == a*b - c*d exactly (the 2x2 cross product of working numbers).
template <class T>
inline void CrossProduct(T a, T b, T c, T d, T* x) {
  T ab1, ab0, cd1, cd0;
  TwoProduct(a, b, ab1, ab0);
  TwoProduct(c, d, cd1, cd0);
  TwoTwoDiff(ab1, ab0, cd1, cd0, x);
}

// x[0..3] == a*b + c*d exactly.
template <class T>
inline void DotProduct(T a, T b, T c, T d, T* x) {
  T ab1, ab0, cd1, cd0;
  TwoProduct(a, b, ab1, ab0);
  TwoProduct(c, d, cd1, cd0);
  TwoTwoSum(ab1, ab0, cd1, cd0, x);
}

// Negates an expansion in place (exact).
template <class T>
inline void Negate(int len, T* e) {
  for (int i = 0; i < len; ++i)
    e[i] = -e[i];
}

// -- Sums and scalings of whole expansions ----------------------------------------------
// The exported routines call these; the predicates call them directly, in either arithmetic.

// The merge order of the sums: true when e's component is the smaller one in magnitude.
template <class T>
inline bool TakeE(T enow, T fnow) { return (fnow > enow) == (fnow > -enow); }

// Walks e and f by increasing magnitude, never reading past either end.
template <class T>
class MergeCursor {
public:
  MergeCursor(int elen, const T* e, int flen, const T* f) : e_(e), f_(f), elen_(elen), flen_(flen) {}
  bool Done() const { return ei_ >= elen_ && fi_ >= flen_; }
  T Next() {
    if (fi_ >= flen_ || (ei_ < elen_ && TakeE(e_[ei_], f_[fi_])))
      return e_[ei_++];
    return f_[fi_++];
  }

private:
  const T* e_;
  const T* f_;
  int elen_;
  int flen_;
  int ei_ = 0;
  int fi_ = 0;
};

// h = e + f by one merge by magnitude (fast_expansion_sum, with or without dropping zeros). Which
// input gives the next component, and whether a sum is kept, depend on the data alone; they steer
// selections and counts rather than branches.
template <bool kDropZeros, class T>
int MergeSum(int elen, const T* e, int flen, const T* f, T* h) {
  int ei = 0, fi = 0;
  const auto next = [&]() -> T {
    if (ei < elen && fi < flen) {
      const bool takeE = TakeE(e[ei], f[fi]);
      const T x = takeE ? e[ei] : f[fi];
      ei += takeE;
      fi += !takeE;
      return x;
    }
    return ei < elen ? e[ei++] : f[fi++];
  };
  int hindex = 0;
  const auto keep = [&](T hh) {
    h[hindex] = hh;
    hindex += !kDropZeros || hh != T(0);
  };
  T q = next();
  T qnew, hh;
  // The fast form is safe only for the second component while both inputs still have some.
  if (ei < elen && fi < flen) {
    FastTwoSum(next(), q, qnew, hh);
    q = qnew;
    keep(hh);
  }
  while (ei < elen || fi < flen) {
    TwoSum(q, next(), qnew, hh);
    q = qnew;
    keep(hh);
  }
  if (!kDropZeros || q != T(0) || hindex == 0)
    h[hindex++] = q;
  return hindex;
}

template <class T>
inline int SumZeroElim(int elen, const T* e, int flen, const T* f, T* h) {
  return MergeSum<true>(elen, e, flen, f, h);
}

// h = e * b without zero components (scale_expansion_zeroelim); room 2 * elen.
template <class T>
int ScaleZeroElim(int elen, const T* e, T b, T* h) {
  T bhi, blo, q, hh, sum, product1, product0;
  Split(b, bhi, blo);
  TwoProductPresplit(e[0], b, bhi, blo, q, hh);
  int hindex = 0;
  if (hh != T(0))
    h[hindex++] = hh;
  for (int i = 1; i < elen; ++i) {
    TwoProductPresplit(e[i], b, bhi, blo, product1, product0);
    TwoSum(q, product0, sum, hh);
    if (hh != T(0))
      h[hindex++] = hh;
    FastTwoSum(product1, sum, q, hh);
    if (hh != T(0))
      h[hindex++] = hh;
  }
  if (q != T(0) || hindex == 0)
    h[hindex++] = q;
  return hindex;
}

// The floating sum of e's components (estimate).
template <class T>
T Estimate(int elen, const T* e) {
  T q = e[0];
  for (int i = 1; i < elen; ++i)
    q += e[i];
  return q;
}

// h = e * b * b exactly; h room 4 * elen, scratch room 2 * elen.
template <class T>
int ScaleTwice(int elen, const T* e, T b, T* h, T* scratch) {
  const int once = ScaleZeroElim(elen, e, b, scratch);
  return ScaleZeroElim(once, scratch, b, h);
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
template <class T>
class TRunningSum {
public:
  // Starts from zero.
  TRunningSum(T* first, T* second) : now_(first), other_(second) { now_[0] = T(0); }
  // Starts from the len components already in first.
  TRunningSum(T* first, T* second, int len) : now_(first), other_(second), len_(len) {}
  void Add(int len, const T* e) {
    len_ = SumZeroElim(len_, now_, len, e, other_);
    std::swap(now_, other_);
  }
  // Adds e * b for an e of at most eight components.
  void AddScaled(int len, const T* e, T b) {
    T scaled[16];
    Add(ScaleZeroElim(len, e, b, scaled), scaled);
  }
  // The most significant component: the sum's value to within its last bits, with its sign.
  T Top() const { return now_[len_ - 1]; }
  int Length() const { return len_; }
  const T* Data() const { return now_; }

private:
  T* now_;
  T* other_;
  int len_ = 1;
};
using RunningSum = TRunningSum<Real>;

// h = e * f exactly for an expansion f of any length, by scaling e with each component of f and
// summing. h needs room for 2 * elen * flen; scratch for 2 * elen + 2 * elen * flen.
int MultiplyExpansions(int elen, const Real* e, int flen, const Real* f, Real* h, Real* scratch);

} // namespace Trigal::Expansion
