// Whether a rectified image's georeference is the map of the drawing it is stored with. The program keeps
// every figure's world points the map of its pixels, at creation as after every edit, so a stored map
// that puts the figures' pixels elsewhere than their stored world points is not the map they were drawn
// with: a file changed after it was saved (a coefficient of 3e15 puts a board surveyed at 5e6 m 2.7e12 m
// away, well within the coordinates the program takes, and the image's own points still map back onto
// themselves). The figures tell within the rounding of the map; where no figure tells, the control points
// a framing was fitted on tell, within the image's size (their X and Y are survey data, which keep what was
// typed and may differ from the map by a survey's error, a slip confirmed, or a photo point dragged).
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>

namespace Pictal {
class IGfxRotoTrans;
struct TGfxPointMap;
}  // namespace Pictal

namespace VantorLib {

class IVantorRectifiedImage;
struct VS_CMPIMAGE;

// What the drawing says of a map.
struct TDrawingMapVerdict {
  int32_t reason = 0;     // kRotoTransSound, kRotoTransFiguresElsewhere or kRotoTransControlPointsElsewhere
  double distance = 0.0;  // metres: the farthest figure point from its stored world point, or the nearest
                          // control point from its X, Y
};

// How far the world point `map` gives `pixel` may lie from a world point stored for it when either was
// computed from the other through the map (the world point as the map of the pixel, or the pixel as the
// inverse of a world point typed or edited in the world): kRoundTripRoundings roundings of a double of the
// forward map's terms, grown by the map's condition there (a pixel's rounding is a world point's over the
// map's inverse), and of the pixel's coordinates and the centre it is taken from, grown by the pixel's size.
// Infinite where the map collapses (a bilinear map's fold), where no world point tells a pixel.
double MapRounding(const Pictal::TGfxPointMap& map, const Fundal::T_POINT2D& pixel);

// The image's size in the world: the diagonal of the world box of its outline through the map (the box of
// the map of the corners of the outline's box, where an affine or bilinear map is extreme). The outline is
// the corners of the image's trapezium, or where the trapezium is a point (an image never oriented), the
// pixels of its control points. 0 for no outline or a map that cannot be applied there.
double ImageWorldSize(Pictal::IGfxRotoTrans& map, const VS_CMPIMAGE& image);
// The same through the image's interface and its own georeference (0 without one).
double ImageWorldSize(IVantorRectifiedImage& image);

// Whether the map is a framing's (similarity, affine or bilinear), fitted to put its control points'
// pixels at their X and Y. Axis scales are fitted on known lengths: the control points keep the X and Y a
// survey gave them, however far from the map of their pixels (a scaling has no offset).
bool FramedOnControlPoints(Pictal::IGfxRotoTrans& map);

// The map judged against the image's drawing: kRotoTransFiguresElsewhere when it puts a vertex of a figure
// farther from its stored world point than MapRounding; otherwise, where no figure is stored and the map
// is a framing's (FramedOnControlPoints), kRotoTrans-
// ControlPointsElsewhere when it puts every control point used in computations (one at least) farther
// from its X, Y than the image's size (ImageWorldSize). kRotoTransSound otherwise, and for a map that is not
// an IGfxRotoTransImp's. Allocates nothing.
TDrawingMapVerdict JudgeDrawingMap(Pictal::IGfxRotoTrans& map, const VS_CMPIMAGE& image);

}  // namespace VantorLib
