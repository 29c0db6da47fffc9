/*
 * Keeps a hash map from boundary id to an unordered list of hatches; an id stays in the map only
 * while its list holds at least one entry.
 */
#include "Planora/TCADHatchBoundaryIndex.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"

#include <algorithm>

namespace Planora {

int32_t TCADHatchBoundaryIndex::Add(const void* boundaryId, CADEntityData_Hatch* hatch) {
  return Fundal::AnswerOnOutOfMemory(Fundal::kOutOfMemory, [&] {
    if (Fundal::AllocationShouldFail()) return Fundal::kOutOfMemory;
    Hatches& hatches = hatches_[boundaryId];
    try {
      hatches.push_back(hatch);
    } catch (...) {
      // hatches_[boundaryId] may just have created this list; if push_back then throws, the empty
      // list must go again.
      if (hatches.empty()) hatches_.erase(boundaryId);
      throw;
    }
    return Fundal::kOk;
  });
}

void TCADHatchBoundaryIndex::Drop(const void* boundaryId, const CADEntityData_Hatch* hatch) {
  const auto found = hatches_.find(boundaryId);
  if (found == hatches_.end()) return;
  Hatches& hatches = found->second;
  const auto entry = std::find(hatches.begin(), hatches.end(), hatch);
  if (entry == hatches.end()) return;
  // Order does not matter: the last entry takes the dropped one's place.
  *entry = hatches.back();
  hatches.pop_back();
  if (hatches.empty()) hatches_.erase(found);
}

TCADHatchBoundaryIndex::Hatches TCADHatchBoundaryIndex::Take(const void* boundaryId) {
  // Extracting unhooks the whole list without copying it; an unknown id yields an empty node,
  // hence an empty list.
  auto node = hatches_.extract(boundaryId);
  return node.empty() ? Hatches{} : std::move(node.mapped());
}

} // namespace Planora
