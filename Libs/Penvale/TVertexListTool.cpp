/*
 * Collects pressed points into FVertices and posts the whole list as one action when a double
 * click or Space ends it. In phase 1, FP1 is the last point taken and FP2 follows the cursor. The
 * first press only sets FP1; the list stays empty until a second point is far enough away, and
 * then both go in together. Escape undoes one vertex at a time and brings FP1 back to the vertex
 * that is then last. Feedback is drawn from the list and these two points, so it is hidden before
 * any of them changes.
 */
#include "Penvale/TVertexListTool.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/ResultCodes.h"
#include "Gestra/TOutParams.h"
#include "Penvale/TToolRecord.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cmath>

namespace Penvale {

using Contara::IPtrList;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Gestra::ToolEventCoords;

namespace {

// A distance in real coordinates; QueryAcceptPt takes a point nearer than this to the last vertex
// for a repeat of it.
constexpr double kRepeatDistance = 1e-6;

// The list owns heap copies made by AppendCopy, so each entry must be a ToolEventCoords for this
// delete to be valid.
void VerticesListClearProc(void* pointer, Contara::TPtrListNodeType_Dummy*, void*) {
  delete static_cast<ToolEventCoords*>(pointer);
}

// The result points to the list's own copy and is good only until that node is removed; copy the
// value to keep it.
const ToolEventCoords* VertexAt(IPtrList* list, IPtrList::Node* node) {
  void* data = nullptr;
  list->GetDataEx(node, &data);
  return static_cast<const ToolEventCoords*>(data);
}

// Appends a copy of the point; the copy is freed again when the append fails.
int32_t AppendCopy(IPtrList* list, const ToolEventCoords& point) {
  auto* copy = Toolra::NewNoThrow<ToolEventCoords>(point);
  if (copy == nullptr) return kOutOfMemory;
  const int32_t code = list->Append(copy, nullptr);
  if (code != kOk) delete copy;
  return code;
}

}  // namespace

TVertexListTool::TVertexListTool(const TStyle& style) : style_(style) {
  Toolra::TMakeAllocSafe guard;
  // If the allocation fails FVertices stays null, and the constructor has no way to report it. The
  // methods therefore test the pointer, and AddSegment answers kOutOfMemory.
  FVertices.reset(Toolra::NewNoThrow<Contara::IPtrListImp>());
  if (FVertices) FVertices->SetClearProc(VerticesListClearProc, nullptr);
}

int32_t TVertexListTool::Activate() {
  const int32_t code = ICADToolImp::Activate();
  if (code != kOk) return code;
  ClearVertices();
  ChangePhase(0, 1);
  return kOk;
}

int32_t TVertexListTool::Deactivate() {
  // Hiding needs the list, since PostFeedback walks it, so the vertices are cleared afterwards and
  // only when the deactivation succeeded.
  const int32_t code = DeactivateHiding(0);
  if (code == kOk) ClearVertices();
  return code;
}

int32_t TVertexListTool::DoMouseDown(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  // When CheckPress succeeds, a point that is not accepted, or a press in a later phase, is
  // answered with kOk and changes nothing.
  if (code != kOk || Phase() > 1 || !Accepts(event.pt)) return code;
  if (Phase() == 0) {
    Enter(event.hdr, 1, [&] { FP1 = FP2 = event.pt; });
  } else {
    Hide();
    // A press that is too close still moves FP2, redraws and notifies, but adds no vertex and
    // makes no phase change.
    if (AddIfFar(event.pt)) ChangePhase(1, style_.addAgain);
    Show();
    FeedbackNotify(&event.hdr);
  }
  return kOk;
}

int32_t TVertexListTool::DoMouseMove(Gestra::ToolEventMouseMove& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == 1) Track(event.hdr, [&] { FP2 = event.pt; });
  return kOk;
}

int32_t TVertexListTool::DoMouseUp(Gestra::ToolEventMouseClick& event) { return CheckPress(event); }

int32_t TVertexListTool::DoMouseClick(Gestra::ToolEventMouseClick& event) {
  const int32_t code = CheckPress(event);
  if (code != kOk) return code;
  // With too few vertices a double click is handled like a plain click and the list stays open.
  // The click's own point is not added here; vertices come from presses alone.
  if (event.dblClick == 0 || Phase() != 1 || VertexCount() < FMinPtCount) {
    return ICADToolImp::DoMouseClick(event);
  }
  FinishList(style_.finishAgain);
  return kOk;
}

int32_t TVertexListTool::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() != 1) return PassKey(event);
  const uint32_t n = VertexCount();
  if (event.key == Gestra::kToolKeySpace) {
    // Only stored vertices count, not the point under the cursor: with a minimum of 3, two
    // vertices and a cursor position are still refused.
    if (n < FMinPtCount) return kNo;
    FinishList(0);
    return kOk;
  }
  if (event.key != Gestra::kToolKeyEscape) return PassKey(event);
  // After presses at A, B and C the list is A, B, C. The first Escape leaves A, B with FP1 = B,
  // the second leaves A with FP1 = A, the third empties the list and returns to phase 0. With no
  // vertex stored, only the first point is dropped.
  Hide();
  if (n == 0) {
    ChangePhase(0, 0);
  } else if (n == 1) {
    RollBackOneSegment();
    ChangePhase(0, style_.finishAgain);
  } else {
    RollBackOneSegment();
    Show();
    ChangePhase(1, 1);
  }
  return kOk;
}

int32_t TVertexListTool::DoDocDisplay(Gestra::ToolEventDocDisplay& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (Phase() == 0) return kNo;
  return DisplayForCode(event.code, event.code);
}

