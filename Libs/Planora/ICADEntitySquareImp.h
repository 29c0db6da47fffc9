// The square (kind 5): the four-vertex outline of TCADRectKindImp that its handles keep square about
// its centre: a vertex drag takes the smaller half side, an edge drag moves all four sides.
#pragma once

#include "Planora/ICADEntityKinds.h"
#include "Planora/TCADRectKindImp.h"

namespace Planora {

class ICADEntitySquareImp : public ICADEntitySquare, public TCADRectKindImp {
public:
  // Answers the ICADEntitySquare interface.
  static const char* const ClassID;

  ICADEntitySquareImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;
};

} // namespace Planora
