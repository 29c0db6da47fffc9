/*
 * Replays a recorded list onto a renderer. TDLReplay::Run walks the ops with a cursor and keeps
 * the pens, current point and open hatch in one DL_EXEC_INFO, which TDLDrawer shares while it adds
 * offsets, clips and sends pens. Pen ops only mark values as pending, and drawing sends them.
 * Hatch vertices are collected between their begin and end ops and then go to the list's
 * InternalExecHatch. HatchCollectedFigure runs such a figure through the hatch registry, whose
 * callbacks draw through a second TDLDrawer over the same state.
 */
#include "Vistara/TDLReplay.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Stripel/HatchFigureYDown.h"
#include "Stripel/IHatchRegistry.h"
#include "Vistara/IDisplayListImp.h"
#include "Vistara/IDisplayListRender.h"

#include <algorithm>
#include <cstring>

namespace Vistara {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

// -- Drawing ------------------------------------------------------------------------------------------------

TDLDrawer::TDLDrawer(const TVistaraExecuteParms& parms, DL_EXEC_INFO& state)
    : parms_(parms), state_(state), renderer_(*parms.renderer),
      clipper_{Trigal::T_CLIPPER2D::kLiangBarsky, parms.clipRect} {}

void TDLDrawer::ConvertCurrent() { renderer_.CvtPoint(state_.x, state_.y, &state_.x, &state_.y); }

// Sends only the pending values, as they stand now: colours 1 and then 2 recorded before a line
// reach the renderer as a single SetPenColor(2).
void TDLDrawer::SendPens() {
  if (state_.pensToSend == 0) return;
  if ((state_.pensToSend & kSendColor) != 0) renderer_.SetPenColor(state_.color);
  if ((state_.pensToSend & kSendWidth) != 0) renderer_.SetPenWidth(state_.width);
  if ((state_.pensToSend & kSendStyle) != 0) renderer_.SetPenStyle(state_.style);
  state_.pensToSend = 0;
}

void TDLDrawer::Point(int32_t x, int32_t y) {
  // Tested before SendPens, so a point outside the clip sends nothing and the pen changes stay
  // pending for the next visible element.
  if (!Inside(x, y)) return;
  SendPens();
  renderer_.Point(OutX(x), OutY(y));
}

void TDLDrawer::Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool withEnds) {
  Fundal::T_POINT2D a{double(x1), double(y1)}, b{double(x2), double(y2)};
  // Most segments lie wholly inside, where the clipper would hand back the same ends.
  if (!(Inside(a.x, a.y) && Inside(b.x, b.y)) && !clipper_.ClipLine(a, b, a, b)) return;
  SendPens();
  // The clipper changed only a and b; x1 to y2 still hold the whole segment.
  const int32_t ends[4] = {OutX(x1), OutY(y1), OutX(x2), OutY(y2)};
  renderer_.Line(OutX(a.x), OutY(a.y), OutX(b.x), OutY(b.y), withEnds ? ends : nullptr);
}

void TDLDrawer::Text(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const DLTextOp& op) {
  // Text is not tested against the clip, so the pens go out even when it lies wholly outside.
  SendPens();
  // The extra zeroed byte ends a text that fills the whole field.
  char text[kDLTextBytes + 1] = {};
  std::memcpy(text, op.text, kDLTextBytes);
  renderer_.Text2P(OutX(x1), OutY(y1), OutX(x2), OutY(y2), text, &op.font);
}

Fundal::T_IRECT2D TDLDrawer::OutBox(const Fundal::T_IRECT2D& box) const {
  return {OutX(box.xMin), OutY(box.yMin), OutX(box.xMax), OutY(box.yMax)};
}

bool TDLDrawer::Meets(const Fundal::T_IRECT2D& box) const {
  const Fundal::T_RECT2D& clip = parms_.clipRect;
  // Touching counts as meeting: with the clip ending at x = 100, a box starting at 100 passes and
  // one starting at 101 does not.
  return box.xMin <= clip.xMax && box.yMin <= clip.yMax && box.xMax >= clip.xMin && box.yMax >= clip.yMin;
}

// -- The walk -----------------------------------------------------------------------------------------------

TDLReplay::TDLReplay(IDisplayListImp& list, const TVistaraExecuteParms& parms)
    : list_(list), blocks_(list.Current().blocks), groupIndex_(list.Current().groupIndex), parms_(parms),
      draw_(parms, state_) {}

