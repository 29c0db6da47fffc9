/*
 * Builds exact pixel-to-metre maps and the rig helpers that put them to work in tests. A model
 * from the tables goes through GeoTruth, which adds an offset, and the resulting map feeds both
 * FittedGeoreference, which samples it to fit the transform under test, and the helpers that store
 * vectors with world points taken from it. TExactBilinear, TangentAt and the functions built on
 * them answer from the exact map alone, so an error in the fitted transform cannot hide in the
 * expected values. Figures and control points go into the image first, and ShowAndSelectAll then
 * brings them into the drawing.
 */
#include "GeoreferenceFixtures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Penvale/CADToolRecords.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "shell/TMainForm.h"

namespace VantorTesting {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

T_POINT2D TurnedSimilarity(const T_POINT2D& p, double scale, double angleRad) {
  const double c = std::cos(angleRad), s = std::sin(angleRad);
  return {scale * (c * p.x - s * p.y), scale * (s * p.x + c * p.y)};
}

} // namespace

// The option must name a model able to hold the map beside it, or the fit is no longer exact: a
// bilinear's x y term would be lost under option 1. The lambdas capture nothing, which lets them
// convert to the plain function pointer in TGeoModel.
const TGeoModel kGeoModels[5] = {
    {"similarity, not turned", 0, [](const T_POINT2D& p) { return TurnedSimilarity(p, 0.013, 0); }},
    {"similarity turned 20 degrees", 0,
     [](const T_POINT2D& p) { return TurnedSimilarity(p, 0.013, 20 * std::numbers::pi / 180); }},
    {"affine, unequal scales", 1,
     [](const T_POINT2D& p) { return T_POINT2D{0.02 * p.x + 0.004 * p.y, -0.003 * p.x + 0.031 * p.y}; }},
    // A grid with X north and Y east, as a framing by points fits one: the axes mirrored.
    {"affine, mirrored axes", 1,
     [](const T_POINT2D& p) {
       // The determinant is -s * s, here -0.0004, and its negative sign is what makes the map
       // mirrored while both axes keep the same scale.
       const double s = 0.02, c = std::cos(0.3), n = std::sin(0.3);
       return T_POINT2D{s * (n * p.x + c * p.y), s * (c * p.x - n * p.y)};
     }},
    {"bilinear", 3,
     [](const T_POINT2D& p) {
       // The Jacobian stays positive over the 400 x 300 raster, falling from 4.97e-4 at (0, 0) to
       // 3.69e-4 at (400, 0), so this map does not fold there.
       return T_POINT2D{0.02 * p.x + 0.003 * p.y + 2e-5 * p.x * p.y, 0.001 * p.x + 0.025 * p.y - 1.5e-5 * p.x * p.y};
     }},
};

const TGeoModel kScalingPageModels[2] = {
    {"scaling page, axes 1 : 1.3", 2, [](const T_POINT2D& p) { return T_POINT2D{0.002 * p.x, 0.0026 * p.y}; }},
    {"scaling page, axes 0.97 % apart", 2, [](const T_POINT2D& p) { return T_POINT2D{0.0025 * p.x, 0.0025 * 1.0097 * p.y}; }},
};
// The Jacobian is about 4.97e-4 - 1e-6 * (x - y). At the corner (400, 0) it is still 9.7e-5, and
// it reaches zero about 97 pixels further along x.
const TGeoModel kBentBilinear{"bilinear folding beside the image", 3, [](const T_POINT2D& p) {
                                return T_POINT2D{0.02 * p.x + 0.003 * p.y + 3.42e-5 * p.x * p.y,
                                                 0.001 * p.x + 0.025 * p.y - 4.829e-5 * p.x * p.y};
                              }};

const T_POINT2D kGeoOffsets[2] = {{0, 0}, {5e5, 5e6}};

