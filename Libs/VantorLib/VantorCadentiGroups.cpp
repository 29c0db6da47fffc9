#include "VantorLib/VantorCadentiGroups.h"

#include "StatLib/ChiSquare.h"
#include "VantorLib/VantorSymmetricEigen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace VantorLib {

using Fundal::T_POINT2D;

namespace {

constexpr double kPi = std::numbers::pi;

using TVec3 = std::array<double, 3>;

// A segment as its middle m and half vector h, in a group's own frame (centred, scaled to about 1),
// with its line l = (-hy, hx, hy mx - hx my). Turned about the homogeneous point v to fit best, its
// line leaves each end l . v / sqrt(|v.xy - m v.z|^2 + |h v.z|^2) away, to first order in the turn:
// from the segment's middle where v is far, nearer the end closer to v where v is near.
struct THalfSegment {
  double mx, my, hx, hy;
  double share;

  TVec3 Line() const { return {-hy, hx, hy * mx - hx * my}; }
  // Half the sum of the squared lengths of v.xy - p v.z over the two ends p.
  double Reach2(const TVec3& v) const {
    const double dx = v[0] - mx * v[2], dy = v[1] - my * v[2];
    return dx * dx + dy * dy + (hx * hx + hy * hy) * v[2] * v[2];
  }
  // The squared distance of either end from the line through v that fits the segment best.
  double Residual2(const TVec3& v) const {
    const TVec3 l = Line();
    const double along = l[0] * v[0] + l[1] * v[1] + l[2] * v[2];
    return along * along / Reach2(v);
  }
};

double Length(const TVantorMathCadente& s) { return std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y); }

// The distance of photo point p from the line through a and b.
double DistanceFromLine(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::hypot(dx, dy);
}

bool SameLine(const TVantorMathCadente& a, const TVantorMathCadente& b, double sameLine) {
  if (!(Length(a) > 0.0) || !(Length(b) > 0.0)) return false;
  return DistanceFromLine(b.p1, a.p1, a.p2) <= sameLine && DistanceFromLine(b.p2, a.p1, a.p2) <= sameLine &&
         DistanceFromLine(a.p1, b.p1, b.p2) <= sameLine && DistanceFromLine(a.p2, b.p1, b.p2) <= sameLine;
}

// The shares of one group's segments, in its order.
std::vector<double> CopyShares(const std::vector<const TVantorMathCadente*>& segments, double sameLine) {
  std::vector<std::size_t> root(segments.size());
  std::iota(root.begin(), root.end(), std::size_t{0});
  auto find = [&](std::size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (std::size_t i = 0; i < segments.size(); ++i)
    for (std::size_t j = i + 1; j < segments.size(); ++j)
      if (SameLine(*segments[i], *segments[j], sameLine)) root[find(i)] = find(j);
  std::vector<double> count(segments.size(), 0.0), share(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) count[find(i)] += 1.0;
  for (std::size_t i = 0; i < segments.size(); ++i) share[i] = 1.0 / count[find(i)];
  return share;
}

// Reweighted least squares: the point nearest to the lines (each by its unit normal) first, then each
// line weighed by its reach to the point, so that the sum measures end points, not the point itself.
TVec3 PointOfHalves(const std::vector<THalfSegment>& halves) {
  TVec3 v{0.0, 0.0, 0.0};
  for (int iteration = 0; iteration < 20; ++iteration) {
    TSymmetric<3> normal{};
    for (const THalfSegment& h : halves) {
      const TVec3 l = h.Line();
      const double w = h.share / (iteration == 0 ? h.hx * h.hx + h.hy * h.hy : h.Reach2(v));
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) normal[r][c] += w * l[r] * l[c];
    }
    TVec3 next = SmallestEigenvector<3>(normal);
    if (next[0] * v[0] + next[1] * v[1] + next[2] * v[2] < 0.0) next = {-next[0], -next[1], -next[2]};
    const double moved = std::hypot(next[0] - v[0], next[1] - v[1], next[2] - v[2]);
    v = next;
    if (moved < 1e-12) break;
  }
  return v;
}

} // namespace

double DirectionKey(double target) {
  double k = std::fmod(target, kPi);
  if (k < 0.0) k += kPi;
  return k;
}

bool SameDirection(double a, double b) { return std::abs(std::remainder(a - b, kPi)) < 1e-9; }

std::vector<TCadentiGroup> GroupsOf(const TVantorMathRectifCalcParms& p) {
  std::vector<TCadentiGroup> groups;
  for (uint32_t i = 0; i < p.cadentiCount; ++i) {
    const TVantorMathCadente* s = p.cadenti[i];
    const double key = DirectionKey(s->targetAngle);
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const TCadentiGroup& g) { return SameDirection(g.key, key); });
    if (it == groups.end()) it = groups.insert(groups.end(), TCadentiGroup{key, {}, {}});
    it->segments.push_back(s);
    it->indices.push_back(i);
  }
  return groups;
}

double Extent(const TVantorMathRectifCalcParms& p) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;
  for (uint32_t i = 0; i < p.cadentiCount; ++i) {
    for (const T_POINT2D& e : {p.cadenti[i]->p1, p.cadenti[i]->p2}) {
      x0 = std::min(x0, e.x), y0 = std::min(y0, e.y), x1 = std::max(x1, e.x), y1 = std::max(y1, e.y);
    }
  }
  return std::hypot(x1 - x0, y1 - y0);
}