int32_t TDLReplay::Run() {
  TDLCursor at(blocks_);
  // A list without ops answers kOk before the renderer is called at all.
  if (at.AtEnd()) return kOk;
  // Owned by this call; state_.vertices only borrows it and must not be used after Run returns. If
  // it cannot be made, hatches are left out and the rest is still replayed.
  Fundal::TOwnedPtr<Contara::IRecList> vertices(Contara::NewRecordList(sizeof(DLHatchVertexOp)));
  if (vertices != nullptr) {
    vertices->SetOption(1, 1);
    vertices->SetOption(2, 64);
  }
  state_.vertices = vertices.get();
  StartOver();
  IDisplayListRender& renderer = draw_.Renderer();
  if (renderer.BeginRender() != kOk) return kOk;
  int32_t answer = kOk;
  while (!at.AtEnd()) {
    if ((answer = renderer.CheckBreak()) != kOk) break;
    const DLOpSlot& slot = at.Slot();
    switch (slot.code) {
    // SkipEmptyRun has already moved the cursor, so continue avoids the Next below, which would
    // pass over a live op.
    case kOpEmpty: at.SkipEmptyRun(); continue;
    case kOpPenColor: TakePen(state_.color, slot.pen.value, kSendColor); break;
    case kOpPenWidth: TakePen(state_.width, static_cast<int32_t>(slot.pen.value), kSendWidth); break;
    case kOpPenStyle: TakePen(state_.style, slot.pen.value, kSendStyle); break;
    case kOpMoveTo: MoveTo(slot.moveTo); break;
    case kOpBeginGroup:
      // The jump also moves the cursor past the group itself. EnterGroup has by then reset the
      // state, so what follows starts as it would after LeaveGroup.
      if (!EnterGroup(at)) {
        at.JumpOverGroup();
        continue;
      }
      break;
    case kOpEndGroup: LeaveGroup(at); break;
    case kOpBeginHatch: BeginHatch(at.Block().Side<DLBeginHatchOp>(at.Index())); break;
    case kOpHatchVertex: HatchVertex(at.Block().Side<DLHatchVertexOp>(at.Index())); break;
    case kOpEndHatch: EndHatch(); break;
    case kOpText: Text(at.Block().Side<DLTextOp>(at.Index())); break;
    // Reserved and unknown codes draw nothing and are passed over.
    default: break;
    }
    at.Next();
  }
  renderer.EndRender();
  return answer;
}

void TDLReplay::StartOver() {
  state_.penDown = 1;
  state_.x = draw_.InX(0.0);
  state_.y = draw_.InY(0.0);
  state_.color = 0;
  state_.width = 0;
  state_.style = 0;
  // All three are marked although the values are 0, because the renderer may still hold pens from
  // what was drawn before.
  state_.pensToSend = kSendColor | kSendWidth | kSendStyle;
}

// Compares with the last value taken, not the last one sent. After 5 was sent, a change to 7 and
// back to 5 leaves the bit set, so 5 is sent once more.
template <class Value>
void TDLReplay::TakePen(Value& current, Value value, uint8_t bit) {
  if (value == current) return;
  current = value;
  state_.pensToSend |= bit;
}

void TDLReplay::MoveTo(const DLMoveToOp& op) {
  // The old point was already converted when it became current, so only the new one goes through
  // ConvertCurrent.
  const int32_t fromX = state_.x, fromY = state_.y;
  state_.x = draw_.InX(op.x);
  state_.y = draw_.InY(op.y);
  state_.penDown = op.penDown & 1;
  // Done before the pen-up return, since a later segment starts from this point and expects it
  // converted.
  draw_.ConvertCurrent();
  if (state_.penDown == 0) return;
  // Compared after conversion, so two different recorded points that convert to the same place
  // draw a dot rather than a segment of no length.
  if (state_.x == fromX && state_.y == fromY) {
    draw_.Point(state_.x, state_.y);
  } else {
    draw_.Segment(fromX, fromY, state_.x, state_.y, /*withEnds=*/true);
  }
}

