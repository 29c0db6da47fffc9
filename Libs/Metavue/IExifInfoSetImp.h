// The set class of every EXIF set and sub-set: the tagged value set with its own destructor only.
#pragma once

#include "Contara/ITaggedValSetImp.h"

namespace Metavue {

class IExifInfoSetImp : public Contara::ITaggedValSetImp {
public:
  IExifInfoSetImp() = default;
  ~IExifInfoSetImp() override;
};

} // namespace Metavue
