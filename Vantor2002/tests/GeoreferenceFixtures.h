// The georeferences a user's rectified image is framed with, as exact maps from pixels to metres (a
// similarity not turned and turned 20 degrees, affines of unequal scales and of mirrored axes, a
// bilinear), each at a local and a national grid's offset, and the image's transform fitted to one of
// them. Tests check what the drawing holds against the exact maps themselves, not against the fitted
// transform.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/IVantorVector.h"

namespace VantorTesting {

using TPointMap = std::function<Fundal::T_POINT2D(const Fundal::T_POINT2D&)>;

struct TGeoModel {
  const char* name;
  int32_t option; // the transform's model: 0 similarity, 1 affine, 3 bilinear
  // The exact map from pixels to metres about the origin; the offset is added.
  Fundal::T_POINT2D (*map)(const Fundal::T_POINT2D&);
};

extern const TGeoModel kGeoModels[5];
// A site's local grid and a national one.
extern const Fundal::T_POINT2D kGeoOffsets[2];

// The exact map of `model` moved by `offset`.
TPointMap GeoTruth(const TGeoModel& model, const Fundal::T_POINT2D& offset);
// "model at (x, y)", for traces and reports.
std::string GeoFamilyName(const TGeoModel& model, const Fundal::T_POINT2D& offset);
// The model fitted to `truth` on a grid over a 400 x 300 raster: exact but for rounding.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> FittedGeoreference(int32_t option, const TPointMap& truth);
// Every vertex of `vector`, in order.
std::vector<VantorLib::VantorVectorVertex> VerticesOf(VantorLib::IVantorVector& vector);

} // namespace VantorTesting
