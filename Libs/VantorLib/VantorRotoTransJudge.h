// Whether a fitted or restored roto-translation may be applied to an image: every coefficient a finite
// number and every residual error a usable one (finite and within 1E15, VantorUsableNumbers.h), each
// axis scale a normal number (neither zero, subnormal nor infinite), and the image's own points mapped
// within the world range the program takes and back onto themselves. The coefficients are judged by
// that map, not by their size: a bilinear map's inverse terms pass 1E15 for a small object at survey
// coordinates. A fit of absurd inputs (a known length of 1e308 or
// 1e-320) can end as a numeric success whose map cannot be used or inverted, and a bilinear map can fold
// over the image; the judge names why, and the program says so. Fresh fits and maps read from a
// project file pass the same judge.
#pragma once

#include "Fundal/FundalTypes.h"

#include <cstdint>
#include <span>

namespace Pictal {
class IGfxRotoTrans;
struct GfxRotoTransPoint;
struct GfxRotoTransStreamableCoeffs;
struct TGfxPointMap;
}  // namespace Pictal

namespace VantorLib {

struct VS_CMPIMAGE;
struct VantorRctfdGCPoint;
struct VantorRctfdMeasure;

// The largest world coordinate (metres) a georeference may give; the command line takes no more.
inline constexpr double kMaxWorldCoordinate = 1e15;

// How far world to image may bring a pixel back from itself, in roundings of a double: 32 eps
// (|p| + |w| / s) pixels, with eps = 2^-52, |w| the larger coordinate of the pixel's world point, s the
// map's smaller pixel size there (metres per pixel), and |p| the largest pixel coordinate the maps
// compute with: of the pixel, of the other points judged, of the map's reference points and of the
// centre its coefficients hold. One rounding of the world point is eps |w| metres, eps |w| / s pixels,
// and one of a pixel eps |p|; each map rounds a few times at those sizes.
inline constexpr double kRoundTripRoundings = 32;

// Reasons, for the program to name (kRotoTransSound: none).
inline constexpr int32_t kRotoTransSound = 0;
// A coefficient or an error is NaN or infinite, or an error lies past kMaxWorldCoordinate: no fit the
// program takes comes near that, and a project file holding one is from a version that judged an error
// only for being finite.
inline constexpr int32_t kRotoTransNotFinite = 1;
inline constexpr int32_t kRotoTransScaleNotNormal = 2;  // a scale is zero, subnormal or infinite
inline constexpr int32_t kRotoTransOutOfRange = 3;      // a point of the image maps past kMaxWorldCoordinate
inline constexpr int32_t kRotoTransBadInput = 4;  // a point or known length given to the fit is not finite
inline constexpr int32_t kRotoTransTooFewPoints = 5;  // fewer usable control points than the model needs
inline constexpr int32_t kRotoTransNoMeasure = 6;     // no usable known measure
// The control points lie on or near one line, coincide, or crowd into part of the image, or one alone
// lies off the line of the others: a pixel of clicking would move the map by more than kMaxClickCarry
// pixels somewhere on the image, or that one point fixes it unchecked (VantorLayoutJudge.h).
inline constexpr int32_t kRotoTransOnOneLine = 7;
// World to image does not bring a point of the image back to its pixel (kRoundTripRoundings): the map
// folds over the image, or cannot be inverted there.
inline constexpr int32_t kRotoTransMapsDisagree = 8;
// The control points fix an affine map but not a bilinear map's bend over the photo: they lie near two
// lines crossing it (where x y vanishes about their centre), or far from its corners.
inline constexpr int32_t kRotoTransBendNotFixed = 9;
// More control points are used than a framing's reference table holds (IGfxRotoTrans::GetMaxRefPoints).
inline constexpr int32_t kRotoTransTooManyPoints = 10;
// The control points disagree: no map of the model takes them all within a clicking error a user can
// have of where they were clicked (VantorLayoutJudge.h).
inline constexpr int32_t kRotoTransPointsDisagree = 11;
// The points agree and fix the map near them, but a click as scattered as their residuals (at least a
// pixel) could move it, somewhere on what it places, by more than the share of that object allowed
// (VantorLayoutJudge.h, TReachRule).
inline constexpr int32_t kRotoTransMapLoose = 12;
// A stored map that is not the map of the drawing stored with it (VantorDrawingMap.h): it puts the figures'
// pixels away from their stored world points beyond rounding, or, no figure telling, every control point
// used farther than the image's size from its X and Y.
inline constexpr int32_t kRotoTransFiguresElsewhere = 13;
inline constexpr int32_t kRotoTransControlPointsElsewhere = 14;
// A stored scaling that measures the known lengths used farther from their lengths than the map they fix
// does, beyond what their survey can tell (VantorDrawingMap.h).
inline constexpr int32_t kRotoTransMeasuresElsewhere = 15;

// Whether both coordinates are finite numbers: what the fits, the judge and the project file need of a
// point.
bool FinitePoint(const Fundal::T_POINT2D& p);
// Whether both coordinates lie within kMaxWorldCoordinate of 0.
bool InWorldRange(const Fundal::T_POINT2D& p);
// Whether every number of the record is finite: what the fits, the measuring and the project file need
// of a control point or a measure.
bool FiniteRecord(const VantorRctfdGCPoint& point);
bool FiniteRecord(const VantorRctfdMeasure& measure);

// A reference pair of a fit, with its name cut from `code`.
Pictal::GfxRotoTransPoint RefPointPair(const Fundal::T_POINT2D& first, const Fundal::T_POINT2D& second,
                                       double distance, const char* code);
// What a control point gives a framing's fit (its photo point and object X, Y) and a known measure a
// scaling's (its ends and length): the image's fits and the opening's judge of a stored map take them alike.
Pictal::GfxRotoTransPoint FramingPair(const VantorRctfdGCPoint& point);
Pictal::GfxRotoTransPoint ScalingPair(const VantorRctfdMeasure& measure);

// The map's coefficients as plain numbers (Pictal/GfxPointMap.h): false, `map` as it was, for a map that is
// not an IGfxRotoTransImp's or not valid.
bool PointMapOf(Pictal::IGfxRotoTrans& rotoTrans, Pictal::TGfxPointMap& map);

// Whether the map keeps at `pixel` the orientation it has at `inside` (a point of the image): whether
// the pixel lies on the image's own sheet of the map. An affine map has one sheet; a bilinear map folds
// along the line where its Jacobian vanishes, and beyond it takes pixels back onto world points that
// pixels on the image's side take already (it is one-to-one on either side of that line). False where
// the map cannot be applied or collapses at the pixel. Judged on the coefficients of an IGfxRotoTransImp's
// map, however far the pixel lies.
bool OnTheImageSheet(Pictal::IGfxRotoTrans& rotoTrans, const Fundal::T_POINT2D& pixel,
                     const Fundal::T_POINT2D& inside);

// The stored coefficients and errors alone: kRotoTransNotFinite or kRotoTransSound.
int32_t JudgeRotoTransCoeffs(const Pictal::GfxRotoTransStreamableCoeffs& coeffs);
// A valid roto-translation, with the image points (pixels) that must map into range and back onto
// themselves: its coefficients, its scales (models with axis scales) and those points. Not valid:
// kRotoTransNotFinite.
int32_t JudgeRotoTrans(Pictal::IGfxRotoTrans& rotoTrans, std::span<const Fundal::T_POINT2D> pixels);
// The image's points judged as above: the four corners of its trapezium, the pixels of its control
// points and both ends of its known measures, those left out of computations excepted.
int32_t JudgeRotoTransOnImage(Pictal::IGfxRotoTrans& rotoTrans, const VS_CMPIMAGE& image);

}  // namespace VantorLib
