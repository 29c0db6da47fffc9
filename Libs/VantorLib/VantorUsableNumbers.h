// Whether the numbers of a project's records can be used: finite, and within kMaxWorldCoordinate of 0
// (pixels, metres, radians and factors alike; nothing a user measures comes near it). Earlier versions
// saved NaN, infinite and absurd values; the project file reader leaves out a record that fails, and
// the writer never writes one, so what is saved opens again whole.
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
bool UsableRecord(const VantorSrcCadente& cadente);
bool UsableRecord(const VantorSrcGCPoint& point);
bool UsableRecord(const VantorRctfdGCPoint& point);
bool UsableRecord(const VantorRctfdMeasure& measure);
// A vector is usable when its Z, elevation, line-style scale, a hatch's angle and scale
// (UsableVectorFields) and each vertex's image and world point (UsableVertex) are: the reader and the
// writer judge the vertices in the walk that reads or writes them.
bool UsableVectorFields(const VS_VANTORVECTOR& vector);
bool UsableVertex(const VS_VANTORVECTORVERTEX& vertex);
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
// the four corners). Restore: when any fails, all become 0; the answer says whether they did.
bool UsableOrientation(const VS_CMPIMAGE& image);
bool RestoreOrientation(VS_CMPIMAGE& image);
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
