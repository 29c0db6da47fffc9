#include "Planora/ICADStdEntitySelectorImp.h"

#include "Fundal/ResultCodes.h"

namespace Planora {

const char* const ICADStdEntitySelectorImp::ClassID = "ICADStdEntitySelectorImp";

ICADStdEntitySelectorImp::ICADStdEntitySelectorImp(ICADDrawing* drawing) : drawing_(drawing) {}

void* ICADStdEntitySelectorImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntitySelector*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t ICADStdEntitySelectorImp::SelectEntity(CADEntityDataHdr*, CADSelectParams*) {
  return Fundal::kNotImplemented;
}

} // namespace Planora
