// Whether points disagree with the map fitted to them: one rule for a framing's map, a mosaic pair's
// map and the camera that control points orient. Residuals have two sources. Clicking puts a point a
// few pixels off whatever the image's size. The survey of the points' coordinates (between two images
// of a mosaic, the size of the marks they share) puts them off by a share of what they span, so in
// pixels it grows with the image's resolution: 8 points over a 10 m object surveyed within 10 mm are
// 0.6 px off on a 640 px photo of it and 40 px off on a 40,000 px one, a thousandth of their span at
// both. The noise allowed per coordinate is the larger of the two, so one survey is judged alike at
// every image size and a click's noise stays the floor of a small image. Points whose residuals that
// noise explains (a chi-square test at kAgreementLevel, over all of them and over each point by the
// share of its error its residual shows) agree; a coordinate mistyped by a metre, the codes of two
// points a metre apart swapped, or the corners of a perspective picture framed by an affine map do not.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace VantorLib {

// The clicking noise a user can have, pixels per coordinate: a click on a sharp target lands within a
// pixel, on a blurred or worn corner within two or three; 4 leaves the worst of them a margin (a pair
// of a mosaic, clicked on both images, 2.8 px each).
inline constexpr double kClickNoisePx = 4.0;
// The survey error a user can have, as a share of what the points span: a total station's few
// millimetres over a facade are a few ten-thousandths of it, a tape's centimetre over 10 m a
// thousandth; a 500th leaves that a margin and still finds a point mistyped or clicked by more than
// a few tenths of a metre over 10 m.
inline constexpr double kSurveyShare = 1.0 / 500;
// The share of fits of points that agree that the test accepts: one in a thousand such fits is taken
// for disagreeing.
inline constexpr double kAgreementLevel = 0.999;
// A point whose error shows less than this share of its variance in its residual, where the others
// check one another: it alone fixes the map in some direction, unchecked (a layout's fault, not a
// disagreement: VantorLayoutJudge.h).
inline constexpr double kLeastRedundancy = 0.01;

// The share of fits of points that agree whose map's error a reach holds (ReachNoisePx): one such map
// in fifty lies further off somewhere.
inline constexpr double kReachLevel = 0.98;

// The size of what `pixels` span: the largest distance between two of them (0 for fewer than two;
// points with a coordinate not finite are left out). O(n log n).
double SpanOf(std::span<const Fundal::T_POINT2D> pixels);

// How thin a band holds `pixels`: the width of the narrowest band they lie in over their extent along
// it (0 for points on one line, fewer than three, or none finite; points with a coordinate not finite
// are left out). Two rows of windows a quarter of a facade's length apart give about a quarter; the
// long edges of a strip twenty times as long as wide a twentieth. O(n log n).
double BandShareOf(std::span<const Fundal::T_POINT2D> pixels);

// The noise per coordinate, pixels, that points spanning `spanPx` pixels may show and agree: the larger
// of kClickNoisePx and `surveyShare` of the span (the floor where the span is not finite). Points whose
// coordinates are clicks alone, such as the codes two images of a mosaic share, carry no survey error:
// `surveyShare` 0.
double AgreedNoisePx(double spanPx, double surveyShare = kSurveyShare);

// The test of a fit's residuals.
struct TAgreement {
  bool disagree = false;
  double spanPx = 0;          // SpanOf the clicked pixels
  double agreedNoisePx = 0;   // AgreedNoisePx of that span
  // The residuals' root-mean-square per coordinate over the freedom, pixels (0 without freedom;
  // infinity where a residual is not finite).
  double noisePx = 0;
  int32_t freedom = 0;        // the checks noisePx is estimated with
};

