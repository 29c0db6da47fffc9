// The progress callback of the library's long computations (the rectifiers' runs, the orientation
// search): called with (0, the percentage done, the caller's user pointer); an answer of 0 stops the
// computation.
#pragma once

#include <cstdint>

namespace VantorLib {

using TVantorProgressProc = int32_t (*)(uint32_t zero, uint32_t percent, void* user);

} // namespace VantorLib
