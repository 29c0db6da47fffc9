// The class library's colour value. A TColor is either an RGB value (red in bits 0-7, green 8-15,
// blue 16-23) or, with the top bit set, a system colour whose index is in the low byte.
#pragma once

#include <cstdint>

namespace Vcl {

using TColor = uint32_t;

inline constexpr TColor kSystemColorFlag = 0x80000000u;

// The RGB value of `color`: system colours resolve through a table of default system colours (an
// unknown index gives black); every other value comes back unchanged.
uint32_t ColorToRGB(TColor color);

} // namespace Vcl
