// Triangulates a polygon with holes into an existing TIN: the first polygon is the outer boundary,
// every further one a hole. The holes are joined to the outer boundary one after another through
// connection diagonals into one polygon (the union), which the polygon triangulator then cuts into
// ears. Polygons are pointer lists of point handles of the TIN's point list; at most 256 are held,
// each with a reference.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Contara {
class IPtrList;
}

namespace Trimesa {

class ITINMultiPolyTriangulator : public virtual Fundal::IStdDataInterface {
 public:
  // The held list with a reference added (null when none). kInvalidArg for a null out.
  virtual int32_t GetPoints(ITINPoints** out) = 0;
  // Holds the list (null lets the held one go), a reference added to the new one. kOk.
  virtual int32_t SetPoints(ITINPoints* points) = 0;
  virtual int32_t GetTriangles(ITINTrgList** out) = 0;
  virtual int32_t SetTriangles(ITINTrgList* trgs) = 0;

  // -- Polygons --------------------------------------------------------------------------------
  // Releases every polygon. kOk.
  virtual int32_t ClearPolys() = 0;
  virtual int32_t GetPolyCount(uint32_t* out) = 0;
  // Holds the polygon at the end (a reference added); kOk without writing `index`. With 256 held:
  // kOutOfMemory and *index (optional) 0xFFFFFFFF. kInvalidArg for a null polygon.
  virtual int32_t AddPoly(Contara::IPtrList* polygon, uint32_t* index) = 0;
  // The polygon at `index` with a reference added; kInvalidArg (null) past the count or for a null out.
  virtual int32_t GetPoly(uint32_t index, Contara::IPtrList** out) = 0;
  // Replaces the polygon at `index` (a reference to the new one, the old one released); null deletes
  // the index. kInvalidArg past the count.
  virtual int32_t SetPoly(uint32_t index, Contara::IPtrList* polygon) = 0;
  // Releases the polygon at `index`; the later ones move down. kInvalidArg past the count.
  virtual int32_t DelPoly(uint32_t index) = 0;
  // 0 clockwise, 1 counter-clockwise, 2 undecided, by the majority of the polygon's turns.
  virtual int32_t CheckPolyOrder(Contara::IPtrList* polygon, uint32_t* order) = 0;

  // Joins the holes to the outer polygon (made counter-clockwise; each hole runs clockwise) through
  // connection diagonals and forces the union's ears into the TIN; `ears` (optional) receives their
  // triangles. `flags` is not used. kFailed without lists, without polygons or with a polygon of fewer
  // than 3 vertices; kNo (the TIN unchanged) when a hole cannot be connected; else the triangulator's
  // answer.
  virtual int32_t Execute(uint32_t flags, Contara::IPtrList* ears) = 0;
};

} // namespace Trimesa
