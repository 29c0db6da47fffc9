/*
 * Sorts points into a uniform grid of cells and works out which lanes of it a line or a triangle
 * may touch. Build fixes the box, the scales and each cell's range of slots; Band and Triangle
 * then describe a shape in lane units, widened by rounding allowances so that points near its
 * border are not lost. TPointSet lays a changing subset of the points over the same cell ranges,
 * so adding and removing take constant time. The grid must be built first, and must stay in place
 * and unchanged while a set refers to it.
 */
#include "Trigal/TrxPointGrid.h"

#include <algorithm>
#include <cmath>

namespace Trigal {

using Fundal::T_POINT2D;

namespace {
// No more lanes than this along either axis, however thin the points' box.
constexpr unsigned kMaxLanes = 1u << 20;
// Rounding allowance, relative to the coordinates' magnitude, and in parts of a cell.
constexpr double kRelativeSlack = 1e-14;
constexpr double kAbsoluteSlack = 1e-9;
constexpr double kWidthSlack = 1e-9;
// An edge that advances less than this along (in lanes) is taken whole across.
constexpr double kSteepRun = 1e-6;

unsigned LaneCount(double extent, double side, double cells) {
  // Written as a negation so that a NaN extent, like a zero one, gives a single lane.
  if (!(extent > 0)) return 1;
  const double lanes = std::min({std::ceil(extent / side), cells, double(kMaxLanes)});
  return lanes >= 1 ? static_cast<unsigned>(lanes) : 1;
}
} // namespace

// -- Grid ----------------------------------------------------------------------------------

bool TPointGrid::Build(const T_POINT2D* pts, unsigned count, double cellsPerPoint) {
  return Build(pts, count, cellsPerPoint, nullptr, count);
}

bool TPointGrid::Build(const T_POINT2D* pts, unsigned count, double cellsPerPoint, const unsigned* only,
                       unsigned onlyCount) {
  // Stays 0 until the end, so a failed reservation leaves a grid that reports no points.
  count_ = 0;
  if (!pts_.Reserve(std::max(count, 1u)) || !cellOf_.Reserve(std::max(count, 1u))) return false;
  std::copy(pts, pts + count, pts_.get());
  // Only the covered points shape the box and receive a cell. The others are copied, but their
  // cellOf_ entry is not set here.
  const auto covered = [&](unsigned k) { return only == nullptr ? k : only[k]; };
  minX_ = maxX_ = onlyCount > 0 ? pts[covered(0)].x : 0;
  minY_ = maxY_ = onlyCount > 0 ? pts[covered(0)].y : 0;
  for (unsigned k = 0; k < onlyCount; ++k) {
    const T_POINT2D& p = pts[covered(k)];
    minX_ = std::min(minX_, p.x);
    maxX_ = std::max(maxX_, p.x);
    minY_ = std::min(minY_, p.y);
    maxY_ = std::max(maxY_, p.y);
  }
  const double w = maxX_ - minX_, h = maxY_ - minY_;
  const double cells = std::max(1.0, onlyCount * cellsPerPoint);
  // Square cells where the box has an area; square roots first, so huge extents do not overflow.
  const double side = w > 0 && h > 0 ? std::sqrt(w) * std::sqrt(h) / std::sqrt(cells) : std::max(w, h) / cells;
  // With w = 16, h = 4 and 16 cells the side is 4·2 / 4 = 2, giving 8 columns and 2 rows. A flat
  // box with w = 8, h = 0 and 4 cells gives 4 columns and one row.
  columns_ = LaneCount(w, side, cells);
  rows_ = LaneCount(h, side, cells);
  scaleX_ = w > 0 ? columns_ / w : 0;
  scaleY_ = h > 0 ? rows_ / h : 0;

  // Widened before multiplying, since the lane limits alone would allow a product beyond 32 bits.
  const size_t cellCount = size_t{columns_} * rows_;
  if (!cellBegin_.Reserve(cellCount + 1)) return false;
  std::fill(cellBegin_.get(), cellBegin_.get() + cellCount + 1, 0u);
  for (unsigned k = 0; k < onlyCount; ++k) {
    const unsigned i = covered(k);
    cellOf_[i] = ColumnOf(pts[i].x) * rows_ + RowOf(pts[i].y);
    // Counting one place ahead lets the running sum below turn counts into starts: cells holding
    // 2, 0 and 3 points end as 0, 2, 2, 5, the last entry being the total.
    ++cellBegin_[cellOf_[i] + 1];
  }
  for (size_t c = 0; c < cellCount; ++c) cellBegin_[c + 1] += cellBegin_[c];
  count_ = count;
  return true;
}

double TPointGrid::Rounding(double m, double scale) const {
  // The result is in lanes. Coordinates near 1e6 at scale 10 on a 100 by 100 grid give 1e-14·(1e7
  // + 200) + 1e-9, about 1.01e-7.
  return kRelativeSlack * (m * scale + columns_ + rows_) + kAbsoluteSlack;
}

void TPointGrid::TLanes::Init(const TPointGrid& grid, bool alongX) {
  alongX_ = alongX;
  rows_ = grid.rows_;
  acrossLanes_ = alongX ? grid.rows_ : grid.columns_;
  // Starts with the full range of lanes; Band keeps it, while Triangle narrows it afterwards.
  firstLane_ = 0;
  lastLane_ = (alongX ? grid.columns_ : grid.rows_) - 1;
}

TPointGrid::TBand TPointGrid::Band(const T_POINT2D& a, const T_POINT2D& b, double tol) const {
  TBand band;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double du = dx * scaleX_, dv = dy * scaleY_;
  const bool x = std::fabs(du) >= std::fabs(dv);
  band.Init(*this, x);
  // Without a direction, or on a grid without extent in one axis, every cell is visited.
  if ((dx == 0 && dy == 0) || scaleX_ == 0 || scaleY_ == 0) {
    // Returns before the line's start, step and half width are computed, which also avoids a 0 / 0
    // slope when a and b coincide.
    band.everywhere_ = true;
    return band;
  }
  const double a0 = x ? U(a.x) : V(a.y), a1 = x ? V(a.y) : U(a.x);
  const double slope = x ? dv / du : du / dv; // at most 1 in size
  // The line is kept as its across position at along 0 plus a change per lane.
  band.start_ = a1 - a0 * slope;
  band.step_ = slope;
  // |orient(a, b, p)| = |along| * (distance of p from the line measured across, in units).
  const double along = std::fabs(x ? dx : dy), acrossScale = x ? scaleY_ : scaleX_;
  const double alongErr = x ? Rounding(std::max(std::fabs(minX_), std::fabs(maxX_)), scaleX_)
                            : Rounding(std::max(std::fabs(minY_), std::fabs(maxY_)), scaleY_);
  const double acrossErr = x ? Rounding(std::max(std::fabs(minY_), std::fabs(maxY_)), scaleY_)
                             : Rounding(std::max(std::fabs(minX_), std::fabs(maxX_)), scaleX_);
  // tol bounds |orient|, so tol / along is a distance across: with a = (0, 0), b = (4, 0), tol 2
  // and 3 rows per unit it is 2 / 4·3 = 1.5 rows. The remaining terms cover rounding; along errors
  // count in full because the slope is at most 1.
  band.halfWidth_ = tol / along * acrossScale * (1 + kWidthSlack) + 2 * acrossErr + 2 * alongErr +
                    kRelativeSlack * std::fabs(band.start_);
  return band;
}

TPointGrid::TTriangle TPointGrid::Triangle(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) const {
  TTriangle t;
  const double us[3] = {U(a.x), U(b.x), U(c.x)};
  const double vs[3] = {V(a.y), V(b.y), V(c.y)};
  // Lanes along the side that spans more cells, so that each lane crosses few.
  const bool x = std::max({us[0], us[1], us[2]}) - std::min({us[0], us[1], us[2]}) >=
                 std::max({vs[0], vs[1], vs[2]}) - std::min({vs[0], vs[1], vs[2]});
  t.Init(*this, x);
  const double* along = x ? us : vs;
  const double* across = x ? vs : us;
  const double alongErr = x ? Rounding(std::max(std::fabs(minX_), std::fabs(maxX_)), scaleX_)
                            : Rounding(std::max(std::fabs(minY_), std::fabs(maxY_)), scaleY_);
  const double acrossErr = x ? Rounding(std::max(std::fabs(minY_), std::fabs(maxY_)), scaleY_)
                             : Rounding(std::max(std::fabs(minX_), std::fabs(maxX_)), scaleX_);
  t.slack_ = alongErr;
  for (int k = 0; k < 3; ++k) {
    const double p0 = along[k], p1 = along[(k + 1) % 3];
    const double q0 = across[k], q1 = across[(k + 1) % 3];
    TTriangle::TEdge& e = t.edges_[k];
    e.alongLo = std::min(p0, p1);
    e.alongHi = std::max(p0, p1);
    // Each edge is stored from its lower along end. From (3, 1) to (1, 5), along first, it starts
    // at across 5 with rise −4 over run 2, so the slope is −2.
    e.acrossLo = p0 <= p1 ? q0 : q1;
    const double rise = p0 <= p1 ? q1 - q0 : q0 - q1;
    const double run = e.alongHi - e.alongLo;
    e.slope = run > kSteepRun ? rise / run : 0;
    // Unlike in Band, the slope may exceed 1 here, so it scales the along error.
    e.slack = acrossErr + alongErr * std::fabs(e.slope) + kRelativeSlack * (std::fabs(q0) + std::fabs(q1));
    // A steep edge has its slope set to 0, and its whole rise goes into the slack instead; a level
    // edge adds nothing.
    if (e.slope == 0) e.slack += std::fabs(rise);
  }
  const double lo = std::min({along[0], along[1], along[2]}) - t.slack_;
  const double hi = std::max({along[0], along[1], along[2]}) + t.slack_;
  const double lanes = x ? columns_ : rows_;
  // Clamped while still a double, so the conversion stays in range. On 8 lanes, −2.3 becomes 0 and
  // 11.7 becomes 7; a triangle beyond the grid falls on a border lane.
  t.firstLane_ = lo > 0 ? static_cast<unsigned>(std::min(lo, lanes - 1)) : 0;
  t.lastLane_ = hi > 0 ? static_cast<unsigned>(std::min(hi, lanes - 1)) : 0;
  return t;
}

// -- Sets ------------------------------------------------------------------------------------

bool TPointSet::Build(const TPointGrid& grid) {
  grid_ = &grid;
  const unsigned count = std::max(grid.Count(), 1u);
  const size_t cellCount = size_t{grid.Columns()} * grid.Rows();
  if (!members_.Reserve(count) || !cells_.Reserve(cellCount) || !where_.Reserve(count)) return false;
  // Each cell takes over its slot range from the grid but starts empty, so the set has no members
  // until Add.
  for (size_t cell = 0; cell < cellCount; ++cell) cells_[cell] = {grid.CellBegin(static_cast<unsigned>(cell)), 0};
  std::fill(where_.get(), where_.get() + count, kNone);
  return true;
}

void TPointSet::Add(unsigned point) {
  const unsigned cell = grid_->CellOfPoint(point);
  // The range has one slot for each time the grid counted a point there, so a point must be
  // covered by the grid and not already be in the set.
  const unsigned at = cells_[cell].begin + cells_[cell].size++;
  const T_POINT2D& p = grid_->Point(point);
  members_[at] = {p.x, p.y, point};
  where_[point] = at;
}

void TPointSet::Remove(unsigned point) {
  const unsigned cell = grid_->CellOfPoint(point);
  const unsigned at = where_[point];
  // The cell's last member fills the gap, so order within a cell is not kept. With begin 5 and
  // size 3, removing slot 5 moves slot 7 there and leaves size 2. The point must be in the set.
  const unsigned last = cells_[cell].begin + --cells_[cell].size;
  members_[at] = members_[last];
  where_[members_[at].point] = at;
  // Has to come last: when the removed point is itself the last member, the line above has just
  // written its old slot back.
  where_[point] = kNone;
}

} // namespace Trigal
