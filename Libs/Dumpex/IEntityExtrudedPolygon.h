// A polygon extruded into a prism: its corners' X and Y at the base Z make the bottom face, the
// same at base Z + height the top face. Made only by type code (AddNewEntity with 8); reach this
// interface with CastTo(GetEntityClassID(8)).
#pragma once

#include "Dumpex/IEntityPolygon.h"

namespace Dumpex {

class IEntityExtrudedPolygon : public virtual IEntityPolygon {
public:
  // Getters: kInvalidArg for a null out.
  virtual int32_t GetBaseZ(double* out) = 0;
  // Stores any value. kOk.
  virtual int32_t SetBaseZ(double baseZ) = 0;
  // The unit extrusion direction; kept, not written to DMP files.
  virtual int32_t GetDirection(Fundal::T_POINT3D* out) = 0;
  // The direction becomes `vector` divided by its length; with keepHeight 0 the height becomes that
  // length. kInvalidArg, nothing changed, for a null vector or a length below 1e-8 or not finite.
  virtual int32_t SetDirection(const Fundal::T_POINT3D* vector, int32_t keepHeight) = 0;
  virtual int32_t GetHeight(double* out) = 0;
  // kInvalidArg, nothing changed, unless height >= 1e-8 (NaN included).
  virtual int32_t SetHeight(double height) = 0;
  // 1 when set, 0 when clear.
  virtual int32_t GetSolidFlag(uint32_t* out) = 0;
  // The flag becomes bit 0 of the argument. kOk.
  virtual int32_t SetSolidFlag(int32_t flag) = 0;
  // The unit normal of the corner ring by Newell's method (an open ring without its closing edge);
  // only pairs of neighbouring vertices count. kFailed with *out untouched when the sum is zero or
  // not finite (fewer than three distinct corners, collinear corners, no corners).
  virtual int32_t GetNormal(Fundal::T_POINT3D* out) = 0;
};

} // namespace Dumpex
