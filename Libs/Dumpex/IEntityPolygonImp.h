// The polygon kind (type code 4): open, with an empty sub-entity list made by the constructor.
// Where that list could not be made, the vertex operations answer kOutOfMemory.
#pragma once

#include "Dumpex/IEntityImp.h"
#include "Dumpex/IEntityPolygon.h"

namespace Dumpex {

class IEntityPolygonImp : public virtual IEntityPolygon, public virtual IEntityImp {
public:
  static const char* const ClassID; // "IEntityPolygon"

  IEntityPolygonImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t AcceptsThisSubEntity(uint32_t typeCode) override;
  int32_t AddVertexPt(const Fundal::T_POINT3D* point) override;
  int32_t GetVertexCount(uint32_t* out) override;
  int32_t GetVertexPt(uint32_t index, Fundal::T_POINT3D* out) override;
  int32_t SetVertexPt(uint32_t index, const Fundal::T_POINT3D* point) override;
  int32_t IsClosed() override;
  int32_t MakeClosed(int32_t closed) override;
  ~IEntityPolygonImp() override;

private:
  bool closed_ = false;
};

} // namespace Dumpex
