#include "Planora/ICADStdEntitySnapperImp.h"

#include "Fundal/ResultCodes.h"

namespace Planora {

using Fundal::kNotImplemented;

const char* const ICADStdEntitySnapperImp::ClassID = "ICADStdEntitySnapperImp";

void* ICADStdEntitySnapperImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntitySnapper*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t ICADStdEntitySnapperImp::CheckSnapEnabled(uint32_t, CADSnapEnableParms*, uint32_t*) {
  return kNotImplemented;
}
int32_t ICADStdEntitySnapperImp::GetKElent(CADSnapKnownElems*, uint32_t, CADSnapKnownElement**, uint32_t*) {
  return kNotImplemented;
}
int32_t ICADStdEntitySnapperImp::SnapEntity(CADSnapParms*) { return kNotImplemented; }
int32_t ICADStdEntitySnapperImp::Snap2DPointsToXLines(ICADDrawing*, Contara::IRecList*, double) {
  return kNotImplemented;
}

} // namespace Planora
