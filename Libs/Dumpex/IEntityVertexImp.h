// The vertex kind (type code 1); its point starts at the origin.
#pragma once

#include "Dumpex/IEntityImp.h"
#include "Dumpex/IEntityVertex.h"

namespace Dumpex {

class IEntityVertexImp : public IEntityVertex, public virtual IEntityImp {
public:
  static const char* const ClassID; // "IEntityVertex"

  IEntityVertexImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t Clone(IEntity** out) override;
  int32_t GetPoint(Fundal::T_POINT3D* out) override;
  int32_t SetPoint(const Fundal::T_POINT3D* point) override;
  ~IEntityVertexImp() override;

private:
  Fundal::T_POINT3D point_{0.0, 0.0, 0.0};
};

} // namespace Dumpex
