// How far two points of a window's drawing may lie apart and still be one point: a coordinate is known to
// its rounding, and the world point of an image point (or the image point of a world point) carries the
// other frame's rounding over through the map. A figure taken through the map and back (an edit made in
// the world, a figure typed in world coordinates) differs from where it began by about that much, in the
// last bits of its coordinates, so what is judged equal is judged within it, in each frame.
#pragma once

#include "Fundal/FundalTypes.h"
#include "imagewindows/SelectionEdits.h"

namespace Vantor {

struct TMapRounding {
  double image = 0; // image units
  double world = 0; // world units
  // The world length of the shortest step of a pixel there (the map's least stretch; 0 where the map
  // has no local inverse): a world distance below this many pixels' worth is less than that many pixels
  // in every direction.
  double pixel = 0;
};

// What a round trip through `worldOf` and its inverse leaves of the coordinates about the image point
// `image`: each frame's own rounding at the magnitude of its coordinates there, and the other frame's
// carried through the map's local scale (taken from the map itself; a map without a local inverse there
// carries nothing over), and the world length of a pixel's shortest step there.
TMapRounding MapRoundingAt(const TWorldOf& worldOf, const Fundal::T_POINT2D& image);

} // namespace Vantor
