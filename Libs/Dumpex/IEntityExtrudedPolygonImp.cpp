/*
 * Keeps the prism data of an extruded polygon (base Z, direction, height, solid flag) and computes
 * the normal of its corner ring. The corners live in the sub-entity list that the polygon base
 * provides; GetNormal walks that list and reads the points through VertexPoint. Setters that
 * refuse a value leave the fields as they were.
 */
#include "Dumpex/IEntityExtrudedPolygonImp.h"

#include "Dumpex/IEntityList.h"
#include "Dumpex/IEntityVertexImp.h"
#include "Dumpex/OutValue.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Trigal/TrxVect3D.h"

#include <cmath>

namespace Dumpex {

using Fundal::kInvalidArg;
using Fundal::kOk;

namespace {

constexpr double kMinLength = 1e-8;

// The point of the vertex at `node`, or nothing for a sub-entity that is not a vertex.
bool VertexPoint(IEntityList& list, EntityListNodeType_Dummy* node, Fundal::T_POINT3D* out) {
  IEntity* entity = nullptr;
  if (list.GetEntityAt(node, &entity) != kOk) return false;
  // Gives the reference from GetEntityAt back on return; the point has been copied out by then.
  const auto held = Fundal::TRefPtr<IEntity>::Adopt(entity);
  auto* vertex = Fundal::CastTo<IEntityVertex, IEntityVertexImp>(entity);
  return vertex != nullptr && vertex->GetPoint(out) == kOk;
}

} // namespace

const char* const IEntityExtrudedPolygonImp::ClassID = "IEntityExtrudedPolygon";

// The ring is closed from the start, so GetNormal includes the edge from the last corner to the
// first.
IEntityExtrudedPolygonImp::IEntityExtrudedPolygonImp() : IEntityImp(kEntityExtrudedPolygon) { MakeClosed(1); }

IEntityExtrudedPolygonImp::~IEntityExtrudedPolygonImp() = default;

void* IEntityExtrudedPolygonImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntityExtrudedPolygon*>(this);
  return IEntityPolygonImp::CastTo(classId);
}

int32_t IEntityExtrudedPolygonImp::GetBaseZ(double* out) { return OutValue(out, baseZ_); }

int32_t IEntityExtrudedPolygonImp::SetBaseZ(double baseZ) { return StoreValue(baseZ_, baseZ); }

int32_t IEntityExtrudedPolygonImp::GetDirection(Fundal::T_POINT3D* out) { return OutValue(out, direction_); }

int32_t IEntityExtrudedPolygonImp::SetDirection(const Fundal::T_POINT3D* vector, int32_t keepHeight) {
  if (vector == nullptr) return kInvalidArg;
  const Trigal::T_VECTOR3D v(*vector);
  const long double length = v.Len();
  // NaN and infinite lengths would leave a direction of NaNs.
  if (!std::isfinite(length) || length < kMinLength) return kInvalidArg;
  // With keepHeight 0 the vector (0, 0, 5) sets height 5 and direction (0, 0, 1); otherwise only
  // the direction changes.
  if (keepHeight == 0) height_ = static_cast<double>(length);
  direction_ = v.Normalized();
  return kOk;
}

int32_t IEntityExtrudedPolygonImp::GetHeight(double* out) { return OutValue(out, height_); }

int32_t IEntityExtrudedPolygonImp::SetHeight(double height) {
  // Written as a negation so that NaN, which fails this comparison, is refused too.
  if (!(height >= kMinLength)) return kInvalidArg;
  height_ = height;
  return kOk;
}

int32_t IEntityExtrudedPolygonImp::GetSolidFlag(uint32_t* out) { return OutValue(out, solid_ ? 1u : 0u); }

int32_t IEntityExtrudedPolygonImp::SetSolidFlag(int32_t flag) {
  // Only bit 0 counts: 3 sets the flag, 2 clears it.
  solid_ = (flag & 1) != 0;
  return kOk;
}

int32_t IEntityExtrudedPolygonImp::GetNormal(Fundal::T_POINT3D* out) {
  if (out == nullptr) return kInvalidArg;
  IEntityList* raw = nullptr;
  GetSubEntities(&raw);
  const auto list = Fundal::TRefPtr<IEntityList>::Adopt(raw);
  if (!list) return Fundal::kFailed;
  EntityListNodeType_Dummy* first = nullptr;
  if (const int32_t code = list->GetFirst(&first); code != kOk) return code;
  // Newell's sum, in extended precision so that products of large coordinates cannot overflow.
  long double nx = 0, ny = 0, nz = 0;
  const bool closed = IsClosed() == kOk;
  for (EntityListNodeType_Dummy* node = first; node != nullptr;) {
    EntityListNodeType_Dummy* next = nullptr;
    list->GetNext(node, &next);
    if (next == nullptr && !closed) break;
    if (next == nullptr) next = first;
    Fundal::T_POINT3D p{}, q{};
    // A pair with a sub-entity that is not a vertex adds nothing; its neighbours are not joined
    // across the gap.
    if (VertexPoint(*list.get(), node, &p) && VertexPoint(*list.get(), next, &q)) {
      using L = long double;
      nx += (L(p.y) - q.y) * (L(p.z) + q.z);
      ny += (L(p.z) - q.z) * (L(p.x) + q.x);
      // For the unit square (0,0), (1,0), (1,1), (0,1) at Z 0 the edges add 0, 0, 2 and 0 here, nx
      // and ny stay 0, and the normal is (0, 0, 1).
      nz += (L(p.x) - q.x) * (L(p.y) + q.y);
    }
    node = next == first ? nullptr : next;
  }
  const long double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0) || !std::isfinite(length)) return Fundal::kFailed;
  *out = {static_cast<double>(nx / length), static_cast<double>(ny / length),
          static_cast<double>(nz / length)};
  return kOk;
}

} // namespace Dumpex
