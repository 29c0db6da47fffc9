#include "VantorLib/VantorRotoTransJudge.h"

#include "Contara/IPtrList.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/GfxPointMap.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorProjectRecords.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VantorUsableNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VantorLib {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr int32_t kModelBilinear = 3;

double Largest(const T_POINT2D& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

// The smaller of the distances the map puts between the pixel and its neighbours along x and y: the
// pixel size there, 0 where the map collapses.
double PixelSizeAt(Pictal::IGfxRotoTrans& rotoTrans, const T_POINT2D& pixel, const T_POINT2D& world) {
  double size = std::numeric_limits<double>::infinity();
  for (const T_POINT2D& next : {T_POINT2D{pixel.x + 1, pixel.y}, T_POINT2D{pixel.x, pixel.y + 1}}) {
    T_POINT2D mapped{};
    if (rotoTrans.ApplyRotoTrans(&next, &mapped) != kOk) return 0.0;
    size = std::min(size, std::hypot(mapped.x - world.x, mapped.y - world.y));
  }
  return size;
}

// Why the pixel cannot be mapped to the world and back onto itself; kRotoTransSound when it can.
// `extent` is the largest pixel coordinate the maps compute with (kRoundTripRoundings).
int32_t RoundTripFault(Pictal::IGfxRotoTrans& rotoTrans, const T_POINT2D& pixel, double extent) {
  T_POINT2D world{}, back{};
  if (rotoTrans.ApplyRotoTrans(&pixel, &world) != kOk || !InWorldRange(world)) return kRotoTransOutOfRange;
  if (rotoTrans.ApplyRotoTransInv(&world, &back) != kOk || !FinitePoint(back)) return kRotoTransMapsDisagree;
  const double size = PixelSizeAt(rotoTrans, pixel, world);
  const double tolerance = kRoundTripRoundings * std::numeric_limits<double>::epsilon() *
                           (std::max(Largest(pixel), extent) + Largest(world) / size);
  const double off = std::max(std::fabs(back.x - pixel.x), std::fabs(back.y - pixel.y));
  return off <= tolerance ? kRotoTransSound : kRotoTransMapsDisagree;
}

// The largest pixel coordinate the map computes with besides the points judged: its reference
// points', and the centre its similarity or affine coefficients hold (c0, c1), which a map restored
// without points keeps. A map inverts a pixel as an offset from that centre, rounding at its size.
double MapExtent(Pictal::IGfxRotoTrans& rotoTrans, const Pictal::GfxRotoTransStreamableCoeffs& coeffs) {
  constexpr int32_t kModelAffine = 1;
  double extent = coeffs.mode <= kModelAffine ? Largest({coeffs.coeffs[0], coeffs.coeffs[1]}) : 0.0;
  uint32_t count = 0;
  rotoTrans.GetNumRefPoints(&count);
  for (uint32_t i = 0; i < count; ++i) {
    Pictal::GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    if (rotoTrans.GetRefPointAt(i, &pair) == kOk) extent = std::max(extent, Largest(pair.first));
  }
  return extent;
}

// The determinant of the map's Jacobian at the pixel, from the pixel's neighbours along x and y: exact
// for a bilinear map, whose columns at a pixel are its differences to the next pixel; 0 where the map
// cannot be applied.
double JacobianAt(Pictal::IGfxRotoTrans& rotoTrans, const T_POINT2D& pixel) {
  const T_POINT2D points[3] = {pixel, {pixel.x + 1, pixel.y}, {pixel.x, pixel.y + 1}};
  T_POINT2D mapped[3]{};
  for (int i = 0; i < 3; ++i)
    if (rotoTrans.ApplyRotoTrans(&points[i], &mapped[i]) != kOk) return 0.0;
  const T_POINT2D dx{mapped[1].x - mapped[0].x, mapped[1].y - mapped[0].y};
  const T_POINT2D dy{mapped[2].x - mapped[0].x, mapped[2].y - mapped[0].y};
  const double det = dx.x * dy.y - dx.y * dy.x;
  return std::isfinite(det) ? det : 0.0;
}

// The first fault `fault` finds among the records of the list that take part in computations.
template <class Record, class Fault>
int32_t FirstFault(Contara::IPtrList* list, uint32_t notUsed, Fault&& fault) {
  uint32_t count = 0;
  if (list == nullptr || list->GetCount(&count) != kOk) return kRotoTransSound;
  for (uint32_t i = 0; i < count; ++i) {
    void* data = nullptr;
    if (list->GetData(i, &data) != kOk || data == nullptr) continue;
    const auto& record = *static_cast<const Record*>(data);
    if ((record.flags & notUsed) != 0) continue;
    if (const int32_t found = fault(record); found != kRotoTransSound) return found;
  }
  return kRotoTransSound;
}

// The map's own numbers, then the points `visit` hands to the callable it is given (until that
// answers a fault): all finite, then each mapped to the world and back.
template <class Visit>
int32_t JudgeMapAndPoints(Pictal::IGfxRotoTrans& rotoTrans, Visit&& visit) {
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  if (rotoTrans.GetStreamableCoeffs(&coeffs) != kOk) return kRotoTransNotFinite;
  if (const int32_t fault = JudgeRotoTransCoeffs(coeffs); fault != kRotoTransSound) return fault;
  // Models without axis scales (bilinear) answer a failure here; their map is judged on the points.
  double sx = 0.0, sy = 0.0;
  if (rotoTrans.GetScalingFactors(&sx, &sy) == kOk && !(std::isnormal(sx) && std::isnormal(sy)))
    return kRotoTransScaleNotNormal;
  double extent = MapExtent(rotoTrans, coeffs);
  const int32_t fault = visit([&](const T_POINT2D& pixel) {
    if (!FinitePoint(pixel)) return kRotoTransBadInput;
    extent = std::max(extent, Largest(pixel));
    return kRotoTransSound;
  });
  if (fault != kRotoTransSound) return fault;
  return visit([&](const T_POINT2D& pixel) { return RoundTripFault(rotoTrans, pixel, extent); });
}

}  // namespace

