// A polygon: its corners are vertex entities in its sub-entity list, in order; a closed polygon
// joins the last corner to the first.
#pragma once

#include "Dumpex/IEntity.h"

namespace Dumpex {

class IEntityPolygon : public virtual IEntity {
public:
  // Appends a new vertex at `point` with the polygon's present colour, line type and line width
  // (later changes of the polygon do not reach it). kInvalidArg for null; else AddNewEntity's code.
  virtual int32_t AddVertexPt(const Fundal::T_POINT3D* point) = 0;
  // The number of sub-entities. kInvalidArg for a null out.
  virtual int32_t GetVertexCount(uint32_t* out) = 0;
  // The point of the vertex at `index` (from 0). kInvalidArg for a null out; an index not below the
  // count answers kInvalidArg, and a sub-entity that is not a vertex kFailed, both with *out cleared
  // to the origin.
  virtual int32_t GetVertexPt(uint32_t index, Fundal::T_POINT3D* out) = 0;
  // Moves the vertex at `index`; codes as GetVertexPt, nothing changed on failure.
  virtual int32_t SetVertexPt(uint32_t index, const Fundal::T_POINT3D* point) = 0;
  // kOk when closed, kNo when open.
  virtual int32_t IsClosed() = 0;
  // Closed for a non-zero argument, open for 0. kOk.
  virtual int32_t MakeClosed(int32_t closed) = 0;
};

} // namespace Dumpex
