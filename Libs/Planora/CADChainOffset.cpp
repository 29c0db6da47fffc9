#include "Planora/CADChainOffset.h"

#include "Fundal/ResultCodes.h"
#include "Planora/CADEdgeLines.h"

#include <cmath>
#include <vector>

namespace Planora {

using Fundal::T_POINT2D;
using Trigal::T_LINE2D;

namespace {

// A through point this close to a segment's line (and inside the segment's box) lies on the chain.
constexpr long double kOnChain = 1e-10L;
// Where the search for the nearest segment line starts.
constexpr long double kFar = 1e300L;

using TLines = std::vector<T_LINE2D>;

// The lines of the segments from each point to the next, and from the last to the first when closed.
void SegmentLines(std::span<const T_POINT2D> v, bool closed, TLines& lines) {
  const size_t segments = closed ? v.size() : v.size() - 1;
  lines.resize(segments);
  for (size_t s = 0; s < segments; ++s) lines[s].From2P(v[s], v[(s + 1) % v.size()]);
}

bool OnChain(std::span<const T_POINT2D> v, const TLines& lines, const T_POINT2D& p) {
  for (size_t s = 0; s < lines.size(); ++s)
    if (HasDirection(lines[s]) && std::fabs(ValueAt(lines[s], p)) < kOnChain &&
        T_LINE2D::CheckPtInRect(v[s], v[(s + 1) % v.size()], p))
      return true;
  return false;
}

// The signed distance of r from the nearest segment line; false when no segment has a line.
bool NearestLineValue(const TLines& lines, const T_POINT2D& r, long double& value) {
  long double best = kFar;
  bool found = false;
  for (const T_LINE2D& line : lines) {
    if (!HasDirection(line)) continue;
    const long double v = ValueAt(line, r);
    if (std::fabs(v) < std::fabs(best)) {
      best = v;
      found = true;
    }
  }
  value = best;
  return found;
}

// Where the moved lines before and after a point meet; else the point's foot on the earlier line (the
// later one when the earlier has none); else the point stays.
T_POINT2D Joint(const T_LINE2D& earlier, const T_LINE2D& later, const T_POINT2D& point) {
  T_POINT2D meet{};
  if (Meet(earlier, later, meet)) return meet;
  return HasDirection(earlier) ? FootOn(earlier, point) : FootOn(later, point);
}

void MoveChain(std::span<T_POINT2D> v, bool closed, long double d, TLines& moved) {
  const size_t n = v.size(), segments = closed ? n : n - 1, last = n - 2;
  moved.resize(segments);
  for (size_t s = 0; s < segments; ++s) moved[s] = OffsetLineOf(v[s], v[(s + 1) % n], d);
  const T_POINT2D first = v[0], end = v[n - 1];
  for (size_t i = 1; i + 1 < n; ++i) v[i] = Joint(moved[i - 1], moved[i], v[i]);
  if (closed) {
    const T_LINE2D& closing = moved[n - 1];
    v[0] = Joint(closing, moved[0], first);
    v[n - 1] = Joint(moved[last], closing, end);
  } else {
    v[0] = FootOn(moved[0], first);
    v[n - 1] = FootOn(moved[last], end);
  }
}

} // namespace

int32_t OffsetChain(std::span<T_POINT2D> points, bool closed, const T_POINT2D& p, const T_POINT2D& q,
                    bool byDistance) {
  if (points.size() < 2) return Fundal::kFailed;
  TLines lines, moved;
  long double value = 0.0L;
  SegmentLines(points, closed, lines);
  if (!NearestLineValue(lines, p, value)) return Fundal::kFailed;
  if (byDistance) {
    NearestLineValue(lines, q, value);
    MoveChain(points, closed, (value < 0.0L ? -1.0L : 1.0L) * p.x, moved);
    return Fundal::kOk;
  }
  for (size_t pass = 1; pass <= points.size(); ++pass) {
    if (OnChain(points, lines, p) || !NearestLineValue(lines, p, value)) break;
    MoveChain(points, closed, value, moved);
    SegmentLines(points, closed, lines);
  }
  return Fundal::kOk;
}

} // namespace Planora
