#include "Pictal/IGfxBSplineImp.h"

#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <array>

namespace Pictal {

using Fundal::kFailed;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

const char* const IGfxBSplineImp::ClassID = "IGfxBSplineImp";

namespace {

constexpr uint32_t kMaxDegree = 3;

// The uniform knot vector of degree d over m spans' worth of control points: t(j) = j when closed;
// clamped when open (d + 1 zeros, then steps of 1 up to m - d, repeated to the end).
struct TUniformKnots {
  uint32_t degree;
  uint32_t m;
  bool closed;

  double operator()(uint32_t j) const {
    if (closed) return j;
    if (j <= degree) return 0.0;
    return j <= m ? j - degree : m - degree;
  }
};

// The curve at `u` in knot span `span`, whose first control point is `first` of the source's `n`,
// by de Boor's algorithm; work[k] stands for knot index span - degree + k.
int32_t Evaluate(IGfxPtSource3& source, uint32_t n, const TUniformKnots& t, double u, uint32_t span,
                 uint32_t first, T_POINT2D& point) {
  const uint32_t d = t.degree;
  std::array<T_POINT2D, kMaxDegree + 1> work{};
  for (uint32_t k = 0, index = first; k <= d; ++k, index = (index + 1) % n) {
    T_POINT3D p;
    if (const int32_t answer = source.GetPoint(index, &p); answer != kOk) return answer;
    work[k] = {p.x, p.y};
  }
  const uint32_t base = span - d;
  for (uint32_t r = 1; r <= d; ++r) {
    for (uint32_t j = span; j >= base + r; --j) {
      const double a = t(j), b = t(j + d + 1 - r);
      if (a == b) continue;
      T_POINT2D& w = work[j - base];
      const T_POINT2D& previous = work[j - base - 1];
      w = {((u - a) * w.x + (b - u) * previous.x) / (b - a), ((u - a) * w.y + (b - u) * previous.y) / (b - a)};
    }
  }
  point = work[d];
  return kOk;
}

} // namespace

IGfxBSplineImp::IGfxBSplineImp() : TGfxSplineBase({2, kMaxDegree, 3, 2, 128, 4}) {}

void* IGfxBSplineImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IGfxBSpline*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IGfxBSplineImp::Compute() {
  if (!source_ || !destination_) return kFailed;
  uint32_t n = 0;
  if (const int32_t answer = source_->GetCount(&n); answer != kOk) return answer;
  if (n < 2) return kFailed;
  const bool closed = source_->GetFlag(kGfxPtClosed) == kOk;
  if (const int32_t answer = Approximate(std::min(degree_, n - 1), closed); answer != kOk) return answer;
  return destination_->SetFlag(kGfxPtClosed, closed ? 1 : 0);
}

int32_t IGfxBSplineImp::Approximate(uint32_t degree, bool closed) {
  uint32_t n = 0;
  if (const int32_t answer = source_->GetCount(&n); answer != kOk) return answer;
  if (const int32_t dynamic = destination_->IsDynamic(); dynamic != kOk) return dynamic == 1 ? kFailed : dynamic;
  const TUniformKnots t{degree, closed ? n + degree : n, closed};
  const uint32_t total = (t.m - degree) * intervals_;
  const double uEnd = t(t.m);
  const double step = 1.0 / intervals_;

  double u = t(degree);
  double boundary = u + 1.0;
  uint32_t span = degree, first = 0, emitted = 0;
  T_POINT2D p{};
  const auto append = [&] {
    const T_POINT3D point{p.x, p.y, 0.0};
    return destination_->AddPoint(&point);
  };
  while (u < uEnd) {
    if (u > boundary) {
      first = (first + 1) % n;
      ++span;
      boundary += 1.0;
    }
    if (const int32_t answer = Evaluate(*source_.get(), n, t, u, span, first, p); answer != kOk) return answer;
    if (const int32_t answer = append(); answer != kOk) return answer;
    if (++emitted == total) break;
    u += step;
  }
  // The end itself lies outside the last span; a point just before it ends the curve.
  if (const int32_t answer = Evaluate(*source_.get(), n, t, uEnd - 1e-5, span, first, p); answer != kOk)
    return answer;
  for (; emitted <= total; ++emitted)
    if (const int32_t answer = append(); answer != kOk) return answer;
  return kOk;
}

} // namespace Pictal
