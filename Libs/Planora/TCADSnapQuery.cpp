/*
 * Answers one snap question: FindElement picks the known element, Hit writes the result with that
 * element's index, and Answer turns a written Mode into a result code.
 */
#include "Planora/TCADSnapQuery.h"

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntitySnapper.h"

namespace Planora {

// Both arguments are held by reference, so they must outlive the query.
TCADSnapQuery::TCADSnapQuery(ICADEntitySnapper& snapper, CADSnapParms& parms)
    : snapper_(snapper),
      parms_(parms),
      entry_(parms.EnableParms->Entries[parms.EnableIndex]),
      mode_(entry_.Mode & kCADSnapModeMask) {}

bool TCADSnapQuery::FindElement(uint32_t key) {
  return snapper_.GetKElent(parms_.KnownElems, key, &element_, &elementIndex_) == Fundal::kOk &&
         element_ != nullptr;
}

double TCADSnapQuery::Dist2(const Fundal::T_POINT2D& p) const {
  const double dx = p.x - Cursor().x, dy = p.y - Cursor().y;
  return dx * dx + dy * dy;
}

// Found tests the Mode written here, so a mode_ of 0 would read as no result.
void TCADSnapQuery::Hit(const Fundal::T_POINT2D& point, double dist2, TSnapHeight height, int32_t subIndex) {
  CADSnapResult& result = *parms_.Result;
  result.Mode = mode_;
  result.Pt = point;
  result.Dist2 = dist2;
  result.Z = height.z;
  result.ZElevation = height.elevation;
  result.KnownIndex = elementIndex_;
  result.SubIndex = subIndex;
}

int32_t TCADSnapQuery::Answer() const { return Found() ? Fundal::kOk : Fundal::kNo; }

} // namespace Planora
