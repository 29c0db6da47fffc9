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

// Half a metre slipped on a 640 px photo clicked within 3 px: the slip (28 px) is spread over the
// camera, its residual left out (7.6 px) within what such clicking leaves, and the clicks alone would
// move the image 4.9 % at most. The camera without the point the others' noise suspects makes an image
// 10 % apart, far beyond that room: refused, never made.
TEST(CameraLayouts, ASlipHiddenInTheClickingIsRefusedWhereLeavingItOutMovesTheImage) {
  std::mt19937 random(116 + static_cast<int>(TLayoutFamily::kSlip05));
  constexpr int kView = 92;
  for (int i = 0; i < kView; ++i) MakeLayoutTrial(TLayoutFamily::kSlip05, i, random);
  const TLayoutTrial trial = MakeLayoutTrial(TLayoutFamily::kSlip05, kView, random);
  ASSERT_EQ(trial.frame.width, 640u);
  ASSERT_EQ(trial.noise, 3.0);
  const TLayoutOutcome outcome = RunLayoutTrial(trial);
  EXPECT_EQ(outcome.reason, VantorLib::kCameraPointsDisagree);
  EXPECT_GT(outcome.unjudged, 0.1);
}

} // namespace
} // namespace Vantor::Testing
