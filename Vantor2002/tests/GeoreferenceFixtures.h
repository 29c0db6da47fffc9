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
#include "Gestra/ToolRecords.h"
#include "IdTextLoader.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "RctfdToolFixtures.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "imagewindows/RctfdToolCompletion.h"

namespace VantorTesting {

using TPointMap = std::function<Fundal::T_POINT2D(const Fundal::T_POINT2D&)>;

struct TGeoModel {
  const char* name;
  int32_t option; // the transform's model: 0 similarity, 1 affine, 3 bilinear
  // The exact map from pixels to metres about the origin; the offset is added.
  Fundal::T_POINT2D (*map)(const Fundal::T_POINT2D&);
};

extern const TGeoModel kGeoModels[5];
// The maps the georeferencing wizard's scaling page makes from two known lengths, one along each image
// axis (model 2, each axis its own scale, no offset): axes 1 : 1.3, and the facade's two lengths 0.97 %
// apart.
extern const TGeoModel kScalingPageModels[2];
// A bilinear map whose fold (where its Jacobian vanishes, x - y = 497) passes beside the 400 x 300 raster,
// within a raster's size of its edges: past it the map takes pixels back over world points of the other
// side, and some world points beyond have no pixel at all.
extern const TGeoModel kBentBilinear;

// The exact map of a bilinear model as X = a0 + a1 x + a2 y + a3 x y, Y likewise with b: the independent
// oracle of where a world point's pixels lie.
struct TExactBilinear {
  double a[4], b[4];

  explicit TExactBilinear(const TGeoModel& model);
  double Jacobian(const Fundal::T_POINT2D& p) const;
  // Every pixel the map takes to `world` (relative to the map's origin): eliminating x leaves a quadratic
  // in y.
  std::vector<Fundal::T_POINT2D> Pixels(const Fundal::T_POINT2D& world) const;
  // Those of Pixels on the sheet of the map that holds `inside`.
  std::vector<Fundal::T_POINT2D> PixelsOnSheetOf(const Fundal::T_POINT2D& world, const Fundal::T_POINT2D& inside) const;
};
// A site's local grid and a national one.
extern const Fundal::T_POINT2D kGeoOffsets[2];

// The exact map of `model` moved by `offset`.
TPointMap GeoTruth(const TGeoModel& model, const Fundal::T_POINT2D& offset);
// "model at (x, y)", for traces and reports.
std::string GeoFamilyName(const TGeoModel& model, const Fundal::T_POINT2D& offset);
// The model fitted to `truth` on a grid over a 400 x 300 raster: exact but for rounding. Model 2 is
// fitted as the scaling page fits it, to the lengths in `truth` of the raster's bottom and left edges.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> FittedGeoreference(int32_t option, const TPointMap& truth);
// The tangent map of `truth` at `pixel` (world units a pixel, along the image's x: (a, c), along its y:
// (b, d)), from a central difference: exact for the affine and bilinear maps.
struct TTangent {
  double a, b, c, d;
};
TTangent TangentAt(const TPointMap& truth, const Fundal::T_POINT2D& pixel);
// The world length of a pixel's shortest step at `pixel` by the exact map: the least singular value of
// its tangent map there.
double LeastPixelStep(const TPointMap& truth, const Fundal::T_POINT2D& pixel);
// How many pixels the world vector `world` spans at `pixel` by the exact map's tangent there.
double PixelsOfWorldVector(const TPointMap& truth, const Fundal::T_POINT2D& pixel, const Fundal::T_POINT2D& world);
// Every vertex of `vector`, in order.
std::vector<VantorLib::VantorVectorVertex> VerticesOf(VantorLib::IVantorVector& vector);
// Every control point of `image`, in order.
std::vector<VantorLib::VantorRctfdGCPoint> ControlPointsOf(VantorLib::IVantorRectifiedImage& image);
// A new vector of `vectors` whose world points are `worldOf` of its image points (a text's words "Ab").
void AddVectorTo(VantorLib::IVantorVectors& vectors, int32_t kind, const std::vector<Fundal::T_POINT2D>& image,
                 const TPointMap& worldOf);

// What the program says on the command line while it lives: a recording target stands as the program's
// AppCmdIOTarget, and the messages read as their ids ("#22500").
struct TCommandLineSaid {
  TIdTextLoader texts;
  OrdonnaTesting::TRecordingCmdIOTarget target;
  Ordonna::ICmdIOTarget* const saved;

  TCommandLineSaid();
  ~TCommandLineSaid();
  TCommandLineSaid(const TCommandLineSaid&) = delete;
  TCommandLineSaid& operator=(const TCommandLineSaid&) = delete;
};

// The rectified window of the tool rig with its image's records and vectors at hand, and the tools'
// completions as the window's tools report them.
struct TGeoRig : TRctfdToolRig {
  using TRctfdToolRig::TRctfdToolRig;

  VantorLib::IVantorRectifiedImage& Image() const { return *project.rectified; }
  Fundal::TRefPtr<VantorLib::IVantorVectors> Vectors() const;
  // AddVectorTo the image's vectors.
  void AddVector(int32_t kind, const std::vector<Fundal::T_POINT2D>& image, const TPointMap& worldOf);
  uint32_t AddControlPoint(const Fundal::T_POINT2D& at, const Fundal::T_POINT3D& object);
  std::vector<VantorLib::VantorRctfdGCPoint> ControlPoints() const;
  // Every vertex of every vector.
  std::vector<VantorLib::VantorVectorVertex> Vertices() const;
  void ShowAndSelectAll();
  // The tool `name`'s completion `record` (its header filled in) as the window gets it.
  template <class Record>
  int32_t Done(const char* name, Record record) {
    record.hdr.size = sizeof record;
    record.hdr.code = Gestra::kToolNotifyActionDone;
    return Vantor::RctfdToolActionDone(*form, Tool(name), &record.hdr);
  }
};

// A vector of each kind the drawing tools make, on the 400 x 300 raster, its world points `truth` of its
// pixels: line, polyline, polygon, rectangle, square, circle, arc, spline, text, point, construction line.
void AddVectorOfEachKind(TGeoRig& rig, const TPointMap& truth);

} // namespace VantorTesting
