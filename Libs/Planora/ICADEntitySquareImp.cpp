/*
 * Ties the square kind to the shared four-vertex outline of TCADRectKindImp; the one behaviour set
 * here is that a handle drag goes to DragHandle with its square switch on.
 */
#include "Planora/ICADEntitySquareImp.h"

namespace Planora {

const char* const ICADEntitySquareImp::ClassID = "ICADEntitySquareImp";

ICADEntitySquareImp::ICADEntitySquareImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADRectKindImp(drawing, record) {}

void* ICADEntitySquareImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntitySquare*>(this);
  return ICADEntityImp::CastTo(classId);
}

int32_t ICADEntitySquareImp::HandleMoved(const CADEntityHandleInfo* info) {
  return DragHandle(info, /*square=*/true);
}

} // namespace Planora
