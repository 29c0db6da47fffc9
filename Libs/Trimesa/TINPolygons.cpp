/*
 * Supplies the geometric tests for cutting triangles off a polygon given as a list of point
 * handles: which way it winds, and whether a candidate ear is free of other vertices. Coordinates
 * are fetched from the point list on each call and nothing is kept between calls. Winding uses
 * rounded double arithmetic, while the ear test goes through Trigal's orientation predicate.
 */
#include "Trimesa/TINPolygons.h"

#include "Fundal/ResultCodes.h"
#include "Trigal/TrxPredicates.h"
#include "Trimesa/ITINPoints.h"
#include "Trimesa/TINLists.h"

#include <vector>

namespace Trimesa {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

namespace {

int32_t Position(ITINPoints* points, void* handle, T_POINT2D& out) {
  TTINPointData record{};
  record.size = sizeof record;
  const int32_t result = points->GetPoint(handle, &record);
  // Written even when the read fails, so callers test the result before using the position.
  out = T_POINT2D{record.x, record.y};
  return result;
}

} // namespace

double TurnValue(const T_POINT2D& a, const T_POINT2D& b, const T_POINT2D& c) {
  return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

int32_t ClonePolygon(Contara::IPtrList* polygon, Contara::IPtrList** copy) {
  if (copy == nullptr) return kInvalidArg;
  *copy = nullptr;
  if (polygon == nullptr) return kInvalidArg;
  Fundal::TOwnedPtr<Contara::IPtrList> list = NewPtrList();
  if (list == nullptr) return kOutOfMemory;
  int32_t result = kOk;
  // The walk cannot be stopped from inside, so after a failed append the remaining handles are
  // skipped and the first error code is kept.
  ForEachPointer(polygon, [&](void* h) {
    if (result == kOk) result = list->Append(h, nullptr);
  });
  if (result != kOk) return result;
  *copy = list.release();
  return kOk;
}

int32_t PolygonOrder(ITINPoints* points, Contara::IPtrList* polygon, uint32_t* order) {
  if (polygon == nullptr || points == nullptr) return kInvalidArg;
  if (order != nullptr) *order = kTINPolyUndecided;
  uint32_t count = 0;
  polygon->GetCount(&count);
  if (count < 3 || order == nullptr) return kOk;
  std::vector<T_POINT2D> v(count);
  uint32_t i = 0;
  int32_t result = kOk;
  ForEachPointer(polygon, [&](void* h) {
    if (result == kOk) result = Position(points, h, v[i++]);
  });
  if (result != kOk) return result;
  if (count == 3) {
    *order = TurnValue(v[0], v[1], v[2]) >= 0 ? kTINPolyCounterClockwise : kTINPolyClockwise;
    return kOk;
  }
  int64_t votes = 0;
  // Indices wrap, so the last turns use the first vertices again. Each turn counts by sign, not
  // size, and a straight one abstains: an L-shape with five left turns and one right gives 4,
  // counter-clockwise.
  for (uint32_t k = 0; k < count; ++k) {
    const double turn = TurnValue(v[k], v[(k + 1) % count], v[(k + 2) % count]);
    votes += turn > 0 ? 1 : (turn < 0 ? -1 : 0);
  }
  *order = votes < 0 ? kTINPolyClockwise : (votes == 0 ? kTINPolyUndecided : kTINPolyCounterClockwise);
  return kOk;
}

int32_t PointInsideEar(ITINPoints* points, void* point, void* const* ear) {
  if (points == nullptr || point == nullptr || ear == nullptr) return kInvalidArg;
  T_POINT2D p, e[3];
  int32_t result = Position(points, point, p);
  for (int i = 0; i < 3 && result == kOk; ++i) result = Position(points, ear[i], e[i]);
  if (result != kOk) return result;
  for (int i = 0; i < 3; ++i) {
    // A zero sign also rejects, so a point on a side or corner does not block the ear.
    if (Trigal::PtOrientationSign(&e[i], &e[(i + 1) % 3], &p) >= 0) return kNo;
  }
  return kOk;
}

int32_t VisitVertexAgainstEar(void* vertex, void* user, Contara::TPtrListNodeType_Dummy*) {
  auto& visit = *static_cast<TEarVisit*>(user);
  // Compared by handle, so repeated entries of an ear corner are skipped too.
  if (vertex == visit.ear[0] || vertex == visit.ear[1] || vertex == visit.ear[2]) return 1;
  if (PointInsideEar(visit.points, vertex, visit.ear) == kOk) {
    visit.inside = true;
    return 0;
  }
  return 1;
}

int32_t NoVertexInsideEar(ITINPoints* points, Contara::IPtrList* polygon, void* const* ear) {
  TEarVisit visit{points, ear, false};
  polygon->ForEach(&VisitVertexAgainstEar, &visit);
  return visit.inside ? kNo : kOk;
}

} // namespace Trimesa
