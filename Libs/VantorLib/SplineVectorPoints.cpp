/*
 * Presents a spline vector's record through the point-source interface that curve code reads. The
 * source holds a reference to the record and copies nothing when made, so a count, point or closed
 * query answers from the record as it stands at that moment. The record, and the vertex list it
 * points to, must therefore outlive the source.
 */
#include "VantorLib/SplineVectorPoints.h"

#include "Contara/IRecList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxPtSource3.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/VantorVectorRecords.h"

namespace VantorLib {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

class TSplineVectorPtSource : public Pictal::IGfxPtSource3, public virtual Fundal::IStdDataInterfaceImp {
 public:
  explicit TSplineVectorPtSource(VS_VANTORVECTOR* record) : record_(*record) {}

  int32_t GetFlag(uint32_t mask) override {
    // The mask is compared whole: kGfxPtClosed combined with another bit answers kNo even for a
    // closed spline.
    return mask == Pictal::kGfxPtClosed && (record_.splineFlags & kSplineClosed) != 0 ? kOk : kNo;
  }
  int32_t SetFlag(uint32_t, int32_t) override { return kNotImplemented; }
  int32_t GetFlags(uint32_t*) override { return kNotImplemented; }
  int32_t SetFlags(uint32_t) override { return kNotImplemented; }
  int32_t GetCount(uint32_t* count) override { return record_.vertices->GetCount(count); }
  int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* point) override {
    if (point == nullptr) return kInvalidArg;
    VS_VANTORVECTORVERTEX vertex;
    // A refused index hands back the list's own code and leaves *point untouched.
    if (const int32_t answer = record_.vertices->CopyData(index, &vertex); answer != kOk) return answer;
    *point = vertex.world;
    return kOk;
  }
  int32_t GetBoundingBox(Fundal::T_POINT3D*, Fundal::T_POINT3D*) override { return kNotImplemented; }

 private:
  VS_VANTORVECTOR& record_;
};

}  // namespace

int32_t AllocSplinePtSrc(VS_VANTORVECTOR* record, Pictal::IGfxPtSource3** source) {
  if (record == nullptr || source == nullptr) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  *source = Toolra::NewNoThrow<TSplineVectorPtSource>(record);
  return *source != nullptr ? kOk : kOutOfMemory;
}

}  // namespace VantorLib
