// Whether control points fix a map over an image, and whether they agree: one rule for every fit of
// points (a framing's similarity, affine or bilinear map, a polynomial, the pair maps of a mosaic, and
// through UncertaintyPerClick any other model's Jacobian). A layout is judged by what it does to a
// click: a least-squares fit passes a click's error on to the map, magnified wherever the layout leaves
// the map free (along a strip, away from a cluster). One pixel of clicking noise per coordinate is
// propagated through (J^T J)^-1 to the map's position at points over the whole image (its corners and
// edges among them); the worst is pixels of map per pixel of click, a ratio the layout keeps at every
// image size (the points and the image scaled alike keep it). Residuals never enter that rule: points in
// a strip fit any map that bends across the strip with residuals under a pixel, and survey error makes
// residuals grow with the image's resolution. They are tested on their own (VantorDisagreement.h):
// points no map of the model explains within a click's noise and a survey's disagree.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorDisagreement.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Pictal {
class IGfxRotoTrans;
struct GfxRotoTransPoint;
}

namespace VantorLib {

// The most pixels a pixel of clicking may move the map anywhere on the image (one standard deviation
// along the worst direction), counted for kLayoutPoints points of the layout's shape (LayoutCarry).
// Layouts users give, worst placed on the image: the four corners of a board a quarter of the image
// across carry a click 2.6 (board in the middle) to 4.3 times (board in a corner) to the far corner, a
// board a fifth across 3.2 to 5.5 times; points along two storeys at most 4.1 as four, 6 to 12 points
// spread, or spread along a 20:1 image, at most 3; the codes of a mosaic's overlap of 15 % (one scale)
// 1.5. What fixes no map: twelve points at the long edges of a strip a twentieth as wide as long across
// the image carry a click 4.5 to 12 times, as four 7.8 to 20 (spread inside it more), a cluster a
// twentieth of the image across 14 to 72 times, points within a thousandth of the diagonal of one line
// hundreds of times. 6 lies between the two kinds, leaving each a margin.
inline constexpr double kMaxClickCarry = 6.0;
// The carry past which the pages say how far a click carries, though the layout is accepted: three
// pixels a pixel leave a click of a pixel or two visible in the framing or the mosaic.
inline constexpr double kStatedClickCarry = 3.0;
// The points a layout's carry is counted for: a layout is judged by its shape, as four points of it
// would carry a click (the boards the limit is set by have four). More points lower what random clicks
// carry by the square root of their number, but not an error they share (clicks all to one side of a
// strip's edge, a survey offset), which a strip or a cluster carries across as far.
inline constexpr uint32_t kLayoutPoints = 4;

// The maps the rule knows, by the terms of their design. kPlaneCamera is a camera's map of a plane (a
// homography), its design taken about the identity: what a rectification by points fixes.
enum class TLayoutModel : uint8_t { kSimilarity, kAffine, kBilinear, kPolynomial2, kPolynomial3, kPlaneCamera };

// The image's pixel rectangle the map must hold over.
struct TPhotoBox {
  Fundal::T_POINT2D min, max;
};

// The smallest box that holds the points.
TPhotoBox BoxAround(std::span<const Fundal::T_POINT2D> points);
// The box's corners: its minimum, then counterclockwise (x right, y up).
std::vector<Fundal::T_POINT2D> CornersOf(const TPhotoBox& box);

// -- The core: what a click does to a map of any model ---------------------------------------------------
// The design of a model: `unknowns` (at most 10) and whether one row of terms serves both coordinates,
// each with its own copy of the unknowns (`shared`, as an affine or polynomial map), or each coordinate
// has its own row over all the unknowns (a similarity, a homography's Jacobian).
struct TClickDesign {
  uint32_t unknowns;
  bool shared;
};
// Writes the rows of the map's Jacobian by its unknowns at point `index`: rowX for the clicked x, rowY
// for y (not written to where the design is shared). Unknowns scaled to comparable sizes keep the fit
// well conditioned.
using TJacobianRows = std::function<void(uint32_t index, double* rowX, double* rowY)>;

// The map's uncertainty per pixel of clicking at its worst over the `samples` points: one pixel of noise
// per coordinate at each of the `clicks` points, propagated through (J^T J)^-1 to each sample, the
// largest standard deviation along any direction. Infinity where the clicks do not fix the map (too few,
// or a layout it cannot be solved on). `redundancy`, when given, receives for each click the share of
// its error that shows in its residual (1 - its leverage, along its worst direction).
double UncertaintyPerClick(TClickDesign design, uint32_t clicks, const TJacobianRows& atClick, uint32_t samples,
                           const TJacobianRows& atSample, std::vector<double>* redundancy = nullptr);

// The indices (increasing) of `count` of `pixels` spread widest over them: first the point farthest from
// their centre, then each time the point farthest from those taken (a greedy cover of them, its radius
// within twice the least any `count` of them leave). All of them where there are no more than `count`.
// O(n count).
std::vector<uint32_t> SpreadWidest(std::span<const Fundal::T_POINT2D> pixels, size_t count);

// -- Layouts of a model over an image ----------------------------------------------------------------------
// The rows of `model`'s design at the scaled point (u, v): `first` for x (for both coordinates where the
// design is shared), `second` for y, written by a similarity only.
void RowsAt(TLayoutModel model, double u, double v, double* first, double* second);
// UncertaintyPerClick of the map of `model` fitted to clicks at `pixels`, at its worst over `photo`.
double ClickCarry(TLayoutModel model, std::span<const Fundal::T_POINT2D> pixels, const TPhotoBox& photo);
// A ClickCarry `carry` of `points` points as kLayoutPoints points of the same shape would carry a click:
// times the square root of points / kLayoutPoints where there are more.
double LayoutCarry(double carry, size_t points);
// ClickCarry times `noisePx`: the map's uncertainty in pixels with that noise per coordinate.
double MapUncertaintyPx(TLayoutModel model, std::span<const Fundal::T_POINT2D> pixels, const TPhotoBox& photo,
                        double noisePx);

// A layout of clicks for a map of `model` over `photo`: kRotoTransOnOneLine where the map's LayoutCarry
// passes kMaxClickCarry (kRotoTransBendNotFixed instead for a bilinear map whose points fix an affine
// one: they leave its bend free), or where one point alone fixes the map in a direction the others
// leave free while they check one another (three of four on one line); kRotoTransSound. `clickCarry`
// receives the ClickCarry, `unchecked` the index of that lone point (or kNoPoint), each when given.
inline constexpr uint32_t kNoPoint = 0xFFFFFFFF;
int32_t JudgeLayout(TLayoutModel model, std::span<const Fundal::T_POINT2D> pixels, const TPhotoBox& photo,
                    double* clickCarry = nullptr, uint32_t* unchecked = nullptr);

// -- A fitted map -------------------------------------------------------------------------------------------
// One reference point's disagreement with the fitted map: its clicked pixel against the map's image of
// its other point (pixels of the first system), and its other point against the map of its pixel
// (units of the second system: metres of a framing, pixels of the other image of a mosaic).
struct TPointResidual {
  uint32_t index;  // among the map's reference points
  std::string name;
  double pixels, world;
};

// What a click does to a fitted map, as a share of the object it places: the rule of JudgeFit where the
// image's size counts (a click is a larger share of a small image). The map's reach is its ClickCarry
// times ReachNoisePx (VantorDisagreement.h): how far a click as scattered as the residuals, at least
// `floorPx`, may move it at its worst over the image, at kReachLevel.
struct TReachRule {
  double objectPx = 0;  // the size of the object placed, pixels (its larger side)
  double maxShare = 0;  // the most of objectPx the reach may be
  double floorPx = 1;   // the least noise per coordinate of the points' clicks
  double surveyShare = kSurveyShare;  // the share of the span the residuals may show as survey error
  // Whether the reach alone judges the layout, the shape rule (LayoutCarry) naming only why a layout
  // the reach refuses fixes no map (a mosaic's pair of tiles). Otherwise the shape rule stands, and the
  // reach judges only points it refuses that are neither near one line nor crowded: points spread over
  // a band at least kSpreadBand as wide as long, kSpreadSpan of the image across (two rows of windows
  // the image reaches far beyond).
  bool reachAlone = false;
  // Whether a point left out of the fit of the others is tested for a slip (FindSlippedPoint) once the
  // points agree, and named first where it lies off beyond the others' own noise.
  bool slipTest = false;
  // Whether the points were carried onto their pixels by a computation that judged their agreement (a
  // rectification, in its photo's pixels): their residuals are stated, not judged against a click's
  // noise in this image's pixels, which the computation may have enlarged; a slip is still named. Their
  // noise is counted with the checks the computation left (kCarriedUnknowns more unknowns than an affine
  // map's): the residuals of four points a plane's camera was fitted to show none of it.
  bool carried = false;
};

// Points no thinner than this (BandShareOf) are not near one line: two rows of windows a tenth of their
// length apart at the least, where the long edges of a strip twenty times as long as wide give a
// twentieth (points spread along it).
inline constexpr double kSpreadBand = 0.1;
// Points spanning less than this share of the image's diagonal crowd into part of it: a board a tenth
// of the image across spans 0.11 of it, a cluster a twentieth across 0.06.
inline constexpr double kSpreadSpan = 0.2;

// The most of an image a framing the reach accepts (a layout spread over part of it, TReachRule) may lie
// off somewhere on it: a hundredth, 10 cm over a facade 10 m across.
inline constexpr double kMaxFramingReach = 0.01;
// The reach rule of a framing over `photo`: its larger side the object, clicks of at least a pixel, the
// residuals judged with their survey's share; the shape rule stands.
TReachRule FramingReachRule(const TPhotoBox& photo);
// The same for points a computation carried onto their pixels (a rectification's control points): they
// were judged where it made the image, so the framing is judged over their own region (`photo` the box
// around them), and their noise is what their residuals show, with no click's floor beneath it.
TReachRule CarriedFramingReachRule(const TPhotoBox& photo);
// The unknowns a rectification's camera of a plane has beyond an affine map's six (its eight: three
// angles, the focal distance, and the plane's place in the image, one scale, a turn and an offset).
inline constexpr int32_t kCarriedUnknowns = 2;

// A point that lies off the fit of the others: its index among the reference points (kNoPoint: none),
// how far off that fit (pixels) and the others' own noise (pixels a coordinate).
struct TSlippedPoint {
  uint32_t index = kNoPoint;
  double offPx = 0, othersNoisePx = 0;
};
// The point of a fit of `model` (of `mode`) that a fit of the others leaves off beyond their own noise
// (BeyondOthersNoise, VantorDisagreement.h: its residual against the refit, studentised by its
// redundancy, against the others' residuals' noise), by the most; none where none does, where the
// others leave no check or fix no map. `redundancy` is each point's (UncertaintyPerClick). Each point is
// refitted without once: O(n^2).
// `extraUnknowns` are taken from the others' checks (kCarriedUnknowns for carried points).
TSlippedPoint FindSlippedPoint(int32_t mode, TLayoutModel model, std::span<const Pictal::GfxRotoTransPoint> pairs,
                               std::span<const double> redundancy, int32_t extraUnknowns = 0);

// What the judge of a fitted map found.
struct TFitVerdict {
  int32_t reason = 0;       // a kRotoTrans... reason of VantorRotoTransJudge.h; kRotoTransSound
  double clickCarry = 0;    // ClickCarry over the image; infinity where the points fix no map
  int32_t freedom = 0;      // observations less unknowns: how many checks the points leave
  uint32_t unchecked = kNoPoint;  // a point alone off the line of the others (JudgeLayout)
  TAgreement agreement;  // the test of the residuals (JudgeAgreement)
  // Where the points disagree: how many of the first residuals are of the fewest points (one, or two
  // of up to 32) whose removal leaves the others agreeing; 0 where no such removal does (the others
  // then leave nothing to check, or disagree as well). Where the map's reach is loose
  // (kRotoTransMapLoose): 1, the point whose removal leaves the others' noise least, where one leaves
  // them a check.
  uint32_t wrongPoints = 0;
  // Under a TReachRule: how far a click may move the map at its worst over the image (ClickCarry times
  // ReachNoisePx), pixels, infinity where the points fix no map; and that as a share of the object.
  double reachPx = 0, reachShare = 0;
  // Whether the reach accepted a layout the shape rule refuses.
  bool byReach = false;
  // Under a TReachRule: the reach over the box around the points alone (how sure the map is where they
  // are), pixels, and that as a share of the box's larger side.
  double regionReachPx = 0, regionReachShare = 0;
  // Whether the points were judged as carried (CarriedFramingReachRule), not clicked.
  bool carried = false;
  // The point the slip test named (TReachRule::slipTest): the points then agree by their noise allowed,
  // and the reason is kRotoTransPointsDisagree with it first.
  TSlippedPoint slip;
  // Every reference point, the largest in pixels first (after the wrongPoints, where the points disagree).
  std::vector<TPointResidual> residuals;
  // Whether the points leave the map almost unchecked: at most two checks (four points of an affine
  // map, three of a similarity).
  bool FewChecks() const { return freedom <= 2; }
};

// The judge of a fitted roto-translation of reference points (similarity, affine or bilinear: its first
// points are the clicked pixels) over the image `photo`:
// 1. JudgeLayout;
// 2. the residuals (JudgeAgreement, in pixels against the span of the clicked pixels, each point also
//    against its redundancy): kRotoTransPointsDisagree where no map of the model explains them, the
//    points whose removal leaves the others agreeing named first;
// 3. the fitted map over the image: kRotoTransMapsDisagree where it folds (its Jacobian's determinant
//    changes sign) or collapses (squeezes the image to less than a pixel across).
// Otherwise kRotoTransSound (also for a map not fitted from points, which has no residuals).
// With a `reach` rule, the residuals are judged with its survey share and the map's reach as the rule
// says: a layout the reach holds within its share is sound by its layout, and one it does not
// kRotoTransMapLoose (where the shape rule passes it, or it is spread), the point that fits worst named
// first; where the reach alone judges, the points' agreement is judged before their layout. Where the rule
// asks for the slip test, points that agree, sound or loose, are refused as disagreeing where one of them
// lies off the fit of the others beyond their own noise (FindSlippedPoint), that point named first.
TFitVerdict JudgeFit(Pictal::IGfxRotoTrans& fitted, const TPhotoBox& photo, const TReachRule* reach = nullptr);
// JudgeFit's reason; `clickCarry`, when given, receives its ClickCarry.
int32_t JudgeFitOverPhoto(Pictal::IGfxRotoTrans& fitted, const TPhotoBox& photo, double* clickCarry = nullptr);

}  // namespace VantorLib
