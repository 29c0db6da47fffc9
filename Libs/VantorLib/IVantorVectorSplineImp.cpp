/*
 * Reads and changes the degree and the closed state of a spline vector, both packed into the
 * splineFlags byte of the record that the base object reaches. Each accessor first checks that the
 * record is still there, and a setter that stores a value marks the vector modified.
 */
#include "VantorLib/IVantorVectorSplineImp.h"

#include "Fundal/ResultCodes.h"

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

const char* const IVantorVectorSplineImp::ClassID = "IVantorVectorSplineImp";

void* IVantorVectorSplineImp::CastTo(Fundal::ClassIdRef classId) {
  // The caller receives a void pointer, so the conversion to the spline interface must happen
  // here, where the address can still be adjusted.
  if (classId == &ClassID) return static_cast<IVantorVectorSpline*>(this);
  return IVantorVectorImp::CastTo(classId);
}

int32_t IVantorVectorSplineImp::GetDegree(uint32_t* degree) {
  if (Record() == nullptr) return kFailed;
  if (degree == nullptr) return kInvalidArg;
  *degree = (Record()->splineFlags & kSplineDegreeMask) >> kSplineDegreeShift;
  return kOk;
}

int32_t IVantorVectorSplineImp::SetDegree(uint32_t degree) {
  if (Record() == nullptr) return kFailed;
  if (degree < kSplineMinDegree || degree > kSplineMaxDegree) return kInvalidArg;
  uint8_t& flags = Record()->splineFlags;
  // Replaces the degree bits alone; the closed flag in the same byte stays as it was.
  flags = uint8_t((flags & ~kSplineDegreeMask) | (degree << kSplineDegreeShift));
  SetModified(1);
  return kOk;
}

int32_t IVantorVectorSplineImp::IsClosed() {
  if (Record() == nullptr) return kFailed;
  return (Record()->splineFlags & kSplineClosed) != 0 ? kOk : kNo;
}

int32_t IVantorVectorSplineImp::SetIsClosed(int32_t closed) {
  if (Record() == nullptr) return kFailed;
  const bool wanted = closed != 0;
  if (wanted == (IsClosed() == kOk)) return kOk;
  uint8_t& flags = Record()->splineFlags;
  flags = wanted ? uint8_t(flags | kSplineClosed) : uint8_t(flags & ~kSplineClosed);
  SetModified(1);
  return kOk;
}

}  // namespace VantorLib
