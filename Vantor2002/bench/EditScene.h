// The scene of the selection-edit benchmarks: 10^5 polyline vectors of 10 vertices on a 4000 x 3000
// image (world points a similarity of the image points), each shown by a selected polyline entity, and
// the edit site over them that the window's owner would be.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "imagewindows/SelectionEdits.h"

namespace VantorBench {

inline constexpr uint32_t kEditPolylines = 100000;
inline constexpr uint32_t kEditVertices = 10;

// The image points of polyline `i`, vertex after vertex (the same for every run).
std::vector<Fundal::T_POINT2D> EditPolylinePoints(uint32_t i);
Fundal::T_POINT2D EditWorldOf(const Fundal::T_POINT2D& image);

struct TEditScene final : Vantor::ISelectionEditSite {
  explicit TEditScene(uint32_t polylines);

  Planora::ICADDrawing* Drawing() override { return drawing.get(); }
  VantorLib::IVantorVectors* Vectors() override { return vectors.get(); }
  Fundal::T_POINT2D WorldOf(const Fundal::T_POINT2D& image) override { return EditWorldOf(image); }
  bool ImageOf(const Fundal::T_POINT2D& world, Fundal::T_POINT2D& image) override;
  bool ShowsRecord(uint16_t, uint32_t) override { return false; }
  int32_t EditRecord(uint32_t, uint16_t, uint32_t, const Vantor::TSelectionEdit&, bool) override;

  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing{new Planora::ICADDrawingImp()};
};

} // namespace VantorBench
