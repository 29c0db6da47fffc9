// How two images of a mosaic are placed one on the other by the codes they share: one function for the
// mosaicking component and the set-up wizard's page, so that what the page says of a pair is what the
// run does with it. A pair is placed by the model its shared codes fix: two scales (where asked) where
// the codes show them, their residuals by one scale beyond what their clicks explain, else one scale
// and a turn, which an overlap's strip of codes fixes far better a tile's length away. Each is judged by
// the framings' judge over both images as the placement puts them: the codes must agree within the
// noise of clicks on two images (a code carries no survey error), and a click as scattered as their
// residuals (at least a pixel on each image) may move the placed image's far corners by no more than
// kMosaicReach of its size, at the tail of the errors. A placement by one scale states, besides, what a
// difference of scales its codes cannot show would do at the far corners. The page's notes are measured
// on the same placement.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorLayoutJudge.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace VantorLib {

class IVantorRectifiedImage;

// The least number of homologous points (control points of one code, without regard to case, used on
// both images) by which two images of a mosaic are linked: the affine map between them needs three.
inline constexpr uint32_t kMosaicLinkPoints = 3;
// The most of its size (its larger side) a placed image may lie off at its far corners, for clicks as
// scattered as the codes' residuals (TReachRule): a twentieth.
inline constexpr double kMosaicReach = 0.05;
// The least noise per coordinate of a code's residual: a click of a pixel on each of two images.
inline constexpr double kMosaicClickFloorPx = 1.4142135623730951;
// The share of pairs of tiles of one scale, clicked with the floor's noise, whose codes the test of a
// second scale (TSecondScaleTest) takes for showing one: one in a hundred.
inline constexpr double kSecondScaleLevel = 0.99;
// The most two tiles may differ in their scales along one axis, or in their axes' squareness, where their
// codes cannot show it (a placement by one scale states what that would do): a photo rectified from
// lines a little off, or scanned with unequal axes, keeps a couple of per cent; a twentieth leaves that
// a margin.
inline constexpr double kMostHiddenScales = 0.05;
// The most two tiles may differ in their scales along one axis, or in their axes' squareness, at all:
// photographs of one object rectified to one pixel size keep both within a few per cent, and a quarter
// leaves room for a tile rectified to a pixel of another shape. What one scale leaves at the codes
// beyond what such a difference could is no second scale: codes in a column fix none, and a second
// scale fitted there follows a slipped code across it.
inline constexpr double kMostScalesApart = 0.25;

// A control point an image of a mosaic is placed by: its code and its pixel.
struct TMosaicPoint {
  std::string code;
  Fundal::T_POINT2D pixel;
};

// The control points of `image` used in computations, in code order without regard to case (so that a
// pair is fitted from the same sequence whatever the order of entry); with `height` rows given, their y
// counted from the bottom row (height - 1 - y), the frame the component places rasters in. Throws
// std::bad_alloc.
std::vector<TMosaicPoint> MosaicPointsOf(IVantorRectifiedImage& image, uint32_t height = 0);

// The region a pair's map of an image must hold over: the image's outline (the four corners of the area
// its pixels fill, in the points' frame) with the points it uses.
TPhotoBox MosaicImageBox(std::span<const TMosaicPoint> points, std::span<const Fundal::T_POINT2D> outline);

// The pairs of the codes `a` shares with `b` (one code, without regard to case): first point a's pixel,
// second b's, named by a's code, in a's order. Throws std::bad_alloc.
std::vector<Pictal::GfxRotoTransPoint> MosaicSharedPairs(std::span<const TMosaicPoint> a,
                                                         std::span<const TMosaicPoint> b);

inline constexpr int32_t kMosaicNoModel = -1;

