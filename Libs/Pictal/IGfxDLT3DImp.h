// The space-to-plane direct linear transform (see TGfxDLTImp.h): fitted on the x and y of the
// space points, so z weighs 0 in the forward map and the inverse gives z = 0. Constructed with
// `new IGfxDLT3DImp()` and freed through the base object model. CastTo does not answer ClassID.
#pragma once

#include "Pictal/TGfxDLTImp.h"

namespace Pictal {

// One reference point pair (size-prefixed; the size word is at least sizeof).
struct GfxDLT3DPoint {
  uint32_t size;
  Fundal::T_POINT3D first;
  Fundal::T_POINT2D second;
  char name[64]; // zero-terminated
  uint8_t reserved[16];
};

using GfxDLT3DStreamableCoeffs = GfxDLTStreamableCoeffs;

extern template class TGfxDLTImp<GfxDLT3DPoint, GfxDLT3DStreamableCoeffs>;

class IGfxDLT3DImp : public TGfxDLTImp<GfxDLT3DPoint, GfxDLT3DStreamableCoeffs> {
public:
  static const char* const ClassID;

  IGfxDLT3DImp() = default;
};

} // namespace Pictal
