// The broken-invariant report of the command manager: the condition's text as written in the checks'
// documentation, the source file and the line; then the program stops.
#pragma once

#include <source_location>

#include "Fundal/ResultCodes.h"

namespace Ordonna {

inline void CheckInvariant(bool holds, const char* condition,
                           std::source_location where = std::source_location::current()) {
  if (!holds) Fundal::AssertFailed(condition, where.file_name(), static_cast<int>(where.line()));
}

} // namespace Ordonna
