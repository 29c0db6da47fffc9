// The hint grid of a triangle list: a coarse grid over the plane whose cells each remember one
// triangle whose centroid lies in the cell, so that point location can start its walk nearby. It also
// counts how well it serves lookups, which the triangle list uses to resize it.
//
// Mapping: a point is clamped into the ranges; on each axis the cell is floor(t * n + 0.5) of the
// point's fraction t of the range, capped at n - 1 (the first cell covers half a cell, the last one
// and a half). An axis of zero extent maps everything to cell 0.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Trimesa {

class ITINTrgGrid : public virtual Fundal::IStdDataInterface {
public:
  // Frees the cells; size 0 by 0, no used cells, hit counters 0. kOk.
  virtual int32_t Clear() = 0;
  // Copies the ranges to whichever pointer is given; kInvalidArg when both are null.
  virtual int32_t GetXYRanges(Fundal::T_POINT2D* minimum, Fundal::T_POINT2D* maximum) = 0;
  // New ranges, a null corner keeping the current one (kInvalidArg when both are null). When the grid
  // has cells and the new width / height differs from columns / rows by more than 0.3, the longer
  // axis first gets that many times the cells of the other (at most 700). Used cells then move to the
  // cell their centroid maps to, overwriting what is there.
  virtual int32_t SetXYRanges(const Fundal::T_POINT2D* minimum, const Fundal::T_POINT2D* maximum) = 0;
  // Columns and rows; kInvalidArg for null.
  virtual int32_t GetSize(Fundal::T_IPOINT2D* size) = 0;
  // 0 by 0 clears; one dimension 0 or negative: kInvalidArg. Otherwise a new zeroed array into which
  // every used cell is copied where its centroid maps (the later cell wins a shared target);
  // kOutOfMemory keeps the old cells.
  virtual int32_t SetSize(const Fundal::T_IPOINT2D* size) = 0;
  // Used cells over all cells; 0.0 without cells. kInvalidArg for null.
  virtual int32_t GetFillRatio(double* out) = 0;
  // The cell of a point; kFailed with (-1, -1) when the grid has no cells; kInvalidArg for null.
  virtual int32_t MapPoint(const Fundal::T_POINT2D* point, Fundal::T_IPOINT2D* cell) = 0;
  // kInvalidArg for a null cell or record, a record shorter than sizeof(TTINTrgGridCell) or a cell
  // outside the grid; otherwise clears the record after its size word and copies the cell into it.
  virtual int32_t GetCell(const Fundal::T_IPOINT2D* cell, TTINTrgGridCell* record) = 0;
  // Overwrites the cell (checks as GetCell), keeping the used count right.
  virtual int32_t SetCell(const Fundal::T_IPOINT2D* cell, const TTINTrgGridCell* record) = 0;
  // kOk when the cell holds a triangle, kNo when empty, kInvalidArg outside the grid or for null.
  virtual int32_t CheckCellEmpty(const Fundal::T_IPOINT2D* cell) = 0;
  // Forgets the cell's triangle; kInvalidArg outside the grid or for null.
  virtual int32_t EmptyCell(const Fundal::T_IPOINT2D* cell) = 0;
  // Forgets the cell's triangle only when it is `trg` (kOk), else kNo; kInvalidArg outside the grid.
  virtual int32_t EmptyCellIfThisTrg(const Fundal::T_IPOINT2D* cell, void* trg) = 0;
  // Both hit counters to 0. kOk.
  virtual int32_t ClearHitCounts() = 0;
  // One more lookup, and one more hit when `hit` is non-zero. kOk.
  virtual int32_t RegisterHit(int32_t hit) = 0;
  // Whichever is given; kInvalidArg when both are null.
  virtual int32_t GetHitCounts(uint32_t* lookups, uint32_t* hits) = 0;
  // kInvalidArg (nothing changed) when hits exceed lookups.
  virtual int32_t SetHitCounts(uint32_t lookups, uint32_t hits) = 0;
};

} // namespace Trimesa
