// Length units: the printers, rasters and drawings count in inches (dots per inch), the project in
// metres and millimetres.
#pragma once

namespace Toolra {

inline constexpr double kInchesPerMetre = 39.37007874015748;
inline constexpr double kInchesPerMm = 0.03937007874015748;
inline constexpr double kMetresPerInch = 0.0254;

} // namespace Toolra
