// A point typed in world coordinates is judged as one typed in pixels: by its pixel, which lies on the
// image's own sheet of the georeference and no more than the image's size beyond its edges, or the point
// reaches no tool. Checked under every georeference a rectified image is framed with, and a bilinear map
// whose fold passes beside the image, against an independent oracle: every pixel the exact map takes to
// the typed point, from the map's own coefficients.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "GeoreferenceFixtures.h"
#include "Gestra/ITool.h"
#include "Ordonna/ICmdContext.h"
#include "RctfdToolFixtures.h"
#include "imagewindows/IRctfdImgCmdCtx.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using VantorTesting::TGeoModel;

constexpr double kWidth = 400, kHeight = 300; // the rig's raster

bool WithinMargin(const T_POINT2D& p) {
  return p.x >= -kWidth && p.x <= 2 * kWidth && p.y >= -kHeight && p.y <= 2 * kHeight;
}

// The window with the line tool active and its command context, typing one point at a time.
struct TTypingRig : VantorTesting::TRctfdToolRig {
  explicit TTypingRig(Pictal::IGfxRotoTrans* georeference)
      : TRctfdToolRig(georeference), ctx(new IRctfdImgCmdCtx(nullptr, *form)) {
    Restart();
  }
  ~TTypingRig() { ctx->Release(); }

  void Restart() {
    ASSERT_EQ(owner->SelectToolByName("_select"), kOk);
    ASSERT_EQ(owner->SelectToolByName("_v_line"), kOk);
  }
  // The pixel the line tool took as its first point, or false when the point reached no tool.
  bool Type(const T_POINT2D& point, int32_t flag, T_POINT2D& pixel) {
    const T_POINT3D typed{point.x, point.y, 0};
    const int32_t answer = ctx->SimulateClick(&typed, flag);
    Gestra::ITool* line = Tool("_v_line");
    int32_t phase = 0;
    line->GetPhase(&phase);
    if (phase != 1) {
      EXPECT_EQ(answer, Ordonna::kClickRefused) << "a point no tool took was refused";
      return false;
    }
    Gestra::ToolEventCoords known{};
    EXPECT_EQ(line->GetKnownPt(0, &known), kOk);
    pixel = known.logic;
    Restart();
    return true;
  }

  IRctfdImgCmdCtx* ctx;
};

struct TTally {
  int accepted = 0, offImage = 0, pastFold = 0, wrong = 0; // pastFold: no pixel on the image's sheet
};

// A grid of world points over the world the margin (three times the image in each direction) covers and
// half as much again, each typed in world coordinates: taken exactly where the oracle finds a pixel on the
// image's sheet within the margin (at that pixel), refused otherwise.
TTally SweepTypedWorldPoints(const TGeoModel& model, const T_POINT2D& offset) {
  const VantorTesting::TPointMap truth = VantorTesting::GeoTruth(model, offset);
  const auto georeference = VantorTesting::FittedGeoreference(model.option, truth);
  TTypingRig rig(georeference.get());
  const VantorTesting::TExactBilinear exact(model);
  T_POINT2D low{HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL};
  for (double x = -kWidth; x <= 2 * kWidth; x += kWidth / 4)
    for (double y = -kHeight; y <= 2 * kHeight; y += kHeight / 4) {
      const T_POINT2D w = model.map({x, y});
      low = {std::min(low.x, w.x), std::min(low.y, w.y)};
      high = {std::max(high.x, w.x), std::max(high.y, w.y)};
    }
  const T_POINT2D span{high.x - low.x, high.y - low.y};
  TTally tally;
  constexpr int kSteps = 12;
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; j <= kSteps; ++j) {
      // About the map's origin; typed at the offset.
      const T_POINT2D about{low.x + span.x * (1.5 * i / kSteps - 0.25),
                            low.y + span.y * (1.5 * j / kSteps - 0.25)};
      const T_POINT2D world{about.x + offset.x, about.y + offset.y};
      const std::vector<T_POINT2D> sheet = exact.PixelsOnSheetOf(about, {kWidth / 2, kHeight / 2});
      const bool expected = sheet.size() == 1 && WithinMargin(sheet[0]);
      T_POINT2D took{};
      const bool accepted = rig.Type(world, /*flag=*/0, took);
      bool right = accepted == expected;
      // A pixel a hair within the margin's edge is refused or taken by the rounding of its map.
      if (!right && sheet.size() == 1) {
        const T_POINT2D& p = sheet[0];
        const double edge = std::min({std::fabs(p.x + kWidth), std::fabs(p.x - 2 * kWidth),
                                      std::fabs(p.y + kHeight), std::fabs(p.y - 2 * kHeight)});
        right = edge < 1e-6;
      }
      if (accepted && right && !sheet.empty())
        right = std::hypot(took.x - sheet[0].x, took.y - sheet[0].y) <= 1e-6;
      if (!right) {
        ++tally.wrong;
        ADD_FAILURE() << "world (" << about.x << ", " << about.y << ") about the origin: "
                      << (accepted ? "taken at (" + std::to_string(took.x) + ", " + std::to_string(took.y) + ")"
                                   : std::string("refused"))
                      << ", pixels on the image's sheet " << sheet.size();
      } else if (accepted) {
        ++tally.accepted;
      } else if (sheet.empty()) {
        ++tally.pastFold;
      } else {
        ++tally.offImage;
      }
    }
  }
  return tally;
}

