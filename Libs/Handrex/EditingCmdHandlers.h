// The handlers of the editing commands: move and copy (a source-image and a rectified-image variant
// each: both windows register them under one definition, so the rectified-image variants take their
// ids from 2000), mirror, rotate, scale, offset, stretch and align. The window applies the finished
// tool to the selected entities.
//
// Departures from the pattern:
// - Move, copy and stretch: D enters the displacement step (3, or 4 for stretch, whose D is taken at
//   step 3 only), where P is a vector added to the tool's base point (known point 0; for stretch known
//   point 2, the displacement's first point of phase 3), z only in real mode; I goes back one step.
// - Rotate, A (degrees) at step 2: the base point B (known point 0) plus 100 (cos, sin), z of B, clicked
//   as a value (TPatternCmdHandler).
// - Scale, S at step 2: a factor not above 0 prints 23151 naming it and prompts again; otherwise the base point
//   + (s, 0, 0) in the mode's coordinates, clicked as a factor: the window takes a factor typed at the
//   pixel prompt in the pixels and one typed at the real prompt in the world. A factor that would leave
//   a selected figure without size (its point on the base within the coordinates' rounding, or the
//   figures' points falling together) prints 1007 naming it and prompts again.
// - A second point on the base point (TPointRule::kApart: move and copy, mirror, rotate, scale, the
//   offset's distance, the stretch's displacement), typed (to its rounding), given as a displacement of
//   0 or clicked (within a screen pixel), is refused with the command's message and asked for again:
//   the edit would change nothing, lay copies on their originals or scale to nothing.
// - Stretch: a displacement that would leave a figure it reshapes without size (a line's end onto its
//   other end, a vertex onto its neighbour) is refused with message 1012, as the window judges it.
// - Scale: a second point that would leave a selected figure without size (its points within their
//   rounding, in the image or in the world, or past the largest number) is refused with message 1006,
//   as the window judges it.
// - Offset, step 1: D (a distance) or X (the default, tag 3 of "DocumentSettings" read at that moment)
//   is a value: one not above 0 (or not finite) prints 1011 naming it and asks for the distance again,
//   nothing sent. Otherwise it clicks (0, 0, 0) and (d, 0, 0) as values, so the tool passes its two
//   distance phases at once and only the side point's prompt is shown; where the tool could not tell
//   the two apart (a distance below the coordinates' rounding there) it gets an Escape, so that it
//   keeps no point the user did not give, and 1011 is printed with the distance's prompt again. A
//   switches the tool to its through-point mode (phase 3, step 4), and I at step 4 back to mode 0.
//   Step 1 shows the default distance.
#pragma once

#include "Handrex/TTableCmdHandler.h"

namespace Handrex {

extern const TCmdPatternTable kMoveTable;
extern const TCmdPatternTable kMove2Table;
extern const TCmdPatternTable kMirrorTable;
extern const TCmdPatternTable kRotateTable;
extern const TCmdPatternTable kScaleTable;
extern const TCmdPatternTable kOffsetTable;
extern const TCmdPatternTable kStretchTable;
extern const TCmdPatternTable kAlignTable;

class ICHMove final : public TTableCmdHandler<ICHMove, kMoveTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHCopyObj final : public TTableCmdHandler<ICHCopyObj, kMoveTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHMove2 final : public TTableCmdHandler<ICHMove2, kMove2Table> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHCopyObj2 final : public TTableCmdHandler<ICHCopyObj2, kMove2Table> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHMirror final : public TTableCmdHandler<ICHMirror, kMirrorTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHRotate final : public TTableCmdHandler<ICHRotate, kRotateTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHScale final : public TTableCmdHandler<ICHScale, kScaleTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHOffset final : public TTableCmdHandler<ICHOffset, kOffsetTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

  // The pattern's prompt, but none while a typed distance is given to the tool.
  int32_t DoStep() override;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
  bool PromptDefault(Ordonna::TApplyPromptDefExtra& extra) override;

 private:
  void TakeDistance(double distance);
  void SetToolMode(uint32_t mode);

  bool replaying_ = false;  // a typed distance is being clicked to the tool
};

class ICHStretch final : public TTableCmdHandler<ICHStretch, kStretchTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHAlign final : public TTableCmdHandler<ICHAlign, kAlignTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

}  // namespace Handrex
