// The rubber bands and previews an image window's tools ask for while they collect points: each
// draw request is drawn by one handler of its kind. Direct kinds draw onto the paint box in
// exclusive-or mode, so the same request drawn twice leaves the picture as it was; the selection
// previews (90, 120 to 123) go into the window's tool preview and secondary display list 1.
#pragma once

#include <cstdint>
#include <vector>

#include "Gestra/ToolRecords.h"

namespace Gestra {
class ITool;
}

namespace Vantor {

class TBaseImageForm;

// The running selection box of "_select", kept by the tool owner so that the window's idle handler
// can make it blink: the last box request (empty: none), its colour phase (0 white on black, 1 black
// on white) and when it was last drawn (class-library date-time, days).
struct TSelectionBoxState {
  std::vector<uint8_t> request;
  int32_t colorPhase = 0;
  double drawnAt = 0;
  // Forgets the stored box (phase back to 0).
  void Forget() {
    request.clear();
    colorPhase = 0;
  }
};

// Draws `request` (kinds 0, 10, 20, 21, 30, 31, 40, 50, 90, 120 to 123, 200, 300, 400, 500) for
// `tool`; 1 for another kind, 10 for a request shorter than its kind's fields; kind 0 stores its
// copy and time in `box`.
int32_t HandleRubberBand(TBaseImageForm& window, TSelectionBoxState& box, Gestra::ITool* tool,
                         Gestra::ToolDrawRequestHdr* request);

// The blink: draws the stored box once in its current colour phase (a second call erases it).
void DrawStoredSelectionBox(TBaseImageForm& window, TSelectionBoxState& box);

} // namespace Vantor
