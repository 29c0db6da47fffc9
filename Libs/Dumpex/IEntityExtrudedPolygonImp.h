// The extruded polygon kind (type code 8): closed, base Z 0, height 1, direction (0, 0, 1), solid
// flag set. Not exported: clients make it by type code and reach it through its interface.
#pragma once

#include "Dumpex/IEntityExtrudedPolygon.h"
#include "Dumpex/IEntityPolygonImp.h"

namespace Dumpex {

class [[gnu::visibility("hidden")]] IEntityExtrudedPolygonImp : public IEntityExtrudedPolygon,
                                                                public IEntityPolygonImp {
public:
  static const char* const ClassID; // "IEntityExtrudedPolygon"

  IEntityExtrudedPolygonImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t GetBaseZ(double* out) override;
  int32_t SetBaseZ(double baseZ) override;
  int32_t GetDirection(Fundal::T_POINT3D* out) override;
  int32_t SetDirection(const Fundal::T_POINT3D* vector, int32_t keepHeight) override;
  int32_t GetHeight(double* out) override;
  int32_t SetHeight(double height) override;
  int32_t GetSolidFlag(uint32_t* out) override;
  int32_t SetSolidFlag(int32_t flag) override;
  int32_t GetNormal(Fundal::T_POINT3D* out) override;
  ~IEntityExtrudedPolygonImp() override;

private:
  double baseZ_ = 0.0;
  double height_ = 1.0;
  Fundal::T_POINT3D direction_{0.0, 0.0, 1.0};
  bool solid_ = true;
};

} // namespace Dumpex