std::vector<double> SegmentShares(const TVantorMathRectifCalcParms& parms, double sameLine) {
  std::vector<double> shares(parms.cadentiCount, 1.0);
  for (const TCadentiGroup& g : GroupsOf(parms)) {
    const std::vector<double> group = CopyShares(g.segments, sameLine);
    for (std::size_t i = 0; i < group.size(); ++i) shares[g.indices[i]] = group[i];
  }
  return shares;
}

TVanishingFit FitVanishingPoint(const TCadentiGroup& group, double sameLine) {
  std::vector<const TVantorMathCadente*> lines;
  for (const TVantorMathCadente* s : group.segments)
    if (Length(*s) > 0.0) lines.push_back(s);
  const std::vector<double> shares = CopyShares(lines, sameLine);
  TVanishingFit fit;
  fit.lines = std::accumulate(shares.begin(), shares.end(), 0.0);
  // The group's own frame keeps the homogeneous sums near 1 whatever the photograph's units.
  double cx = 0.0, cy = 0.0, scale = 0.0;
  for (const TVantorMathCadente* s : lines)
    cx += (s->p1.x + s->p2.x) / (2 * lines.size()), cy += (s->p1.y + s->p2.y) / (2 * lines.size());
  for (const TVantorMathCadente* s : lines)
    scale = std::max({scale, std::hypot(s->p1.x - cx, s->p1.y - cy), std::hypot(s->p2.x - cx, s->p2.y - cy)});
  if (!(fit.lines > 1.5) || !(scale > 0.0)) return fit;
  std::vector<THalfSegment> halves;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TVantorMathCadente& s = *lines[i];
    halves.push_back({((s.p1.x + s.p2.x) / 2 - cx) / scale, ((s.p1.y + s.p2.y) / 2 - cy) / scale,
                      (s.p2.x - s.p1.x) / (2 * scale), (s.p2.y - s.p1.y) / (2 * scale), shares[i]});
  }
  const TVec3 v = PointOfHalves(halves);
  for (const THalfSegment& h : halves) fit.squares += 2 * h.share * h.Residual2(v);
  fit.squares *= scale * scale;
  const TVec3 photo{scale * v[0] + cx * v[2], scale * v[1] + cy * v[2], v[2]};
  const double norm = std::hypot(photo[0], photo[1], photo[2]);
  if (norm > 0.0) fit.point = {photo[0] / norm, photo[1] / norm, photo[2] / norm};
  return fit;
}

bool FiniteVanishingPoint(const TVanishingFit& fit, double extent, T_POINT2D& out) {
  const TVec3& v = fit.point;
  if (!(std::abs(v[2]) * 1e6 * extent >= std::hypot(v[0], v[1]))) return false;
  out = {v[0] / v[2], v[1] / v[2]};
  return std::isfinite(out.x) && std::isfinite(out.y);
}

double ParallelDeviation(const TCadentiGroup& g) {
  double s = 0.0, c = 0.0;
  for (const TVantorMathCadente* seg : g.segments) {
    const double dx = seg->p2.x - seg->p1.x, dy = seg->p2.y - seg->p1.y, l2 = dx * dx + dy * dy;
    const double turn = 2 * std::atan2(dy, dx);
    s += l2 * std::sin(turn), c += l2 * std::cos(turn);
  }
  const double direction = 0.5 * std::atan2(s, c);
  double sum = 0.0;
  for (const TVantorMathCadente* seg : g.segments) {
    const double dx = seg->p2.x - seg->p1.x, dy = seg->p2.y - seg->p1.y;
    const double across = (dy * std::cos(direction) - dx * std::sin(direction)) / 2;
    sum += across * across;
  }
  return std::sqrt(sum / g.segments.size());
}

TLinesScatter LinesScatter(const TVantorMathRectifCalcParms& parms, double pixel) {
  const std::vector<TCadentiGroup> groups = GroupsOf(parms);
  TLinesScatter scatter;
  ForEachPerpendicularPair(groups, [&](const TCadentiGroup& a, const TCadentiGroup& b) {
    for (const TCadentiGroup* g : {&a, &b}) {
      const TVanishingFit fit = FitVanishingPoint(*g, kSameLinePixels * pixel);
      if (fit.lines > 2.5) scatter.squares += fit.squares, scatter.freedom += fit.lines - 2;
    }
  });
  return scatter;
}

double LinesNoise(const TVantorMathRectifCalcParms& parms, double pixel) {
  const TLinesScatter scatter = LinesScatter(parms, pixel);
  if (!(scatter.freedom > 0.0)) return pixel;
  return std::max(0.5 * pixel, std::sqrt(scatter.squares / scatter.freedom));
}

double TLinesScatter::NoiseBound(double level) const {
  return std::sqrt(squares / StatLib::ChiSquareQuantile(1.0 - level, freedom));
}

double LinesNoiseBound(const TVantorMathRectifCalcParms& parms, double pixel) {
  const TLinesScatter scatter = LinesScatter(parms, pixel);
  if (!(scatter.freedom > 0.0)) return kUnseenNoisePixels * pixel;
  return std::max(0.5 * pixel, scatter.NoiseBound(kNoiseBoundLevel));
}

} // namespace VantorLib
