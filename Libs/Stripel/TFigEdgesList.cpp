/*
 * Collects a figure's edges, turns them into the scan frame and finds where a vertical scanline
 * crosses them. Add comes first, then NumberPaths, which gives crossings their path slots, and
 * Rotate, which ends in CalcBox. Intersect relies on that box to reject scanlines and on an active
 * set that moves along with x. Adding an edge or recomputing the box drops the sweep, so the next
 * scanline inside the box sorts the edges again.
 */
#include "Stripel/TFigEdgesList.h"

#include "Stripel/HatchRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Stripel {

namespace {

bool IsCircle(const TFigEdge& e) { return e.kind == kHatchPtCircleCentre; }

// Scan-frame x range in which the edge can cross a scanline. NaN (from overflowing coordinates)
// becomes an empty range, so such an edge never enters the sweep.
double LeftOf(const TFigEdge& e) {
  const double left = IsCircle(e) ? e.scanStart.x - e.radius : std::min(e.scanStart.x, e.scanEnd.x);
  return std::isnan(left) ? std::numeric_limits<double>::infinity() : left;
}
double RightOf(const TFigEdge& e) {
  return IsCircle(e) ? e.scanStart.x + e.radius : std::max(e.scanStart.x, e.scanEnd.x);
}

int32_t Sign(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

void AddCrossing(std::vector<BrokenVertHatch>* out, const TFigEdge& e, uint32_t index, double y,
                 int32_t direction) {
  // A NaN y would break the strict ordering that the sort in Intersect needs.
  if (std::isfinite(y)) out->push_back({e.pathSlot, e.flag, y, direction, index});
}

// Appends the crossings of edge `index` with the vertical line at x.
void CrossEdge(const TFigEdge& e, uint32_t index, double x, std::vector<BrokenVertHatch>* out) {
  if (IsCircle(e)) {
    const double dx = x - e.scanStart.x;
    // Written as a negation so that NaN is rejected too. A tangent line and a circle of radius 0
    // give no crossing. With radius 5 and dx 3, h is 4.
    if (!(std::fabs(dx) < e.radius)) return;
    const double h = dx == 0.0 ? e.radius : std::sqrt(e.radius * e.radius - dx * dx);
    // Lower crossing +1, upper -1: in the winding rule the circle is one counterclockwise path on both
    // sides of its centre (both crossings with the sign of dx would make one half a hole, the other not).
    AddCrossing(out, e, index, e.scanStart.y - h, 1);
    AddCrossing(out, e, index, e.scanStart.y + h, -1);
    return;
  }
  const double x0 = e.scanStart.x;
  const double x1 = e.scanEnd.x;
  // Half-open ranges: where edges 0 to 2 and 2 to 5 meet at x = 2, only the second counts, while a
  // tip formed by 0 to 2 and 2 to 0 gives none. Rejecting equal x values also keeps the division
  // below from dividing by zero.
  if (x1 == x0 || !((x0 <= x && x < x1) || (x1 <= x && x < x0))) return;
  const double y = e.scanStart.y + (e.scanEnd.y - e.scanStart.y) / (x1 - x0) * (x - x0);
  AddCrossing(out, e, index, y, Sign(x1 - x0));
}

} // namespace

// -- Building ---------------------------------------------------------------------------------------

void TFigEdgesList::Add(const HatchFigurePt& from, const HatchFigurePt& to) {
  TFigEdge e{};
  e.path = from.path;
  e.kind = from.kind == kHatchPtCircleCentre ? kHatchPtCircleCentre : kHatchPtVertex;
  e.flag = from.flag;
  e.start = {from.x, from.y};
  e.end = {to.x, to.y};
  // Until Rotate runs, the scan frame is the figure's own frame; the box still needs CalcBox.
  e.scanStart = e.start;
  e.scanEnd = e.end;
  e.radius = IsCircle(e) ? std::hypot(to.x - from.x, to.y - from.y) : 0.0;
  edges_.push_back(e);
  sweeping_ = false;
}

// Paths 7, 3, 7 get slots 1, 0, 1 and the result is 2. An edge added later has slot 0 until this
// runs again.
uint32_t TFigEdgesList::NumberPaths() {
  std::vector<uint32_t> paths;
  paths.reserve(edges_.size());
  for (const TFigEdge& e : edges_) paths.push_back(e.path);
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  for (TFigEdge& e : edges_) {
    e.pathSlot = static_cast<uint32_t>(std::lower_bound(paths.begin(), paths.end(), e.path) - paths.begin());
  }
  pathSlots_ = static_cast<uint32_t>(paths.size());
  return pathSlots_;
}

// -- Scan frame -------------------------------------------------------------------------------------

void TFigEdgesList::Rotate(double angleRad, const Fundal::T_POINT2D& centre) {
  const double c = std::cos(angleRad);
  const double s = std::sin(angleRad);
  auto turn = [&](const Fundal::T_POINT2D& p) {
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    return Fundal::T_POINT2D{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
  };
  for (TFigEdge& e : edges_) {
    // Turning the figure coordinates, not the previous scan copies, keeps repeated calls from
    // adding up angles or rounding errors.
    e.scanStart = turn(e.start);
    e.scanEnd = turn(e.end);
  }
  CalcBox();
}

void TFigEdgesList::CalcBox() {
  box_ = {};
  bool first = true;
  auto add = [&](double xMin, double yMin, double xMax, double yMax) {
    // The first edge replaces the zero box; merging with it would pull the origin in.
    if (first) {
      box_ = {xMin, yMin, xMax, yMax};
      first = false;
      return;
    }
    box_.xMin = std::min(box_.xMin, xMin);
    box_.yMin = std::min(box_.yMin, yMin);
    box_.xMax = std::max(box_.xMax, xMax);
    box_.yMax = std::max(box_.yMax, yMax);
  };
  for (const TFigEdge& e : edges_) {
    const Fundal::T_POINT2D& p = e.scanStart;
    if (IsCircle(e)) {
      add(p.x - e.radius, p.y - e.radius, p.x + e.radius, p.y + e.radius);
    } else {
      // The end point widens the box only if it is also the start of another edge, as in a closed
      // path.
      add(p.x, p.y, p.x, p.y);
    }
  }
  sweeping_ = false;
}

// -- Crossings --------------------------------------------------------------------------------------

void TFigEdgesList::StartSweep() {
  byLeft_.resize(edges_.size());
  // Indices are sorted instead of edges, because crossings report an edge's position in edges_ and
  // ties are ordered by it.
  for (uint32_t i = 0; i < byLeft_.size(); ++i) byLeft_[i] = i;
  std::sort(byLeft_.begin(), byLeft_.end(),
            [this](uint32_t a, uint32_t b) { return LeftOf(edges_[a]) < LeftOf(edges_[b]); });
  active_.clear();
  nextToEnter_ = 0;
  sweeping_ = true;
}

void TFigEdgesList::AdvanceSweep(double x) {
  // Edges already dropped from the active set cannot come back, so a smaller x needs a fresh
  // start; an equal x carries on.
  if (!sweeping_ || x < sweepX_) StartSweep();
  sweepX_ = x;
  // An edge whose left end lies exactly at x must enter now, since its range includes that end.
  while (nextToEnter_ < byLeft_.size() && LeftOf(edges_[byLeft_[nextToEnter_]]) <= x) {
    active_.push_back(byLeft_[nextToEnter_++]);
  }
  // Edges wholly left of x can meet no later scanline either.
  std::erase_if(active_, [&](uint32_t i) { return RightOf(edges_[i]) <= x; });
}

void TFigEdgesList::Intersect(double x, std::vector<BrokenVertHatch>* out) {
  out->clear();
  // This form also turns away a NaN x before it can reach the sweep state.
  if (!(x >= box_.xMin && x <= box_.xMax)) return;
  AdvanceSweep(x);
  for (uint32_t i : active_) CrossEdge(edges_[i], i, x, out);
  // The active set is in order of left ends, which says nothing about y.
  std::sort(out->begin(), out->end(), [](const BrokenVertHatch& a, const BrokenVertHatch& b) {
    return BrokenVertHatchSortByYMinProc(a, b);
  });
}

} // namespace Stripel
