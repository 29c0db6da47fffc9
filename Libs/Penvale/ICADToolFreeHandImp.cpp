/*
 * Gathers vertices from a drag by handing move and release positions to the vertex-list pattern.
 * Both handlers add points in phase 1 only, so the list must have been started first.
 */
#include "Penvale/ICADToolFreeHandImp.h"

#include "Fundal/ResultCodes.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kOk;

ICADToolFreeHandImp::ICADToolFreeHandImp() : TVertexListTool({.finishAgain = 0, .addAgain = 0}) {}

int32_t ICADToolFreeHandImp::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() != 1) return kOk;
  if (event.buttons == Gestra::kToolButtonLeft && Accepts(event.pt)) {
    Hide();
    // A point too close is dropped without renewing the phase; the band is shown again either way.
    if (AddIfFar(event.pt)) ChangePhase(1, 0);
    Show();
  }
  FeedbackNotify(&event.hdr);
  return kOk;
}

int32_t ICADToolFreeHandImp::DoMouseUp(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk || Phase() != 1 || !Accepts(event.pt)) return code;
  Hide();
  AddIfFar(event.pt);
  Show();
  FeedbackNotify(&event.hdr);
  ChangePhase(1, 1);
  return kOk;
}

}  // namespace Penvale
