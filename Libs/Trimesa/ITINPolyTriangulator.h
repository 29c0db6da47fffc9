// Triangulates one simple polygon, a list of point handles of a TIN's point list, into that TIN: ears
// are cut off the polygon one by one and each is forced into the triangulation (its points inserted,
// diagonals that cut it flipped away, its sides marked as constraint edges). The polygon is closed
// implicitly and never changed: the work is done on a copy.
#pragma once

#include "Fundal/IStdDataInterface.h"
#include "Trimesa/TINRecords.h"

#include <cstdint>

namespace Contara {
class IPtrList;
}

namespace Trimesa {

class ITINPolyTriangulator : public virtual Fundal::IStdDataInterface {
 public:
  // The held object with a reference added (null when none). kInvalidArg for a null out.
  virtual int32_t GetPoints(ITINPoints** out) = 0;
  // Holds the object (null lets the held one go): a reference is added to the new one and the old one
  // released. kOk.
  virtual int32_t SetPoints(ITINPoints* points) = 0;
  virtual int32_t GetTriangles(ITINTrgList** out) = 0;
  virtual int32_t SetTriangles(ITINTrgList* trgs) = 0;
  virtual int32_t GetPoly(Contara::IPtrList** out) = 0;
  virtual int32_t SetPoly(Contara::IPtrList* polygon) = 0;
  // Cuts the polygon into ears and forces each into the TIN; `ears` (optional) receives the handles
  // of the ear triangles that came into being. The polygon is first made clockwise by the majority of
  // its turns. The ear test uses plain double arithmetic (a flat or left turn is refused, as is an ear
  // holding another vertex strictly inside); after the 10,000th round that finds no ear the work ends
  // silently. kFailed without point list, triangle list or polygon; kOk with nothing done for fewer
  // than three vertices; kNo when an ear's point lies outside the TIN; the failures of the lists
  // otherwise (ears forced before a failure stay).
  virtual int32_t Execute(Contara::IPtrList* ears) = 0;
};

} // namespace Trimesa
