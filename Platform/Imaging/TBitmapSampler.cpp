#include "Imaging/TBitmapSampler.h"

#include <cstring>
#include <type_traits>

#include <immintrin.h>

namespace Imaging {

namespace {

// The samplers as values, so one row loop serves the three of them.
struct NearestMethod {};
struct BilinearMethod {};
struct BicubicMethod {};

// -- The 2 x 2 row with AVX2 ------------------------------------------------------------------------
// Four points at a time get their columns, rows and weights in vector lanes; then each point's two by
// two pixels are mixed with one pixel's blue, green and red in the lanes of one vector. The sums are
// the single-point form's, term by term in the same order and without fused multiply-adds, so the
// samples are equal bit for bit.

// Pixel loaders: blue, green, red in the low three bytes, the top byte 0.
struct LoadBgr3 {
  const uint8_t* end; // past the last pixel byte: a 4-byte load may not reach beyond it
  uint32_t operator()(const uint8_t* row, uint32_t x) const {
    const uint8_t* p = row + 3 * size_t{x};
    uint32_t v;
    if (p + 4 <= end) {
      std::memcpy(&v, p, 4);
    } else {
      v = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    }
    return v & 0xFFFFFFu;
  }
};
struct LoadBgr4 {
  uint32_t operator()(const uint8_t* row, uint32_t x) const {
    uint32_t v;
    std::memcpy(&v, row + 4 * size_t{x}, 4);
    return v & 0xFFFFFFu;
  }
};
struct LoadIndexed8 {
  const RGBQUAD* palette;
  uint32_t operator()(const uint8_t* row, uint32_t x) const {
    uint32_t v;
    std::memcpy(&v, &palette[row[x]], 4);
    return v & 0xFFFFFFu;
  }
};

// The widest vectors the row forms may use: the processor's, unless a test asks for less.
uint32_t widestVectors = ~0u;

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && widestVectors >= 256;
}

// The two pixel centres around each of four coordinates (in centre coordinates, v = x - 0.5) clamped
// to [0, last], and the weight of the second.
struct Axes4 {
  alignas(16) int32_t i0[4], i1[4];
  alignas(32) double f[4];
};

__attribute__((target("avx2"))) inline void AxesOf(__m256d v, uint32_t size, Axes4& out) {
  const __m256d base = _mm256_floor_pd(v);
  _mm256_store_pd(out.f, _mm256_sub_pd(v, base));
  const __m128i i = _mm256_cvttpd_epi32(base); // whole numbers within [-1, size - 1]
  const __m128i zero = _mm_setzero_si128(), last = _mm_set1_epi32(static_cast<int32_t>(size) - 1);
  _mm_store_si128(reinterpret_cast<__m128i*>(out.i0), _mm_min_epi32(_mm_max_epi32(i, zero), last));
  _mm_store_si128(reinterpret_cast<__m128i*>(out.i1),
                  _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(i, _mm_set1_epi32(1)), zero), last));
}

__attribute__((target("avx2"))) inline __m256d Channels(uint32_t bgr) {
  return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int32_t>(bgr))));
}

