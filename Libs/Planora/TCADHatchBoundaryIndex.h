// Which hatches name a record as a boundary: per boundary id, the hatch records whose boundary list
// holds it, once per entry. Deleting a record then visits only the hatches that name it; a walk over
// the drawing for every deleted boundary made deleting n hatched parcels quadratic.
#pragma once

#include "Planora/CADEntityData.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Planora {

class TCADHatchBoundaryIndex {
public:
  using Hatches = std::vector<CADEntityData_Hatch*>;

  // One more entry of `boundaryId` in the hatch's list. kOutOfMemory leaves the index unchanged.
  int32_t Add(const void* boundaryId, CADEntityData_Hatch* hatch);
  // One entry fewer; an entry the index does not hold is ignored.
  void Drop(const void* boundaryId, const CADEntityData_Hatch* hatch);
  // Forgets the boundary and answers the hatches that named it (a hatch once per entry). No allocation.
  Hatches Take(const void* boundaryId);
  void Clear() { hatches_.clear(); }

private:
  std::unordered_map<const void*, Hatches> hatches_;
};

} // namespace Planora
