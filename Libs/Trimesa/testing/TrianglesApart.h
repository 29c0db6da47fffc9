// The independent oracle of the tests and the fuzz target of the TIN stream reader: whether two
// triangles' interiors are apart, by exact orientation tests. Two convex figures whose interiors do not
// meet are parted by the line of a side of one of them, so one of the six lines must have the other
// triangle wholly on its outer closed half-plane. Header only, so that the fuzz build needs no test
// library.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Trigal/TrxPredicates.h"

#include <algorithm>
#include <array>

namespace Trimesa::testing {

// Corners counter-clockwise.
using TriangleCorners = std::array<Fundal::T_POINT2D, 3>;

inline bool PartedBySideOf(const TriangleCorners& a, const TriangleCorners& b) {
  for (int k = 0; k < 3; ++k) {
    const bool outside = std::all_of(b.begin(), b.end(), [&](const Fundal::T_POINT2D& p) {
      return Trigal::PtOrientationSign(&a[k], &a[(k + 1) % 3], &p) <= 0;
    });
    if (outside) return true;
  }
  return false;
}

inline bool TrianglesApart(const TriangleCorners& a, const TriangleCorners& b) {
  return PartedBySideOf(a, b) || PartedBySideOf(b, a);
}

} // namespace Trimesa::testing