bool TDLReplay::EnterGroup(const TDLCursor& at) {
  // Comes before every return, so a group that is skipped leaves the same state as one that is
  // replayed.
  StartOver();
  DLBeginGroupOp& group = at.Block().BeginGroup(at.Index());
  const bool selected = (group.flags & kDLGroupSelected) != 0;
  // Applies at each level: a nested group is drawn only when it and the groups around it are
  // selected. This return leaves the clip flag as an earlier replay set it.
  if ((parms_.flags & kDLExecSelectedOnly) != 0 && !selected) return false;
  const bool outside = !draw_.Meets(group.box);
  const auto flags = static_cast<uint8_t>(outside ? group.flags | kDLGroupOutsideClip
                                                  : group.flags & ~kDLGroupOutsideClip);
  // The replay writes this flag into the list itself. The index is told only of a real change, so
  // repeating a replay with the same clip does not disturb it.
  if (flags != group.flags) {
    group.flags = flags;
    groupIndex_.ClipFlagsChanged();
  }
  if (outside) return false;
  // Lives only for the call below; a renderer that needs it later must copy it.
  const TVistaraOpInfo info = {sizeof(TVistaraOpInfo), group.refs, at.Block().node, at.Index(),
                               draw_.OutBox(group.box)};
  return draw_.Renderer().BeginGroup(&info, selected ? kDLGroupSelected : 0, &parms_) == kOk;
}

void TDLReplay::LeaveGroup(const TDLCursor& at) {
  const DLEndGroupOp& end = at.Slot().endGroup;
  // The lookup through the list is needed only when the group began in another block.
  DL_OPSBLOCK* beginBlock =
      end.beginBlock == at.Block().node ? &at.Block() : BlockOf(blocks_, end.beginBlock);
  const DLBeginGroupOp& group = beginBlock->BeginGroup(end.beginIndex);
  const TVistaraOpInfo info = {sizeof(TVistaraOpInfo), group.refs, at.Block().node, at.Index(), group.box};
  draw_.Renderer().EndGroup(&info, &parms_);
  // What follows a group was recorded from the state a group start leaves, as jumping the group
  // would leave it too.
  StartOver();
}

void TDLReplay::BeginHatch(const DLBeginHatchOp& op) {
  // When this stays 0, the vertex and end ops that follow do nothing, so the whole hatch is passed
  // over.
  state_.hatchActive = state_.vertices != nullptr && list_.hatchReplay_ != 0 ? 1 : 0;
  if (state_.hatchActive == 0) return;
  // Drops vertices left by a hatch that was begun but never ended.
  state_.vertices->Clear(0);
  state_.hatchPattern = op.pattern;
  state_.fillMode = op.fillMode;
  state_.hatchAngle = op.angle;
  // The two scales multiply: a recorded 2.0 replayed with 0.5 gives 1.0.
  state_.hatchScale = op.scale * parms_.hatchScale;
  state_.pathCount = 0;
}

void TDLReplay::HatchVertex(const DLHatchVertexOp& op) {
  if (state_.hatchActive == 0) return;
  // When a vertex cannot be stored the whole hatch is given up, as a figure lacking a vertex would
  // have the wrong outline. The replay itself goes on.
  if (state_.vertices->Append(&op, nullptr) != kOk) {
    state_.vertices->Clear(0);
    state_.hatchActive = 0;
    return;
  }
  // Paths count from 0, so the highest number plus one is the count: vertices of paths 0, 0 and 2
  // give 3.
  state_.pathCount = std::max(state_.pathCount, op.path + 1);
}

void TDLReplay::EndHatch() {
  if (state_.hatchActive == 0) return;
  // Sent ahead of the virtual InternalExecHatch, so an override finds the renderer's pens up to
  // date.
  draw_.SendPens();
  // The answer is not used: a hatch that was filled solid or stopped does not end the replay, and
  // Run asks CheckBreak again before the next op.
  if (state_.vertices->CheckCount(2, 0xFFFFFFFFu) == kOk) list_.InternalExecHatch(&parms_, &state_);
  state_.vertices->Clear(0);
  state_.hatchActive = 0;
}

// Runs from the previous current point to the recorded one, which then becomes current, so a
// pen-down move after it draws from the text's second point.
void TDLReplay::Text(const DLTextOp& op) {
  const int32_t fromX = state_.x, fromY = state_.y;
  state_.x = draw_.InX(op.x);
  state_.y = draw_.InY(op.y);
  state_.penDown = 1;
  draw_.ConvertCurrent();
  draw_.Text(fromX, fromY, state_.x, state_.y, op);
}

// -- Hatches ------------------------------------------------------------------------------------------------

