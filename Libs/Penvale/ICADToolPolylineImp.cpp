/*
 * Finishes a vertex list as an open or closed figure. DoAction checks the phase and the vertex
 * count, leaves the closed request in FClosed and calls FinishList; FillRecord then turns FClosed
 * into the record's closed flag.
 */
#include "Penvale/ICADToolPolylineImp.h"

#include "Fundal/ResultCodes.h"
#include "Penvale/TToolRecord.h"

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

ICADToolPolylineImp::ICADToolPolylineImp() : TVertexListTool({.finishAgain = 1, .addAgain = 1}) {}

int32_t ICADToolPolylineImp::DoAction(Gestra::ToolEventDoAction& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.action != Gestra::kToolActionFinish || Phase() > 1) return IToolImp::DoAction(event);
  if (Phase() == 0) return kNo;
  const bool closed = event.closed != 0;
  const uint32_t n = VertexCount();
  if (n < FMinPtCount || (closed && n <= 2)) return kNo;
  FClosed = closed;
  FinishList(0);
  return kOk;
}

void ICADToolPolylineImp::FillRecord(TToolRecord& record, TRecordUse use) {
  if (use == TRecordUse::kFeedback) return TVertexListTool::FillRecord(record, use);
  record.polyline = {{sizeof(ToolNotifyPolyline), 0, 0}, FVertices.get(), FClosed ? kToolFlagClosed : 0};
  // Used up here, so a later figure finished by double click or space goes out open.
  FClosed = false;
}

}  // namespace Penvale
