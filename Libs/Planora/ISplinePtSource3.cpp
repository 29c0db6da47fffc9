/*
 * Presents a 2D spline entity as a 3D point source by forwarding: the closed state is asked
 * through spline_, the count and coordinates through entity_.
 */
#include "Planora/ISplinePtSource3.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntitySpline.h"

namespace Planora {

using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;

const char* const ISplinePtSource3::ClassID = "ISplinePtSource3";

ISplinePtSource3::ISplinePtSource3(ICADEntitySpline* spline, ICADEntity* entity)
    : spline_(spline), entity_(entity) {}

void* ISplinePtSource3::CastTo(Fundal::ClassIdRef classId) {
  // Matches on the address of ClassID, not its text. The cast comes before the conversion to
  // void*, so the caller must turn the result back into an IGfxPtSource3*, not an
  // ISplinePtSource3*.
  if (classId == &ClassID) return static_cast<Pictal::IGfxPtSource3*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t ISplinePtSource3::GetFlag(uint32_t mask) {
  // The whole mask is compared, so the closed bit combined with another bit also gets kNo.
  if (mask != Pictal::kGfxPtClosed) return kNo;
  return spline_->CheckClosed();
}

int32_t ISplinePtSource3::SetFlag(uint32_t, int32_t) { return kNotImplemented; }
int32_t ISplinePtSource3::GetFlags(uint32_t*) { return kNotImplemented; }
int32_t ISplinePtSource3::SetFlags(uint32_t) { return kNotImplemented; }

int32_t ISplinePtSource3::GetCount(uint32_t* count) { return entity_->GetPtCount(count); }

int32_t ISplinePtSource3::GetPoint(uint32_t index, Fundal::T_POINT3D* point) {
  if (point == nullptr) return Fundal::kInvalidArg;
  Fundal::T_POINT2D p{};
  // The index is not checked here; an answer other than kOk goes back unchanged.
  if (const int32_t answer = entity_->GetPoint(index, &p); answer != kOk) return answer;
  *point = {p.x, p.y, 0.0};
  return kOk;
}

int32_t ISplinePtSource3::GetBoundingBox(Fundal::T_POINT3D*, Fundal::T_POINT3D*) { return kNotImplemented; }

} // namespace Planora