namespace {

// The draw procedure asks CheckBreak on every 201st call.
constexpr uint32_t kHatchCallsPerBreakCheck = 200;

// Carried through the registry as an integer and turned back by ReplayOf. It lives on the stack of
// HatchCollectedFigure, so the callbacks are valid only during that call.
struct THatchReplay {
  DL_EXEC_INFO& state;
  TDLDrawer draw;
  uint32_t calls = 0;
  bool stopped = false;
};

THatchReplay& ReplayOf(uintptr_t user) { return *reinterpret_cast<THatchReplay*>(user); }

// Hands vertices over as recorded; the input offset and CvtPoint are applied later to the elements
// the registry returns. value2 is stored unsigned but read as signed, so 0xFFFF becomes -1.
int32_t CollectedVertex(uint32_t index, Stripel::HatchFigurePt* point, uintptr_t user) {
  const auto* vertex = Contara::RecordAt<DLHatchVertexOp>(ReplayOf(user).state.vertices, index);
  if (vertex == nullptr) return kInvalidArg;
  *point = {vertex->path, vertex->value1, static_cast<int16_t>(vertex->value2), double(vertex->x),
            double(vertex->y)};
  return kOk;
}

// The registry does not stop for the draw procedure's answer; it asks this one per scanline.
int32_t GoOnUnlessStopped(int32_t, uintptr_t user) { return ReplayOf(user).stopped ? 0 : 1; }

int32_t DrawHatchElement(Stripel::HatchFigDrawProcParms* record) {
  THatchReplay& hatch = ReplayOf(record->user);
  // Elements still arriving before the registry next asks GoOnUnlessStopped are dropped here.
  if (hatch.stopped) return 1;
  // Calls 1 to 200 pass, the 201st asks and resets the count, and the next to ask is the 402nd.
  // Elements that are not segments count too.
  if (++hatch.calls > kHatchCallsPerBreakCheck) {
    hatch.calls = 0;
    if (hatch.draw.Renderer().CheckBreak() != kOk) {
      hatch.stopped = true;
      return 1;
    }
  }
  if (record->kind != Stripel::kHatchDrawSegment) return 0;
  TDLDrawer& draw = hatch.draw;
  // A hatch leaves the current point where it was: what follows was recorded from it.
  int32_t x1 = draw.InX(record->p1.x), y1 = draw.InY(record->p1.y);
  draw.Renderer().CvtPoint(x1, y1, &x1, &y1);
  // A dot has only its first point, so p2 is left unread.
  if ((record->segFlags & Stripel::kHatchSegmentDot) != 0) {
    draw.Point(x1, y1);
    return 0;
  }
  int32_t x2 = draw.InX(record->p2.x), y2 = draw.InY(record->p2.y);
  draw.Renderer().CvtPoint(x2, y2, &x2, &y2);
  draw.Segment(x1, y1, x2, y2, /*withEnds=*/false);
  return 0;
}

} // namespace

int32_t HatchCollectedFigure(Stripel::IHatchRegistry& registry, const TVistaraExecuteParms& parms,
                             DL_EXEC_INFO& state) {
  // The drawer shares the replay's state, so pens that EndHatch has already sent are not sent
  // again for each segment.
  THatchReplay hatch{state, TDLDrawer(parms, state)};
  const auto user = reinterpret_cast<uintptr_t>(&hatch);
  Stripel::HatchFigureParms figure{};
  figure.size = sizeof figure;
  figure.defId = state.hatchPattern;
  figure.pathCount = state.pathCount;
  // Must match what CollectedVertex can serve, as an index past the records answers kInvalidArg.
  figure.pointCount = Contara::RecordCount(state.vertices);
  figure.pointProc = &CollectedVertex;
  figure.pointUser = user;
  figure.drawProc = &DrawHatchElement;
  figure.drawUser = user;
  figure.fillMode = state.fillMode;
  figure.scale = state.hatchScale;
  figure.angle = state.hatchAngle;
  figure.clipRect = parms.clipRect;
  figure.progressProc = &GoOnUnlessStopped;
  figure.progressUser = user;
  // Spacings and dashes under one pixel are filled solid.
  figure.minSpacing = 1.0;
  figure.minPatternLength = 1.0;
  // The recorded vertices are device pixels, y down; the pattern keeps the turn it has in the world.
  Stripel::HatchFigureYDown(registry, &figure);
  // The registry reports back through figure.flags, so they are read only after the call; either
  // bit alone is enough for kNo.
  constexpr uint8_t kFilledSolid = Stripel::kHatchSpacingTooFine | Stripel::kHatchPatternTooShort;
  return (figure.flags & kFilledSolid) != 0 ? kNo : kOk;
}

} // namespace Vistara
