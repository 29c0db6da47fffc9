/*
 * Answers HatchFigure by tracing the figure's points and sending the draw procedure one record
 * that is rewritten between calls: begin, then the edges, then end. SendEdges supplies the edges,
 * and its result code sets the end record's state and goes back to the caller. HatchFigure and
 * ProxySelectHelper each leave a shallow copy of the caller's record in the object, so the
 * pointers in it are good only while the caller's data lives. The other registry operations change
 * no state and write nothing through their arguments.
 */
#include "Stripel/testing/TFakeHatchRegistry.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"

namespace Stripel {

using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;

// CastTo compares the address of this variable, not its text, so an equal string elsewhere does
// not match.
const char* const TFakeHatchRegistry::ClassID = "TFakeHatchRegistry";

namespace {

// Sends every boundary edge of the figure: each point to the next one of its path, the path's last
// point back to its first.
int32_t SendEdges(HatchFigureParms& p, HatchFigDrawProcParms& record) {
  // The array wins when both sources are set. HatchFigure has already refused a record with
  // neither, so pointProc is not null here.
  auto pointAt = [&p](uint32_t i, HatchFigurePt* pt) {
    if (p.points == nullptr) return p.pointProc(i, pt, p.pointUser);
    *pt = p.points[i];
    return kOk;
  };
  HatchFigurePt first{};
  HatchFigurePt current{};
  for (uint32_t i = 0; i < p.pointCount; ++i) {
    if (int32_t rc = pointAt(i, &current); rc != kOk) return rc;
    // A new path number starts a new ring, so the points of one path must stand together. With
    // paths 0,0,0,1,1,1 the start moves to point 3 at i = 3.
    if (i == 0 || current.path != first.path) first = current;
    // The start of the path is the default target, which closes the ring after its last point:
    // three points give edges 0-1, 1-2 and 2-0.
    HatchFigurePt next = first;
    if (i + 1 < p.pointCount) {
      // The procedure is asked for inner points twice, in the order 0, 1, 1, 2, 2 and so on. A
      // failure at index 3 comes after edges 0-1 and 1-2 were sent.
      if (int32_t rc = pointAt(i + 1, &next); rc != kOk) return rc;
      if (next.path != current.path) next = first;
    }
    record.kind = kHatchDrawSegment;
    record.p1 = {current.x, current.y};
    record.p2 = {next.x, next.y};
    ++p.segmentCount;
    p.drawProc(&record);
  }
  return kOk;
}

} // namespace

// The cast to IHatchRegistry comes before the conversion to void*, because the bases may lie at
// different addresses and the caller casts back to that interface.
void* TFakeHatchRegistry::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IHatchRegistry*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t TFakeHatchRegistry::HatchFigure(HatchFigureParms* parms) {
  // The size test stands first so that the later fields are read only from a record long enough to
  // hold them. A refused call is not counted and leaves the last record alone.
  if (Fundal::DSStructSize(parms) < sizeof(HatchFigureParms) || parms->drawProc == nullptr ||
      (parms->points == nullptr && parms->pointProc == nullptr)) {
    return kInvalidArg;
  }
  ++calls_;
  parms->flags = 0;
  parms->segmentCount = 0;
  HatchFigDrawProcParms record{};
  record.size = sizeof record;
  record.user = parms->drawUser;
  record.defId = parms->defId;
  record.kind = kHatchDrawBegin;
  parms->drawProc(&record);
  const int32_t rc = SendEdges(*parms, record);
  // Clears the last edge's ends, which would otherwise travel along in the end record.
  record.p1 = record.p2 = {};
  record.kind = kHatchDrawEnd;
  record.endState = rc != kOk ? kHatchEndFailed : 0;
  parms->drawProc(&record);
  // Copied after drawing, so LastParms shows the cleared flags and the final segment count, not
  // what the caller passed in.
  last_ = *parms;
  return rc;
}

int32_t TFakeHatchRegistry::GetOption(uint32_t, int32_t*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::SetOption(uint32_t, int32_t) { return kNotImplemented; }
int32_t TFakeHatchRegistry::RegisterHatchHandler(IHatchHandler*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::UnregisterHatchHandler(IHatchHandler*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::UnregisterAllHatchHandlers() { return kNotImplemented; }
int32_t TFakeHatchRegistry::GetHatchHandlerCount(uint32_t*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::GetHatchHandlerGUIDByIndex(uint32_t, Fundal::GUID*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::GetHatchHandlerIndexByGUID(const Fundal::GUID*, uint32_t*) {
  return kNotImplemented;
}
int32_t TFakeHatchRegistry::GetHatchHandlerByIndex(uint32_t, IHatchHandler**) { return kNotImplemented; }
int32_t TFakeHatchRegistry::GetHatchHandlerByGUID(const Fundal::GUID*, IHatchHandler**) {
  return kNotImplemented;
}
int32_t TFakeHatchRegistry::EnumHatchHandlers(HatchHandlerEnumProc, void*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::AllocHatchDef(uint32_t, HatchDefinitionHdr**) { return kNotImplemented; }
int32_t TFakeHatchRegistry::FreeHatchDef(HatchDefinitionHdr*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::ReallocHatchDef(uint32_t, HatchDefinitionHdr**, int32_t) {
  return kNotImplemented;
}
int32_t TFakeHatchRegistry::AddHatchDef(IHatchHandler*, HatchDefinitionHdr*, HatchID_Dummy**) {
  return kNotImplemented;
}
int32_t TFakeHatchRegistry::RemoveHatchDef(IHatchHandler*, HatchDefinitionHdr*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::RemoveHatchDefByID(HatchID_Dummy*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::RemoveHatchDefsByHandler(IHatchHandler*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::ClearAllHatchDefs() { return kNotImplemented; }
int32_t TFakeHatchRegistry::EnumAllHatchDefs(HatchDefEnumProc, void*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::EnumHatchDefsByHandler(IHatchHandler*, HatchDefEnumProc, void*) {
  return kNotImplemented;
}
int32_t TFakeHatchRegistry::EnumHatchDefsByCategory(uint32_t, HatchDefEnumProc, void*) {
  return kNotImplemented;
}
int32_t TFakeHatchRegistry::GetHatchDefIDByIndex(uint32_t, HatchID_Dummy**) { return kNotImplemented; }
int32_t TFakeHatchRegistry::GetHatchDefIndexByID(HatchID_Dummy*, uint32_t*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::GetHatchDefByName(const char*, HatchDefinitionHdr**, HatchID_Dummy**) {
  return kNotImplemented;
}
int32_t TFakeHatchRegistry::GetHatchDefByID(HatchID_Dummy*, HatchDefinitionHdr**) { return kNotImplemented; }
int32_t TFakeHatchRegistry::GetHatchHandlerByHatchDefID(HatchID_Dummy*, IHatchHandler**) {
  return kNotImplemented;
}
int32_t TFakeHatchRegistry::CalcGeomInfoOfHatch(CalcGeomInfoOfHatchParms*) { return kNotImplemented; }
int32_t TFakeHatchRegistry::ProxySelectHelper(HatchFigureParms* parms, double tolerance,
                                              const Fundal::T_POINT2D* point) {
  if (parms == nullptr || point == nullptr) return kInvalidArg;
  ++proxyCalls_;
  // Replaces the whole record, so points pulled by an earlier call are dropped.
  proxy_ = TProxyCall{*parms, tolerance, *point, {}, kOk, GetRefCount()};
  // Without a point procedure nothing is pulled, and the kept points stay empty even if the record
  // has an array.
  for (uint32_t i = 0; i < parms->pointCount && parms->pointProc != nullptr; ++i) {
    HatchFigurePt p{};
    proxy_.pullAnswer = parms->pointProc(i, &p, parms->pointUser);
    // The failing point is not kept: a failure at index 2 leaves two points and the code.
    if (proxy_.pullAnswer != kOk) break;
    proxy_.points.push_back(p);
  }
  return proxyAnswer;
}
int32_t TFakeHatchRegistry::HatchFigureToDXF(const HatchFigureParms*, const char*) { return kNotImplemented; }

} // namespace Stripel
