// An application message as the program shows it, for the tests that compare what a user reads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Toolra/CheckedFormat.h"
#include "shell/AppMessages.h"

namespace Vantor {

// Application message `id`, formatted with `args`.
inline std::string M(uint32_t id, std::initializer_list<Toolra::TFormatArg> args = {}) {
  return Toolra::FormatChecked(GetAppMessage(id), args);
}

} // namespace Vantor
