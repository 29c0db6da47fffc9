// The object-snap engine of a drawing: the snap point of one mode on one entity, and the pull of
// points onto the drawing's construction lines. The query records belong with the snap geometry.
#pragma once

#include "Fundal/IStdInterface.h"

#include <cstdint>

namespace Contara {
class IRecList;
}

namespace Planora {

class ICADDrawing;
struct CADSnapEnableParms;
struct CADSnapKnownElems;
struct CADSnapKnownElement;
struct CADSnapParms;

class ICADEntitySnapper : public virtual Fundal::IStdInterface {
public:
  virtual int32_t CheckSnapEnabled(uint32_t mode, CADSnapEnableParms* parms, uint32_t* index) = 0;
  virtual int32_t GetKElent(CADSnapKnownElems* elems, uint32_t key, CADSnapKnownElement** element,
                            uint32_t* index) = 0;
  virtual int32_t SnapEntity(CADSnapParms* parms) = 0;
  virtual int32_t Snap2DPointsToXLines(ICADDrawing* drawing, Contara::IRecList* points, double tolerance) = 0;
};

} // namespace Planora
