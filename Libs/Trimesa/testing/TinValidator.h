// The TIN validator: run after every change of a TIN in a test. It reads the TIN through the public
// interfaces only and reports every broken rule:
//   - every triangle is strictly counter-clockwise, its points and edges are live items, and its three
//     edges are its three sides;
//   - every directed side (point to point) belongs to one triangle only;
//   - every edge names exactly the triangles that use it (one or two), and its points are live;
//   - every point's edgeCount equals the number of edge ends naming it;
//   - the two triangles of every interior edge lie on its two sides (no fold);
//   - V - E + T = 2C - L (C connected parts, L parts of the boundary), i.e. no hole, overlap or fold;
//   - every interior edge that is not a constraint is locally Delaunay by the exact in-circle test.
#pragma once

#include "Trimesa/ITINTrgList.h"

#include <gtest/gtest.h>

namespace Trimesa::testing {

struct TinValidation {
  bool delaunay = true;  // check the empty-circle rule
};

::testing::AssertionResult ValidateTin(ITINTrgList* trgs, TinValidation options = {});

} // namespace Trimesa::testing