// Whether a pair's codes show two scales: the squares of the residuals on b the one-scale fit leaves
// beyond the two-scale fit's, for the two unknowns two scales add, at kSecondScaleLevel against the
// larger of the residual noise of two scales (an F test of two and their checks' degrees) and a click's
// (kMosaicClickFloorPx, known: a chi-square test of two degrees), the floor alone where two scales leave
// no check; and within what tiles kMostScalesApart apart would leave beside that noise, at the codes as
// they lie (codes in a column, whose width is their clicks' scatter, show none).
struct TSecondScaleTest {
  double excessSquaresPx = 0;  // the one-scale fit's squared residuals less the two-scale fit's (0 without it)
  double noisePx = kMosaicClickFloorPx;  // the larger of the two noises, per coordinate
  double mostHiddenSquaresPx = 0;  // the most excess that shows no second scale
  // The most excess a difference of scales up to kMostScalesApart leaves with that noise (infinity
  // without a one-scale fit to measure it by).
  double mostScalesSquaresPx = std::numeric_limits<double>::infinity();
  // Whether a difference of scales up to kMostScalesApart would leave at the codes, as they lie, more
  // than a click's noise hides (true without a one-scale fit to measure it by): codes in a column or
  // along a row, which lie across it only by their clicks' scatter, fix no second scale, and one fitted
  // there turns with that scatter. Such codes show none.
  bool canShow = true;
  bool Shown() const {
    return canShow && excessSquaresPx > mostHiddenSquaresPx && excessSquaresPx <= mostScalesSquaresPx;
  }
};

// How image a is placed on image b.
struct TMosaicPlacement {
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> link;  // a's pixels to b's; null where none
  // 0: by the scales asked; 1: by one scale where two were asked; kMosaicNoModel where none. An overlap
  // of a fifth of an image holds its codes in a strip, which fixes one scale and a turn from its length
  // but two scales only from its width: at half a pixel of clicking, two scales lie several pixels off a
  // tile's length away where one lies within a pixel.
  int32_t model = kMosaicNoModel;
  // The judge's verdict on the link; where there is none, on the last model tried (none tried with
  // fewer than kMosaicLinkPoints pairs: reason kRotoTransTooFewPoints). Its reach is how far b's far
  // corners (and a's, placed on b) may lie off, pixels, and its share of b's size.
  TFitVerdict verdict;
  // Where two scales were asked: the verdict on them (why the pair is placed by one, or by none). Placed
  // by two scales: the same as `verdict`.
  TFitVerdict asked;
  // Whether the codes show a second scale; placed by one, the verdict's reach holds what a difference of
  // scales they do not show, or show and do not fix, would do at the far corners (HiddenScalesMissPx).
  TSecondScaleTest secondScale;
  // What the verdict was judged over, in a's pixels: a's region and b's carried back onto a by the fit.
  TPhotoBox region{};
  // The code (its index among the pairs) that lies off the placement of the others beyond their own
  // noise (FindMosaicSlip), for which the pair is refused: the verdict then says the codes disagree
  // (kRotoTransPointsDisagree), that code first among its residuals, each against the others'
  // placement. kNoPoint where none.
  uint32_t slipped = kNoPoint;
  // The least noise per coordinate the others' was counted with where a code is slipped: a camera's
  // (kLeastSlipNoisePx), or a click's (kMosaicClickFloorPx) where the codes show no second scale, or
  // leaving the code out alone makes the one they show vanish.
  double slipFloorPx = kLeastSlipNoisePx;
  // How many codes the pair shares (those a fit takes).
  uint32_t codes = 0;
  // Whether its codes show a second scale they are too few to check (three, which two scales fit
  // exactly): a code slipped among them shows alike, and they cannot tell which it is.
  bool ScalesUntold() const { return secondScale.Shown() && codes <= kMosaicLinkPoints; }
  // Whether the pair shares codes enough, laid out or disagreeing so that they fix no model.
  bool Refused() const { return link == nullptr && verdict.reason != kRotoTransTooFewPoints; }
};

// Places a on b by `pairs` (MosaicSharedPairs), a's region `boxA` and b's `boxB` (MosaicImageBox). First
// whether the codes agree: where a code lies off the placement of the others beyond their own noise
// (FindMosaicSlip, by the scales asked where the codes could show two (TSecondScaleTest::canShow), then
// by one scale: floored at a click's where the codes show no second scale, and where they show one
// only where leaving it out leaves the others showing none), nothing is placed and that code is named,
// before any verdict on scales. Then by two scales where asked and the codes show and fix them
// (TSecondScaleTest), else by one, where JudgeFit finds the fit sound over a's region and b's carried
// back onto a by the fit, under MosaicReachRule(boxB); its reach then counts HiddenScalesMissPx, and
// where the codes show a second scale (placed by one, they do not fix it) nothing is placed unless all
// that reach lies within kMosaicReach (kRotoTransMapLoose). kOk (also where none is); kOutOfMemory.
int32_t PlaceMosaicPair(std::span<const Pictal::GfxRotoTransPoint> pairs, const TPhotoBox& boxA,
                        const TPhotoBox& boxB, bool twoScales, TMosaicPlacement& placement);

