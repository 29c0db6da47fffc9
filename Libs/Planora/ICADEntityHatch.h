// The hatch kind's own interface: pattern settings and the boundary, kept as numbered paths of
// vertices (path numbers never decrease along the boundary) and, for an associative hatch, the
// entities the boundary came from. Entities hand their outline to a hatch through it
// (ICADEntity::AddBoundaryToHatch). None of these operations marks the entity modified; each answers a
// Fundal result code.
#pragma once

#include "Fundal/IStdInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class ICADEntity;

class ICADEntityHatch : public virtual Fundal::IStdInterface {
public:
  // -- Settings ------------------------------------------------------------------------------------
  // Back to a non-associative solid fill without boundary (angle 0, scale 1, fill mode 0).
  virtual int32_t Clear() = 0;
  virtual int32_t IsAssociative() = 0;
  virtual int32_t SetIsAssociative(int32_t associative) = 0;
  virtual int32_t IsSolidFill() = 0;
  virtual int32_t SetSolidFill() = 0;
  // The name into `buffer` (64 characters) and/or its length. Both null: kInvalidArg.
  virtual int32_t GetHatchName(char* buffer, uint32_t* length) = 0;
  virtual int32_t SetHatchName(const char* name) = 0;
  virtual int32_t GetHatchAngle(double* angleRad) = 0;
  virtual int32_t SetHatchAngle(double angleRad) = 0;
  virtual int32_t GetHatchScaleFactor(double* factor) = 0;
  virtual int32_t SetHatchScaleFactor(double factor) = 0;
  virtual int32_t GetHatchFillMode(uint32_t* mode) = 0;
  virtual int32_t SetHatchFillMode(uint32_t mode) = 0;

  // -- Boundary vertices ----------------------------------------------------------------------------
  // 0 without vertices, else the last vertex's path + 1. Null: kInvalidArg.
  virtual int32_t GetPathCount(uint32_t* count) = 0;
  virtual int32_t GetPathVertexCount(uint32_t* count) = 0;
  virtual int32_t GetPathVertex(uint32_t index, CADEntityHatchPathVertex* vertex) = 0;
  // Appends a vertex to the last path or a later one (an earlier path: kInvalidArg). `reserved` is
  // not written.
  virtual int32_t AddPathVertex(const CADEntityHatchPathVertex* vertex, uint32_t* reserved) = 0;

  // -- Boundary entities ----------------------------------------------------------------------------
  virtual int32_t GetPathEntityCount(uint32_t* count) = 0;
  // With a reference added for the caller.
  virtual int32_t GetPathEntity(uint32_t index, ICADEntity** entity) = 0;
  // Keeps the entity (without a reference) and has it append its outline as the next path.
  virtual int32_t AddPathEntity(ICADEntity* entity, int32_t reserved, uint32_t* index) = 0;
  virtual int32_t MakeNonAssociative() = 0;
};

} // namespace Planora
