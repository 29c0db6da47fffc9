// The standard object snapper a drawing makes for itself. The snap geometry comes with its own work;
// until then every operation answers kNotImplemented.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Planora/ICADEntitySnapper.h"

namespace Planora {

class ICADStdEntitySnapperImp : public ICADEntitySnapper, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t CheckSnapEnabled(uint32_t mode, CADSnapEnableParms* parms, uint32_t* index) override;
  int32_t GetKElent(CADSnapKnownElems* elems, uint32_t key, CADSnapKnownElement** element,
                    uint32_t* index) override;
  int32_t SnapEntity(CADSnapParms* parms) override;
  int32_t Snap2DPointsToXLines(ICADDrawing* drawing, Contara::IRecList* points, double tolerance) override;
};

} // namespace Planora
