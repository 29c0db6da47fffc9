// Values many of the core library's tests use, defined once: the tests compile in batches of several
// sources, where two definitions of one name would clash.
#pragma once

#include <cstdint>
#include <limits>
#include <numbers>

namespace VantorLib {

inline constexpr double kDegree = std::numbers::pi / 180;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
// An index that names no record.
inline constexpr uint32_t kNone = 0xFFFFFFFF;

} // namespace VantorLib
