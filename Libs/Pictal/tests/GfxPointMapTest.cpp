// A roto-translation's map as plain numbers (TGfxPointMap, WithForwardMap): on every model the transform
// fits at survey coordinates, and on the axis scales, it maps every point to the bit as the transform
// does, both ways; a transform that is not valid gives none.
#include "Pictal/GfxPointMap.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "RotoTransScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Pictal {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;
using Fundal::Testing::TSurveyPlace;
using Fundal::Testing::TSurveyTally;
using namespace Pictal::Testing;

bool SameBits(const T_POINT2D& a, const T_POINT2D& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The case's control points, its photo's corners and points between: what a walk maps.
std::vector<T_POINT2D> PointsOf(const TGeorefCase& c) {
  std::vector<T_POINT2D> points = c.pixels;
  points.insert(points.end(), std::begin(c.corners), std::end(c.corners));
  points.push_back({(c.corners[0].x + c.corners[2].x) / 2 + 0.375, (c.corners[0].y + c.corners[2].y) / 2 - 0.125});
  return points;
}

void ExpectMapsAsTheTransform(IGfxRotoTransImp& transform, const std::vector<T_POINT2D>& points) {
  TGfxPointMap map;
  ASSERT_TRUE(transform.PointMap(map));
  WithForwardMap(map, [&](const auto& forward) {
    for (const T_POINT2D& p : points) {
      T_POINT2D world{}, back{}, mapBack{};
      ASSERT_EQ(transform.ApplyRotoTrans(&p, &world), kOk);
      EXPECT_TRUE(SameBits(map.Forward(p), world)) << p.x << ", " << p.y;
      EXPECT_TRUE(SameBits(forward(p), world)) << p.x << ", " << p.y;
      ASSERT_EQ(transform.ApplyRotoTransInv(&world, &back), kOk);
      ASSERT_TRUE(map.Inverse(world, mapBack));
      EXPECT_TRUE(SameBits(mapBack, back)) << p.x << ", " << p.y;
    }
  });
}

TEST(TGfxPointMap, MapsAsTheTransformToTheBitOnEveryModelAtSurveyCoordinates) {
  int checked = 0;
  for (const TGeorefCase& c : GeorefSweep({kSimilarity, kAffine, kBilinear})) {
    SCOPED_TRACE(c.Name());
    Fundal::TOwnedPtr<IGfxRotoTransImp> transform = TransformOf(c);
    if (transform->Compute() != kOk) continue;
    ExpectMapsAsTheTransform(*transform.get(), PointsOf(c));
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The axis scales (two scales fitted to known lengths) go the affine way to the bit, but for the sign of a
// zero (no coordinate here is one).
TEST(TGfxPointMap, MapsTheAxisScalesAsTheTransform) {
  Fundal::TOwnedPtr<IGfxRotoTransImp> transform(new IGfxRotoTransImp());
  GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  coeffs.mode = 2;
  coeffs.coeffs[0] = 0.0125;
  coeffs.coeffs[1] = -0.03125;
  ASSERT_EQ(transform->InitFromStreamableCoeffs(&coeffs), kOk);
  ExpectMapsAsTheTransform(*transform.get(), {{1, 2}, {-3.5, 7e5}, {6000.25, 4000.75}, {5e5, 5e6}});
}

TEST(TGfxPointMap, ATransformNotValidGivesNone) {
  Fundal::TOwnedPtr<IGfxRotoTransImp> transform(new IGfxRotoTransImp());
  TGfxPointMap map;
  map.model = 1;
  EXPECT_FALSE(transform->PointMap(map));
  EXPECT_EQ(map.model, 1) << "left as it was";
  // The identity: a plane without a map.
  const TGfxPointMap identity;
  T_POINT2D out{};
  EXPECT_TRUE(identity.Inverse({3, 4}, out));
  EXPECT_TRUE(SameBits(out, {3, 4}));
  WithForwardMap(identity, [](const auto& forward) { EXPECT_TRUE(SameBits(forward({5e5, 5e6}), {5e5, 5e6})); });
}

// -- The bilinear inverse against the exact one -------------------------------------------------------------

// A bilinear map as users make one, its pixel origin at the photo's corner: `metresPerPixel` along the
// image's x axis and `axes` times that along its y axis (y mirrored, as the world's runs up), turned by
// `turnRad`, at `offset`; the x y terms move the photo's far corner by `bend` of the photo's size.
TGfxPointMap BilinearMap(const T_POINT2D& offset, double metresPerPixel, double axes, double turnRad, double bend,
                         TPhotoSize photo) {
  const double co = std::cos(turnRad), si = std::sin(turnRad), s = metresPerPixel, t = s * axes;
  const double xy = bend * s / std::min(photo.width, photo.height);
  TGfxPointMap map;
  map.model = kBilinear;
  const double c[8] = {offset.x, s * co, t * si, xy, offset.y, s * si, -t * co, 0.6 * xy};
  std::copy(std::begin(c), std::end(c), map.c);
  return map;
}

// The pixel the map takes to `world` exactly: Newton's method in long double on the coefficients as the
// map holds them, from `near`, a pixel on the same side of the fold as the answer.
T_POINT2D ExactBilinearInverse(const double* c, const T_POINT2D& world, T_POINT2D near) {
  using Real = long double;
  Real x = near.x, y = near.y;
  for (int step = 0; step < 60; ++step) {
    const Real rx = (Real(world.x) - c[0]) - (c[1] * x + c[2] * y + c[3] * x * y);
    const Real ry = (Real(world.y) - c[4]) - (c[5] * x + c[6] * y + c[7] * x * y);
    const Real j00 = c[1] + c[3] * y, j01 = c[2] + c[3] * x, j10 = c[5] + c[7] * y, j11 = c[6] + c[7] * x;
    const Real det = j00 * j11 - j01 * j10;
    const Real dx = (rx * j11 - ry * j01) / det, dy = (ry * j00 - rx * j10) / det;
    x += dx, y += dy;
    if (std::fabs(dx) + std::fabs(dy) <= 1e-17L * (std::fabs(x) + std::fabs(y) + 1e-300L)) break;
  }
  return {double(x), double(y)};
}

// What the inverse may be off by at `pixel`: a few roundings of the pixel and of the map's terms there
// (the world point less the constant terms, which a survey's offset makes large), brought to pixels by
// the inverse Jacobian, which grows without bound towards the fold.
double InverseTolerance(const double* c, const T_POINT2D& world, const T_POINT2D& pixel) {
  constexpr double kRoundings = 8, eps = std::numeric_limits<double>::epsilon();
  const double x = pixel.x, y = pixel.y;
  const double tx = std::fabs(world.x - c[0]) + std::fabs(c[1] * x) + std::fabs(c[2] * y) + std::fabs(c[3] * x * y);
  const double ty = std::fabs(world.y - c[4]) + std::fabs(c[5] * x) + std::fabs(c[6] * y) + std::fabs(c[7] * x * y);
  const double j00 = c[1] + c[3] * y, j01 = c[2] + c[3] * x, j10 = c[5] + c[7] * y, j11 = c[6] + c[7] * x;
  const double inverseNorm = std::max(std::fabs(j11) + std::fabs(j01), std::fabs(j10) + std::fabs(j00)) /
                             std::fabs(j00 * j11 - j01 * j10);
  return kRoundings * eps * (std::max(tx, ty) * inverseNorm + std::max(std::fabs(x), std::fabs(y)));
}

// The pixels the inverse is asked for on a photo: a 9 x 9 grid over it and a pixel off each corner by a
// tenth of the photo.
std::vector<T_POINT2D> PhotoProbes(TPhotoSize photo) {
  std::vector<T_POINT2D> probes;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) probes.push_back({photo.width * i / 8.0 + 0.375, photo.height * j / 8.0 - 0.125});
  for (const T_POINT2D& corner : {T_POINT2D{0, 0}, T_POINT2D{1, 0}, T_POINT2D{1, 1}, T_POINT2D{0, 1}})
    probes.push_back({(1.2 * corner.x - 0.1) * photo.width, (1.2 * corner.y - 0.1) * photo.height});
  return probes;
}

// Each probe's world point inverted by the map and by the transform restored from its coefficients:
// within InverseTolerance of the exact inverse, on the side of the fold the pixel origin lies on, and
// the two to the bit.
void TallyInverses(TSurveyTally& tally, const std::string& family, const TSurveyPlace& place, const TGfxPointMap& map,
                   const std::vector<T_POINT2D>& probes) {
  GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  coeffs.mode = kBilinear;
  std::copy_n(map.c, 8, coeffs.coeffs);
  Fundal::TOwnedPtr<IGfxRotoTransImp> transform(new IGfxRotoTransImp());
  const bool restored = transform->InitFromStreamableCoeffs(&coeffs) == kOk;
  const double originSheet = GfxBilinearJacobian(map.c, {0, 0});
  for (const T_POINT2D& pixel : probes) {
    const T_POINT2D world = GfxBilinearForward(map.c, pixel);
    const T_POINT2D exact = ExactBilinearInverse(map.c, world, pixel);
    ASSERT_GT(GfxBilinearJacobian(map.c, exact) * originSheet, 0.0) << "a probe on the image's side of the fold";
    T_POINT2D got{}, single{};
    const bool inverted = map.Inverse(world, got);
    const bool same = restored && transform->ApplyRotoTransInv(&world, &single) == kOk && SameBits(single, got);
    const double off = std::max(std::fabs(got.x - exact.x), std::fabs(got.y - exact.y));
    const double tolerance = InverseTolerance(map.c, world, exact);
    char fault[160];
    std::snprintf(fault, sizeof fault, "pixel %.17g,%.17g: %s, %.3g px off (%.3g allowed)%s", pixel.x, pixel.y,
                  inverted ? "inverted" : "no pixel", off, tolerance, same ? "" : ", not as the transform");
    tally.Add(family, place, inverted && off <= tolerance && same, fault);
  }
}

// The pixels at `distances` from the map's fold, on the pixel origin's side, at feet along the fold
// spread over three times the photo's size about its centre.
std::vector<T_POINT2D> ProbesBesideTheFold(const TGfxPointMap& map, TPhotoSize photo,
                                           const std::vector<double>& distances) {
  const double* c = map.c;
  // The Jacobian's determinant is d0 + dx x + dy y.
  const double d0 = c[1] * c[6] - c[2] * c[5], dx = c[1] * c[7] - c[3] * c[5], dy = c[3] * c[6] - c[2] * c[7];
  const double norm = std::hypot(dx, dy), side = d0 > 0 ? 1.0 : -1.0;
  const T_POINT2D n{dx / norm, dy / norm}, along{-n.y, n.x};
  const T_POINT2D centre{photo.width / 2.0, photo.height / 2.0};
  // The foot of the centre on the fold, then steps along it.
  const double toFold = (d0 + dx * centre.x + dy * centre.y) / norm;
  const T_POINT2D foot{centre.x - toFold * n.x, centre.y - toFold * n.y};
  std::vector<T_POINT2D> probes;
  for (int k = -4; k <= 4; ++k) {
    const double reach = 1.5 * std::max(photo.width, photo.height) * k / 4;
    for (const double d : distances)
      probes.push_back({foot.x + reach * along.x + side * d * n.x, foot.y + reach * along.y + side * d * n.y});
  }
  return probes;
}

// The bilinear inverse is the forward map's own in closed form, polished by a Newton step: here against the
// exact inverse over the maps users make, each family's wrong answers counted by place. What used to cost:
// the inverse was a Newton iteration from the separately fitted inverse a vertex, which made an edit typed in
// world under a bilinear map take 1.8 to 4 times the same edit clicked.
TEST(TGfxPointMap, BilinearInverseIsTheExactInverseOverTheMapsUsersMake) {
  TSurveyTally tally;
  // Maps fitted to control points at survey coordinates: exact and noisy, of a bilinear truth and not.
  for (const TGeorefCase& c : GeorefSweep({kBilinear})) {
    Fundal::TOwnedPtr<IGfxRotoTransImp> transform = TransformOf(c);
    TGfxPointMap map;
    if (transform->Compute() != kOk || !transform->PointMap(map)) continue;
    std::vector<T_POINT2D> probes = PhotoProbes(c.photo);
    probes.insert(probes.end(), c.pixels.begin(), c.pixels.end());
    TallyInverses(tally, c.bilinearTruth ? "fitted to a bent facade" : "fitted to a plane", PlaceOf(c), map, probes);
  }
  struct TFamily {
    const char* name;
    double axes, turnRad, bend;
  };
  const TFamily families[] = {
      {"affine, no x y terms", 1.0, 0.3, 0.0},
      {"near-affine, 1e-12 bend", 1.0, -2.5, 1e-12},
      {"near-affine, 1e-6 bend", 1.0, 0.0, 1e-6},
      {"unequal axes 1 : 1.3, 1e-3 bend", 1.3, 0.2, 1e-3},
      {"unequal axes 0.97 % apart, 1e-4 bend", 1.0097, -1.2, 1e-4},
      {"strongly bilinear, 0.1 bend", 1.0, 0.4, 0.1},
      {"strongly bilinear, 0.3 bend, unequal axes", 0.8, 3.0, 0.3},
  };
  for (const T_POINT2D& offset : kOffsets)
    for (const double size : {1e-3, 1.0, 1e3})
      for (const TPhotoSize photo : {kPhotoSizes[0], kPhotoSizes[2]}) {
        const TSurveyPlace place{offset, size, size / 8};
        for (const TFamily& f : families) {
          const TGfxPointMap map = BilinearMap(offset, size / photo.width, f.axes, f.turnRad, f.bend, photo);
          TallyInverses(tally, f.name, place, map, PhotoProbes(photo));
        }
        // A bend that brings the fold across the photo: pixels from a thousandth of a pixel to a photo's
        // size from it, where the rounding of their world points cannot carry them across it (near the
        // fold a world point moves its pixel by the square root of how far it moves).
        const TGfxPointMap folded = BilinearMap(offset, size / photo.width, 1.1, 0.7, 0.9, photo);
        const double roundingPx = place.Spacing() / (size / photo.width);
        const double nearest = 100 * std::sqrt(roundingPx * photo.width);
        std::vector<double> distances;
        for (const double d : {1e-3, 1.0, 100.0, double(photo.width)})
          if (d >= nearest) distances.push_back(d);
        TallyInverses(tally, "beside the fold", place, folded, ProbesBesideTheFold(folded, photo, distances));
      }
  std::printf("%s", tally.Table().c_str());
  EXPECT_EQ(tally.Wrong(), 0) << tally.Faults();
}

// What a walk inverts after an edit typed in world coordinates: a box of world points, the map's of a box of
// pixels (the photo, or a figure a fiftieth of it across) moved, turned about the photo's centre or scaled
// in the world. Where GfxBilinearInverseReach tells a box, every point of a 9 x 9 grid over it and its
// corners has its pixel, within the bound told; over a photo under the maps a survey fits (no fold near)
// it tells every box.
TEST(TGfxPointMap, TheInverseReachOfAWorldBoxHoldsEveryPointOfIt) {
  struct TFamily {
    const char* name;
    double axes, turnRad, bend;
    bool tellsThePhoto;  // the photo's box, moved, turned and scaled, is told
  };
  const TFamily families[] = {
      {"near-affine, 1e-6 bend", 1.0, 0.0, 1e-6, true},
      {"unequal axes 1 : 1.3, 1e-3 bend", 1.3, 0.2, 1e-3, true},
      {"strongly bilinear, 0.1 bend", 1.0, 0.4, 0.1, false},
      {"fold across the photo", 1.1, 0.7, 0.9, false},
  };
  TSurveyTally tally;
  int told = 0, boxes = 0;
  for (const T_POINT2D& offset : kOffsets)
    for (const double size : {1e-3, 1.0, 1e3})
      for (const TPhotoSize photo : {kPhotoSizes[0], kPhotoSizes[2]})
        for (const TFamily& f : families) {
          const TGfxPointMap map = BilinearMap(offset, size / photo.width, f.axes, f.turnRad, f.bend, photo);
          const double w = photo.width, h = photo.height;
          const T_POINT2D centre = GfxBilinearForward(map.c, {w / 2, h / 2});
          const double turn = 0.5, co = std::cos(turn), si = std::sin(turn);
          // The world edits: none, a move by a tenth of the object, a turn and a scale about the centre.
          const auto edits = {
              +[](const T_POINT2D& p, const T_POINT2D&, double, double, double) { return p; },
              +[](const T_POINT2D& p, const T_POINT2D&, double, double, double across) {
                return T_POINT2D{p.x + 0.1 * across, p.y - 0.07 * across};
              },
              +[](const T_POINT2D& p, const T_POINT2D& c, double cosTurn, double sinTurn, double) {
                return T_POINT2D{c.x + cosTurn * (p.x - c.x) - sinTurn * (p.y - c.y),
                                 c.y + sinTurn * (p.x - c.x) + cosTurn * (p.y - c.y)};
              },
              +[](const T_POINT2D& p, const T_POINT2D& c, double, double, double) {
                return T_POINT2D{c.x + 1.25 * (p.x - c.x), c.y + 1.25 * (p.y - c.y)};
              }};
          const T_RECT2D pixelBoxes[] = {{0, 0, w, h}, {0.4 * w, 0.3 * h, 0.42 * w, 0.32 * h}};
          for (const T_RECT2D& pixels : pixelBoxes)
            for (const auto& edit : edits) {
              T_RECT2D box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
              for (const T_POINT2D corner : {T_POINT2D{pixels.xMin, pixels.yMin}, T_POINT2D{pixels.xMax, pixels.yMin},
                                             T_POINT2D{pixels.xMin, pixels.yMax}, T_POINT2D{pixels.xMax, pixels.yMax}}) {
                const T_POINT2D p = edit(GfxBilinearForward(map.c, corner), centre, co, si, size);
                box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x), std::max(box.yMax, p.y)};
              }
              double largest = 0;
              ++boxes;
              const bool tells = GfxBilinearInverseReach(map.c, box, largest);
              if (f.tellsThePhoto) {
                EXPECT_TRUE(tells) << f.name << " at size " << size;
              }
              if (!tells) continue;
              ++told;
              for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j) {
                  const T_POINT2D world{box.xMin + (box.xMax - box.xMin) * i / 8, box.yMin + (box.yMax - box.yMin) * j / 8};
                  T_POINT2D pixel{};
                  const bool inverted = map.Inverse(world, pixel);
                  const bool within = std::fabs(pixel.x) <= largest && std::fabs(pixel.y) <= largest;
                  tally.Add(f.name, TSurveyPlace{offset, size, size / 8}, inverted && within,
                            "world " + std::to_string(world.x) + "," + std::to_string(world.y) +
                                (inverted ? " beyond the bound told" : " has no pixel"));
                }
            }
        }
  std::printf("%s[ reach ] %d of %d boxes told\n", tally.Table().c_str(), told, boxes);
  EXPECT_EQ(tally.Wrong(), 0) << tally.Faults();
  EXPECT_GT(told, boxes / 2);
}

}  // namespace
}  // namespace Pictal
