// The line kind (type code 2), from (0, 0, 0) to (100, 100, 100) when new.
#pragma once

#include "Dumpex/IEntityImp.h"
#include "Dumpex/IEntityLine.h"
#include "Dumpex/TPointPair.h"

namespace Dumpex {

// IEntityLine and IEntityImp share one virtual IEntity, so the base class's methods also implement
// the line interface's inherited ones.
class IEntityLineImp : public IEntityLine, public virtual IEntityImp {
public:
  static const char* const ClassID; // "IEntityLine"

  IEntityLineImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  // Overridden because the base copy knows nothing of the points below.
  int32_t Clone(IEntity** out) override;
  int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* out) override;
  int32_t SetPoint(uint32_t index, const Fundal::T_POINT3D* point) override;
  ~IEntityLineImp() override;

private:
  TPointPair points_;
};

} // namespace Dumpex