// Reads the coefficients off the corners of the unit square. The last one is a second difference:
// for the bilinear model 0.02302 - 0.02 - 0.003 + 0 gives 2e-5. The map is sampled without an
// offset, so world points passed to Pixels must have theirs subtracted.
TExactBilinear::TExactBilinear(const TGeoModel& model) {
  const T_POINT2D o = model.map({0, 0}), x = model.map({1, 0}), y = model.map({0, 1}), xy = model.map({1, 1});
  const double as[4] = {o.x, x.x - o.x, y.x - o.x, xy.x - x.x - y.x + o.x};
  const double bs[4] = {o.y, x.y - o.y, y.y - o.y, xy.y - x.y - y.y + o.y};
  std::copy(as, as + 4, a);
  std::copy(bs, bs + 4, b);
}

// The x y terms of the two products cancel, which leaves a function linear in x and y. The fold is
// therefore a straight line with one sign of the Jacobian on each side.
double TExactBilinear::Jacobian(const T_POINT2D& p) const {
  return (a[1] + a[3] * p.y) * (b[2] + b[3] * p.x) - (a[2] + a[3] * p.x) * (b[1] + b[3] * p.y);
}

std::vector<T_POINT2D> TExactBilinear::Pixels(const T_POINT2D& world) const {
  const double X = world.x - a[0], Y = world.y - b[0];
  const double A = b[2] * a[3] - b[3] * a[2];
  const double B = -b[1] * a[2] + b[3] * X + b[2] * a[1] - Y * a[3];
  const double C = b[1] * X - Y * a[1];
  std::vector<double> ys;
  // Without a square term the equation is linear and has at most one root, and dividing by A below
  // would fail.
  if (A == 0) {
    if (B != 0) ys.push_back(-C / B);
  } else if (const double disc = B * B - 4 * A * C; disc >= 0) {
    // Giving the root the sign of B adds two numbers of like sign, so nothing cancels. The second
    // root then comes from the product of the roots, C / A. A double root is returned twice, and a
    // negative discriminant leaves no pixel at all.
    const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
    ys.push_back(q / A);
    if (q != 0) ys.push_back(C / q);
  }
  std::vector<T_POINT2D> out;
  for (const double y : ys)
    if (const double d = a[1] + a[3] * y; d != 0) out.push_back({(X - a[2] * y) / d, y});
  return out;
}

// The Jacobian's sign tells the sheets apart: kBentBilinear has 4.97e-4 at (0, 0) but about
// -1.03e-4 at (600, 0). A pixel with a zero Jacobian belongs to neither sheet, so `inside` must
// lie off the fold.
std::vector<T_POINT2D> TExactBilinear::PixelsOnSheetOf(const T_POINT2D& world, const T_POINT2D& inside) const {
  const double sheet = Jacobian(inside);
  std::vector<T_POINT2D> out;
  for (const T_POINT2D& p : Pixels(world))
    if (Jacobian(p) * sheet > 0) out.push_back(p);
  return out;
}

