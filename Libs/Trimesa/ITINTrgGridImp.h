// The hint grid. The triangle list owns one; clients construct their own with `new ITINTrgGridImp()`
// and free it through the base object model. Cells are one contiguous array, row after row.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Trimesa/ITINTrgGrid.h"

#include <memory>

namespace Trimesa {

struct TTINTrgGridCellImp {
  void* hTrg;
  Fundal::T_POINT2D pt;
};

class ITINTrgGridImp : public ITINTrgGrid, public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;
  // Ranges of a new grid.
  static constexpr double kDefaultRange = 4000000.0;
  // The largest side SetXYRanges gives the grid.
  static constexpr int32_t kMaxAspectSide = 700;

  ITINTrgGridImp();
  ~ITINTrgGridImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t GetXYRanges(Fundal::T_POINT2D* minimum, Fundal::T_POINT2D* maximum) override;
  int32_t SetXYRanges(const Fundal::T_POINT2D* minimum, const Fundal::T_POINT2D* maximum) override;
  int32_t GetSize(Fundal::T_IPOINT2D* size) override;
  int32_t SetSize(const Fundal::T_IPOINT2D* size) override;
  int32_t GetFillRatio(double* out) override;
  int32_t MapPoint(const Fundal::T_POINT2D* point, Fundal::T_IPOINT2D* cell) override;
  int32_t GetCell(const Fundal::T_IPOINT2D* cell, TTINTrgGridCell* record) override;
  int32_t SetCell(const Fundal::T_IPOINT2D* cell, const TTINTrgGridCell* record) override;
  int32_t CheckCellEmpty(const Fundal::T_IPOINT2D* cell) override;
  int32_t EmptyCell(const Fundal::T_IPOINT2D* cell) override;
  int32_t EmptyCellIfThisTrg(const Fundal::T_IPOINT2D* cell, void* trg) override;
  int32_t ClearHitCounts() override;
  int32_t RegisterHit(int32_t hit) override;
  int32_t GetHitCounts(uint32_t* lookups, uint32_t* hits) override;
  int32_t SetHitCounts(uint32_t lookups, uint32_t hits) override;

  using TCells = std::unique_ptr<TTINTrgGridCellImp[]>;
  // A zeroed array of size.x * size.y cells into `out`. kInvalidArg for a zero or negative dimension
  // or a null out; kOutOfMemory.
  static int32_t AllocGrid(const Fundal::T_IPOINT2D* size, TCells* out);
  void FreeGrid();
  // Copies every used cell of `from` (of `fromSize`) into the cell of `to` (of `toSize`) that its
  // centroid maps to under the current ranges; the later cell wins.
  void RemapCells(const TTINTrgGridCellImp* from, Fundal::T_IPOINT2D fromSize, TTINTrgGridCellImp* to,
                  Fundal::T_IPOINT2D toSize) const;
  // Moves every used cell, within the array, to the cell its centroid maps to.
  void RemapCells();
  // Recounts the used cells.
  void CountUsedCells();

  // -- Direct access for the triangle list: the cell of a point (the grid has cells), and a cell ----
  Fundal::T_IPOINT2D Map(const Fundal::T_POINT2D& point) const;
  bool HasCells() const { return cells_ != nullptr; }
  // Whether the point lies within the ranges (bounds included).
  bool Covers(const Fundal::T_POINT2D& point) const {
    return point.x >= min_.x && point.x <= max_.x && point.y >= min_.y && point.y <= max_.y;
  }
  TTINTrgGridCellImp& Cell(Fundal::T_IPOINT2D cell) { return cells_[Index(cell)]; }
  void Register(Fundal::T_IPOINT2D cell, void* trg, const Fundal::T_POINT2D& centroid);
  Fundal::T_IPOINT2D Size() const { return size_; }

 private:
  Fundal::T_IPOINT2D MapWith(const Fundal::T_POINT2D& point, Fundal::T_IPOINT2D size) const;
  // Cells per unit on each axis at the present size and ranges, for Map.
  void UpdateScale();
  size_t Index(Fundal::T_IPOINT2D cell) const { return size_t(cell.y) * size_t(size_.x) + size_t(cell.x); }
  // The cell of a checked argument, or null when it is null or outside the grid.
  TTINTrgGridCellImp* CellAt(const Fundal::T_IPOINT2D* cell);
  size_t CellCount() const { return size_t(size_.x) * size_t(size_.y); }

  Fundal::T_POINT2D min_{-kDefaultRange, -kDefaultRange};
  Fundal::T_POINT2D max_{kDefaultRange, kDefaultRange};
  Fundal::T_IPOINT2D size_{0, 0};
  Fundal::T_POINT2D scale_{0, 0};
  TCells cells_;
  uint32_t used_ = 0;
  uint32_t lookups_ = 0;
  uint32_t hits_ = 0;
};

} // namespace Trimesa
