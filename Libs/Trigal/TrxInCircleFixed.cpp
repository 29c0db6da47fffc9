#include "Trigal/TrxInCircleFixed.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace Trigal::detail {

namespace {

using Fundal::T_POINT2D;
using I128 = __int128;
using U128 = unsigned __int128;

// A signed integer of N 64-bit limbs in two's complement, least significant limb first.
template <int N>
struct TFixed {
  uint64_t w[N];
};

// v, which must fit N limbs.
template <int N>
TFixed<N> FromInt128(I128 v) {
  TFixed<N> r;
  for (int i = 0; i < N; ++i) r.w[i] = uint64_t(U128(v) >> (64 * i));
  return r;
}

template <int N>
bool IsNegative(const TFixed<N>& a) {
  return int64_t(a.w[N - 1]) < 0;
}

template <int N>
TFixed<N> Negated(const TFixed<N>& a) {
  TFixed<N> r;
  uint64_t carry = 1;
  for (int i = 0; i < N; ++i) {
    const U128 t = U128(~a.w[i]) + carry;
    r.w[i] = uint64_t(t);
    carry = uint64_t(t >> 64);
  }
  return r;
}

// a + b (or a - b); the caller's bounds keep the result within N limbs.
template <int N>
TFixed<N> Sum(const TFixed<N>& a, const TFixed<N>& b) {
  TFixed<N> r;
  uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const U128 t = U128(a.w[i]) + b.w[i] + carry;
    r.w[i] = uint64_t(t);
    carry = uint64_t(t >> 64);
  }
  return r;
}
template <int N>
TFixed<N> Difference(const TFixed<N>& a, const TFixed<N>& b) {
  return Sum(a, Negated(b));
}

// The exact product in twice the limbs: the magnitudes multiplied limb by limb, then the sign.
template <int N>
TFixed<2 * N> Product(const TFixed<N>& a, const TFixed<N>& b) {
  const bool negativeA = IsNegative(a), negativeB = IsNegative(b);
  const TFixed<N> ma = negativeA ? Negated(a) : a, mb = negativeB ? Negated(b) : b;
  TFixed<2 * N> r{};
  for (int i = 0; i < N; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < N; ++j) {
      const U128 t = U128(ma.w[i]) * mb.w[j] + r.w[i + j] + carry;
      r.w[i + j] = uint64_t(t);
      carry = uint64_t(t >> 64);
    }
    r.w[i + N] = carry;
  }
  return negativeA != negativeB ? Negated(r) : r;
}

// The determinant's sign over coordinates v (x, y of a, b, c, d) of magnitude below 2^(62 N - 2):
// differences below 2^(62 N - 1) fit N limbs, the lifts and cross products (below 2^(124 N - 1))
// 2N limbs, and the three terms and their sum (below 2^(248 N)) 4N limbs.
template <int N>
int InCircleSignOf(const I128* v) {
  const TFixed<N> adx = FromInt128<N>(v[0] - v[6]), ady = FromInt128<N>(v[1] - v[7]);
  const TFixed<N> bdx = FromInt128<N>(v[2] - v[6]), bdy = FromInt128<N>(v[3] - v[7]);
  const TFixed<N> cdx = FromInt128<N>(v[4] - v[6]), cdy = FromInt128<N>(v[5] - v[7]);
  const TFixed<2 * N> alift = Sum(Product(adx, adx), Product(ady, ady));
  const TFixed<2 * N> blift = Sum(Product(bdx, bdx), Product(bdy, bdy));
  const TFixed<2 * N> clift = Sum(Product(cdx, cdx), Product(cdy, cdy));
  const TFixed<2 * N> bc = Difference(Product(bdx, cdy), Product(cdx, bdy));
  const TFixed<2 * N> ca = Difference(Product(cdx, ady), Product(adx, cdy));
  const TFixed<2 * N> ab = Difference(Product(adx, bdy), Product(bdx, ady));
  const TFixed<4 * N> det = Sum(Sum(Product(alift, bc), Product(blift, ca)), Product(clift, ab));
  if (IsNegative(det)) return -1;
  for (uint64_t limb : det.w) {
    if (limb != 0) return 1;
  }
  return 0;
}

// A finite double as odd integer times 2^low (zero: odd 0); false for an infinity or NaN.
struct TScaled {
  int64_t odd;
  int low, high;  // the exponents of the lowest and the highest set bit
};
bool Decompose(double v, TScaled& out) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int field = int(bits >> 52) & 0x7FF;
  if (field == 0x7FF) return false;
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (field != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = field - 1075;
  }
  if (mantissa == 0) {
    out = TScaled{0, 0, 0};
    return true;
  }
  const int zeros = std::countr_zero(mantissa);
  const auto odd = static_cast<int64_t>(mantissa >> zeros);
  out = TScaled{(bits >> 63) != 0 ? -odd : odd, exponent + zeros, exponent + 63 - std::countl_zero(mantissa)};
  return true;
}

} // namespace

bool InCircleSignFixed(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3, const T_POINT2D* p4,
                       int* sign) {
  const double coords[8] = {p1->x, p1->y, p2->x, p2->y, p3->x, p3->y, p4->x, p4->y};
  TScaled scaled[8];
  int lo = 0, hi = 0;
  bool any = false;
  for (int i = 0; i < 8; ++i) {
    if (!Decompose(coords[i], scaled[i])) return false;
    if (scaled[i].odd == 0) continue;
    lo = any ? std::min(lo, scaled[i].low) : scaled[i].low;
    hi = any ? std::max(hi, scaled[i].high) : scaled[i].high;
    any = true;
  }
  if (!any) {
    *sign = 0;
    return true;
  }
  const int bits = hi - lo + 1;
  if (bits > kInCircleFixedBits) return false;
  // Each coordinate over 2^lo, below 2^bits in magnitude.
  I128 v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = scaled[i].odd == 0 ? I128{0} : I128{scaled[i].odd} * (I128{1} << (scaled[i].low - lo));
  }
  *sign = bits <= 60 ? InCircleSignOf<1>(v) : InCircleSignOf<2>(v);
  return true;
}

} // namespace Trigal::detail