template <class Load>
__attribute__((target("avx2"))) void BilinearRowAvx2(const TBitmap& b, const Load& load, double bias, uint32_t count,
                                                     const double* xs, const double* ys, RGBQUAD outside,
                                                     RGBQUAD* out) {
  const __m256d zero = _mm256_setzero_pd(), half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0);
  const __m256d biasLanes = _mm256_set1_pd(bias);
  const __m256d width = _mm256_set1_pd(b.width), height = _mm256_set1_pd(b.height);
  for (uint32_t first = 0; first < count; first += 4) {
    const uint32_t n = count - first < 4 ? count - first : 4;
    __m256d x, y;
    if (n == 4) {
      x = _mm256_loadu_pd(xs + first), y = _mm256_loadu_pd(ys + first);
    } else { // the last points of the row; the lanes past them are outside
      alignas(32) double x4[4] = {-1, -1, -1, -1}, y4[4] = {-1, -1, -1, -1};
      for (uint32_t j = 0; j < n; ++j) x4[j] = xs[first + j], y4[j] = ys[first + j];
      x = _mm256_load_pd(x4), y = _mm256_load_pd(y4);
    }
    // Ordered comparisons: NaN is outside.
    const __m256d inside = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_GE_OQ), _mm256_cmp_pd(y, zero, _CMP_GE_OQ)),
                                         _mm256_and_pd(_mm256_cmp_pd(x, width, _CMP_LT_OQ), _mm256_cmp_pd(y, height, _CMP_LT_OQ)));
    const int insideBits = _mm256_movemask_pd(inside);
    x = _mm256_blendv_pd(half, x, inside); // outside lanes get a harmless position
    y = _mm256_blendv_pd(half, y, inside);
    Axes4 ax, ay;
    AxesOf(_mm256_sub_pd(x, half), b.width, ax);
    AxesOf(_mm256_sub_pd(y, half), b.height, ay);
    const __m256d fx = _mm256_load_pd(ax.f), fy = _mm256_load_pd(ay.f);
    const __m256d gx = _mm256_sub_pd(one, fx), gy = _mm256_sub_pd(one, fy);
    alignas(32) double w00[4], w10[4], w01[4], w11[4];
    _mm256_store_pd(w00, _mm256_mul_pd(gx, gy));
    _mm256_store_pd(w10, _mm256_mul_pd(fx, gy));
    _mm256_store_pd(w01, _mm256_mul_pd(gx, fy));
    _mm256_store_pd(w11, _mm256_mul_pd(fx, fy));
    for (uint32_t j = 0; j < n; ++j) {
      if ((insideBits >> j & 1) == 0) {
        out[first + j] = outside;
        continue;
      }
      const uint8_t* row0 = RowOf(b, static_cast<uint32_t>(ay.i0[j]));
      const uint8_t* row1 = RowOf(b, static_cast<uint32_t>(ay.i1[j]));
      const auto c0 = static_cast<uint32_t>(ax.i0[j]), c1 = static_cast<uint32_t>(ax.i1[j]);
      __m256d sum = _mm256_mul_pd(Channels(load(row0, c0)), _mm256_broadcast_sd(&w00[j]));
      sum = _mm256_add_pd(sum, _mm256_mul_pd(Channels(load(row0, c1)), _mm256_broadcast_sd(&w10[j])));
      sum = _mm256_add_pd(sum, _mm256_mul_pd(Channels(load(row1, c0)), _mm256_broadcast_sd(&w01[j])));
      sum = _mm256_add_pd(sum, _mm256_mul_pd(Channels(load(row1, c1)), _mm256_broadcast_sd(&w11[j])));
      __m128i c = _mm256_cvttpd_epi32(_mm256_add_pd(sum, biasLanes)); // truncated, within 0..255
      c = _mm_packus_epi16(_mm_packus_epi32(c, c), c);
      const auto bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(c));
      std::memcpy(&out[first + j], &bgr, 4);
    }
  }
}

// -- The 2 x 2 row with AVX-512 -----------------------------------------------------------------------
// Eight points at a time, each quantity of the single-point form in the lanes of one vector: positions,
// weights, the corner pixels and each channel's sum. One 8-byte gather per row of corners brings a
// point's two horizontal neighbours at once. As above the sums are the single-point form's term by
// term, so the samples are equal bit for bit.

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
  return has && widestVectors >= 512;
}

#define ORTIVEX_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw")))

// All eight lanes. The masked forms of the intrinsics are used throughout: the plain ones start from an
// undefined vector that GCC 12 then reports as used uninitialised.
constexpr __mmask8 kAll8 = 0xFF;

// floor(v) (a whole number within [-1, size - 1] for v in [-0.5, size - 0.5)) and its neighbour, both
// clamped to [0, size - 1], and v - floor(v).
struct Axis8 {
  __m256i i0, i1;
  __m512d f;
};
ORTIVEX_AVX512 inline Axis8 Axis8Of(__m512d v, uint32_t size) {
  const __m512d base = _mm512_maskz_roundscale_pd(kAll8, v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  const __m256i i = _mm512_maskz_cvttpd_epi32(kAll8, base);
  const __m256i zero = _mm256_setzero_si256(), last = _mm256_set1_epi32(static_cast<int32_t>(size) - 1);
  return Axis8{_mm256_min_epi32(_mm256_max_epi32(i, zero), last),
               _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(i, _mm256_set1_epi32(1)), zero), last),
               _mm512_sub_pd(v, base)};
}

