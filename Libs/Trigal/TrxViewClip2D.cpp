#include "Trigal/TrxViewClip2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Trigal {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

bool Finite(const T_POINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool Inside(const T_POINT2D& p, const T_RECT2D& r) {
  return p.x >= r.xMin && p.x <= r.xMax && p.y >= r.yMin && p.y <= r.yMax;
}

// The offset along the arc of parameter t, in [0, 2 pi).
double OffsetOf(double t, double start, double direction) {
  double s = std::fmod(direction * (t - start), kTurn);
  if (s < 0) s += kTurn;
  return s;
}

// The parameters where a cos t + b sin t = d: t = phi +- alpha with cos alpha = d / rho. The half angle
// is taken from the sine (rho - d)(rho + d) rather than from acos(d / rho), which loses all its digits
// where the edge meets a large curve nearly head on and d / rho lies next to 1.
template <class Take>
void Crossings(double a, double b, double d, Take take) {
  const double rho = std::hypot(a, b);
  if (!(rho > 0) || std::fabs(d) > rho) return;
  const double phi = std::atan2(b, a);
  const double alpha = std::atan2(std::sqrt(std::max(0.0, (rho - d) * (rho + d))), d);
  take(phi + alpha);
  take(phi - alpha);
}

// One side of the rectangle as Sutherland and Hodgman cut along it: a point is kept where `Keeps`, an
// edge crossing the side is cut where it meets it.
struct TSide {
  bool vertical; // x = at; else y = at
  double at;
  bool keepsAbove; // keeps the points with the coordinate at or above `at`

  bool Keeps(const T_POINT2D& p) const {
    const double v = vertical ? p.x : p.y;
    return keepsAbove ? v >= at : v <= at;
  }
  T_POINT2D Cut(const T_POINT2D& a, const T_POINT2D& b) const {
    if (vertical) return {at, a.y + (b.y - a.y) * ((at - a.x) / (b.x - a.x))};
    return {a.x + (b.x - a.x) * ((at - a.y) / (b.y - a.y)), at};
  }
};

void CutAlong(const TSide& side, const std::vector<T_POINT2D>& in, std::vector<T_POINT2D>& out) {
  out.clear();
  if (in.empty()) return;
  T_POINT2D previous = in.back();
  bool previousKept = side.Keeps(previous);
  for (const T_POINT2D& p : in) {
    const bool kept = side.Keeps(p);
    if (kept != previousKept) out.push_back(side.Cut(previous, p));
    if (kept) out.push_back(p);
    previous = p;
    previousKept = kept;
  }
}

} // namespace

T_POINT2D ArcPoint(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, double t) {
  const double cosine = std::cos(t), sine = std::sin(t);
  return {c.x + u.x * cosine + v.x * sine, c.y + u.y * cosine + v.y * sine};
}

int ArcSpansInRect(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, double start, double sweep,
                   const T_RECT2D& rect, TArcSpan spans[kMaxArcSpans]) {
  if (!Finite(c) || !Finite(u) || !Finite(v) || !std::isfinite(start) || !std::isfinite(sweep)) return 0;
  const double direction = sweep < 0 ? -1.0 : 1.0;
  const bool closed = std::fabs(sweep) >= kTurn;
  const double length = closed ? kTurn : std::fabs(sweep);
  std::array<double, 10> cuts{};
  std::size_t n = 0;
  cuts[n++] = 0;
  const auto take = [&](double t) {
    const double s = OffsetOf(t, start, direction);
    if (s > 0 && s < length) cuts[n++] = s;
  };
  Crossings(u.x, v.x, rect.xMin - c.x, take);
  Crossings(u.x, v.x, rect.xMax - c.x, take);
  Crossings(u.y, v.y, rect.yMin - c.y, take);
  Crossings(u.y, v.y, rect.yMax - c.y, take);
  cuts[n++] = length;
  std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(n));
  int count = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double a = cuts[i], b = cuts[i + 1];
    if (!(b > a) && !(n == 2)) continue; // a repeated cut; a zero sweep is still its one point
    if (!Inside(ArcPoint(c, u, v, start + direction * (a + b) / 2), rect)) continue;
    if (count > 0 && spans[count - 1].to == a)
      spans[count - 1].to = b;
    else
      spans[count++] = {a, b};
  }
  // A closed curve starts nowhere: its stretch across the start is one.
  if (closed && count > 1 && spans[0].from == 0 && spans[count - 1].to == length) {
    spans[count - 1].to = length + spans[0].to;
    std::copy(spans + 1, spans + count, spans);
    --count;
  }
  return count;
}

T_RECT2D ArcBox(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, double start, double sweep) {
  const double direction = sweep < 0 ? -1.0 : 1.0;
  const bool closed = std::fabs(sweep) >= kTurn;
  const T_POINT2D from = ArcPoint(c, u, v, start);
  T_RECT2D box{from.x, from.y, from.x, from.y};
  const auto widen = [&](const T_POINT2D& p) {
    box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x), std::max(box.yMax, p.y)};
  };
  widen(ArcPoint(c, u, v, start + sweep));
  // Where x or y is at its largest or smallest: the curve's extremes that the arc passes.
  for (const double t0 : {std::atan2(v.x, u.x), std::atan2(v.y, u.y)}) {
    for (const double t : {t0, t0 + std::numbers::pi})
      if (closed || OffsetOf(t, start, direction) <= std::fabs(sweep)) widen(ArcPoint(c, u, v, t));
  }
  return box;
}

T_RECT2D EllipseBound(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v) {
  const double dx = std::fabs(u.x) + std::fabs(v.x), dy = std::fabs(u.y) + std::fabs(v.y);
  return {c.x - dx, c.y - dy, c.x + dx, c.y + dy};
}

bool InEllipse(const T_POINT2D& c, const T_POINT2D& u, const T_POINT2D& v, const T_POINT2D& p) {
  const double det = u.x * v.y - v.x * u.y;
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
  const double dx = p.x - c.x, dy = p.y - c.y;
  const double a = (dx * v.y - v.x * dy) / det, b = (u.x * dy - u.y * dx) / det;
  return a * a + b * b <= 1;
}

void ClipRingToRect(const std::vector<T_POINT2D>& ring, const T_RECT2D& rect, std::vector<T_POINT2D>& out) {
  const TSide sides[] = {{true, rect.xMin, true}, {true, rect.xMax, false}, {false, rect.yMin, true},
                         {false, rect.yMax, false}};
  std::vector<T_POINT2D> work = ring;
  for (const TSide& side : sides) {
    CutAlong(side, work, out);
    work.swap(out);
  }
  out.swap(work);
  // A cut made far from the rectangle lands on a side to the spacing of the coordinates it came from: it
  // is held to the rectangle, which moves it by no more than that.
  for (T_POINT2D& p : out) p = {std::clamp(p.x, rect.xMin, rect.xMax), std::clamp(p.y, rect.yMin, rect.yMax)};
}

bool RectsMeet(const T_RECT2D& a, const T_RECT2D& b) {
  return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

bool RectInside(const T_RECT2D& inner, const T_RECT2D& outer) {
  return inner.xMin >= outer.xMin && inner.xMax <= outer.xMax && inner.yMin >= outer.yMin &&
         inner.yMax <= outer.yMax;
}

T_RECT2D RectMeet(const T_RECT2D& a, const T_RECT2D& b) {
  return {std::max(a.xMin, b.xMin), std::max(a.yMin, b.yMin), std::min(a.xMax, b.xMax), std::min(a.yMax, b.yMax)};
}

} // namespace Trigal
