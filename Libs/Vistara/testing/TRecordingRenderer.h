// A display-list renderer for tests: logs one line per call it gets and answers as set up. Tests of
// the display list and of the windows that replay through one share it; link VistaraTesting.
//
// Log lines (numbers in decimal, keys as the key object's address in upper-case hexadecimal):
//   BeginRender | EndRender | CheckBreak (only with logCheckBreak) | CvtPoint x,y (only with logCvtPoint)
//   BeginGroup KEY sel=S index=I box=x1,y1,x2,y2 | EndGroup KEY index=I box=x1,y1,x2,y2
//   SetPenColor c | SetPenWidth w | SetPenStyle s
//   Point x,y | Line x1,y1-x2,y2 [u1,v1,u2,v2] (the unclipped ends; none when null)
//   Text2P x1,y1-x2,y2 "text" "face"
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Vistara/IDisplayListRender.h"

namespace Vistara::Testing {

class TRecordingRenderer : public IDisplayListRender, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // -- Set-up -----------------------------------------------------------------------------------------------
  // CheckBreak answers `breakAnswer` on its `breakAtCall`-th call (counted from 1; 0: never), else 0.
  uint32_t breakAtCall = 0;
  int32_t breakAnswer = 1;
  int32_t beginRenderAnswer = 0;
  // BeginGroup answers 1 for groups whose key object is in the set.
  std::set<const void*> refusedGroups;
  // CvtPoint applies this to the point when set (else it keeps the point).
  std::function<void(int32_t& x, int32_t& y)> convert;
  bool logCheckBreak = false;
  bool logCvtPoint = false;

  // -- What happened ----------------------------------------------------------------------------------------
  std::vector<std::string> log;
  uint32_t checkBreakCalls = 0;
  // Only the Line and Point lines of the log, sorted: what was drawn, whatever the order.
  std::vector<std::string> DrawnSorted() const;

  int32_t CheckBreak() override;
  int32_t BeginRender() override;
  int32_t EndRender() override;
  int32_t BeginGroup(const TVistaraOpInfo* info, uint32_t flags, const TVistaraExecuteParms* parms) override;
  int32_t EndGroup(const TVistaraOpInfo* info, const TVistaraExecuteParms* parms) override;
  int32_t GetPenColor(uint32_t* color) override;
  int32_t SetPenColor(uint32_t color) override;
  int32_t GetPenWidth(int32_t* width) override;
  int32_t SetPenWidth(int32_t width) override;
  int32_t GetPenStyle(uint32_t* style) override;
  int32_t SetPenStyle(uint32_t style) override;
  int32_t GetCurPos(int32_t* x, int32_t* y) override;
  int32_t SetCurPos(int32_t x, int32_t y) override;
  int32_t Point(int32_t x, int32_t y) override;
  int32_t Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int32_t* unclipped) override;
  int32_t Text2P(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text,
                 const DLFontDef* font) override;
  int32_t CvtPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) override;

private:
  void Log(std::string line) { log.push_back(std::move(line)); }

  uint32_t color_ = 0;
  int32_t width_ = 0;
  uint32_t style_ = 0;
};

} // namespace Vistara::Testing