TPointMap GeoTruth(const TGeoModel& model, const T_POINT2D& offset) {
  // The model is held by reference and must outlive the returned map; the offset is copied.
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
  // The checks are EXPECT because ASSERT needs a function returning void. A failed step is
  // reported and the transform is still returned.
  EXPECT_EQ(transform->SetOption(0, option), kOk);
  if (option == 2) {
    // A known length along each axis: a segment and its length in the world.
    for (const T_POINT2D& end : {T_POINT2D{400, 0}, T_POINT2D{0, 300}}) {
      Pictal::GfxRotoTransPoint length{};
      length.size = sizeof length;
      length.first = {0, 0};
      // Both ends are pixels here, unlike the grid below, where `second` is the world point. The
      // length is a difference of two world points, so the offset drops out: with axes 1 : 1.3 the
      // lengths are 0.8 and 0.78.
      length.second = end;
      const T_POINT2D a = truth({0, 0}), b = truth(end);
      length.distance = std::hypot(b.x - a.x, b.y - a.y);
      EXPECT_EQ(transform->AddRefPoint(&length, nullptr), kOk);
    }
    EXPECT_EQ(transform->Compute(), kOk);
    return transform;
  }
  // Five columns by four rows, 20 points including the raster's corners.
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

// `saved` takes the old target before the body replaces it. Nested instances must end in reverse
// order, or a later restore brings back a target already gone.
TCommandLineSaid::TCommandLineSaid() : saved(Vantor::AppCmdIOTarget) { Vantor::AppCmdIOTarget = &target; }

TCommandLineSaid::~TCommandLineSaid() { Vantor::AppCmdIOTarget = saved; }

// The samples lie one pixel apart, so the differences are the derivatives without a division. Near
// 5e6 a double's spacing is about 1e-9, which limits how finely these differences resolve.
TTangent TangentAt(const TPointMap& truth, const T_POINT2D& pixel) {
  const T_POINT2D x0 = truth({pixel.x - 0.5, pixel.y}), x1 = truth({pixel.x + 0.5, pixel.y});
  const T_POINT2D y0 = truth({pixel.x, pixel.y - 0.5}), y1 = truth({pixel.x, pixel.y + 0.5});
  return {x1.x - x0.x, y1.x - y0.x, x1.y - x0.y, y1.y - y0.y};
}

double LeastPixelStep(const TPointMap& truth, const T_POINT2D& pixel) {
  const auto [a, b, c, d] = TangentAt(truth, pixel);
  // The largest singular value as the sum of the turning and the mirroring parts' sizes: no
  // cancellation, so a similarity's least is its scale to the last bits.
  const double largest = std::hypot((a + d) / 2, (c - b) / 2) + std::hypot((a - d) / 2, (c + b) / 2);
  // The determinant's size is the product of both singular values, so dividing by the largest
  // leaves the least: 0.002 * 0.0026 / 0.0026 = 0.002 for axes 1 : 1.3.
  return std::fabs(a * d - b * c) / largest;
}

double PixelsOfWorldVector(const TPointMap& truth, const T_POINT2D& pixel, const T_POINT2D& world) {
  const auto [a, b, c, d] = TangentAt(truth, pixel);
  const double det = a * d - b * c;
  return std::hypot((d * world.x - b * world.y) / det, (a * world.y - c * world.x) / det);
}

std::vector<VantorLib::VantorVectorVertex> VerticesOf(VantorLib::IVantorVector& vector) {
  std::vector<VantorLib::VantorVectorVertex> out;
  uint32_t n = 0;
  vector.GetVtxCount(&n);
  for (uint32_t k = 0; k < n; ++k) {
    VantorLib::VantorVectorVertex v{};
    v.size = sizeof v;
    EXPECT_EQ(vector.GetVtx(k, &v), kOk);
    // Pushed even when the read failed, so positions in the result keep matching the vector's
    // vertex indices.
    out.push_back(v);
  }
  return out;
}

Fundal::TRefPtr<VantorLib::IVantorVectors> TGeoRig::Vectors() const {
  VantorLib::IVantorVectors* vectors = nullptr;
  EXPECT_EQ(Image().GetVectors(&vectors), kOk);
  return Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
}

void AddVectorTo(VantorLib::IVantorVectors& vectors, int32_t kind, const std::vector<T_POINT2D>& image,
                 const TPointMap& worldOf) {
  const VantorLib::VantorVectorKind k{kind, 0};
  VantorLib::IVantorVector* vector = nullptr;
  // ASSERT leaves the function here on failure, before the pointer is adopted and used.
  ASSERT_EQ(vectors.NewVector(&k, &vector, nullptr, nullptr), kOk);
  const auto held = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
  for (const T_POINT2D& p : image) {
    const T_POINT2D w = worldOf(p);
    const VantorLib::VantorVectorVertex v{sizeof v, p, {w.x, w.y, 0}};
    EXPECT_EQ(vector->AddVtx(&v, nullptr), kOk);
  }
  if (kind == VantorLib::kVectorText) {
    EXPECT_EQ(vector->SetText("Ab"), kOk);
  }
}

void TGeoRig::AddVector(int32_t kind, const std::vector<T_POINT2D>& image, const TPointMap& worldOf) {
  // The temporary holder lives until the end of the full expression, so the reference stays valid
  // throughout the call.
  AddVectorTo(*Vectors().get(), kind, image, worldOf);
}

// The object point is stored as given, not derived from `at`, so a test can place it off the
// ground point the georeference yields.
uint32_t TGeoRig::AddControlPoint(const T_POINT2D& at, const Fundal::T_POINT3D& object) {
  VantorLib::VantorRctfdGCPoint point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF;
  Image().NewGCPointCode("P", point.code);
  point.photoPt = at;
  point.objPt = object;
  EXPECT_EQ(Image().AddGCPoint(&point, nullptr), kOk);
  return point.id;
}

std::vector<VantorLib::VantorRctfdGCPoint> ControlPointsOf(VantorLib::IVantorRectifiedImage& image) {
  std::vector<VantorLib::VantorRctfdGCPoint> out;
  uint32_t n = 0;
  image.GetGCPointCount(&n);
  for (uint32_t i = 0; i < n; ++i) {
    VantorLib::VantorRctfdGCPoint p{};
    p.size = sizeof p;
    EXPECT_EQ(image.GetGCPoint(i, &p), kOk);
    out.push_back(p);
  }
  return out;
}

std::vector<VantorLib::VantorRctfdGCPoint> TGeoRig::ControlPoints() const { return ControlPointsOf(Image()); }

// Vertices come in vector index order, then vertex order, so a test can compare lists taken before
// and after an edit position by position.
std::vector<VantorLib::VantorVectorVertex> TGeoRig::Vertices() const {
  std::vector<VantorLib::VantorVectorVertex> out;
  uint32_t count = 0;
  Vectors()->GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::IVantorVector* vector = nullptr;
    EXPECT_EQ(Vectors()->GetVectorByIndex(i, &vector), kOk);
    const auto held = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    const std::vector<VantorLib::VantorVectorVertex> vertices = VerticesOf(*vector);
    out.insert(out.end(), vertices.begin(), vertices.end());
  }
  return out;
}

