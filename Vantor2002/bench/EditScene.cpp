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

bool TEditScene::ImageOf(const T_POINT2D& world, T_POINT2D& image) {
  image = {(world.y - 7000) / 0.02, (3000 - world.x) / 0.02};
  return true;
}

TEditScene::TEditScene(uint32_t polylines) {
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

int32_t TEditScene::EditRecord(uint32_t, uint16_t, uint32_t, const Vantor::TSelectionEdit&, bool) {
  return Fundal::kInvalidArg;
}

} // namespace VantorBench
