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

}  // namespace

bool UsableRecord(const VantorSrcCadente& cadente) {
  return UsablePoint(cadente.p1) && UsablePoint(cadente.p2) &&
         AllUsable({cadente.angle, cadente.length, cadente.weight});
}

bool UsableRecord(const VantorSrcGCPoint& point) {
  return UsablePoint(point.photoPt) && UsablePoint(point.objPt) && UsableNumber(point.weight);
}

bool UsableRecord(const VantorRctfdGCPoint& point) { return UsablePoint(point.photoPt) && UsablePoint(point.objPt); }

bool UsableRecord(const VantorRctfdMeasure& measure) {
  return UsablePoint(measure.p1) && UsablePoint(measure.p2) && UsableNumber(measure.length);
}

bool UsableVectorFields(const VS_VANTORVECTOR& vector) {
  if (!AllUsable({vector.z, vector.elevation, vector.lineStyleScale})) return false;
  return vector.kind.kind != kVectorHatch || AllUsable({vector.hatch.angle, vector.hatch.scale});
}

bool UsableVertex(const VS_VANTORVECTORVERTEX& vertex) { return UsablePoint(vertex.image) && UsablePoint(vertex.world); }

bool UsableFigure(int32_t kind, std::span<const VS_VANTORVECTORVERTEX> vertices) {
  // The heights too, as the writer judges a vertex.
  bool usable = std::all_of(vertices.begin(), vertices.end(),
                            [](const VS_VANTORVECTORVERTEX& v) { return UsableNumber(v.world.z); });
  ForEachFigurePoint(kind, vertices, [&usable](const Fundal::T_POINT2D& p) { usable = usable && UsablePoint(p); });
  return usable;
}

bool UsableImageNumbers(const VS_IMAGEBASE& image, const Fundal::T_POINT2D& opticalAxis) {
  return UsablePoint(opticalAxis) && AllUsable({image.info.focalDist, image.info.objDist});
}

bool RestoreImageNumbers(VS_IMAGEBASE& image, Fundal::T_POINT2D& opticalAxis) {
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
  const bool allFinite =
      std::all_of(std::begin(image.trapezium), std::end(image.trapezium), [](const Fundal::T_POINT2D& corner) {
        return std::isfinite(corner.x) && std::isfinite(corner.y);
      }) &&
      finite(image.omega) && finite(image.fi) && finite(image.kappa) && finite(image.focalDist);
  return allFinite ? kRotoTransOutOfRange : kRotoTransNotFinite;
}

bool RestoreOrientation(VS_CMPIMAGE& image) {
  if (UsableOrientation(image)) return false;
  image.omega = image.fi = image.kappa = image.focalDist = 0.0;
  std::fill(std::begin(image.trapezium), std::end(image.trapezium), Fundal::T_POINT2D{});
  return true;
}

uint32_t RestoreSearchParms(VantorRctfISearchParms& parms) {
  using P = VantorRctfISearchParms;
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
  const uint32_t profiles = std::min(settings.profileCount, kTarvelMaxProfiles);
  for (uint32_t i = 0; i < profiles; ++i) {
    VantorTarvelProfile& profile = settings.profiles[i];
    for (uint32_t k = 0; k < std::min(profile.paramCount, kTarvelMaxParams); ++k) {
      VantorTarvelParam& param = profile.params[k];
      if (UsableNumber(param.value)) continue;
      param.value = GV(&DefaultTarvelAcqSettings(), i, param.key);
      restored |= uint32_t{1} << i;
    }
  }
  return restored;
}

}  // namespace VantorLib
