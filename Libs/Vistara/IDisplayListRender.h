// What a display list replays onto: implemented by the program (a window's back buffer, a printer).
// Coordinates handed to it are output coordinates (clipped, output offset added); only CvtPoint sees
// points before clipping. The display list calls the operations in the order given below and uses
// only the answers stated; it never calls the Get... operations nor SetCurPos.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"
#include "Vistara/VistaraRecords.h"

namespace Vistara {

class IDisplayListRender : public virtual Fundal::IStdInterface {
public:
  // -- A replay ---------------------------------------------------------------------------------------------
  // Asked before every op (a run of deleted slots counts once) and every 201st element of a hatch.
  // 0 goes on; any other value ends the replay (after EndRender) and becomes Execute's answer;
  // inside a hatch it ends only that hatch.
  virtual int32_t CheckBreak() = 0;
  // Once before the first op. Any answer but 0: nothing is drawn and Execute answers 0.
  virtual int32_t BeginRender() = 0;
  // Once after the walk, also after a break, when BeginRender answered 0. The answer is ignored.
  virtual int32_t EndRender() = 0;

  // -- Groups -----------------------------------------------------------------------------------------------
  // For each group whose recorded box meets the clip: the references, the begin op's location and
  // the box plus the output offset; `flags` bit 0 is the selected flag. 0 replays the group's
  // contents; any other answer jumps over it (no EndGroup then).
  virtual int32_t BeginGroup(const TVistaraOpInfo* info, uint32_t flags,
                             const TVistaraExecuteParms* parms) = 0;
  // For each end op replayed: the references, the end op's own location and the recorded box.
  // The answer is ignored.
  virtual int32_t EndGroup(const TVistaraOpInfo* info, const TVistaraExecuteParms* parms) = 0;

  // -- Pen --------------------------------------------------------------------------------------------------
  // Each Set... comes just before something is drawn, and only when the value changed since the
  // last one sent (a group start counts as a change to 0). Answers are ignored.
  virtual int32_t GetPenColor(uint32_t* color) = 0;
  virtual int32_t SetPenColor(uint32_t color) = 0;
  virtual int32_t GetPenWidth(int32_t* width) = 0;
  virtual int32_t SetPenWidth(int32_t width) = 0;
  virtual int32_t GetPenStyle(uint32_t* style) = 0;
  virtual int32_t SetPenStyle(uint32_t style) = 0;
  virtual int32_t GetCurPos(int32_t* x, int32_t* y) = 0;
  virtual int32_t SetCurPos(int32_t x, int32_t y) = 0;

  // -- Drawing ----------------------------------------------------------------------------------------------
  // A point inside the clip (a pen-down move to the point it starts from, a dot of a hatch).
  virtual int32_t Point(int32_t x, int32_t y) = 0;
  // The visible part of a segment; `unclipped` holds the whole segment's ends (x1, y1, x2, y2) with
  // the output offset added, or is null for hatch segments.
  virtual int32_t Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int32_t* unclipped) = 0;
  // Every text op, unclipped: from its first point to its second; `text` is zero-terminated.
  virtual int32_t Text2P(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text,
                         const DLFontDef* font) = 0;
  // Converts every recorded point (input offset added) before it is clipped: writes the result to
  // *outX, *outY, which may be the replay's own current point, the same storage as the inputs'
  // source. The answer is ignored.
  virtual int32_t CvtPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) = 0;
};

} // namespace Vistara
