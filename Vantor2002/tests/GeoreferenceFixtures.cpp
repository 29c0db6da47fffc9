#include "GeoreferenceFixtures.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"

namespace VantorTesting {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

T_POINT2D TurnedSimilarity(const T_POINT2D& p, double scale, double angleRad) {
  const double c = std::cos(angleRad), s = std::sin(angleRad);
  return {scale * (c * p.x - s * p.y), scale * (s * p.x + c * p.y)};
}

} // namespace

const TGeoModel kGeoModels[5] = {
    {"similarity, not turned", 0, [](const T_POINT2D& p) { return TurnedSimilarity(p, 0.013, 0); }},
    {"similarity turned 20 degrees", 0,
     [](const T_POINT2D& p) { return TurnedSimilarity(p, 0.013, 20 * std::numbers::pi / 180); }},
    {"affine, unequal scales", 1,
     [](const T_POINT2D& p) { return T_POINT2D{0.02 * p.x + 0.004 * p.y, -0.003 * p.x + 0.031 * p.y}; }},
    // A grid with X north and Y east, as a framing by points fits one: the axes mirrored.
    {"affine, mirrored axes", 1,
     [](const T_POINT2D& p) {
       const double s = 0.02, c = std::cos(0.3), n = std::sin(0.3);
       return T_POINT2D{s * (n * p.x + c * p.y), s * (c * p.x - n * p.y)};
     }},
    {"bilinear", 3,
     [](const T_POINT2D& p) {
       return T_POINT2D{0.02 * p.x + 0.003 * p.y + 2e-5 * p.x * p.y, 0.001 * p.x + 0.025 * p.y - 1.5e-5 * p.x * p.y};
     }},
};

const T_POINT2D kGeoOffsets[2] = {{0, 0}, {5e5, 5e6}};

TPointMap GeoTruth(const TGeoModel& model, const T_POINT2D& offset) {
  return [&model, offset](const T_POINT2D& p) {
    const T_POINT2D w = model.map(p);
    return T_POINT2D{w.x + offset.x, w.y + offset.y};
  };
}

std::string GeoFamilyName(const TGeoModel& model, const T_POINT2D& offset) {
  return std::string(model.name) + " at (" + std::to_string(offset.x) + ", " + std::to_string(offset.y) + ")";
}

Fundal::TRefPtr<Pictal::IGfxRotoTransImp> FittedGeoreference(int32_t option, const TPointMap& truth) {
  auto transform = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  EXPECT_EQ(transform->SetOption(0, option), kOk);
  for (double x = 0; x <= 400; x += 100)
    for (double y = 0; y <= 300; y += 100) {
      Pictal::GfxRotoTransPoint point{};
      point.size = sizeof point;
      point.first = {x, y};
      point.second = truth({x, y});
      EXPECT_EQ(transform->AddRefPoint(&point, nullptr), kOk);
    }
  EXPECT_EQ(transform->Compute(), kOk);
  return transform;
}

std::vector<VantorLib::VantorVectorVertex> VerticesOf(VantorLib::IVantorVector& vector) {
  std::vector<VantorLib::VantorVectorVertex> out;
  uint32_t n = 0;
  vector.GetVtxCount(&n);
  for (uint32_t k = 0; k < n; ++k) {
    VantorLib::VantorVectorVertex v{};
    v.size = sizeof v;
    EXPECT_EQ(vector.GetVtx(k, &v), kOk);
    out.push_back(v);
  }
  return out;
}

} // namespace VantorTesting
