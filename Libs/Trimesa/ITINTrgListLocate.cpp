// Point location: the hint grid that gives a walk its start, the walk with its three tests, the scan
// it falls back to, and the grid's adaptation to how well it serves.
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TConcentricCoordCalc.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TINRandom.h"

#include <algorithm>
#include <cmath>

namespace Trimesa {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;

// A triangle's vertices and the exact sign of the tested position against each side i, which runs
// from point i to point i + 1 (positive: on the inner side).
struct ITINTrgListImp::TTrgSigns {
  // s[i] belongs to the side from p[i] to p[(i + 1) % 3], so s[2] is for the side from p[2] back
  // to p[0].
  T_POINT2D p[3];
  int s[3];
};

namespace {

// Locate gives up a walk at this length and scans all triangles instead.
constexpr int kMaxWalkSteps = 500;
// A lookup counts as a hit when its walk started in the position's own cell and took at most this.
constexpr int kHitSteps = 20;
// Distance in coordinate units below which a search takes a position for a vertex. It is ten times
// the default used when a caller of the vertex check gives no tolerance.
constexpr double kSearchVertexTolerance = 1e-5;
constexpr double kDefaultVertexTolerance = 1e-6;

// Strict on all sides: a sign of 0 means the position is on a side's line, which the vertex and
// edge tests deal with.
bool Inside(const int* s) { return s[0] > 0 && s[1] > 0 && s[2] > 0; }

// The side the position lies on exactly, strictly inside the other two; -1 for none.
int SideOn(const int* s) {
  // Signs (0, 1, 1) give side 0. Signs (0, 0, 1) give none, because two sides meet there and the
  // position is a vertex.
  for (int i = 0; i < 3; ++i) {
    if (s[i] == 0 && s[(i + 1) % 3] > 0 && s[(i + 2) % 3] > 0) return i;
  }
  return -1;
}

// The vertex that is `point` itself, else the first within the tolerance of q; -1 for none.
int VertexAt(const TTINCoreTrgData& trg, const T_POINT2D* p, void* point, const T_POINT2D* q,
             double tolerance) {
  // The handle is compared first, so a point already in the triangle finds itself even when
  // another corner is within the tolerance.
  if (point != nullptr) {
    for (int i = 0; i < 3; ++i) {
      if (trg.pts[i] == point) return i;
    }
  }
  if (q == nullptr) return -1;
  // Squares are compared, which saves the root. With 1e-5 the limit is 1e-10: offsets of 3e-6 and
  // 4e-6 give 2.5e-11 and match. The comparison is strict, so a tolerance of 0 matches nothing.
  const double limit = tolerance * tolerance;
  for (int i = 0; i < 3; ++i) {
    const double dx = p[i].x - q->x, dy = p[i].y - q->y;
    if (dx * dx + dy * dy < limit) return i;
  }
  return -1;
}

} // namespace

// -- Hint grid ----------------------------------------------------------------------------

int32_t ITINTrgListImp::GetHashGrid(ITINTrgGrid** out) {
  if (out == nullptr) return kInvalidArg;
  *out = grid_.get();
  if (*out == nullptr) return kFailed;
  (*out)->AddRef();
  // The caller receives a reference of its own and has to release it.
  return kOk;
}

int32_t ITINTrgListImp::GetHashRanges(T_POINT2D* minimum, T_POINT2D* maximum) {
  if (minimum == nullptr && maximum == nullptr) return kInvalidArg;
  if (grid_ != nullptr) return grid_->GetXYRanges(minimum, maximum);
  // Without a grid the ranges are set to zero as well as reporting kFailed, so the caller does not
  // read unset values.
  if (minimum != nullptr) *minimum = T_POINT2D{0, 0};
  if (maximum != nullptr) *maximum = T_POINT2D{0, 0};
  return kFailed;
}

int32_t ITINTrgListImp::SetHashRanges(const T_POINT2D* minimum, const T_POINT2D* maximum) {
  if (minimum == nullptr && maximum == nullptr) return kInvalidArg;
  if (grid_ == nullptr) return kFailed;
  return grid_->SetXYRanges(minimum, maximum);
}

void ITINTrgListImp::InternalAdjustGrid() {
  if (grid_ == nullptr || !grid_->HasCells()) return;
  const uint32_t n = store_.Count();
  uint32_t lookups = 0, hits = 0;
  grid_->GetHitCounts(&lookups, &hits);
  // With 6000 triangles the threshold is 6666 / 6 = 1111, so the grid is judged from 1112 lookups
  // on. It is 111 even for an empty list, which also keeps the division below away from zero. The
  // sum is taken in 64 bits so that it cannot overflow.
  if ((uint64_t{n} + 666) / 6 >= lookups) return;  // too few lookups since the last adaptation
  const bool allHits = hits == lookups;
  // A hit rate from 0.8 up to just below 1 is good enough: the size stays and the counts run on.
  // Beyond this line the rate is either below 0.8 or exactly 1.
  if (double(hits) / lookups >= 0.8 && !allHits) return;
  const T_IPOINT2D size = grid_->Size();
  const double perCell = double(n) / (double(size.x) * size.y);
  double fill = 0;
  grid_->GetFillRatio(&fill);
  const auto scaled = [&](double fx, double fy) {
    return T_IPOINT2D{static_cast<int32_t>(size.x * fx), static_cast<int32_t>(size.y * fy)};
  };
  // Too many misses although most cells are filled call for a finer grid. The longer axis grows
  // faster: 100 by 50 becomes 140 by 60. Once both axes have reached 700 it grows no more.
  if (!allHits && fill > 0.8 && perCell > 40 && (size.x < 700 || size.y < 700)) {
    const T_IPOINT2D grown = size.x == size.y  ? scaled(1.2, 1.2)
                             : size.x > size.y ? scaled(1.4, 1.2)
                                               : scaled(1.2, 1.4);
    grid_->SetSize(&grown);
  } else if (allHits && fill < 0.2 && perCell > 40 && (size.x > 5 || size.y > 5)) {
    const T_IPOINT2D shrunk = size.x == size.y  ? scaled(0.8, 0.8)
                              : size.x > size.y ? scaled(0.8, 0.6)
                                                : scaled(0.6, 0.8);
    grid_->SetSize(&shrunk);
  }
  // The next judgement rests on new lookups alone, even if the size was kept this time.
  grid_->ClearHitCounts();
}

// -- Tests on one triangle ------------------------------------------------------------------

bool ITINTrgListImp::ReadXY(const TTINCoreTrgData& core, T_POINT2D* xy) const {
  // On false, part of `xy` may already be written, so callers must not use it.
  if (!points_) return false;
  for (int i = 0; i < 3; ++i) {
    const TTINCorePointData* p = points_->Core(core.pts[i]);
    if (p == nullptr) return false;
    xy[i] = T_POINT2D{p->x, p->y};
  }
  return true;
}

int32_t ITINTrgListImp::ReadSigns(const TTINCoreTrgData& core, const T_POINT2D& q, TTrgSigns& signs) const {
  if (!ReadXY(core, signs.p)) return kInvalidArg;
  for (int i = 0; i < 3; ++i) signs.s[i] = Trigal::PtOrientationSign(&signs.p[i], &signs.p[(i + 1) % 3], &q);
  return kOk;
}

int32_t ITINTrgListImp::InternalPtInsideTrgCheck(const TTINCoreTrgData& trg, const T_POINT2D& q) const {
  TTrgSigns signs;
  const int32_t result = ReadSigns(trg, q, signs);
  if (result != kOk) return result;
  // A position on a side or a corner is answered with kNo, as the test is strict.
  return Inside(signs.s) ? kOk : kNo;
}

int32_t ITINTrgListImp::InternalPtIsTrgVertexCheck(const TTINCoreTrgData& trg, void* point,
                                                   const T_POINT2D* q, const double* tolerance,
                                                   uint32_t* vertex) const {
  if (point == nullptr && q == nullptr) return kInvalidArg;
  TTrgSigns signs;
  // With a handle alone the positions stay unread; VertexAt then compares handles and returns
  // before it would touch them.
  if (q != nullptr) {
    const int32_t result = ReadSigns(trg, *q, signs);
    if (result != kOk) return result;
  }
  const int v = VertexAt(trg, signs.p, point, q, tolerance != nullptr ? *tolerance : kDefaultVertexTolerance);
  if (v < 0) return kNo;
  if (vertex != nullptr) *vertex = static_cast<uint32_t>(v);
  return kOk;
}

int32_t ITINTrgListImp::InternalPtOnTrgEdgeCheck(const TTINCoreTrgData& trg, const T_POINT2D& q,
                                                 uint32_t* side) const {
  TTrgSigns signs;
  const int32_t result = ReadSigns(trg, q, signs);
  if (result != kOk) return result;
  const int s = SideOn(signs.s);
  if (s < 0) return kNo;
  if (side != nullptr) *side = static_cast<uint32_t>(s);
  return kOk;
}

int32_t ITINTrgListImp::PtInsideTrgCheck(void* trg, T_POINT2D* point) {
  if (trg == nullptr || point == nullptr || !store_.HasStorage()) return kInvalidArg;
  return InternalPtInsideTrgCheck(*Core(trg), *point);
}

int32_t ITINTrgListImp::PtIsTrgVertexCheck(void* trg, T_POINT2D* point, double* tolerance, uint32_t* vertex) {
  if (trg == nullptr || point == nullptr || !store_.HasStorage()) return kInvalidArg;
  // No point handle is passed, so distance alone decides here.
  return InternalPtIsTrgVertexCheck(*Core(trg), nullptr, point, tolerance, vertex);
}

int32_t ITINTrgListImp::PtOnTrgEdgeCheck(void* trg, T_POINT2D* point, uint32_t* side) {
  if (trg == nullptr || point == nullptr || !store_.HasStorage()) return kInvalidArg;
  return InternalPtOnTrgEdgeCheck(*Core(trg), *point, side);
}

// -- The walk -------------------------------------------------------------------------------

void* ITINTrgListImp::Neighbour(void* trg, const TTINCoreTrgData& core, int side) const {
  // The edge is looked up by its two ends, because the stored edges need not be in the order of
  // the points. Null comes back for a side without an edge or without a triangle beyond it.
  void* edge = EdgeJoining(core, core.pts[side], core.pts[(side + 1) % 3]);
  if (edge == nullptr) return nullptr;
  const TTINCoreEdgeData& e = *edges_->Core(edge);
  return e.trgs[0] == trg ? e.trgs[1] : e.trgs[0];
}

int32_t ITINTrgListImp::Hint(void* trg, const TTINCoreTrgData& core, const TTrgSigns& signs,
                             void** next) const {
  *next = nullptr;
  if (!edges_) return kNo;
  void* candidates[3];
  int count = 0;
  for (int side = 0; side < 3; ++side) {
    // Only sides that have the position strictly on their outer side lead towards it.
    if (signs.s[side] >= 0) continue;
    if (void* neighbour = Neighbour(trg, core, side); neighbour != nullptr) candidates[count++] = neighbour;
  }
  // The largest neighbour, the earlier side winning a tie; a single candidate needs no areas.
  double bestArea = -1;
  // The areas are left doubled, as they are merely compared. Starting from -1 lets even a flat
  // neighbour with area 0 be chosen.
  for (int i = 0; i < count && count > 1; ++i) {
    T_POINT2D p[3];
    if (!ReadXY(*Core(candidates[i]), p)) continue;
    const double area =
        std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x));
    if (area > bestArea) {
      bestArea = area;
      *next = candidates[i];
    }
  }
  if (count == 1) *next = candidates[0];
  if (*next != nullptr) return kOk;
  // No side faces the position across a neighbour (the position lies beyond the hull, or the
  // triangle is flat): any neighbour will do, chosen at random so that the walk cannot cycle.
  int side = static_cast<int>(TINRandom(3));
  // Tries the sides in turn from the random one. Starting at side 2 with a neighbour at side 1
  // alone, it moves to 0 and then to 1, where the last lookup finds it. A triangle with no
  // neighbours ends in kNo.
  for (int k = 0; k < 2 && Neighbour(trg, core, side) == nullptr; ++k) side = (side + 1) % 3;
  *next = Neighbour(trg, core, side);
  return *next != nullptr ? kOk : kNo;
}

