// A selector for tests and benchmarks that hits an entity by its header box alone: a pick hits when the
// point lies in the box grown by the tolerance, a window when the box lies inside the window (borders
// included). Every call is counted.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Planora/ICADEntitySelector.h"

#include <cstdint>

namespace Planora::Testing {

class TBoxSelector : public ICADEntitySelector, public virtual Fundal::IStdInterfaceImp {
public:
  uint32_t calls = 0;

  int32_t SelectEntity(CADEntityDataHdr* record, CADSelectParams* params) override;
};

// The box selector saying that it reads records only: the drawing's select walk makes no entity object
// for it.
class TRecordBoxSelector : public TBoxSelector {
public:
  void* CastTo(Fundal::ClassIdRef classId) override;
};

} // namespace Planora::Testing
