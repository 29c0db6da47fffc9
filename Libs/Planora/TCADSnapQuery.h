// One validated question of the standard snapper's kind operations (the CADSnapParms their dispatcher
// checked, with the result place cleared): the mode proper and its table entry, the aperture, the cursor,
// the known element the mode works with, and the writing of the result.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Planora/CADSnapRecords.h"

#include <cstdint>

namespace Planora {

class ICADEntitySnapper;

// The Z of a result: the height and the elevation above it.
struct TSnapHeight {
  double z;
  double elevation;
};

class TCADSnapQuery {
public:
  TCADSnapQuery(ICADEntitySnapper& snapper, CADSnapParms& parms);

  uint32_t Mode() const { return mode_; }
  uint32_t EnableIndex() const { return parms_.EnableIndex; }
  CADEntityDataHdr& Record() const { return *parms_.Entity; }
  long double Aperture2() const { return parms_.EnableParms->Aperture2; }
  bool WantsExtensions() const { return (entry_.Flags & kCADSnapWantExtensions) != 0; }
  const Fundal::T_POINT2D& Cursor() const { return parms_.KnownElems->CursorPt; }

  // Looks up the first known element with `key` through the snapper's GetKElent: the one the result's
  // KnownIndex will name. False when the query has none.
  bool FindElement(uint32_t key);
  // The found element's point (the reference point) and partner list.
  const Fundal::T_POINT2D& ElementPoint() const { return element_->Value.Point; }
  Contara::IPtrList* ElementPartners() const { return element_->Value.Partners; }

  // The squared distance of p from the cursor.
  double Dist2(const Fundal::T_POINT2D& p) const;
  // Writes the result (mode, point, distance, Z, the element's index, sub-index), replacing any earlier.
  void Hit(const Fundal::T_POINT2D& point, double dist2, TSnapHeight height, int32_t subIndex = 0);
  // The result written (for the intersections' extension fields).
  CADSnapResult& Result() { return *parms_.Result; }
  bool Found() const { return parms_.Result->Mode != 0; }
  // kOk when a result was written, else kNo.
  int32_t Answer() const;

private:
  ICADEntitySnapper& snapper_;
  CADSnapParms& parms_;
  const CADSnapEnableEntry& entry_;
  uint32_t mode_;
  CADSnapKnownElement* element_ = nullptr;
  uint32_t elementIndex_ = kCADSnapNoIndex;
};

} // namespace Planora