int32_t ITINTrgListImp::InternalGetHintToFindTrg(void* trg, const TTINCoreTrgData& core, const T_POINT2D& q,
                                                 void** next) const {
  *next = nullptr;
  TTrgSigns signs;
  const int32_t result = ReadSigns(core, q, signs);
  return result != kOk ? result : Hint(trg, core, signs, next);
}

// Tests inside, vertex and edge in that order. The signs are filled even when the answer is kNo,
// so that Locate can choose the next triangle without computing them again.
int32_t ITINTrgListImp::TestTriangle(void* trg, const T_POINT2D& q, void* point,
                                     TTINTrgsFindTrgResult& result, TTrgSigns& signs) const {
  const TTINCoreTrgData& core = *Core(trg);
  const int32_t read = ReadSigns(core, q, signs);
  if (read != kOk) return read;
  if (Inside(signs.s)) {
    result.flags = kTINFindInside;
    result.hTrg = trg;
    return kOk;
  }
  // Comes before the edge test: a position on a side but within the tolerance of its end is
  // reported as the vertex, which keeps insertion from splitting off a tiny edge.
  if (const int v = VertexAt(core, signs.p, point, &q, kSearchVertexTolerance); v >= 0) {
    result.flags = kTINFindOnVertex;
    result.hTrg = trg;
    result.index = static_cast<uint32_t>(v);
    result.item = core.pts[v];
    return kOk;
  }
  if (const int side = SideOn(signs.s); side >= 0) {
    result.flags = kTINFindOnEdge;
    result.hTrg = trg;
    result.index = static_cast<uint32_t>(side);
    result.item = EdgeJoining(core, core.pts[side], core.pts[(side + 1) % 3]);
    return kOk;
  }
  return kNo;
}