// The channels of a point's first and second pixel in the 8 bytes read at its first: byte k of each
// 8-byte lane moved to the lane's bottom, the rest cleared (one byte shuffle each).
ORTIVEX_AVX512 inline __m512d ByteOfLanes(__m512i q, int k) {
  // Byte shuffles work within 128-bit lanes: the even 8-byte lane picks byte k, the odd one 8 + k.
  const auto even = static_cast<int64_t>(0x8080808080808000ull | static_cast<uint64_t>(k));
  const auto odd = static_cast<int64_t>(0x8080808080808000ull | static_cast<uint64_t>(8 + k));
  const __m512i control = _mm512_set_epi64(odd, even, odd, even, odd, even, odd, even);
  return _mm512_cvtepi64_pd(_mm512_shuffle_epi8(q, control));
}

template <uint32_t Bytes>
struct PixelPair8 {
  __m512d first[3], second[3];
  ORTIVEX_AVX512 PixelPair8(__m512i q, __mmask8 same) {
    for (int c = 0; c < 3; ++c) {
      first[c] = ByteOfLanes(q, c);
      second[c] = ByteOfLanes(q, static_cast<int>(Bytes) + c);
    }
    if (same == 0) return; // away from the left and right edges
    // A neighbour clamped at an edge is the pixel itself.
    for (int c = 0; c < 3; ++c) second[c] = _mm512_mask_blend_pd(same, second[c], first[c]);
  }
};

// Where the row puts the colours of points first .. first + n - 1 (n <= 8; blue, green, red, 0 in each
// dword): as colour records, or packed into the blue-green-red bytes of a 24-bit row.
struct ToQuads8 {
  RGBQUAD* out;
  ORTIVEX_AVX512 void operator()(uint32_t first, uint32_t n, __m256i colours) const {
    _mm256_mask_storeu_epi32(out + first, static_cast<__mmask8>((1u << n) - 1), colours);
  }
};
struct ToBgr8 {
  uint8_t* out; // the first point's pixel
  ORTIVEX_AVX512 void operator()(uint32_t first, uint32_t n, __m256i colours) const {
    // Each 128-bit lane drops its unused bytes into 12 at its bottom; then the lanes' 12 bytes meet.
    const __m256i drop = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                                          8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(colours, drop),
                                                       _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm256_mask_storeu_epi8(out + size_t{3} * first, static_cast<__mmask32>((1u << (3 * n)) - 1), packed);
  }
};

