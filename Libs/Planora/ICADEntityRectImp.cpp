/*
 * Ties the shared four-vertex outline to the rectangle kind: it answers the kind's interface and
 * passes handle drags to DragHandle with square off, leaving the remaining operations to the base
 * classes.
 */
#include "Planora/ICADEntityRectImp.h"

namespace Planora {

const char* const ICADEntityRectImp::ClassID = "ICADEntityRectImp";

ICADEntityRectImp::ICADEntityRectImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADRectKindImp(drawing, record) {}

void* ICADEntityRectImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityRect*>(this);
  return ICADEntityImp::CastTo(classId);
}

int32_t ICADEntityRectImp::HandleMoved(const CADEntityHandleInfo* info) {
  return DragHandle(info, /*square=*/false);
}

} // namespace Planora