// -- Search ---------------------------------------------------------------------------------

int32_t ITINTrgListImp::StartTriangle(const T_POINT2D& q, void** start, bool* direct) {
  *start = nullptr;
  *direct = false;
  // Success with a null start: Locate then begins at the last triangle of the list.
  if (grid_ == nullptr) return kOk;
  if (!grid_->HasCells()) return kFailed;
  const T_IPOINT2D centre = grid_->Map(q);
  if ((*start = grid_->Cell(centre).hTrg) != nullptr) {
    *direct = true;
    return kOk;
  }
  const T_IPOINT2D size = grid_->Size();
  // Bounds the search around an empty cell. A grid of 20 by 12 gives 6, so rings 1 to 5 are tried.
  // `direct` stays false for them, and the lookup will not count as a hit.
  const int32_t rings = std::min(size.x / 2, size.y / 2);
  Toolra::TConcentricCoordCalc walker(&centre, &size);
  for (int32_t d = 1; d < rings; ++d) {
    walker.BeginConcentric(static_cast<uint32_t>(d));
    for (T_IPOINT2D cell; walker.GetNext(&cell) != 0;) {
      // Rings around a cell near the border reach beyond the grid, and those cells must not be
      // read.
      if (cell.x < 0 || cell.y < 0 || cell.x >= size.x || cell.y >= size.y) continue;
      if ((*start = grid_->Cell(cell).hTrg) != nullptr) return kOk;
    }
  }
  return kOk;
}

