// The free-hand tool on the vertex-list pattern: while the left button alone is held, moves add every
// point far enough from the last; the release adds the last point. Without the button held the rubber
// band does not follow the cursor.
#pragma once

#include "Penvale/ICADToolFreeHand.h"
#include "Penvale/TVertexListTool.h"

namespace Penvale {

class ICADToolFreeHandImp : public ICADToolFreeHand, public TVertexListTool {
public:
  ICADToolFreeHandImp();

  int32_t GetMinPtCount(uint32_t* out) override { return GetMinPtCountOf(out); }
  int32_t SetMinPtCount(uint32_t count) override { return SetMinPtCountOf(count); }
  int32_t DoMouseMove(Gestra::ToolEventMouseMove& event) override;
  int32_t DoMouseUp(Gestra::ToolEventMouseClick& event) override;
};

}  // namespace Penvale
