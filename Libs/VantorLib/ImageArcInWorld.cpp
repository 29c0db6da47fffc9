#include "VantorLib/ImageArcInWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/PlaneSums.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Trigal/TrxCircle2D.h"
#include "VantorLib/VantorVectorRecords.h"
#include "VantorLib/VantorVectorTypes.h"

namespace VantorLib {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr double kTurn = 2 * std::numbers::pi;
constexpr int32_t kBilinearModel = 3;

T_POINT2D Minus(const T_POINT2D& a, const T_POINT2D& b) { return {a.x - b.x, a.y - b.y}; }
double Dot(const T_POINT2D& a, const T_POINT2D& b) { return a.x * b.x + a.y * b.y; }
double Length(const T_POINT2D& v) { return std::hypot(v.x, v.y); }

// Into [0, 2 pi).
double Turned(double angle) {
  angle = std::fmod(angle, kTurn);
  return angle < 0 ? angle + kTurn : angle;
}

// The image arc's point at angle t.
T_POINT2D ImagePoint(const TImageArc& arc, double t) {
  return {arc.centre.x + arc.radius * std::cos(t), arc.centre.y + arc.radius * std::sin(t)};
}

// The arc's angles, the end above the start (the whole circle: 0 to 2 pi).
void Span(const TImageArc& arc, double& start, double& end) {
  start = arc.whole ? 0 : Turned(arc.startRad);
  end = arc.whole ? kTurn : Turned(arc.endRad);
  if (end <= start) end += kTurn;
}

bool Finite(const T_POINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double DirectionRad(const T_POINT2D& from, const T_POINT2D& to) { return std::atan2(to.y - from.y, to.x - from.x); }

} // namespace

bool ImageArcOf(const VS_VANTORVECTOR& record, TImageArc& arc) {
  const int32_t kind = record.kind.kind;
  const uint32_t count = kind == kVectorCircle ? 2 : kind == kVectorArc ? 3 : 0;
  if (count == 0) return false;
  T_POINT2D p[3];
  for (uint32_t i = 0; i < count; ++i) {
    const auto* vertex = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record.vertices, i);
    if (vertex == nullptr || !Finite(vertex->image)) return false;
    p[i] = vertex->image;
  }
  if (kind == kVectorCircle) {
    arc = {p[0], std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), 0, 0, true};
  } else {
    const Trigal::T_CIRCLE2D circle(p[0], p[1], p[2]);
    if (!circle.Valid) return false;
    arc = {circle.Center, static_cast<double>(circle.R), DirectionRad(circle.Center, p[0]),
           DirectionRad(circle.Center, p[1]), false};
    // Counterclockwise from the start through vertex 2 to the end.
    if (Fundal::Cross(p[2], p[0], p[1]) >= 0.0) std::swap(arc.startRad, arc.endRad);
  }
  return std::isfinite(arc.radius) && arc.radius > 0 && Finite(arc.centre);
}

T_POINT2D TWorldEllipse::At(double t) const {
  // The minor semi-axis lies a quarter turn counterclockwise of the major one.
  const double c = std::cos(t), s = std::sin(t) * ratio;
  return {centre.x + major.x * c - major.y * s, centre.y + major.y * c + major.x * s};
}

bool WorldEllipseOf(Pictal::IGfxRotoTrans& map, const TImageArc& arc, TWorldEllipse& out) {
  int32_t model = 0;
  if (map.GetOption(0, &model) != kOk || model == kBilinearModel) return false;
  // The map of the circle c + r (cos t, sin t) is C + u cos t + v sin t, u and v the map of the radius
  // along each image axis: two conjugate semi-diameters of the world's ellipse.
  T_POINT2D centre{}, alongX{}, alongY{};
  const T_POINT2D c = arc.centre, x{c.x + arc.radius, c.y}, y{c.x, c.y + arc.radius};
  if (map.ApplyRotoTrans(&c, &centre) != kOk || map.ApplyRotoTrans(&x, &alongX) != kOk ||
      map.ApplyRotoTrans(&y, &alongY) != kOk)
    return false;
  const T_POINT2D u = Minus(alongX, centre), v = Minus(alongY, centre);
  // The principal semi-axes lie at the parameter t0 where u cos t + v sin t is longest or shortest.
  double t0 = 0.5 * std::atan2(2 * Dot(u, v), Dot(u, u) - Dot(v, v));
  T_POINT2D a{u.x * std::cos(t0) + v.x * std::sin(t0), u.y * std::cos(t0) + v.y * std::sin(t0)};
  T_POINT2D b{v.x * std::cos(t0) - u.x * std::sin(t0), v.y * std::cos(t0) - u.y * std::sin(t0)};
  if (Length(b) > Length(a)) {
    // A quarter turn on: the longer one first.
    const T_POINT2D was = a;
    a = b;
    b = {-was.x, -was.y};
    t0 += std::numbers::pi / 2;
  }
  const double major = Length(a), minor = Length(b);
  if (!std::isfinite(major) || !std::isfinite(minor) || !(minor > 0)) return false;
  out.centre = centre;
  out.major = a;
  out.ratio = minor / major;
  const double rounding = Fundal::RoundingAt(Fundal::Magnitude({centre, alongX, alongY}));
  out.round = major - minor <= 4 * rounding;
  // A map that mirrors runs the image's counterclockwise clockwise in the world: there the ellipse's
  // parameter runs backwards and the arc's ends change places.
  const bool mirrored = a.x * b.y - a.y * b.x < 0;
  double start = 0, end = 0;
  Span(arc, start, end);
  if (arc.whole) {
    out.startParam = 0;
    out.endParam = kTurn;
  } else if (!mirrored) {
    out.startParam = Turned(start - t0);
    out.endParam = out.startParam + (end - start);
  } else {
    out.startParam = Turned(t0 - end);
    out.endParam = out.startParam + (end - start);
  }
  return true;
}

bool WorldPointsOf(Pictal::IGfxRotoTrans& map, const TImageArc& arc, uint32_t segments, std::vector<T_POINT2D>& out) {
  double start = 0, end = 0;
  Span(arc, start, end);
  out.resize(arc.whole ? segments : segments + 1);
  for (uint32_t k = 0; k < out.size(); ++k) {
    const T_POINT2D p = ImagePoint(arc, k == segments ? end : start + (end - start) * k / segments);
    if (map.ApplyRotoTrans(&p, &out[k]) != kOk || !Finite(out[k])) return false;
  }
  return true;
}

} // namespace VantorLib
