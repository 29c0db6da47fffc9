// The plane-to-plane direct linear transform (see TGfxDLTImp.h). Constructed with
// `new IGfxDLT2DImp()` (no points, not valid, coefficients and errors 0) and freed through the base
// object model. CastTo does not answer ClassID.
#pragma once

#include "Pictal/TGfxDLTImp.h"

namespace Pictal {

using GfxDLT2DPoint = TGfxDLTPoint<Fundal::T_POINT2D>;
using GfxDLT2DStreamableCoeffs = GfxDLTStreamableCoeffs;

extern template class TGfxDLTImp<Fundal::T_POINT2D>;

class IGfxDLT2DImp : public TGfxDLTImp<Fundal::T_POINT2D> {
public:
  static const char* const ClassID;
};

} // namespace Pictal
