// A full circle: an arc whose angle is always 2*pi.
#pragma once

#include "Dumpex/IEntityArc.h"

namespace Dumpex {

class IEntityCircle : public virtual IEntityArc {};

} // namespace Dumpex
