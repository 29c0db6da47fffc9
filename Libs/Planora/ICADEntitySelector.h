// The hit test of a drawing: whether one entity is hit by a pick at a point or lies inside a window.
// It answers for one entity at a time and changes nothing; the drawing's Select does the selecting.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Pictal {
class IGfxDrawTarget;
}

namespace Planora {

// One selection query. Distances are plain world distances.
struct CADSelectParams {
  uint32_t size;
  Pictal::IGfxDrawTarget** TextTarget; // measures text boxes; null: texts are never hit
  uint32_t Window;                     // 0: pick at Pt1 within Tolerance; else the window of Pt1 and Pt2
  uint32_t SelectMode;                 // non-zero: hits are selected; zero: unselected
  Fundal::T_POINT2D Pt1;
  Fundal::T_POINT2D Pt2;
  double Tolerance;
  uint32_t KeepSelection; // zero: the selection is emptied first
  uint32_t StopAtFirst;   // non-zero: the walk ends after the first hit
  uint32_t ChangedCount;  // counts the entities whose state changed; never reset by the drawing
  // In: non-zero makes every selectable entity a candidate, zero only those the mode can change. Out
  // (select mode): 1 when an entity that was hit is selected afterwards.
  uint32_t AllCandidates;
};

class ICADEntitySelector : public virtual Fundal::IStdInterface {
public:
  // A selector whose CastTo answers this id with a non-null pointer reads nothing of an entity but its
  // record, so the drawing's select walk makes no entity object for the test (which costs more than
  // the test itself over a large drawing).
  static const char* const ReadsRecordsOnlyID;

  // kOk when the entity is hit, kNo when not.
  virtual int32_t SelectEntity(CADEntityDataHdr* record, CADSelectParams* params) = 0;
};

} // namespace Planora
