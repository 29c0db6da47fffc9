// An Arc+ export project: the entity list that the DMP exporter writes, owned by the project.
#pragma once

#include <cstdint>

#include "Dumpex/IEntityList.h"

namespace Dumpex {

class IProject : public virtual Fundal::IStdDataInterface {
public:
  // The project's entity list with a reference added. kInvalidArg for a null out; kOutOfMemory with
  // *out null when the list could not be made with the project.
  virtual int32_t GetEntities(IEntityList** out) = 0;
};

} // namespace Dumpex
