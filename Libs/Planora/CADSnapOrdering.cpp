#include "Planora/CADSnapOrdering.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntitySnapper.h"
#include "Trigal/TrxVect2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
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

bool SnapRanksBefore(const CADSnapResult& a, const CADSnapResult& b, const CADSnapEnableParms& table) {
  const double da = DistanceOf(a), db = DistanceOf(b);
  if (std::fabs(da - db) < EquallyNearWithin(table)) return PriorityOf(a, table) > PriorityOf(b, table);
  return da < db;
}

void OrderSnapResults(CADSnapResult* results, uint32_t count, const CADSnapEnableParms& table) {
  const double tie = EquallyNearWithin(table);
  for (uint32_t j = 0; j < count; ++j) {
    uint32_t nearest = j;
    for (uint32_t k = j + 1; k < count; ++k)
      if (DistanceOf(results[k]) < DistanceOf(results[nearest])) nearest = k;
    const double reach = DistanceOf(results[nearest]) + tie;
    uint32_t best = nearest;
    for (uint32_t k = j; k < count; ++k) {
      if (!(DistanceOf(results[k]) < reach)) continue;
      const int32_t pk = PriorityOf(results[k], table), pb = PriorityOf(results[best], table);
      if (pk > pb || (pk == pb && DistanceOf(results[k]) < DistanceOf(results[best]))) best = k;
    }
    // The ones passed over keep their order of finding.
    std::rotate(results + j, results + best, results + best + 1);
  }
}

void KeepBestSnapResult(CADSnapResult* results, uint32_t count, const CADSnapResult& candidate,
                        const CADSnapEnableParms& table) {
  if (count == 0) return;
  uint32_t last = 0;
  for (uint32_t k = 1; k < count; ++k)
    if (!SnapRanksBefore(results[k], results[last], table)) last = k;
  if (SnapRanksBefore(candidate, results[last], table)) results[last] = candidate;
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
