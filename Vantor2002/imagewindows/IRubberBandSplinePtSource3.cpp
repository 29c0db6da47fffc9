/*
 * Presents the clicked vertices of a spline band and the pointer position as one indexed series.
 * GetCount and GetPoint both size the list through ListCount on each call, so a count taken
 * earlier goes stale once the list grows.
 */
#include "imagewindows/IRubberBandSplinePtSource3.h"

#include "Contara/IPtrList.h"
#include "Fundal/ResultCodes.h"
#include "Penvale/CADToolRecords.h"

namespace Vantor {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT3D;

const char* const IRubberBandSplinePtSource3::ClassID = "IRubberBandSplinePtSource3";

IRubberBandSplinePtSource3::IRubberBandSplinePtSource3(const Penvale::ToolDrawSpline* request) : request_(request) {}

void* IRubberBandSplinePtSource3::CastTo(Fundal::ClassIdRef classId) {
  // The cast fixes which base address goes into the void pointer; with several bases it can differ
  // from this, and a caller casts it back to IGfxPtSource3.
  if (classId == &ClassID) return static_cast<Pictal::IGfxPtSource3*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t IRubberBandSplinePtSource3::GetFlag(uint32_t) { return kNo; }
int32_t IRubberBandSplinePtSource3::SetFlag(uint32_t, int32_t) { return kNotImplemented; }
int32_t IRubberBandSplinePtSource3::GetFlags(uint32_t*) { return kNotImplemented; }
int32_t IRubberBandSplinePtSource3::SetFlags(uint32_t) { return kNotImplemented; }

int32_t IRubberBandSplinePtSource3::ListCount(uint32_t* count) const {
  *count = 0;
  // The zero set above stands when there is no list, so GetPoint then never reaches the null
  // pointer.
  return request_->vertices != nullptr ? request_->vertices->GetCount(count) : kOk;
}

int32_t IRubberBandSplinePtSource3::GetCount(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  if (const int32_t answer = ListCount(count); answer != kOk) return answer;
  ++*count;
  return kOk;
}

int32_t IRubberBandSplinePtSource3::GetPoint(uint32_t index, T_POINT3D* point) {
  if (point == nullptr) return kInvalidArg;
  uint32_t listed = 0;
  if (const int32_t answer = ListCount(&listed); answer != kOk) return answer;
  const Gestra::ToolEventCoords* at = &request_->p2;
  // With three vertices listed, indexes 0 to 2 read the list and 3, the last that GetCount allows,
  // keeps p2.
  if (index < listed) {
    void* vertex = nullptr;
    if (const int32_t answer = request_->vertices->GetData(index, &vertex); answer != kOk) return answer;
    if (vertex == nullptr) return kFailed;
    at = static_cast<const Gestra::ToolEventCoords*>(vertex);
  }
  *point = {at->logic.x, at->logic.y, 0.0};
  return kOk;
}

int32_t IRubberBandSplinePtSource3::GetBoundingBox(T_POINT3D*, T_POINT3D*) { return kNotImplemented; }

} // namespace Vantor
