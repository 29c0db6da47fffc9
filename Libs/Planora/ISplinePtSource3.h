// A spline entity's control points as a point source for the B-spline (Pictal's IGfxPtSource3): read
// live at each call, x and y with z 0; flag 1 (kGfxPtClosed) is the spline's closed flag. It holds the
// spline without a reference and must not outlive it. Made by AllocSplinePtSrc (CADSplinePoints.h).
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Pictal/IGfxPtSource3.h"

namespace Planora {

class ICADEntity;
class ICADEntitySpline;

class ISplinePtSource3 : public Pictal::IGfxPtSource3, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // `entity` is the same object as `spline`, seen as an entity (its points and count).
  ISplinePtSource3(ICADEntitySpline* spline, ICADEntity* entity);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // kOk for flag 1 on a closed spline; kNo for an open one and for every other flag.
  int32_t GetFlag(uint32_t mask) override;
  // The flags are the spline's: kNotImplemented.
  int32_t SetFlag(uint32_t mask, int32_t on) override;
  int32_t GetFlags(uint32_t* flags) override;
  int32_t SetFlags(uint32_t flags) override;
  // The spline's GetPtCount.
  int32_t GetCount(uint32_t* count) override;
  // The spline's GetPoint with z 0; the out point is written only on success.
  int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* point) override;
  // kNotImplemented.
  int32_t GetBoundingBox(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) override;

private:
  ICADEntitySpline* spline_;
  ICADEntity* entity_;
};

} // namespace Planora
