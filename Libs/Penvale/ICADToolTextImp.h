// The text tool on the two-point pattern: the first press fixes the anchor, the rubber band (kind 50)
// shows the text from the anchor towards the cursor, the second press fixes the direction point.
// Shift switches snapping at any time (redrawn in phase 1). Display events redraw with their code as
// reason.
#pragma once

#include "Penvale/ICADToolText.h"
#include "Penvale/TTwoPointTool.h"

namespace Penvale {

class ICADToolTextImp : public ICADToolText, public TTwoPointTool {
public:
  // No text, divisor 24, snapping off, font "Arial" of 12 points (120 tenths) with everything else zero.
  ICADToolTextImp();
  ~ICADToolTextImp() override;

  int32_t GetText(char* buffer, uint32_t* length) override;
  int32_t SetText(const char* text) override;
  int32_t CheckSnapModeOn() override;
  int32_t SetSnapModeOn(int32_t on) override;
  int32_t GetAngleSnapDivisor(uint32_t* out) override;
  int32_t SetAngleSnapDivisor(uint32_t divisor) override;
  int32_t GetFontSettings(ToolTextFontSettings* out) override;
  int32_t SetFontSettings(const ToolTextFontSettings* in) override;

  // Stores the point as FP2 and computes the angle of the vector from FP2 back to FP1, its snapped
  // angle and the snapped direction point. Null: kInvalidArg.
  int32_t SetP2(const Gestra::ToolEventCoords* point);
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;

protected:
  void TakeFirst(const Gestra::ToolEventCoords& point) override;
  void TakeSecond(Gestra::ToolEventCoords& point) override;
  int32_t PostFeedback(uint32_t reason) override;
  void FillRecord(TToolRecord& record, TRecordUse use) override;

private:
  // Runs the change between a hide and a show when the rubber band may be on screen (active, phase 1
  // or later); otherwise just runs it.
  template <class Change>
  void Redrawn(Change change);

  char* FText = nullptr;
  uint32_t FAngleSnapDivisor = 24;
  ToolTextFontSettings FFontSettings;
  int32_t FSnapMode = 0;
  // Only its xy parts follow the snapping; z and the view words keep those of the last plain copy.
  Gestra::ToolEventCoords FSnappedP2{};
  double FAngle = 0.0;
  double FSnappedAngle = 0.0;
};

}  // namespace Penvale