// Call it after the figures are added: the entities are loaded first so that the selection has
// them to take.
void TGeoRig::ShowAndSelectAll() {
  form->LoadDrawingEntities();
  ASSERT_EQ(form->Drawing()->SelectAll(nullptr, nullptr), kOk);
}

void AddVectorOfEachKind(TGeoRig& rig, const TPointMap& truth) {
  using namespace VantorLib;
  const std::vector<T_POINT2D> chain{{120, 20}, {150, 60}, {190, 30}, {230, 70}};
  const struct {
    int32_t kind;
    std::vector<T_POINT2D> image;
  } vectors[] = {{kVectorLine, {{10, 60}, {50, 90}}},
                 {kVectorPolyline, chain},
                 {kVectorPolygon, {{20, 200}, {60, 260}, {90, 210}}},
                 {kVectorRectangle, {{100, 150}, {100, 190}, {170, 190}, {170, 150}}},
                 {kVectorSquare, {{200, 200}, {200, 240}, {240, 240}, {240, 200}}},
                 {kVectorCircle, {{300, 100}, {325, 100}}},
                 {kVectorArc, {{260, 180}, {290, 210}, {320, 180}}},
                 {kVectorSpline, chain},
                 {kVectorText, {{30, 280}, {80, 285}}},
                 {kVectorPoint, {{350, 250}}},
                 {kVectorConstructionLine, {{300, 20}, {340, 60}}}};
  // Each stored world point is `truth` of its own pixel, so all 31 vertices start on the exact map
  // and a later deviation comes from the edit.
  for (const auto& v : vectors) rig.AddVector(v.kind, v.image, truth);
}

} // namespace VantorTesting
