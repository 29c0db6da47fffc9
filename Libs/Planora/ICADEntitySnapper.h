// The object-snap engine of a drawing: the snap point of one mode on one entity, and the pull of points
// onto the drawing's construction lines. The query records are in CADSnapRecords.h. Each operation
// answers a Fundal result code.
#pragma once

#include "Fundal/IStdInterface.h"
#include "Planora/CADSnapRecords.h"

#include <cstdint>

namespace Contara {
class IRecList;
}

namespace Planora {

class ICADDrawing;

class ICADEntitySnapper : public virtual Fundal::IStdInterface {
public:
  // kOk with *index (when given) the first entry whose Mode is exactly `mode`; kNo, *index
  // kCADSnapNoIndex, when none. A null or short table, or one of entries without Entries: kInvalidArg
  // with *index kCADSnapNoIndex.
  virtual int32_t CheckSnapEnabled(uint32_t mode, CADSnapEnableParms* parms, uint32_t* index) = 0;
  // kOk with *element pointing into `elems` at the first of its first 16 elements with `key`, and *index
  // (when given) its position; kNo (null, kCADSnapNoIndex) when none. A null or short record or a null
  // `element`: kInvalidArg with *index kCADSnapNoIndex.
  virtual int32_t GetKElent(CADSnapKnownElems* elems, uint32_t key, CADSnapKnownElement** element,
                            uint32_t* index) = 0;
  // kOk with a result in parms->Result (its Mode set); kNo when this mode finds nothing on this entity;
  // kInvalidArg for invalid parameters; other codes from the kind operations.
  virtual int32_t SnapEntity(CADSnapParms* parms) = 0;
  // Pulls every point of `points` (CADSnap2DPointRec records) within `tolerance` (a plain world
  // distance) onto the drawing's nearest construction line, then consecutive points on two different
  // lines onto their crossing when it lies within the tolerance of the point as given, and removes one
  // of two consecutive points that ended up together (the one farther from its line). kOk; a null
  // drawing or list: kInvalidArg; else the first failure met (points already moved stay moved).
  virtual int32_t Snap2DPointsToXLines(ICADDrawing* drawing, Contara::IRecList* points, double tolerance) = 0;
};

} // namespace Planora
