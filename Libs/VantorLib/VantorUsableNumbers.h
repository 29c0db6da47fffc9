// Whether the numbers of a project's records can be used: finite, and within kMaxWorldCoordinate of 0
// (pixels, metres, radians and factors alike; nothing a user measures comes near it). Earlier versions
// saved NaN, infinite and absurd values. On opening, a record is judged by the numbers that fix where it
// lies (its geometry): one of those bad leaves the record out; any other bad number is reset to its
// default, the record kept whole. The writer never writes a bad number, so what is saved opens again whole.
//
// Which numbers fix each kind of record, and what the others are reset to (RestoreNumbers):
//
//   record                   fix its geometry                     reset on opening (default)
//   vanishing line           its two ends                         direction, length (not given), weight (1)
//   control point (photo)    image point, X, Y                    Z (0), weight (1)
//   control point (rect.)    image point, X, Y                    Z (0)
//   known measure            its two ends, its length             -
//   computed measure         its two ends, its length             -
//   figure (every kind)      each vertex's image point, world     Z, elevation, hatch angle (0), line-style
//                            X and Y                              and hatch scale (1), a vertex's height
//                                                                 (the figure's Z)
//   rectified image          - (the image is always kept)         omega, phi, kappa, focal distance (0 each),
//                                                                 the four corners (all four to 0)
//   any image                -                                    optical axis (0, 0), distances (not given)
//   search parameters, a layer's line-style value, acquisition profiles: each number to its default.
//
// A known length is what its measure is for, and a computed one is measured from its ends: neither has a
// default that would not be a wrong value.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorRotoTransJudge.h"

#include <cmath>
#include <cstdint>
#include <span>