// Whether the residuals of points clicked at `pixels` disagree: `residualsPx[i]` is how far point i
// lies from the fitted map, pixels (the length of its residual vector); `freedom` is the fit's
// observations less its unknowns (two observations a point). The sum of the squared residuals is
// tested against AgreedNoisePx at kAgreementLevel with `freedom` degrees, and a residual that is not
// finite disagrees; without freedom nothing is checked (they agree). `redundancies`, where given (one a
// point), are the shares of each point's error that its residual shows (1 less its leverage; see
// VantorLayoutJudge.h): each point with at least kLeastRedundancy is then tested on its own as well, its
// squared residual against its share of the noise allowed (two degrees, at kAgreementLevel shared among
// the points), so that a wrong point the fit mostly follows, where few others check it, is found.
// `surveyShare` is AgreedNoisePx's.
TAgreement JudgeAgreement(std::span<const Fundal::T_POINT2D> pixels, std::span<const double> residualsPx,
                          int32_t freedom, std::span<const double> redundancies = {},
                          double surveyShare = kSurveyShare);

// The most the squares of the residuals of points spanning `spanPx` pixels may sum to and agree by
// JudgeAgreement's test over all of them with `freedom` checks (infinity without checks): points
// spanning less may sum to less, so a bound found without a fit that passes it decides without one (a
// search for slipped points).
double MostAgreeingSquaresPx(int32_t freedom, double spanPx, double surveyShare = kSurveyShare);

// -- What a click does to a fitted map, bounding the tail -------------------------------------------------
// How many times the residuals' own noise (TAgreement::noisePx, estimated with `freedom` checks) a
// fitted map's error along its worst direction may reach at kReachLevel, per unit of its uncertainty
// per click (a ClickCarry): the square root of twice the quantile of F(2, freedom),
// f ((1 - level)^(-2/f) - 1), the tail of Student's bound in two dimensions. One or two checks leave
// the noise unknown, and the factor holds the tail of that too: 9.9 with two checks, 4.9 with four, 3.6
// with eight, towards KnownNoiseTailFactor with many. Infinity without checks. At another `level`, the
// same bound at that share (a residual tested against the noise of the others' own checks).
double TailFactor(int32_t freedom, double level = kReachLevel);
// The same for a noise known beforehand (a click's floor): the square root of the chi-square quantile of
// two degrees at kReachLevel, 2.80.
double KnownNoiseTailFactor();
// The noise per coordinate a fitted map's reach is counted for: the residuals' own noise times
// TailFactor of their checks, at least `floorPx` (the least noise a click has) times
// KnownNoiseTailFactor. A ClickCarry times it is how far the map may lie off, at kReachLevel. Infinity
// without checks or where a residual is not finite.
double ReachNoisePx(const TAgreement& agreement, double floorPx);

// -- A point left out of the fit of the others -----------------------------------------------------------
// The least noise per coordinate a point left out of a fit is weighed against by the others' own noise
// (and a camera's given focal distance by the noise of one with it searched): three quarters of the
// noise a click may have. Below it the residuals are the model's as much as the clicks' (a lens's
// distortion left in puts a board's corners a few pixels off the camera of the others), and Student's
// test would take a point for a slip (half a click's took 5 of 192 bent 54-corner boards for one).
inline constexpr double kLeastSlipNoisePx = 0.75 * kClickNoisePx;

// The share of points that agree a test of each of `points` points for a slip takes for one:
// (1 - level) shared among them (kAgreementLevel unless told). The chi-square bound of two degrees at it.
double SlipLevel(size_t points, double level = kAgreementLevel);
double SlipBound(size_t points, double level = kAgreementLevel);

// Whether a point left out of the fit of the others lies off it beyond what their own noise allows, by
// Student's test in two dimensions at SlipLevel(points): `squares` is its residual's squared length
// against its variance in a click's (1 plus the fit's own uncertainty there, in a click's variance),
// `othersNoisePx` the others' residuals' noise per coordinate, estimated with `othersFreedom` checks. It
// passes both TailFactor(othersFreedom, level) times that noise and SlipBound times kLeastSlipNoisePx: a
// code twenty pixels off among others clicked within one is a slip, ten among others clicked within
// three is not told from them. False without checks.
bool BeyondOthersNoise(double squares, double othersNoisePx, int32_t othersFreedom, size_t points);

}  // namespace VantorLib
