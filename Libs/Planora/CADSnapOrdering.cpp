#include "Planora/CADSnapOrdering.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntitySnapper.h"
#include "Trigal/TrxVect2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <numbers>
#include <utility>

namespace Planora {

using Fundal::T_POINT2D;

namespace {

struct TOrthoStep {
  uint32_t mode;
  double stepDeg;
  double offsetDeg;
};

// In order of precedence.
constexpr TOrthoStep kOrthoSteps[] = {{CADSNAP_ORTHO_5, 5.0, 0.0},
                                      {CADSNAP_ORTHO_45, 45.0, 0.0},
                                      {CADSNAP_ORTHO, 90.0, 0.0},
                                      {CADSNAP_ORTHO_H, 180.0, 0.0},
                                      {CADSNAP_ORTHO_V, 180.0, 90.0}};

const TOrthoStep& StepOf(uint32_t mode) {
  for (const TOrthoStep& step : kOrthoSteps)
    if (step.mode == mode) return step;
  return kOrthoSteps[std::size(kOrthoSteps) - 1];
}

// The direction from `reference` to `cursor` in degrees, 0 to 360, rounded to the step (a half step
// rounds down), plus the offset.
double ConstrainedAngleDeg(const T_POINT2D& reference, const T_POINT2D& cursor, const TOrthoStep& step) {
  const double dx = cursor.x - reference.x, dy = cursor.y - reference.y;
  double angle = dx == 0.0 ? (dy >= 0.0 ? 90.0 : -90.0) : std::atan2(dy, dx) * 180.0 / std::numbers::pi;
  while (angle < 0.0) angle += 360.0;
  double whole = 0.0;
  const double fraction = std::modf(angle / step.stepDeg, &whole);
  if (fraction > 0.5) whole += 1.0;
  return whole * step.stepDeg + step.offsetDeg;
}

// Deliberately not the ordering the snap records were designed with, which counted two results as equally
// distant when their squared distances differed by less than the squared aperture: any candidate inside
// the aperture could then win on priority or on the order it was found in (a text's point 27 pixels away
// over a corner 3.5 pixels from the cursor). Equally near is now a pixel's worth of distance.
double DistanceOf(const CADSnapResult& r) { return std::sqrt(std::fmax(r.Dist2, 0.0)); }

double EquallyNearWithin(const CADSnapEnableParms& table) {
  return kEquallyNearFraction * std::sqrt(std::fmax(table.Aperture2, 0.0));
}

int32_t PriorityOf(const CADSnapResult& r, const CADSnapEnableParms& table) {
  return table.Entries[r.EnableIndex].Priority;
}

} // namespace

TCADSnapKeeper::TCADSnapKeeper(const CADSnapEnableParms& table, uint32_t maxResults)
    : table_(table), maxResults_(maxResults) {}

namespace {

// The ranking within one priority: nearer first, then found first. A total order; as a heap's order it
// puts the result that ranks last on top.
constexpr auto RanksBefore = [](const auto& a, const auto& b) {
  return a.distance < b.distance || (a.distance == b.distance && a.found < b.found);
};

} // namespace

size_t TCADSnapKeeper::LevelOf(int32_t priority) const {
  size_t i = 0;
  while (i < levels_.size() && levels_[i].priority != priority) ++i;
  return i;
}

void TCADSnapKeeper::Offer(const CADSnapResult& result) {
  if (maxResults_ == 0) return;
  const int32_t priority = PriorityOf(result, table_);
  const size_t level = LevelOf(priority);
  if (level == levels_.size()) levels_.push_back(TLevel{priority, {}, 0});
  const TKept kept{result, DistanceOf(result), found_++};
  std::vector<TKept>& heap = levels_[level].heap;
  if (heap.size() < maxResults_) {
    heap.push_back(kept);
    std::push_heap(heap.begin(), heap.end(), RanksBefore);
    return;
  }
  if (!RanksBefore(kept, heap.front())) return;
  std::pop_heap(heap.begin(), heap.end(), RanksBefore);
  heap.back() = kept;
  std::push_heap(heap.begin(), heap.end(), RanksBefore);
}

double TCADSnapKeeper::KeepBelow2(uint32_t entry) const {
  const size_t level = LevelOf(table_.Entries[entry].Priority);
  if (level == levels_.size() || levels_[level].heap.size() < maxResults_)
    return std::numeric_limits<double>::infinity();
  // A later result must be strictly nearer than the last kept; its distance is the square root of its
  // Dist2 (a negative one counting as 0), which comes below the last's only when Dist2 does.
  return std::fmax(levels_[level].heap.front().result.Dist2, 0.0);
}

uint32_t TCADSnapKeeper::Write(CADSnapResult* places) {
  for (TLevel& level : levels_) {
    std::sort_heap(level.heap.begin(), level.heap.end(), RanksBefore);
    level.next = 0;
  }
  const auto front = [](const TLevel& level) -> const TKept* {
    return level.next < level.heap.size() ? &level.heap[level.next] : nullptr;
  };
  const double tie = EquallyNearWithin(table_);
  uint32_t count = 0;
  for (; count < maxResults_; ++count) {
    // The nearest left, then of the levels whose nearest left lies within the tie of it the one of
    // greatest priority: within a level the ranking takes the results in order.
    TLevel* nearest = nullptr;
    for (TLevel& level : levels_)
      if (const TKept* f = front(level);
          f != nullptr && (nearest == nullptr || f->distance < front(*nearest)->distance))
        nearest = &level;
    if (nearest == nullptr) break;
    const double reach = front(*nearest)->distance + tie;
    TLevel* best = nearest;
    for (TLevel& level : levels_)
      if (const TKept* f = front(level);
          f != nullptr && f->distance < reach && level.priority > best->priority)
        best = &level;
    places[count] = best->heap[best->next++].result;
  }
  return count;
}

bool ChooseOrthoMode(ICADEntitySnapper& snapper, CADSnapEnableParms* table, uint32_t& mode) {
  for (const TOrthoStep& step : kOrthoSteps) {
    if (snapper.CheckSnapEnabled(step.mode, table, nullptr) != Fundal::kOk) continue;
    mode = step.mode;
    return true;
  }
  return false;
}

void AddOrthoResult(CADSnapResultList& list, uint32_t mode, const T_POINT2D& reference,
                    uint32_t referenceIndex, const T_POINT2D& cursor) {
  CADSnapResult* results = SnapResultsOf(&list);
  if (list.Count != 0) {
    if (list.Count == list.Capacity) --list.Count;
    std::memmove(static_cast<void*>(results + 1), results, list.Count * sizeof(CADSnapResult));
  }
  CADSnapResult& head = results[0];
  head.EntityID = nullptr;
  head.Mode = mode;
  head.EnableIndex = 0;
  head.Dist2 = 0.0;
  head.KnownIndex = referenceIndex;
  head.SubIndex = list.Count != 0 ? 1 : -1;
  const double angleRad = ConstrainedAngleDeg(reference, cursor, StepOf(mode)) * std::numbers::pi / 180.0;
  const double r = std::hypot(cursor.x - reference.x, cursor.y - reference.y);
  const T_POINT2D along{reference.x + r * std::cos(angleRad), reference.y + r * std::sin(angleRad)};
  Trigal::T_LINE2D line;
  if (line.From2P(reference, along)) {
    T_POINT2D projected = list.Count != 0 ? results[1].Pt : cursor;
    line.ProjectPoint(projected, 3);
    head.Pt = projected;
  } else {
    head.Pt = along;
  }
  ++list.Count;
}

} // namespace Planora
