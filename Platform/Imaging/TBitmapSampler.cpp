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

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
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
__attribute__((target("avx2"))) void BilinearRowAvx2(const TBitmap& b, const Load& load, uint32_t count,
                                                     const double* xs, const double* ys, RGBQUAD outside,
                                                     RGBQUAD* out) {
  const __m256d zero = _mm256_setzero_pd(), half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0);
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
      __m128i c = _mm256_cvttpd_epi32(sum); // truncated, within 0..255
      c = _mm_packus_epi16(_mm_packus_epi32(c, c), c);
      const auto bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(c));
      std::memcpy(&out[first + j], &bgr, 4);
    }
  }
}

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
void TBitmapSampler::PrefetchRow(uint32_t method, uint32_t count, const double* xs, const double* ys) const {
  const TBitmap& b = bitmap_;
  const uint32_t bytesPerPixel = (b.bitsPerPixel + 7) / 8;
  const uint32_t step = std::max(1u, 48 / bytesPerPixel);
  const int first = method == 2 ? -1 : 0, last = method == 2 ? 2 : 1; // rows around floor(y - 0.5)
  auto touch = [&](uint32_t i) {
    if (!Contains(xs[i], ys[i])) return;
    const auto x = static_cast<uint32_t>(xs[i]);
    const auto y = static_cast<int64_t>(ys[i] - 0.5);
    for (int r = first; r <= last; ++r) {
      const int64_t row = std::clamp<int64_t>(y + r, 0, int64_t{b.height} - 1);
      __builtin_prefetch(RowOf(b, static_cast<uint32_t>(row)) + size_t{x} * b.bitsPerPixel / 8);
    }
  };
  for (uint32_t i = 0; i < count; i += step) touch(i);
  if (count > 0) touch(count - 1);
}

void TBitmapSampler::SampleRow(uint32_t method, uint32_t count, const double* xs, const double* ys,
                               RGBQUAD outside, RGBQUAD* out) const {
  const TBitmap& b = bitmap_;
  if (method == 1 && HasAvx2()) {
    switch (b.bitsPerPixel) {
      case 24: return BilinearRowAvx2(b, LoadBgr3{b.bits + size_t{b.stride} * b.height}, count, xs, ys, outside, out);
      case 32: return BilinearRowAvx2(b, LoadBgr4{}, count, xs, ys, outside, out);
      case 8: return BilinearRowAvx2(b, LoadIndexed8{b.palette}, count, xs, ys, outside, out);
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

} // namespace Imaging
