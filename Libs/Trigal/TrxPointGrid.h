// A uniform grid laid once over a fixed set of 2D points, and sets of those points kept in it.
//
// A point's cell never changes, so every cell has room for exactly the points that fall in it: a
// set adds or removes a member in O(1) without allocating, and a query visits only the cells that
// a triangle or the band along a line touches. Cells are column-major (cell = column * rows + row).
// The polygon triangulator keeps the vertices of its working ring in such sets.
//
// Queries work in grid units: u = (x - min x) * columns / width, v likewise with rows, so column k
// holds the points with k <= u < k + 1 (the last column also u = columns). Every region is widened
// by more than the rounding of these conversions, so no point of a region is ever missed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "Fundal/AllocFailure.h"
#include "Fundal/FundalTypes.h"

namespace Trigal {

// An array that keeps its memory when asked for no more than it has, so that an index laid again
// over fewer points reuses the pages of the last one instead of faulting in fresh ones. Elements
// are not cleared (clearing large arrays that are written before they are read would touch every
// page twice).
template <class T>
class TReusedArray {
public:
  // Room for `count` elements; false when memory runs out (the array is then empty).
  bool Reserve(size_t count) {
    if (data_ != nullptr && capacity_ >= count) return true;
    data_.reset(Fundal::AllocationShouldFail() ? nullptr : new (std::nothrow) T[count]);
    capacity_ = data_ != nullptr ? count : 0;
    return data_ != nullptr;
  }
  T* get() const { return data_.get(); }
  T& operator[](size_t i) const { return data_[i]; }

private:
  std::unique_ptr<T[]> data_;
  size_t capacity_ = 0;
};

class TPointGrid {
public:
  // Lays the grid over pts[0..count) (finite coordinates, copied) with about `cellsPerPoint` cells
  // for each point. False when memory runs out. Laid again, the grid reuses its memory where that
  // is large enough; sets over it must then be built again too.
  bool Build(const Fundal::T_POINT2D* pts, unsigned count, double cellsPerPoint);
  // The same over only the points pts[only[0..onlyCount)]: the box and the cells are theirs, and
  // only they may join a set over this grid. Point numbers stay those of pts.
  bool Build(const Fundal::T_POINT2D* pts, unsigned count, double cellsPerPoint, const unsigned* only,
             unsigned onlyCount);

  unsigned Count() const { return count_; }
  const Fundal::T_POINT2D& Point(unsigned i) const { return pts_[i]; }
  unsigned Columns() const { return columns_; }
  unsigned Rows() const { return rows_; }
  unsigned CellOfPoint(unsigned i) const { return cellOf_[i]; }
  // Where a cell's room begins in a set's member array; CellBegin(cell + 1) ends it.
  unsigned CellBegin(unsigned cell) const { return cellBegin_[cell]; }
  const unsigned* CellBegins() const { return cellBegin_.get(); }

  // The cells of a region as lanes along one axis (columns or rows), each with a range of cells
  // across it.
  class TLanes {
  public:
    unsigned FirstLane() const { return firstLane_; }
    unsigned LastLane() const { return lastLane_; }
    unsigned Cell(unsigned lane, unsigned across) const {
      return alongX_ ? lane * rows_ + across : across * rows_ + lane;
    }
    // How far apart the cells of one lane lie, from one across to the next.
    unsigned Stride() const { return alongX_ ? 1 : rows_; }

  protected:
    void Init(const TPointGrid& grid, bool alongX);
    // The cells across that cover [lo, hi] (grid units); false when that misses the grid.
    bool Across(double lo, double hi, unsigned* first, unsigned* last) const {
      if (!(hi >= 0) || !(lo < acrossLanes_)) return false;
      *first = lo > 0 ? static_cast<unsigned>(lo) : 0;
      *last = hi < acrossLanes_ ? static_cast<unsigned>(hi) : acrossLanes_ - 1;
      return true;
    }

    bool alongX_ = true;
    unsigned rows_ = 1;
    unsigned firstLane_ = 0, lastLane_ = 0;
    double acrossLanes_ = 1;
  };

  // The band of points p with |orient(a, b, p)| < tol: a strip along the line through a and b, in
  // lanes along the line's major axis; every cell when a and b coincide.
  class TBand : public TLanes {
  public:
    bool Span(unsigned lane, unsigned* first, unsigned* last) const {
      if (everywhere_) return Across(0, acrossLanes_, first, last);
      const double c0 = start_ + lane * step_, c1 = c0 + step_;
      return Across(std::min(c0, c1) - halfWidth_, std::max(c0, c1) + halfWidth_, first, last);
    }

  private:
    friend class TPointGrid;
    bool everywhere_ = false;
    double start_ = 0;     // the line across, at the start of lane 0 (grid units)
    double step_ = 0;      // its change over one lane
    double halfWidth_ = 0; // with the slack for the lane ends and the rounding
  };
  TBand Band(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, double tol) const;

