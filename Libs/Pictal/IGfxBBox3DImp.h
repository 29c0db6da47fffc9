// The 3D box, over the geometry library's box record. Constructed with `new IGfxBBox3DImp()`
// (empty and marked modified) and freed through the base object model.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Pictal/IGfxBBox3D.h"
#include "Trigal/TrxBBox3D.h"

namespace Pictal {

// Holds no state of its own beyond box_; the modified mark is kept through the inherited
// SetModified.
class IGfxBBox3DImp : public IGfxBBox3D, public virtual Fundal::IStdDataInterfaceImp {
public:
  // Serves as the class's identity by its address, so CastTo needs a reference to this very
  // member.
  static const char* const ClassID;

  IGfxBBox3DImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Empty() override;
  int32_t IsEmpty() override;
  int32_t GetMin(Fundal::T_POINT3D* min) override;
  int32_t GetMax(Fundal::T_POINT3D* max) override;
  int32_t GetMinMax(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) override;
  int32_t AddX(double value, int32_t last) override;
  int32_t AddX(double a, double b, int32_t last) override;
  int32_t AddY(double value, int32_t last) override;
  int32_t AddY(double a, double b, int32_t last) override;
  int32_t AddZ(double value, int32_t last) override;
  int32_t AddZ(double a, double b, int32_t last) override;
  int32_t Add(const Fundal::T_POINT3D* point) override;
  int32_t AddOther(IGfxBBox3D* other) override;
  int32_t Init(const Fundal::T_POINT3D* a, const Fundal::T_POINT3D* b) override;
  int32_t GetFace(uint32_t face, Fundal::T_POINT3D* corners) override;
  int32_t GetVertex(uint32_t vertex, Fundal::T_POINT3D* corner) override;

private:
  // Shared by the six AddX, AddY and AddZ overloads; a and b may come in either order, and a
  // single value is passed as both.
  int32_t Extend(double Fundal::T_POINT3D::*axis, double a, double b, int32_t last);

  // Between a first call with last 0 and the closing one, the corners may be partly set while the
  // flag still says empty. Code that changes the box must also call SetModified(1).
  Trigal::T_BBOX3D box_;
};

} // namespace Pictal
