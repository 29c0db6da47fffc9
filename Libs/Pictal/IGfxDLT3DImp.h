// The space-to-plane direct linear transform (see TGfxDLTImp.h): fitted on the x and y of the
// space points, so z weighs 0 in the forward map and the inverse gives z = 0. Constructed with
// `new IGfxDLT3DImp()` and freed through the base object model. CastTo does not answer ClassID.
#pragma once

#include "Pictal/TGfxDLTImp.h"

namespace Pictal {

using GfxDLT3DPoint = TGfxDLTPoint<Fundal::T_POINT3D>;
using GfxDLT3DStreamableCoeffs = GfxDLTStreamableCoeffs;

extern template class TGfxDLTImp<Fundal::T_POINT3D>;

class IGfxDLT3DImp : public TGfxDLTImp<Fundal::T_POINT3D> {
public:
  static const char* const ClassID;
};

} // namespace Pictal
