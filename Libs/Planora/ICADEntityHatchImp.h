// The hatch (kind 11): pattern settings and a boundary of numbered paths (CADHatchPath.h tells how the
// vertices make polygons and circles). One handle per stored vertex, without neighbours; dragging a
// circle's centre moves its rim point along, dragging the rim changes the radius. The box spans every
// polygon vertex and every circle's square, from Z to Z + ZElevation whatever the Z flags say.
//
// Boundary entities are kept by their RuntimeID, never by object pointer: an id resolves through the
// drawing's GetEntityByID only while its record lives, and the drawing drops a deleted record's id from
// every hatch that keeps it (it counts the hatch references of each id). Neither the hatch operations nor
// a dragged handle mark the entity modified; the transformations do.
#pragma once

#include "Planora/ICADEntityHatch.h"
#include "Planora/ICADEntityImp.h"

namespace Planora {

class ICADEntityHatchImp : public ICADEntityHatch, public virtual ICADEntityImp {
public:
  // Answers the ICADEntityHatch interface.
  static const char* const ClassID;

  ICADEntityHatchImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
  int32_t CalcBBox() override;
  // Centre and rim points move as any two points (a stretch may move one of them).
  int32_t ApplyDelta(const Fundal::T_POINT2D* delta) override;
  int32_t ApplyScaling(const Fundal::T_POINT2D* base, const Fundal::T_POINT2D* factors) override;
  int32_t ApplyRotation(const Fundal::T_POINT2D* centre, double angleRad) override;
  int32_t ApplyMirror(const Fundal::T_POINT2D* axis) override;
  int32_t ApplyStretch(const Fundal::T_POINT2D* corner1, const Fundal::T_POINT2D* corner2,
                       const Fundal::T_POINT2D* delta) override;

  int32_t Clear() override;
  int32_t IsAssociative() override;
  int32_t SetIsAssociative(int32_t associative) override;
  int32_t IsSolidFill() override;
  int32_t SetSolidFill() override;
  int32_t GetHatchName(char* buffer, uint32_t* length) override;
  int32_t SetHatchName(const char* name) override;
  int32_t GetHatchAngle(double* angleRad) override;
  // Non-finite: kInvalidArg.
  int32_t SetHatchAngle(double angleRad) override;
  int32_t GetHatchScaleFactor(double* factor) override;
  int32_t SetHatchScaleFactor(double factor) override;
  int32_t GetHatchFillMode(uint32_t* mode) override;
  int32_t SetHatchFillMode(uint32_t mode) override;
  int32_t GetPathCount(uint32_t* count) override;
  int32_t GetPathVertexCount(uint32_t* count) override;
  int32_t GetPathVertex(uint32_t index, CADEntityHatchPathVertex* vertex) override;
  // Path 0xFFFFFFFF: kInvalidArg (the path count would wrap to 0).
  int32_t AddPathVertex(const CADEntityHatchPathVertex* vertex, uint32_t* reserved) override;
  int32_t GetPathEntityCount(uint32_t* count) override;
  // Resolves the kept id through the drawing (kFailed without one).
  int32_t GetPathEntity(uint32_t index, ICADEntity** entity) override;
  // An entity without RuntimeID or of another drawing: kInvalidArg. A failure after the id went into the
  // list takes it out again; vertices the entity added stay.
  int32_t AddPathEntity(ICADEntity* entity, int32_t reserved, uint32_t* index) override;
  int32_t MakeNonAssociative() override;

  // The index of the first vertex of the shape the vertex of `index` belongs to. Null out: kInvalidArg;
  // an index past the last vertex: kInvalidArg with *first = 0xFFFFFFFF.
  int32_t FindShapeFirstPt(uint32_t index, uint32_t* first);

private:
  // The record with both lists: kFailed without them, kInvalidArg for a short record.
  int32_t HatchRecord(CADEntityData_Hatch*& hatch) const;
  // One plain field of the record: read into `out` (null: kInvalidArg), or written.
  template <class T>
  int32_t GetField(T CADEntityData_Hatch::*field, T* out) const;
  template <class T>
  int32_t SetField(T CADEntityData_Hatch::*field, T value);
  // Runs `op` on every stored point; the change sequence follows when `op` says something moved.
  template <class Op>
  int32_t TransformPoints(bool argumentsGiven, Op&& op);
};

} // namespace Planora
