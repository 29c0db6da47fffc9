// An axis-aligned box in space that hands out its eight corners and its six faces.
//
// The owner sets the corners and the `empty` flag directly; a new box is empty.
#pragma once

#include "Fundal/FundalTypes.h"

namespace Trigal {

struct T_BBOX3D {
  Fundal::T_POINT3D min{0.0, 0.0, 0.0};
  Fundal::T_POINT3D max{0.0, 0.0, 0.0};
  bool empty = true;

  // Corner i (0 to 7): x from max when bit 2 of i is set, else from min; y follows bit 1, z bit 0.
  // False with out untouched for i > 7. `empty` is not consulted.
  bool GetVertex(unsigned i, Fundal::T_POINT3D* out) const;
  // Four corners of a face into out[0..3]:
  //   0 z = max.z, 1 z = min.z: (min.x, min.y), (max.x, min.y), (max.x, max.y), (min.x, max.y)
  //   2 x = min.x, 3 x = max.x: as (y, z) (min.y, min.z), (max.y, min.z), (max.y, max.z), (min.y, max.z)
  //   4 y = min.y, 5 y = max.y: as (x, z) (min.x, min.z), (max.x, min.z), (max.x, max.z), (min.x, max.z)
  //   6 the outline of face 0 on the ground plane z = 0.
  // False with out untouched when the box is empty or face > 6.
  bool GetFace(unsigned face, Fundal::T_POINT3D* out) const;
};

} // namespace Trigal