  // The triangle abc with its boundary, in lanes along the longer side of its box.
  class TTriangle : public TLanes {
  public:
    // Where the triangle's edges, clipped to the lane, reach across.
    bool Span(unsigned lane, unsigned* first, unsigned* last) const {
      const double s0 = lane - slack_, s1 = lane + 1 + slack_;
      double lo = acrossLanes_, hi = 0;
      bool any = false;
      for (const TEdge& e : edges_) {
        const double from = std::max(s0, e.alongLo), to = std::min(s1, e.alongHi);
        if (from > to) continue;
        const double c0 = e.acrossLo + (from - e.alongLo) * e.slope;
        const double c1 = e.acrossLo + (to - e.alongLo) * e.slope;
        lo = std::min(lo, std::min(c0, c1) - e.slack);
        hi = std::max(hi, std::max(c0, c1) + e.slack);
        any = true;
      }
      return any && Across(lo, hi, first, last);
    }

  private:
    friend class TPointGrid;
    struct TEdge {
      double alongLo, alongHi; // the edge's extent along (grid units)
      double acrossLo;         // across at alongLo
      double slope;            // change across per lane; 0 for an edge too steep to follow,
      double slack;            // whose whole extent across the slack then covers
    };
    double slack_ = 0;
    TEdge edges_[3];
  };
  TTriangle Triangle(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, const Fundal::T_POINT2D& c) const;

private:
  static unsigned Lane(double v, double min, double scale, unsigned lanes) {
    const double f = (v - min) * scale;
    if (!(f > 0)) return 0;
    return f >= lanes ? lanes - 1 : static_cast<unsigned>(f);
  }
  unsigned ColumnOf(double x) const { return Lane(x, minX_, scaleX_, columns_); }
  unsigned RowOf(double y) const { return Lane(y, minY_, scaleY_, rows_); }
  double U(double x) const { return (x - minX_) * scaleX_; }
  double V(double y) const { return (y - minY_) * scaleY_; }
  // The rounding of U (or V) at coordinates of magnitude up to m, in grid units.
  double Rounding(double m, double scale) const;

  unsigned count_ = 0;
  unsigned columns_ = 1, rows_ = 1;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  double scaleX_ = 0, scaleY_ = 0; // lanes per unit (0 when all points share the coordinate)
  TReusedArray<Fundal::T_POINT2D> pts_;
  TReusedArray<unsigned> cellOf_;
  TReusedArray<unsigned> cellBegin_; // columns * rows + 1 entries
};

// A subset of a grid's points. The grid must outlive the set, and the set be built again whenever
// the grid is.
class TPointSet {
public:
  struct TMember {
    double x, y;
    unsigned point;
  };

  // An empty set over `grid` (also when built before, over this grid laid again or another);
  // false when memory runs out.
  bool Build(const TPointGrid& grid);
  void Add(unsigned point);
  // Point must be a member.
  void Remove(unsigned point);
  bool Contains(unsigned point) const { return where_[point] != kNone; }

  // Calls test(member) for the members of the cells the band along the line through a and b
  // touches (TPointGrid::Band), until one answers true; answers whether one did.
  template <class Test>
  bool AnyNearLine(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, double tol, Test&& test) const {
    return AnyInLanes(grid_->Band(a, b, tol), test);
  }
  // The same over the cells the triangle abc touches (TPointGrid::Triangle).
  template <class Test>
  bool AnyInTriangle(const Fundal::T_POINT2D& a, const Fundal::T_POINT2D& b, const Fundal::T_POINT2D& c,
                     Test&& test) const {
    return AnyInLanes(grid_->Triangle(a, b, c), test);
  }
  // The same over every member.
  template <class Test>
  bool Any(Test&& test) const {
    const unsigned cells = grid_->Columns() * grid_->Rows();
    for (unsigned cell = 0; cell < cells; ++cell)
      if (AnyInCell(cell, test)) return true;
    return false;
  }

private:
  static constexpr unsigned kNone = ~0u;
  // Where a cell's room begins in members_ (as in the grid) and how many members it holds, side by
  // side: a query reads both for every cell it crosses.
  struct TCell {
    unsigned begin, size;
  };

  template <class Cover, class Test>
  bool AnyInLanes(const Cover& cover, Test& test) const {
    // The arrays are read through plain pointers taken once: the test may write to memory, which
    // would otherwise make every member fetch go through the owners again.
    const TMember* const members = members_.get();
    const TCell* const cells = cells_.get();
    const unsigned stride = cover.Stride();
    for (unsigned lane = cover.FirstLane(), last = cover.LastLane(); lane <= last; ++lane) {
      unsigned first = 0, end = 0;
      if (!cover.Span(lane, &first, &end)) continue;
      for (unsigned cell = cover.Cell(lane, first), k = first; k <= end; ++k, cell += stride) {
        for (const TMember *m = members + cells[cell].begin, *stop = m + cells[cell].size; m != stop; ++m)
          if (test(*m)) return true;
      }
    }
    return false;
  }
  template <class Test>
  bool AnyInCell(unsigned cell, Test& test) const {
    const TMember* m = &members_[cells_[cell].begin];
    for (const TMember* end = m + cells_[cell].size; m != end; ++m)
      if (test(*m)) return true;
    return false;
  }

  const TPointGrid* grid_ = nullptr;
  TReusedArray<TMember> members_; // each cell's members at the start of its room
  TReusedArray<TCell> cells_;
  TReusedArray<unsigned> where_; // index in members_ per point, kNone when absent
};

} // namespace Trigal