namespace VantorLib {

struct VS_CMPIMAGE;
struct VS_IMAGEBASE;
struct VS_SRCIMAGE;
struct VS_VANTORVECTOR;
struct VS_VANTORVECTORVERTEX;
struct VantorLayerSettings;
struct VantorRctfISearchParms;
struct VantorRctfdGCPoint;
struct VantorRctfdMeasure;
struct VantorSrcCadente;
struct VantorSrcGCPoint;
struct VantorTarvelAcqSettings;

// Inline: the walks of edits over many vertices judge every point. A NaN fails the comparison, so the one
// test takes both faults.
inline bool UsableNumber(double value) { return std::fabs(value) <= kMaxWorldCoordinate; }
inline bool UsablePoint(const Fundal::T_POINT2D& point) { return UsableNumber(point.x) && UsableNumber(point.y); }
// Every number of the record usable (its geometry and the rest alike): what a tool or an edit makes.
bool UsableRecord(const VantorSrcCadente& cadente);
bool UsableRecord(const VantorSrcGCPoint& point);
bool UsableRecord(const VantorRctfdGCPoint& point);
bool UsableRecord(const VantorRctfdMeasure& measure);

// The numbers a reset gave their default, as TLoadOmission::fields names them.
inline constexpr uint32_t kResetZ = 1u << 0, kResetWeight = 1u << 1, kResetDirection = 1u << 2,
                          kResetLength = 1u << 3, kResetElevation = 1u << 4, kResetLineStyleScale = 1u << 5,
                          kResetVertexHeights = 1u << 6, kResetHatchAngle = 1u << 7, kResetHatchScale = 1u << 8,
                          kResetOmega = 1u << 9, kResetPhi = 1u << 10, kResetKappa = 1u << 11,
                          kResetFocalDistance = 1u << 12, kResetCorners = 1u << 13;
// Whether the numbers that fix the record's geometry (the table above) are usable.
bool UsableGeometry(const VantorSrcCadente& cadente);
bool UsableGeometry(const VantorSrcGCPoint& point);
bool UsableGeometry(const VantorRctfdGCPoint& point);
bool UsableGeometry(const VantorRctfdMeasure& measure);
// Gives each other number that fails its default (a direction or length not given sets its flag); the
// kReset... bits of those it reset (0: none).
uint32_t RestoreNumbers(VantorSrcCadente& cadente);
uint32_t RestoreNumbers(VantorSrcGCPoint& point);
uint32_t RestoreNumbers(VantorRctfdGCPoint& point);
uint32_t RestoreNumbers(VantorRctfdMeasure& measure);
// A vector is usable when its Z, elevation, line-style scale, a hatch's angle and scale
// (UsableVectorFields) and each vertex's image and world point (UsableVertex) are: the reader and the
// writer judge the vertices in the walk that reads or writes them.
bool UsableVectorFields(const VS_VANTORVECTOR& vector);
bool UsableVertex(const VS_VANTORVECTORVERTEX& vertex);
// A vertex's numbers that fix where the figure lies: its image point and world X, Y (its world Z is a
// height).
bool UsableVertexPlace(const VS_VANTORVECTORVERTEX& vertex);
// The figure's own numbers that fail (Z, elevation, line-style scale, a hatch's angle and scale) get their
// defaults; the kReset... bits of those reset. The vertices' heights are the reader's, which walks them.
uint32_t RestoreVectorFields(VS_VANTORVECTOR& vector);
// Whether a figure of vector kind `kind` with these vertices is one a project holds and a window draws:
// every vertex usable (UsableVertex) and every point ForEachFigurePoint (FigurePoints.h) visits, its
// circles' reach too.
// The judgement of an edit's result and of a figure a tool makes, before either is applied.
bool UsableFigure(int32_t kind, std::span<const VS_VANTORVECTORVERTEX> vertices);

// An image's own numbers besides a rectified image's orientation: its optical axis and the focal and
// object distances of its information. Restore gives each one that fails its "not given" value
// (distances 0, the optical axis (0, 0)) and answers whether any did.
bool UsableImageNumbers(const VS_IMAGEBASE& image, const Fundal::T_POINT2D& opticalAxis);
bool RestoreImageNumbers(VS_IMAGEBASE& image, Fundal::T_POINT2D& opticalAxis);
// A rectified image's orientation as the rectifier reported it (omega, phi, kappa, focal distance and
// the four corners). Restore gives each angle and the focal distance that fails 0 alone, and the four
// corners all 0 when one fails (a trapezium with one corner moved is another one); the answer is the
// kReset... bits of what it reset.
bool UsableOrientation(const VS_CMPIMAGE& image);
uint32_t RestoreOrientation(VS_CMPIMAGE& image);
// Why an orientation is not usable: kRotoTransNotFinite for a number that is not finite, else
// kRotoTransOutOfRange (one past kMaxWorldCoordinate, such as 1e300); kRotoTransSound when it is usable.
int32_t OrientationFault(const VS_CMPIMAGE& image);

// The settings a project or an image keeps beside its records. Restore gives each number that fails its
// default and answers what it restored (0: nothing).
// The search parameters, by the fields the parameters dialog shows (a copy of one of its fields goes
// with it; the focal range, which the dialog derives, with the largest focal distance, and it becomes
// the largest less the smallest again): a mask of kSearch... bits.
inline constexpr uint32_t kSearchAngularWindow = 1, kSearchAngularStep = 2, kSearchFocalMin = 4,
                          kSearchFocalMax = 8, kSearchFocalStep = 16, kSearchWindowGrowth = 32,
                          kSearchStepDivisor = 64, kSearchEndCondition = 128;
uint32_t RestoreSearchParms(VantorRctfISearchParms& parms);
// A layer's line-style value (1, a new layer's): whether it did.
bool RestoreLayerNumbers(VantorLayerSettings& layer);
// The acquisition settings' values of the profiles in use (the default settings' value of that profile
// and key, 0 where they have none): a mask of the profiles restored, bit i for profile i.
uint32_t RestoreTarvelNumbers(VantorTarvelAcqSettings& settings);

}  // namespace VantorLib
