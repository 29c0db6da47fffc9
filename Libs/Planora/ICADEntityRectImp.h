// The rectangle (kind 4): the four-vertex outline of TCADRectKindImp whose edge handles move one edge
// parallel to itself, its ends sliding along the neighbouring edges, the opposite edge staying.
#pragma once

#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADRectKindImp.h"

namespace Planora {

class ICADEntityRectImp : public ICADEntityRect, public TCADRectKindImp {
public:
  // Answers the ICADEntityRect interface.
  static const char* const ClassID;

  ICADEntityRectImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
};

} // namespace Planora
