// Expansion arithmetic, the predicate bounds and the random test values.
#include "Trigal/TrxPredicates.h"

#include "Trigal/TrxExpansionOps.h"

#include <algorithm>
#include <cstdlib>

namespace Trigal {

namespace Expansion {

// All zero until kBoundsReady's initialiser fills it. With a zero splitter, Split would return the
// whole number as hi and 0 as lo, and product tails would no longer be exact.
TPredicateBounds gBounds{};

namespace {

// Runs before any caller can reach the library: shared libraries initialise before the code that
// links them. The constants are only read afterwards.
[[maybe_unused]] const bool kBoundsReady = (InitPredicateBounds(), true);

// Carries the running total as two numbers, big and its rounding remainder q, where MergeSum
// carries one. Without zero dropping it writes exactly elen + flen components. The inputs are
// still being read while h is written, so h must overlap neither.
template <bool kDropZeros>
int LinearExpansionSum(int elen, const Real* e, int flen, const Real* f, Real* h) {
  MergeCursor<Real> merge(elen, e, flen, f);
  const Real g0 = merge.Next();
  Real q, qnew, r, hh;
  // Both lengths are at least 1, so a second component exists.
  FastTwoSum(merge.Next(), g0, qnew, q);
  Real big = qnew;
  int hindex = 0;
  for (int count = 2; count < elen + flen; ++count) {
    // The incoming component goes first because FastTwoSum needs the larger operand there; q is
    // only the remainder of earlier sums.
    FastTwoSum(merge.Next(), q, r, hh);
    if (!kDropZeros || hh != 0.0L)
      h[hindex++] = hh;
    TwoSum(big, r, qnew, q);
    big = qnew;
  }
  if (!kDropZeros || q != 0.0L)
    h[hindex++] = q;
  // A zero total still yields one component: {5} + {-5} leaves q = 0 and big = 0, so h[0] = 0 and
  // the length is 1.
  if (!kDropZeros || big != 0.0L || hindex == 0)
    h[hindex++] = big;
  return hindex;
}

// Grows the expansion h[from..hlast] by b in place; the carry lands in h[hlast + 1].
// Answers the new last index.
int GrowInPlace(int from, int hlast, Real b, Real* h) {
  Real q = b, qnew;
  for (int i = from; i <= hlast; ++i) {
    // h[i] can be both input and output because TwoSum takes its operands by value.
    TwoSum(q, h[i], qnew, h[i]);
    q = qnew;
  }
  h[hlast + 1] = q;
  return hlast + 1;
}

// Builds an integer from two draws and scales it by a power of two chosen by bits of the third.
// Bit 512 contributes a factor of 2, bit 1024 of 4, bit 2048 of 16, the exponent doubling each
// time. A highestBit below 512 skips the scaling.
template <typename Draw>
long double DoubleRand(unsigned highestBit, Draw draw) {
  const long a = draw(), b = draw(), c = draw();
  long double result = static_cast<long double>(a - 1073741824) * 8388608.0L +
                       static_cast<long double>(b >> 8);
  long double expo = 2.0L;
  for (unsigned bit = 512; bit <= highestBit; bit *= 2, expo = expo * expo)
    if ((static_cast<unsigned long>(c) & bit) != 0)
      result *= expo;
  return result;
}

// Same scheme in single precision. With 31-bit draws the shift leaves a magnitude of at most 2^24,
// which a float holds exactly.
float FloatRand(unsigned highestBit) {
  const long a = std::rand(), b = std::rand();
  // Drawn only to advance the generator, so a float uses up three numbers just as DoubleRand does.
  [[maybe_unused]] const long c = std::rand();
  float result = static_cast<float>((a - 1073741824) >> 6);
  float expo = 2.0f;
  for (unsigned bit = 512; bit <= highestBit; bit *= 2, expo = expo * expo)
    if ((static_cast<unsigned long>(b) & bit) != 0)
      result *= expo;
  return result;
}

long DrawRand() { return std::rand(); }

} // namespace

// Needs flen >= 1, and h apart from e and f, which are read again in each round.
int MultiplyExpansions(int elen, const Real* e, int flen, const Real* f, Real* h, Real* scratch) {
  int hlen = scale_expansion_zeroelim(elen, e, f[0], h);
  Real* part = scratch;
  // A scaled e has at most 2 * elen components, so the sum starts right behind it in scratch.
  Real* sum = scratch + 2 * elen;
  for (int j = 1; j < flen; ++j) {
    const int partLen = scale_expansion_zeroelim(elen, e, f[j], part);
    hlen = fast_expansion_sum_zeroelim(hlen, h, partLen, part, sum);
    // The merge cannot write over its own input, so the sum is formed aside and copied back.
    std::copy(sum, sum + hlen, h);
  }
  return hlen;
}

// Each scaling of the two-component u gives at most 4 components, hence the room of 8 in h.
int PairProduct(const Pair& u, const Pair& v, Real* h) {
  Real low[4], high[4];
  const int lowLen = scale_expansion_zeroelim(2, u.data(), v[0], low);
  const int highLen = scale_expansion_zeroelim(2, u.data(), v[1], high);
  return fast_expansion_sum_zeroelim(lowLen, low, highLen, high, h);
}

int PairCross(const Pair& ux, const Pair& uy, const Pair& vx, const Pair& vy, Real* h) {
  Real left[8], right[8];
  const int leftLen = PairProduct(ux, vy, left);
  const int rightLen = PairProduct(vx, uy, right);
  Negate(rightLen, right);
  return fast_expansion_sum_zeroelim(leftLen, left, rightLen, right, h);
}


} // namespace Expansion

using namespace Expansion;

// -- Bounds ---------------------------------------------------------------------

void InitPredicateBounds() {
  Real epsilon = 1.0L, splitter = 1.0L, check = 1.0L, lastcheck;
  bool everyOther = true;
  // The loop halves epsilon until 1 + epsilon rounds to 1: at most the significand's width plus
  // a few rounds; the bound only guards against an arithmetic that never stops.
  for (int round = 0; round < 4 * LDBL_MANT_DIG; ++round) {
    lastcheck = check;
    epsilon *= 0.5L;
    // Doubling in every other round makes the splitter about half the significand wide. For 64
    // bits the loop ends after 64 rounds with epsilon = 2^-64 and 32 doublings, giving 2^32 + 1
    // once 1 is added below.
    if (everyOther)
      splitter *= 2.0L;
    everyOther = !everyOther;
    check = 1.0L + epsilon;
    if (check == 1.0L || check == lastcheck)
      break;
  }
  splitter += 1.0L;
  const auto bound = [epsilon](Real first, Real second) {
    return (first + second * epsilon) * epsilon;
  };
  TPredicateBounds& b = gBounds;
  b.splitter = splitter;
  b.resultErrBound = bound(3.0L, 8.0L);
  b.ccwErrBoundA = bound(3.0L, 16.0L);
  b.ccwErrBoundB = bound(2.0L, 12.0L);
  // The C bounds are of second order, hence the extra factor epsilon.
  b.ccwErrBoundC = bound(9.0L, 64.0L) * epsilon;
  b.o3dErrBoundA = bound(7.0L, 56.0L);
  b.o3dErrBoundB = bound(3.0L, 28.0L);
  b.o3dErrBoundC = bound(26.0L, 288.0L) * epsilon;
  b.iccErrBoundA = bound(10.0L, 96.0L);
  b.iccErrBoundB = bound(4.0L, 48.0L);
  b.iccErrBoundC = bound(44.0L, 576.0L) * epsilon;
  b.ispErrBoundA = bound(16.0L, 224.0L);
  b.ispErrBoundB = bound(5.0L, 72.0L);
  b.ispErrBoundC = bound(71.0L, 1408.0L) * epsilon;
}

const TPredicateBounds& PredicateBounds() { return gBounds; }

// -- Expansion arithmetic ---------------------------------------------------------

int grow_expansion(int elen, const long double* e, long double b, long double* h) {
  Real q = b, qnew;
  int i = 0;
  for (; i < elen; ++i) {
    TwoSum(q, e[i], qnew, h[i]);
    q = qnew;
  }
  h[i] = q;
  return i + 1;
}

// hindex never passes i and e[i] is read before h is written, so h may be e itself.
int grow_expansion_zeroelim(int elen, const long double* e, long double b, long double* h) {
  Real q = b, qnew, hh;
  int hindex = 0;
  for (int i = 0; i < elen; ++i) {
    TwoSum(q, e[i], qnew, hh);
    q = qnew;
    if (hh != 0.0L)
      h[hindex++] = hh;
  }
  if (q != 0.0L || hindex == 0)
    h[hindex++] = q;
  return hindex;
}

int expansion_sum(int elen, const long double* e, int flen, const long double* f,
                  long double* h) {
  std::copy(e, e + elen, h);
  int hlast = GrowInPlace(0, elen - 1, f[0], h);
  // Components below j are already final, so each round starts one place higher. With elen = flen
  // = 2, hlast goes from 1 to 2 to 3, and 4 components result.
  for (int j = 1; j < flen; ++j)
    hlast = GrowInPlace(j, hlast, f[j], h);
  return hlast + 1;
}

int expansion_sum_zeroelim1(int elen, const long double* e, int flen, const long double* f,
                            long double* h) {
  const int hlen = expansion_sum(elen, e, flen, f, h);
  int kept = 0;
  for (int i = 0; i < hlen; ++i)
    if (h[i] != 0.0L)
      h[kept++] = h[i];
  if (kept == 0) {
    h[0] = 0.0L;
    return 1;
  }
  return kept;
}

// Drops zeros after each component of f instead of once at the end, so later rounds run over a
// shorter h. Positions then no longer match j, and every round must restart at index 0.
int expansion_sum_zeroelim2(int elen, const long double* e, int flen, const long double* f,
                            long double* h) {
  Real q = f[0], qnew, hh;
  int hindex = 0;
  for (int i = 0; i < elen; ++i) {
    TwoSum(q, e[i], qnew, hh);
    q = qnew;
    if (hh != 0.0L)
      h[hindex++] = hh;
  }
  // The top is stored even when zero, which keeps h from being empty; the next round absorbs it.
  h[hindex] = q;
  int hlast = hindex;
  for (int j = 1; j < flen; ++j) {
    hindex = 0;
    q = f[j];
    for (int i = 0; i <= hlast; ++i) {
      TwoSum(q, h[i], qnew, hh);
      q = qnew;
      if (hh != 0.0L)
        h[hindex++] = hh;
    }
    h[hindex] = q;
    hlast = hindex;
  }
  return hlast + 1;
}

int fast_expansion_sum(int elen, const long double* e, int flen, const long double* f,
                       long double* h) {
  return MergeSum<false>(elen, e, flen, f, h);
}

int fast_expansion_sum_zeroelim(int elen, const long double* e, int flen, const long double* f,
                                long double* h) {
  return SumZeroElim(elen, e, flen, f, h);
}

int linear_expansion_sum(int elen, const long double* e, int flen, const long double* f,
                         long double* h) {
  return LinearExpansionSum<false>(elen, e, flen, f, h);
}

int linear_expansion_sum_zeroelim(int elen, const long double* e, int flen,
                                  const long double* f, long double* h) {
  return LinearExpansionSum<true>(elen, e, flen, f, h);
}

// Each component after the first adds two outputs, and e[0] gives the lowest and the first carry,
// 2 * elen in all. h outruns e, so the two must not overlap.
int scale_expansion(int elen, const long double* e, long double b, long double* h) {
  Real bhi, blo, q, sum, product1, product0;
  Split(b, bhi, blo);
  TwoProductPresplit(e[0], b, bhi, blo, q, h[0]);
  int hindex = 1;
  for (int i = 1; i < elen; ++i) {
    TwoProductPresplit(e[i], b, bhi, blo, product1, product0);
    TwoSum(q, product0, sum, h[hindex++]);
    TwoSum(product1, sum, q, h[hindex++]);
  }
  h[hindex] = q;
  return elen + elen;
}

int scale_expansion_zeroelim(int elen, const long double* e, long double b, long double* h) {
  return ScaleZeroElim(elen, e, b, h);
}

// The downward pass gathers the value into few large components at the upper end of h; the upward
// pass then packs them from index 0. {1, 2, 4} becomes 6, then 7, and the answer is the single
// component 7.
int compress(int elen, const long double* e, long double* h) {
  int bottom = elen - 1;
  Real q = e[bottom], qnew, small;
  for (int i = elen - 2; i >= 0; --i) {
    FastTwoSum(q, e[i], qnew, small);
    if (small != 0.0L) {
      // A nonzero remainder means qnew is full: it is set aside and the remainder carries on
      // downwards.
      h[bottom--] = qnew;
      q = small;
    } else {
      q = qnew;
    }
  }
  int top = 0;
  for (int i = bottom + 1; i < elen; ++i) {
    FastTwoSum(h[i], q, qnew, small);
    if (small != 0.0L)
      h[top++] = small;
    q = qnew;
  }
  h[top] = q;
  return top + 1;
}

long double estimate(int elen, const long double* e) { return Estimate(elen, e); }

// -- Random test values -------------------------------------------------------------

long double uniformdoublerand() { return DoubleRand(0, DrawRand); }
// Bits 512 to 131072 are nine, so the factor reaches 2^511; the narrow variants stop at 2^7.
long double doublerand() { return DoubleRand(131072, DrawRand); }
long double narrowdoublerand() { return DoubleRand(2048, DrawRand); }
float uniformfloatrand() { return FloatRand(0); }
// Six bits here, for a factor of at most 2^63.
float floatrand() { return FloatRand(16384); }
float narrowfloatrand() { return FloatRand(2048); }

} // namespace Trigal
