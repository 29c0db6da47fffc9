#include "Imaging/TBitmapSampler.h"

#include <type_traits>

namespace Imaging {

namespace {

// The samplers as values, so one row loop serves the three of them.
struct NearestMethod {};
struct BilinearMethod {};
struct BicubicMethod {};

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

void TBitmapSampler::SampleRow(uint32_t method, uint32_t count, const double* xs, const double* ys,
                               RGBQUAD outside, RGBQUAD* out) const {
  auto withReader = [&](auto m) {
    switch (bitmap_.bitsPerPixel) {
      case 24: return SampleRowWith(m, Bgr<3>{}, count, xs, ys, outside, out);
      case 32: return SampleRowWith(m, Bgr<4>{}, count, xs, ys, outside, out);
      default: return SampleRowWith(m, AnyDepth{bitmap_}, count, xs, ys, outside, out);
    }
  };
  switch (method) {
    case 1: return withReader(BilinearMethod{});
    case 2: return withReader(BicubicMethod{});
    default: return withReader(NearestMethod{});
  }
}

} // namespace Imaging
