#include "EditScene.h"

#include <cstdlib>

#include "Fundal/ResultCodes.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "imagewindows/VectorEntities.h"

namespace VantorBench {

using Fundal::kOk;
using Fundal::T_POINT2D;

std::vector<T_POINT2D> EditPolylinePoints(uint32_t i) {
  // A zigzag of 10 vertices, 400 polylines a row.
  const double x0 = (i % 400) * 10.0, y0 = (i / 400) % 300 * 10.0;
  std::vector<T_POINT2D> points(kEditVertices);
  for (uint32_t k = 0; k < kEditVertices; ++k) points[k] = {x0 + k, y0 + (k % 2) * 3.0 + (i % 7) * 0.125};
  return points;
}

T_POINT2D EditWorldOf(const T_POINT2D& image) { return {3000 - 0.02 * image.y, 7000 + 0.02 * image.x}; }

T_POINT2D ExactWorldOf(TEditMap map, const T_POINT2D& p) {
  switch (map) {
  case TEditMap::None: return p;
  case TEditMap::Similarity: return EditWorldOf(p);
  case TEditMap::Affine: return {5e5 + 0.02 * p.x + 0.004 * p.y, 5e6 - 0.003 * p.x + 0.031 * p.y};
  case TEditMap::Bilinear:
    return {5e5 + 0.02 * p.x + 0.003 * p.y + 2e-7 * p.x * p.y, 5e6 + 0.001 * p.x + 0.025 * p.y - 1.5e-7 * p.x * p.y};
  }
  return p;
}

TEditScene::TEditScene(uint32_t polylines) {
  UseMap(TEditMap::Similarity);
  const VantorLib::VantorVectorKind kind{VantorLib::kVectorPolyline, 0};
  for (uint32_t i = 0; i < polylines; ++i) {
    VantorLib::IVantorVector* made = nullptr;
    if (vectors->NewVector(&kind, &made, nullptr, nullptr) != kOk) std::abort();
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    for (const T_POINT2D& p : EditPolylinePoints(i)) {
      const T_POINT2D w = EditWorldOf(p);
      const VantorLib::VantorVectorVertex v{sizeof v, p, {w.x, w.y, 0}};
      if (made->AddVtx(&v, nullptr) != kOk) std::abort();
    }
    Planora::ICADEntity* entity = nullptr;
    if (Vantor::VectorToCADEntity(drawing.get(), made, &entity) != kOk) std::abort();
    entity->Select(0);
    entity->Release();
  }
}

void TEditScene::UseMap(TEditMap map) {
  transform = {};
  if (map == TEditMap::None) return;
  constexpr int32_t kModels[] = {0, 0, 1, 3};
  transform = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  transform->SetOption(0, kModels[static_cast<int>(map)]);
  for (double x = 0; x <= 4000; x += 1000)
    for (double y = 0; y <= 3000; y += 1000) {
      Pictal::GfxRotoTransPoint point{};
      point.size = sizeof point;
      point.first = {x, y};
      point.second = ExactWorldOf(map, {x, y});
      transform->AddRefPoint(&point, nullptr);
    }
  if (transform->Compute() != kOk) std::abort();
}

T_POINT2D TEditScene::WorldOf(const T_POINT2D& image) {
  T_POINT2D world = image;
  if (transform) transform->ApplyRotoTrans(&image, &world);
  return world;
}

bool TEditScene::ImageOf(const T_POINT2D& world, T_POINT2D& image) {
  if (!transform) return image = world, true;
  return transform->ApplyRotoTransInv(&world, &image) == kOk;
}

bool TEditScene::PointMap(Pictal::TGfxPointMap& map) {
  if (!transform) return map = Pictal::TGfxPointMap{}, true;
  return transform->PointMap(map);
}

int32_t TEditScene::EditRecord(uint32_t, uint16_t, uint32_t, const Vantor::TSelectionEdit&, bool) {
  return Fundal::kInvalidArg;
}

} // namespace VantorBench
