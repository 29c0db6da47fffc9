// The polyline (kind 3): an ordered list of 2D vertices, open or closed (kCADFlagClosed), each with an
// optional Z of its own (bit 0 of its flags) that counts while the entity has no entity-wide Z. The
// vertex-list operations are TCADVertexSeqImp's; the polyline adds inserting vertices and joining a line
// or another polyline onto one of its ends.
#pragma once

#include "Planora/ICADEntityPolyline.h"
#include "Planora/TCADVertexSeqImp.h"

namespace Planora {

class ICADEntityPolylineImp : public TCADVertexSeqImp<CADPolylineSeq> {
public:
  // Answers the ICADEntityPolyline interface.
  static const char* const ClassID;

  ICADEntityPolylineImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // A new vertex at `index` (0: first; at or past the count: appended), with z 0 and its own-Z bit set
  // unless the entity has the entity-wide Z. A polyline holding MaxPtCount vertices: kFailed. Marks the
  // entity modified and extends the box by the vertex.
  int32_t InsertPoint(uint32_t index, const Fundal::T_POINT2D* point) override;
  int32_t AddPoint(const Fundal::T_POINT2D* point, uint32_t* index) override;
  // Joins the points of a line or polyline `other` onto the nearer end of this open polyline, so that the
  // nearest pair of ends (first-first, first-last, last-first, last-last, the earlier of equals) become
  // neighbours; an end both share is then present twice. `other` is not changed. kFailed, nothing
  // changed, for a closed polyline, another kind, `other` being this polyline, either without vertices, or
  // when MaxPtCount cannot take all of `other`'s points. `reserved` is not read.
  int32_t UnionWith(ICADEntity* other, uint32_t reserved) override;
};

} // namespace Planora
