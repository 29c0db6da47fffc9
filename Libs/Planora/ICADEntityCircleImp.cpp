/*
 * Answers handle, box, hatch, stretch and offset requests for a circle held as a centre and a rim
 * point. No radius is stored, so RadiusOf measures it for the handle positions, the box and the
 * offset by distance. Edits write the two points, either through SetPoint and ApplyDelta or inside
 * a function handed to EditKind, which also receives the result of the null checks. That function
 * returns true when it has changed the circle and false when it has left it alone.
 */
#include "Planora/ICADEntityCircleImp.h"

#include "Planora/CADPointFamily.h"
#include "Trigal/TrxVect2D.h"

#include <cmath>

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT2D;

const char* const ICADEntityCircleImp::ClassID = "ICADEntityCircleImp";

namespace {

constexpr uint32_t kCircleHandles = 5;
constexpr uint32_t kFirstQuadrantHandleType = 10; // below, left, above, right: 10 to 13

double RadiusOf(const CADEntityData_Circle& circle) {
  return std::sqrt((circle.RadiusPt.x - circle.Center.x) * (circle.RadiusPt.x - circle.Center.x) +
                   (circle.RadiusPt.y - circle.Center.y) * (circle.RadiusPt.y - circle.Center.y));
}

// Handle 0 at the centre, 1 to 4 at the quadrant points.
T_POINT2D HandlePosition(const CADEntityData_Circle& circle, uint32_t index) {
  const double r = RadiusOf(circle);
  const T_POINT2D& c = circle.Center;
  switch (index) {
  case 1: return {c.x, c.y - r};
  case 2: return {c.x - r, c.y};
  case 3: return {c.x, c.y + r};
  case 4: return {c.x + r, c.y};
  // Serves index 0 and also an index past 4, so GetHandleInfo can ask for a position before
  // BeginHandleInfo has seen the index.
  default: return c;
  }
}

} // namespace

ICADEntityCircleImp::ICADEntityCircleImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADPointKindImp(drawing, record) {}

void* ICADEntityCircleImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityCircle*>(this);
  return ICADEntityImp::CastTo(classId);
}

// -- Handles -------------------------------------------------------------------------------------

int32_t ICADEntityCircleImp::GetNumHandles(uint32_t* count) { return CountOut(count, kCircleHandles); }

int32_t ICADEntityCircleImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Circle* circle = nullptr;
  if (const int32_t answer = KindRecord(circle); answer != kOk) return answer;
  const uint32_t type = index == 0 ? kCADHandleCentre : kFirstQuadrantHandleType + index - 1;
  return BeginHandleInfo(index, kCircleHandles, type, HandlePosition(*circle, index), info);
}

int32_t ICADEntityCircleImp::HandleMoved(const CADEntityHandleInfo* info) {
  if (!IsHandleInfo(info)) return kInvalidArg;
  if (info->index >= kCircleHandles) return kInvalidArg;
  // Point 1 is RadiusPt, whichever quadrant handle was dragged. Dragging handle 3 of a circle at
  // (0, 0) from (0, 5) to (3, 4) keeps the radius at 5, so the handle is reported at (0, 5) again.
  if (info->index != 0) return SetPoint(1, &info->position);
  T_POINT2D centre{};
  if (const int32_t answer = GetPoint(0, &centre); answer != kOk) return answer;
  // The centre is moved by a difference so that ApplyDelta carries RadiusPt along and the radius
  // stays. Setting point 0 alone would change the radius.
  const T_POINT2D delta{info->position.x - centre.x, info->position.y - centre.y};
  return ApplyDelta(&delta);
}

// -- Points, box and hatch boundary --------------------------------------------------------------

int32_t ICADEntityCircleImp::CalcBBox() {
  CADEntityData_Circle* circle = nullptr;
  if (const int32_t answer = KindRecord(circle); answer != kOk) return answer;
  const double r = RadiusOf(*circle);
  const T_POINT2D& c = circle->Center;
  const double z = circle->Hdr.Z;
  return SetBoxOf({{c.x - r, c.y - r, z}, {c.x + r, c.y + r, z + circle->Hdr.ZElevation}});
}

int32_t ICADEntityCircleImp::AddBoundaryToHatch(ICADEntityHatch* hatch) {
  if (hatch == nullptr) return kInvalidArg;
  CADEntityData_Circle* circle = nullptr;
  if (const int32_t answer = KindRecord(circle); answer != kOk) return answer;
  // The order matters: the hatch takes circle vertices in pairs, the centre at an even offset in
  // the shape and the rim at an odd one.
  return AddPathToHatch(hatch, kCADPathCircleCentre, {&circle->Center, &circle->RadiusPt});
}

// -- Stretch and offset --------------------------------------------------------------------------

int32_t ICADEntityCircleImp::ApplyStretch(const T_POINT2D* corner1, const T_POINT2D* corner2,
                                          const T_POINT2D* delta) {
  return EditKind<CADEntityData_Circle>(corner1 != nullptr && corner2 != nullptr && delta != nullptr,
                                        [&](CADEntityData_Circle& circle) {
                                          // Both points are tested before either is moved, so a
                                          // window that holds just one of them cannot change the
                                          // radius.
                                          for (const T_POINT2D* p : CirclePoints(circle))
                                            if (!Trigal::T_LINE2D::CheckPtInRect(*corner1, *corner2, *p))
                                              return false;
                                          MovePoints(CirclePoints(circle), *delta);
                                          return true;
                                        });
}

int32_t ICADEntityCircleImp::ApplyOffset(const T_POINT2D* p, const T_POINT2D* q, int32_t byDistance) {
  return EditKind<CADEntityData_Circle>(p != nullptr && q != nullptr, [&](CADEntityData_Circle& circle) {
    if (byDistance == 0) {
      circle.RadiusPt = *p;
      return true;
    }
    // The radius has to be measured before RadiusPt is overwritten. With centre (0, 0), r = 5 and
    // q at distance 3, p.x = 2 gives RadiusPt (3, 0), while p.x = 7 gives (-2, 0) and so a radius
    // of 2.
    const double r = RadiusOf(circle);
    const double toSide = std::hypot(q->x - circle.Center.x, q->y - circle.Center.y);
    const double sign = toSide >= r ? 1.0 : -1.0;
    circle.RadiusPt = {circle.Center.x + r + sign * p->x, circle.Center.y};
    return true;
  });
}

} // namespace Planora
