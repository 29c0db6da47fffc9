// The library's one way to make entities by type code. Internal: clients construct the kinds
// themselves or ask a list for AddNewEntity.
#pragma once

#include <cstdint>

#include "Dumpex/IEntity.h"

namespace Dumpex {

class IEntityImp;

// *out is set to null first (a null out answers kInvalidArg), then receives a new entity of count 0
// of the kind `typeCode` names. Codes 0 and above 8 answer kInvalidArg; code 5 makes nothing and
// answers kOutOfMemory; a failed allocation answers kOutOfMemory.
int32_t NewEntityByType(uint32_t typeCode, IEntity** out);
// The same, handing out the implementation (for the library's own use of its non-virtual members).
int32_t NewEntityImpByType(uint32_t typeCode, IEntityImp** out);

} // namespace Dumpex