// -- The list ---------------------------------------------------------------------------------------

int32_t TVertexListTool::QueryAcceptPt(const ToolEventCoords* point) {
  // kNotImplemented from the base means no objection, so the check for a repeat still runs; any
  // other code but kOk is final.
  int32_t code = IToolImp::QueryAcceptPt(point);
  if (code != kOk && code != kNotImplemented) return code;
  if (!FVertices) return kOk;
  IPtrList::Node* last = nullptr;
  code = FVertices->GetLast(&last);
  if (code != kOk || last == nullptr) return code;
  const ToolEventCoords* vertex = VertexAt(FVertices.get(), last);
  const bool sameView = vertex->view1 == point->view1 && vertex->view2 == point->view2;
  const double distance = std::hypot(point->real.x - vertex->real.x, point->real.y - vertex->real.y);
  // Only the last vertex is compared, so a path may return to its first point. Height is ignored,
  // and the same spot in another view is accepted. While the list is empty a repeat passes here,
  // and the track check in AddIfFar has to catch it.
  return sameView && distance < kRepeatDistance ? kNo : kOk;
}

// Adds one vertex, or two when the list is empty, because FP1 was held back at the first press.
// Later FP1 is already the last entry and must not be added again. If appending FP2 fails, an FP1
// added just before stays in the list.
int32_t TVertexListTool::AddSegment() {
  if (!FVertices) return kOutOfMemory;
  Toolra::TMakeAllocSafe guard;
  if (VertexCount() == 0) {
    const int32_t code = AppendCopy(FVertices.get(), FP1);
    if (code != kOk) return code;
  }
  return AppendCopy(FVertices.get(), FP2);
}

int32_t TVertexListTool::RollBackOneSegment() {
  if (!FVertices) return kNo;
  IPtrList::Node* last = nullptr;
  int32_t code = FVertices->GetLast(&last);
  if (code != kOk) return code;
  code = FVertices->RemoveNode(last, 1);
  if (code != kOk) return code;
  FVertices->GetLast(&last);
  // FP1 is copied by value, so it stays valid when this vertex is removed in turn. The next
  // segment then starts from there.
  if (last != nullptr) FP1 = *VertexAt(FVertices.get(), last);
  return kOk;
}

uint32_t TVertexListTool::VertexCount() const {
  uint32_t count = 0;
  if (FVertices) FVertices->GetCount(&count);
  return count;
}

bool TVertexListTool::Accepts(const ToolEventCoords& point) {
  const int32_t code = QueryAcceptPt(&point);
  return code == kOk || code == kNotImplemented;
}

bool TVertexListTool::AddIfFar(const ToolEventCoords& point) {
  FP2 = point;
  if (!FarEnough(FP1, FP2)) return false;
  // Out of memory the press goes on as if the vertex had been added.
  AddSegment();
  // The next segment starts where this one ended; AddSegment relies on FP1 matching the last
  // vertex.
  FP1 = FP2;
  return true;
}

void TVertexListTool::FinishList(int32_t again) {
  Hide();
  // When PostAction answers false, the list and the phase are kept, with the feedback already
  // hidden. The list may be cleared only after the post, because the record points to it.
  if (!PostAction()) return;
  ClearVertices();
  ChangePhase(0, again);
}

void TVertexListTool::ClearVertices() {
  if (FVertices) FVertices->Clear(1);
}

int32_t TVertexListTool::GetMinPtCountOf(uint32_t* out) const { return Gestra::CopyOut(FMinPtCount, out); }

int32_t TVertexListTool::SetMinPtCountOf(uint32_t count) {
  // One segment needs two vertices. A smaller count is refused and the former minimum stays.
  if (count < 2) return kInvalidArg;
  FMinPtCount = count;
  return kOk;
}

// -- Feedback and records ------------------------------------------------------------------------------

int32_t TVertexListTool::PostFeedback(uint32_t reason) {
  int32_t code = kOk;
  // Draws a line between each pair of neighbours, so three vertices give two lines. A single
  // vertex has no segment yet. The first request that fails ends the walk, and its code is
  // answered without drawing the rubber line.
  if (FVertices && VertexCount() > 1) {
    IPtrList::Node* node = nullptr;
    FVertices->GetFirst(&node);
    const ToolEventCoords* previous = nullptr;
    while (node != nullptr) {
      const ToolEventCoords* vertex = VertexAt(FVertices.get(), node);
      if (previous != nullptr) {
        code = PostPoints(kToolDrawLine, reason, {previous, vertex});
        if (code != kOk) return code;
      }
      previous = vertex;
      IPtrList::Node* next = nullptr;
      FVertices->GetNext(node, &next);
      node = next;
    }
  }
  // The line from the last vertex to the cursor exists only in phase 1, and it is drawn even while
  // the list is empty.
  if (Phase() == 1) code = PostPoints(kToolDrawLine, reason, {&FP1, &FP2});
  return code;
}

void TVertexListTool::FillRecord(TToolRecord& record, TRecordUse use) {
  if (use == TRecordUse::kFeedback) return ICADToolImp::FillRecord(record, use);
  // The record carries the tool's own list, not a copy. FinishList clears it after posting, so a
  // receiver must copy what it wants to keep.
  record.vertexList = {{sizeof(ToolNotifyVertexList), 0, 0}, FVertices.get()};
}

int32_t TVertexListTool::KnownPoint(uint32_t index, const ToolEventCoords** out) {
  const bool held = Phase() == 1;
  // Stored vertices are not offered as known points, only the last one taken and the cursor's
  // point.
  return PickKnown(index, {{&FP1, held}, {&FP2, held}}, out);
}

}  // namespace Penvale
