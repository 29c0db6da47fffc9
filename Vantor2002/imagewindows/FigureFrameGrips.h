// A square or rectangle keeps, under its grips, the shape it was made with: its right angles (a square's
// equal sides too) and its sides' directions, in the frame it was made in. Typed in world coordinates it
// was made a rectangle of the world, which under a georeference that is no similarity (axes of unequal
// scales turned or sheared, a bilinear map) is a parallelogram, or less, of the pixels; clicked or typed
// in pixels, a rectangle of the pixels. A grip rebuilds the figure in that frame: in the world, on its
// world points, the dragged point being the map of the pixel under the pointer, and the pixels the
// inverse map of the new corners; in the image as the vector's own grip edit does.
//
// The project file keeps no mark of the frame a figure was made in (a vector's flags are stored three
// bits wide), so the figure's shape tells it, whole: it is kept in the frame where its corners are right
// angles. Where they are in both (within the rounding a round trip through the map leaves: a figure
// along the axes of a map that scales each axis on its own, as one scaled by two known lengths), a square
// keeps the frame where its sides are equal, its grips squaring it there; under a similarity both frames
// hold it and give one figure. A rectangle right angled in both keeps its shape under grips in either. A
// square that a corner grip made a rectangle right angled in both frames tells neither: its grips work
// on the pixels.
//
// A circle is its centre and a point of its rim in either frame, round in both; its grips need no frame.
#pragma once

#include "Fundal/FundalTypes.h"
#include "imagewindows/SelectionEdits.h"

#include <cstdint>

namespace VantorLib {
class IVantorVector;
}

namespace Vantor {

// Whether the grips of `vector` rebuild it in the world: a square or rectangle whose corners' world
// points (`worldOf` their pixels) are nearer right angles than its pixels are, or, both right angled
// within their rounding (MapRounding.h), whose sides are equal in the world and not in the pixels. False
// for every other kind and a vector that cannot be read.
bool KeepsShapeInWorld(VantorLib::IVantorVector& vector, const TWorldOf& worldOf);

enum class TGripOutcome : uint8_t { kMoved, kNoSize, kNoImagePoint, kNotMoved };

// Grip `grip` of the entity of a square or rectangle (its corners 0 to 3, its centre 4, its sides 5 to
// 8) dragged to the image point `at`, made on the world points through `maps`: the corner or side goes
// through worldOf(at) as the vector's grip edit moves it in the pixels (the centre moves the whole
// figure there); the pixels are imageOf the new corners; z is kept. Nothing changes where a side that had
// a size would lose it (within `clickPrecision`, image units, or the rounding of its points, in the
// pixels or in the world): kNoSize; nor where a corner has no pixel (beyond a bilinear map's fold):
// kNoImagePoint; nor where the grip is none of these, or the vector cannot be read or written: kNotMoved.
TGripOutcome MoveQuadGripInWorld(const TPointMaps& maps, VantorLib::IVantorVector& vector, uint32_t grip,
                                 const Fundal::T_POINT2D& at, double clickPrecision);

}  // namespace Vantor
