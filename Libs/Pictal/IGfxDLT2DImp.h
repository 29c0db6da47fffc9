// The plane-to-plane direct linear transform (see TGfxDLTImp.h). Constructed with
// `new IGfxDLT2DImp()` (no points, not valid, coefficients and errors 0) and freed through the base
// object model. CastTo does not answer ClassID.
#pragma once

#include "Pictal/TGfxDLTImp.h"

namespace Pictal {

// One reference point pair (size-prefixed; the size word is at least sizeof).
struct GfxDLT2DPoint {
  uint32_t size;
  Fundal::T_POINT2D first;
  Fundal::T_POINT2D second;
  char name[64]; // zero-terminated
  uint8_t reserved[16];
};

using GfxDLT2DStreamableCoeffs = GfxDLTStreamableCoeffs;

extern template class TGfxDLTImp<GfxDLT2DPoint, GfxDLT2DStreamableCoeffs>;

class IGfxDLT2DImp : public TGfxDLTImp<GfxDLT2DPoint, GfxDLT2DStreamableCoeffs> {
public:
  static const char* const ClassID;

  IGfxDLT2DImp() = default;
};

} // namespace Pictal
