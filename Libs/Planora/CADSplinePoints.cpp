/*
 * Wraps a spline entity's control points in a newly made point source for the B-spline run,
 * answering a result code in place of throwing.
 */
#include "Planora/CADSplinePoints.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntityImp.h"
#include "Planora/ICADEntitySpline.h"
#include "Planora/ISplinePtSource3.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Planora {

int32_t AllocSplinePtSrc(ICADEntitySpline* spline, Pictal::IGfxPtSource3** source) {
  // Only a null `source` returns before the out pointer is cleared.
  if (source == nullptr) return Fundal::kInvalidArg;
  *source = nullptr;
  if (spline == nullptr) return Fundal::kInvalidArg;
  auto* entity = static_cast<ICADEntity*>(spline->CastTo(&ICADEntityImp::ClassID));
  if (entity == nullptr) return Fundal::kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  *source = Toolra::NewNoThrow<ISplinePtSource3>(spline, entity);
  return *source == nullptr ? Fundal::kOutOfMemory : Fundal::kOk;
}

} // namespace Planora
