// The scene of the selection-edit benchmarks: 10^5 polyline vectors of 10 vertices on a 4000 x 3000
// image, each shown by a selected polyline entity, and the edit site over them that the window's owner
// would be, its georeference one of those a user frames an image with: none, a similarity (the world of
// the vectors as made: 0.02 m a pixel turned a quarter), an affine of unequal axes and a bilinear one at a
// national grid's offset, each a transform fitted to its exact map as the window holds one.
#pragma once

#include <cstdint>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Planora/ICADDrawingImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "imagewindows/SelectionEdits.h"

namespace VantorBench {

inline constexpr uint32_t kEditPolylines = 100000;
inline constexpr uint32_t kEditVertices = 10;

enum class TEditMap : int { None, Similarity, Affine, Bilinear };
inline constexpr const char* kEditMapNames[] = {"none", "similarity", "affine", "bilinear"};

// The image points of polyline `i`, vertex after vertex (the same for every run).
std::vector<Fundal::T_POINT2D> EditPolylinePoints(uint32_t i);
// The similarity's exact map.
Fundal::T_POINT2D EditWorldOf(const Fundal::T_POINT2D& image);
// The exact map of `map` (the pixel itself for none).
Fundal::T_POINT2D ExactWorldOf(TEditMap map, const Fundal::T_POINT2D& image);

struct TEditScene final : Vantor::ISelectionEditSite {
  explicit TEditScene(uint32_t polylines);

  // The georeference the next edits are made under (the similarity at first); the world points follow
  // the first edit.
  void UseMap(TEditMap map);

  Planora::ICADDrawing* Drawing() override { return drawing.get(); }
  VantorLib::IVantorVectors* Vectors() override { return vectors.get(); }
  Fundal::T_POINT2D WorldOf(const Fundal::T_POINT2D& image) override;
  bool ImageOf(const Fundal::T_POINT2D& world, Fundal::T_POINT2D& image) override;
  bool PointMap(Pictal::TGfxPointMap& map) override;
  bool ShowsRecord(uint16_t, uint32_t) override { return false; }
  int32_t EditRecord(uint32_t, uint16_t, uint32_t, const Vantor::TSelectionEdit&, bool) override;
  bool RecordEditUsable(uint32_t, uint16_t, uint32_t, const Vantor::TSelectionEdit&) override { return true; }

  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing{new Planora::ICADDrawingImp()};
  Fundal::TRefPtr<Pictal::IGfxRotoTransImp> transform;  // null: no georeference
};

} // namespace VantorBench
