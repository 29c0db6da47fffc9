// Whether a rectified image's georeference is the map of the drawing it is stored with. The program keeps
// every figure's world points the map of its pixels, at creation as after every edit, so a stored map
// that puts the figures' pixels elsewhere than their stored world points is not the map they were drawn
// with: a file changed after it was saved (a coefficient of 3e15 puts a board surveyed at 5e6 m 2.7e12 m
// away, well within the coordinates the program takes, and the image's own points still map back onto
// themselves). The figures tell within the rounding of the map, or a thousandth of a pixel's ground size
// where that is more: no survey tells a map that close. The map is also judged by what fixed it, whether
// or not there are figures: a framing by its control points, a scaling by its known measures. Their
// survey data (X, Y, lengths) keep what was typed and may differ from the map by a survey's error, and
// points may be added, dragged or left out after the fit; so the stored map is not asked to meet them,
// only to lie as near the map they fix now as their residuals let a survey tell (a map's size through
// itself would grow with the map it judges).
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
  int32_t reason = 0;     // kRotoTransSound, kRotoTransFiguresElsewhere, kRotoTransControlPointsElsewhere or
                          // kRotoTransMeasuresElsewhere
  double distance = 0.0;  // metres: the farthest figure point from its stored world point, the farthest
                          // control point used from its X, Y, or known length from its length
  double survey = 0.0;    // metres: the same under the map the control points or measures fix; where
                          // the points fix none, minus how far apart their X, Y lie
  int32_t answer = 0;     // kOutOfMemory where that map could not be fitted for want of memory (reason sound)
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
// farther from its stored world point than Fundal::IndistinctWithin (Fundal/PointPrecision.h) the map's rounding there, in ground units.
// Then by what fixed it, where the model is fitted again as the image fits it on the records used in
// computations (FramingPair, ScalingPair) and that fit succeeds: kRotoTransControlPointsElsewhere for a
// framing (FramedOnControlPoints), kRotoTransMeasuresElsewhere for a scaling, when the stored map lies
// farther from that fit over those records (the sum of the squares) than their noise allows at
// kAgreementLevel with as many degrees as the model has unknowns. The noise is the fit's residuals' over
// its checks, at least a pixel's ground size (a length: its two ends'); without checks kClickNoisePx of it.
// Control points that fix no map of the model (too few left, a layout that fixes none) tell only a map
// that puts every one of them farther from its X, Y than they lie apart (and than kClickNoisePx of a
// pixel). kRotoTransSound otherwise, and for a map that is not an IGfxRotoTransImp's.
TDrawingMapVerdict JudgeDrawingMap(Pictal::IGfxRotoTrans& map, const VS_CMPIMAGE& image);

}  // namespace VantorLib
