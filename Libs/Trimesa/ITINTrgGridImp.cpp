/*
 * Stores the cells in one row-by-row array and keeps four things in step with it: the size, the
 * ranges, the scale derived from both, and the count of used cells. Points reach a cell by two
 * routes that must agree: Map multiplies by the stored scale for the current grid, and MapWith
 * divides for a size that is not in force yet. Whenever size or ranges change, used cells are
 * moved by the centroid stored with them and then counted again. Code that changes size or ranges
 * must call UpdateScale before the next Map.
 */
#include "Trimesa/ITINTrgGridImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

#include <algorithm>
#include <cmath>

namespace Trimesa {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;

namespace {

// Width / height may differ from columns / rows by this much before SetXYRanges reshapes the grid.
constexpr double kAspectSlack = 0.3;
// No grid is ever meant to hold more cells than this; asking for more answers kOutOfMemory.
constexpr size_t kMaxCells = size_t{1} << 28;

// The cell of v on one axis of n cells over [lo, hi]. An axis of zero extent (or an inverted one, or
// values that are not numbers) maps to cell 0 instead of dividing by zero.
int32_t MapAxis(double v, double lo, double hi, int32_t n) {
  const double extent = hi - lo;
  if (!(extent > 0)) return 0;
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
  // v lies in [lo, hi] now, so the value is at least 0.5 and truncation is the floor.
  const double c = (v - lo) / extent * n + 0.5;
  return c >= n ? n - 1 : static_cast<int32_t>(c);
}

// A position scaled by a multiplication instead of MapAxis's division differs from its quotient by a
// few units in the last place: clear of a cell border by this much (relative to the cell count) it
// lies in the cell the division finds. Nearer, the division decides.
constexpr double kBorderSlack = 1e-12;

// Gives the same cell as MapAxis but without a division in the usual case. With 4 cells over 0 to
// 10 the scale is 0.4: v = 5 gives 2.5, well inside cell 2, while v = 3.75 gives 2.0, right on a
// border, and is handed to MapAxis.
int32_t ScaledAxis(double v, double lo, double hi, int32_t n, double scale) {
  if (!(hi - lo > 0)) return 0;
  const double clamped = !(v >= lo) ? lo : (v > hi ? hi : v);
  const double c = (clamped - lo) * scale + 0.5;
  // Written as a negated comparison so that a result that is not a number, as an infinite scale
  // over a tiny extent can give, also goes to MapAxis. It keeps the cast below within the range of
  // int32_t.
  if (!(c < n + 1.0)) return MapAxis(v, lo, hi, n);
  const auto cell = static_cast<int32_t>(c);
  const double slack = kBorderSlack * (n + 1.0);
  if (c - cell <= slack || cell + 1 - c <= slack) return MapAxis(v, lo, hi, n);
  return cell >= n ? n - 1 : cell;
}

bool ShortRecord(const void* record) {
  return record == nullptr || Fundal::DSStructSize(record) < sizeof(TTINTrgGridCell);
}

} // namespace

const char* const ITINTrgGridImp::ClassID = "ITINTrgGridImp";

ITINTrgGridImp::ITINTrgGridImp() = default;

ITINTrgGridImp::~ITINTrgGridImp() = default;

void* ITINTrgGridImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ITINTrgGrid*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

// -- Cells ----------------------------------------------------------------------------

int32_t ITINTrgGridImp::AllocGrid(const T_IPOINT2D* size, TCells* out) {
  if (size == nullptr || out == nullptr || size->x <= 0 || size->y <= 0) return kInvalidArg;
  // Multiplied as size_t because the product can pass int32_t: 50,000 by 50,000 is 2.5 billion.
  // The output is set only on success, so a caller's cells survive a refusal.
  const size_t count = size_t(size->x) * size_t(size->y);
  if (count > kMaxCells) return kOutOfMemory;
  Toolra::TMakeAllocSafe guard;
  TCells cells(Toolra::NewArrayNoThrow<TTINTrgGridCellImp>(count));
  if (cells == nullptr) return kOutOfMemory;
  *out = std::move(cells);
  return kOk;
}

void ITINTrgGridImp::FreeGrid() {
  cells_.reset();
  size_ = T_IPOINT2D{0, 0};
  // The size is zero by now, so the scale becomes zero as well and nothing of the old grid lingers
  // in it.
  UpdateScale();
  used_ = 0;
}

// Takes the size as an argument so that SetSize can place cells in the new array while the old
// size is still in force. The ranges are the current ones.
T_IPOINT2D ITINTrgGridImp::MapWith(const T_POINT2D& point, T_IPOINT2D size) const {
  return T_IPOINT2D{MapAxis(point.x, min_.x, max_.x, size.x), MapAxis(point.y, min_.y, max_.y, size.y)};
}

T_IPOINT2D ITINTrgGridImp::Map(const T_POINT2D& point) const {
  return T_IPOINT2D{ScaledAxis(point.x, min_.x, max_.x, size_.x, scale_.x),
                    ScaledAxis(point.y, min_.y, max_.y, size_.y, scale_.y)};
}

// Cells per unit of length on each axis: 4 cells over 10 units give 0.4. An axis without extent
// gets 0, which ScaledAxis does not use because it answers cell 0 first.
void ITINTrgGridImp::UpdateScale() {
  const auto axis = [](double lo, double hi, int32_t n) { return hi - lo > 0 ? n / (hi - lo) : 0.0; };
  scale_ = T_POINT2D{axis(min_.x, max_.x, size_.x), axis(min_.y, max_.y, size_.y)};
}

// Copies between two separate arrays in rising order, so when two cells land on one target the
// later one stays. The source is left unchanged.
void ITINTrgGridImp::RemapCells(const TTINTrgGridCellImp* from, T_IPOINT2D fromSize, TTINTrgGridCellImp* to,
                                T_IPOINT2D toSize) const {
  const size_t count = size_t(fromSize.x) * size_t(fromSize.y);
  for (size_t i = 0; i < count; ++i) {
    if (from[i].hTrg == nullptr) continue;
    const T_IPOINT2D cell = MapWith(from[i].pt, toSize);
    to[size_t(cell.y) * size_t(toSize.x) + size_t(cell.x)] = from[i];
  }
}

// Moves cells within the one array, so the new ranges and scale must already be set. A cell moved
// to a higher index is met again later in the loop, but it then maps to itself and stays. A target
// not yet visited loses its own triangle, which is why the used count has to be taken again
// afterwards.
void ITINTrgGridImp::RemapCells() {
  for (size_t i = 0; i < CellCount(); ++i) {
    if (cells_[i].hTrg == nullptr) continue;
    const size_t target = Index(Map(cells_[i].pt));
    if (target == i) continue;
    cells_[target] = cells_[i];
    cells_[i] = TTINTrgGridCellImp{};
  }
}

void ITINTrgGridImp::CountUsedCells() {
  used_ = 0;
  for (size_t i = 0; i < CellCount(); ++i) used_ += cells_[i].hTrg != nullptr ? 1 : 0;
}

// The common gate of the methods that take a cell from outside: null stands for a null argument, a
// grid without cells or a position outside it, and the callers turn it into kInvalidArg.
TTINTrgGridCellImp* ITINTrgGridImp::CellAt(const T_IPOINT2D* cell) {
  if (cell == nullptr || cells_ == nullptr || cell->x < 0 || cell->y < 0 || cell->x >= size_.x ||
      cell->y >= size_.y) {
    return nullptr;
  }
  return &cells_[Index(*cell)];
}

// Puts a triangle into a cell without checks of its own, so the caller must pass a cell inside an
// existing grid, as Map returns. The count rises only for an empty cell; replacing a triangle
// leaves it as it was.
void ITINTrgGridImp::Register(T_IPOINT2D cell, void* trg, const T_POINT2D& centroid) {
  TTINTrgGridCellImp& c = Cell(cell);
  if (c.hTrg == nullptr) ++used_;
  c = TTINTrgGridCellImp{trg, centroid};
}

// -- Interface --------------------------------------------------------------------------

int32_t ITINTrgGridImp::Clear() {
  FreeGrid();
  lookups_ = hits_ = 0;
  return kOk;
}

int32_t ITINTrgGridImp::GetXYRanges(T_POINT2D* minimum, T_POINT2D* maximum) {
  if (minimum == nullptr && maximum == nullptr) return kInvalidArg;
  if (minimum != nullptr) *minimum = min_;
  if (maximum != nullptr) *maximum = max_;
  return kOk;
}

int32_t ITINTrgGridImp::SetXYRanges(const T_POINT2D* minimum, const T_POINT2D* maximum) {
  if (minimum == nullptr && maximum == nullptr) return kInvalidArg;
  const T_POINT2D lo = minimum != nullptr ? *minimum : min_;
  const T_POINT2D hi = maximum != nullptr ? *maximum : max_;
  const double width = hi.x - lo.x;
  const double height = hi.y - lo.y;
  // Existing cells imply a size of at least 1 by 1, so dividing by the rows is sound. Inverted
  // ranges, and ranges without extent on both axes, skip the reshaping. With just one flat axis
  // the ratio is infinite or zero: a zero height makes the factor infinite, and the cap decides
  // the size.
  if (cells_ != nullptr && width >= 0 && height >= 0 && (width > 0 || height > 0) &&
      std::fabs(width / height - double(size_.x) / size_.y) > kAspectSlack) {
    // Sized in double and capped: a thin corridor would otherwise ask for millions of cells.
    T_IPOINT2D size = size_;
    // A side already above the cap keeps its size instead of shrinking. A 4 by 4 grid given ranges
    // 100 wide and 50 high gets a factor of 2 and becomes 8 by 4.
    const auto grow = [](int32_t n, double factor) {
      return static_cast<int32_t>(std::min(n * factor, double(std::max(n, kMaxAspectSide))));
    };
    if (width > height) {
      size.x = grow(size.x, width / height);
    } else {
      size.y = grow(size.y, height / width);
    }
    // Runs while the old ranges are still set, so cells are first spread by those and moved again
    // below. If it fails, ranges and cells are both as they were.
    const int32_t result = SetSize(&size);
    if (result != kOk) return result;
  }
  min_ = lo;
  max_ = hi;
  UpdateScale();
  if (cells_ != nullptr) {
    RemapCells();
    CountUsedCells();
  }
  return kOk;
}

int32_t ITINTrgGridImp::GetSize(T_IPOINT2D* size) {
  if (size == nullptr) return kInvalidArg;
  *size = size_;
  return kOk;
}

int32_t ITINTrgGridImp::SetSize(const T_IPOINT2D* size) {
  if (size == nullptr) return kInvalidArg;
  // Clearing this way also resets the hit counters; any other resize leaves them alone.
  if (size->x == 0 && size->y == 0) return Clear();
  TCells cells;
  const int32_t result = AllocGrid(size, &cells);
  if (result != kOk) return result;
  // Needs the old array together with the old size, so it must run before both are replaced below.
  if (cells_ != nullptr) RemapCells(cells_.get(), size_, cells.get(), *size);
  cells_ = std::move(cells);
  size_ = *size;
  UpdateScale();
  // Counted anew because cells that shared a target have merged, as happens when the grid shrinks.
  CountUsedCells();
  return kOk;
}

int32_t ITINTrgGridImp::GetFillRatio(double* out) {
  // Without cells the division would be zero by zero.
  if (out == nullptr) return kInvalidArg;
  *out = cells_ == nullptr ? 0.0 : double(used_) / double(CellCount());
  return kOk;
}

int32_t ITINTrgGridImp::MapPoint(const T_POINT2D* point, T_IPOINT2D* cell) {
  if (point == nullptr || cell == nullptr) return kInvalidArg;
  if (cells_ == nullptr) {
    *cell = T_IPOINT2D{-1, -1};
    return Fundal::kFailed;
  }
  *cell = Map(*point);
  return kOk;
}

int32_t ITINTrgGridImp::GetCell(const T_IPOINT2D* cell, TTINTrgGridCell* record) {
  TTINTrgGridCellImp* c = CellAt(cell);
  if (c == nullptr || ShortRecord(record)) return kInvalidArg;
  // Wipes what the caller's record held but relies on its size word, which the check above has
  // read.
  Fundal::DSStructInit(record);
  record->hTrg = c->hTrg;
  record->pt = c->pt;
  return kOk;
}

int32_t ITINTrgGridImp::SetCell(const T_IPOINT2D* cell, const TTINTrgGridCell* record) {
  TTINTrgGridCellImp* c = CellAt(cell);
  if (c == nullptr || ShortRecord(record)) return kInvalidArg;
  // Taking the old triangle off and adding the new one covers all four cases: replacing one
  // triangle by another nets to zero, and writing an empty record over an empty cell changes
  // nothing.
  if (c->hTrg != nullptr) --used_;
  if (record->hTrg != nullptr) ++used_;
  *c = TTINTrgGridCellImp{record->hTrg, record->pt};
  return kOk;
}

int32_t ITINTrgGridImp::CheckCellEmpty(const T_IPOINT2D* cell) {
  TTINTrgGridCellImp* c = CellAt(cell);
  if (c == nullptr) return kInvalidArg;
  return c->hTrg != nullptr ? kOk : kNo;
}

int32_t ITINTrgGridImp::EmptyCell(const T_IPOINT2D* cell) {
  TTINTrgGridCellImp* c = CellAt(cell);
  if (c == nullptr) return kInvalidArg;
  // Guarded so that emptying a cell twice does not lower the count twice. The centroid stays
  // behind, but remapping skips cells without a triangle.
  if (c->hTrg != nullptr) --used_;
  c->hTrg = nullptr;
  return kOk;
}

int32_t ITINTrgGridImp::EmptyCellIfThisTrg(const T_IPOINT2D* cell, void* trg) {
  TTINTrgGridCellImp* c = CellAt(cell);
  if (c == nullptr) return kInvalidArg;
  // The null test matters when the given triangle is null too: an empty cell would otherwise match
  // and the unsigned or signed count would drop without a triangle leaving.
  if (c->hTrg == nullptr || c->hTrg != trg) return kNo;
  c->hTrg = nullptr;
  --used_;
  return kOk;
}

int32_t ITINTrgGridImp::ClearHitCounts() {
  lookups_ = hits_ = 0;
  return kOk;
}

int32_t ITINTrgGridImp::RegisterHit(int32_t hit) {
  // Every lookup counts, hit or miss, so hits cannot overtake lookups through this method.
  ++lookups_;
  if (hit != 0) ++hits_;
  return kOk;
}

int32_t ITINTrgGridImp::GetHitCounts(uint32_t* lookups, uint32_t* hits) {
  if (lookups == nullptr && hits == nullptr) return kInvalidArg;
  if (lookups != nullptr) *lookups = lookups_;
  if (hits != nullptr) *hits = hits_;
  return kOk;
}

int32_t ITINTrgGridImp::SetHitCounts(uint32_t lookups, uint32_t hits) {
  // Keeps the share of hits at 1 or below; equal counts are accepted.
  if (hits > lookups) return kInvalidArg;
  lookups_ = lookups;
  hits_ = hits;
  return kOk;
}

} // namespace Trimesa
