/*
 * Turns the calls of a replay into text, so that a test can compare a whole replay with a list of
 * strings. The logging callbacks build their line with small formatting helpers, append it to the
 * shared log, and return kOk or an answer preset in the public fields. The pen setters also store
 * their value for the getters to hand back. Nothing here clears the log or the CheckBreak counter,
 * so a renderer used for a second replay goes on adding to both.
 */
#include "Vistara/testing/TRecordingRenderer.h"

#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <cstdio>

namespace Vistara::Testing {

using Fundal::kOk;

const char* const TRecordingRenderer::ClassID = "TRecordingRenderer";

namespace {

// Cuts the result to 511 characters plus the terminator. The values go through C varargs, so their
// types must match the format and a std::string needs c_str().
std::string Format(const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

std::string KeyText(const TVistaraGroupAppRefs& refs) {
  return Format("%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(GroupKeyObject(refs))));
}

std::string BoxText(const Fundal::T_IRECT2D& box) {
  return Format("%d,%d,%d,%d", box.xMin, box.yMin, box.xMax, box.yMax);
}

bool IsDrawing(const std::string& line) { return line.starts_with("Line ") || line.starts_with("Point "); }

} // namespace

void* TRecordingRenderer::CastTo(Fundal::ClassIdRef classId) {
  // The id is compared by the address of ClassID, not by its text. The void pointer is made from
  // the IDisplayListRender base, so it must be cast back to that type.
  if (classId == &ClassID) return static_cast<IDisplayListRender*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

std::vector<std::string> TRecordingRenderer::DrawnSorted() const {
  std::vector<std::string> drawn;
  std::copy_if(log.begin(), log.end(), std::back_inserter(drawn), IsDrawing);
  std::sort(drawn.begin(), drawn.end());
  return drawn;
}

int32_t TRecordingRenderer::CheckBreak() {
  ++checkBreakCalls;
  if (logCheckBreak) Log("CheckBreak");
  // The test is for equality, so the break is answered once and later calls get kOk again.
  return breakAtCall != 0 && checkBreakCalls == breakAtCall ? breakAnswer : kOk;
}

int32_t TRecordingRenderer::BeginRender() {
  Log("BeginRender");
  return beginRenderAnswer;
}

int32_t TRecordingRenderer::EndRender() {
  Log("EndRender");
  return kOk;
}

int32_t TRecordingRenderer::BeginGroup(const TVistaraOpInfo* info, uint32_t flags,
                                       const TVistaraExecuteParms*) {
  // Logged before the answer is chosen, so a refused group still leaves its BeginGroup line.
  Log("BeginGroup " + KeyText(info->refs) + Format(" sel=%u index=%u box=", flags, info->opIndex) +
      BoxText(info->box));
  return refusedGroups.contains(GroupKeyObject(info->refs)) ? 1 : kOk;
}

int32_t TRecordingRenderer::EndGroup(const TVistaraOpInfo* info, const TVistaraExecuteParms*) {
  Log("EndGroup " + KeyText(info->refs) + Format(" index=%u box=", info->opIndex) + BoxText(info->box));
  return kOk;
}

int32_t TRecordingRenderer::GetPenColor(uint32_t* color) {
  *color = color_;
  return kOk;
}

int32_t TRecordingRenderer::SetPenColor(uint32_t color) {
  // Logged even when the colour is the current one, so a test sees repeated sends.
  Log(Format("SetPenColor %u", color));
  color_ = color;
  return kOk;
}

int32_t TRecordingRenderer::GetPenWidth(int32_t* width) {
  *width = width_;
  return kOk;
}

int32_t TRecordingRenderer::SetPenWidth(int32_t width) {
  Log(Format("SetPenWidth %d", width));
  width_ = width;
  return kOk;
}

int32_t TRecordingRenderer::GetPenStyle(uint32_t* style) {
  *style = style_;
  return kOk;
}

int32_t TRecordingRenderer::SetPenStyle(uint32_t style) {
  Log(Format("SetPenStyle %u", style));
  style_ = style;
  return kOk;
}

int32_t TRecordingRenderer::GetCurPos(int32_t* x, int32_t* y) {
  *x = 0;
  *y = 0;
  return kOk;
}

int32_t TRecordingRenderer::SetCurPos(int32_t, int32_t) { return kOk; }

int32_t TRecordingRenderer::Point(int32_t x, int32_t y) {
  Log(Format("Point %d,%d", x, y));
  return kOk;
}

int32_t TRecordingRenderer::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int32_t* unclipped) {
  std::string line = Format("Line %d,%d-%d,%d", x1, y1, x2, y2);
  if (unclipped != nullptr) {
    line += Format(" [%d,%d,%d,%d]", unclipped[0], unclipped[1], unclipped[2], unclipped[3]);
  }
  Log(std::move(line));
  return kOk;
}

int32_t TRecordingRenderer::Text2P(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text,
                                   const DLFontDef* font) {
  Log(Format("Text2P %d,%d-%d,%d \"%s\" \"%.64s\"", x1, y1, x2, y2, text, font->faceName));
  return kOk;
}

int32_t TRecordingRenderer::CvtPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
  if (logCvtPoint) Log(Format("CvtPoint %d,%d", x, y));
  // The callback changes the local copies, after the log line took the incoming point: with 100
  // added to x, (5, 5) is logged as 5,5 and handed back as (105, 5).
  if (convert) convert(x, y);
  *outX = x;
  *outY = y;
  return kOk;
}

} // namespace Vistara::Testing