// A code of a pair that lies off the placement of the others: its index among the pairs, and every
// code's residuals against that placement (on a, pixels; on b, `world`), it first, then the largest on a.
struct TMosaicSlip {
  uint32_t index = kNoPoint;
  std::vector<TPointResidual> residuals;
};

// The code of `pairs` (at most kMostCodesForSlips) that the placement of the others by `model` (two
// scales or one) finds slipped: left out of their fit, its residual on b against its variance there
// (a click's, plus the fit's own uncertainty at its pixel of a) passes BeyondOthersNoise
// (VantorDisagreement.h) of the others' residuals, by the most of any code. Each code is fitted without
// once. None where no code passes, where the others leave no check (four codes of two scales, three of
// one) or fix no placement. kOutOfMemory where a fit cannot be made, else kOk.
inline constexpr size_t kMostCodesForSlips = 64;
int32_t FindMosaicSlip(std::span<const Pictal::GfxRotoTransPoint> pairs, TLayoutModel model, TMosaicSlip& slip);

// The reach rule of a pair placing an image whose region is `box`: its larger side the object, at most
// kMosaicReach of it, clicks of at least kMosaicClickFloorPx, no survey error; the reach alone judges.
TReachRule MosaicReachRule(const TPhotoBox& box);

// How far the placement may put points of a (`where`, a's pixels) off on b, pixels, for clicks as
// scattered as its codes' residuals: its ClickCarry over the box around them times ReachNoisePx
// (VantorDisagreement.h); by one scale, with HiddenScalesMissPx over that box. Infinity where it has no
// link.
double PlacementReachPx(const TMosaicPlacement& placement, std::span<const Fundal::T_POINT2D> where);

// How far a placement by one scale (`placement` of a similarity) would lie off at the corners of `box`
// (its region: both images' far corners) if a's two scales truly differed by `share` (0.02: tiles 2 % wider than tall, or taller): the pairs'
// points carried through the link after stretching a's pixels by 1 + share along x, or along y, about
// their centre, fitted by one scale again, and the larger miss of the two at the box's corners (pixels of
// b). 0 for a placement that is not by one scale.
double OneScaleMissPx(const TMosaicPlacement& placement, std::span<const Pictal::GfxRotoTransPoint> pairs,
                      const TPhotoBox& box, double share);

// How far a placement by one scale may lie off at the corners of `box` (a's pixels) for a difference of
// a's two scales, or of its axes' squareness, that its codes do not show: over the departures from the
// link whose one-scale fit leaves squared residuals within the test's bound (or the excess seen, where
// larger), at most kMostHiddenScales where the codes show none, the largest miss at a corner after the
// fit has taken what it can of them. 0 for a placement that is not by one scale; infinity where its codes
// leave such a departure unseen without bound and the cap does not hold it.
double HiddenScalesMissPx(const TMosaicPlacement& placement, const TPhotoBox& box);

// Whether the part a and b have in common could hold codes that fix two scales: codes at the corners of
// the overlap (a's outline clipped by b's, carried onto a by the placement's link), clicked as scattered
// as the placement's codes (ReachNoisePx), would place b by two scales within kMosaicReach (over a's
// `boxA` and b's `boxB` carried onto a). An outline of no area (an image whose corners were never set) stands for its box
// (MosaicImageBox). False where the placement has no link or the outlines do not overlap in an area.
bool OverlapFixesTwoScales(const TMosaicPlacement& placement, std::span<const Fundal::T_POINT2D> outlineA,
                           const TPhotoBox& boxA, std::span<const Fundal::T_POINT2D> outlineB, const TPhotoBox& boxB);

}  // namespace VantorLib
