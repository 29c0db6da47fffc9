// What the polyline and the spline share over their vertex list (CADVertexSeq.h: CADPolylineSeq,
// CADSplineSeq): the limit and the closed flag of the kind interface, deleting vertices, one handle per
// vertex joined to the previous and the next (wrapping when closed), points by index, the box (each vertex
// from its Z to Z + ZElevation, or at height 0 without Z), the hatch boundary path (the first vertex again
// at its end when closed), the family's transformations on every vertex and the chain offset
// (CADChainOffset.h). A record whose list is missing answers kFailed like a missing record.
#pragma once

#include "Planora/CADVertexSeq.h"
#include "Planora/ICADEntityImp.h"

namespace Planora {

template <class Seq>
class TCADVertexSeqImp : public Seq::KindInterface, public virtual ICADEntityImp {
public:
  // -- The kind interface's shared part --
  int32_t GetMaxPtCount(uint32_t* count) override;
  int32_t SetMaxPtCount(uint32_t count) override;
  int32_t DeletePoints(uint32_t first, uint32_t count) override;
  int32_t CheckClosed() override;
  int32_t SetClosed(int32_t closed) override;

  // -- ICADEntity --
  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  // GetPoint of the handle's index (its failure answered), then SetPoint to the handle's position.
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
  int32_t GetPtCount(uint32_t* count) override;
  int32_t GetPoint(uint32_t index, Fundal::T_POINT2D* point) override;
  int32_t SetPoint(uint32_t index, const Fundal::T_POINT2D* point) override;
  // Final: the transformations take the same box in their own vertex walk.
  int32_t CalcBBox() final;
  // kNo, the hatch unchanged, unless the vertex count lies between 2 and MaxPtCount.
  int32_t AddBoundaryToHatch(ICADEntityHatch* hatch) override;
  int32_t ApplyDelta(const Fundal::T_POINT2D* delta) override;
  int32_t ApplyScaling(const Fundal::T_POINT2D* base, const Fundal::T_POINT2D* factors) override;
  int32_t ApplyRotation(const Fundal::T_POINT2D* centre, double angleRad) override;
  int32_t ApplyMirror(const Fundal::T_POINT2D* axis) override;
  int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                       const Fundal::T_POINT2D* delta) override;
  // Fewer than two vertices (or none with a line between them): kFailed, unchanged.
  int32_t ApplyOffset(const Fundal::T_POINT2D* p, const Fundal::T_POINT2D* q, int32_t byDistance) override;

protected:
  TCADVertexSeqImp(ICADDrawing* drawing, CADEntityDataHdr* record) : ICADEntityImp(drawing, record) {}

  // The kind's record with its list: kFailed without either, kInvalidArg for a short record.
  int32_t SeqRecord(typename Seq::Record*& record) const;
  // The vertex at `index` (kInvalidArg past the last).
  int32_t VertexOf(typename Seq::Record& record, uint32_t index, typename Seq::Vertex*& vertex) const;
  // The vertex count, read with the limit through the kind's own operations (a failure of either is
  // answered); kFailed when the count has reached the limit.
  int32_t CheckRoom(uint32_t& count);
  // A vertex was added: the entity is marked modified and its box extended by the vertex.
  void VertexAdded(typename Seq::Record& record, const typename Seq::Vertex& vertex);

private:
  // Runs `op` on the x and y of every vertex, then the change sequence (as Changed()).
  template <class Op>
  int32_t Transform(bool argumentsGiven, Op&& op);
};

} // namespace Planora
