// The camera by control points judged by the camera it gives: a seeded sample of CameraLayoutsCheck's
// sweep (built with the benchmarks), each family's shares printed. Sound layouts (two rows of windows,
// points spread at random, a board's corners half and a quarter of the photo across, the chessboard
// photo's corners) are made wherever the camera found is right, their images within 5 %; three of four
// on a row, four near one line and a cluster a twentieth across are refused for their layout every
// time, whatever the noise, the survey offset and whether the focal distance is given.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "CameraLayoutsScene.h"

namespace Vantor::Testing {
namespace {

TEST(CameraLayouts, EachFamilyIsMadeOrRefusedAsItsCameraIsFixed) {
  // Four views with the focal distance searched, four with it given (noise 0.5 to 3 px, offsets 0
  // and UTM in turn); the chessboard photo, one view, twice.
  for (const TLayoutFamily family : kLayoutFamilies) {
    SCOPED_TRACE(LayoutFamilyName(family));
    std::mt19937 random(1100 + static_cast<int>(family));
    TLayoutTally tally;
    const int trials = family == TLayoutFamily::kChessboard ? 2 : 8;
    for (int i = 0; i < trials; ++i) {
      const TLayoutTrial trial = MakeLayoutTrial(family, family == TLayoutFamily::kChessboard ? 4 * i : i, random);
      const TLayoutOutcome outcome = RunLayoutTrial(trial);
      tally.Add(outcome);
      if (SoundFamily(family)) {
        if (outcome.camera <= kOutOfProportion) {
          EXPECT_EQ(outcome.answer, TLayoutAnswer::kMade) << i;
        }
      } else {
        EXPECT_EQ(outcome.answer, TLayoutAnswer::kLayoutRefused) << i;
      }
      if (outcome.answer == TLayoutAnswer::kMade) {
        EXPECT_LE(outcome.image, kOutOfProportion) << i;
      }
    }
    std::printf("%-24s %d views: camera right %d, made %d (%d of the right), refused for the layout %d, disagree %d, "
                "no camera %d\n",
                LayoutFamilyName(family), tally.trials, tally.cameraRight, tally.made, tally.madeOfRight,
                tally.layoutRefused, tally.disagree, tally.noCamera);
  }
}

} // namespace
} // namespace Vantor::Testing
