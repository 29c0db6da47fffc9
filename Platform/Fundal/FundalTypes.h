// Plain records shared by every library: points, rectangles and the interface identifier.
#pragma once

#include <cstdint>

namespace Fundal {

struct T_POINT2D {
  double x;
  double y;
};

struct T_POINT3D {
  double x;
  double y;
  double z;
};

struct T_IPOINT2D {
  int32_t x;
  int32_t y;
};

struct T_RECT2D {
  double xMin;
  double yMin;
  double xMax;
  double yMax;
};

// A box in space: its minimum and maximum corners, then three further values that the box's users
// carry without interpreting.
struct T_RECT3D {
  double xMin;
  double yMin;
  double zMin;
  double xMax;
  double yMax;
  double zMax;
  double reserved[3];
};
static_assert(sizeof(T_RECT3D) == 72, "nine doubles");

struct T_IRECT2D {
  int32_t xMin;
  int32_t yMin;
  int32_t xMax;
  int32_t yMax;
};

struct GUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];

  friend bool operator==(const GUID&, const GUID&) = default;
};

} // namespace Fundal
