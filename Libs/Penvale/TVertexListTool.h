// The vertex-list pattern of the polyline, spline and free-hand tools. Phase 0: no point; phase 1: the
// first point is taken; the list holds no vertex until a point far enough from it comes, then both.
// Each vertex is a ToolEventCoords record the tool allocated; the list frees a record removed with
// freeing. The action-done record carries the list itself; the list is emptied once the owner has
// accepted the action (a refused action keeps every vertex for another try).
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/TOwnedPtr.h"
#include "Penvale/ICADToolImp.h"

#include <cstdint>

namespace Penvale {

class TVertexListTool : public ICADToolImp {
protected:
  struct TStyle {
    int32_t finishAgain;  // `again` of the phase change after a double click or a one-vertex Escape
    int32_t addAgain;     // `again` of the phase change after a press added a vertex
  };
  // Creates the list; without memory for it the tool holds no vertex and AddSegment answers
  // kOutOfMemory.
  explicit TVertexListTool(const TStyle& style);

public:
  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseClick(Gestra::ToolEventMouseClick& event) override;
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;
  int32_t DoDocDisplay(Gestra::ToolEventDocDisplay& event) override;

  // Gestra's QueryAcceptPt first (a code other than kOk and kNotImplemented is answered); then kNo when
  // the point repeats the last vertex (same view words, real xy distance below 1e-6), else kOk. An
  // error of the list is answered.
  int32_t QueryAcceptPt(const Gestra::ToolEventCoords* point);
  // Appends a copy of FP2, and before it one of FP1 when the list is empty. kOutOfMemory when a copy
  // cannot be made, the list's code when an append fails; a failure stops before the second copy.
  int32_t AddSegment();
  // Removes the last vertex with freeing; FP1 then takes the new last vertex, when one remains.
  // Answers the list's code.
  int32_t RollBackOneSegment();
  uint32_t VertexCount() const;

protected:
  bool Accepts(const Gestra::ToolEventCoords& point);
  // FP2 takes the point; when it lies far enough from FP1 it is added (AddSegment) and becomes FP1.
  bool AddIfFar(const Gestra::ToolEventCoords& point);
  // Hides and posts the action; on acceptance empties the list and ChangePhase(0, again).
  void FinishList(int32_t again);
  void ClearVertices();
  int32_t GetMinPtCountOf(uint32_t* out) const;
  int32_t SetMinPtCountOf(uint32_t count);

  // One line per pair of consecutive vertices, then in phase 1 the line from FP1 to FP2; stops at the
  // first request not drawn.
  int32_t PostFeedback(uint32_t reason) override;
  // Feedback: FP1 and FP2; action done: the vertex list.
  void FillRecord(TToolRecord& record, TRecordUse use) override;
  int32_t KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) override;

  uint32_t FMinPtCount = 2;
  Fundal::TOwnedPtr<Contara::IPtrList> FVertices;

private:
  TStyle style_;
};

}  // namespace Penvale
