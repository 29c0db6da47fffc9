// The selection tool's clicks on one drawing: each click takes one figure into the selection (or, to
// unselect, out of it), the first of those it hits in the order of CADPickOrder.h; a click again at the
// place of the last one, whose figure is still selected, gives that figure back and takes the next one
// hit there instead, after the last the first again. So of a short line drawn along a long one the first
// click takes the short one, drawn last, the second the long one.
//
// The drawing keeps its cycle, so that a figure the cycle remembers is forgotten when its record leaves
// the drawing; the records remembered are only compared and selected, never kept alive.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class ICADDrawingImp;
struct CADSelectParams;

class TCADPickCycle {
public:
  explicit TCADPickCycle(ICADDrawingImp& drawing) : drawing_(drawing) {}
  TCADPickCycle(const TCADPickCycle&) = delete;
  TCADPickCycle& operator=(const TCADPickCycle&) = delete;

  // A click at params->Pt1, as ICADDrawingImp::PickOrder reads a pick, with `sameNear` as it takes it.
  // With SelectMode non-zero it selects as the file comment says: "the place of the last one" is within
  // Tolerance of the last click that took a figure. With SelectMode 0 the first selected figure hit
  // leaves the selection. The rest of the selection stays (KeepSelection is not read). ChangedCount
  // counts the figures whose state changed; AllCandidates becomes 1 when the figure taken is selected
  // afterwards, else 0. A null or short record: kInvalidArg; PickOrder's failures, with nothing changed.
  int32_t Click(CADSelectParams* params, double sameNear);

  // Whether the last click took the next figure at the place of the one before.
  bool Cycled() const { return gaveBack_ != nullptr; }
  // Undoes the last click's cycle step: the figure given back is selected again, the one taken leaves
  // the selection (unless it was selected before the click), and the next click at that place takes the
  // one after the figure given back. For a press held to move the selection it was pressed on. kNo when
  // the last click did not cycle.
  int32_t UndoCycle();

  // Called by the drawing for a record that leaves it: a click that took or gave back its figure is
  // forgotten.
  void Forget(const CADEntityDataHdr* record);

private:
  ICADDrawingImp& drawing_;
  Fundal::T_POINT2D at_{};               // where the last click took a figure
  CADEntityDataHdr* taken_ = nullptr;    // the figure it took
  CADEntityDataHdr* gaveBack_ = nullptr; // the figure it gave back when it cycled
  CADEntityDataHdr* joined_ = nullptr;   // the figure it added to the selection
};

} // namespace Planora
