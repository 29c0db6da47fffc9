#include "Planora/TCADTwoPointKindImp.h"

#include "Trigal/TrxVect2D.h"

namespace Planora {

using Fundal::T_POINT2D;

T_POINT2D MidpointOf(const T_POINT2D& p1, const T_POINT2D& p2) {
  return {(p1.x + p2.x) * 0.5, (p1.y + p2.y) * 0.5};
}

void AddPairNeighbours(const T_POINT2D& p1, const T_POINT2D& p2, CADEntityHandleInfo& info) {
  if (info.index != 0) ICADEntityImp::SetFirstNeighbour(info, 0, p1, kCADHandleVertex);
  if (info.index != 2) ICADEntityImp::SetSecondNeighbour(info, 2, p2, kCADHandleVertex);
}

int32_t OffsetPointPair(T_POINT2D& p1, T_POINT2D& p2, const T_POINT2D& p, const T_POINT2D& q,
                        int32_t byDistance) {
  Trigal::T_LINE2D line;
  if (!line.From2P(p1, p2)) return Fundal::kFailed;
  long double offset = 0.0L;
  if (byDistance == 0)
    line.PtDistance(p, 3, offset);
  else
    offset = (line.PointPos(q) < 0 ? -1.0L : 1.0L) * p.x;
  // The parallel through M + offset * (a, b): a*x + b*y + c - offset = 0, since (a, b) is a unit vector.
  line.c -= offset;
  line.ProjectPoint(p1, 3);
  line.ProjectPoint(p2, 3);
  return Fundal::kOk;
}

} // namespace Planora
