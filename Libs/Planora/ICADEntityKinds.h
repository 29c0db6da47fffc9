// The kind interfaces that add no operation to ICADEntity. An entity object of a kind answers its kind
// interface from CastTo with its class's ClassID (ICADEntityLineImp::ClassID ...).
#pragma once

#include "Fundal/IStdInterface.h"

namespace Planora {

class ICADEntityPoint : public virtual Fundal::IStdInterface {};
class ICADEntityLine : public virtual Fundal::IStdInterface {};
class ICADEntityRect : public virtual Fundal::IStdInterface {};
class ICADEntitySquare : public virtual Fundal::IStdInterface {};
class ICADEntityCircle : public virtual Fundal::IStdInterface {};
class ICADEntityArc : public virtual Fundal::IStdInterface {};
class ICADEntityTriangle : public virtual Fundal::IStdInterface {};
class ICADEntityXLine : public virtual Fundal::IStdInterface {};
class ICADEntityBlock : public virtual Fundal::IStdInterface {};

} // namespace Planora
