// The known lengths of a photograph's vanishing lines as a rectification run checks them against one
// another. Two lengths on lines of one direction must stand in the ratio their lines show on the
// rectified plane: every camera that rectifies the lines to their directions gives parallel segments
// the same ratio (fixed by the plane's vanishing line alone), so the proportions a level view leaves
// open do not enter. A length is measured along its line's direction on the plane, as a tape lies
// along the edge: a click off a segment's line then moves it only to the second order, where a
// straight distance on a plane stretched along one axis would count a pixel across like one along.
//
// How far apart two right lengths may come out is derived from the lines, not fitted: the same ratio
// is computed in closed form (each direction's vanishing point fitted to its lines' end points, the
// plane's vanishing line through the two axes' points, the segments measured on the plane rectified
// up to an affinity), its slope along every end point coordinate taken numerically, and the end
// points' noise carried through it to first order, so a short segment, a segment far from the others
// and a vanishing point the lines fix poorly each count by what they do to the ratio. The measuring of
// both lengths is added.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VantorLib/VantorMath.h"
#include "VantorLib/VantorModelRecords.h"

namespace Vantor {

// The spread of a measured real length, metres (one standard deviation): lengths are measured to the
// half centimetre with a tape or a laser meter.
inline constexpr double kLengthMeasuringMetres = 0.005;

// A known real length given on one of a computation's lines.
struct TLengthOnLine {
  std::string code;
  double metres = 0;   // the real length given
  uint32_t record = 0; // its line among the computation's (calc.cadenti)
  double pixels = 0;   // its length in the photograph, pixels
};

// A known length as the photograph and the camera found show it.
struct TLineLength {
  std::string code;
  double angle = 0;   // its direction on the object (the line's target), radians
  double metres = 0;  // the real length given
  double onPlane = 0; // its length along its direction on the camera's rectified plane (only ratios count)
  double pixels = 0;  // its length in the photograph, pixels
  // The slope of the logarithm of its length on the plane along each end point coordinate of the
  // computation's lines (x and y of p1, then of p2, line by line), per pixel; empty where not known.
  std::vector<double> slopes;
};

// Each of `given` measured under calc.result (a camera with its matrix) over the lines of `calc`, with
// its slopes; `pixelSize` is a pixel's side in the lines' metres (the larger one). A record past the
// computation's lines is left out. std::bad_alloc when memory runs out (so LengthsNoisePixels).
std::vector<TLineLength> MeasureLengths(const VantorLib::TVantorMathRectifCalcParms& calc, std::span<const TLengthOnLine> given,
                                        double pixelSize);

// The end points' noise (pixels) the check allows for: the upper 95 % confidence bound of the noise the
// lines of each direction show about their vanishing point (their scatter over its degrees of freedom,
// a direction's lines less two, lines drawn twice counted once), at most the 2 pixels the search
// explains lines within, which bounds it where no direction has three lines; never under the
// rounding of a click to a whole pixel (1 / sqrt(12)).
double LengthsNoisePixels(const VantorLib::TVantorMathRectifCalcParms& calc, double pixelSize);

// How a known length `second` compares with `first`: `implied` is the length the first makes of the
// second at the lines' proportions (the ratio of their lengths on the plane, metres), `offBy` how far
// the second's given length lies from it and `allowed` how far it may (both relative). A length may
// lie 3 standard deviations off (2.7 in a thousand right pairs refused where the noise is as allowed):
// the noise `noisePixels` on every end point coordinate through both lengths' slopes, and the
// measuring of both lengths, in quadrature.
struct TLengthComparison {
  double implied = 0;
  double offBy = 0;
  double allowed = 0;
};
TLengthComparison CompareLengths(const TLineLength& first, const TLineLength& second, double noisePixels);

// Two known lengths on one direction that disagree: `first` and `second` index the lines.
struct TLengthDisagreement : TLengthComparison {
  std::size_t first = 0;
  std::size_t second = 0;
};
// The first pair (in index order) of lines on one direction (angles within 0.0001, a half turn apart
// counting as one: a direction has no sense), both with a length on the plane and in the photograph,
// whose given lengths lie further apart than CompareLengths allows. None when all agree.
std::optional<TLengthDisagreement> DisagreeingLengths(std::span<const TLineLength> lengths, double noisePixels);

// The check a run makes of the known lengths `given` on the lines of `calc` under the camera found
// (calc.result): the lengths measured, the noise allowed for, and the first pair that disagrees. kOk;
// kOutOfMemory, `out` emptied, when memory runs out (MeasureLengths and LengthsNoisePixels throw
// std::bad_alloc then).
struct TLengthsCheck {
  std::vector<TLineLength> lengths;
  double noisePixels = 0;
  std::optional<TLengthDisagreement> disagreement;
};
int32_t CheckLengths(const VantorLib::TVantorMathRectifCalcParms& calc, std::span<const TLengthOnLine> given,
                     double pixelSize, TLengthsCheck& out);

} // namespace Vantor
