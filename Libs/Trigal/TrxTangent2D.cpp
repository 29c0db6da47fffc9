// The common tangents of two circles: each tangent is found as a line through a known point (a
// centre of similitude, or the midpoint for equal radii) in a direction w with w . v = e, where v
// joins the centres and e is the projection of v onto the tangent.
#include "Trigal/TrxCircle2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Trigal {

namespace {

constexpr double kMinRadius = 1e-5;
constexpr double kEqualRadii = 1e-6;
// Directions are lengthened to this before a line is built from two points.
constexpr long double kDirectionLength = 100.0L;

struct Candidate {
  T_POINT2D point{};
  long double wx = 0.0L, wy = 0.0L;
  bool present = false;
};

// The two unit vectors w with w . v = e, pivoting on v's larger component.
void TwoDirections(long double vx, long double vy, long double e, Candidate& first,
                   Candidate& second) {
  const long double h = vx * vx + vy * vy;
  const bool pivotX = std::fabs(vx) >= std::fabs(vy);
  const long double along = pivotX ? vx : vy;  // the pivot component
  const long double across = pivotX ? vy : vx;
  const long double o = -2 * e * across;
  const long double z = std::sqrt(std::fabs(o * o - 4 * h * (e * e - along * along)));
  Candidate* targets[2] = {&first, &second};
  const long double signs[2] = {1.0L, -1.0L};
  for (int k = 0; k < 2; ++k) {
    const long double wAcross = -(o + signs[k] * z) / (2 * h);
    const long double wAlong = (e - across * wAcross) / along;
    targets[k]->wx = pivotX ? wAlong : wAcross;
    targets[k]->wy = pivotX ? wAcross : wAlong;
  }
}

void PairThrough(const T_POINT2D& point, long double vx, long double vy, long double e,
                 bool present, Candidate& first, Candidate& second) {
  TwoDirections(vx, vy, e, first, second);
  first.point = second.point = point;
  first.present = second.present = present;
}

T_POINT2D Offset(const T_POINT2D& p, long double dx, long double dy) {
  return {static_cast<double>(p.x + dx), static_cast<double>(p.y + dy)};
}

// The four candidates: for equal radii the crossing pair through the midpoint and the outer
// pair parallel to v; otherwise the pairs through the outer and inner centres of similitude.
void BuildCandidates(const T_POINT2D& c1, long double r1, long double r2, long double vx,
                     long double vy, long double d2, bool overlap, Candidate (&cand)[4]) {
  const long double d = std::sqrt(d2);
  if (std::fabs(r2 - r1) < kEqualRadii) {
    const T_POINT2D mid = Offset(c1, vx / 2, vy / 2);
    const long double ux = vx / d, uy = vy / d;
    PairThrough(mid, vx, vy, std::sqrt(std::fabs(d2 - 4 * r1 * r1)), !overlap, cand[0],
                cand[1]);
    cand[2] = {Offset(mid, r1 * uy, -r1 * ux), ux, uy, true};
    cand[3] = {Offset(mid, -r1 * uy, r1 * ux), ux, uy, true};
    return;
  }
  const long double q = r2 * r2 - r1 * r1;
  const long double s = std::sqrt(std::fabs(4 * r1 * r1 * r1 * r1 + 4 * r1 * r1 * q));
  const long double tOuter = -(2 * r1 * r1 + s) / (2 * q);
  const long double tInner = -(2 * r1 * r1 - s) / (2 * q);
  const auto projection = [&](long double t) {
    return t >= 0.5L ? std::sqrt(std::fabs(d2 - r1 * r1 / (t * t)))
                     : std::sqrt(std::fabs(d2 - r2 * r2 / ((1 - t) * (1 - t))));
  };
  PairThrough(Offset(c1, tOuter * vx, tOuter * vy), vx, vy, projection(tOuter), true, cand[0],
              cand[1]);
  // Overlapping circles have no crossing tangents.
  PairThrough(Offset(c1, tInner * vx, tInner * vy), vx, vy, projection(tInner), !overlap,
              cand[2], cand[3]);
}

} // namespace

int Calc2CircleTangents(const T_POINT2D& c1, double r1, const T_POINT2D& c2, double r2,
                        TOneTangent (&out)[4]) {
  for (TOneTangent& t : out)
    t = TOneTangent{0, T_LINE2D(), T_POINT2D{}, T_POINT2D{}};
  const long double ra = std::max(std::fabs(r1), kMinRadius);
  const long double rb = std::max(std::fabs(r2), kMinRadius);
  const long double vx = static_cast<long double>(c2.x) - c1.x;
  const long double vy = static_cast<long double>(c2.y) - c1.y;
  const long double d2 = vx * vx + vy * vy;
  const long double d = std::sqrt(d2);
  if (ra > rb && d + rb <= ra)
    return -2;
  if (ra <= rb && d + ra <= rb)
    return -1;
  const bool overlap = (ra + rb) * (ra + rb) > d2;

  Candidate cand[4];
  BuildCandidates(c1, ra, rb, vx, vy, d2, overlap, cand);
  for (int i = 0; i < 4; ++i) {
    if (!cand[i].present)
      continue;
    long double wx = cand[i].wx, wy = cand[i].wy;
    if (std::sqrt(wx * wx + wy * wy) < kDirectionLength) {
      wx *= kDirectionLength;
      wy *= kDirectionLength;
    }
    TOneTangent& t = out[i];
    t.Line.From2P(cand[i].point, Offset(cand[i].point, wx, wy));
    t.Kind = 1;
    t.Pt1 = c1;
    t.Pt2 = c2;
    t.Line.ProjectPoint(t.Pt1, 3);
    t.Line.ProjectPoint(t.Pt2, 3);
  }
  // Outer when both centres lie on the same side of the tangent. The crossing tangent of two
  // touching circles touches both at one point, which spans no line: the tangent itself decides.
  for (TOneTangent& t : out) {
    if (t.Kind == 0)
      continue;
    const bool onePoint = t.Pt1.x == t.Pt2.x && t.Pt1.y == t.Pt2.y;
    const T_LINE2D tangent = onePoint ? t.Line : T_LINE2D(t.Pt1, t.Pt2);
    t.Kind = tangent.PointPos(c1) == tangent.PointPos(c2) ? 1 : 2;
  }
  // The outer tangents first ...
  for (int i = 0; i < 2; ++i) {
    if (out[i].Kind == 1)
      continue;
    for (int j = i + 1; j < 4; ++j)
      if (out[j].Kind == 1) {
        std::swap(out[i], out[j]);
        break;
      }
  }
  // ... the one on the right of c1 -> c2 in out[0].
  const T_LINE2D centreLine(c1, c2);
  const T_POINT2D mid{(out[0].Pt1.x + out[0].Pt2.x) / 2, (out[0].Pt1.y + out[0].Pt2.y) / 2};
  if (centreLine.PointPos(mid) >= 0)
    std::swap(out[0], out[1]);
  return overlap ? 2 : 4;
}

} // namespace Trigal
