// The camera by control points, right or refused: a seeded sample of CameraLayoutsCheck's sweep (built
// with the benchmarks), each family's views printed with what was made and refused. In every family, at
// photos of 640, 1,600, 3,000 and 6,000 px, 0.5-3 px of clicking, the focal distance given and searched,
// at offsets 0 and UTM: no image is made more than 20 % out of proportion over the points' region; sound
// layouts, two close points and bent chessboards make none more than 5 % out in the sample; three of
// four on a row (the focal distance searched), four near a line and a cluster are refused for their
// cause; a slip or a swap among eight spread points is refused naming the wrong points, never for the
// layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "CameraLayoutsScene.h"

namespace Vantor::Testing {
namespace {

// The sweep's trials a family is sampled at: 1,600 px at 0.5 px searched, 3,000 px at 1 px given, 6,000
// px at 3 px searched at UTM, 640 px at 2 px given at UTM.
constexpr int kSampled[] = {1, 22, 47, 56};

TEST(CameraLayouts, EachFamilyIsRightOrRefusedForItsCause) {
  for (const TLayoutFamily family : kLayoutFamilies) {
    SCOPED_TRACE(LayoutFamilyName(family));
    std::mt19937 random(116 + static_cast<int>(family));
    TLayoutTally tally;
    for (int i = 0, next = 0; i <= kSampled[std::size(kSampled) - 1]; ++i) {
      const TLayoutTrial trial = MakeLayoutTrial(family, i, random);
      if (i != kSampled[next]) continue;
      ++next;
      SCOPED_TRACE(testing::Message() << trial.frame.width << " px, " << trial.noise << " px of clicking, focal "
                                      << (trial.focalGiven ? "given" : "searched"));
      const TLayoutOutcome outcome = RunLayoutTrial(trial);
      tally.Add(trial, outcome);
      if (outcome.Made()) {
        EXPECT_LE(outcome.image, kOutOfProportion);
      }
      switch (KindOf(family)) {
      case TFamilyKind::kDegenerate:
        if (family != TLayoutFamily::kThreeOnARow || !trial.focalGiven) {
          EXPECT_EQ(outcome.reason, CauseOf(family));
        }
        break;
      case TFamilyKind::kSlip:
        EXPECT_EQ(outcome.reason, VantorLib::kCameraPointsDisagree);
        EXPECT_TRUE(outcome.namedFirst);
        break;
      default: break;
      }
    }
    std::printf("%-22s %d views: made %d (more than 5 %% out %d), refused: alone %d, line %d, crowded %d, not judged %d, "
                "disagree %d (slips named %d), focal %d, two cameras %d, loose %d\n",
                LayoutFamilyName(family), tally.trials, tally.made, tally.madeWrong, tally.refused[1], tally.refused[2],
                tally.refused[3], tally.refused[4], tally.refused[5], tally.namedFirst, tally.refused[6], tally.refused[7],
                tally.refused[8]);
  }
}

// Half a metre slipped among eight spread points lies 10 to 40 px off on a 640 px photo, within what
// points spanning it may show and agree: where the others are clicked within a pixel it is refused
// naming the point first. It was refused as loose (the others fitted from the camera the slip bent
// kept part of it), or made.
TEST(CameraLayouts, HalfAMetreSlippedOnASmallPhotoIsNamedWhereTheOthersAreClickedWithinAPixel) {
  std::mt19937 random(116 + static_cast<int>(TLayoutFamily::kSlip05));
  int judged = 0;
  for (int i = 0; i < 256; ++i) {
    const TLayoutTrial trial = MakeLayoutTrial(TLayoutFamily::kSlip05, i, random);
    if (trial.frame.width != 640 || trial.noise > 1) continue;
    SCOPED_TRACE(testing::Message() << "view " << i << ", " << trial.noise << " px of clicking, focal "
                                    << (trial.focalGiven ? "given" : "searched"));
    const TLayoutOutcome outcome = RunLayoutTrial(trial);
    EXPECT_EQ(outcome.reason, VantorLib::kCameraPointsDisagree);
    EXPECT_TRUE(outcome.namedFirst);
    ++judged;
  }
  EXPECT_EQ(judged, 32);
}

// Half a metre slipped on a 640 px photo clicked within 2 or 3 px hides in the clicking: spread over
// the camera, its residual left out lies within what such clicking leaves (the slip's 28 px are 7.6 px
// in view 92), and the search's camera alone would make the image more than 5 % out. The camera without
// the point the others' noise suspects makes an image farther off than the clicks leave room for: named
// where their noise takes a point for a slip, else the image is loose (in view 2072 the point
// suspected is not the slipped one; views 1160 and 2072 were made 6.7 % and 7.2 % out with 4.9 % and
// 4.4 % stated). Every point suspected is weighed: in view 3688 another point's residual left out
// passes the slipped one's, and only leaving the slipped one out moves the image (made 9.3 % out with
// 4.5 % stated). Never made.
TEST(CameraLayouts, ASlipHiddenInTheClickingIsRefusedWhereLeavingItOutMovesTheImage) {
  struct View {
    int index;
    double noise;
    bool focalGiven;
    int32_t reason;
    double unjudgedAtLeast;  // how far out the search's camera alone makes the image
  };
  constexpr View kViews[] = {{92, 3, true, VantorLib::kCameraPointsDisagree, 0.1},
                             {1160, 2, false, VantorLib::kCameraImageLoose, 0.055},
                             {2072, 2, true, VantorLib::kCameraImageLoose, 0.07},
                             {3688, 2, false, VantorLib::kCameraImageLoose, 0.08}};
  std::mt19937 random(116 + static_cast<int>(TLayoutFamily::kSlip05));
  int next = 0;
  for (const View& view : kViews) {
    SCOPED_TRACE(testing::Message() << "view " << view.index);
    for (; next < view.index; ++next) MakeLayoutTrial(TLayoutFamily::kSlip05, next, random);
    const TLayoutTrial trial = MakeLayoutTrial(TLayoutFamily::kSlip05, next++, random);
    ASSERT_EQ(trial.frame.width, 640u);
    ASSERT_EQ(trial.noise, view.noise);
    ASSERT_EQ(trial.focalGiven, view.focalGiven);
    const TLayoutOutcome outcome = RunLayoutTrial(trial);
    EXPECT_EQ(outcome.reason, view.reason);
    EXPECT_GT(outcome.unjudged, view.unjudgedAtLeast);
  }
}

} // namespace
} // namespace Vantor::Testing
