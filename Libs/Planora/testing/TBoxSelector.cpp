/*
 * Judges an entity by its header box against a pick point or a window; the derived class changes
 * only which interface ids CastTo answers.
 */
#include "Planora/testing/TBoxSelector.h"

#include "Fundal/ResultCodes.h"

#include <algorithm>

namespace Planora::Testing {

int32_t TBoxSelector::SelectEntity(CADEntityDataHdr* record, CADSelectParams* params) {
  // Counted before the null check, so refused calls count too.
  ++calls;
  if (record == nullptr || params == nullptr) return Fundal::kInvalidArg;
  const Trigal::T_BBOX3D& box = record->BBox;
  bool hit = false;
  if (params->Window == 0) {
    const double t = params->Tolerance;
    hit = box.min.x - t <= params->Pt1.x && params->Pt1.x <= box.max.x + t &&
          box.min.y - t <= params->Pt1.y && params->Pt1.y <= box.max.y + t;
  } else {
    // Sorted corners allow a window given in either direction: Pt1 (5,5), Pt2 (0,0) spans 0 to 5.
    const double xMin = std::min(params->Pt1.x, params->Pt2.x), xMax = std::max(params->Pt1.x, params->Pt2.x);
    const double yMin = std::min(params->Pt1.y, params->Pt2.y), yMax = std::max(params->Pt1.y, params->Pt2.y);
    hit = xMin <= box.min.x && box.max.x <= xMax && yMin <= box.min.y && box.max.y <= yMax;
  }
  return hit ? Fundal::kOk : Fundal::kNo;
}

void* TRecordBoxSelector::CastTo(Fundal::ClassIdRef classId) {
  // Cast before becoming void*, so the address is that of the ICADEntitySelector part.
  if (classId == &ReadsRecordsOnlyID) return static_cast<ICADEntitySelector*>(this);
  return TBoxSelector::CastTo(classId);
}

} // namespace Planora::Testing
