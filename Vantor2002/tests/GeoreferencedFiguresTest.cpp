// What the drawing tools make of points typed in world coordinates and in pixels under every
// georeference a rectified image is framed with: typed in the world, a figure is kept exactly there (a
// rectangle with the typed corners and its sides along the world's axes, a square on the typed diagonal,
// a circle through the typed points), its image points the inverse map; typed in pixels, it is kept
// exactly in the image, its world points the map. In both, every vertex's world point is the map of its
// image point. The points go through the window's command context and its real tools, as the command
// line hands them over; what is stored is checked against the exact maps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "GeoreferenceFixtures.h"
#include "RctfdToolFixtures.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Points = std::vector<T_POINT2D>;
using VantorTesting::TGeoModel;
using VantorTesting::TPointMap;

// Pixels, for what is typed in pixels.
constexpr double kImageTolerance = 1e-9;


// The figure a command makes from its typed points: the tool, the points in the frame they are typed
// in, and the vertices that must come out in that frame.
struct TFigure {
  const char* name;
  const char* tool;
  Points typed;
  Points vertices;
};

// Corners in the order (x1, y1), (x1, y2), (x2, y2), (x2, y1) of the rectangle on a and b.
Points Corners(const T_POINT2D& a, const T_POINT2D& b) { return {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}}; }

// The points on a circle at three angles, and its centre with the point at its radius along +x.
TFigure CircleThrough(const T_POINT2D& centre, double radius) {
  const auto at = [&](double a) { return T_POINT2D{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}; };
  return {"circle through three points", "_v_circle3p", {at(0.3), at(2.1), at(4.4)},
          {centre, {centre.x + radius, centre.y}}};
}

// The figures typed about `at` with sides of `size` in the frame's units: a rectangle, a square whose
// second corner lies on the first's diagonal (as its tool squares it), circles.
std::vector<TFigure> Figures(const T_POINT2D& at, double size) {
  const T_POINT2D far{at.x + 1.7 * size, at.y - 0.9 * size}, diagonal{at.x + size, at.y - size};
  return {{"rectangle", "_v_rect", {at, far}, Corners(at, far)},
          {"square", "_v_square", {at, diagonal}, Corners(at, diagonal)},
          CircleThrough({at.x + size, at.y + size}, 0.8 * size),
          {"circle by centre and rim", "_v_circle2p", {at, far}, {at, far}}};
}

// The image's vectors, last made last.
struct TGeoFigureRig : VantorTesting::TRctfdToolRig {
  explicit TGeoFigureRig(Pictal::IGfxRotoTrans* georeference)
      : TRctfdToolRig(georeference), ctx(new IRctfdImgCmdCtx(nullptr, *form)) {}
  ~TGeoFigureRig() { ctx->Release(); }

  std::vector<VantorLib::VantorVectorVertex> LastVertices() const {
    VantorLib::IVantorVectors* vectors = nullptr;
    EXPECT_EQ(project.rectified->GetVectors(&vectors), kOk);
    const auto held = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
    uint32_t count = 0;
    vectors->GetCount(&count);
    std::vector<VantorLib::VantorVectorVertex> out;
    if (count == 0) return out;
    VantorLib::IVantorVector* vector = nullptr;
    EXPECT_EQ(vectors->GetVectorByIndex(count - 1, &vector), kOk);
    const auto last = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    return VantorTesting::VerticesOf(*vector);
  }

  // The tool chosen and each point typed, as the command line types it: `inPixels` in the logic mode.
  void Type(const TFigure& figure, bool inPixels) {
    ASSERT_EQ(owner->SelectToolByName(figure.tool), kOk);
    for (const T_POINT2D& p : figure.typed) {
      const T_POINT3D point{p.x, p.y, 0};
      ctx->SimulateClick(&point, inPixels ? 1 : 0);
    }
  }

  IRctfdImgCmdCtx* ctx;
};

// The largest distances of what was made: from the exact figure in the frame typed, and of a world
// point from the map of its image point.
struct TOutcome {
  double fromExact = 0;
  double offTheMap = 0;
};

TOutcome Make(const TGeoModel& model, const T_POINT2D& offset, const TFigure& figure, bool inPixels) {
  const TPointMap truth = VantorTesting::GeoTruth(model, offset);
  const auto georeference = VantorTesting::FittedGeoreference(model.option, truth);
  TGeoFigureRig rig(georeference.get());
  rig.Type(figure, inPixels);
  TOutcome outcome;
  const auto made = rig.LastVertices();
  EXPECT_EQ(made.size(), figure.vertices.size()) << "the figure was made";
  if (made.size() != figure.vertices.size()) {
    outcome.fromExact = outcome.offTheMap = HUGE_VAL;
    return outcome;
  }
  for (size_t i = 0; i < made.size(); ++i) {
    const T_POINT2D world{made[i].world.x, made[i].world.y};
    const T_POINT2D& want = figure.vertices[i];
    // Typed in pixels, the exact figure's world is the map of the typed image figure.
    outcome.fromExact = std::max(outcome.fromExact, Distance(world, inPixels ? truth(want) : want));
    if (inPixels) {
      EXPECT_LE(Distance(made[i].image, want), kImageTolerance) << "image point " << i;
    }
    outcome.offTheMap = std::max(outcome.offTheMap, Distance(world, truth(made[i].image)));
  }
  return outcome;
}

TEST(GeoreferencedFigures, TypedInTheWorldOrInPixelsTheyAreKeptInThatFrameTheOtherTheMapOfIt) {
  for (const TGeoModel& model : VantorTesting::kGeoModels) {
    for (const T_POINT2D& offset : VantorTesting::kGeoOffsets) {
      const std::string family = VantorTesting::GeoFamilyName(model, offset);
      SCOPED_TRACE(family);
      for (const bool inPixels : {false, true}) {
        SCOPED_TRACE(inPixels ? "typed in pixels" : "typed in the world");
        // About image point (120, 150), a metre or 60 pixels a side.
        const T_POINT2D start = inPixels ? T_POINT2D{120, 150} : VantorTesting::GeoTruth(model, offset)({120, 150});
        size_t wrong = 0;
        double worst = 0;
        const std::vector<TFigure> figures = Figures(start, inPixels ? 60 : 1);
        for (const TFigure& figure : figures) {
          SCOPED_TRACE(figure.name);
          const TOutcome outcome = Make(model, offset, figure, inPixels);
          EXPECT_LE(outcome.fromExact, kWorldTolerance) << "not the figure typed";
          EXPECT_LE(outcome.offTheMap, kWorldTolerance) << "a world point off the map of its image point";
          worst = std::max({worst, outcome.fromExact, outcome.offTheMap});
          if (outcome.fromExact > kWorldTolerance || outcome.offTheMap > kWorldTolerance) ++wrong;
          std::printf("[ typed figures ] %s, %s, %s: from the exact figure %.3g m, off the map %.3g m\n",
                      family.c_str(), inPixels ? "pixels" : "world", figure.name, outcome.fromExact,
                      outcome.offTheMap);
        }
        std::printf("[ typed figures ] %s, typed in %s: %zu of %zu figures wrong, largest distance %.3g m\n",
                    family.c_str(), inPixels ? "pixels" : "the world", wrong, figures.size(), worst);
      }
    }
  }
}

} // namespace
} // namespace Vantor
