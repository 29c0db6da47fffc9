// The polyline tool (polylines and polygons) on the vertex-list pattern: finished by a double click
// or the space key (open), or by a finish action, which may close the figure (at least 3 vertices).
// Its action-done record adds the closed flag.
#pragma once

#include "Penvale/ICADToolPolyline.h"
#include "Penvale/TVertexListTool.h"

namespace Penvale {

class ICADToolPolylineImp : public ICADToolPolyline, public TVertexListTool {
public:
  ICADToolPolylineImp();

  int32_t GetMinPtCount(uint32_t* out) override { return GetMinPtCountOf(out); }
  int32_t SetMinPtCount(uint32_t count) override { return SetMinPtCountOf(count); }
  // Action 0 in phase 1 finishes, closed when the record's flag is set; too few vertices (fewer than
  // the minimum, or 2 or fewer for a closed figure) answer kNo, as does phase 0. Other actions and
  // phases go to Gestra.
  int32_t DoAction(Gestra::ToolEventDoAction& event) override;

protected:
  void FillRecord(TToolRecord& record, TRecordUse use) override;

private:
  bool FClosed = false;
};

}  // namespace Penvale
