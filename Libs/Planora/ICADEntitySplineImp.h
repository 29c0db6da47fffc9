// The spline (kind 15): an ordered list of 2D control points, open or closed (kCADFlagClosed), with a
// degree; the curve is computed when needed (CADSplinePoints.h). Control points lie at the header's Z and
// reach up to Z + ZElevation. The control-point operations are TCADVertexSeqImp's; InsertPoint and
// UnionWith are the common entity's (kNotImplemented, kFailed).
#pragma once

#include "Planora/ICADEntitySpline.h"
#include "Planora/TCADVertexSeqImp.h"

namespace Planora {

class ICADEntitySplineImp : public TCADVertexSeqImp<CADSplineSeq> {
public:
  // Answers the ICADEntitySpline interface.
  static const char* const ClassID;

  ICADEntitySplineImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // A spline holding MaxPtCount points: kFailed; a point block that cannot be made: kOutOfMemory. Marks the
  // entity modified and extends the box by the point.
  int32_t AddPoint(const Fundal::T_POINT2D* point, uint32_t* index) override;
  int32_t GetDegree(uint32_t* degree) override;
  // Not marked modified.
  int32_t SetDegree(uint32_t degree) override;
};

} // namespace Planora