// `fallback(first, n, colours)` samples the points whose 8-byte reads would pass the end of the block.
template <uint32_t Bytes, class Sink, class Fallback>
ORTIVEX_AVX512 void BilinearRowAvx512(const TBitmap& b, double bias, uint32_t count, const double* xs,
                                      const double* ys, RGBQUAD outside, const Sink& sink, const Fallback& fallback) {
  const __m512d zero = _mm512_setzero_pd(), half = _mm512_set1_pd(0.5), one = _mm512_set1_pd(1.0);
  const __m512d biasLanes = _mm512_set1_pd(bias);
  const __m512d width = _mm512_set1_pd(b.width), height = _mm512_set1_pd(b.height);
  const __m256i stride = _mm256_set1_epi32(static_cast<int32_t>(b.stride)), bytes = _mm256_set1_epi32(Bytes);
  // Block offsets stay below 2^31 (the bitmaps' limit), so they fit the gathers' signed indices.
  const __m256i lastRead = _mm256_set1_epi32(static_cast<int32_t>(size_t{b.stride} * b.height - 8));
  const __m256i outsideColour =
      _mm256_set1_epi32(static_cast<int32_t>(outside.rgbBlue | outside.rgbGreen << 8 | outside.rgbRed << 16));
  for (uint32_t first = 0; first < count; first += 8) {
    const uint32_t n = count - first < 8 ? count - first : 8;
    const auto live = static_cast<__mmask8>((1u << n) - 1);
    __m512d x = _mm512_maskz_loadu_pd(live, xs + first), y = _mm512_maskz_loadu_pd(live, ys + first);
    // Ordered comparisons: NaN is outside. Outside lanes go on with a harmless position.
    const __mmask8 inside = live & _mm512_cmp_pd_mask(x, zero, _CMP_GE_OQ) & _mm512_cmp_pd_mask(y, zero, _CMP_GE_OQ) &
                            _mm512_cmp_pd_mask(x, width, _CMP_LT_OQ) & _mm512_cmp_pd_mask(y, height, _CMP_LT_OQ);
    x = _mm512_mask_blend_pd(inside, half, x);
    y = _mm512_mask_blend_pd(inside, half, y);
    const Axis8 ax = Axis8Of(_mm512_sub_pd(x, half), b.width), ay = Axis8Of(_mm512_sub_pd(y, half), b.height);
    const __m256i column = _mm256_mullo_epi32(ax.i0, bytes);
    const __m256i at0 = _mm256_add_epi32(_mm256_mullo_epi32(ay.i0, stride), column);
    const __m256i at1 = _mm256_add_epi32(_mm256_mullo_epi32(ay.i1, stride), column);
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(at1, lastRead)) != 0) {
      alignas(32) RGBQUAD colours[8];
      fallback(first, n, colours);
      sink(first, n, _mm256_maskz_loadu_epi32(live, colours));
      continue;
    }
    const __mmask8 same = _mm256_cmpeq_epi32_mask(ax.i0, ax.i1);
    const PixelPair8<Bytes> row0(_mm512_mask_i32gather_epi64(_mm512_setzero_si512(), kAll8, at0, b.bits, 1), same);
    const PixelPair8<Bytes> row1(_mm512_mask_i32gather_epi64(_mm512_setzero_si512(), kAll8, at1, b.bits, 1), same);
    const __m512d gx = _mm512_sub_pd(one, ax.f), gy = _mm512_sub_pd(one, ay.f);
    const __m512d w00 = _mm512_mul_pd(gx, gy), w10 = _mm512_mul_pd(ax.f, gy);
    const __m512d w01 = _mm512_mul_pd(gx, ay.f), w11 = _mm512_mul_pd(ax.f, ay.f);
    __m256i colour = _mm256_setzero_si256();
    for (int c = 0; c < 3; ++c) {
      __m512d sum = _mm512_mul_pd(row0.first[c], w00);
      sum = _mm512_add_pd(sum, _mm512_mul_pd(row0.second[c], w10));
      sum = _mm512_add_pd(sum, _mm512_mul_pd(row1.first[c], w01));
      sum = _mm512_add_pd(sum, _mm512_mul_pd(row1.second[c], w11));
      sum = _mm512_add_pd(sum, biasLanes);
      colour = _mm256_or_si256(colour, _mm256_slli_epi32(_mm512_maskz_cvttpd_epi32(kAll8, sum), 8 * c)); // within 0..255
    }
    sink(first, n, _mm256_mask_blend_epi32(inside, outsideColour, colour));
  }
}

#undef ORTIVEX_AVX512

} // namespace

template <class Method, class Read>
void TBitmapSampler::SampleRowWith(Method, const Read& read, uint32_t count, const double* xs, const double* ys,
                                   RGBQUAD outside, RGBQUAD* out) const {
  for (uint32_t i = 0; i < count; ++i) {
    const double x = xs[i], y = ys[i];
    if (!Contains(x, y)) {
      out[i] = outside;
    } else if constexpr (std::is_same_v<Method, NearestMethod>) {
      out[i] = NearestWith(read, x, y);
    } else if constexpr (std::is_same_v<Method, BilinearMethod>) {
      out[i] = BilinearWith(read, x, y);
    } else {
      out[i] = BicubicWith(read, x, y);
    }
  }
}

