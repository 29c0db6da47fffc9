/*
 * Answers handle, box, hatch and offset requests for an arc that is known by three points.
 * Operations that read the record fetch it through KindRecord and pass its failure code on
 * unchanged. The points come through ArcPoints, which hands out pointers into the record, so a
 * write through them edits the entity itself. CalcBBox and ApplyOffset build a temporary circle
 * and must test its Valid flag before they use its centre or radius. A dragged handle ends in
 * SetPoint, an offset in Changed.
 */
#include "Planora/ICADEntityArcImp.h"

#include "Trigal/TrxCircle2D.h"

#include <cmath>

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT2D;

const char* const ICADEntityArcImp::ClassID = "ICADEntityArcImp";

namespace {

constexpr uint32_t kArcHandles = 3;
constexpr uint32_t kFirstArcHandleType = 7; // P1, P2 and P3 have the types 7, 8 and 9

T_POINT2D& ArcPoint(CADEntityData_Arc& arc, uint32_t index) { return *ArcPoints(arc)[index]; }

double DistanceOf(const T_POINT2D& a, const T_POINT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

ICADEntityArcImp::ICADEntityArcImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADPointKindImp(drawing, record) {}

void* ICADEntityArcImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityArc*>(this);
  return ICADEntityImp::CastTo(classId);
}

// -- Handles -------------------------------------------------------------------------------------

int32_t ICADEntityArcImp::GetNumHandles(uint32_t* count) { return CountOut(count, kArcHandles); }

int32_t ICADEntityArcImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Arc* arc = nullptr;
  if (const int32_t answer = KindRecord(arc); answer != kOk) return answer;
  // The position is worked out before BeginHandleInfo gets the index and the count, so an index of
  // 3 or more must be kept from the three-element array here; it gets a zero point instead.
  const T_POINT2D at = index < kArcHandles ? ArcPoint(*arc, index) : T_POINT2D{};
  if (const int32_t answer = BeginHandleInfo(index, kArcHandles, kFirstArcHandleType + index, at, info);
      answer != kOk)
    return answer;
  // The neighbours are the next two points in cyclic order: handle 1 gets 2 first and then (1 + 2)
  // % 3 = 0.
  const uint32_t first = (index + 1) % kArcHandles, second = (index + 2) % kArcHandles;
  SetFirstNeighbour(*info, first, ArcPoint(*arc, first), kFirstArcHandleType + first);
  SetSecondNeighbour(*info, second, ArcPoint(*arc, second), kFirstArcHandleType + second);
  return kOk;
}

int32_t ICADEntityArcImp::HandleMoved(const CADEntityHandleInfo* info) {
  if (!IsHandleInfo(info)) return kInvalidArg;
  return SetPoint(info->index, &info->position);
}

// -- Points, box and hatch boundary --------------------------------------------------------------

int32_t ICADEntityArcImp::CalcBBox() {
  CADEntityData_Arc* arc = nullptr;
  if (const int32_t answer = KindRecord(arc); answer != kOk) return answer;
  const Trigal::T_CIRCLE2D circle(arc->P1, arc->P2, arc->P3);
  if (!circle.Valid) return kOk;
  const double r = static_cast<double>(circle.R);
  const T_POINT2D& c = circle.Center;
  return SetBoxOf({{c.x - r, c.y - r, 0.0}, {c.x + r, c.y + r, 0.0}});
}

int32_t ICADEntityArcImp::AddBoundaryToHatch(ICADEntityHatch* hatch) {
  return hatch == nullptr ? kInvalidArg : kNo;
}

// -- Offset --------------------------------------------------------------------------------------

int32_t ICADEntityArcImp::ApplyOffset(const T_POINT2D* p, const T_POINT2D* q, int32_t byDistance) {
  CADEntityData_Arc* arc = nullptr;
  if (p == nullptr || q == nullptr) return kInvalidArg;
  if (const int32_t answer = KindRecord(arc); answer != kOk) return answer;
  const Trigal::T_CIRCLE2D circle(arc->P1, arc->P2, arc->P3);
  if (circle.Valid) {
    const T_POINT2D& c = circle.Center;
    const double r = static_cast<double>(circle.R);
    double newR = 0.0;
    if (byDistance == 0)
      newR = DistanceOf(*p, c);
    else
      newR = r > DistanceOf(*q, c) ? r - p->x : r + p->x;
    // Centre and radius were taken before the loop, so moving P1 does not shift the circle that P2
    // and P3 are scaled about. With centre (0, 0), r = 5, p.x = 2 and q at distance 10, newR is 7
    // and the point (3, 4) goes to (4.2, 5.6).
    for (T_POINT2D* point : ArcPoints(*arc)) {
      point->x = c.x + (point->x - c.x) * newR / r;
      point->y = c.y + (point->y - c.y) * newR / r;
    }
  }
  return Changed();
}

} // namespace Planora
