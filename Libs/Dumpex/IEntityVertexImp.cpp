/*
 * Adds one stored point to the common entity base and leaves casts to other identifiers, and the
 * making of a clone, to that base.
 */
#include "Dumpex/IEntityVertexImp.h"

#include "Dumpex/OutValue.h"
#include "Fundal/ResultCodes.h"

namespace Dumpex {

const char* const IEntityVertexImp::ClassID = "IEntityVertex";

IEntityVertexImp::IEntityVertexImp() : IEntityImp(kEntityVertex) {}

IEntityVertexImp::~IEntityVertexImp() = default;

void* IEntityVertexImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntityVertex*>(this);
  return IEntityImp::CastTo(classId);
}

int32_t IEntityVertexImp::Clone(IEntity** out) {
  const int32_t code = IEntityImp::Clone(out);
  // The base has no access to the point, so it is copied here, and only once the clone exists.
  if (code == Fundal::kOk) Fundal::CastTo<IEntityVertex, IEntityVertexImp>(*out)->SetPoint(&point_);
  return code;
}

int32_t IEntityVertexImp::GetPoint(Fundal::T_POINT3D* out) { return OutValue(out, point_); }

int32_t IEntityVertexImp::SetPoint(const Fundal::T_POINT3D* point) {
  if (point == nullptr) return Fundal::kInvalidArg;
  point_ = *point;
  return Fundal::kOk;
}

} // namespace Dumpex