// Source rows are far apart in memory, so a loop going down a narrow strip of the destination finds
// no help in the hardware's prefetching; the points a cache line apart are enough to name every line.
// (The prefetches stay in this function's own loop: g++ takes a helper made of prefetches alone for a
// function without effects and drops its calls.)
void TBitmapSampler::PrefetchRow(uint32_t method, uint32_t count, const double* xs, const double* ys) const {
  const TBitmap& b = bitmap_;
  const uint32_t step = std::max(1u, 384 / b.bitsPerPixel); // about 48 bytes
  const int first = method == 2 ? -1 : 0, last = method == 2 ? 2 : 1; // rows around floor(y - 0.5)
  for (uint32_t k = 0; count > 0; k += step) {
    const uint32_t i = std::min(k, count - 1); // every step-th point and the last
    if (Contains(xs[i], ys[i])) {
      const size_t column = size_t{static_cast<uint32_t>(xs[i])} * b.bitsPerPixel / 8;
      const auto y = static_cast<int64_t>(ys[i] - 0.5);
      for (int r = first; r <= last; ++r) {
        const int64_t row = std::clamp<int64_t>(y + r, 0, int64_t{b.height} - 1);
        __builtin_prefetch(RowOf(b, static_cast<uint32_t>(row)) + column);
      }
    }
    if (i == count - 1) break;
  }
}

// The 2 x 2 row of a 24- or 32-bit bitmap with AVX-512 into `sink`; false where that cannot be done.
template <class Sink>
bool TBitmapSampler::BilinearRowWide(uint32_t count, const double* xs, const double* ys, RGBQUAD outside,
                                     const Sink& sink) const {
  if (!HasAvx512()) return false;
  auto fallback = [&](auto read) {
    return [&, read](uint32_t first, uint32_t n, RGBQUAD* colours) {
      SampleRowWith(BilinearMethod{}, read, n, xs + first, ys + first, outside, colours);
    };
  };
  switch (bitmap_.bitsPerPixel) {
    case 24: BilinearRowAvx512<3>(bitmap_, bias_, count, xs, ys, outside, sink, fallback(Bgr<3>{})); return true;
    case 32: BilinearRowAvx512<4>(bitmap_, bias_, count, xs, ys, outside, sink, fallback(Bgr<4>{})); return true;
    default: return false;
  }
}

void TBitmapSampler::SetWidestVectors(uint32_t bits) { widestVectors = bits; }

void TBitmapSampler::SampleRow(uint32_t method, uint32_t count, const double* xs, const double* ys,
                               RGBQUAD outside, RGBQUAD* out) const {
  const TBitmap& b = bitmap_;
  if (method == 1 && BilinearRowWide(count, xs, ys, outside, ToQuads8{out})) return;
  if (method == 1 && HasAvx2()) {
    switch (b.bitsPerPixel) {
      case 24: return BilinearRowAvx2(b, LoadBgr3{b.bits + size_t{b.stride} * b.height}, bias_, count, xs, ys, outside, out);
      case 32: return BilinearRowAvx2(b, LoadBgr4{}, bias_, count, xs, ys, outside, out);
      case 8: return BilinearRowAvx2(b, LoadIndexed8{b.palette}, bias_, count, xs, ys, outside, out);
      default: break;
    }
  }
  auto withReader = [&](auto m) {
    switch (b.bitsPerPixel) {
      case 24: return SampleRowWith(m, Bgr<3>{}, count, xs, ys, outside, out);
      case 32: return SampleRowWith(m, Bgr<4>{}, count, xs, ys, outside, out);
      default: return SampleRowWith(m, AnyDepth{b}, count, xs, ys, outside, out);
    }
  };
  switch (method) {
    case 1: return withReader(BilinearMethod{});
    case 2: return withReader(BicubicMethod{});
    default: return withReader(NearestMethod{});
  }
}

void TBitmapSampler::SampleRowInto(uint32_t method, uint32_t count, const double* xs, const double* ys,
                                   RGBQUAD outside, const TBitmap& target, uint8_t* row, uint32_t x) const {
  if (method == 1 && target.bitsPerPixel == 24 &&
      BilinearRowWide(count, xs, ys, outside, ToBgr8{row + size_t{3} * x}))
    return;
  RGBQUAD colours[64];
  for (uint32_t first = 0; first < count; first += 64) {
    const uint32_t n = std::min(64u, count - first);
    SampleRow(method, n, xs + first, ys + first, outside, colours);
    SetPixelsAt(target, row, x + first, n, colours);
  }
}

} // namespace Imaging
