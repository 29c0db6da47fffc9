#include "Pictal/GfxSplinePoints.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxBSplineImp.h"
#include "Pictal/IGfxPtDestination3Imp.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Pictal {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

int32_t AllocSplinePtDst(IGfxPtDestination3** destination) {
  if (destination == nullptr) return kInvalidArg;
  *destination = nullptr;
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<IGfxPtDestination3Imp> buffer(Toolra::NewNoThrow<IGfxPtDestination3Imp>(0u));
  uint32_t count = 0;
  // A buffer whose point list could not be made answers kOutOfMemory to everything.
  if (buffer == nullptr || buffer->GetCount(&count) != kOk) return kOutOfMemory;
  buffer->SetFlag(kGfxPtNoWrap, 1);
  *destination = buffer.release();
  return kOk;
}

int32_t CalcSplinePts(IGfxPtSource3* source, IGfxPtDestination3* destination, uint32_t degree,
                      uint32_t intervals) {
  if (source == nullptr || destination == nullptr) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<IGfxBSplineImp> spline(Toolra::NewNoThrow<IGfxBSplineImp>());
  if (spline == nullptr) return kOutOfMemory;
  spline->SetPtSource(source);
  spline->SetPtDestination(destination);
  // Refused values keep the B-spline's own: a spline record may carry degrees up to 31.
  spline->SetDegree(degree);
  spline->SetIntervals(intervals);
  return spline->Compute();
}

}  // namespace Pictal
