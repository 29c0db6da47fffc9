// The points of a spline rubber band as a point source for Pictal's curve computers: the vertices
// clicked so far, then the pointer's current position, as image points with z 0. The band is always
// an open curve. The source reads the request live and owns nothing: it must be freed (through the
// base object model) before the request goes.
#pragma once

#include <cstdint>

#include "Fundal/IStdDataInterfaceImp.h"
#include "Pictal/IGfxPtSource3.h"

namespace Penvale {
struct ToolDrawSpline;
}

namespace Vantor {

class IRubberBandSplinePtSource3 : public Pictal::IGfxPtSource3, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // `request` (not owned, not null) must outlive the source; its vertex list (null counts as empty)
  // holds ToolEventCoords pointers.
  explicit IRubberBandSplinePtSource3(const Penvale::ToolDrawSpline* request);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // kNo for every mask: no flag is set, so the curve is open.
  int32_t GetFlag(uint32_t mask) override;
  // kNotImplemented: the flags come from the request.
  int32_t SetFlag(uint32_t mask, int32_t on) override;
  int32_t GetFlags(uint32_t* flags) override;
  int32_t SetFlags(uint32_t flags) override;
  // The list's count plus one. A list that cannot be counted answers its code. Null: kInvalidArg.
  int32_t GetCount(uint32_t* count) override;
  // Index below the list's count: that vertex's image point; any other index: the current position's.
  // Null out: kInvalidArg; a null vertex: kFailed; the list's failures are answered.
  int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* point) override;
  // kNotImplemented.
  int32_t GetBoundingBox(Fundal::T_POINT3D* min, Fundal::T_POINT3D* max) override;

private:
  int32_t ListCount(uint32_t* count) const;

  const Penvale::ToolDrawSpline* request_;
};

} // namespace Vantor
