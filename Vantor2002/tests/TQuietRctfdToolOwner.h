// The rectified-image window's tool owner with no tools: every request answered 0, the select tool
// always active, nothing suspended, no selection box. Tests derive from it to see what the window asks.
#pragma once

#include "TQuietToolOwner.h"
#include "imagewindows/TRectifiedImageForm.h"

namespace Vantor {

class TQuietRctfdToolOwner : public TQuietToolOwnerOf<IImageToolOwner> {
public:
  void UpdateToolCursor() override {}
  void ResetSnapResults() override {}
  bool SelectToolActive() override { return true; }
  bool SelectToolSuspended() override { return false; }
  bool HasSuspendedTool() override { return false; }
  bool ResumeSuspendedTool() override { return false; }
  bool HasSelectionBox() override { return false; }
  void BlinkSelectionBox() override {}
};

} // namespace Vantor
