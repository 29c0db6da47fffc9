// The text tool: an anchor point and a direction point for one line of text in the tool's font. The
// direction snaps to whole fractions of a turn (the divisor; 15 degrees by default) while snapping is
// on; Shift switches it. The tool keeps its own copies of the text and the font.
//
// The setters SetText, SetSnapModeOn, SetAngleSnapDivisor and SetFontSettings redraw the rubber band
// around an accepted change while the tool is active with an anchor taken.
#pragma once

#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADTool.h"

#include <cstdint>

namespace Penvale {

class ICADToolText : public virtual ICADTool {
public:
  // A non-null buffer gets the text (room for length + 1: ask with a null buffer first), a non-null
  // length its character count; without a text "" and 0. Both null: kInvalidArg.
  virtual int32_t GetText(char* buffer, uint32_t* length) = 0;
  // Copies the text (null: no text). kOutOfMemory leaves the tool without text.
  virtual int32_t SetText(const char* text) = 0;
  // kOk when snapping is on, kNo when off.
  virtual int32_t CheckSnapModeOn() = 0;
  // Non-zero switches snapping on. The snapped point follows at the next point. kOk.
  virtual int32_t SetSnapModeOn(int32_t on) = 0;
  // Null: kInvalidArg.
  virtual int32_t GetAngleSnapDivisor(uint32_t* out) = 0;
  // Steps in a full turn, 0 to 360 (0: no snapping, whatever the snap mode). Above 360: kInvalidArg.
  virtual int32_t SetAngleSnapDivisor(uint32_t divisor) = 0;
  // Null or a size below the record's: kInvalidArg. The record is cleared after its size word and the
  // tool's font copied in; the caller's size stays.
  virtual int32_t GetFontSettings(ToolTextFontSettings* out) = 0;
  // Null or a size below the record's: kInvalidArg. Copied in; the tool's size stays.
  virtual int32_t SetFontSettings(const ToolTextFontSettings* in) = 0;
};

}  // namespace Penvale