bool FinitePoint(const T_POINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool InWorldRange(const T_POINT2D& p) {
  return std::fabs(p.x) <= kMaxWorldCoordinate && std::fabs(p.y) <= kMaxWorldCoordinate;
}

bool FiniteRecord(const VantorRctfdGCPoint& point) {
  return FinitePoint(point.photoPt) && std::isfinite(point.objPt.x) && std::isfinite(point.objPt.y) &&
         std::isfinite(point.objPt.z);
}

bool FiniteRecord(const VantorRctfdMeasure& measure) {
  return FinitePoint(measure.p1) && FinitePoint(measure.p2) && std::isfinite(measure.length);
}

Pictal::GfxRotoTransPoint RefPointPair(const T_POINT2D& first, const T_POINT2D& second, double distance,
                                       const char* code) {
  Pictal::GfxRotoTransPoint pair{};
  pair.size = sizeof pair;
  pair.first = first;
  pair.second = second;
  pair.distance = distance;
  FillField(pair.name, FieldText(code, sizeof pair.name));
  return pair;
}

Pictal::GfxRotoTransPoint FramingPair(const VantorRctfdGCPoint& point) {
  return RefPointPair(point.photoPt, {point.objPt.x, point.objPt.y}, 0.0, point.code);
}

Pictal::GfxRotoTransPoint ScalingPair(const VantorRctfdMeasure& measure) {
  return RefPointPair(measure.p1, measure.p2, measure.length, measure.code);
}

bool PointMapOf(Pictal::IGfxRotoTrans& rotoTrans, Pictal::TGfxPointMap& map) {
  // The class answers its own identifier with its IGfxRotoTrans base.
  auto* own = Fundal::CastTo<Pictal::IGfxRotoTrans, Pictal::IGfxRotoTransImp>(&rotoTrans);
  return own != nullptr && static_cast<const Pictal::IGfxRotoTransImp*>(own)->PointMap(map);
}

bool OnTheImageSheet(Pictal::IGfxRotoTrans& rotoTrans, const T_POINT2D& pixel, const T_POINT2D& inside) {
  // From the coefficients where they are at hand: a pixel's neighbours lose the Jacobian in rounding far
  // out (at 1e16 pixels the next pixel is the same double), where an affine map keeps its one sheet.
  Pictal::TGfxPointMap map;
  const bool known = PointMapOf(rotoTrans, map);
  if (known && map.model != kModelBilinear) return FinitePoint(pixel);
  const auto jacobian = [&](const T_POINT2D& p) {
    return known ? Pictal::GfxBilinearJacobian(map.c, p) : JacobianAt(rotoTrans, p);
  };
  const double here = jacobian(pixel), there = jacobian(inside);
  return (here > 0.0 && there > 0.0) || (here < 0.0 && there < 0.0);
}

int32_t JudgeRotoTransCoeffs(const Pictal::GfxRotoTransStreamableCoeffs& coeffs) {
  const auto usable = [](double d) { return UsableNumber(d); };
  const auto finite = [](double d) { return std::isfinite(d); };
  if (!std::all_of(std::begin(coeffs.errors), std::end(coeffs.errors), usable) ||
      !std::all_of(std::begin(coeffs.coeffs), std::end(coeffs.coeffs), finite))
    return kRotoTransNotFinite;
  return kRotoTransSound;
}

int32_t JudgeRotoTrans(Pictal::IGfxRotoTrans& rotoTrans, std::span<const T_POINT2D> pixels) {
  return JudgeMapAndPoints(rotoTrans, [&](auto&& fault) {
    for (const T_POINT2D& pixel : pixels) {
      if (const int32_t found = fault(pixel); found != kRotoTransSound) return found;
    }
    return kRotoTransSound;
  });
}

int32_t JudgeRotoTransOnImage(Pictal::IGfxRotoTrans& rotoTrans, const VS_CMPIMAGE& image) {
  return JudgeMapAndPoints(rotoTrans, [&](auto&& fault) {
    for (const T_POINT2D& corner : image.trapezium) {
      if (const int32_t found = fault(corner); found != kRotoTransSound) return found;
    }
    const int32_t found = FirstFault<VantorRctfdGCPoint>(image.gcPoints, kGCPointNotUsed,
                                                         [&](const auto& point) { return fault(point.photoPt); });
    if (found != kRotoTransSound) return found;
    return FirstFault<VantorRctfdMeasure>(image.knownMeasures, kMeasureNotUsed, [&](const auto& measure) {
      const int32_t first = fault(measure.p1);
      return first != kRotoTransSound ? first : fault(measure.p2);
    });
  });
}

}  // namespace VantorLib