int32_t ITINTrgListImp::Locate(const T_POINT2D& q, void* point, TTINTrgsFindTrgResult& result) {
  Fundal::DSStructInit(&result);
  result.flags = kTINFindNotFound;
  void* trg = nullptr;
  bool direct = false;
  int32_t code = StartTriangle(q, &trg, &direct);
  if (code != kOk) return code;
  if (trg == nullptr) trg = store_.Last();
  int steps = 0;
  bool found = false;
  while (trg != nullptr && steps < kMaxWalkSteps) {
    ++steps;
    TTrgSigns signs;
    code = TestTriangle(trg, q, point, result, signs);
    if (code == kOk) {
      found = steps < kMaxWalkSteps;
      break;
    }
    if (code != kNo) return code;
    void* next = nullptr;
    // The result code is not needed, since a null `next` ends the loop by itself.
    Hint(trg, *Core(trg), signs, &next);
    trg = next;
  }
  // A walk that ran out of steps or neighbours proves nothing about the position, which may lie
  // outside the TIN or behind a hull edge. The scan settles it, and the grid counts a miss.
  if (!found) {
    if (grid_ != nullptr) grid_->RegisterHit(0);
    ++scanFallbacks_;
    return Scan(q, point, result);
  }
  if (grid_ != nullptr) grid_->RegisterHit(direct && steps <= kHitSteps ? 1 : 0);
  return kOk;
}

int32_t ITINTrgListImp::Scan(const T_POINT2D& q, void* point, TTINTrgsFindTrgResult& result) {
  // Cleared again, because a triangle found on the walk's very last step has already filled the
  // result.
  Fundal::DSStructInit(&result);
  result.flags = kTINFindNotFound;
  for (void* trg = store_.Last(); trg != nullptr; trg = store_.Prev(trg)) {
    TTrgSigns signs;
    const int32_t code = TestTriangle(trg, q, point, result, signs);
    if (code != kNo) return code;
  }
  return kNo;
}

namespace {
// A null result counts as too short, so one test covers both refusals.
bool ShortResult(const TTINTrgsFindTrgResult* result) {
  return result == nullptr || Fundal::DSStructSize(result) < sizeof(TTINTrgsFindTrgResult);
}
} // namespace

int32_t ITINTrgListImp::FindTrgByPtSimpleScan(const T_POINT2D* point, TTINTrgsFindTrgResult* result) {
  if (point == nullptr || ShortResult(result)) return kInvalidArg;
  return Scan(*point, nullptr, *result);
}

int32_t ITINTrgListImp::FindTrgByPt(const T_POINT2D* point, TTINTrgsFindTrgResult* result) {
  if (point == nullptr || ShortResult(result)) return kInvalidArg;
  return Locate(*point, nullptr, *result);
}

int32_t ITINTrgListImp::FindTrgByPtHandle(void* point, TTINTrgsFindTrgResult* result) {
  if (point == nullptr || ShortResult(result)) return kInvalidArg;
  const TTINCorePointData* p = points_ ? points_->Core(point) : nullptr;
  if (p == nullptr) return kInvalidArg;
  // The handle goes along with the position, so a point that is already a vertex can be recognised
  // by identity.
  return Locate(T_POINT2D{p->x, p->y}, point, *result);
}

} // namespace Trimesa
