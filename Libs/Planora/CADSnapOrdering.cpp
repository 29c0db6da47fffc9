#include "Planora/CADSnapOrdering.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntitySnapper.h"
#include "Trigal/TrxVect2D.h"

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

} // namespace

void OrderSnapResults(CADSnapResult* results, uint32_t count, const CADSnapEnableParms& table) {
  const double aperture2 = table.Aperture2;
  const auto priority = [&](const CADSnapResult& r) { return table.Entries[r.EnableIndex].Priority; };
  for (uint32_t j = 0; j < count; ++j)
    for (uint32_t k = j + 1; k < count; ++k) {
      const double difference = results[j].Dist2 - results[k].Dist2;
      if (difference > aperture2 ||
          (std::fabs(difference) < aperture2 && priority(results[j]) < priority(results[k])))
        std::swap(results[j], results[k]);
    }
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
