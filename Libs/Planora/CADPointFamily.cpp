/*
 * Applies one point operation to the points a record stores, writing through the pointers it is
 * given, and builds hatch paths vertex by vertex. The functions over a span each set up their
 * operation once and hand it to ForEachPoint. Nothing here updates a record's box or marks it
 * modified; that is left to the caller.
 */
#include "Planora/CADPointFamily.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntityHatch.h"
#include "Planora/ICADEntityImp.h"
#include "Toolra/Angles.h"
#include "Trigal/TrxVect2D.h"

#include <cmath>

namespace Planora {

using Fundal::T_POINT2D;

TRotatePoint::TRotatePoint(const T_POINT2D& centre, double angleRad) : centre_(centre) {
  const Toolra::TCosSin cs = Toolra::CosSinOf(angleRad);
  cos_ = cs.cos;
  sin_ = cs.sin;
}

void TMirrorPoint::operator()(T_POINT2D& p) const { ICADEntityImp::DoMirrorPt(axis[0], axis[1], p); }

void TStretchPoint::operator()(T_POINT2D& p) {
  // The window is tested against the point's position before the move, so each call must see a
  // point not yet stretched.
  if (!Trigal::T_LINE2D::CheckPtInRect(corner1, corner2, p)) return;
  p.x += delta.x;
  p.y += delta.y;
  ++moved;
}

namespace {
template <class Op>
void ForEachPoint(TStoredPoints points, Op&& op) {
  // A pointer listed twice has its point changed twice.
  for (T_POINT2D* p : points) op(*p);
}
} // namespace

void MovePoints(TStoredPoints points, const T_POINT2D& delta) { ForEachPoint(points, TMovePoint{delta}); }

void ScalePoints(TStoredPoints points, const T_POINT2D& base, const T_POINT2D& factor) {
  ForEachPoint(points, TScalePoint{base, factor});
}

void RotatePoints(TStoredPoints points, const T_POINT2D& centre, double angleRad) {
  ForEachPoint(points, TRotatePoint(centre, angleRad));
}

void MirrorPoints(TStoredPoints points, const T_POINT2D* axis) { ForEachPoint(points, TMirrorPoint{axis}); }

uint32_t StretchPoints(TStoredPoints points, const T_POINT2D& corner1, const T_POINT2D& corner2,
                       const T_POINT2D& delta) {
  TStretchPoint stretch{corner1, corner2, delta};
  // Passed as an lvalue, so ForEachPoint works on this very object and the count in `moved`
  // survives the walk.
  ForEachPoint(points, stretch);
  return stretch.moved;
}

int32_t AddHatchPathVertex(ICADEntityHatch* hatch, uint16_t kind, uint32_t path, const T_POINT2D& point) {
  const CADEntityHatchPathVertex vertex{sizeof(CADEntityHatchPathVertex), kind, 0, path, point};
  return hatch->AddPathVertex(&vertex, nullptr);
}

int32_t AddPathToHatch(ICADEntityHatch* hatch, uint16_t kind,
                       std::initializer_list<const T_POINT2D*> points) {
  uint32_t path = 0;
  // The present count serves as the new path's number: with 2 paths (0 and 1), the points go to
  // path 2. It is read once, before the loop, so that all of them share it.
  if (const int32_t answer = hatch->GetPathCount(&path); answer != Fundal::kOk) return answer;
  for (const T_POINT2D* p : points)
    if (const int32_t answer = AddHatchPathVertex(hatch, kind, path, *p); answer != Fundal::kOk)
      return answer;
  return Fundal::kOk;
}

} // namespace Planora
