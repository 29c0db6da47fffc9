#include "VantorLib/VantorRotoTransJudge.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VantorLib {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

constexpr int32_t kModelAxisScales = 2;

bool InWorldRange(const T_POINT2D& p) {
  return std::fabs(p.x) <= kMaxWorldCoordinate && std::fabs(p.y) <= kMaxWorldCoordinate;
}

// The pixel maps into range and its world point back to a finite pixel.
bool MapsSoundly(Pictal::IGfxRotoTrans& rotoTrans, const T_POINT2D& pixel) {
  T_POINT2D world{}, back{};
  return rotoTrans.ApplyRotoTrans(&pixel, &world) == kOk && InWorldRange(world) &&
         rotoTrans.ApplyRotoTransInv(&world, &back) == kOk && FinitePoint(back);
}

}  // namespace

bool FinitePoint(const T_POINT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

int32_t JudgeRotoTransCoeffs(const Pictal::GfxRotoTransStreamableCoeffs& coeffs) {
  const auto finite = [](double d) { return std::isfinite(d); };
  if (!std::all_of(std::begin(coeffs.errors), std::end(coeffs.errors), finite) ||
      !std::all_of(std::begin(coeffs.coeffs), std::end(coeffs.coeffs), finite))
    return kRotoTransNotFinite;
  return kRotoTransSound;
}

int32_t JudgeRotoTrans(Pictal::IGfxRotoTrans& rotoTrans, std::span<const T_POINT2D> pixels) {
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  if (rotoTrans.GetStreamableCoeffs(&coeffs) != kOk) return kRotoTransNotFinite;
  if (const int32_t fault = JudgeRotoTransCoeffs(coeffs); fault != kRotoTransSound) return fault;
  // Models without axis scales (bilinear) answer a failure here; their map is judged on the points.
  double sx = 0.0, sy = 0.0;
  if (rotoTrans.GetScalingFactors(&sx, &sy) == kOk && !(std::isnormal(sx) && std::isnormal(sy)))
    return kRotoTransScaleNotNormal;
  if (!std::all_of(pixels.begin(), pixels.end(), FinitePoint)) return kRotoTransBadInput;
  for (const T_POINT2D& pixel : pixels) {
    if (!MapsSoundly(rotoTrans, pixel)) return kRotoTransOutOfRange;
  }
  return kRotoTransSound;
}

int32_t JudgeRotoTransOnItsPoints(Pictal::IGfxRotoTrans& rotoTrans, std::span<const T_POINT2D> corners) {
  int32_t model = 0;
  rotoTrans.GetOption(0, &model);
  uint32_t count = 0;
  rotoTrans.GetNumRefPoints(&count);
  std::vector<T_POINT2D> pixels(corners.begin(), corners.end());
  for (uint32_t i = 0; i < count; ++i) {
    Pictal::GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    if (rotoTrans.GetRefPointAt(i, &pair) != kOk) continue;
    pixels.push_back(pair.first);
    if (model == kModelAxisScales) pixels.push_back(pair.second);
  }
  return JudgeRotoTrans(rotoTrans, pixels);
}

}  // namespace VantorLib
