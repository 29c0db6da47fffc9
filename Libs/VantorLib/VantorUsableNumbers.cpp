/*
 * Judges the numbers of project records against one common limit and puts defaults in place of
 * those that fail. UsableGeometry covers the numbers that have no default, RestoreNumbers the
 * others, and neither reports on the other's share, so a loaded record needs both calls.
 * UsableRecord joins the two by running the reset on a copy, which keeps the check and the repair
 * on the same tables. Vectors, images and settings have functions of their own on the same
 * pattern. Nothing here keeps state between calls.
 */
#include "VantorLib/VantorUsableNumbers.h"

#include "VantorLib/FigurePoints.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/VantorTarvelAcqSettings.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorProjectRecords.h"
#include "VantorLib/VantorVectorRecords.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <initializer_list>

namespace VantorLib {

namespace {

bool AllUsable(std::initializer_list<double> values) {
  for (const double value : values)
    if (!UsableNumber(value)) return false;
  return true;
}

bool UsablePoint(const Fundal::T_POINT3D& point) { return AllUsable({point.x, point.y, point.z}); }

// A number of a record that does not fix its geometry, and its default.
template <class Record>
struct TResettable {
  uint32_t bit;  // kReset...
  // An accessor rather than a pointer to member, because some numbers lie in a nested struct
  // (objPt.z, hatch.angle) that a plain member pointer cannot reach. The reference serves both the
  // test and the reset.
  double& (*field)(Record&);
  double value;
};

// Walks the table and touches only the numbers that fail. A photo control point with Z 5 and an
// infinite weight keeps its Z, gets weight 1 and gives kResetWeight (2).
template <class Record, size_t N>
uint32_t Restore(Record& record, const TResettable<Record> (&table)[N]) {
  uint32_t reset = 0;
  for (const auto& [bit, field, value] : table) {
    double& number = field(record);
    if (UsableNumber(number)) continue;
    number = value;
    reset |= bit;
  }
  return reset;
}

constexpr TResettable<VantorSrcCadente> kCadenteResets[] = {
    {kResetDirection, [](VantorSrcCadente& c) -> double& { return c.angle; }, 0.0},
    {kResetLength, [](VantorSrcCadente& c) -> double& { return c.length; }, 0.0},
    {kResetWeight, [](VantorSrcCadente& c) -> double& { return c.weight; }, 1.0}};
constexpr TResettable<VantorSrcGCPoint> kSrcPointResets[] = {
    {kResetZ, [](VantorSrcGCPoint& p) -> double& { return p.objPt.z; }, 0.0},
    {kResetWeight, [](VantorSrcGCPoint& p) -> double& { return p.weight; }, 1.0}};
constexpr TResettable<VantorRctfdGCPoint> kRctfdPointResets[] = {
    {kResetZ, [](VantorRctfdGCPoint& p) -> double& { return p.objPt.z; }, 0.0}};
constexpr TResettable<VS_VANTORVECTOR> kVectorResets[] = {
    {kResetZ, [](VS_VANTORVECTOR& v) -> double& { return v.z; }, 0.0},
    {kResetElevation, [](VS_VANTORVECTOR& v) -> double& { return v.elevation; }, 0.0},
    {kResetLineStyleScale, [](VS_VANTORVECTOR& v) -> double& { return v.lineStyleScale; }, 1.0}};
// Apart from kVectorResets because these two numbers count for hatches only; RestoreVectorFields
// adds this table by kind.
constexpr TResettable<VS_VANTORVECTOR> kHatchResets[] = {
    {kResetHatchAngle, [](VS_VANTORVECTOR& v) -> double& { return v.hatch.angle; }, 0.0},
    {kResetHatchScale, [](VS_VANTORVECTOR& v) -> double& { return v.hatch.scale; }, 1.0}};
constexpr TResettable<VS_CMPIMAGE> kOrientationResets[] = {
    {kResetOmega, [](VS_CMPIMAGE& i) -> double& { return i.omega; }, 0.0},
    {kResetPhi, [](VS_CMPIMAGE& i) -> double& { return i.fi; }, 0.0},
    {kResetKappa, [](VS_CMPIMAGE& i) -> double& { return i.kappa; }, 0.0},
    {kResetFocalDistance, [](VS_CMPIMAGE& i) -> double& { return i.focalDist; }, 0.0}};

// Whether the record's numbers besides its geometry are usable (a copy takes the reset).
template <class Record>
bool RestOfRecordUsable(const Record& record) {
  // The reset works on the copy, so the caller's record, its flags included, stays as it was. A
  // number added to a reset table is thereby checked here too.
  Record copy = record;
  return RestoreNumbers(copy) == 0;
}

}  // namespace

bool UsableGeometry(const VantorSrcCadente& cadente) { return UsablePoint(cadente.p1) && UsablePoint(cadente.p2); }
// The object Z is left out on purpose: it has a default, so a point with a NaN height keeps its
// place and RestoreNumbers sets the height to 0.
bool UsableGeometry(const VantorSrcGCPoint& point) {
  return UsablePoint(point.photoPt) && AllUsable({point.objPt.x, point.objPt.y});
}
bool UsableGeometry(const VantorRctfdGCPoint& point) {
  return UsablePoint(point.photoPt) && AllUsable({point.objPt.x, point.objPt.y});
}
bool UsableGeometry(const VantorRctfdMeasure& measure) {
  return UsablePoint(measure.p1) && UsablePoint(measure.p2) && UsableNumber(measure.length);
}

uint32_t RestoreNumbers(VantorSrcCadente& cadente) {
  // A stored 0 alone would read as a measured direction or length, so the flags mark it as not
  // given. With angle NaN and length 12, the angle becomes 0, kCadenteNoDirection is set, the
  // length stays and the answer is kResetDirection (4). Flags already set are kept.
  const uint32_t reset = Restore(cadente, kCadenteResets);
  if ((reset & kResetDirection) != 0) cadente.flags |= kCadenteNoDirection;
  if ((reset & kResetLength) != 0) cadente.flags |= kCadenteNoLength;
  return reset;
}
uint32_t RestoreNumbers(VantorSrcGCPoint& point) { return Restore(point, kSrcPointResets); }
uint32_t RestoreNumbers(VantorRctfdGCPoint& point) { return Restore(point, kRctfdPointResets); }
// Answers 0 even for a measure whose length is NaN: all its numbers are geometry, and
// UsableGeometry is what finds that one.
uint32_t RestoreNumbers(VantorRctfdMeasure&) { return 0; }

bool UsableRecord(const VantorSrcCadente& cadente) { return UsableGeometry(cadente) && RestOfRecordUsable(cadente); }
bool UsableRecord(const VantorSrcGCPoint& point) { return UsableGeometry(point) && RestOfRecordUsable(point); }
bool UsableRecord(const VantorRctfdGCPoint& point) { return UsableGeometry(point) && RestOfRecordUsable(point); }
bool UsableRecord(const VantorRctfdMeasure& measure) { return UsableGeometry(measure); }

bool UsableVectorFields(const VS_VANTORVECTOR& vector) {
  if (!AllUsable({vector.z, vector.elevation, vector.lineStyleScale})) return false;
  // The hatch numbers of any other kind are ignored here and left alone by RestoreVectorFields.
  // Both must test the kind alike, or a vector could still fail after its reset.
  return vector.kind.kind != kVectorHatch || AllUsable({vector.hatch.angle, vector.hatch.scale});
}

uint32_t RestoreVectorFields(VS_VANTORVECTOR& vector) {
  const uint32_t reset = Restore(vector, kVectorResets);
  return vector.kind.kind == kVectorHatch ? reset | Restore(vector, kHatchResets) : reset;
}

bool UsableVertex(const VS_VANTORVECTORVERTEX& vertex) { return UsablePoint(vertex.image) && UsablePoint(vertex.world); }
// Ignores world.z, so a vertex that passes here can still fail UsableVertex because of its height
// alone.
bool UsableVertexPlace(const VS_VANTORVECTORVERTEX& vertex) {
  return UsablePoint(vertex.image) && AllUsable({vertex.world.x, vertex.world.y});
}

bool UsableFigure(int32_t kind, std::span<const VS_VANTORVECTORVERTEX> vertices) {
  // The heights too: what a tool or an edit makes holds no number the reader would reset.
  bool usable = std::all_of(vertices.begin(), vertices.end(),
                            [](const VS_VANTORVECTORVERTEX& v) { return UsableNumber(v.world.z); });
  // The walk hands over 2D points, which is why the heights are tested before it. It has no early
  // end here; the && keeps a failure from being overwritten by a later good point.
  ForEachFigurePoint(kind, vertices, [&usable](const Fundal::T_POINT2D& p) { usable = usable && UsablePoint(p); });
  return usable;
}

bool UsableImageNumbers(const VS_IMAGEBASE& image, const Fundal::T_POINT2D& opticalAxis) {
  return UsablePoint(opticalAxis) && AllUsable({image.info.focalDist, image.info.objDist});
}

bool RestoreImageNumbers(VS_IMAGEBASE& image, Fundal::T_POINT2D& opticalAxis) {
  // Taken before the repairs below, since afterwards the same test would find nothing wrong.
  const bool restored = !UsableImageNumbers(image, opticalAxis);
  if (!UsablePoint(opticalAxis)) opticalAxis = {};
  for (double* distance : {&image.info.focalDist, &image.info.objDist})
    if (!UsableNumber(*distance)) *distance = 0.0;
  return restored;
}

bool UsableOrientation(const VS_CMPIMAGE& image) {
  return AllUsable({image.omega, image.fi, image.kappa, image.focalDist}) &&
         std::all_of(std::begin(image.trapezium), std::end(image.trapezium),
                     [](const Fundal::T_POINT2D& corner) { return UsablePoint(corner); });
}

int32_t OrientationFault(const VS_CMPIMAGE& image) {
  if (UsableOrientation(image)) return kRotoTransSound;
  const auto finite = [](double value) { return std::isfinite(value); };
  // Only reached when some number fails. One that is not finite decides the answer: a NaN omega
  // beside a corner at 1e300 gives kRotoTransNotFinite, the corner alone kRotoTransOutOfRange.
  const bool allFinite =
      std::all_of(std::begin(image.trapezium), std::end(image.trapezium), [](const Fundal::T_POINT2D& corner) {
        return std::isfinite(corner.x) && std::isfinite(corner.y);
      }) &&
      finite(image.omega) && finite(image.fi) && finite(image.kappa) && finite(image.focalDist);
  return allFinite ? kRotoTransOutOfRange : kRotoTransNotFinite;
}

uint32_t RestoreOrientation(VS_CMPIMAGE& image) {
  // Angles and focal distance are reset one by one, the corners only as a set, so one bad corner
  // zeroes three good ones and adds a single kResetCorners bit.
  uint32_t reset = Restore(image, kOrientationResets);
  if (!std::all_of(std::begin(image.trapezium), std::end(image.trapezium),
                   [](const Fundal::T_POINT2D& corner) { return UsablePoint(corner); })) {
    std::fill(std::begin(image.trapezium), std::end(image.trapezium), Fundal::T_POINT2D{});
    reset |= kResetCorners;
  }
  return reset;
}

uint32_t RestoreSearchParms(VantorRctfISearchParms& parms) {
  using P = VantorRctfISearchParms;
  // Several fields share a bit because the mask names what the dialog shows: a bad fiRange and a
  // bad kappaRange together still give just kSearchAngularWindow.
  static constexpr struct {
    double P::*field;
    uint32_t shown;
  } kFields[] = {{&P::omegaRange, kSearchAngularWindow}, {&P::fiRange, kSearchAngularWindow},
                 {&P::kappaRange, kSearchAngularWindow}, {&P::angleStep, kSearchAngularStep},
                 {&P::focalMin, kSearchFocalMin},        {&P::focalMax, kSearchFocalMax},
                 {&P::reserved, kSearchFocalMax},        {&P::focalStep, kSearchFocalStep},
                 {&P::windowFactor, kSearchWindowGrowth}, {&P::stepDivisor, kSearchStepDivisor},
                 {&P::focalTol, kSearchEndCondition},    {&P::angleTol, kSearchEndCondition}};
  const VantorRctfISearchParms& defaults = DefaultRctfISearchParms();
  uint32_t restored = 0;
  for (const auto& [field, shown] : kFields) {
    if (UsableNumber(parms.*field)) continue;
    parms.*field = defaults.*field;
    restored |= shown;
  }
  // Must follow the loop, when both ends of the focal range are final. If only focalMin was reset,
  // to 20 say, with focalMax at 50, the old reserved value would no longer match and becomes 30. A
  // bad reserved value alone also leads here, through its kSearchFocalMax bit.
  if ((restored & (kSearchFocalMin | kSearchFocalMax)) != 0) parms.reserved = parms.focalMax - parms.focalMin;
  return restored;
}

bool RestoreLayerNumbers(VantorLayerSettings& layer) {
  if (UsableNumber(layer.lineStyleScale)) return false;
  layer.lineStyleScale = 1.0;
  return true;
}

uint32_t RestoreTarvelNumbers(VantorTarvelAcqSettings& settings) {
  uint32_t restored = 0;
  // The stored counts are capped here and in the inner loop, so a count above the maximum does not
  // lead the walk past it.
  const uint32_t profiles = std::min(settings.profileCount, kTarvelMaxProfiles);
  for (uint32_t i = 0; i < profiles; ++i) {
    VantorTarvelProfile& profile = settings.profiles[i];
    for (uint32_t k = 0; k < std::min(profile.paramCount, kTarvelMaxParams); ++k) {
      VantorTarvelParam& param = profile.params[k];
      if (UsableNumber(param.value)) continue;
      // The default is looked up by profile index and the parameter's key, not by its position k,
      // so the order of a profile's parameters does not matter.
      param.value = GV(&DefaultTarvelAcqSettings(), i, param.key);
      restored |= uint32_t{1} << i;
    }
  }
  return restored;
}

}  // namespace VantorLib