TEST(TypedWorldPoints, AreTakenWhereTheirPixelLiesOnTheImagesSheetWithinItsSizeOfItsEdges) {
  std::vector<TGeoModel> models(std::begin(VantorTesting::kGeoModels), std::end(VantorTesting::kGeoModels));
  models.push_back(VantorTesting::kBentBilinear);
  int wrong = 0;
  for (const TGeoModel& model : models) {
    for (const T_POINT2D& offset : VantorTesting::kGeoOffsets) {
      const std::string family = VantorTesting::GeoFamilyName(model, offset);
      SCOPED_TRACE(family);
      const TTally t = SweepTypedWorldPoints(model, offset);
      wrong += t.wrong;
      std::printf("[ typed world points ] %s: %d taken, %d refused off the image, %d past the fold, %d wrong\n",
                  family.c_str(), t.accepted, t.offImage, t.pastFold, t.wrong);
      if (&model == &models.back()) {
        EXPECT_GT(t.pastFold, 0) << "the fold beside the image is met";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A northing typed a digit too long (50000027.22 for 5000002.72) at a national grid's offset lies tens of
// millions of pixels off the image: refused under every map, where the value it carries (a factor, a
// direction) is not judged by where its point lies.
TEST(TypedWorldPoints, ANorthingADigitTooLongIsRefusedUnderEveryMapAValuesPointIsNot) {
  for (const TGeoModel& model : VantorTesting::kGeoModels) {
    SCOPED_TRACE(model.name);
    const VantorTesting::TPointMap truth = VantorTesting::GeoTruth(model, VantorTesting::kGeoOffsets[1]);
    const auto georeference = VantorTesting::FittedGeoreference(model.option, truth);
    TTypingRig rig(georeference.get());
    const T_POINT2D meant = truth({120, 150});
    const T_POINT2D slip{meant.x, 10 * meant.y};
    T_POINT2D took{};
    EXPECT_TRUE(rig.Type(meant, 0, took));
    EXPECT_FALSE(rig.Type(slip, 0, took));
    EXPECT_TRUE(rig.Type(slip, Ordonna::kClickValue, took)) << "a value's point goes where the value puts it";
    EXPECT_FALSE(rig.Type({120, 1.5e7}, Ordonna::kClickLogic, took)) << "in pixels as well";
    EXPECT_TRUE(rig.Type({120, 1.5e7}, Ordonna::kClickLogic | Ordonna::kClickValue, took));
  }
}

} // namespace
} // namespace Vantor
