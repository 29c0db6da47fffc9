// The replay of a list onto a renderer: the walk over the slots, the pen and point state it keeps,
// group culling, and the hatches it collects and hands to the hatch registry.
#pragma once

#include <cstdint>

#include "Trigal/TrxClipper2D.h"
#include "Vistara/DLOps.h"

namespace Contara {
class IRecList;
}
namespace Stripel {
class IHatchRegistry;
}

namespace Vistara {

class IDisplayListImp;
class TGroupBoxIndex;
class IDisplayListRender;

// Pen values the renderer has not been sent yet (bits of DL_EXEC_INFO::pensToSend).
inline constexpr uint8_t kSendColor = 0x01;
inline constexpr uint8_t kSendWidth = 0x02;
inline constexpr uint8_t kSendStyle = 0x04;

// The state of one replay.
struct DL_EXEC_INFO {
  int32_t penDown;
  int32_t x; // the current point, converted
  int32_t y;
  uint32_t color;
  int32_t width;
  uint32_t style;
  uint8_t pensToSend; // kSend...
  int32_t hatchActive;
  Stripel::HatchID_Dummy* hatchPattern;
  uint32_t fillMode;
  double hatchAngle;
  double hatchScale;
  uint32_t pathCount;
  Contara::IRecList* vertices; // DLHatchVertexOp records of the hatch being collected; null: no hatches
};

// Truncation toward zero that saturates instead of leaving the 32-bit range (NaN gives 0).
inline int32_t TruncToInt32(double v) {
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return v == v ? static_cast<int32_t>(v) : 0;
}

// Turns recorded points into renderer calls: input offset, CvtPoint, clip, output offset. The small
// steps are inline: they run for every point.
class TDLDrawer {
public:
  TDLDrawer(const TVistaraExecuteParms& parms, DL_EXEC_INFO& state);

  IDisplayListRender& Renderer() const { return renderer_; }
  // A recorded coordinate with the input offset added, truncated toward zero.
  int32_t InX(double x) const { return TruncToInt32(x + parms_.inputOffsetX); }
  int32_t InY(double y) const { return TruncToInt32(y + parms_.inputOffsetY); }
  // Converts state.x, state.y in place through the renderer.
  void ConvertCurrent();
  // Sends the pen values still to be sent.
  void SendPens();
  // A point, when it lies in the clip.
  void Point(int32_t x, int32_t y);
  // The visible part of a segment, with its unclipped ends when `withEnds`.
  void Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool withEnds);
  // A text from (x1, y1) to (x2, y2), unclipped.
  void Text(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DLTextOp& op);
  // The box moved by the output offset.
  Fundal::T_IRECT2D OutBox(const Fundal::T_IRECT2D& box) const;
  bool Meets(const Fundal::T_IRECT2D& box) const;

private:
  int32_t OutX(double x) const { return TruncToInt32(x + parms_.outputOffsetX); }
  int32_t OutY(double y) const { return TruncToInt32(y + parms_.outputOffsetY); }
  bool Inside(double x, double y) const {
    return x >= parms_.clipRect.xMin && x <= parms_.clipRect.xMax && y >= parms_.clipRect.yMin &&
           y <= parms_.clipRect.yMax;
  }

  const TVistaraExecuteParms& parms_;
  DL_EXEC_INFO& state_;
  IDisplayListRender& renderer_;
  Trigal::T_CLIPPER2D clipper_;
};

// One Execute of the display list's current list (its block list exists).
class TDLReplay {
public:
  TDLReplay(IDisplayListImp& list, const TVistaraExecuteParms& parms);
  // kOk, or the CheckBreak value that ended the walk.
  int32_t Run();

private:
  // Pen down at the input offset, unconverted, colour, width and style 0 and all to be sent.
  void StartOver();
  template <class Value>
  void TakePen(Value& current, Value value, uint8_t bit);
  void MoveTo(const DLMoveToOp& op);
  // False when the walk is to jump over the group at `at`.
  bool EnterGroup(const TDLCursor& at);
  void LeaveGroup(const TDLCursor& at);
  void BeginHatch(const DLBeginHatchOp& op);
  void HatchVertex(const DLHatchVertexOp& op);
  void EndHatch();
  void Text(const DLTextOp& op);

  IDisplayListImp& list_;
  Contara::IRecList* blocks_;
  TGroupBoxIndex& groupIndex_; // of the replayed list, told of each clip flag the replay changes
  const TVistaraExecuteParms& parms_;
  DL_EXEC_INFO state_{};
  TDLDrawer draw_;
};

// Hatches the figure collected in `state` through `registry`, drawing its elements through the
// replay's conversion and clip; CheckBreak is asked every 201 elements, and once it answers non-zero
// the hatch draws no more. kNo when the registry filled the figure solid (its spacing or dashes fell
// below one pixel), else kOk.
int32_t HatchCollectedFigure(Stripel::IHatchRegistry& registry, const TVistaraExecuteParms& parms,
                             DL_EXEC_INFO& state);

} // namespace Vistara
