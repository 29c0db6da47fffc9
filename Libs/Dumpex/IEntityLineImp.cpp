/*
 * Implements the line kind by adding two end points to the base entity. Points are stored and
 * range-checked by the point pair; Clone extends the base copy with them.
 */
#include "Dumpex/IEntityLineImp.h"

#include "Fundal/ResultCodes.h"

namespace Dumpex {

const char* const IEntityLineImp::ClassID = "IEntityLine";

IEntityLineImp::IEntityLineImp() : IEntityImp(kEntityLine) {}

IEntityLineImp::~IEntityLineImp() = default;

void* IEntityLineImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntityLine*>(this);
  return IEntityImp::CastTo(classId);
}

int32_t IEntityLineImp::Clone(IEntity** out) {
  const int32_t code = IEntityImp::Clone(out);
  if (code != Fundal::kOk) return code;
  // IEntity is a virtual base, so a static_cast down to the line is not possible and the class id
  // lookup is used.
  auto* clone = Fundal::CastTo<IEntityLine, IEntityLineImp>(*out);
  Fundal::T_POINT3D point{};
  for (uint32_t i = 0; i < 2; ++i) {
    // Indices 0 and 1 are valid, so the result codes need no check.
    points_.Get(i, &point);
    clone->SetPoint(i, &point);
  }
  return code;
}

int32_t IEntityLineImp::GetPoint(uint32_t index, Fundal::T_POINT3D* out) { return points_.Get(index, out); }

int32_t IEntityLineImp::SetPoint(uint32_t index, const Fundal::T_POINT3D* point) {
  return points_.Set(index, point);
}

} // namespace Dumpex
