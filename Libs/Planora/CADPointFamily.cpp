#include "Planora/CADPointFamily.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntityHatch.h"
#include "Planora/ICADEntityImp.h"
#include "Trigal/TrxVect2D.h"

#include <cmath>

namespace Planora {

using Fundal::T_POINT2D;

void MovePoints(TStoredPoints points, const T_POINT2D& delta) {
  for (T_POINT2D* p : points) {
    p->x += delta.x;
    p->y += delta.y;
  }
}

void ScalePoints(TStoredPoints points, const T_POINT2D& base, const T_POINT2D& factor) {
  for (T_POINT2D* p : points) {
    p->x = base.x + (p->x - base.x) * factor.x;
    p->y = base.y + (p->y - base.y) * factor.y;
  }
}

void RotatePoints(TStoredPoints points, const T_POINT2D& centre, double angleRad) {
  const double cosA = std::cos(angleRad);
  const double sinA = std::sin(angleRad);
  for (T_POINT2D* p : points) {
    const double dx = p->x - centre.x;
    const double dy = p->y - centre.y;
    p->x = centre.x + dx * cosA - dy * sinA;
    p->y = centre.y + dx * sinA + dy * cosA;
  }
}

void MirrorPoints(TStoredPoints points, const T_POINT2D* axis) {
  for (T_POINT2D* p : points) ICADEntityImp::DoMirrorPt(axis[0], axis[1], *p);
}

uint32_t StretchPoints(TStoredPoints points, const T_POINT2D& corner1, const T_POINT2D& corner2,
                       const T_POINT2D& delta) {
  uint32_t moved = 0;
  for (T_POINT2D* p : points) {
    if (!Trigal::T_LINE2D::CheckPtInRect(corner1, corner2, *p)) continue;
    p->x += delta.x;
    p->y += delta.y;
    ++moved;
  }
  return moved;
}

int32_t AddPathToHatch(ICADEntityHatch* hatch, uint16_t kind,
                       std::initializer_list<const T_POINT2D*> points) {
  uint32_t path = 0;
  if (const int32_t answer = hatch->GetPathCount(&path); answer != Fundal::kOk) return answer;
  for (const T_POINT2D* p : points) {
    const CADEntityHatchPathVertex vertex{sizeof(CADEntityHatchPathVertex), kind, 0, path, *p};
    if (const int32_t answer = hatch->AddPathVertex(&vertex, nullptr); answer != Fundal::kOk) return answer;
  }
  return Fundal::kOk;
}

} // namespace Planora
