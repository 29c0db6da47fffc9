// The offset tool. Mode 0: phase 1 shows the distance line (kind 10) from FP1 to FP2; a second point
// far enough moves to phase 2 with the line hidden; the side point in phase 2 posts FP1, FP2, FP3.
// Mode 1 lives in phase 3, where every press posts the point three times. Activation returns to mode
// 0. Display events redraw in phase 1 only, with reason 4.
#pragma once

#include "Penvale/ICADToolImp.h"
#include "Penvale/ICADToolOffset.h"

namespace Penvale {

class ICADToolOffsetImp : public ICADToolOffset, public ICADToolImp {
public:
  static const char* const ClassID;

  ICADToolOffsetImp() = default;

  // Answers the tool's ICADToolOffset for ICADToolOffsetImp::ClassID; hands other identifiers on.
  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetMode(uint32_t* out) override;
  int32_t SetMode(uint32_t mode) override;

  int32_t Activate() override;
  int32_t Deactivate() override;
  int32_t DoMouseDown(Gestra::ToolEventMouseClick& event) override;
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
  int32_t DoKeyDown(Gestra::ToolEventKeyDown& event) override;
  int32_t DoDocDisplay(Gestra::ToolEventDocDisplay& event) override;

protected:
  int32_t PostFeedback(uint32_t reason) override;
  uint32_t RecordPoints(const Gestra::ToolEventCoords* points[4]) override;
  int32_t KnownPoint(uint32_t index, const Gestra::ToolEventCoords** out) override;

private:
  Gestra::ToolEventCoords FP3{};
  uint32_t FMode = 0;
};

}  // namespace Penvale
